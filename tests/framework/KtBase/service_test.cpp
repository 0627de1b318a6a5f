// The service model: counting and removal of services, interface tests, typed casts
// (from a found service and from a word, with the live-object check), weak references
// filled and cleared by the communication service, and the communication-service
// accessor.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IDiagnosticService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/platform/ITextService.hpp"
#include "kest/Service.hpp"
#include "kest/pv/PvReference.hpp"
#include "zr/pv.h"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

class Probe : public kest::ServiceBase<kest::IComponentService> {
 public:
  Probe(const char* name, bool* destroyed = nullptr) : ServiceBase(name), destroyed_(destroyed) {}
  ~Probe() override {
    if (destroyed_) *destroyed_ = true;
  }
  bool isActive() override { return true; }

 private:
  bool* destroyed_;
};

// A service whose acquire reports a dead count (a service on its way out).
class Dying : public Probe {
 public:
  Dying() : Probe("dying") {}
  int32_t acquire() override { return 0; }
};

// Records what dumpInfo writes.
class RecordingWriter : public kest::IDataWriter {
 public:
  std::vector<std::string> lines;
  int32_t endElement() override { lines.push_back("end"); return 0; }
  int32_t addAttribute(const char* n, const char* v) override { lines.push_back(std::string(n) + "=" + v); return 0; }
  int32_t beginElement(const char* n) override { lines.push_back(std::string("begin ") + n); return 0; }
  int32_t addAttributeInt(const char* n, int32_t v) override { lines.push_back(std::string(n) + "=" + std::to_string(v)); return 0; }
  int32_t addAttributeUint(const char* n, uint32_t v) override { lines.push_back(std::string(n) + "=" + std::to_string(v)); return 0; }
};

uint32_t wordOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

class ServiceModel : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
  kest::IComService* com() { return kest::kestCom::tryGetSafe(); }
};

TEST_F(ServiceModel, CountsAndRemove) {
  bool destroyed = false;
  Probe* p = new Probe("probe", &destroyed);
  EXPECT_EQ(p->acquire(), 1);
  EXPECT_EQ(p->acquire(), 2);
  EXPECT_EQ(p->remove(), 2);   // still held: stays
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(p->release(), 1);
  EXPECT_EQ(p->release(), 0);  // release never destroys
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(p->remove(), 0);
  EXPECT_TRUE(destroyed);
}

TEST_F(ServiceModel, InterfaceIdentifiers) {
  Probe p("probe");
  struct Case { KV::IfIdentifierType id; bool answer; };
  const Case cases[] = {
      {kest::IComponentService::id_, true},
      {kest::IService::id_, true},
      {kest::ILibraryService::id_, false},
      {{KV::kServiceKind, kest::IComponentService::id_.number + 1}, false},  // kind matches, number not
      {{KV::kRegistryKind, kest::IComponentService::id_.number}, false},     // number matches, kind not
  };
  for (const auto& c : cases) EXPECT_EQ(p.hasInterface(c.id), c.answer) << std::hex << c.id.number;
  EXPECT_EQ(p.getClassification(), 0x300001u);
  EXPECT_STREQ(p.getInstanceName(), "probe");
}

TEST_F(ServiceModel, DumpInfoWritesBaseInfo) {
  Probe p("probe");
  p.acquire();
  RecordingWriter w;
  p.dumpInfo(w);
  const std::vector<std::string> expected = {"begin BaseInfo", "Name=probe", "Classification=3145729",
                                             "UID=" + std::to_string(wordOf(&p)), "RefCount=1", "end"};
  EXPECT_EQ(w.lines, expected);
  p.release();
}

TEST_F(ServiceModel, RegistrationKeepsRegistryCounted) {
  Probe p("probe");
  Tavik::Pointer<kest::IRegistry> root(GetServiceRegistry());
  p.onRegistration(root);
  EXPECT_EQ(p.registry(), root);
  p.onRegistration(root);  // same registry: nothing changes
  EXPECT_EQ(p.registry(), root);
  p.onUnregistration(Tavik::Pointer<kest::IRegistry>());
  EXPECT_TRUE(p.registry().empty());
}

