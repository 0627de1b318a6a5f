// The trace of a simulated drive, frame by frame over the cyclic entries of a task class:
// configuration and start over the acyclic transport, the arm and trigger bits of the
// channels' cyclic requests, the trigger drive's status bit, the recording's end after its
// frames, the block read back in segments, the stop, the value types and blocks set by a
// test, and the ParIDs that go on to the behaviour behind.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "zr/plk.h"
#include "zr/sim/clock.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_motion.h"
#include "zr/sim/drive_trace.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"
#include "zr/sim/task.h"

namespace {

// Runs a two-channel trace placed in front of the motion behaviour of one simulated node.
// Configuration, commands and read-back pass through the acyclic dispatcher, while the arm and
// trigger bits and the status words travel in cyclic entries that move when task class 2 is
// stepped. A test configures a channel, writes a start command to ParID 137, steps frames until
// the recording ends and then uploads the block. The expected frame counts rest on the trace
// settings made in SetUp, so changing those shifts the checks in nearly every test.
class DriveTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    ZR_PLK_IF_CFG c{"IF3", 3, 400, 2, 4, 1};
    ASSERT_EQ(zr_plk_add_interface(&c), 0u);
    ASSERT_EQ(zr_plk_add_node(3, 1, FALSE), 0u);
    ASSERT_EQ(zr_drive_motion_on(3, 1, nullptr), 0u);
    // With these settings a trigger condition is met two frames after it is armed, and a recording
    // lasts three frames; the tests count their steps by both.
    ZR_DRIVE_TRACE_CFG cfg{2, 3, 1000};
    ASSERT_EQ(zr_drive_trace_on(3, 1, &cfg), 0u);
    UDINT h = 0;
    for (int ch = 0; ch < 2; ++ch) {
      char name[40];
      // Channel 0 has its request at offset 0 and its status at 12, channel 1 at 32 and 88. The
      // doubled percent sign prints as one.
      std::snprintf(name, sizeof name, "%%QBPL3.1.%d:SINT[12]", 32 * ch);
      ASSERT_EQ(plCECreate(name, req[ch], 2, &h), 0u);
      std::snprintf(name, sizeof name, "%%IBPL3.1.%d:SINT[4]", 76 * ch + 12);
      ASSERT_EQ(plCECreate(name, &status[ch], 2, &h), 0u);
    }
  }
  void TearDown() override { zr_platform_reset(); }

  // One acyclic exchange with the dispatcher; the answer's data (or its error number).
  std::vector<uint8_t> exchange(uint8_t service, uint8_t ch, uint16_t par, const void* data = nullptr,
                                size_t len = 0, uint16_t* error = nullptr) {
    // The channel goes into the upper four bits of the service byte: a write (1) on channel 1 is
    // sent as 17.
    uint8_t f[260] = {++seq, static_cast<uint8_t>(service + 16 * ch)};
    std::memcpy(f + 2, &par, 2);
    // Requests without data pass a null pointer, which must not reach memcpy even with length 0.
    if (len) std::memcpy(f + 4, data, len);
    uint8_t a[260] = {};
    UDINT n = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(3, 1, f, static_cast<UDINT>(4 + len), a, sizeof a, &n));
    uint16_t pid;
    std::memcpy(&pid, a + 2, 2);
    // An answer with ParID 0xFFFF carries the error number in its first two data bytes; any other
    // answer reports 0, so a caller can reuse one variable.
    if (error) *error = pid == 0xFFFFu ? static_cast<uint16_t>(a[4] | a[5] << 8) : 0;
    return std::vector<uint8_t>(a + 4, a + n);
  }
  // The size of T sets the number of data bytes sent, so callers name the type: a plain 0 would go
  // out as a four-byte int.
  template <class T> void write(uint8_t ch, uint16_t par, T v) { exchange(1, ch, par, &v, sizeof v); }
  uint32_t read32(uint8_t ch, uint16_t par) {
    auto d = exchange(0, ch, par);
    uint32_t v = 0;
    // An answer shorter than four bytes leaves the upper bytes zero.
    std::memcpy(&v, d.data(), std::min<size_t>(d.size(), 4));
    return v;
  }
  // Fills the list of recorded ParIDs slot by slot, choosing the slot with 140 and writing the
  // ParID with 135. The times are in seconds: rec / samp gives the rows, so 0.1 and 0.001 make
  // 100, and a negative delay starts the rows before the trigger.
  void configure(uint8_t ch, std::initializer_list<uint16_t> pars, float rec, float samp, float delay, uint8_t event) {
    uint16_t k = 0;
    for (uint16_t p : pars) {
      write<uint16_t>(ch, 140, k++);
      write<uint16_t>(ch, 135, p);
    }
    // A zero entry ends the list; a full list of ten has no slot left for it.
    if (k < 10) {
      write<uint16_t>(ch, 140, k);
      write<uint16_t>(ch, 135, 0);
    }
    write<uint8_t>(ch, 132, event);
    write<float>(ch, 141, rec);
    write<float>(ch, 142, samp);
    write<float>(ch, 143, delay);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) zr_taskclass_step(2);
  }
  // The block as the NC manager reads it: 1062, 1100, then segments of 1060 and 1061.
  std::vector<uint8_t> upload(uint8_t ch, int* segments = nullptr) {
    write<uint8_t>(ch, 1062, 0);
    const uint32_t len = read32(ch, 1100);
    std::vector<uint8_t> b;
    int n = 0;
    while (b.size() < len) {
      // 1060 fetches a segment while more than 252 bytes are left, 1061 the last one. A block of
      // 860 bytes takes three of 252 and one of 104; exactly 252 left already counts as the last.
      auto d = exchange(0, ch, len - b.size() > 252 ? 1060 : 1061);
      // Without this an empty answer would keep the loop running for ever, as the size would no
      // longer grow.
      if (d.empty()) break;
      b.insert(b.end(), d.begin(), d.end());
      ++n;
    }
    if (segments) *segments = n;
    return b;
  }
  static uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
  }

  // The cyclic entries are bound to these arrays, so a test sets a request byte and steps a frame
  // to send it. A byte stays as set and is sent again in later frames.
  uint8_t req[2][12] = {}, seq = 0;
  uint32_t status[2] = {};
};

