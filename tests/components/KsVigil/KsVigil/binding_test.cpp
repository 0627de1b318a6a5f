// The core block's binding to the framework's runner: the instance type KsVigilCore
// with its component name and type, run cycle by cycle over a stand-in adapter; the
// framework connects the core's faceplate handler under the registry's name.
#include <gtest/gtest.h>
#include "Binding.hpp"
#include "CoreFaceplate.hpp"
#include "KsVigil.h"
#include "com_access.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "registry_link.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

// runComponent is given the class and the block, so the test has no object to ask; the runs are
// counted here and reset in SetUp.
int g_runs = 0;

class StandInCore final : public ksvigil::VigilComponent<KsVigilCore_typ, ksvigil::Bindings::Core> {
 public:
  void run() override {
    ++g_runs;
    // A recognisable value: finding 3 in the block shows that run() wrote to the caller's
    // instance.
    block()->ActiveAlarms = 3;
  }
  void onService(KV::IAbstractService*) override {}
  kest::Status onCreated() override { return 0; }
  bool onBeforeShutdown() override { return true; }
  kest::FaceplateHandler webHandler() override { return &ksvigil::webServiceFBKsVigilCore; }
};

class CoreBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    g_runs = 0;
    for (const char* name : {"Line1", "Line2"}) {
      auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
      Tavik::Pointer<kest::IRegistry> r;
      factory->create(r, name, 1);
      Tavik::Pointer<KV::IAbstractService> root;
      zrtest::com()->findService(root, "kest.Com.Default", KV::kRegistryKind);
      // The cast relies on the service having been asked for as a registry; registering here
      // places the new one below the root under its name.
      static_cast<kest::IRegistry*>(root.get())->registerService(Tavik::Pointer<kest::IService>(r.get()), nullptr);
      registries.push_back(r);
    }
    link1 = zrtest::linkTo(registries[0].get());
    link2 = zrtest::linkTo(registries[1].get());
  }
  void TearDown() override { zr_platform_reset(); }
  void cycle(KsVigilCore_typ& b) {
    kest::runComponent<StandInCore>(&b);
    zr_com_pump_all(10);
  }
  // Holds a reference to both registries while the links, made from bare pointers, are in use.
  std::vector<Tavik::Pointer<kest::IRegistry>> registries;
  KsComIdentType link1{}, link2{};
};

TEST_F(CoreBinding, RunsOwnsItsRegistryAndShowsALinkChange) {
  KsVigilCore_typ b{};
  b.KsLink = &link1;
  b.Enable = 1;
  // Starting takes a cycle of its own, so two cycles give one run.
  cycle(b);
  cycle(b);
  EXPECT_TRUE(b.Active);
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(b.ActiveAlarms, 3u);
  EXPECT_EQ(b.Internal[1], 3u);
  zr_faceplate_call call{};
  ASSERT_GE(zr_faceplate_count(), 1u);
  ASSERT_TRUE(zr_faceplate_get(zr_faceplate_count() - 1, &call));
  EXPECT_EQ(call.kind, ZR_FACEPLATE_CONNECT);
  EXPECT_STREQ(call.a, "Line1");  // type 0: the registry's name
  EXPECT_EQ(call.handler, zrtest::wordOf(reinterpret_cast<const void*>(&ksvigil::webServiceFBKsVigilCore)));
  EXPECT_EQ(call.argument, zrtest::wordOf(&b));

  // A link swapped while the block runs is reported, not followed: run() goes on, and the error
  // stays until the first link is back.
  b.KsLink = &link2;
  cycle(b);
  EXPECT_EQ(b.StatusID, ksVIGIL_ERR_KSLINK_CHANGED);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.Info.Diag.StatusID.ID, ksVIGIL_ERR_KSLINK_CHANGED);
  EXPECT_EQ(g_runs, 2);  // still running
  b.KsLink = &link1;
  b.ErrorReset = 1;  // never read by the core
  cycle(b);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_FALSE(b.Error);

  b.Enable = 0;
  // Stopping may take several cycles; the bound of four turns a stop that hangs into a failed
  // check instead of an endless loop.
  for (int i = 0; i < 4 && b.Internal[1] != 0; ++i) cycle(b);
  EXPECT_EQ(b.Internal[1], 0u);
  EXPECT_EQ(b.Internal[0], 0u);
  EXPECT_FALSE(b.Active);
}

TEST_F(CoreBinding, ACorruptedStateWordEndsIdle) {
  KsVigilCore_typ b{};
  b.KsLink = &link1;
  // The running block showed 3 in this word and an idle one shows 0; 9 is neither. With Enable
  // low, one call must bring it to 0 and clear the stale status and Active.
  b.Internal[1] = 9;
  b.StatusID = 5;
  b.Active = 1;
  kest::runComponent<StandInCore>(&b);
  EXPECT_EQ(b.Internal[1], 0u);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_FALSE(b.Active);
}

}  // namespace
