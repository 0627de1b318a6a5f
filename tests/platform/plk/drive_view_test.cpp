// What a drive behaviour sees of its node: in its cycle it reads the to-drive frame and
// the managing node's frame, writes the from-drive frame, sets status words and
// positions, all sent in the same frame and without taking the network's lock again;
// its read and write see the transport of the request; the motion behaviour stands in
// front of a behaviour that was there and leaves it answering.
#include <gtest/gtest.h>
#include <cstring>
#include "zr/plk.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_blocks.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/drive_hwinfo.h"
#include "zr/sim/drive_motion.h"
#include "zr/sim/drive_trace.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"
#include "zr/sim/task.h"

namespace {

// A drive whose cycle copies its set value (to-drive bytes 12..15 of channel 1) into the
// from-drive frame (76 + 32) and into channel 1's position, and the managing node's
// first byte into the top byte of channel 1's status word; read and write note the transport.
struct EchoDrive {
  UDINT cycles = 0, frames = 0;
  USINT node = 0, transport = 0xFF, cycle_transport = 0xFF;
  static UINT read(void* c, zr_drive_node_view* v, USINT, UINT par, USINT* data, UINT* len, UDINT*) {
    static_cast<EchoDrive*>(c)->transport = v->transport;
    if (par == 1060 || par == 1061) {  // a segment of a block of its own
      data[0] = 0xA5;
      data[1] = static_cast<USINT>(par);
      *len = 2;
      return 0;
    }
    if (par != 500) return ZR_DRIVE_ERR_UNKNOWN_PARID;
    data[0] = static_cast<USINT>(v->status[1]);
    *len = 1;
    return 0;
  }
  static UINT write(void* c, zr_drive_node_view* v, USINT ch, UINT par, const USINT* data, UINT, UDINT*) {
    static_cast<EchoDrive*>(c)->transport = v->transport;
    if (par != 501) return ZR_DRIVE_ERR_UNKNOWN_PARID;
    v->status[ch] |= data[0];
    return 0;
  }
  static void cycle(void* c, zr_drive_node_view* v) {
    auto* d = static_cast<EchoDrive*>(c);
    ++d->cycles;
    d->frames = v->frames;
    d->node = v->node;
    d->cycle_transport = v->transport;
    int32_t set = 0;
    std::memcpy(&set, v->to_drive + 32 + 12, 4);
    std::memcpy(v->from_drive + 76 + 32, &set, 4);
    v->positions[1].pos_real = set;
    v->positions[1].speed_real = 2.5f;
    v->status[1] = (v->status[1] & 0x00FFFFFFu) | static_cast<UDINT>(v->mn_frame[0]) << 24;
  }
};

class DriveView : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    ZR_PLK_IF_CFG c{"IF3", 3, 400, 2, 4, 1};
    ASSERT_EQ(zr_plk_add_interface(&c), 0u);
    ASSERT_EQ(zr_plk_add_node(3, 1, FALSE), 0u);
    const ZR_DRIVE_BEHAVIOUR b{&EchoDrive::read, &EchoDrive::write, &EchoDrive::cycle, &drive};
    ASSERT_EQ(zr_drive_set_behaviour(3, 1, &b), 0u);
    UDINT h = 0;
    ASSERT_EQ(plCECreate("%QBPL3.1.44:SINT[4]", &set, 2, &h), 0u);
    ASSERT_EQ(plCECreate("%QBPL3.240.0:SINT[1]", &mn, 2, &h), 0u);
    ASSERT_EQ(plCECreate("%IBPL3.1.88:SINT[4]", &status, 2, &h), 0u);
    ASSERT_EQ(plCECreate("%IBPL3.1.92:SINT[8]", pos, 2, &h), 0u);
    ASSERT_EQ(plCECreate("%IBPL3.1.108:SINT[4]", &echo, 2, &h), 0u);
  }
  void TearDown() override { zr_platform_reset(); }
  EchoDrive drive;
  int32_t set = 0, echo = 0;
  uint8_t mn = 0;
  uint32_t status = 0;
  uint8_t pos[8] = {};
};

