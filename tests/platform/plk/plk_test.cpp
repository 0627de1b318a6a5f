// The simulated drive network: identifiers and states, the actions and their settable
// answers, the names of the acyclic channels, the drive's acyclic answers with latency,
// loss and errors, the recorded broadcast frames, and the cyclic entries of a task class
// with the cycle in which a drive's answer is read.
#include <gtest/gtest.h>
#include "zr/plk.h"
#include "zr/sim/clock.h"
#include "zr/sim/drive.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"
#include "zr/sim/task.h"
#include <cstring>
#include <vector>

namespace {
class Plk : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    ZR_PLK_IF_CFG c{"IF3", 3, 400, 2, 4, 1};
    ASSERT_EQ(zr_plk_add_interface(&c), 0u);
    ASSERT_EQ(zr_plk_add_node(3, 1, FALSE), 0u);
    ASSERT_EQ(zr_plk_add_node(3, 2, TRUE), 0u);
    const ZR_DRIVE_PARID_DESC pars[] = {{1052, 4}, {110, 2}};
    ASSERT_EQ(zr_drive_set_parids(3, 1, pars, 2), 0u);
  }
  void TearDown() override { zr_platform_reset(); }
  static UDINT ident(const char* name) {
    uint32_t d[2] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)), 0};
    return plAction(0, PL_ACT_GET_IDENT, d, sizeof d) == 0 ? d[1] : 0;
  }
  static UDINT handle(const char* dev, UDINT mode) {
    UDINT h = 0;
    EXPECT_EQ(plAcycOpen(dev, mode, &h), 0u) << dev;
    return h;
  }
};

TEST_F(Plk, StatusValues) {
  EXPECT_EQ(PL_ERR_NOT_AVAILABLE, 20906u);
  EXPECT_EQ(PL_ERR_NO_DATA, 20917u);
  EXPECT_EQ(PL_ERR_NOT_MAPPED, 20923u);
  EXPECT_EQ(PL_ERR_NOT_ACTIVE, 20925u);
  EXPECT_EQ(PL_ERR_NO_MAPPING, 20933u);
  EXPECT_EQ(PL_STATE_UNKNOWN, 0xFFFFu);
}