TEST_F(DriveTrace, SingleAxisStartRecordsForItsFramesAndReadsBackInSegments) {
  configure(0, {111, 112}, 0.1f, 0.001f, -0.01f, 0);
  EXPECT_EQ(read32(0, 141), 0x3DCCCCCDu) << "the configuration reads back";
  write<uint16_t>(0, 137, 260);
  EXPECT_EQ(read32(0, 129) & 0xFF, ZR_TRACE_WAITING);
  EXPECT_EQ(read32(0, 1100), 0u) << "no data while it records";
  const uint64_t trigger_us = zr_clock_now_us();  // the time of the next frame
  frames(1);
  EXPECT_EQ(read32(0, 129) & 0xFF, ZR_TRACE_RECORDING) << "event 0 triggers at once";
  frames(2);
  EXPECT_EQ(read32(0, 129) & 0xFF, ZR_TRACE_RECORDING);
  frames(1);
  EXPECT_EQ(read32(0, 129) & 0xFF, ZR_TRACE_DONE);
  int segments = 0;
  auto b = upload(0, &segments);
  // 60 bytes precede the rows, and two four-byte values make a row of 8.
  ASSERT_EQ(b.size(), 60u + 100u * 8u);
  EXPECT_EQ(segments, 4) << "three of 252 bytes and the rest";
  EXPECT_EQ(u32(b, 0), 100u);
  float samp;
  std::memcpy(&samp, &b[4], 4);
  EXPECT_FLOAT_EQ(samp, 0.001f);
  // The delay of -0.01 s is ten rows of 1000 microseconds, so the first row lies 10000 before the
  // trigger.
  EXPECT_EQ(u32(b, 12), static_cast<uint32_t>(trigger_us) - 10u * 1000u) << "first row ten rows before the trigger";
  EXPECT_EQ(u32(b, 16), 10u * 8u) << "trigger row 10 of 8-byte rows";
  // From offset 20 each recorded ParID has four bytes: its number in the first two and its data
  // type in the third. Ten such entries end at offset 60, where the rows begin.
  EXPECT_EQ(b[20] | b[21] << 8, 111);
  EXPECT_EQ(b[22], 8u);
  EXPECT_EQ(b[24] | b[25] << 8, 112);
  EXPECT_EQ(b[28] | b[29] << 8, 0) << "the list ends";
  float v;
  // Row 3 starts at 60 + 24 and its second value 4 bytes later. A simulated float is the ParID
  // plus an eighth per row: 112 + 3 / 8 = 112.375.
  std::memcpy(&v, &b[60 + 8 * 3 + 4], 4);
  EXPECT_FLOAT_EQ(v, 112.375f) << "row 3 of ParID 112";
  EXPECT_EQ(zr_drive_trace_length(3, 1, 0), b.size());
}

