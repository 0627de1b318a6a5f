// The cyclic data of a started interface of two axes with frames of 20 bytes (values at
// +2, so 18 bytes of room): the list to the drive (232/207) and its values taken from a
// frame with a new sequence only (a block parameter's widened by its type), the records
// from the drive (234/235/236) sent back with the echoed sequence and switched
// cyclically, the length limits (7401) of both frames, a record shortened by a later
// entry, 1090 to 1099 only in record 0, and the monitors (787/788) with their defaults
// 113, 114, 412 and 413 at +16 to +28 of the response. Then the send channels
// (484/485/494): a published position received by the other axis in the same cycle, and
// error 1008 when the encoder behind one reports.
#include "hxr_plant.hpp"
#include "hxr_rig.hpp"
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include "zr/sim/pv.h"

namespace {

class HxrCycData : public HxrRig {
 protected:
  void begin() { ASSERT_EQ(start(2), 0u); }
  void expect_error(const HxrAnswer& a, uint16_t number, uint32_t info, const std::string& what) {
    ASSERT_TRUE(a.error()) << what;
    EXPECT_EQ(a.number(), number) << what;
    EXPECT_EQ(a.info(), info) << what;
  }
  void expect_ok(const HxrAnswer& a, const std::string& what) {
    EXPECT_FALSE(a.error()) << what << ": error " << (a.error() ? a.number() : 0) << " info "
                            << (a.error() ? a.info() : 0);
  }
  HxrAnswer to_entry(uint8_t index, uint16_t par_id, unsigned axis = 0) {
    EXPECT_FALSE(cyc_write<uint8_t>(232, index, axis).error());
    return cyc_write<uint16_t>(207, par_id, axis);
  }
  HxrAnswer from_entry(uint8_t record, uint8_t index, uint16_t par_id, unsigned axis = 0) {
    EXPECT_FALSE(cyc_write<uint8_t>(234, record, axis).error());
    EXPECT_FALSE(cyc_write<uint8_t>(235, index, axis).error());
    return cyc_write<uint16_t>(236, par_id, axis);
  }
  // A frame to the drive with a new sequence and `bytes` at +2; one cycle runs.
  void frame_to(const std::vector<uint8_t>& bytes, bool new_sequence = true, unsigned axis = 0) {
    AxisBuffers& b = buffers[axis];
    std::memcpy(b.frame_to + 2, bytes.data(), bytes.size());
    if (new_sequence) ++b.frame_to[0];
    cycle();
  }
  static std::vector<uint8_t> le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
  }
  uint32_t from_u32(unsigned at, unsigned axis = 0) {
    uint32_t v;
    std::memcpy(&v, buffers[axis].frame_from + at, 4);
    return v;
  }
};

TEST_F(HxrCycData, ListToTheDriveFitsTheFrameLessItsTwoLeadingBytes) {
  begin();
  // four I4 (16 bytes) fit 18 bytes; a fifth (20) would run two bytes past the frame
  const uint16_t ids[5] = {584, 585, 584, 585, 584};
  for (uint8_t k = 0; k < 3; ++k) expect_ok(to_entry(k, ids[k]), "entry " + std::to_string(k));
  EXPECT_EQ(ax()->cd.to_len, 12u) << "three I4 in a 20-byte frame";
  expect_ok(to_entry(3, ids[3]), "the fourth I4");
  expect_error(to_entry(4, ids[4]), 7401, 0, "the fifth I4");
  for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(ax()->cd.to[k].par_id, ids[k]) << "entry " << k << " stays";
  EXPECT_EQ(ax()->cd.to[4].par_id, 0u) << "the refused entry ends the list";
  EXPECT_EQ(ax()->cd.to_len, 16u);
  expect_ok(to_entry(4, 1198), "a UI2 fills the 18 bytes exactly");
  expect_ok(to_entry(4, 0), "ParID 0 ends the list there");
  EXPECT_EQ(ax()->cd.to_len, 16u);
}

TEST_F(HxrCycData, ListToTheDriveRefusals) {
  begin();
  struct Case {
    uint16_t par_id;
    const char* why;
  } cases[] = {{113, "read only"}, {591, "read only, no handler"}, {1, "no record"}, {110, "written, not cyclically"}};
  for (const Case& c : cases) expect_error(to_entry(0, c.par_id), 1018, c.par_id, c.why);
  expect_error(cyc_write<uint8_t>(232, 10), 41, 9, "index 10");
  EXPECT_EQ(ax()->cd.to[0].par_id, 0u) << "nothing entered";
}