TEST_F(Plk, IdentifiersStatesAndActions) {
  const UDINT itf = ident("PL3"), n2 = ident("PL3/2");
  EXPECT_EQ(itf, zr_plk_ident(3, 0));
  EXPECT_EQ(n2, zr_plk_ident(3, 2));
  EXPECT_EQ(ident("PL3/9"), 0u);
  EXPECT_EQ(ident("PL4"), 0u);
  uint32_t bus[2] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>("IF3")), 0};
  EXPECT_EQ(plAction(0, PL_ACT_DEV_TO_BUS_NR, bus, 8), 0u);
  EXPECT_EQ(bus[1], 3u);

  EXPECT_EQ(plState(itf), 5u);
  EXPECT_EQ(plState(12345), PL_STATE_UNKNOWN);
  zr_plk_set_state(3, 0, 2, 1'000'000, 5);  // starting for a second
  EXPECT_EQ(plState(itf), 2u);
  zr_clock_advance_us(1'000'000);
  EXPECT_EQ(plState(itf), 5u);
  zr_plk_set_state(3, 0, 15, 0, 0);
  EXPECT_EQ(plState(itf), 15u);

  uint8_t p[24] = {};
  ASSERT_EQ(plAction(itf, PL_ACT_GET_IF_PARAMETERS, p, 24), 0u);
  uint32_t v;
  std::memcpy(&v, p + 4, 4);
  EXPECT_EQ(v, 400u);
  EXPECT_EQ(p[19], 1u);
  struct Case { UDINT id, code; UINT status; uint32_t value; };
  for (Case k : {Case{itf, PL_ACT_GET_IF_MUXPRESCALE, 0, 4}, Case{itf, PL_ACT_GET_PROTOCOL_VERSION, 0, 2},
                 Case{n2, PL_ACT_GET_STATIONFLAG, 0, 0x20}, Case{ident("PL3/1"), PL_ACT_GET_STATIONFLAG, 0, 0},
                 Case{n2, PL_ACT_GET_PDO_INFO, PL_ERR_NO_MAPPING, 0}, Case{itf, PL_ACT_GET_TC_INFO, PL_ERR_NOT_AVAILABLE, 0},
                 Case{itf, 99, PL_ERR_NOT_AVAILABLE, 0}}) {
    uint32_t out[10] = {};
    EXPECT_EQ(plAction(k.id, k.code, out, sizeof out), k.status) << k.code;
    if (k.status == 0) {
      EXPECT_EQ(out[0], k.value) << k.code;
    }
  }
  // A settable answer, for one identifier or all.
  const uint32_t flag = 0x21;
  zr_plk_set_action(n2, PL_ACT_GET_STATIONFLAG, 0, &flag, 4);
  zr_plk_set_action(0, PL_ACT_GET_PROTOCOL_VERSION, 20925, nullptr, 0);
  uint32_t out = 0;
  EXPECT_EQ(plAction(n2, PL_ACT_GET_STATIONFLAG, &out, 4), 0u);
  EXPECT_EQ(out, 0x21u);
  EXPECT_EQ(plAction(itf, PL_ACT_GET_PROTOCOL_VERSION, &out, 4), 20925u);
  zr_plk_clear_action(0, PL_ACT_GET_PROTOCOL_VERSION);
  EXPECT_EQ(plAction(itf, PL_ACT_GET_PROTOCOL_VERSION, &out, 4), 0u);
  for (auto* f : {+[] { return plConfig(0, nullptr, 0); }, +[] { return plCEDelete(1); },
                  +[] { return plAcycClose(1); }, +[] { return plAcycInvite(1, 1); }})
    EXPECT_EQ(f(), PL_ERR_NOT_AVAILABLE);
}

TEST_F(Plk, DeclaredDevicesAndDataPointsAnswerByName) {
  auto addr = [](const char* n) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(n)); };
  uint32_t dev[2] = {addr("IO7"), 0};
  EXPECT_EQ(plAction(0, PL_ACT_DEV_TO_BUS_NR, dev, 8), PL_ERR_NAME) << "not declared";
  EXPECT_EQ(zr_plk_add_device("IO7", 9), PL_ERR_PARAM) << "no such bus";
  ASSERT_EQ(zr_plk_add_device("IO7", 3), 0u);
  EXPECT_EQ(plAction(0, PL_ACT_DEV_TO_BUS_NR, dev, 8), 0u);
  EXPECT_EQ(dev[1], 3u);
  const ZR_PLK_DATAPOINT dp{"IO7", "Counter", 1, 96, 32, 7, 11};
  ASSERT_EQ(zr_plk_add_datapoint(&dp), 0u);
  uint32_t q[9] = {addr("IO7"), addr("Counter")};
  ASSERT_EQ(plAction(0, PL_ACT_DATAPOINT_INFO, q, sizeof q), 0u);
  EXPECT_EQ(q[2], 1u);
  EXPECT_EQ(q[3], 96u);
  EXPECT_EQ(q[4], 32u);
  EXPECT_EQ(q[5], 7u) << "station";
  EXPECT_EQ(q[6], 11u) << "data-type code";
  uint32_t other[9] = {addr("IO7"), addr("Stamp")};
  EXPECT_EQ(plAction(0, PL_ACT_DATAPOINT_INFO, other, sizeof other), PL_ERR_NO_MAPPING);
  const uint32_t set[9] = {0, 0, 2, 512, 512};
  zr_plk_set_action(0, PL_ACT_DATAPOINT_INFO, 0, set, sizeof set);
  ASSERT_EQ(plAction(0, PL_ACT_DATAPOINT_INFO, q, sizeof q), 0u);
  EXPECT_EQ(q[3], 512u) << "a set answer takes precedence";
}

