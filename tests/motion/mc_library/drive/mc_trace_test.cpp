// The parameter-trace blocks on trace objects wired by hand (the multi-axis trace object
// and the service area's trace locks, an action entry that records the commands): a
// start ends on the trace's state, a start the drives refuse reports the object's error
// record, a stop takes no lock, pending errors are acknowledged before a command, a load
// waits for no running trace.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "../core/mc_axis_rig.hpp"
#include "mc_drive_fields.h"
#include "mc_trace_obj.h"
#include "orv10/mc/mc_drive.h"

namespace {

class McTraceObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    for (NC_OBJ_ELE* e : {&ngEle, &mtEle}) {
      e->self = e;
      e->mark = NC_ELE_MARK;
      e->module = &rig.mod;
    }
    NC_OBJ_ELE* p = &ngEle;
    std::memcpy(ng.data(), &p, sizeof p);
    p = &mtEle;
    std::memcpy(mt.data(), &p, sizeof p);
    rig.mclist()->pNetGlobal = ng.data();
    rig.mclist()->pMultiAxTrace = mt.data();
    rig.mclist()->pServiceArea = svc;
  }
  uint8_t parLock() const { return svc[MC_SVC_PAR_TRACE_LOCK]; }
  mctest::AxisRig rig{0};
  std::vector<uint8_t> ng = std::vector<uint8_t>(NC_NET_GLOBAL_SIZE);
  std::vector<uint8_t> mt = std::vector<uint8_t>(NC_MULTI_TRACE_SIZE);
  uint8_t svc[16] = {};
  NC_OBJ_ELE ngEle{}, mtEle{};
};

TEST_F(McTraceObjects, StartEndsOnTheTraceState) {
  MC_KV_ParTrace_typ b{};
  b.Command = 260;
  b.Configuration.Trace.SamplingTime = 0.002f;
  b.Configuration.Trace.Channel[3].ID = 111;
  b.Execute = 1;
  MC_KV_ParTrace(&b);
  ASSERT_EQ(b.state, 30u);
  ASSERT_EQ(rig.calls.size(), 2u);
  EXPECT_EQ(rig.calls[0].subject, 1u) << "the object's errors acknowledged first";
  EXPECT_EQ(rig.calls[0].action, 257u);
  EXPECT_EQ(rig.calls[0].fb, 0u);
  EXPECT_EQ(rig.calls[1].subject, 304u);
  EXPECT_EQ(rig.calls[1].action, 260u);
  EXPECT_EQ(rig.calls[1].fb, mcFB_KV_PAR_TRACE);
  EXPECT_EQ(std::memcmp(mt.data() + MC_MT_CONFIG, &b.Configuration.Trace, 832), 0)
      << "the configuration is in the object before the start";
  EXPECT_EQ(parLock(), 1u);
  mt[MC_MT_STATE] = 20;  // start requested
  MC_KV_ParTrace(&b);
  EXPECT_TRUE(b.Busy);
  mt[MC_MT_STATE] = 3;
  MC_KV_ParTrace(&b);
  EXPECT_TRUE(b.Done);
  EXPECT_EQ(parLock(), 0u);
}

TEST_F(McTraceObjects, AStartTheDrivesRefuseReportsTheObjectsError) {
  MC_KV_ParTrace_typ b{};
  b.Command = 260;
  b.Execute = 1;
  MC_KV_ParTrace(&b);
  ErrorRecord e{0, 32260, 4};
  std::memcpy(mt.data() + MC_MT_ERR + 4, &e, sizeof e);
  mt[MC_MT_STATE] = 0;
  MC_KV_ParTrace(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29217u);
  EXPECT_EQ(b.ErrorRecord.Number, 32260u);
  EXPECT_EQ(b.ErrorRecord.Info, 4u);
  EXPECT_EQ(b.ErrorRecord.Type, 0u);
  EXPECT_EQ(parLock(), 0u);
}

TEST_F(McTraceObjects, StopTakesNoLockAndEndsOnceTheDrivesStopped) {
  mt[MC_MT_STATE] = 5;
  MC_KV_ParTrace_typ b{};
  b.Command = 261;
  b.Execute = 1;
  MC_KV_ParTrace(&b);
  EXPECT_EQ(b.state, 30u);
  EXPECT_EQ(parLock(), 0u);
  MC_KV_ParTrace(&b);
  EXPECT_FALSE(b.Done);
  mt[MC_MT_STATE] = 1;
  MC_KV_ParTrace(&b);
  EXPECT_TRUE(b.Done);
}