TEST_F(HxrCycData, ValuesToTheDriveAreTakenOncePerNewSequence) {
  begin();
  expect_ok(to_entry(0, 584), "584");
  expect_ok(to_entry(1, 585), "585");
  std::vector<uint8_t> f = le32(777);
  const std::vector<uint8_t> second = le32(static_cast<uint32_t>(-5));
  f.insert(f.end(), second.begin(), second.end());
  frame_to(f);
  EXPECT_EQ(ax()->pv.p584, 777);
  EXPECT_EQ(ax()->pv.p585, -5);
  EXPECT_EQ(ax(1)->pv.p584, 0) << "the other axis has its own list";
  ax()->pv.p584 = 1;
  frame_to(le32(888), false);
  EXPECT_EQ(ax()->pv.p584, 1) << "an unchanged sequence is not read again";
  frame_to(le32(888));
  EXPECT_EQ(ax()->pv.p584, 888);
}

// A REAL ParID in the list to the drive (104, the position controller's maximum
// proportional action, whose own handler stores any value) whose frame value is no
// number is not taken: the ParID keeps its last value, and the next number is taken.
TEST_F(HxrCycData, RealValueThatIsNoNumberKeepsTheLastNonFinite) {
  begin();
  expect_ok(to_entry(0, 104), "104");
  const auto frame_f = [&](float x) {
    uint32_t b;
    std::memcpy(&b, &x, 4);
    frame_to(le32(b));
  };
  const auto read_f = [&] {
    const HxrAnswer a = cyc_read(104);
    EXPECT_FALSE(a.error());
    float v;
    std::memcpy(&v, a.data.data(), 4);
    return v;
  };
  frame_f(2.5f);
  EXPECT_EQ(read_f(), 2.5f);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    frame_f(bad);
    EXPECT_EQ(read_f(), 2.5f) << bad << ": the last value kept";
  }
  frame_f(3.0f);
  EXPECT_EQ(read_f(), 3.0f);
}

// A block parameter in the list to the drive is widened by its type as a write through
// its ParID is: the I2 variables of VAR sign-extended, the UI1 zero-extended; a block
// that binds one as an integer source reads the signed value.
TEST_F(HxrCycData, BlockParametersToTheDriveAreWidenedByTheirType) {
  begin();
  expect_ok(cyc_write<uint16_t>(777, 4096), "VAR 0");
  expect_ok(cyc_write<uint16_t>(777, 3584), "ARITH 0");
  const struct { uint16_t par_id; std::vector<uint8_t> bytes; uint32_t slot; } cases[] = {
      {4160, {0xFB, 0xFF}, 0xFFFFFFFBu},                         // Variable0 I2 = -5
      {4168, {0x00, 0x80}, 0xFFFF8000u},                         // Variable1 I2 = -32768
      {4192, {0xFB}, 0xFBu},                                     // Variable0 UI1 = 251
      {4096, le32(static_cast<uint32_t>(-123456)), 0xFFFE1DC0u},  // Variable0 I4
  };
  std::vector<uint8_t> frame;
  for (uint8_t k = 0; k < 4; ++k) {
    expect_ok(to_entry(k, cases[k].par_id), "entry " + std::to_string(k));
    frame.insert(frame.end(), cases[k].bytes.begin(), cases[k].bytes.end());
  }
  expect_ok(cyc_write<uint16_t>(3592, 4160), "ARITH input 1 = the I2 variable");
  expect_ok(cyc_write<uint16_t>(3584, 1), "ARITH adds");
  frame_to(frame);
  const auto* var = static_cast<const uint32_t*>(ax()->fb_inst[8 * HXR_FB_INSTANCES]);
  for (const auto& c : cases) EXPECT_EQ(var[(c.par_id - 4096u) / 8u], c.slot) << c.par_id;
  EXPECT_EQ(static_cast<int32_t>(cyc_read(3608).u32()), -5) << "ARITH reads the I2 variable as -5";
}

