// The interfaces of the communication service: identifiers, slot layout facts that
// components rely on, and the intrusive pointer's counting rules.
#include <gtest/gtest.h>
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IComService.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IDiagnosticService.hpp"
#include "kest/platform/IDisplayService.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IFaceplateService.hpp"
#include "kest/platform/IBuilderService.hpp"
#include "kest/platform/IKitfoldService.hpp"
#include "kest/platform/IMessengerService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/platform/ITextService.hpp"
#include "kest/platform/IViewService.hpp"
#include "zr/pv.h"
#include "zr/pvconfig.h"
#include "zr/xml.h"
#include "zr/sim/com.h"

namespace {

static_assert(sizeof(Tavik::Pointer<kest::IRegistry>) == 4, "a counted pointer is one word");

struct Counted {
  int32_t count = 0;
  int32_t acquire() { return ++count; }
  int32_t release() { return --count; }
};

}  // namespace

TEST(ComInterfaces, IdentifiersAreTheFixedNumbers) {
  EXPECT_EQ(kest::IService::id_.number, 0x3875EB8Cu);
  EXPECT_EQ(kest::IComService::id_.number, 0x16816CEBu);
  EXPECT_EQ(kest::IRegistryFactory::id_.number, 0xB6E498CCu);
  EXPECT_EQ(kest::IConfigService::id_.number, 0x76370528u);
  EXPECT_EQ(kest::IDiagnosticService::id_.number, 0x31B0B51Eu);
  EXPECT_EQ(kest::IEventService::id_.number, 0xC99976A9u);
  EXPECT_EQ(kest::IFaceplateService::id_.number, 0x27A81A74u);
  EXPECT_EQ(kest::IKitfoldService::id_.number, 0x77E7B3BDu);
  EXPECT_EQ(kest::IComponentService::id_.number, 0x871288B9u);
  EXPECT_EQ(kest::ILibraryService::id_.number, 0xB90F1381u);
  EXPECT_EQ(kest::IConfigServiceV1::id_.number, 0x25F8657Au);
  EXPECT_EQ(kest::IEventService2::id_.number, 0xC99976AAu);
  EXPECT_EQ(kest::IPVNameService::id_.number, 0x0A848BACu);
  EXPECT_EQ(kest::IPVNameServiceV1::id_.number, 0x1A527475u);
  EXPECT_EQ(kest::IPVConfigService::id_.number, 0x9F32FB6Bu);
  EXPECT_EQ(kest::ITextService::id_.number, 0x678DF1EEu);
  EXPECT_EQ(kest::ITransferService::id_.number, 0x678DF1EEu);  // the same number as the text service
  EXPECT_STREQ(kest::ITextService::serviceName_, "kest.Com.Text");
  EXPECT_STREQ(kest::ITransferService::serviceName_, "kest.Com.Transfer");
  EXPECT_EQ(kest::IDisplayService::id_.number, 0x11016B9Au);
  EXPECT_EQ(kest::IViewService::id_.number, 0x472FA4C2u);
  EXPECT_EQ(kest::IViewServiceV1::id_.number, 0x472FA4C1u);
  EXPECT_EQ(kest::IMessengerService::id_.number, 0x3C1336FAu);
  EXPECT_EQ(kest::IDataService::id_.number, 0xA086CCE6u);
  EXPECT_EQ(kest::IDataServiceV1::id_.number, 0x8D5BA6CDu);
  EXPECT_EQ(kest::IKitfoldServiceV1::id_.number, 0x77E7B3BCu);
  EXPECT_EQ(kest::IBuilderService::id_.number, 0x5B0D3A47u);
  EXPECT_EQ(kest::IComService::id_.kind, 0x300001u);
  EXPECT_EQ(kest::IRegistry::id_.kind, 0x300002u);
  EXPECT_EQ(kest::IRegistry::id_.number, kest::IRegistry::kLinkIntegrity);
}

TEST(ComInterfaces, PointerAcquiresBeforeReleasingAndReleasesOnReset) {
  Counted a, b;
  {
    Tavik::Pointer<Counted> p(&a);
    EXPECT_EQ(a.count, 1);
    Tavik::Pointer<Counted> q = p;
    EXPECT_EQ(a.count, 2);
    Tavik::Pointer<Counted>& same = q;
    q = same;  // self-assignment is harmless
    EXPECT_EQ(a.count, 2);
    q = &b;
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 1);
    Tavik::Pointer<Counted> m(std::move(q));
    EXPECT_EQ(b.count, 1);
    EXPECT_TRUE(q.empty());
    p.reset();
    EXPECT_EQ(a.count, 0);
  }
  EXPECT_EQ(b.count, 0);
}