TEST_F(DriveTrace, NetworkStartsWaitForTheArmBitAndTheTriggerDrivesStatusBit) {
  configure(0, {111}, 0.01f, 0.001f, 0, 44);  // the trigger drive: its own condition
  // Event 0 fires at once after a single-axis start; under the network start below it must wait
  // for the trigger bit.
  configure(1, {112, 113}, 0.02f, 0.001f, 0, 0);
  write<uint16_t>(1, 137, 289);
  write<uint16_t>(0, 137, 280);
  // Four frames are more than the two the condition needs, so only the missing arm bit can hold
  // the trigger back.
  frames(4);
  EXPECT_EQ(zr_drive_trace_state(3, 1, 0), ZR_TRACE_WAITING) << "not armed: no trigger";
  EXPECT_EQ(status[0] & ZR_TRACE_TRIGGERED_BIT, 0u);
  req[0][10] = req[1][10] = 0x40;  // arm
  frames(2);
  EXPECT_EQ(zr_drive_trace_state(3, 1, 0), ZR_TRACE_RECORDING) << "condition met two frames after arming";
  frames(2);
  EXPECT_NE(status[0] & ZR_TRACE_TRIGGERED_BIT, 0u) << "the trigger drive shows it in its next frame";
  EXPECT_EQ(zr_drive_trace_state(3, 1, 1), ZR_TRACE_WAITING) << "armed, waits for the network trigger";
  // 0xC0 keeps the arm bit 0x40 and adds the trigger bit 0x80.
  req[1][10] = 0xC0;  // trigger
  frames(1);
  EXPECT_EQ(zr_drive_trace_state(3, 1, 1), ZR_TRACE_RECORDING);
  frames(3);
  EXPECT_EQ(zr_drive_trace_state(3, 1, 0), ZR_TRACE_DONE);
  EXPECT_EQ(zr_drive_trace_state(3, 1, 1), ZR_TRACE_DONE);
  EXPECT_EQ(status[0] & ZR_TRACE_TRIGGERED_BIT, 0u) << "cleared with the recording's end";
  EXPECT_EQ(upload(0).size(), 60u + 10u * 4u);
  EXPECT_EQ(upload(1).size(), 60u + 20u * 8u);
}

TEST_F(DriveTrace, StopEndsWithoutDataBeforeTheTriggerAndWithTheRowsSoFarAfterIt) {
  // Event 44 does not fire at once, so the stop one frame after the start still finds the channel
  // waiting.
  configure(0, {111}, 0.1f, 0.001f, 0, 44);
  write<uint16_t>(0, 137, 260);
  frames(1);
  write<uint16_t>(0, 137, 261);
  EXPECT_EQ(zr_drive_trace_state(3, 1, 0), ZR_TRACE_IDLE);
  EXPECT_EQ(read32(0, 1100), 0u);
  write<uint16_t>(0, 137, 260);
  ASSERT_EQ(zr_drive_trace_fire(3, 1, 0), 0u);
  // The first frame takes the fired trigger and the second is the only recording frame before the
  // stop.
  frames(2);
  ASSERT_EQ(zr_drive_trace_state(3, 1, 0), ZR_TRACE_RECORDING);
  write<uint16_t>(0, 137, 261);
  EXPECT_EQ(zr_drive_trace_state(3, 1, 0), ZR_TRACE_DONE);
  auto b = upload(0);
  ASSERT_GE(b.size(), 64u);
  EXPECT_EQ(u32(b, 0), 33u) << "one of three recording frames: a third of the rows";
  EXPECT_EQ(b.size(), 60u + 33u * 4u);
}

