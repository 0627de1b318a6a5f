// The REAL inputs of the automat parameter blocks that go to the drive as REALs (rule V:
// the maximum master speed, the compensation speeds and accelerations, the jolt time)
// against values that are not numbers or not finite, on the hand-wired channel (the
// cam-in rig): one table over MC_KV_InitAutPar, MC_KV_InitAutState and MC_KV_InitAutData.
// A refused row ends in 29217 and hands no list over (a NaN maximum master speed takes
// no floor of 1.0); the sound row hands its list over and is done.
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>
#include "mc_cam_in_rig.hpp"
#include "orv10/mc/mc_camaut.h"

namespace {

using mctest::CamInRig;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

enum class Blk { Par, State, Data };
enum class Val { NaN, PlusInf, MinusInf, Sound };

struct Row {
  Blk blk;
  const char* input;
  Val val;
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.input; }

float value_of(Val v, float sound) {
  switch (v) {
    case Val::NaN: return kNaN;
    case Val::PlusInf: return kInf;
    case Val::MinusInf: return -kInf;
    case Val::Sound: break;
  }
  return sound;
}

// Sets the named compensation limit of a state (or of the block's own inputs).
template <class T>
void set_limit(T& s, const std::string& in, float v) {
  if (in == "MinSlaveCompVelocity") s.MinSlaveCompVelocity = v;
  if (in == "MaxSlaveCompVelocity") s.MaxSlaveCompVelocity = v;
  if (in == "MaxSlaveCompAccel1") s.MaxSlaveCompAccel1 = v;
  if (in == "MaxSlaveCompAccel2") s.MaxSlaveCompAccel2 = v;
  if (in == "SlaveCompJoltTime") s.SlaveCompJoltTime = v;
}

class McAutNonFinite : public ::testing::TestWithParam<Row> {
 protected:
  struct Outcome {
    uint16_t error = 0;
    bool done = false;
    size_t lists = 0;
  };
  // Calls the block until it is done or fails, accepting every list it hands over.
  template <class T, class F>
  Outcome run(T& fb, F block, int* state = nullptr, int handed_state = -1) {
    Outcome o;
    fb.Execute = 1;
    bool taken = false;
    for (int i = 0; i < 200 && !fb.Done && !fb.Error; ++i) {
      block(&fb);
      // MC_KV_InitAutData: every call that ends in its hand-over state handed a list over
      const bool handed = state ? *state == handed_state : r.list_in_flight() && r.rig.list().hdr.length;
      if (handed && (state || !taken)) {
        ++o.lists;
        r.accept();
        taken = true;
      }
      if (!handed) taken = false;
    }
    o.error = fb.Error ? fb.ErrorID : 0;
    o.done = fb.Done;
    return o;
  }
  CamInRig r;
};

TEST_P(McAutNonFinite, RuleVInputsNonFinite) {
  const Row& row = GetParam();
  const std::string in = row.input;
  Outcome out;
  switch (row.blk) {
    case Blk::Par: {
      MC_KV_InitAutPar_typ fb{};
      fb.Master = r.master();
      fb.Slave = r.slave();
      fb.StartPosition = 100.0f;
      fb.StartInterval = 360.0f;
      fb.MaxMasterVelocity = value_of(row.val, 50.0f);
      out = run(fb, MC_KV_InitAutPar);
      break;
    }
    case Blk::State: {
      MC_KV_InitAutState_typ fb{};
      fb.Master = r.master();
      fb.Slave = r.slave();
      fb.StateIndex = 2;
      fb.CamIndex = 1;
      fb.CompMode = 1;
      fb.CompLimits = 1;
      fb.MasterCompDistance = 90.0f;
      fb.SlaveCompDistance = 20.0f;
      fb.MaxSlaveCompDistance = 100.0f;
      fb.MaxSlaveCompVelocity = 50.0f;
      fb.MaxSlaveCompAccel1 = fb.MaxSlaveCompAccel2 = 500.0f;
      set_limit(fb, in, value_of(row.val, 5.0f));
      out = run(fb, MC_KV_InitAutState);
      break;
    }
    case Blk::Data: {
      CamAutomatData_typ d{};
      d.Common.Master = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r.master()));
      d.Common.StartPosition = 10.0f;
      d.Common.StartInterval = 360.0f;
      d.Common.MaxMasterVelocity = in == "MaxMasterVelocity" ? value_of(row.val, 100.0f) : 100.0f;
      d.State[0].Event[0] = {10, 0, {0, 0}, 0, 3, {0, 0, 0}};
      d.State[3].CamIndex = 2;
      d.State[3].MasterFactor = 360000;
      d.State[3].SlaveFactor = 100000;
      d.State[3].CompMode = 1;
      d.State[3].MasterCompDistance = 90.0f;
      d.State[3].SlaveCompDistance = 20.0f;
      d.State[3].CompLimits = 1;
      d.State[3].MaxSlaveCompDistance = 100.0f;
      d.State[3].MaxSlaveCompVelocity = 50.0f;
      d.State[3].MaxSlaveCompAccel1 = d.State[3].MaxSlaveCompAccel2 = 500.0f;
      if (in != "MaxMasterVelocity") set_limit(d.State[3], in, value_of(row.val, 5.0f));
      MC_KV_InitAutData_typ fb{};
      fb.Axis = r.slave();
      fb.StateIndex = 255;
      fb.EventIndex = 255;
      fb.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&d));
      r.slave_obj()->automatFbId = 9;  // after MC_KV_InitAutPar: no reset list first
      int state = 0;
      out = run(fb, [&](MC_KV_InitAutData_typ* b) {
        MC_KV_InitAutData(b);
        state = b->State;
      }, &state, 35);
      break;
    }
  }
  if (row.val == Val::Sound) {
    EXPECT_EQ(out.error, 0u);
    EXPECT_TRUE(out.done) << out.lists;
    EXPECT_GE(out.lists, 1u);
  } else {
    EXPECT_EQ(out.error, 29217u);
    EXPECT_EQ(out.lists, 0u) << "nothing handed to the drive";
  }
}

