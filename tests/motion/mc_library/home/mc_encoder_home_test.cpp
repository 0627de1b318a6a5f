// MC_KV_HomeOrvEncoder on a drive channel wired by hand (mc_channel_rig.hpp), called once
// per task cycle; the NC manager's side (the lists' outcome, the offset read's answer) and
// the drive's status byte in the cyclic image are played by the test, and the NC cycle
// counter is stepped by it.
#include <gtest/gtest.h>
#include <cstring>
#include "../core/mc_channel_rig.hpp"
#include "mc_axis_fields.h"
#include "mc_crc.h"
#include "mc_cycle.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_home.h"

namespace {

using mctest::ChannelRig;

class McEncoderHome : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.obj(0)->plcState = mcAXIS_STANDSTILL;
    rig.nc.cycle_us = 1000;
    rig.mod.cycle_us = 2000;
    rig.mcmod(0)->cyc.areasInRotation = 2;
    rig.mcmod(0)->cyc.divReload = 1;
    rig.axes[0].put8(NC_AX_HARDWARE_CODE, 0);
  }
  MC_KV_HomeOrvEncoder_typ start(uint8_t encoder, uint8_t mode) {
    MC_KV_HomeOrvEncoder_typ k{};
    k.Axis = rig.ax(0);
    k.Encoder = encoder;
    k.HomingMode = mode;
    k.Execute = 1;
    return k;
  }
  // Through the function list and the cyclic read set-up to the homing command's list.
  void toCommand(MC_KV_HomeOrvEncoder_typ& k) {
    MC_KV_HomeOrvEncoder(&k);
    if (k.state == 2) {
      rig.accept();
      MC_KV_HomeOrvEncoder(&k);
    }
    if (k.state == 7) {  // the read set-up's list (once: then the read is found valid)
      rig.accept();
      MC_KV_HomeOrvEncoder(&k);
      rotation(k);
    }
    ASSERT_EQ(k.state, 20u) << k.ErrorID;
  }
  // The drive's frames pass one rotation of the read areas.
  void rotation(MC_KV_HomeOrvEncoder_typ& k) {
    if (k.state != 8) return;
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    c.counterReceived = static_cast<uint8_t>(c.counterReceived + c.areasInRotation);
    c.counterSent = c.counterReceived;
    MC_KV_HomeOrvEncoder(&k);
  }
  void statusBit(const MC_KV_HomeOrvEncoder_typ& k, unsigned bit, bool on) {
    uint8_t& b = rig.mcmod(0)->cyc.image[k.imgPos];
    b = static_cast<uint8_t>(on ? (b | 1u << bit) : (b & ~(1u << bit)));
  }
  size_t count(unsigned short subject, unsigned short action) {
    size_t n = 0;
    for (const auto& c : rig.calls) n += c.subject == subject && c.action == action;
    return n;
  }
  int32_t commandPosition() {
    int32_t v = 0;
    std::memcpy(&v, rig.list().entry[0].Value, 4);
    return v;
  }
  ChannelRig rig;
};

