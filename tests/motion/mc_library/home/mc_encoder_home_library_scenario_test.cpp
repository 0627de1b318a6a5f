// MC_KV_HomeOrvEncoder through a booted NC manager whose drive is the drive-control
// library's network drive: the block creates the drive's bit function (VLX type 19,
// 0xAA00) over the encoders' home-valid words, reads its result byte cyclically, sends the
// encoder's homing command in a list and reads the encoder's homing offset. The drive
// identifies itself with hardware code 4: encoder 0 is its virtual encoder (1310, 1326),
// encoder 1 its encoder 1 (1414, 1415, 1416), rows of the network drive whose home-valid
// words and offset the test sets as the drive's hardware would once the command arrived.
#include <gtest/gtest.h>
#include <cstring>
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_binding.h"
#include "mc_cycle_rig.hpp"
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_home.h"

namespace {

using mctest::McFixture;

class McEncoderHomeLibraryScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    to_phase90 = false;
    drive_kind = Drive::Library;
    boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    ax = axis(1);
    ASSERT_TRUE(mctest::untilCycled([&] { return mc_obj_of(ax)->initState >= 18; }, [this] { cycle(); }, 30000));
    for (int i = 0; i < 5; ++i) cycle();
    ASSERT_EQ(mc_u8(ax, NC_AX_HARDWARE_CODE), 4u);
  }
  static uint32_t acyc(uint16_t par_id, bool write, uint32_t value = 0) {
    uint8_t f[8] = {3, static_cast<uint8_t>(write ? 1 : 0), static_cast<uint8_t>(par_id),
                    static_cast<uint8_t>(par_id >> 8)};
    std::memcpy(f + 4, &value, 4);
    uint8_t a[260] = {};
    UDINT n = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, 1, f, write ? 8u : 4u, a, sizeof a, &n));
    EXPECT_EQ(a[2] | a[3] << 8, par_id);
    uint32_t v = 0;
    std::memcpy(&v, a + 4, 4);
    return v;
  }
  // Calls the block once per cycle until Done or Error; `each` runs before every call.
  template <class F>
  void run(MC_KV_HomeOrvEncoder_typ& b, F each, int max = 5000) {
    for (int i = 0; i < max && !b.Done && !b.Error; ++i) {
      each();
      MC_KV_HomeOrvEncoder(&b);
      cycle();
    }
  }
  bool sent(uint16_t par_id, int32_t* pos, uint8_t* procedure, uint8_t* flags) {
    bool found = false;
    for (const ZR_DRIVE_LOG& r : requests(1)) {
      if (r.par_id != par_id || r.service != 1) continue;
      std::memcpy(pos, r.data, 4);
      *procedure = r.data[4];
      *flags = r.data[5];
      found = true;
    }
    return found;
  }
  ORV10AXIS_typ* ax = nullptr;
};

TEST_F(McEncoderHomeLibraryScenario, TheVirtualEncoderHomesWithoutAnOffsetRead) {
  acyc(1326, true, 0);
  MC_KV_HomeOrvEncoder_typ b{};
  b.Axis = ax;
  b.Encoder = 0;  // the virtual encoder
  b.HomingMode = 5;
  b.Position = 2.5f;
  b.ReadEncoderOffset = 1;  // ignored for the virtual encoder
  b.Execute = 1;
  zr_drive_log_clear(1, 1);
  int calls = 0, sent_at = -1, set_at = -1;
  run(b, [&] {
    // the drive's hardware: homed 50 calls after the command arrived
    int32_t p = 0;
    uint8_t pr = 0, fl = 0;
    ++calls;
    if (sent_at < 0 && sent(1310, &p, &pr, &fl)) sent_at = calls;
    if (sent_at >= 0 && set_at < 0 && calls >= sent_at + 50) {
      EXPECT_FALSE(b.Done) << "done before the encoder was homed";
      acyc(1326, true, 1);
      set_at = calls;
    }
  });
  ASSERT_TRUE(b.Done) << b.ErrorID << " state " << int(b.state) << ": " << logText();
  EXPECT_GT(calls, set_at) << "done after the home-valid word through the bit function's cyclic result";
  EXPECT_FALSE(b.Busy);
  int32_t pos = 0;
  uint8_t proc = 0xFF, flags = 0xFF;
  ASSERT_TRUE(sent(1310, &pos, &proc, &flags)) << "the virtual encoder's homing command";
  EXPECT_EQ(pos, 3) << "2.5 rounded half away from zero";
  EXPECT_EQ(proc, 0u);
  EXPECT_EQ(flags, 8u) << "mode 5";
  bool created = false, offset_read = false;
  for (const ZR_DRIVE_LOG& r : requests(1)) {
    created |= r.par_id == 777 && r.service == 1;
    offset_read |= r.service == 0 && (r.par_id == 1416 || r.par_id == 1058 || r.par_id == 1059);
  }
  EXPECT_TRUE(created) << "the bit function created";
  EXPECT_FALSE(offset_read) << "no offset for the virtual encoder";
  EXPECT_EQ(b.EncoderOffset, 0);
  EXPECT_EQ(mc_obj_of(ax)->plcState, mcAXIS_DISABLED) << "the axis's state untouched";
}

TEST_F(McEncoderHomeLibraryScenario, TheNetworkDrivesEncoderOneRowHomesWhenItsWordIsSet) {
  acyc(1415, true, 0);
  MC_KV_HomeOrvEncoder_typ b{};
  b.Axis = ax;
  b.Encoder = 1;  // hardware code 4: entry 1, the drive's encoder 1 (1414, 1415, 1416)
  b.HomingMode = 4;
  b.Offset = -1234;
  b.ReadEncoderOffset = 1;
  b.Execute = 1;
  zr_drive_log_clear(1, 1);
  int calls = 0;
  run(b, [&] {
    // the drive's hardware: homed once the command has arrived
    int32_t p = 0;
    uint8_t pr = 0, fl = 0;
    if (++calls > 1 && sent(1414, &p, &pr, &fl) && acyc(1415, false) == 0) {
      acyc(1416, true, static_cast<uint32_t>(p));
      acyc(1415, true, 1);
    }
  });
  ASSERT_TRUE(b.Done) << b.ErrorID << " state " << int(b.state) << ": " << logText();
  int32_t pos = 0;
  uint8_t proc = 0xFF, flags = 0xFF;
  ASSERT_TRUE(sent(1414, &pos, &proc, &flags));
  EXPECT_EQ(pos, -1234) << "mode 4 sends the offset";
  EXPECT_EQ(proc, 5u);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(b.EncoderOffset, -1234) << "the offset read from 1416";
  // encoder 3's words, kept as written
  for (uint16_t id : {1074, 1059, 697, 709}) {
    acyc(id, true, 1000u + id);
    EXPECT_EQ(acyc(id, false), 1000u + id) << id;
  }
  acyc(1326, true, 1);
  // the drive's software reset clears the home-valid words and offsets
  acyc(1050, true);
  for (uint16_t id : {1415, 1416, 709, 1059, 1326}) EXPECT_EQ(acyc(id, false), 0u) << id;
  EXPECT_EQ(acyc(697, false), 1697u) << "a position, not a homing word";
}

}  // namespace
