// The segment heap over the kernel's memory, and the start of an instance: its results
// and messages for the records the NC manager may hand over, the axes' node table and
// hardware variables, the cycle-time supervision and the acyclic hand-over.
#include "hxr_rig.hpp"
#include "hxr_heap.h"
#include "zr/sim/fault.h"
#include "zr/sim/pv.h"
#include "zr/sim/symbols.h"
#include "zr/rtk.h"

namespace {

// Runs the heap functions directly on an instance that is initialized but not started, so each
// test calls init_orv_malloc itself and chooses the segment size.
class HxrHeap : public HxrRig {
 protected:
  void SetUp() override {
    HxrRig::SetUp();
    inst.reset(new HxrInst);
    hxr_inst_init(inst.get());
  }
  // The block header is the 4 bytes in front of the pointer handed out: the size shifted left by
  // 11, with bit 0 set while the block is in use. A block of 12 bytes in use reads 12 * 2048 + 1 =
  // 24577.
  static uint32_t header(const void* p) {
    uint32_t h;
    std::memcpy(&h, static_cast<const uint8_t*>(p) - 4, 4);
    return h;
  }
};

TEST_F(HxrHeap, BlocksAreSplitMergedAndChainedIntoNewSegments) {
  HxrInst* h = inst.get();
  ASSERT_EQ(init_orv_malloc(h, 256), 0u);
  EXPECT_EQ(orv_malloc(h, 0), nullptr);
  EXPECT_EQ(orv_malloc(h, 260), nullptr) << "larger than a segment";
  void* a = orv_malloc(h, 10);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(header(a), (12u << 11) | 1u) << "rounded to 4, size << 11, in use";
  void* b = orv_malloc(h, 20);
  EXPECT_EQ(static_cast<uint8_t*>(b), static_cast<uint8_t*>(a) + 16) << "right behind a's space and b's header";
  // The 256 bytes do not include the header of the first block. Taking off a's 12, b's 20 and the
  // two headers that follow them leaves 216 bytes free.
  EXPECT_EQ(header(static_cast<uint8_t*>(b) + 24), (256u - 12 - 4 - 20 - 4) << 11) << "the rest is free";
  orv_free(h, a);
  orv_free(h, b);
  EXPECT_EQ(header(a), 12u << 11) << "freed, not merged yet";
  // Freeing only clears bit 0; neighbours are joined when a later request needs the room. a and b
  // together give 12 + 4 + 20 = 36 bytes, enough for 28, which neither could hold alone.
  void* c = orv_malloc(h, 28);
  EXPECT_EQ(c, a) << "a and b merged for the larger request";
  orv_free(h, static_cast<uint8_t*>(c) + 2);  // not a multiple of 4: ignored
  EXPECT_EQ(header(c) & 1u, 1u);
  void* d = orv_malloc(h, 200);
  ASSERT_NE(d, nullptr) << "from the rest of the first segment";
  // After 28 and 200 bytes fewer than 28 are left in the first segment, so this request has to
  // open a second one.
  void* e = orv_malloc(h, 200);
  ASSERT_NE(e, nullptr) << "from a second segment";
  EXPECT_TRUE(e < c || e > static_cast<uint8_t*>(c) + 256);
  // The second segment has 256 - 200 - 4 = 52 bytes left, so the next request must ask the kernel
  // for memory and meets the armed fault. The fault fires once, which lets the same request
  // succeed right after.
  zr_fault_arm("rtk.memory", 1);
  EXPECT_EQ(orv_malloc(h, 200), nullptr) << "the kernel refused the third segment";
  EXPECT_NE(orv_malloc(h, 200), nullptr) << "and gives it later";
}

TEST_F(HxrHeap, SegmentSizeIsAtMostOneMebibyte) {
  HxrInst* h = inst.get();
  zr_fault_arm("rtk.memory", 1);
  EXPECT_EQ(init_orv_malloc(h, 1024), 1u);
  EXPECT_EQ(orv_malloc(h, 4), nullptr) << "no first segment";
  // An init that failed can be repeated on the same instance. The 5 MiB asked for are cut to
  // 1048576, and a single request of exactly that size still fits.
  ASSERT_EQ(init_orv_malloc(h, 5u << 20), 0u);
  EXPECT_EQ(h->heap.seg_size, 1048576u);
  EXPECT_NE(orv_malloc(h, 1048576), nullptr);
}

class HxrStart : public HxrRig {};

TEST_F(HxrStart, ResultsAndMessagesOfTheStart) {
  const struct {
    const char* what;
    void (*adjust)(HxrRig&, HXR_NcCfg&);
    const char* fault;
    uint32_t result;
    const char* message;
    uint32_t info;
  } cases[] = {
      {"tolerance", [](HxrRig&, HXR_NcCfg& c) { c.tolerance_us = 3; }, nullptr, 14, "Cyclic#1: Tolerance must be zero", 1},
      {"no system time", [](HxrRig&, HXR_NcCfg& c) { c.systime_us = nullptr; }, nullptr, 12, nullptr, 0},
      {"heap refused", [](HxrRig&, HXR_NcCfg&) {}, nullptr, 13, "Error init AllocateMemory", 1},
      {"interfaces refused", [](HxrRig&, HXR_NcCfg&) {}, "rtk.memory", 13, "Error RtkAllocateMemory", RTK_ERR_NO_MEMORY},
      {"fine", [](HxrRig&, HXR_NcCfg&) {}, nullptr, 0, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh platform, empty buffers and a new layout, since the case
    // before may have changed the configuration or logged a message that this one would find.
    zr_platform_reset();
    buffers.reset();
    layout(2);
    c.adjust(*this, cfg);
    if (c.fault) zr_fault_arm(c.fault, 1);
    if (std::string(c.what) == "heap refused") zr_fault_arm_nth(2);  // the interfaces' block first, then the heap
    EXPECT_EQ(start(), c.result);
    if (c.message) {
      EXPECT_TRUE(logged_with(c.message, c.info)) << ::testing::PrintToString(logged());
    }
    // The cyclic function is entered in the configuration only when the start succeeds; after each
    // refusal it must still be null.
    EXPECT_EQ(cfg.cyclic_fn != nullptr, c.result == 0);
  }
  inst.reset(new HxrInst);
  hxr_inst_init(inst.get());
  EXPECT_EQ(hxr_start(inst.get(), nullptr, nullptr), 11u);
}

TEST_F(HxrStart, HardwareVariableOfTheWrongSizeEndsTheInterface) {
  layout(2);
  // Only the second axis gets a variable name. The first is set up before the interface ends,
  // which is why its simulated flag can be checked after the failed start.
  std::snprintf(axis_cfg[1].hw_pv, sizeof axis_cfg[1].hw_pv, "AxB_HW");
  static uint8_t hw[255];
  ASSERT_EQ(zr_pv_declare("AxB_HW", hw, zr_pv_struct("HwPv255", sizeof hw)), 0u);
  EXPECT_EQ(start(), 9u);
  EXPECT_TRUE(logged_with("Size AX_HwPv (byte)", 255)) << ::testing::PrintToString(logged());
  EXPECT_EQ(cfg.cyclic_fn, nullptr);
  EXPECT_EQ(inst->hxr_if_cfg.ifs[0].data[0].simulated, 1u) << "the first axis has no variable: simulated";
}

TEST_F(HxrStart, NodeTableTakesNodesUpTo255) {
  layout(3, {7, 300, 255});
  ASSERT_EQ(start(), 0u);
  const HxrInterface& f = inst->hxr_if_cfg.ifs[0];
  // The table holds the axis position plus 1, with 0 for no axis: node 7 is the first axis and
  // gives 1, node 255 the third and gives 3. Node 300 cut to 8 bits would land in slot 44, so that
  // slot must stay 0.
  EXPECT_EQ(f.node_axis[7], 1u);
  EXPECT_EQ(f.node_axis[255], 3u);
  EXPECT_EQ(f.node_axis[300 & 0xFF], 0u) << "node 300 runs but is not entered";
  EXPECT_EQ(f.axes[1].node, 300u);
  EXPECT_FALSE(cyc_write<int32_t>(584, 5, 1).error()) << "the axis of node 300 is served";
}

uint32_t fake_stamp, stamp_step = 3000;
// Each call moves the time on by stamp_step, so the measured cycle time is the step itself and
// does not depend on the speed of the host.
UDINT slow_stamp() { return fake_stamp += stamp_step; }  // a cycle takes one step

TEST_F(HxrStart, CycleOverrunIsReportedOncePerStart) {
  zr_sym_register("_siosGetTimeStamp", reinterpret_cast<void*>(&slow_stamp));
  ASSERT_EQ(start(), 0u);
  cycle(3);
  size_t n = 0;
  // All three cycles are too long, but the message may appear only once.
  for (const auto& t : logged()) n += t == "Maximum cycle time exceeded - CPU load too high";
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(inst->low_prior_sw0_max_cycle, 3000u);
  EXPECT_EQ(cyc_read(138).u32(), 3000u);
  stamp_step = 100;
  // Writing 139 drops the old peak of 3000, and the cycle that serves the write is measured with
  // the new step, so 100 is left.
  ASSERT_FALSE(cyc_write<int32_t>(139, 0).error());
  EXPECT_EQ(inst->low_prior_sw0_max_cycle, 100u) << "the peak restarts";

  zr_platform_reset();
  // Without the time stamp function the start still succeeds, and no overrun is reported.
  zr_sym_remove("_siosGetTimeStamp");
  buffers.reset();
  ASSERT_EQ(start(), 0u);
  cycle(3);
  for (const auto& t : logged()) EXPECT_NE(t, "Maximum cycle time exceeded - CPU load too high");
}

TEST_F(HxrStart, AcyclicRequestWaitsWhileTheAnswerIsNotCollected) {
  ASSERT_EQ(start(), 0u);
  ASSERT_EQ(acyc(584, false).par_id, 584u);
  AxisBuffers& b = buffers[0];
  // acyc[0] holds the request and acyc[1] the answer; a flag of 1 means the buffer is full. The 9
  // in the first frame byte is a tag that comes back in the answer and shows which request was
  // served.
  b.acyc[1].flag = 1;  // the manager has not taken the answer yet
  b.acyc[0].frame[0] = 9;
  b.acyc[0].flag = 1;
  cycle(3);
  EXPECT_EQ(b.acyc[0].flag, 1u) << "the request waits in its buffer";
  b.acyc[1].flag = 0;
  cycle();
  EXPECT_EQ(b.acyc[0].flag, 0u);
  EXPECT_EQ(b.acyc[1].frame[0], 9u);
}

TEST_F(HxrStart, CyclicRequestIsAnsweredOnceAndKeepsItsSequence) {
  ASSERT_EQ(start(), 0u);
  int32_t v = 5;
  ASSERT_FALSE(cyc(584, true, &v, 4).error());
  AxisBuffers& b = buffers[0];
  EXPECT_EQ(b.resp.sequence, b.req.sequence);
  v = 6;
  // A request counts as new only when its sequence changes, so the value 6 is never written and
  // 584 keeps 5.
  std::memcpy(b.req.data, &v, 4);  // the same sequence: no new request
  cycle(2);
  EXPECT_EQ(ax()->pv.p584, 5);
  // The service byte is taken over in each cycle, even when the sequence stays the same.
  b.req.service = 0x41;  // the trace bits travel in the service byte
  cycle();
  EXPECT_EQ(ax()->service, 0x41u);
}

}  // namespace