TEST_F(McEncoderHome, Encoder1HomesThroughTheStatusFunction) {
  MC_KV_HomeOrvEncoder_typ k = start(2, 1);  // HardwareCode 0: encoder number 2 is entry 1
  k.Position = 2.5f;
  MC_KV_HomeOrvEncoder(&k);
  ASSERT_EQ(k.state, 2u) << k.ErrorID;
  EXPECT_EQ(count(567, 2560), 1u) << "the function list";
  EXPECT_EQ(rig.list().entry[0].ParID, 777u);
  const uint16_t base = static_cast<uint16_t>(0xAA00u + k.slot);
  EXPECT_EQ(rig.value(0) & 0xFFFFu, base);
  bool mode4 = false, enc1 = false;
  for (unsigned e = 0; e < rig.entries(); ++e) {
    mode4 |= rig.list().entry[e].ParID == base && rig.value(static_cast<int>(e)) == 4u && e == rig.entries() - 1;
    enc1 |= rig.list().entry[e].ParID == base + 8u * 18u && (rig.value(static_cast<int>(e)) & 0xFFFFu) == 1415u;
  }
  EXPECT_TRUE(mode4) << "the mode last";
  EXPECT_TRUE(enc1) << "operand input 2: encoder 1's home-valid status";
  EXPECT_EQ(rig.mcmod(0)->extEnc[1].active, 0u) << "the entry left to the block";
  rig.accept();
  MC_KV_HomeOrvEncoder(&k);
  ASSERT_EQ(k.state, 7u);
  rig.accept();
  MC_KV_HomeOrvEncoder(&k);
  EXPECT_EQ(k.state, 8u) << "a rotation of the read areas";
  rotation(k);
  ASSERT_EQ(k.state, 20u);
  EXPECT_EQ(rig.list().entry[0].ParID, 1414u);
  EXPECT_EQ(commandPosition(), 3) << "2.5 rounded away from zero";
  EXPECT_EQ(rig.list().entry[0].Value[4], 0u);
  EXPECT_EQ(rig.list().entry[0].Value[5], 0u);
  rig.accept();
  MC_KV_HomeOrvEncoder(&k);
  EXPECT_EQ(k.state, 40u) << "the bit is clear: no stale one to wait out";
  EXPECT_TRUE(k.Busy);
  statusBit(k, 1, true);
  MC_KV_HomeOrvEncoder(&k);
  EXPECT_TRUE(k.Done);
  EXPECT_FALSE(k.Busy);
  EXPECT_EQ(k.EncoderOffset, 0) << "no offset read";
  EXPECT_EQ(count(165, 265), 0u);
  EXPECT_EQ(rig.mcmod(0)->extEnc[1].active, 1u);
  // a second start finds the function block again
  k.Execute = 0;
  MC_KV_HomeOrvEncoder(&k);
  rig.calls.clear();
  k.Execute = 1;
  MC_KV_HomeOrvEncoder(&k);
  EXPECT_EQ(count(567, 2560), 0u);
}

TEST_F(McEncoderHome, ModesSendTheirValues) {
  struct Row {
    uint8_t mode;
    float position;
    int32_t offset;
    int32_t sent;
    uint8_t procedure, flags;
  } rows[] = {{1, -2.5f, 77, -3, 0, 0}, {5, 2.5f, 77, 3, 0, 8}, {5, -2.5f, 77, -3, 0, 8}, {4, 2.5f, 77, 77, 5, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.mode));
    MC_KV_HomeOrvEncoder_typ k = start(3, r.mode);
    k.Position = r.position;
    k.Offset = r.offset;
    toCommand(k);
    if (HasFatalFailure()) return;
    EXPECT_EQ(rig.list().entry[0].ParID, 1073u) << "encoder number 3: entry 2";
    EXPECT_EQ(commandPosition(), r.sent);
    EXPECT_EQ(rig.list().entry[0].Value[4], r.procedure);
    EXPECT_EQ(rig.list().entry[0].Value[5], r.flags);
    rig.accept();
    MC_KV_HomeOrvEncoder(&k);  // its outcome read: the list lock free again
  }
}

TEST_F(McEncoderHome, RefusedInputs) {
  struct Row {
    uint8_t code, encoder, mode;
    bool virt;
    uint16_t error;
  } rows[] = {
      {0, 1, 1, false, mcERR_SCALED_VALUE},      // HardwareCode 0 has no encoder number 1
      {0, 2, 2, false, mcERR_SCALED_VALUE},      // mode 2
      {0, 2, 11, false, mcERR_PERMANENT_MEMORY}, // mode 11 without a record
      {0, 2, 1, true, mcERR_AXIS_TYPE},          // a virtual axis
      {77, 5, 1, false, mcERR_SCALED_VALUE},     // beyond the channel's four entries
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.code) * 1000 + r.encoder * 10 + r.mode);
    rig.axes[r.virt ? 1 : 0].put8(NC_AX_HARDWARE_CODE, r.code);
    MC_KV_HomeOrvEncoder_typ k = start(r.encoder, r.mode);
    k.Axis = rig.ax(r.virt ? 1 : 0);
    MC_KV_HomeOrvEncoder(&k);
    EXPECT_TRUE(k.Error);
    EXPECT_EQ(k.ErrorID, r.error);
    k.Execute = 0;
    MC_KV_HomeOrvEncoder(&k);
    EXPECT_FALSE(k.Error);
  }
}

