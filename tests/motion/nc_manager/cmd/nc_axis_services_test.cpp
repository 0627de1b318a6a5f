// The services without axis, the safety data of an axis and its hardware summary: every
// refusal in the order the checks run, the two queued services and what they hand the
// idle task, the caller's task class from within the manager's cycle, and the safety
// frames expanded into bools.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "cmd/nc_action.h"
#include "cmd/nc_axis_services.h"
#include "cmd/nc_par_data.h"
#include "nc_drive_fixture.hpp"
#include "startup/nc_entries.h"

namespace {

class NcAxisServices : public ::testing::Test, protected NcDriveFixture {
 protected:
  void SetUp() override {
    build(false);
    allocate_axis();
  }
  void TearDown() override { zr_platform_reset(); }
  // The next message of the idle task's queue (code 0 when it is empty).
  NC_IDLE_MSG queued() {
    NC_IDLE_MSG msg{};
    UDINT got = 0;
    if (RtkReadFifo(l->msg_fifo, &msg, sizeof msg, 0, &got) != 0) return NC_IDLE_MSG{};
    return msg;
  }
  unsigned short service(void* req, uint16_t subject, uint16_t action, uint32_t value = 0) {
    return McNcaction_pParStruct(l, req, value, subject, action, 0);
  }
  uint8_t* axb() { return reinterpret_cast<uint8_t*>(ax); }
  void* ref() {
    ref_word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ax));
    return &ref_word;
  }
  uint32_t ref_word = 0;
};

TEST_F(NcAxisServices, ServicesWithoutAxisRefuseWhatTheyDoNotTake) {
  uint8_t req[64] = {};
  struct Row { uint16_t subject, action; unsigned short result; };
  for (const Row& r : {Row{301, 342, 10723}, Row{16, 269, 10723}, Row{65535, 3, 10723}, Row{7, 1, 10722}})
    EXPECT_EQ(service(req, r.subject, r.action), r.result) << r.subject << "/" << r.action;
  EXPECT_EQ(service(nullptr, 301, 341), 10729u);
  EXPECT_EQ(queued().code, 0u) << "nothing queued";
}

TEST_F(NcAxisServices, DataModuleSaveGoesToTheIdleTaskWithItsStatusCleared) {
  uint8_t req[64];
  std::memset(req, 0x5A, sizeof req);
  EXPECT_EQ(service(req, 301, 341), 0u);
  for (unsigned i : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u}) EXPECT_EQ(req[i], 0u) << i;
  EXPECT_EQ(req[6], 0x5Au);
  const NC_IDLE_MSG m13 = queued();
  EXPECT_EQ(m13.code, 13u);
  EXPECT_EQ(m13.arg1, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(req)));
}

TEST_F(NcAxisServices, ParameterInformationAnswersBehindTheIdentifier) {
  uint8_t req[16] = {};
  nc_put16(req, 0, 110);
  EXPECT_EQ(service(req, 16, 268), 0u);
  uint8_t expected[4] = {};
  info_par_dat(l, 110, expected);
  EXPECT_EQ(std::memcmp(req + 4, expected, 4), 0);
  EXPECT_NE(nc_get16(req, 6), 0u) << "a known ParID has a length";
}

TEST_F(NcAxisServices, CallersTaskClassOnlyFromARunningProgram) {
  uint8_t req[4] = {0xEE};
  EXPECT_EQ(service(req, 65535, 1), 10730u) << "no program runs in the test's thread";
  zr_task_be_program(4);  // the test's thread counts as a program of task class 4
  EXPECT_EQ(service(req, 65535, 1), 0u);
  EXPECT_EQ(req[0], 4u);
  zr_task_be_program(0);
}

