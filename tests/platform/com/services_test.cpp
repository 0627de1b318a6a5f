// "kest.Kitfold" and "kest.Faceplate": calls recorded in order with their arguments,
// refusals, and the faceplate writers' answer elements; the interface forms that the
// platform's services answer.
#include <string>
#include <vector>
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IFaceplateService.hpp"
#include "kest/platform/IBuilderService.hpp"
#include "kest/platform/IKitfoldService.hpp"
#include "kest/platform/ITextService.hpp"
#include "zr/pv.h"
#include "zr/pvconfig.h"
#include "zr/xml.h"
#include "support.hpp"

using namespace comtest;

namespace {

// Writes the answer tree as text: <Element a="v"...>...</>.
class TextWriter : public kest::IDataWriter {
 public:
  int32_t endElement() override { out += "/"; return 0; }
  int32_t addAttribute(const char* n, const char* v) override { out += std::string(" ") + n + "=" + v; return 0; }
  int32_t beginElement(const char* n) override { out += std::string("<") + n; return 0; }
  int32_t addAttributeInt(const char* n, int32_t v) override { return addAttribute(n, std::to_string(v).c_str()); }
  int32_t addAttributeUint(const char* n, uint32_t v) override { return addAttribute(n, std::to_string(v).c_str()); }
  std::string out;
};

void handler(kest::IDataReader*, kest::IDataWriter&, kest::IDataReader&, uint32_t) {}

class ComServices : public ComFixture {};

}  // namespace

// A platform service answers its own identifier and the other forms listed beside it,
// and no identifier of a neighbouring form it does not offer.
TEST_F(ComServices, PlatformServicesAnswerEveryFormOfTheirInterface) {
  struct Case {
    const char* name;
    std::vector<KV::IfIdentifierType> answers;
    KV::IfIdentifierType notAnswered;
  };
  const Case cases[] = {
      {"kest.Com.Config", {kest::IConfigService::id_, kest::IConfigServiceV1::id_}, kest::IEventService::id_},
      {"kest.Com.Event", {kest::IEventService::id_, kest::IEventService2::id_}, kest::IConfigServiceV1::id_},
      {"kest.Kitfold", {kest::IKitfoldService::id_, kest::IKitfoldServiceV1::id_}, kest::IPVNameServiceV1::id_},
      {"kest.Com.PVName", {kest::IPVNameService::id_, kest::IPVNameServiceV1::id_}, kest::IKitfoldServiceV1::id_},
      {"kest.Com.XML", {kest::IDataService::id_, kest::IDataServiceV1::id_}, kest::IConfigService::id_},
      {"kest.Com.Text", {kest::ITextService::id_}, kest::IDataServiceV1::id_},
      {"kest.Com.Transfer", {kest::ITransferService::id_}, kest::IEventService2::id_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tavik::Pointer<KV::IAbstractService> found;
    com()->findService(found, c.name, 0x300001u);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->hasInterface(kest::IService::id_));
    for (const KV::IfIdentifierType& id : c.answers) EXPECT_TRUE(found->hasInterface(id)) << std::hex << id.number;
    EXPECT_FALSE(found->hasInterface(c.notAnswered));
  }
}

TEST_F(ComServices, KitfoldRecordsVersionRegistrationAndUnloadInOrder) {
  auto kit = findAs<kest::IKitfoldService>("kest.Kitfold");
  ASSERT_TRUE(kit);
  kit->versionEvent("kestServices", "5.2.1", 0x40900407u, "$kest");
  EXPECT_EQ(kit->registerLibrary("kestServices", "KsVigil", "5.2.1.7"), 0);
  zr_fault_arm("kitfold.registerLibrary", 1);
  EXPECT_LT(kit->registerLibrary("kestServices", "KsVigil", "5.2.1.7"), 0);
  kit->libraryUnloaded("KsVigil");
  ASSERT_EQ(zr_kitfold_count(), 4u);
  zr_kitfold_call c;
  ASSERT_TRUE(zr_kitfold_get(0, &c));
  EXPECT_EQ(c.kind, ZR_KITFOLD_VERSION);
  EXPECT_STREQ(c.a, "kestServices");
  EXPECT_STREQ(c.b, "5.2.1");
  EXPECT_STREQ(c.c, "$kest");
  EXPECT_EQ(c.event_id, 0x40900407u);
  ASSERT_TRUE(zr_kitfold_get(1, &c));
  EXPECT_EQ(c.kind, ZR_KITFOLD_REGISTER);
  EXPECT_STREQ(c.b, "KsVigil");
  EXPECT_STREQ(c.c, "5.2.1.7");
  ASSERT_TRUE(zr_kitfold_get(3, &c));
  EXPECT_EQ(c.kind, ZR_KITFOLD_UNLOADED);
  EXPECT_STREQ(c.a, "KsVigil");
  EXPECT_FALSE(zr_kitfold_get(4, &c));
  zr_platform_reset();
  EXPECT_EQ(zr_kitfold_count(), 0u);
}