TEST_F(McEncoderHome, VirtualEncoderReadsNoOffset) {
  MC_KV_HomeOrvEncoder_typ k = start(0, 1);
  k.ReadEncoderOffset = 1;
  toCommand(k);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(rig.list().entry[0].ParID, 1310u);
  rig.accept();
  MC_KV_HomeOrvEncoder(&k);
  statusBit(k, 0, true);
  MC_KV_HomeOrvEncoder(&k);
  EXPECT_TRUE(k.Done);
  EXPECT_EQ(count(165, 265), 0u);
}

TEST_F(McEncoderHome, ReadsTheOffsetOnRequest) {
  MC_KV_HomeOrvEncoder_typ k = start(2, 1);
  k.ReadEncoderOffset = 1;
  toCommand(k);
  ASSERT_FALSE(HasFatalFailure());
  rig.accept();
  MC_KV_HomeOrvEncoder(&k);
  statusBit(k, 1, true);
  MC_KV_HomeOrvEncoder(&k);
  ASSERT_EQ(k.state, 60u);
  EXPECT_EQ(rig.ax(0)->par_id, 1416u);
  const int32_t offset = -4711;
  std::memcpy(rig.ax(0)->par_pointer, &offset, 4);
  rig.axes[0].put16(NC_AX_SVC_ANSWER, 1416);
  MC_KV_HomeOrvEncoder(&k);
  EXPECT_TRUE(k.Done);
  EXPECT_EQ(k.EncoderOffset, -4711);
}

TEST_F(McEncoderHome, ASecondInstanceOnTheEncoderAbortsTheFirst) {
  MC_KV_HomeOrvEncoder_typ a = start(2, 1), b = start(2, 1), other = start(3, 1);
  toCommand(a);
  ASSERT_FALSE(HasFatalFailure());
  rig.accept();
  MC_KV_HomeOrvEncoder(&a);
  ASSERT_EQ(a.state, 40u);
  MC_KV_HomeOrvEncoder(&other);  // another encoder of the channel: no abort
  MC_KV_HomeOrvEncoder(&b);
  MC_KV_HomeOrvEncoder(&a);
  EXPECT_TRUE(a.CommandAborted);
  EXPECT_FALSE(a.Busy);
  EXPECT_TRUE(b.Busy);
  EXPECT_FALSE(other.CommandAborted);
}

TEST_F(McEncoderHome, AnOldStatusBitIsNotTrustedBeforeARotation) {
  struct Row {
    uint32_t cycle_us;
    uint32_t wait;  // NC cycles the stale bit is waited out
  } rows[] = {{1000, 4}, {10000, 1}};  // a 4000 us rotation: 4 cycles of 1 ms, 0.4 of 10 ms: 1
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cycle_us);
    rig.nc.cycle_us = r.cycle_us;
    MC_KV_HomeOrvEncoder_typ k = start(2, 1);
    toCommand(k);
    if (HasFatalFailure()) return;
    statusBit(k, 1, true);  // still set from an earlier homing
    rig.accept();
    MC_KV_HomeOrvEncoder(&k);
    ASSERT_EQ(k.state, 30u);
    for (uint32_t n = 0; n < r.wait; ++n) {
      ++rig.nc.cycle_counter;
      MC_KV_HomeOrvEncoder(&k);
      EXPECT_EQ(k.state, 30u) << "after " << n + 1 << " cycles";
    }
    ++rig.nc.cycle_counter;
    MC_KV_HomeOrvEncoder(&k);
    EXPECT_TRUE(k.Done);
    statusBit(k, 1, false);
  }
}