TEST_F(NcAxisServices, CyclicDataTaskOfAClass) {
  int hook = 0, arg = 0;
  auto request = [&](uint8_t k, bool with_hook) {
    NC_CYCDATA_HOOK_REQ r{};
    r.result = 0x1234;
    r.task_class = k;
    r.fn = with_hook ? &hook : nullptr;
    r.arg = &arg;
    return r;
  };
  struct Row { uint8_t k; uint32_t value; bool hook; unsigned short result; };
  for (const Row& r : {Row{0, 1, true, 10728}, Row{9, 1, true, 10728}, Row{2, 0, true, 10729}, Row{2, 1, false, 10730}}) {
    NC_CYCDATA_HOOK_REQ q = request(r.k, r.hook);
    EXPECT_EQ(service(&q, 65535, 2, r.value), r.result) << int(r.k);
    EXPECT_EQ(q.result, 0x1234u) << "a refusal leaves the status";
  }
  EXPECT_EQ(queued().code, 0u);
  // a class without its task: pending, and the idle task gets request and value
  NC_CYCDATA_HOOK_REQ q = request(3, true);
  EXPECT_EQ(service(&q, 65535, 2, 77), 0u);
  EXPECT_EQ(q.result, 65535u);
  const NC_IDLE_MSG m16 = queued();
  EXPECT_EQ(m16.code, 16u);
  EXPECT_EQ(m16.arg1, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&q)));
  EXPECT_EQ(m16.arg2, 77u);
  // a class whose task exists: done at once, nothing queued
  NC_HOOK_PAIR pair{&hook, &arg};
  l->cycdata_task[3 - 1].hooks = &pair;
  q = request(3, true);
  EXPECT_EQ(service(&q, 65535, 2, 77), 0u);
  EXPECT_EQ(q.result, 0u);
  EXPECT_EQ(queued().code, 0u);
  l->cycdata_task[3 - 1].hooks = nullptr;
}

TEST_F(NcAxisServices, CallsWithABlockNumberAreTracedWhileTheGlobalTraceIsOn) {
  uint8_t req[4] = {};
  l->global_module.trace_on = 1;
  const uint32_t before = l->trace_short->wr;
  EXPECT_EQ(McNcaction_pParStruct(l, req, 0, 7, 1, 42), 10722u);
  EXPECT_EQ(l->trace_short->wr - before, 2u) << "the call and its result";
  EXPECT_EQ(McNcaction_pParStruct(l, req, 0, 7, 1, 0), 10722u);
  EXPECT_EQ(l->trace_short->wr - before, 2u) << "block number 0 is not traced";
}

class NcSafetyData : public NcAxisServices {
 protected:
  void SetUp() override {
    NcAxisServices::SetUp();
    axb()[AX_NET_INIT] = 1;
    NC_SAFETY_BLOCK_B* b = nc_safety_b(m, 0);
    b->valid = 1;
    b->kind = 0;
    b->length = 10;
    const uint8_t data[12] = {0x01, 0x80, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xA5, 0, 0};
    std::memcpy(b->data, data, 12);
    NC_SAFETY_BLOCK_A* a = nc_safety_a(m, 0);
    a->valid = 1;
    a->kind = 2;
    a->length = 4;
    const uint8_t da[4] = {0x03, 0, 0, 0x80};
    std::memcpy(a->data, da, 4);
  }
};

TEST_F(NcSafetyData, LongFrameOfKindThreeGivesThirtyTwoBoolsAndTheDetailBytes) {
  uint8_t out[40];
  std::memset(out, 0xEE, sizeof out);
  ASSERT_EQ(wfr_action_hw(ref(), 3, out, 40), 0u);
  const uint8_t expect_bits[32] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                   1, 0, 1, 0, 0, 1, 0, 1};  // data bytes 0, 1, 2 and 9
  for (unsigned i = 0; i < 32; ++i) EXPECT_EQ(out[i], expect_bits[i]) << i;
  EXPECT_EQ(out[32], 0x11u);
  EXPECT_EQ(out[33], 0x22u);
  EXPECT_EQ(nc_get32(out, 36), 0x66554433u);
  // the short frame of kind 4: 32 bools
  uint8_t shrt[32] = {};
  ASSERT_EQ(wfr_action_hw(ref(), 4, shrt, 32), 0u);
  EXPECT_EQ(shrt[0], 1u);
  EXPECT_EQ(shrt[1], 1u);
  EXPECT_EQ(shrt[2], 0u);
  EXPECT_EQ(shrt[31], 1u);
}

