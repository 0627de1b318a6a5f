// The drive-service blocks through the NC manager and the motion library loaded as the
// controller loads them (the blocks called through the module's exported symbols, once
// per NC cycle), the drive-control library loaded as the POWERLINK drive's behaviour
// (McFixture's Drive::Library).
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "mc_records.h"
#include "orv10/mc/mc_drive.h"

namespace {

using mctest::McFixture;

class McDriveStatusScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    drive_kind = Drive::Library;
    library_eprom = true;  // the manager reads the drive's identity into its record
    boot(1, Library::Module);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    ASSERT_NE(x1, nullptr);
    o = mc_obj_of(x1);
    ASSERT_TRUE(until([&] { return o->initState == 18 && o->pMcMod->cycCfgState == 9; }, 30000))
        << "initState " << o->initState << ": " << logText();
    zr_drive_log_clear(1, 1);
  }
  template <class F>
  bool until(F done, int cycles = 3000) {
    for (int i = 0; i < cycles && !done(); ++i) cycle();
    return done();
  }
  template <class T>
  void (*block(const char* name))(T*) {
    return reinterpret_cast<void (*)(T*)>(zr_module_symbol(mc, name));
  }
  template <class T>
  void execute(T& b, void (*fn)(T*), int cycles = 3000) {
    b.Execute = 1;
    for (int i = 0; i < cycles && !b.Done && !b.Error; ++i) {
      fn(&b);
      if (b.Done || b.Error) break;
      cycle();
    }
  }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
};

TEST_F(McDriveStatusScenario, HardwareInfoCopiesTheModulesRecord) {
  auto fn = block<MC_KV_GetHardwareInfo_typ>("MC_KV_GetHardwareInfo");
  ASSERT_NE(fn, nullptr);
  MC_KV_GetHardwareInfo_typ b{};
  b.Axis = x1;
  execute(b, fn);
  ASSERT_TRUE(b.Done) << b.ErrorID << " state " << int(b.state) << ": " << logText();
  const uint8_t* rec = reinterpret_cast<const uint8_t*>(x1->element->module) + 7572;
  EXPECT_EQ(std::memcmp(&b.HardwareInfo, rec + 4, 404), 0);
  EXPECT_NE(b.HardwareInfo.Drive.ModelNumber[0], 0) << "the drive's model text";
  b.Execute = 0;
  fn(&b);
  EXPECT_EQ(b.HardwareInfo.Drive.ModelNumber[0], 0) << "cleared when Execute falls";
}

TEST_F(McDriveStatusScenario, ReadDriveStatusMirrorsTheDrive) {
  auto fn = block<MC_KV_ReadDriveStatus_typ>("MC_KV_ReadDriveStatus");
  ASSERT_NE(fn, nullptr);
  MC_DRIVESTATUS_typ s{};
  MC_KV_ReadDriveStatus_typ b{};
  b.Axis = x1;
  b.DriveStatus = &s;
  b.Enable = 1;
  fn(&b);
  cycle();
  fn(&b);
  EXPECT_TRUE(b.Valid);
  EXPECT_TRUE(b.Initialized);
  EXPECT_EQ(s.NetworkInitialized, 1u);
  EXPECT_EQ(s.ControllerOn, 0u);
}

}  // namespace