TEST_F(HxrCycData, ValuesFromTheDriveCarryTheEchoedSequence) {
  begin();
  ax()->pv.p584 = 4242;
  expect_ok(from_entry(0, 0, 584), "584 first");
  expect_ok(from_entry(0, 1, 114), "an R4");
  ax()->pv.p114 = 2.5f;
  buffers[0].frame_to[0] = 7;
  cycle();
  EXPECT_EQ(buffers[0].frame_from[0], 7u) << "the sequence echoed";
  EXPECT_EQ(from_u32(2), 4242u);
  float f;
  std::memcpy(&f, buffers[0].frame_from + 6, 4);
  EXPECT_EQ(f, 2.5f);
}

TEST_F(HxrCycData, RecordsFromTheDriveFitTheirFrameAndEndAfterTheLatestEntry) {
  begin();
  for (uint8_t k = 0; k < 4; ++k) expect_ok(from_entry(0, k, 584), "I4 " + std::to_string(k));
  expect_error(from_entry(0, 4, 585), 7401, 0, "a fifth I4 (20 bytes) in 18");
  expect_ok(from_entry(0, 4, 591), "a UI2 (18 bytes)");
  // entries 0 to 5 of record 1, then entry 2 again: the record ends after it
  for (uint8_t k = 0; k < 6; ++k) expect_ok(from_entry(1, k, 591), "UI2 " + std::to_string(k));
  ax()->pv.p585 = 0x01020304;
  ax()->pv.p591 = 0xBEEF;
  expect_ok(from_entry(1, 2, 585), "entry 2 rewritten");
  EXPECT_EQ(ax()->cd.from[1][3].len, 0u);
  std::memset(buffers[0].frame_from, 0xAA, sizeof buffers[0].frame_from);
  ++buffers[0].frame_to[0];
  cycle();
  const uint8_t want[] = {0xEF, 0xBE, 0xEF, 0xBE, 0x04, 0x03, 0x02, 0x01, 0xAA};
  EXPECT_EQ(std::memcmp(buffers[0].frame_from + 2, want, sizeof want), 0) << "record 1 (active): 0 to 2 only";
  // 1090 to 1099 only in record 0
  expect_error(from_entry(1, 0, 1090), 1017, 1090, "1090 in record 1");
  expect_error(from_entry(7, 0, 1099), 1017, 1099, "1099 in record 7");
  expect_ok(from_entry(0, 0, 1095), "1095 in record 0");
  expect_error(from_entry(0, 0, 207), 1017, 207, "write only");
  expect_error(from_entry(0, 0, 947), 1017, 947, "a read handler");
  expect_error(cyc_write<uint8_t>(234, 8), 41, 7, "record 8");
  expect_error(cyc_write<uint8_t>(235, 12), 41, 11, "entry 12");
}

TEST_F(HxrCycData, RecordSwitchedByAValueToTheDrive) {
  begin();
  ax()->pv.p584 = 11;
  ax()->pv.p585 = 22;
  expect_ok(from_entry(1, 0, 585), "record 1");
  expect_ok(from_entry(0, 0, 584), "record 0, active");
  expect_ok(to_entry(0, 234), "234 as a value to the drive");
  frame_to({1});
  EXPECT_EQ(from_u32(2), 22u) << "record 1 now";
  EXPECT_EQ(ax()->pv.p234, 0u) << "the configuration's record index stays";
  frame_to({9});
  EXPECT_EQ(from_u32(2), 22u) << "9 is no record: ignored";
  frame_to({0});
  EXPECT_EQ(from_u32(2), 11u);
}

TEST_F(HxrCycData, MonitorsDefaultToSetAndVirtualPositionsAndSpeeds) {
  begin();
  ax()->pv.p113 = {123456, 0.5f};
  ax()->pv.p114 = 1.5f;
  ax()->vax.spf.out_pos = {-7, 0.25f};  // the virtual axis's position (412) and speed (413)
  ax()->vax.speed = -3.0f;
  cycle();
  const uint8_t* r = reinterpret_cast<const uint8_t*>(&buffers[0].resp);
  int32_t i;
  float f;
  std::memcpy(&i, r + 16, 4);
  EXPECT_EQ(i, 123456) << "+16: 113";
  std::memcpy(&f, r + 20, 4);
  EXPECT_EQ(f, 1.5f) << "+20: 114";
  std::memcpy(&i, r + 24, 4);
  EXPECT_EQ(i, -7) << "+24: 412";
  std::memcpy(&f, r + 28, 4);
  EXPECT_EQ(f, -3.0f) << "+28: 413";
  expect_error(cyc_write<uint16_t>(788, 117), 1017, 117, "117 is an I2");
  expect_error(cyc_write<uint16_t>(788, 591), 1017, 591, "a UI2");
  expect_error(cyc_write<uint8_t>(787, 4), 41, 3, "index 4");
  ASSERT_FALSE(cyc_write<uint8_t>(787, 2).error());
  ASSERT_FALSE(cyc_write<uint16_t>(788, 584).error());
  ax()->pv.p584 = 99;
  cycle();
  EXPECT_EQ(buffers[0].resp.monitor[2], 99u) << "monitor 2 now 584";
  EXPECT_EQ(static_cast<int32_t>(buffers[0].resp.monitor[0]), 123456) << "the others keep theirs";
}