// Pending errors are acknowledged (1/257) until the object's counts are clear; a busy
// manager is asked again; a refusal is 29217 with the lock free.
TEST_F(McTraceObjects, ErrorsAcknowledgedBusyRetriedRefusalEnds) {
  mt[MC_MT_ERR] = 1;
  MC_KV_ParTrace_typ b{};
  b.Command = 341;
  b.Execute = 1;
  MC_KV_ParTrace(&b);
  MC_KV_ParTrace(&b);
  EXPECT_EQ(b.state, 10u);
  ASSERT_EQ(rig.calls.size(), 2u);
  EXPECT_EQ(rig.calls[1].subject, 1u);
  EXPECT_EQ(rig.calls[1].action, 257u);
  mt[MC_MT_ERR] = 0;
  rig.action_result = 1;
  MC_KV_ParTrace(&b);
  EXPECT_EQ(b.state, 20u) << "busy: asked again";
  EXPECT_EQ(parLock(), 0u);
  rig.action_result = 0;
  MC_KV_ParTrace(&b);
  EXPECT_EQ(b.state, 30u);
  EXPECT_EQ(rig.calls.back().subject, 304u);
  EXPECT_EQ(rig.calls.back().action, 341u);
  mt[MC_MT_SAVE + MC_TS_DONE] = 1;
  MC_KV_ParTrace(&b);
  EXPECT_TRUE(b.Done);
  EXPECT_EQ(parLock(), 0u);

  MC_KV_ParTrace_typ r{};
  r.Command = 261;
  r.Execute = 1;
  rig.action_result = 32049;
  MC_KV_ParTrace(&r);
  EXPECT_EQ(r.ErrorID, 29217u);
  EXPECT_EQ(parLock(), 0u);
}

// A load waits for no running trace (21, a loaded configuration, is allowed).
TEST_F(McTraceObjects, LoadRefusedWhileATraceRuns) {
  MC_TRACE_CONFIG_RECORD_typ rec{};
  for (uint8_t s : {5, 21}) {
    mt[MC_MT_STATE] = s;
    MC_KV_ParTraceConfig_typ b{};
    b.Command = 276;
    b.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&rec));
    b.Execute = 1;
    MC_KV_ParTraceConfig(&b);
    if (s == 5) {
      EXPECT_EQ(b.ErrorID, 29282u);
    } else {
      EXPECT_EQ(b.state, 30u);
      EXPECT_EQ(rig.calls.back().subject, 305u);
      EXPECT_EQ(rig.calls.back().action, 276u);
    }
    EXPECT_EQ(parLock(), s == 21 ? 1u : 0u);
  }
}

// A library started without its trace objects: each of the five blocks ends in 29490 and
// sends nothing; the status blocks report neither Valid nor a running trace.
TEST_F(McTraceObjects, WithoutTheTraceObjectsEveryBlockIs29490) {
  rig.mclist()->pNetGlobal = nullptr;
  rig.mclist()->pMultiAxTrace = nullptr;
  MC_TRACE_CONFIG_RECORD_typ rec{};
  struct Row {
    const char* name;
    uint16_t (*run)(MC_TRACE_CONFIG_RECORD_typ*);
  };
  static const Row rows[] = {
      {"net trace start",
       [](MC_TRACE_CONFIG_RECORD_typ*) {
         MC_KV_NetTrace_typ b{};
         b.Command = 258;
         b.Execute = 1;
         MC_KV_NetTrace(&b);
         return b.Error ? b.ErrorID : uint16_t{0};
       }},
      {"net trace status",
       [](MC_TRACE_CONFIG_RECORD_typ*) {
         MC_KV_ReadNetTraceStatus_typ b{};
         b.Enable = 1;
         MC_KV_ReadNetTraceStatus(&b);
         MC_KV_ReadNetTraceStatus(&b);
         EXPECT_FALSE(b.Valid);
         EXPECT_EQ(b.Running, 0u);
         return b.Error ? b.ErrorID : uint16_t{0};
       }},
      {"parameter trace start",
       [](MC_TRACE_CONFIG_RECORD_typ*) {
         MC_KV_ParTrace_typ b{};
         b.Command = 260;
         b.Execute = 1;
         MC_KV_ParTrace(&b);
         return b.Error ? b.ErrorID : uint16_t{0};
       }},
      {"configuration load",
       [](MC_TRACE_CONFIG_RECORD_typ* r) {
         MC_KV_ParTraceConfig_typ b{};
         b.Command = 276;
         b.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r));
         b.Execute = 1;
         MC_KV_ParTraceConfig(&b);
         return b.Error ? b.ErrorID : uint16_t{0};
       }},
      {"parameter trace status",
       [](MC_TRACE_CONFIG_RECORD_typ*) {
         MC_KV_ReadParTraceStatus_typ b{};
         b.Enable = 1;
         MC_KV_ReadParTraceStatus(&b);
         MC_KV_ReadParTraceStatus(&b);
         EXPECT_FALSE(b.Valid);
         return b.Error ? b.ErrorID : uint16_t{0};
       }},
  };
  for (const Row& row : rows) {
    const size_t before = rig.calls.size();
    EXPECT_EQ(row.run(&rec), 29490u) << row.name;
    EXPECT_EQ(rig.calls.size(), before) << row.name << ": nothing sent";
    EXPECT_EQ(parLock(), 0u) << row.name;
    EXPECT_EQ(svc[MC_SVC_NET_TRACE_LOCK], 0u) << row.name;
  }
}

}  // namespace
