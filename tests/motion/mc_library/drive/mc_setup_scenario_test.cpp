// A drive setup through the loaded modules (the NC manager and the motion library as the
// controller loads them, the drive-control library as the POWERLINK drive): the setup's
// identification is played by the platform's motion behaviour put in front of the library
// drive (997 starts it, 1126 reports it running for a few frames, then done; 998 the
// quality).
#include <gtest/gtest.h>
#include <cstring>
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "mc_records.h"
#include "orv10/mc/mc_drive.h"
#include "zr/sim/drive_motion.h"

namespace {

using mctest::McFixture;

class McSetupScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    drive_kind = Drive::Library;
    boot(1, Library::Module);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    ASSERT_NE(x1, nullptr);
    o = mc_obj_of(x1);
    ASSERT_TRUE(until([&] { return o->initState == 18 && o->pMcMod->cycCfgState == 9; }, 30000))
        << "initState " << o->initState << ": " << logText();
    ASSERT_TRUE(until([&] { return o->plcState == 256; })) << "plcState " << o->plcState;
    const ZR_DRIVE_MOTION_CFG motion{5, 5, 5, 40, ZR_DRIVE_SETUP_DONE};
    ASSERT_EQ(zr_drive_motion_on(1, 1, &motion), 0u);
    const float quality = 0.9f;
    ASSERT_EQ(zr_drive_motion_put(1, 1, 0, 998, &quality, 4), 0u);
  }
  template <class F>
  bool until(F done, int cycles = 3000) {
    for (int i = 0; i < cycles && !done(); ++i) cycle();
    return done();
  }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
};

TEST_F(McSetupScenario, ControllerSetupRunsAndEndsDone) {
  auto fn = reinterpret_cast<void (*)(MC_KV_SetupController_typ*)>(zr_module_symbol(mc, "MC_KV_SetupController"));
  ASSERT_NE(fn, nullptr);
  MC_KV_SetupController_typ b{};
  b.Axis = x1;
  b.Command = 260;
  b.Parameter.Mode = 1;
  b.Parameter.MaxDistance = 1000.0f;
  b.Execute = 1;
  bool saw_running = false;
  for (int i = 0; i < 5000 && !b.Done && !b.Error && !b.CommandAborted; ++i) {
    fn(&b);
    if (b.Busy && o->plcState == 769) saw_running = true;
    if (b.Done || b.Error || b.CommandAborted) break;
    cycle();
  }
  EXPECT_TRUE(saw_running) << "plcState 769 while the setup runs";
  ASSERT_TRUE(b.Done) << "ErrorID " << b.ErrorID << " aborted " << int(b.CommandAborted) << ": " << logText();
  EXPECT_EQ(b.Quality, 0.0f) << "the controller setup reports no quality";
  EXPECT_EQ(o->plcState, 256u);
  EXPECT_EQ(o->setupSema.lock, 0u);
  uint16_t command = 0;
  zr_drive_motion_get(1, 1, 0, 997, &command, 2);
  EXPECT_EQ(command, 260u);
}

}  // namespace