// Each step sends the frame with the outputs of that step; the next step's inputs read
// what the behaviour put into it, the status and positions it set a frame later. Before,
// setting a status from a callback locked the network for ever.
TEST_F(DriveView, CycleReadsTheFramesAndWritesFrameStatusAndPositions) {
  const int32_t values[] = {7, -123456, 0x01020304};
  for (int32_t v : values) {
    set = v;
    mn = static_cast<uint8_t>(v);
    zr_taskclass_step(2);  // this step's outputs framed
    zr_taskclass_step(2);  // its inputs read the frame; the next frame sends the words
    EXPECT_EQ(echo, v);
    zr_taskclass_step(2);
    int32_t p = 0;
    float speed = 0;
    std::memcpy(&p, pos, 4);
    std::memcpy(&speed, pos + 4, 4);
    EXPECT_EQ(p, v);
    EXPECT_FLOAT_EQ(speed, 2.5f);
    EXPECT_EQ(status >> 24, static_cast<uint8_t>(v));
  }
  EXPECT_EQ(drive.cycles, 9u);
  EXPECT_EQ(drive.frames, 9u);
  EXPECT_EQ(drive.node, 1u);
  EXPECT_EQ(drive.cycle_transport, ZR_DRIVE_NO_REQUEST);
}

TEST_F(DriveView, ReadAndWriteSeeTheTransportAndTheNode) {
  const uint8_t wr[5] = {1, 0x11, 0xF5, 0x01, 0x40};  // write 501 on channel 1: status bit 6
  uint8_t ans[16] = {};
  UDINT n = 0;
  ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, wr, sizeof wr, ans, sizeof ans, &n));
  EXPECT_EQ(drive.transport, ZR_DRIVE_ACYCLIC);
  const uint8_t cyc[12] = {0xF4, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};  // read 500
  uint8_t out[12] = {};
  ASSERT_TRUE(zr_drive_dispatch_cyclic(3, 1, 1, cyc, out));
  EXPECT_EQ(drive.transport, ZR_DRIVE_CYCLIC);
  EXPECT_EQ(out[2], 0x40u);  // the status word the write set
  zr_taskclass_step(2);
  zr_taskclass_step(2);
  EXPECT_EQ(status & 0x40u, 0x40u);  // the word goes into the frames
}

// The motion behaviour in front: its own ParIDs and status bits work, the ParIDs the
// behaviour behind answers are still its answers, and the cycle behind still runs.
TEST_F(DriveView, MotionWrapsTheBehaviourThatWasThere) {
  ASSERT_EQ(zr_drive_motion_on(3, 1, nullptr), 0u);
  const uint8_t ctrl[6] = {1, 0x11, 93, 0, 0x02, 0x01};  // controller on (258), channel 1
  const uint8_t mark[5] = {2, 0x11, 0xF5, 0x01, 0x08};   // 501 behind: bit 3
  const uint8_t rd[4] = {3, 0x10, 0xF4, 0x01};           // read 500 behind
  uint8_t ans[16] = {};
  UDINT n = 0;
  ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, ctrl, sizeof ctrl, ans, sizeof ans, &n));
  ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, mark, sizeof mark, ans, sizeof ans, &n));
  ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, rd, sizeof rd, ans, sizeof ans, &n));
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(ans[4], 0x08u);
  set = 99;
  zr_taskclass_step(2);
  zr_taskclass_step(2);
  EXPECT_EQ(echo, 99);                   // the cycle behind ran
  EXPECT_TRUE((status >> 8) & 1u);       // the motion behaviour's controller bit
  EXPECT_EQ(status & 0x08u, 0x08u);
  // A ParID neither knows is kept by the motion behaviour.
  const uint8_t wr7[6] = {4, 0x11, 0x39, 0x05, 5, 0};
  ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, wr7, sizeof wr7, ans, sizeof ans, &n));
  uint16_t kept = 0;
  ASSERT_EQ(zr_drive_motion_get(3, 1, 1, 0x539, &kept, 2), 0u);
  EXPECT_EQ(kept, 5u);
}