TEST_F(Plk, AcyclicChannelNamesAndModes) {
  struct Case { const char* dev; UDINT mode; UINT status; };
  for (Case k : {Case{"PL3/1/253", 2, 0}, Case{"PL3/1/253", 66, 0}, Case{"PL3/1/253", 1, PL_ERR_PARAM},
                 Case{"PL3/255/253", 1, 0}, Case{"PL3/255/253", 17, 0}, Case{"PL3/255/253", 2, PL_ERR_PARAM},
                 Case{"PL3/255/252", 1, 0}, Case{"PL3/252/252", 1, 0}, Case{"PL3/7/253", 2, PL_ERR_NAME},
                 Case{"PL9/1/253", 2, PL_ERR_NAME}, Case{"PL3/1/254", 2, PL_ERR_NAME}, Case{"IF3", 2, PL_ERR_NAME}}) {
    UDINT h = 77;
    EXPECT_EQ(plAcycOpen(k.dev, k.mode, &h), k.status) << k.dev << " " << k.mode;
    EXPECT_EQ(h != 0, k.status == 0) << k.dev;
  }
  zr_plk_refuse_open("PL3/255/253", 20999);
  UDINT h = 0;
  EXPECT_EQ(plAcycOpen("PL3/255/253", 1, &h), 20999u);
}