TEST_F(ServiceModel, CastFromFoundService) {
  Probe* p = new Probe("probe");
  Tavik::Pointer<KV::IAbstractService> found(p);
  EXPECT_EQ(p->referenceCount(), 1);
  EXPECT_TRUE(kest::serviceCast<kest::ILibraryService>(found).empty());
  EXPECT_EQ(p->referenceCount(), 1);  // a refused cast leaves the count
  {
    Tavik::Pointer<kest::IComponentService> typed = kest::serviceCast<kest::IComponentService>(found);
    EXPECT_EQ(typed.get(), p);
    EXPECT_EQ(p->referenceCount(), 2);
  }
  EXPECT_TRUE(kest::serviceCast<kest::IService>(Tavik::Pointer<KV::IAbstractService>()).empty());
  found.reset();
  p->remove();
}

TEST_F(ServiceModel, WordCastOnlyForLiveObjects) {
  Probe* registered = new Probe("kest.Test.Probe");
  Tavik::Pointer<kest::IService> held(registered);
  ASSERT_GE(com()->registerService(held, nullptr), 0);
  EXPECT_EQ(kest::serviceCast<kest::IComponentService>(wordOf(registered)).get(), registered);
  EXPECT_TRUE(kest::serviceCast<kest::ILibraryService>(wordOf(registered)).empty());
  EXPECT_TRUE(kest::serviceCast<kest::IService>(0u).empty());

  // An object the platform does not know is never touched.
  Probe unknown("unknown");
  EXPECT_TRUE(kest::serviceCast<kest::IComponentService>(wordOf(&unknown)).empty());
  EXPECT_EQ(unknown.referenceCount(), 0);

  com()->unregisterService(held);
  EXPECT_TRUE(kest::serviceCast<kest::IComponentService>(wordOf(registered)).empty());
  held.reset();
  registered->remove();
}

TEST_F(ServiceModel, HandleWordGivesTheCommunicationService) {
  EXPECT_EQ(kest::serviceCast<kest::IComService>(KsComHandle()).get(), com());
  EXPECT_TRUE(kest::serviceCast<kest::IRegistry>(KsComHandle()).empty());
}

TEST_F(ServiceModel, WordCastRefusesRegistryThatWentAway) {
  Tavik::Pointer<KV::IAbstractService> f;
  com()->findService(f, "kest.Com.Factory", KV::kServiceKind);
  Tavik::Pointer<kest::IRegistryFactory> factory = kest::serviceCast<kest::IRegistryFactory>(f);
  ASSERT_TRUE(factory);
  Tavik::Pointer<kest::IRegistry> reg;
  factory->create(reg, "Conveyor", 1);
  ASSERT_TRUE(reg);
  ASSERT_GE(GetServiceRegistry()->registerService(Tavik::Pointer<kest::IService>(reg), nullptr), 0);
  const uint32_t word = wordOf(reg.get());
  EXPECT_EQ(kest::serviceCast<kest::IRegistry>(word).get(), reg.get());
  GetServiceRegistry()->unregisterService(Tavik::Pointer<kest::IService>(reg));
  EXPECT_EQ(reg->remove(), 0);
  reg.reset();
  EXPECT_TRUE(kest::serviceCast<kest::IRegistry>(word).empty());
}