// Once the block has filled the record and handed the encoder to the cycle hook, the hook
// (pass 2, state 9, a channel that no cyclic-data task serves) keeps its endless position:
// each cycle the encoder's raw value from the read image moves the position by its step
// since the last cycle, a position beyond the range S (57600) steps down by S with the
// remainder N and the base moved up by S, and the record is rewritten and sealed; an
// encoder of the controller gives the position itself.
TEST_F(McEncoderHome, TheCycleHookKeepsTheEndlessPositionAcrossTheRange) {
  MC_EXT_ENDLESS_COPY rec[2]{};
  MC_EXT_ENC& h = rig.mcmod(0)->extEnc[1];
  h.pRecord = rec;
  MC_KV_HomeOrvEncoder_typ k = start(2, 1);
  toCommand(k);
  ASSERT_FALSE(HasFatalFailure());
  rig.accept();
  MC_KV_HomeOrvEncoder(&k);
  statusBit(k, 1, true);
  MC_KV_HomeOrvEncoder(&k);
  ASSERT_EQ(k.state, 60u);
  const int32_t offset = 250;
  std::memcpy(rig.ax(0)->par_pointer, &offset, 4);
  rig.axes[0].put16(NC_AX_SVC_ANSWER, 1416);
  MC_KV_HomeOrvEncoder(&k);
  ASSERT_EQ(k.state, 81u);
  const uint32_t block[8] = {1024, 3, 7, 16, 1, 3600, 4096, 0};
  std::memcpy(h.encData, block, sizeof block);
  rig.axes[0].put8(NC_AX_DB_DONE, 1);
  MC_KV_HomeOrvEncoder(&k);
  ASSERT_TRUE(k.Done) << k.ErrorID;
  for (int i = 0; i < 3 && !h.active; ++i) MC_KV_HomeOrvEncoder(&k);
  ASSERT_EQ(h.active, 1u) << "handed to the cycle hook";
  ASSERT_EQ(h.pos, 11700);
  const int64_t S = h.stepLen;
  const int32_t N = static_cast<int32_t>(h.stepNum), D = static_cast<int32_t>(block[4]);
  const int32_t R0 = h.rem, B0 = h.base, raw0 = h.lastRaw;
  ASSERT_EQ(S, 57600);
  ASSERT_GE(h.imgPos, 0);
  ASSERT_EQ(rig.mod.cyc_data[0].task_class, 0) << "no cyclic-data task serves the channel";
  auto encoder_at = [&](int32_t raw) {
    std::memcpy(&rig.mcmod(0)->cyc.image[h.imgPos], &raw, 4);
    mc_cycle_channel(&rig.node, 0);
  };
  encoder_at(raw0 + 40000);  // 51700: within the range
  EXPECT_EQ(h.pos, 51700);
  EXPECT_EQ(rec[0].pos, 51700);
  EXPECT_EQ(rec[0].crc, CalculateChecksum(&rec[0], 28));
  EXPECT_EQ(std::memcmp(&rec[0], &rec[1], sizeof rec[0]), 0) << "copy B";
  encoder_at(raw0 + 50000);  // 61700: beyond S, one step down
  int64_t P = 61700 - S;
  int32_t R = R0 + N, B = static_cast<int32_t>(static_cast<uint32_t>(B0) + static_cast<uint32_t>(S));
  if (R >= D) R -= D, B += 1, P -= 1;
  EXPECT_EQ(h.pos, P);
  EXPECT_EQ(h.rem, R);
  EXPECT_EQ(h.base, B);
  EXPECT_EQ(rec[0].pos, P);
  EXPECT_EQ(rec[0].rem, R);
  EXPECT_EQ(rec[0].base, B);
  EXPECT_EQ(rec[0].crc, CalculateChecksum(&rec[0], 28));
  EXPECT_EQ(std::memcmp(&rec[0], &rec[1], sizeof rec[0]), 0) << "copy B";
  encoder_at(raw0 + 50000);
  EXPECT_EQ(h.pos, P) << "no step, no change";
  // an encoder of the controller (the axis's second encoder-source byte) gives the
  // position itself: the value is taken as it is, the range bookkeeping stays
  rig.axes[0].put8(NC_AX_ENC_SOURCE + 1u, 1);
  encoder_at(raw0 + 90000);
  EXPECT_EQ(h.pos, raw0 + 90000);
  EXPECT_EQ(h.rem, R);
  EXPECT_EQ(h.base, B);
  EXPECT_EQ(rec[0].pos, raw0 + 90000);
  EXPECT_EQ(rec[0].crc, CalculateChecksum(&rec[0], 28));
}