// The boot personality in front: its own identification block is read with 1060, but
// while it is not open the segment reads are the behaviour's (a data block, an order
// text), which the personality refused before.
TEST_F(DriveView, SegmentReadsOutsideTheBootBlockReachTheBehaviourBehind) {
  ASSERT_EQ(zr_drive_boot_on(3, 1, nullptr), 0u);
  uint8_t ans[300] = {};
  UDINT n = 0;
  for (uint16_t par : {uint16_t{1060}, uint16_t{1061}}) {
    const uint8_t rd[4] = {1, 0x00, static_cast<uint8_t>(par), static_cast<uint8_t>(par >> 8)};
    ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, rd, 4, ans, sizeof ans, &n));
    ASSERT_EQ(n, 6u) << par;
    EXPECT_EQ(ans[4], 0xA5u);
    EXPECT_EQ(ans[5], static_cast<uint8_t>(par));
  }
  const uint8_t open[4] = {2, 0x00, 0x9E, 0x05};  // 1438: the identification block, 28 bytes
  ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, open, 4, ans, sizeof ans, &n));
  EXPECT_EQ(ans[4], 28u);
  const uint8_t seg[4] = {3, 0x00, 0x24, 0x04};  // 1060 now reads that block
  ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, seg, 4, ans, sizeof ans, &n));
  EXPECT_EQ(n, 4u + 28u);
  EXPECT_EQ(ans[4], 4u);  // the drive ID
  ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, seg, 4, ans, sizeof ans, &n));
  EXPECT_EQ(ans[4], 0xA5u) << "the block is read out: the behaviour's segments again";
}

// The hardware information in front of the behaviour, once given: values of the selected
// component, a value not given refused, the order text in one acyclic segment.
TEST_F(DriveView, HardwareInformationOnceGivenIsTheBootPersonalitys) {
  ASSERT_EQ(zr_drive_boot_on(3, 1, nullptr), 0u);
  uint8_t ans[300] = {};
  UDINT n = 0;
  auto read = [&](uint16_t par) {
    const uint8_t rd[4] = {1, 0x00, static_cast<uint8_t>(par), static_cast<uint8_t>(par >> 8)};
    EXPECT_TRUE(zr_drive_dispatch_acyclic(3, 1, rd, 4, ans, sizeof ans, &n));
    return ans[2] == 0xFF && ans[3] == 0xFF ? -static_cast<int>(ans[4] | ans[5] << 8) : static_cast<int>(ans[4] | ans[5] << 8);
  };
  EXPECT_EQ(read(1060), 0x24A5) << "not given: the behaviour's segment";
  ASSERT_EQ(zr_drive_hw_value(3, 1, 0, 10264, 0x1234), 0u);
  ASSERT_EQ(zr_drive_hw_value(3, 1, 3, 10264, 0x0777), 0u);
  ASSERT_EQ(zr_drive_hw_order(3, 1, 3, "ORVG.CARD1"), 0u);
  EXPECT_EQ(read(10264), 0x1234);
  EXPECT_EQ(read(10272), -1) << "a value not given";
  const uint8_t select[6] = {2, 0x01, 0x00, 0x28, 3, 0};  // 10240 = 3: the card in slot 1
  ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, select, sizeof select, ans, sizeof ans, &n));
  EXPECT_EQ(read(10264), 0x0777);
  EXPECT_EQ(read(1171), 18);
  read(1060);
  EXPECT_EQ(n, 4u + 18u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ans + 4)), "ORVG.CARD1");
  EXPECT_EQ(zr_drive_hw_value(3, 2, 0, 10264, 1), PL_ERR_NAME) << "no boot personality on node 2";
}

}  // namespace