TEST_F(Plk, DriveAnswersAcyclicRequestsAfterItsLatency) {
  const UDINT h = handle("PL3/1/253", 2);
  zr_drive_set_latency(3, 1, 2'000, 0);
  const uint8_t wr[6] = {5, 0x01, 110 & 0xFF, 0, 0x34, 0x12};  // write 0x1234 to ParID 110
  UDINT sent = 0;
  ASSERT_EQ(plAcycWrite(h, wr, sizeof wr, &sent), 0u);
  EXPECT_EQ(sent, 6u);
  uint8_t ans[16] = {};
  UDINT got = 0;
  EXPECT_EQ(plAcycRead(h, ans, sizeof ans, &got), PL_ERR_NO_DATA);
  zr_clock_advance_us(2'000);
  ASSERT_EQ(plAcycRead(h, ans, sizeof ans, &got), 0u);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(ans[0], 5u);     // same sequence
  EXPECT_EQ(ans[1], 0x01u);  // same service byte
  uint16_t stored = 0;
  zr_drive_store_get(3, 1, 0, 110, &stored, 2);
  EXPECT_EQ(stored, 0x1234u);
  // A read of an unknown ParID on channel 1 answers error 1; a forced error wins.
  const uint8_t rd[4] = {6, 0x10, 0x39, 0x05};  // ParID 1337
  plAcycWrite(h, rd, 4, &sent);
  zr_clock_advance_us(2'000);
  ASSERT_EQ(plAcycRead(h, ans, sizeof ans, &got), 0u);
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(ans[2], 0xFFu);
  EXPECT_EQ(ans[4], 1u);
  // Loss of a request and of an answer: nothing comes back, both are in the log.
  zr_drive_lose(3, 1, ZR_DRIVE_LOSE_REQUEST, 1);
  zr_drive_lose(3, 1, ZR_DRIVE_LOSE_ANSWER, 1);
  plAcycWrite(h, rd, 4, &sent);
  plAcycWrite(h, rd, 4, &sent);
  zr_clock_advance_us(10'000);
  EXPECT_EQ(plAcycRead(h, ans, sizeof ans, &got), PL_ERR_NO_DATA);
  EXPECT_EQ(zr_drive_log_count(3, 1), 4u);
  ZR_DRIVE_LOG e{};
  ASSERT_TRUE(zr_drive_log_get(3, 1, 1, &e));
  EXPECT_EQ(e.transport, ZR_DRIVE_ACYCLIC);
  EXPECT_EQ(e.channel, 1u);
  EXPECT_EQ(e.par_id, 1337u);
}

TEST_F(Plk, BroadcastAndErrorOutputFramesAreRecorded) {
  const UDINT b = handle("PL3/255/253", 1), e = handle("PL3/255/252", 1);
  const uint8_t f1[8] = {1, 1, 2, 3, 4, 5, 6, 7}, f2[12] = {9};
  UDINT sent = 0;
  plAcycWrite(b, f1, sizeof f1, &sent);
  plAcycWrite(e, f2, sizeof f2, &sent);
  EXPECT_EQ(zr_plk_frame_count(3, ZR_PLK_BROADCAST), 1u);
  EXPECT_EQ(zr_plk_frame_count(3, ZR_PLK_ERROR_OUT), 1u);
  uint8_t got[8] = {};
  EXPECT_EQ(zr_plk_frame(3, ZR_PLK_BROADCAST, 0, got, sizeof got), 8u);
  EXPECT_EQ(std::memcmp(got, f1, 8), 0);
  UDINT n = 0;
  EXPECT_EQ(plAcycRead(b, got, sizeof got, &n), PL_ERR_NO_DATA);
}

// A request written in cycle n reaches the drive at n's end; its answer is read in n + 1
// (and in n + 1 + latency with a latency in cycles). NETTIME follows the node's frames.
TEST_F(Plk, CyclicEntriesCarryARequestToTheDriveAndItsAnswerBack) {
  uint8_t req[12] = {}, resp[12] = {};
  uint32_t nettime = 0, systime = 0;
  UDINT h = 0;
  ASSERT_EQ(plCECreate("%QBPL3.1.32:SINT[12]", req, 2, &h), 0u);  // channel 1
  ASSERT_EQ(plCECreate("%IBPL3.1.76:SINT[12]", resp, 2, &h), 0u);
  ASSERT_EQ(plCECreate("%IDPL3.1.NETTIME", &nettime, 2, &h), 0u);
  ASSERT_EQ(plCECreate("%ID.SYSTIME", &systime, 2, &h), 0u);
  for (const char* bad : {"%QBPL3.9.0:SINT[12]", "%QBPL3.1.250:SINT[12]", "%XBPL3.1.0:SINT[4]", "%IDPL3.1.NET"})
    EXPECT_NE(plCECreate(bad, req, 2, &h), 0u) << bad;
  EXPECT_EQ(plCECreate("%ID.SYSTIME", &systime, 9, &h), PL_ERR_PARAM);
  EXPECT_EQ(zr_plk_entry_count(), 4u);
  const uint32_t v = 0xBEEF;
  zr_drive_store_put(3, 1, 1, 1052, &v, 4);

  struct Task { uint8_t* req; uint8_t* resp; int cycle = 0; int answered_in = -1; uint32_t nettime_seen[4] = {}; uint32_t* nt; };
  Task t{req, resp, 0, -1, {}, &nettime};
  RTK_HANDLE task = 0;
  ASSERT_EQ(RtkCreateTask("cyc", 200, 8192, [](void* a) {
    auto* k = static_cast<Task*>(a);
    for (;;) {
      UDINT ev;
      RtkWaitTaskEvents(1, RTK_WAIT_FOREVER, &ev);
      ++k->cycle;
      if (k->cycle <= 4) k->nettime_seen[k->cycle - 1] = *k->nt;
      if (k->cycle == 1) {
        const uint8_t r[12] = {0x1C, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};  // read 1052, sequence 1
        std::memcpy(k->req, r, 12);
      } else if (k->answered_in < 0 && k->resp[11] == 1) {
        k->answered_in = k->cycle;
      }
    }
  }, &t, &task), RTK_OK);
  UINT prio;
  ASSERT_NE(SubscribeTaskclassZrEvent(2, 1, task, 0, &prio), 0u);
  for (int i = 0; i < 4; ++i) zr_taskclass_step(2);
  EXPECT_EQ(t.answered_in, 2);
  uint32_t got = 0;
  std::memcpy(&got, resp + 2, 4);
  EXPECT_EQ(got, v);
  EXPECT_EQ(t.nettime_seen[0], 0u);
  EXPECT_NE(t.nettime_seen[1], t.nettime_seen[2]);  // a new frame every cycle
  EXPECT_EQ(systime, 60'000u);                      // the fourth cycle's start
  EXPECT_EQ(zr_drive_log_count(3, 1), 1u);         // the unchanged sequence is not taken again
  ZR_DRIVE_LOG e{};
  zr_drive_log_get(3, 1, 0, &e);
  EXPECT_EQ(e.transport, ZR_DRIVE_CYCLIC);
  EXPECT_EQ(e.channel, 1u);
}

TEST_F(Plk, DispatcherOnItsOwnAnswersBothTransportsOrDrops) {
  uint8_t ans[260] = {};
  UDINT n = 0;
  const uint8_t short_frame[3] = {1, 0, 0};
  EXPECT_FALSE(zr_drive_dispatch_acyclic(3, 1, short_frame, 3, ans, sizeof ans, &n));
  const uint8_t rd[4] = {9, 0x00, 0x1C, 0x04};
  EXPECT_TRUE(zr_drive_dispatch_acyclic(3, 1, rd, 4, ans, sizeof ans, &n));
  EXPECT_EQ(n, 8u);
  const uint8_t cyc[12] = {0x6E, 0, 1, 2, 0, 0, 0, 0, 0, 0, 1, 4};  // write ParID 110
  uint8_t out[12] = {};
  EXPECT_TRUE(zr_drive_dispatch_cyclic(3, 1, 0, cyc, out));
  EXPECT_EQ(out[0], 0x6Eu);
  EXPECT_EQ(out[11], 4u);
  EXPECT_FALSE(zr_drive_dispatch_cyclic(3, 1, 0, cyc, out));  // same sequence again
  EXPECT_FALSE(zr_drive_dispatch_cyclic(3, 1, 5, cyc, out));  // no such channel
  EXPECT_FALSE(zr_drive_dispatch_acyclic(3, 9, rd, 4, ans, sizeof ans, &n));
}

// The behaviour is replaceable at run time: the node's dispatcher calls the new one.
UINT echo_read(void*, zr_drive_node_view*, USINT ch, UINT id, USINT* data, UINT* len, UDINT*) {
  data[0] = ch;
  data[1] = static_cast<USINT>(id);
  *len = 2;
  return 0;
}
UINT refuse_write(void*, zr_drive_node_view*, USINT, UINT, const USINT*, UINT, UDINT* info) {
  *info = 77;
  return 5;
}

TEST_F(Plk, ABehaviourRegisteredAtRunTimeServesTheRequests) {
  const ZR_DRIVE_BEHAVIOUR b{&echo_read, &refuse_write, nullptr, nullptr};
  ASSERT_EQ(zr_drive_set_behaviour(3, 1, &b), 0u);
  uint8_t ans[16] = {};
  UDINT n = 0;
  const uint8_t rd[4] = {1, 0x20, 42, 0};
  ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, rd, 4, ans, sizeof ans, &n));
  EXPECT_EQ(n, 6u);
  EXPECT_EQ(ans[4], 2u);
  EXPECT_EQ(ans[5], 42u);
  const uint8_t wr[6] = {2, 0x01, 42, 0, 1, 1};
  ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, wr, 6, ans, sizeof ans, &n));
  EXPECT_EQ(ans[4], 5u);
  EXPECT_EQ(ans[6], 77u);
  ASSERT_EQ(zr_drive_set_behaviour(3, 1, nullptr), 0u);  // back to the store
  ASSERT_TRUE(zr_drive_dispatch_acyclic(3, 1, rd, 4, ans, sizeof ans, &n));
  EXPECT_EQ(ans[2], 0xFFu);  // ParID 42 is not in the store
}
}  // namespace
