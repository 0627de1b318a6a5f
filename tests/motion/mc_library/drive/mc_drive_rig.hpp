// The drive-service scenarios' rig: McFixture with one axis X1 on the drive-control
// library's network drive, the NC manager and the motion library loaded as the controller
// loads them, the axis initialised (and its cyclic data configured); the blocks reached
// through the module's exported symbols and called once per NC cycle.
#pragma once
#include <gtest/gtest.h>
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "mc_records.h"

namespace mctest {

class McDriveRig : public McFixture {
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
    zr_drive_log_clear(1, 1);
  }
  // Steps until `done` holds, at most `cycles` times: whether it holds.
  template <class F>
  bool until(F done, int cycles = 3000) {
    for (int i = 0; i < cycles && !done(); ++i) cycle();
    return done();
  }
  // The block's exported function in the loaded module.
  template <class T>
  void (*block(const char* name))(T*) {
    auto fn = reinterpret_cast<void (*)(T*)>(zr_module_symbol(mc, name));
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }
  uint8_t* axb() { return reinterpret_cast<uint8_t*>(x1); }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
};

}  // namespace mctest