// A drive model that calls the simulation's controls from inside its own callbacks, as a
// careless one would: each control is refused with ZR_DRIVE_ERR_IN_CALLBACK and changes
// nothing, the task step goes on (it used to wait for the network's lock for ever), and
// the same controls work again from outside.
struct CarelessDrive {
  UINT answers[6] = {};
  UDINT count = 99;
  int cycles = 0;
  static void cycle(void* c, zr_drive_node_view* v) {
    auto* d = static_cast<CarelessDrive*>(c);
    const uint32_t word = 0x1234;
    d->answers[0] = zr_drive_store_put(v->bus, v->node, 1, 700, &word, 4);
    d->answers[1] = zr_drive_set_behaviour(v->bus, v->node, nullptr);
    d->answers[2] = zr_drive_motion_put(v->bus, v->node, 1, 700, &word, 4);
    d->answers[3] = zr_drive_hw_value(v->bus, v->node, 0, 700, 1);
    d->answers[4] = zr_drive_trace_fire(v->bus, v->node, 1);
    d->answers[5] = zr_drive_block_set(v->bus, v->node, 700, &word, 4);
    d->count = zr_drive_log_count(v->bus, v->node);
    zr_drive_set_status_bit(v->bus, v->node, 1, 5, TRUE);  // answers nothing: does nothing
    ++d->cycles;
  }
};

TEST_F(DriveView, ControlsCalledFromInsideACallbackAreRefused) {
  CarelessDrive careless;
  const ZR_DRIVE_BEHAVIOUR b{nullptr, nullptr, &CarelessDrive::cycle, &careless};
  ASSERT_EQ(zr_drive_set_behaviour(3, 1, &b), 0u);
  zr_taskclass_step(2);
  zr_taskclass_step(2);
  ASSERT_GE(careless.cycles, 1);
  for (UINT a : careless.answers) EXPECT_EQ(a, ZR_DRIVE_ERR_IN_CALLBACK);
  EXPECT_EQ(careless.count, 0u);
  zr_taskclass_step(2);
  EXPECT_EQ(status & (1u << 5), 0u);  // the refused status bit never reached a frame
  // From outside, the behaviour is still the careless one and the controls answer.
  const uint32_t word = 0x1234;
  EXPECT_EQ(zr_drive_set_behaviour(3, 1, nullptr), 0u);
  const ZR_DRIVE_PARID_DESC d{700, 4};
  EXPECT_EQ(zr_drive_set_parids(3, 1, &d, 1), 0u);
  EXPECT_EQ(zr_drive_store_put(3, 1, 1, 700, &word, 4), 0u);
}

// A network call from inside a callback cannot be refused through its own status (the
// caller cannot tell it from the drive's answer): it stops the process with a message
// that names the fault, never a hang.
struct NetworkCallingDrive {
  static UINT read(void*, zr_drive_node_view*, USINT, UINT, USINT*, UINT* len, UDINT*) {
    *len = 0;
    return plState(0x504C0000u + 3u * 256u + 1u);
  }
};

// An interface with the network-calling drive, asked for a ParID.
void readFromANetworkCallingDrive() {
  zr_platform_reset();
  ZR_PLK_IF_CFG c{"IF3", 3, 400, 2, 4, 1};
  zr_plk_add_interface(&c);
  zr_plk_add_node(3, 1, FALSE);
  const ZR_DRIVE_BEHAVIOUR b{&NetworkCallingDrive::read, nullptr, nullptr, nullptr};
  zr_drive_set_behaviour(3, 1, &b);
  const uint8_t rd[4] = {1, 0x10, 0xF4, 0x01};  // read 500 on channel 1
  uint8_t ans[16] = {};
  UDINT n = 0;
  zr_drive_dispatch_acyclic(3, 1, rd, sizeof rd, ans, sizeof ans, &n);
}

TEST(DriveViewDeath, ANetworkCallFromInsideACallbackStopsWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(readFromANetworkCallingDrive(), "asked for again by the thread that holds it");
}