// ---- send channels ----
class HxrCouplingSend : public HxrCycData {
 protected:
  HxrAnswer receive(uint16_t group, uint16_t station, uint16_t master, unsigned axis) {
    const uint16_t s[2] = {station, master};
    return cyc(group, true, s, sizeof s, axis);
  }
  unsigned fifo_count(const AxisData* a, uint16_t number) {
    unsigned n = 0;
    for (int i = a->fifo.rd; i != a->fifo.wr; i = (i + 1) % HXR_FIFO_SIZE) n += a->fifo.entry[i].number == number;
    return n;
  }
  // The information of the last entry with that number (0 when there is none).
  uint32_t fifo_info(const AxisData* a, uint16_t number) {
    uint32_t info = 0;
    for (int i = a->fifo.rd; i != a->fifo.wr; i = (i + 1) % HXR_FIFO_SIZE)
      if (a->fifo.entry[i].number == number) info = a->fifo.entry[i].info;
    return info;
  }
  // Two axes, axis 1's encoder 1 on a plant (its controller I/O variables), axis 2
  // without hardware; the load at 1234 units and three cycles run.
  void begin_on_plant() {
    zr_pv_clear();
    layout(2);
    systime = 0;
    const std::string hw = plant.declare();
    std::snprintf(axis_cfg[0].hw_pv, sizeof axis_cfg[0].hw_pv, "%s", hw.c_str());
    ASSERT_EQ(start(2), 0u);
    plant.load = 1234.0;
    run(3);
    ASSERT_EQ(ax(0)->enc[0].invalid, 0u) << "encoder 1 evaluated";
  }
  // the plant's I/O cycle before each cycle of the instance
  void run(int n) {
    for (int k = 0; k < n; ++k) plant.step(systime + cfg.cycle_us), cycle();
  }
  HxrAnswer write(uint16_t id, uint16_t value, unsigned axis) {
    plant.step(systime + cfg.cycle_us);
    return cyc_write<uint16_t>(id, value, axis);
  }
  HxrPlant plant;
};

TEST_F(HxrCouplingSend, PublishedPositionIsReceivedByALaterAxisInTheSameCycle) {
  begin();
  expect_ok(cyc_write<uint16_t>(484, 584, 0), "axis 1 sends 584");
  expect_ok(cyc_write<uint16_t>(485, 412, 0), "and the virtual position");
  EXPECT_EQ(cyc_read(484).u32() & 0xFFFF, 584u);
  expect_ok(receive(593, 1, 484, 1), "axis 2 receives axis 1's channel 1");
  expect_ok(receive(594, 1, 485, 1), "and channel 2");
  ax()->vax.spf.out_pos = {70, 0.5f};  // the virtual axis's position (412)
  expect_ok(cyc_write<int32_t>(584, 1000, 0), "584 = 1000");
  EXPECT_EQ(buffers[0].resp.send[0][0], 1000u) << "published at the end of axis 1's cycle";
  EXPECT_EQ(ax(1)->pv.p542.i, 1000) << "axis 2 ran after axis 1 in the same cycle";
  EXPECT_EQ(ax(1)->pv.p543.i, 70);
  EXPECT_FLOAT_EQ(ax(1)->pv.p543.f, 0.5f);
  expect_error(cyc_write<uint16_t>(494, 207, 0), 1017, 207, "a write-only source");
  EXPECT_EQ(cyc_read(494).u32() & 0xFFFF, 0u) << "left off";
  expect_ok(cyc_write<uint16_t>(484, 0, 0), "off");
  expect_ok(cyc_write<int32_t>(584, 5, 0), "584 = 5");
  EXPECT_EQ(ax(1)->pv.p542.i, 1000) << "no longer published";
}