TEST_F(DriveTrace, ValuesAndSizesFollowTheDataType) {
  // row2_bits holds the first four bytes of the value in row 2. For ParID 7 the integer types give
  // 7 * 1000 + 2 and the floating types 7 + 2 / 8.
  struct Case { USINT type; UDINT size; uint32_t row2_bits; };
  const float f = 7.25f;
  const double g = 7.25;
  uint32_t fb, gb[2];
  std::memcpy(&fb, &f, 4);
  std::memcpy(gb, &g, 8);
  const Case cases[] = {{1, 4, 7002}, {2, 4, 7002}, {3, 4, 7002}, {4, 4, 7002}, {5, 4, 7002},
                        {6, 4, 7002}, {7, 4, 7002}, {8, 4, fb},   {17, 8, gb[0]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    EXPECT_EQ(zr_drive_trace_value_size(c.type), c.size);
    const ZR_DRIVE_TRACE_DATUM d{7, c.type};
    uint8_t b[128] = {};
    ASSERT_EQ(zr_drive_trace_make_block(&d, 1, 3, 0.002f, 5, 1, b, sizeof b), 60u + 3u * c.size);
    uint32_t v;
    std::memcpy(&v, b + 60 + 2 * c.size, 4);
    EXPECT_EQ(v, c.row2_bits);
    // The trigger row is stored as a byte offset from the first row, so row 1 equals the size of
    // one value.
    std::memcpy(&v, b + 16, 4);
    EXPECT_EQ(v, c.size) << "trigger row 1";
  }
  const ZR_DRIVE_TRACE_DATUM d{7, 8};
  // Two rows of four bytes need 68 bytes with the header; the result 0 reports that 64 are too
  // few.
  uint8_t small[64];
  EXPECT_EQ(zr_drive_trace_make_block(&d, 1, 2, 0.001f, 0, 0, small, sizeof small), 0u) << "does not fit";
  // the drive records a ParID in the type it is told
  ASSERT_EQ(zr_drive_trace_par_type(3, 1, 111, 17), 0u);
  configure(0, {111}, 0.004f, 0.001f, 0, 0);
  write<uint16_t>(0, 137, 260);
  // One frame for the trigger and three for the recording, which yields 0.004 / 0.001 = 4 rows of
  // eight bytes.
  frames(4);
  auto b = upload(0);
  ASSERT_EQ(b.size(), 60u + 4u * 8u);
  EXPECT_EQ(b[22], 17u);
}

TEST_F(DriveTrace, ASetBlockIsAnsweredAsItStandsAndOtherParIDsGoBehind) {
  // Ten bytes are shorter than the 60 in front of the rows, so the comparison below holds only if
  // the drive passes the block on without interpreting it.
  const uint8_t bad[10] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6};  // far too many rows, no descriptors
  ASSERT_EQ(zr_drive_trace_set_block(3, 1, 1, bad, sizeof bad), 0u);
  EXPECT_EQ(zr_drive_trace_state(3, 1, 1), ZR_TRACE_DONE);
  auto b = upload(1);
  EXPECT_EQ(b, std::vector<uint8_t>(bad, bad + sizeof bad));
  uint16_t err = 0;
  write<uint32_t>(0, 998, 0x1234);
  EXPECT_EQ(read32(0, 998), 0x1234u) << "the motion behaviour behind stores it";
  exchange(1, 0, 137, "\x07\x00", 2, &err);
  EXPECT_NE(err, 0) << "an unknown trace command is refused";
  // an error answer after a number of requests of the ParID went through
  zr_drive_error_after(3, 1, 998, 1, 7, 0);
  // The first read passes, the second gets error 7, and the third passes again because the error
  // was armed for one answer.
  const uint16_t want[] = {0, 7, 0};
  for (uint16_t w : want) {
    exchange(0, 0, 998, nullptr, 0, &err);
    EXPECT_EQ(err, w);
  }
}

}  // namespace