TEST_F(ComServices, BuilderRecordsEachRequestAndCanRefuseIt) {
  auto builder = findAs<kest::IBuilderService>("kest.Builder");
  ASSERT_TRUE(builder);
  EXPECT_EQ(builder->build("kswarden", "Application/kest/Config", 0, 0, 0, 0), 0);
  zr_fault_arm("builder.build", 1);
  EXPECT_LT(builder->build("kswarden", "Other", 1, 2, 3, 4), 0);
  ASSERT_EQ(zr_builder_count(), 2u);
  zr_builder_call c;
  ASSERT_TRUE(zr_builder_get(0, &c));
  EXPECT_STREQ(c.type, "kswarden");
  EXPECT_STREQ(c.path, "Application/kest/Config");
  EXPECT_EQ(c.status, 0);
  ASSERT_TRUE(zr_builder_get(1, &c));
  EXPECT_EQ(c.words[0], 1u);
  EXPECT_EQ(c.words[3], 4u);
  EXPECT_LT(c.status, 0);
  zr_platform_reset();
  EXPECT_EQ(zr_builder_count(), 0u);
}

TEST_F(ComServices, FaceplateConnectionsAreRecordedAndRefusable) {
  auto fp = findAs<kest::IFaceplateService>("kest.Faceplate");
  ASSERT_TRUE(fp);
  EXPECT_EQ(fp->initLibrary("KsVigil", "kestServices"), 0);
  EXPECT_EQ(fp->connect("Press.KsVigilListUI", handler, 0x1000u), 0);
  EXPECT_EQ(fp->connect("Press.KsVigilListUI", handler, 0x2000u), ZR_COM_ERR_NAME);
  zr_fault_arm("faceplate.connect", 1);
  EXPECT_EQ(fp->connect("Other", handler, 0), ZR_COM_ERR_REFUSED);
  EXPECT_EQ(zr_faceplate_connections(), 1u);
  zr_fault_arm("faceplate.disconnect", 1);
  EXPECT_EQ(fp->disconnect("Press.KsVigilListUI"), ZR_COM_ERR_REFUSED);
  EXPECT_EQ(fp->disconnect("Press.KsVigilListUI"), 0);
  EXPECT_EQ(fp->disconnect("Press.KsVigilListUI"), ZR_COM_ERR_NOT_FOUND);
  zr_fault_arm("faceplate.initLibrary", 1);
  EXPECT_LT(fp->initLibrary("a", "b"), 0);
  ASSERT_EQ(zr_faceplate_count(), 8u);
  zr_faceplate_call c;
  ASSERT_TRUE(zr_faceplate_get(1, &c));
  EXPECT_EQ(c.kind, ZR_FACEPLATE_CONNECT);
  EXPECT_STREQ(c.a, "Press.KsVigilListUI");
  EXPECT_EQ(c.argument, 0x1000u);
  EXPECT_EQ(c.handler, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&handler)));
  EXPECT_EQ(c.status, 0);
  ASSERT_TRUE(zr_faceplate_get(2, &c));
  EXPECT_EQ(c.status, ZR_COM_ERR_NAME);
}

TEST_F(ComServices, FaceplateWritersEmitOneElementEach) {
  auto fp = findAs<kest::IFaceplateService>("kest.Faceplate");
  TextWriter w;
  fp->writeMember(w, "Enable", "BOOL", "par", 0, "");
  fp->writeField(w, "LoggerListSize", "UINT", "20", "");
  fp->writeEnumerator(w, "ksCOM_CONFIG_SCOPE_BRANCH", "1", "");
  fp->writeError(w, "Unknown Query", "FBx");
  fp->writeInt(w, "StatusID", -5);
  fp->writeUint(w, "Code", 7);
  fp->writeReal(w, "RangeEnd", 0.5);
  fp->writeBool(w, "Active", true);
  fp->writeText(w, "EntryFilter", "a*");
  fp->writeAbsent(w, "KsLink");
  EXPECT_EQ(w.out,
            "<Member ID=Enable DT=BOOL Kind=par Flag=0 Text=/"
            "<Field ID=LoggerListSize DT=UINT Default=20 Text=/"
            "<Enum ID=ksCOM_CONFIG_SCOPE_BRANCH Value=1 Text=/"
            "<Error Text=Unknown Query Detail=FBx/"
            "<Value ID=StatusID V=-5/<Value ID=Code V=7/<Value ID=RangeEnd V=0.5/<Value ID=Active V=1/"
            "<Value ID=EntryFilter V=a*/<Value ID=KsLink Absent=1/");
}