TEST_F(NcSafetyData, RefusalsInTheOrderOfTheChecks) {
  uint8_t out[64] = {};
  EXPECT_EQ(wfr_action_hw(ref(), 3, out, 41), 10732u);
  EXPECT_EQ(wfr_action_hw(ref(), 3, nullptr, 40), 10729u);
  EXPECT_EQ(wfr_action_hw(ref(), 8, out, 40), 10723u);
  EXPECT_EQ(wfr_action_hw(ref(), 5, out, 44), 10736u) << "block B holds kind 0";
  EXPECT_EQ(wfr_action_hw(ref(), 2, out, 24), 10736u) << "block A holds kind 2";
  nc_safety_a(m, 0)->kind = 0;
  EXPECT_EQ(wfr_action_hw(ref(), 2, out, 24), 10735u) << "block A of 4 bytes";
  nc_safety_b(m, 0)->valid = 0;
  EXPECT_EQ(wfr_action_hw(ref(), 3, out, 40), 10726u);
  nc_safety_b(m, 0)->status = 20953;
  EXPECT_EQ(wfr_action_hw(ref(), 3, out, 40), 20953u);
  axb()[AX_NET_INIT] = 0;
  EXPECT_EQ(wfr_action_hw(ref(), 3, out, 40), 10733u);
  nc_put32(axb(), AX_ELE_REF1, 0);
  EXPECT_EQ(wfr_action_hw(ref(), 3, out, 40), 10731u);
  nc_put16(axb(), 16, 129);
  EXPECT_EQ(wfr_action_hw(ref(), 3, out, 40), 10734u);
  nc_put16(axb(), 22, 4);
  EXPECT_EQ(wfr_action_hw(ref(), 3, out, 40), 10724u);
  EXPECT_EQ(wfr_action_hw(nullptr, 3, out, 40), 10729u);
}

TEST_F(NcSafetyData, KindOneHandsOutTheDataPointName) {
  uint32_t adr = 0;
  ASSERT_EQ(wfr_action_hw(ref(), 1, &adr, 4), 0u);
  EXPECT_EQ(adr, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(nc_safety_name(m, 0))));
  EXPECT_STREQ(reinterpret_cast<const char*>(nc_safety_name(m, 0)), "X1");
  std::memset(axb() + 28, 'a', 47);  // a name longer than the field stays inside it
  ASSERT_EQ(wfr_action_hw(ref(), 1, &adr, 4), 0u);
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(nc_safety_name(m, 0))), NC_SAFETY_NAME_SIZE - 1);
}

TEST_F(NcAxisServices, HardwareSummary) {
  axb()[76] = 7;
  axb()[AX_NET_INIT] = 1;
  axb()[78] = 128;
  axb()[80] = 3;
  nc_put16(axb(), 10, 0x1234);
  uint8_t out[8] = {};
  ASSERT_EQ(OrvantHwInfoVersionIndependent(ax, out, 8, 1), 0u);
  const uint8_t expected[8] = {7, 1, 128, 3, 0x34, 0x12, 0x00, 0x80};
  EXPECT_EQ(std::memcmp(out, expected, 8), 0);
  EXPECT_EQ(OrvantHwInfoVersionIndependent(ax, out, 8, 2), 10728u);
  EXPECT_EQ(OrvantHwInfoVersionIndependent(ax, out, 7, 1), 10732u);
  EXPECT_EQ(OrvantHwInfoVersionIndependent(nullptr, out, 8, 1), 10721u);
  const uint16_t kind = m->kind;
  m->kind = 0x0001;
  EXPECT_EQ(OrvantHwInfoVersionIndependent(ax, out, 8, 1), 10743u) << "not on a network drive module";
  m->kind = kind;
  ax_ele->self = nullptr;
  EXPECT_EQ(OrvantHwInfoVersionIndependent(ax, out, 8, 1), 10721u);
  ax_ele->self = ax_ele;
}

}  // namespace