// The text and the transfer service answer one number, so every cast also asks for the
// name of the service that offers the interface: whichever way a caller reaches one of
// the two (found pointer, word, weak reference, the framework's own look-up), asking for
// the other interface gives nothing.
TEST_F(ServiceModel, TextAndTransferServiceShareANumberAndAreToldApartByName) {
  ASSERT_EQ(kest::ITextService::id_, kest::ITransferService::id_);
  Tavik::Pointer<KV::IAbstractService> text, transfer;
  com()->findService(text, "kest.Com.Text", KV::kServiceKind);
  com()->findService(transfer, "kest.Com.Transfer", KV::kServiceKind);
  ASSERT_TRUE(text);
  ASSERT_TRUE(transfer);
  ASSERT_TRUE(text->hasInterface(kest::ITransferService::id_));  // the number alone cannot tell

  EXPECT_EQ(kest::serviceCast<kest::ITextService>(text).get(), text.get());
  EXPECT_EQ(kest::serviceCast<kest::ITransferService>(transfer).get(), transfer.get());
  EXPECT_TRUE(kest::serviceCast<kest::ITransferService>(text).empty());
  EXPECT_TRUE(kest::serviceCast<kest::ITextService>(transfer).empty());

  EXPECT_TRUE(kest::serviceCast<kest::ITransferService>(wordOf(text.get())).empty());
  EXPECT_TRUE(kest::serviceCast<kest::ITextService>(wordOf(transfer.get())).empty());
  EXPECT_EQ(kest::serviceCast<kest::ITransferService>(wordOf(transfer.get())).get(), transfer.get());

  kest::WeakServiceRef<kest::ITransferService> ref;
  ref.assign(text.get());
  EXPECT_TRUE(ref.empty());
  ref.assign(transfer.get());
  EXPECT_EQ(static_cast<void*>(ref.lock().get()), static_cast<void*>(transfer.get()));

  kest::ITransferService* kept = kest::Internal::transferService();
  ASSERT_NE(kept, nullptr);
  EXPECT_STREQ(kept->getInstanceName(), "kest.Com.Transfer");
}

TEST_F(ServiceModel, WeakReferenceAssignAndClear) {
  kest::WeakServiceRef<kest::IComponentService> ref;
  Probe a("a"), b("b");
  Dying dying;
  ref.assign(&a);
  EXPECT_EQ(ref.lock().get(), &a);
  EXPECT_EQ(ref.word() & 2u, 2u);  // registered for tracking on the first assign
  EXPECT_EQ(a.referenceCount(), 0);  // holds no count
  ref.onService(&b);                 // another service went: nothing
  EXPECT_FALSE(ref.empty());
  ref.onService(&a);
  EXPECT_TRUE(ref.empty());
  EXPECT_EQ(ref.word() & 2u, 2u);    // flags survive clearing
  ref.assign(&dying);                // acquire answers 0: stays empty
  EXPECT_TRUE(ref.empty());
  kest::WeakServiceRef<kest::ILibraryService> other;
  other.assign(&a);                  // lacks the interface
  EXPECT_TRUE(other.empty());
  ref.assign(&b);
  ref.assign(nullptr);
  EXPECT_TRUE(ref.empty());
}

TEST_F(ServiceModel, WeakReferenceFollowsWatchedService) {
  kest::WeakServiceRef<kest::IDiagnosticService> ref;
  ASSERT_GE(com()->watch("kest.Com.Diag", KV::kServiceKind, &ref), 0);
  EXPECT_FALSE(ref.empty());
  ASSERT_TRUE(zr_com_withdraw("kest.Com.Diag"));
  EXPECT_TRUE(ref.empty());
  ASSERT_TRUE(zr_com_republish("kest.Com.Diag"));
  EXPECT_FALSE(ref.empty());
}

// The accessor's caches live for the library's life, so each case runs in a process
// of its own.
using ServiceModelDeathTest = ServiceModel;

TEST_F(ServiceModelDeathTest, GetKeepsNullForGoodTryGetFindsLater) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int failures = 0;
        zr_com_withdraw("kest.Com");
        if (kest::kestCom::get() != nullptr) failures |= 1;
        if (kest::kestCom::tryGet() != nullptr) failures |= 2;
        zr_com_republish("kest.Com");
        if (kest::kestCom::get() != nullptr) failures |= 4;  // stays null
        kest::IComService* found = kest::kestCom::tryGet();
        if (found == nullptr) failures |= 8;
        zr_com_withdraw("kest.Com");
        if (kest::kestCom::tryGet() != found) failures |= 16;  // cached now
        if (kest::kestCom::tryGetSafe() != nullptr) failures |= 32;  // fresh look-up
        if (kest::Internal::Comp::Platform::handle() != nullptr) failures |= 64;
        std::_Exit(failures);
      },
      ::testing::ExitedWithCode(0), "");
}
