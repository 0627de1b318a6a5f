// The command path on axes wired by hand: the action entry of the NC object, parameter
// lists that take only changed values and refuse to overflow, the block error reports,
// the network watch, the error class, the deceleration limit and scaling to drive units.
#include <gtest/gtest.h>
#include "mc_axis_rig.hpp"
#include "mc_command.h"
#include "orv10/mc/mc_errors.h"
#include <cmath>
#include <limits>
#include <vector>

namespace {

using mctest::AxisRig;

// The rig's action entry logs each call and answers with action_result. A busy element, a missing
// entry and an invalid object are refused before the entry is reached, so the log ends with two
// calls: the accepted one and the one refused with 10723.
TEST(McParListAction, McNcactionAnswersForTheElement) {
  AxisRig rig(1);
  ORV10AXIS_typ* x = rig.ax(0);
  rig.action_result = 0;
  EXPECT_EQ(McNcaction(x, 567, 512, 15), 0u);
  ASSERT_EQ(rig.calls.size(), 1u);
  EXPECT_EQ(rig.calls[0].ele, &rig.axes[0].ele);
  EXPECT_EQ(rig.calls[0].subject, 567u);
  EXPECT_EQ(rig.calls[0].action, 512u);
  EXPECT_EQ(rig.calls[0].fb, 15u);
  rig.axes[0].ele.busy = 1;
  EXPECT_EQ(McNcaction(x, 567, 512, 15), mcNC_BUSY);
  rig.axes[0].ele.busy = 0;
  rig.action_result = 10723;
  EXPECT_EQ(McNcaction(x, 567, 999, 15), 10723u) << "the NC manager's refusal";
  rig.mod.action_slot = nullptr;
  EXPECT_EQ(McNcaction(x, 567, 512, 15), mcNC_NO_ACTION_ENTRY);
  // action_slot is still null here, so this answer also shows that the object is checked before
  // the entry.
  rig.axes[0].ele.self = nullptr;
  EXPECT_EQ(McNcaction(x, 567, 512, 15), mcNC_INVALID_OBJECT);
  EXPECT_EQ(rig.calls.size(), 2u);
}

TEST(McParList, OnlyChangedValuesAreEnteredAndTheListIsHandedOver) {
  AxisRig rig(1);
  ORV10AXIS_typ* x = rig.ax(0);
  uint32_t shadow32 = 5;
  uint16_t shadow16 = 7;
  uint8_t shadow8 = 1;
  uint8_t shadow6[6] = {1, 2, 3, 4, 5, 6};
  uint16_t n = 0;
  const uint32_t same32 = 5, new32 = 6;
  const uint16_t same16 = 7;
  const uint8_t new8 = 2;
  uint8_t six[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(enterNewParamValueToParList(x, &n, &same32, &shadow32, 4, 119), 0);
  EXPECT_EQ(enterNewParamValueToParList(x, &n, &same16, &shadow16, 2, 120), 0);
  EXPECT_EQ(enterNewParamValueToParList(x, &n, six, shadow6, 6, 121), 0);
  EXPECT_EQ(n, 0u) << "nothing changed";
  EXPECT_EQ(enterNewParamValueToParList(x, &n, &new32, &shadow32, 4, 119), 1);
  EXPECT_EQ(enterNewParamValueToParList(x, &n, &new8, &shadow8, 1, 98), 1);
  six[5] = 9;
  EXPECT_EQ(enterNewParamValueToParList(x, &n, six, shadow6, 6, 121), 1);
  // The last argument overrides the comparison: 7 equals its shadow and is still entered, as the
  // fourth entry after 119, 98 and 121.
  EXPECT_EQ(enterNewParamValueToParListForce(x, &n, &same16, &shadow16, 2, 120, 1), 1) << "forced";
  EXPECT_EQ(shadow32, 5u) << "the shadow is the NC manager's to update";
  ASSERT_EQ(n, 4u);
  const MC_PAR_LIST& l = rig.obj(0)->parList;
  EXPECT_EQ(l.entry[0].ParID, 119u);
  EXPECT_EQ(l.entry[0].pShadow, &shadow32);
  EXPECT_EQ(l.entry[0].ValueLength, 4u);
  EXPECT_EQ(l.entry[2].Value[5], 9u);
  EXPECT_EQ(McParListHandOver(x, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, 15), 0u);
  EXPECT_EQ(l.hdr.length, 80u);
  EXPECT_EQ(l.hdr.pEntries, &l.entry[0]);
  EXPECT_EQ(l.hdr.listMode, MC_LIST_MODE_PAR);
  EXPECT_EQ(l.hdr.entryFormat, 255u);
  // McNcaction takes numbers but no list, so this pointer is what leads from the axis to the
  // entries.
  EXPECT_EQ(x->par_pointer, &l.hdr) << "the axis's parameter pointer names the list";
  ASSERT_EQ(rig.calls.size(), 1u);
  EXPECT_EQ(rig.calls[0].subject, 567u);
  EXPECT_EQ(rig.calls[0].action, 512u);
}

TEST(McParList, AFullListIsMarkedAndItsHandOverRefusedWith29230) {
  AxisRig rig(1);
  ORV10AXIS_typ* x = rig.ax(0);
  MC_OBJ* o = rig.obj(0);
  // The shadows are 0 and the values start at 1, so each value counts as changed and a refusal can
  // only mean a full list.
  std::vector<uint32_t> shadows(216, 0);
  uint16_t n = 0;
  int added = 0;
  for (uint32_t i = 0; i < 216; ++i) {
    const uint32_t v = i + 1;
    added += enterNewParamValueToParList(x, &n, &v, &shadows[i], 4, static_cast<uint16_t>(1000 + i));
  }
  EXPECT_EQ(added, 134);
  EXPECT_EQ(n, 134u);
  EXPECT_EQ(o->parList.entry[133].ParID, 1133u);
  EXPECT_EQ(o->parListLock.lock, 0u) << "nothing written past the last entry";
  EXPECT_EQ(o->initDoneFlag, 0u);
  // n is 134, a valid count, so the refusal comes from a mark that the failed entries left outside
  // n. A caller that ignores the 0 from a single entry is still kept from sending an incomplete
  // list.
  EXPECT_EQ(McParListHandOver(x, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, 11), mcERR_PAR_LIST_OVERFLOW);
  EXPECT_TRUE(rig.calls.empty()) << "no partial list reaches the drive";
  uint16_t m = 0;
  // The first byte differs from its shadow, so only the length can refuse this value. It sets the
  // same mark as a full list, and the refused hand-over uses the mark up, which is why the empty
  // one after it returns 0.
  const uint8_t nine[9] = {1};
  uint8_t shadow9[9] = {};
  EXPECT_EQ(enterNewParamValueToParList(x, &m, nine, shadow9, 9, 5), 0) << "a value longer than the field";
  EXPECT_EQ(McParListHandOver(x, m, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, 11), mcERR_PAR_LIST_OVERFLOW);
  EXPECT_EQ(McParListHandOver(x, 0, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, 11), 0u)
      << "the next list starts unmarked";
}

// Either transferred or rejected ends a list, so a refused list does not block the next one. The
// setup semaphore outranks both: with rejected still set, a held semaphore turns the answer back
// to 0.
TEST(McParList, ListIsFreeOnceTheLastEndedAndNoSetupHoldsIt) {
  AxisRig rig(1);
  MC_OBJ* o = rig.obj(0);
  EXPECT_EQ(McParListFree(o), 1) << "the initialisation leaves it transferred";
  o->parList.hdr.transferred = 0;
  EXPECT_EQ(McParListFree(o), 0);
  o->parList.hdr.rejected = 1;
  EXPECT_EQ(McParListFree(o), 1);
  o->setupSema.lock = 1;
  EXPECT_EQ(McParListFree(o), 0);
}

TEST(McParListReport, ErrorGoesIntoTheObjectsQueueAndTheTrace) {
  AxisRig rig(1);
  struct Rec { void* axis; ErrorRecord r; };
  // The hooks are plain function pointers, and a lambda converts to one only without captures, so
  // the records must be static to be reachable. Statics outlive a run of the test, hence the
  // clearing first.
  static std::vector<Rec> errs;
  static std::vector<std::vector<unsigned>> traces;
  errs.clear();
  traces.clear();
  writeNetTraceInfo((46u << 16) | MC_EVENT_ERROR, rig.ax(0), 29206);  // not bound: nothing
  p_EnterErrorRecord = [](MC_NC_LIST*, void* axis, const ErrorRecord* r) -> unsigned short {
    errs.push_back({axis, *r});
    return 0;
  };
  p_NetTraceInfo_MC_FB = [](MC_NC_LIST*, void* axis, unsigned short kind, unsigned short ev, unsigned short v1,
                            unsigned short v2, unsigned short v3) {
    traces.push_back({static_cast<unsigned>(reinterpret_cast<uintptr_t>(axis)), kind, ev, v1, v2, v3});
  };
  ncNET_GLOBAL ng{};
  rig.mclist()->pNetGlobal = &ng;
  writeNetTraceInfo((46u << 16) | MC_EVENT_ERROR, nullptr, 29206);
  // The first argument carries 46 in its high half and the event in its low half. For an abort the
  // traced value is the high half of the last argument, here 9; for the error above it is the
  // number 29206.
  writeNetTraceInfo((46u << 16) | MC_EVENT_ABORTED, rig.ax(0), (9u << 16) | 1u);
  writeNetTraceInfo((46u << 16) | MC_EVENT_DONE, nullptr, 0);
  writeNetTraceInfo((46u << 16) | 0x1234u, rig.ax(0), 0);
  // The hooks are globals. They are cleared before the first ASSERT, because a failing ASSERT
  // leaves the function and would keep them set for later tests.
  p_EnterErrorRecord = nullptr;
  p_NetTraceInfo_MC_FB = nullptr;
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs[0].axis, &ng) << "object 0: the network globals";
  EXPECT_EQ(errs[0].r.ParID, 0u);
  EXPECT_EQ(errs[0].r.Number, 29206u);
  EXPECT_EQ(errs[0].r.Info, 46u);
  const unsigned ngw = static_cast<unsigned>(reinterpret_cast<uintptr_t>(&ng));
  const unsigned axw = static_cast<unsigned>(reinterpret_cast<uintptr_t>(rig.ax(0)));
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_EQ(traces[0], (std::vector<unsigned>{ngw, 0, 0xFFBE, 46, 29206, 0}));
  EXPECT_EQ(traces[1], (std::vector<unsigned>{axw, 0, 0xFFBF, 46, 9, 0}));
  EXPECT_EQ(traces[2], (std::vector<unsigned>{0, 2, 0xFFD7, 46, 0, 0})) << "no object: the global trace";
}

// On a loss the call returns 0 and ends the block itself: busy is cleared, while the latch, the
// error and state 255 are set. The latch stays set, so raising busy again does not report the same
// loss twice.
TEST(McParListNetwork, BusyBlockEndsWhenItsDriveIsLost) {
  AxisRig rig(1);
  ORV10AXIS_typ* x = rig.ax(0);
  uint8_t busy = 0, latch = 0, state = 3, busy2 = 0;
  uint16_t err = 0;
  rig.obj(0)->plcState = 0x200;
  EXPECT_EQ(checkNWStatus(x, x, &busy, &latch, &err, &state, &busy2), 1) << "an idle block does not look";
  busy = 1;
  rig.axes[0].put8(NC_AX_NET_UP, 1);
  EXPECT_EQ(checkNWStatus(x, x, &busy, &latch, &err, &state, &busy2), 1);
  rig.axes[0].put8(NC_AX_NET_UP, 0);
  EXPECT_EQ(checkNWStatus(x, x, &busy, &latch, &err, &state, &busy2), 0);
  EXPECT_EQ(busy, 0u);
  EXPECT_EQ(latch, 1u);
  EXPECT_EQ(err, mcERR_NETWORK_LOST);
  EXPECT_EQ(state, 255u);
  busy = 1;
  EXPECT_EQ(checkNWStatus(x, x, &busy, &latch, &err, &state, &busy2), 1) << "reported once";
}

// The rows stand on both sides of the edges: 29699 is class 2 and 29700 class 0, 32767 is class 0
// and 32768 class 1. No row expects the seeded 9.
TEST(McParListConversions, ErrorClassOfANumber) {
  struct { uint16_t n; uint8_t type; } cases[] = {{29200, 2}, {29699, 2}, {29700, 0}, {10600, 0}, {32767, 0},
                                                  {32768, 1}, {64002, 1}, {0, 0}};
  for (auto& c : cases) {
    MC_ERROR_REPORT r{{0, c.n, 0}, 9};
    EXPECT_EQ(GetErrorType(&r)->type, c.type) << c.n;
  }
}

// In mode 255, 0.05 and 150 both become the maximum 100, and 50 stays. In modes 1 and 2 the sign
// of lastSpeed picks the side: at -1, 90 is cut to 80; in mode 1 at 1 it stays, being under 100.
// For a zero, mode 1 enters the maximum (80) and mode 2 the basis value (30). The virtual axis
// takes its basis value for 0.05 and has no upper cut, so 500 stays. Mode 7 changes nothing.
TEST(McParListConversions, DecelerationLimitByMode) {
  AxisRig rig(2);
  auto& real = rig.axes[0];
  auto& virt = rig.axes[1];
  real.putf(NC_AX_LIMITS + 12, 100.0f);  // maximum deceleration, positive direction
  real.putf(NC_AX_LIMITS + 20, 80.0f);   // negative direction
  real.putf(NC_AX_BASIS_MOVES + 12, 40.0f);
  real.putf(NC_AX_BASIS_MOVES + 20, 30.0f);
  virt.putf(NC_AX_BASIS_MOVES + 12, 25.0f);
  struct { int axis; uint8_t mode; float speed, in, out; } cases[] = {
      {0, 255, 1, 0.05f, 100}, {0, 255, 1, 150, 100}, {0, 255, 1, 50, 50}, {0, 255, 1, 0.1f, 0.1f} /* 0.1f lies above 0.1 in double precision */,
      {1, 255, 1, 0.05f, 25},  {1, 255, 1, 500, 500},
      {0, 1, -1, 90, 80},      {0, 1, 1, 90, 90},     {0, 1, -1, 0.0f, 80},
      {0, 2, -1, 0.0f, 30},    {0, 2, 1, 0.0f, 40},   {0, 2, -1, 90, 80},   {1, 2, 1, 900, 900},
      {0, 7, 1, 0.0f, 0.0f},
  };
  for (auto& c : cases) {
    MC_OBJ* o = rig.obj(c.axis);
    o->decelLimitMode = c.mode;
    o->lastSpeed = c.speed;
    float d = c.in;
    EXPECT_EQ(CopyDecelLimit(rig.ax(c.axis), &d), 1);
    EXPECT_FLOAT_EQ(d, c.out) << "axis " << c.axis << " mode " << int(c.mode) << " in " << c.in;
  }
}

TEST(McParListConversions, ScalingToDriveUnitsRoundsAndRefusesWhatDoesNotFit) {
  MC_OBJ o{};
  // The three factors must agree: invFactor is 1 / factor and halfInvFactor half of that, which is
  // half a drive unit. 0.0006 scales to 0.6 and rounds to 1, 0.0004 to 0.4 and rounds to 0;
  // negative values mirror this.
  o.factor = 1000;
  o.invFactor = 0.001f;
  o.halfInvFactor = 0.0005f;
  struct { float in; int32_t out; } ok[] = {{1.5f, 1500}, {-1.5f, -1500}, {0.0004f, 0}, {0.0006f, 1}, {-0.0006f, -1},
                                             {2000000.0f, 2000000000}};
  for (auto& c : ok) {
    int32_t v = 77;
    EXPECT_EQ(McScaleToDrive(&o, c.in, &v), 0u) << c.in;
    EXPECT_EQ(v, c.out) << c.in;
  }
  // 3.0e6 times 1000 is 3000000000, above the int32_t maximum of 2147483647, while the 2000000
  // above still fits. NaN compares false with any limit, so a plain test for too large or too
  // small would let it through.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e6f, -3.0e6f}) {
    int32_t v = 77;
    EXPECT_EQ(McScaleToDrive(&o, bad, &v), mcERR_SCALED_VALUE) << bad;
    EXPECT_EQ(v, 77) << "left untouched";
  }
}

TEST(McParListConversions, GlobalPointersOfTheBinding) {
  AxisRig rig(1);
  // Index 0 follows p_mc_list and index 12 follows pNetGlobal. Indexes 11 and 7 stay 0 after
  // pNetGlobal is set, so each index is answered for its own pointer.
  EXPECT_EQ(IsGlobalPointerAvailable(0), 1);
  EXPECT_EQ(IsGlobalPointerAvailable(12), 0);
  ncNET_GLOBAL ng{};
  rig.mclist()->pNetGlobal = &ng;
  EXPECT_EQ(IsGlobalPointerAvailable(12), 1);
  EXPECT_EQ(IsGlobalPointerAvailable(11), 0);
  EXPECT_EQ(IsGlobalPointerAvailable(7), 0);
  p_mc_list = nullptr;
  EXPECT_EQ(IsGlobalPointerAvailable(0), 0);
  EXPECT_EQ(mc_min(1.0, 2.0), 1.0);
}

}  // namespace