std::vector<Row> rows() {
  const struct {
    Blk blk;
    const char* input;
  } inputs[] = {
      {Blk::Par, "MaxMasterVelocity"},
      {Blk::State, "MinSlaveCompVelocity"},
      {Blk::State, "MaxSlaveCompVelocity"},
      {Blk::State, "MaxSlaveCompAccel1"},
      {Blk::State, "MaxSlaveCompAccel2"},
      {Blk::State, "SlaveCompJoltTime"},
      {Blk::Data, "MaxMasterVelocity"},
      {Blk::Data, "MinSlaveCompVelocity"},
      {Blk::Data, "MaxSlaveCompVelocity"},
      {Blk::Data, "MaxSlaveCompAccel1"},
      {Blk::Data, "MaxSlaveCompAccel2"},
      {Blk::Data, "SlaveCompJoltTime"},
  };
  std::vector<Row> v;
  for (const auto& i : inputs)
    for (Val x : {Val::NaN, Val::PlusInf, Val::MinusInf, Val::Sound}) v.push_back({i.blk, i.input, x});
  return v;
}

std::string rowName(const ::testing::TestParamInfo<Row>& p) {
  static const char* blks[] = {"InitAutPar", "InitAutState", "InitAutData"};
  static const char* vals[] = {"NaN", "PlusInf", "MinusInf", "Sound"};
  return std::string(blks[static_cast<int>(p.param.blk)]) + "_" + p.param.input + "_" +
         vals[static_cast<int>(p.param.val)];
}

INSTANTIATE_TEST_SUITE_P(Table, McAutNonFinite, ::testing::ValuesIn(rows()), rowName);

}  // namespace