TEST_F(McEncoderHome, WithARecordTheDataBlockFillsIt) {
  MC_EXT_ENDLESS_COPY rec[2]{};
  MC_EXT_ENC& h = rig.mcmod(0)->extEnc[1];
  h.pRecord = rec;
  MC_KV_HomeOrvEncoder_typ k = start(2, 1);
  toCommand(k);
  ASSERT_FALSE(HasFatalFailure());
  rig.accept();
  MC_KV_HomeOrvEncoder(&k);
  statusBit(k, 1, true);
  MC_KV_HomeOrvEncoder(&k);
  ASSERT_EQ(k.state, 60u) << "a record: the offset read";
  const int32_t offset = 250;
  std::memcpy(rig.ax(0)->par_pointer, &offset, 4);
  rig.axes[0].put16(NC_AX_SVC_ANSWER, 1416);
  MC_KV_HomeOrvEncoder(&k);
  ASSERT_EQ(k.state, 81u);
  EXPECT_EQ(count(162, 265), 1u) << "the data block read";
  const uint32_t block[8] = {1024, 3, 7, 16, 1, 3600, 4096, 0};
  std::memcpy(h.encData, block, sizeof block);
  rig.axes[0].put8(NC_AX_DB_DONE, 1);
  MC_KV_HomeOrvEncoder(&k);
  ASSERT_TRUE(k.Done) << k.ErrorID;
  EXPECT_EQ(h.stepLen, 57600);
  EXPECT_EQ(h.pos, 11700);
  EXPECT_EQ(h.base, 250);
  EXPECT_EQ(h.lastRaw, 7) << "the reference";
  EXPECT_EQ(rec[0].pos, 11700);
  EXPECT_EQ(rec[0].base, 250);
  EXPECT_EQ(rec[0].crc, CalculateChecksum(&rec[0], 28));
  EXPECT_EQ(std::memcmp(&rec[0], &rec[1], sizeof rec[0]), 0);
  EXPECT_EQ(h.valid, 1u);
  // a malformed block ends with 29214 instead of dividing by zero
  k.Execute = 0;
  MC_KV_HomeOrvEncoder(&k);
  k.Execute = 1;
  MC_KV_HomeOrvEncoder(&k);
  ASSERT_EQ(k.state, 20u) << "the function block and the read found again";
  rig.accept();
  rig.axes[0].put16(NC_AX_SVC_ANSWER, 0);
  rig.nc.cycle_counter += 100;  // the bit still set: trusted after its rotation
  MC_KV_HomeOrvEncoder(&k);
  rig.nc.cycle_counter += 100;
  MC_KV_HomeOrvEncoder(&k);
  rig.axes[0].put16(NC_AX_SVC_ANSWER, 1416);
  rig.axes[0].put8(NC_AX_DB_DONE, 0);
  MC_KV_HomeOrvEncoder(&k);
  ASSERT_EQ(k.state, 81u) << k.ErrorID;
  const uint32_t bad[8] = {1024, 3, 7, 16, 0, 3600, 0, 0};
  std::memcpy(h.encData, bad, sizeof bad);
  rig.axes[0].put8(NC_AX_DB_DONE, 1);
  MC_KV_HomeOrvEncoder(&k);
  EXPECT_TRUE(k.Error);
  EXPECT_EQ(k.ErrorID, mcERR_HOMING_NOT_POSSIBLE);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
}

}  // namespace