// Axis 1's encoder 1 on a plant (its controller I/O variables), axis 2 without hardware:
// axis 1 sends its encoder position, axis 2 receives it and forwards it. The encoder's
// module fails: axis 1's channel reports 1008 once and is off, and the error travels down
// the chain in the same cycle.
TEST_F(HxrCouplingSend, EncoderErrorReportsOnceAndSwitchesTheChannelOffDownTheChain) {
  begin_on_plant();
  ASSERT_FALSE(write(484, 91, 0).error()) << "axis 1 sends encoder 1's position";
  plant.step(systime + cfg.cycle_us);
  ASSERT_FALSE(receive(593, 1, 484, 1).error());
  ASSERT_FALSE(write(494, 542, 1).error()) << "axis 2 forwards what it receives on channel 3";
  EXPECT_EQ(ax(1)->send[2].err, &ax(1)->rx[0].master_error) << "542 carries its master's error flag";
  run(2);
  EXPECT_EQ(ax(1)->pv.p542.i, ax(0)->enc[0].act.i) << "the encoder's position received";
  EXPECT_EQ(fifo_count(ax(0), 1008), 0u);
  plant.enc[1] = 0;  // encoder 1's module reports not OK
  run(1);
  EXPECT_EQ(ax(0)->enc[0].invalid, 1u);
  EXPECT_EQ(fifo_count(ax(0), 1008), 1u) << "axis 1 reports";
  EXPECT_EQ(fifo_info(ax(0), 1008), 1u) << "with the channel number";
  EXPECT_EQ(cyc_read(484).u32() & 0xFFFF, 0u) << "and its channel is off";
  EXPECT_EQ(ax(1)->rx[0].master_error, 1) << "axis 2's receive channel sees its master's error";
  EXPECT_EQ(fifo_count(ax(1), 1008), 1u) << "axis 2's forwarding channel reports in the same cycle";
  EXPECT_EQ(fifo_info(ax(1), 1008), 3u) << "channel 3";
  EXPECT_EQ(ax(1)->pv.p494, 0u);
  run(3);
  EXPECT_EQ(fifo_count(ax(0), 1008) + fifo_count(ax(1), 1008), 2u) << "once each";
  plant.enc[1] = 1;  // the module is back; a new binding clears the encoder's flag
  run(2);
  ASSERT_FALSE(write(484, 91, 0).error()) << "configured again";
  run(2);
  EXPECT_EQ(fifo_count(ax(0), 1008), 1u) << "no new report";
  EXPECT_EQ(ax(1)->rx[0].master_error, 0);
}

// Axis 2 sends encoder 1 of its crosslinked axis (1419 with 1197 = axis 1's station) and
// its own 584: axis 1's encoder module fails, axis 2's 1419 channel reports 1008 once and
// is off, the other goes on.
TEST_F(HxrCouplingSend, TheCrosslinkedEncoderPositionCarriesThatEncodersError) {
  begin_on_plant();
  ASSERT_FALSE(write(1197, 1, 1).error()) << "axis 2 crosslinked to axis 1";
  ASSERT_FALSE(write(484, 1419, 1).error());
  ASSERT_FALSE(write(485, 584, 1).error());
  run(2);
  EXPECT_EQ(static_cast<int32_t>(buffers[1].resp.send[0][0]), ax(0)->enc[0].act.i) << "axis 1's encoder sent";
  EXPECT_EQ(fifo_count(ax(1), 1008), 0u);
  plant.enc[1] = 0;  // axis 1's encoder 1 reports not OK
  run(1);
  EXPECT_EQ(fifo_count(ax(1), 1008), 1u) << "axis 2 reports";
  EXPECT_EQ(fifo_info(ax(1), 1008), 1u) << "channel 1";
  EXPECT_EQ(fifo_count(ax(0), 1008), 0u) << "axis 1 sends nothing";
  EXPECT_EQ(ax(1)->pv.p484, 0u) << "off";
  EXPECT_EQ(ax(1)->pv.p485, 584u) << "584 goes on";
  run(3);
  EXPECT_EQ(fifo_count(ax(1), 1008), 1u) << "once";
}

}  // namespace
