// The ParID and cyclic-data blocks through the NC manager loaded as the controller loads
// it, with the drive-control library loaded as the POWERLINK drive's behaviour
// (McFixture's Drive::Library), each block called once per NC cycle. The drive converts
// nothing itself: the NC manager's parameter service turns the text into the ParID's
// binary value and back, the drive stores and answers it.
// - McParIdScenario: the motion library loaded as its module too (Library::Module), its
//   blocks called through the module's exported symbols, each cycle with the network
//   cycle of the interface, in which the drive answers the PLCopen cyclic frames;
// - McCycUserScenario: the library's core bound in the same loader phase
//   (Library::Linked, no network cycle of the interface, as the cycle scenario of the
//   drive-control library runs), where the drive answers the PLCopen cyclic frames with
//   the counter of the request and the areas the selector asks for.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "mc_records.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_cycuser.h"
#include "orv10/mc/mc_move.h"
#include "orv10/mc/mc_parid.h"

namespace {

using mctest::McFixture;

class LibraryDriveScenario : public McFixture {
 public:  // the scenarios shared by both fixtures drive it from outside
  using McFixture::cycle;
  using McFixture::logText;
  void start(Library lib) {
    drive_kind = Drive::Library;
    if (lib == Library::Module) boot(1, lib);
    else boot(1, lib, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    ASSERT_NE(x1, nullptr);
    o = mc_obj_of(x1);
    ASSERT_TRUE(until([&] { return o->initState == 18 && o->pMcMod->cycCfgState == 9; }, 30000))
        << "initState " << o->initState << ", cycCfgState " << o->pMcMod->cycCfgState << ": " << logText();
    zr_drive_log_clear(1, 1);
  }
  template <class F>
  bool until(F done, int cycles = 3000) {
    for (int i = 0; i < cycles && !done(); ++i) cycle();
    return done();
  }
  // An Execute block called once per cycle until Done or Error.
  template <class T>
  void execute(T& b, void (*fn)(T*), int cycles = 3000) {
    b.Execute = 1;
    for (int i = 0; i < cycles && !b.Done && !b.Error; ++i) {
      fn(&b);
      if (b.Done || b.Error) break;
      cycle();
    }
  }
  // The drive's own store written over its acyclic channel, answered at once.
  void driveWrite(uint16_t par_id, const void* data, size_t n) {
    std::vector<uint8_t> f = {++seq, 1, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    f.insert(f.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    std::vector<uint8_t> a(260);
    UDINT got = 0;
    ASSERT_TRUE(zr_drive_dispatch_acyclic(1, 1, f.data(), static_cast<UDINT>(f.size()), a.data(), 260, &got));
  }
  // The first byte of a ParID's value in the drive's own store, read over its acyclic channel.
  uint8_t driveRead(uint16_t par_id) {
    const uint8_t f[4] = {++seq, 0, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    uint8_t a[260] = {};
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, 1, f, sizeof f, a, sizeof a, &got));
    EXPECT_GE(got, 5u);
    return a[4];
  }
  // Requests that wrote `value` (low 16 bits) to `par_id` since the log was cleared.
  size_t written(uint16_t par_id, uint32_t value) {
    size_t n = 0;
    for (const ZR_DRIVE_LOG& r : requests(1)) {
      uint32_t v = 0;
      std::memcpy(&v, r.data, 4);
      n += r.par_id == par_id && r.service == 1 && (v & 0xFFFF) == value;
    }
    return n;
  }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
  uint8_t seq = 100;
};

class McParIdScenario : public LibraryDriveScenario {
 protected:
  void SetUp() override {
    LibraryDriveScenario::SetUp();
    start(Library::Module);
  }
  template <class T>
  void (*block(const char* name))(T*) {
    return reinterpret_cast<void (*)(T*)>(zr_module_symbol(mc, name));
  }
};

TEST_F(McParIdScenario, HexTextWrittenToASigned16BitParIdReadsBackAsDecimal) {
  auto write = block<MC_KV_WriteParIDText_typ>("MC_KV_WriteParIDText");
  auto read = block<MC_KV_ReadParIDText_typ>("MC_KV_ReadParIDText");
  auto info = block<MC_KV_GetParIDInfo_typ>("MC_KV_GetParIDInfo");
  ASSERT_TRUE(write && read && info);
  MC_KV_GetParIDInfo_typ i{};
  i.ParID = 118;  // "Basis movements: Acceleration override"
  execute(i, info);
  ASSERT_TRUE(i.Done) << i.ErrorID;
  EXPECT_EQ(i.DataType, 3u) << "16-bit signed";
  EXPECT_EQ(i.DataLength, 2u);

  MC_KV_WriteParIDText_typ w{};
  w.Axis = x1;
  w.ParID = 118;
  std::strcpy(w.DataText, "0x10");
  execute(w, write);
  ASSERT_TRUE(w.Done) << w.ErrorID << " state " << int(w.state) << ": " << logText();
  EXPECT_EQ(written(118, 16), 1u) << "the binary value reached the drive";

  MC_KV_ReadParIDText_typ r{};
  r.Axis = x1;
  r.ParID = 118;
  execute(r, read);
  ASSERT_TRUE(r.Done) << r.ErrorID << ": " << logText();
  EXPECT_STREQ(r.DataText, "16");
  r.Execute = 0;
  read(&r);
  EXPECT_STREQ(r.DataText, "");

  auto readBinary = block<MC_KV_ReadParID_typ>("MC_KV_ReadParID");
  ASSERT_NE(readBinary, nullptr);
  int16_t value = 0;
  MC_KV_ReadParID_typ rb{};
  rb.Axis = x1;
  rb.ParID = 118;
  rb.DataAddress = &value;
  rb.DataType = i.DataType;  // the info block's word as the type the ParID must have
  execute(rb, readBinary);
  ASSERT_TRUE(rb.Done) << rb.ErrorID;
  EXPECT_EQ(value, 16);
  MC_KV_ReadParID_typ wrong{};
  wrong.Axis = x1;
  wrong.ParID = 118;
  wrong.DataAddress = &value;
  wrong.DataType = 8;  // a 32-bit float
  execute(wrong, readBinary);
  EXPECT_EQ(wrong.ErrorID, 29241u);

  MC_KV_WriteParIDText_typ bad{};  // a text that is no number of the ParID's type
  bad.Axis = x1;
  bad.ParID = 118;
  std::strcpy(bad.DataText, "sixteen");
  execute(bad, write);
  EXPECT_TRUE(bad.Error);
  EXPECT_EQ(bad.ErrorID, 29226u) << "the NC manager's error is in the axis's error record";
  EXPECT_EQ(written(118, 16), 1u) << "nothing more reached the drive";
}

class McCycUserScenario : public LibraryDriveScenario {
 protected:
  void SetUp() override {
    LibraryDriveScenario::SetUp();
    start(Library::Linked);
  }
};

// The set-up block in all areas on the drive's brake delay (44): one triple per area, the
// drive's value in the variable within the next frames, and then every new value after
// the same number of frames, whichever area the frame carried.
template <class Scenario>
void readInAllAreas(Scenario& t, void (*init)(MC_KV_InitCyclicRead_typ*)) {
  const float start = 0.25f;
  t.driveWrite(44, &start, 4);  // "Motor holding brake: Engaging delay" [s]
  float v = -1.0f;
  MC_KV_InitCyclicRead_typ b{};
  b.Axis = t.x1;
  b.ParID = 44;
  b.DataAddress = &v;
  b.DataType = 0xFFFF;
  b.Mode = MC_CYCUSER_ALL_AREAS;
  t.execute(b, init);
  ASSERT_TRUE(b.Done) << b.ErrorID << " state " << int(b.state) << ": " << t.logText();
  const unsigned areas = 8;
  EXPECT_EQ(t.written(236, 44), areas) << "one triple per area";
  for (unsigned a = 0; a < areas; ++a) {
    EXPECT_EQ(t.written(234, a), 1u) << "area " << a;
  }
  EXPECT_TRUE(t.until([&] { return v == start; }, 4)) << "the value of the next frames";
  std::vector<float> seen;
  for (int k = 0; k < 24; ++k) {
    const float value = 0.5f + 0.01f * static_cast<float>(k);
    t.driveWrite(44, &value, 4);
    t.cycle();
    seen.push_back(v);
  }
  size_t lag = 0;
  while (lag < seen.size() && seen[lag] != 0.5f) ++lag;
  ASSERT_LT(lag, 4u) << "the first new value arrived";
  for (size_t k = lag; k < seen.size(); ++k) {
    EXPECT_EQ(seen[k], 0.5f + 0.01f * static_cast<float>(k - lag)) << "frame " << k;
  }
}

TEST_F(McCycUserScenario, InitCyclicReadInAllAreasRefreshesItsVariableInEveryFrame) {
  readInAllAreas(*this, &MC_KV_InitCyclicRead);
}

// The same read with the library loaded as its module: the NC manager runs the network
// cycle of the interface, in which the drive answers the PLCopen frames.
TEST_F(McParIdScenario, InitCyclicReadInAllAreasRefreshesItsVariableInEveryFrame) {
  auto init = block<MC_KV_InitCyclicRead_typ>("MC_KV_InitCyclicRead");
  ASSERT_NE(init, nullptr);
  readInAllAreas(*this, init);
}

// The same read with the axis's PLCopen cyclic data in a task class of their own: the
// class's cyclic-data task calls the library's hook, which handles the frames there.
class McParIdScenarioOwnClass : public McParIdScenario {
 protected:
  void SetUp() override {
    LibraryDriveScenario::SetUp();
    axis_attributes = " PLCopen_CyclicData_TaskClass=\"2\"";
    cycdata_classes = {2};
    start(Library::Module);
  }
};

TEST_F(McParIdScenarioOwnClass, InitCyclicReadInAllAreasRefreshesItsVariableInEveryFrame) {
  ASSERT_EQ(nc->first_module->cyc_data[0].task_class, 2);
  auto init = block<MC_KV_InitCyclicRead_typ>("MC_KV_InitCyclicRead");
  ASSERT_NE(init, nullptr);
  readInAllAreas(*this, init);
}

// In a movement with the library loaded as its module: the actual position and velocity
// that the channel's monitor data carry each frame, and a cyclic read of the cam
// automat's actual state (517), the values that the coupling blocks wait for.
TEST_F(McParIdScenario, MonitorDataAndTheCamAutomatStateArriveInAMovement) {
  auto power = block<MC_Power_typ>("MC_Power");
  auto move = block<MC_MoveVelocity_typ>("MC_MoveVelocity");
  auto pos = block<MC_ReadActualPosition_typ>("MC_ReadActualPosition");
  auto vel = block<MC_ReadActualVelocity_typ>("MC_ReadActualVelocity");
  auto init = block<MC_KV_InitCyclicRead_typ>("MC_KV_InitCyclicRead");
  ASSERT_TRUE(power && move && pos && vel && init);
  uint8_t state = 0x5A;
  MC_KV_InitCyclicRead_typ r{};
  r.Axis = x1;
  r.ParID = 517;
  r.DataAddress = &state;
  r.DataType = 0xFFFF;
  execute(r, init);
  ASSERT_TRUE(r.Done) << r.ErrorID << " state " << int(r.state) << ": " << logText();
  const uint8_t drive_state = driveRead(517);
  EXPECT_NE(drive_state, 0x5A);
  EXPECT_TRUE(until([&] { return state == drive_state; }, 4)) << "the drive's automat state: " << int(state);

  MC_Power_typ p{};
  p.Axis = x1;
  p.Enable = 1;
  for (int i = 0; i < 3000 && !p.Status && !p.Error; ++i) {
    power(&p);
    if (!p.Status) cycle();
  }
  ASSERT_TRUE(p.Status) << p.ErrorID << ": " << logText();
  const uint8_t direct[6] = {0, 0, 0, 0, 0, 0};  // homing: position 0, mode 0 (direct)
  driveWrite(167, direct, sizeof direct);
  ASSERT_TRUE(until([&] { return reinterpret_cast<uint8_t*>(x1)[NC_AX_HOMING_OK] == 1; }, 100)) << "homed";
  const float speed = 10.0f;  // units/s: 10000 drive units/s of the limit's 50000
  MC_MoveVelocity_typ m{};
  m.Axis = x1;
  m.Velocity = speed;
  m.Acceleration = m.Deceleration = 100.0f;
  m.Execute = 1;
  // the ramp takes 0.1 s (the axis's monitored speed, which InVelocity waits for, is not
  // yet filled by the NC manager): the cycles of three ramps
  for (int i = 0; i < 300 && !m.Error; ++i) {
    move(&m);
    cycle();
  }
  ASSERT_TRUE(m.Busy && !m.Error) << m.ErrorID << ": " << logText();
  MC_ReadActualPosition_typ rp{};
  MC_ReadActualVelocity_typ rv{};
  rp.Axis = rv.Axis = x1;
  rp.Enable = rv.Enable = 1;
  const NC_CYC_DATA_REC* cd = &nc->first_module->cyc_data[0];
  ASSERT_TRUE(cd->monitor_present && cd->monitor_frame);
  std::vector<float> at;
  std::vector<int32_t> raw;
  for (int k = 0; k < 20; ++k) {
    cycle();
    move(&m);
    pos(&rp);
    vel(&rv);
    ASSERT_TRUE(rp.Valid && rv.Valid);
    EXPECT_NEAR(rv.Velocity, speed, 0.01f) << "cycle " << k;
    at.push_back(rp.Position);
    int32_t v = 0;
    std::memcpy(&v, cd->monitor_frame, 4);
    raw.push_back(v);
  }
  const float dt = static_cast<float>(nc->cycle_us) * 1e-6f;  // the NC manager's cycle
  for (size_t k = 1; k < at.size(); ++k) {
    EXPECT_NEAR(at[k] - at[k - 1], speed * dt, 0.001f) << "one NC cycle's way, cycle " << k;
    EXPECT_NE(raw[k], raw[k - 1]) << "the monitor position of each frame";
  }
  EXPECT_EQ(state, drive_state) << "the automat stays in its state";
}

}  // namespace
