// The phase and offset shift blocks on a drive channel wired by hand: the slave is the
// channel's real axis, coupled (2049) to the virtual axis as its master; the NC
// manager's outcome of each list and the drive's shift function (its status and current
// shift in the cyclic image) are given by the test.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#include "../core/mc_case_name.hpp"
#include "../core/mc_channel_rig.hpp"
#include "mc_locks.h"
#include "mc_coupling.h"
#include "orv10/mc/mc_couple.h"
#include "orv10/mc/mc_errors.h"
#include "../core/list_lock_round.hpp"

namespace {

struct Entry {
  uint16_t par;
  uint32_t value;
};

class McShift : public ::testing::Test {
 protected:
  void SetUp() override {
    MC_OBJ* s = rig.obj(0);
    s->plcState = 2049;
    s->factor = 100;
    s->halfInvFactor = 0.005f;
    rig.obj(1)->factor = 10;
    rig.obj(1)->halfInvFactor = 0.05f;
    McCouplingMaster* cm = mc_coupling_master(s);
    cm->axis = rig.ax(1);
    cm->posParId = 542;
    cm->velocity = 1000.0f;
  }
  MC_KV_Phasing_typ block(float target = 1.0f, uint16_t profile = 1) {
    MC_KV_Phasing_typ b{};
    b.Slave = rig.ax(0);
    b.PhaseShift = target;
    b.Velocity = 10.0f;
    b.Acceleration = 100.0f;
    b.ProfileMode = profile;
    b.Enable = 1;
    return b;
  }
  // The NC manager's side: a list handed over is accepted (shadow copies written as the
  // manager writes them), the cyclic areas rotate.
  void serve() {
    MC_PAR_LIST_HDR& h = rig.obj(0)->parList.hdr;
    if (rig.calls.size() != served && h.transferred == 0 && !h.accepted && !h.rejected && !h.aborted) {
      std::vector<Entry> v;
      for (unsigned i = 0; i < rig.entries(); ++i) {
        const MC_PAR_ENTRY& e = rig.list().entry[i];
        uint32_t x = 0;
        std::memcpy(&x, e.Value, std::min<unsigned>(e.ValueLength, 4));
        v.push_back({e.ParID, x});
        if (h.entryFormat == 255 && e.pShadow) std::memcpy(e.pShadow, e.Value, e.ValueLength);
      }
      lists.push_back(v);
      rig.accept();
    }
    served = rig.calls.size();
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    c.counterReceived = c.counterSent = static_cast<uint8_t>(std::max<int>(c.rotationTarget, c.counterSent) + 1);
  }
  void call(MC_KV_Phasing_typ& b, bool offset) { offset ? MC_KV_Offset(&b) : MC_KV_Phasing(&b); }
  template <class F>
  void run(MC_KV_Phasing_typ& b, F done, bool offset = false, int max = 40) {
    for (int i = 0; i < max && !done(); ++i) {
      call(b, offset);
      serve();
    }
  }
  // The drive's shift function: its status and current shift.
  void drive(const MC_KV_Phasing_typ& b, uint8_t status, int32_t value) {
    uint8_t* img = rig.mcmod(0)->cyc.image;
    img[b.statusImgPos] = status;
    std::memcpy(img + b.valueImgPos, &value, 4);
  }
  // Enabled, created, read set-up and first configuration done: Valid.
  void operate(MC_KV_Phasing_typ& b, bool offset = false) {
    run(b, [&] { return b.state == 10 || b.Error; }, offset);
    ASSERT_EQ(b.state, 10u) << b.ErrorID;
    run(b, [&] { return b.phase == 1 || b.Error; }, offset);
    ASSERT_EQ(b.phase, 1u) << b.ErrorID;
    drive(b, 1, 0);
    call(b, offset);
    ASSERT_TRUE(b.Valid) << b.ErrorID << " state " << int(b.state);
  }
  // A StartShift edge: the list with the target; the value it sends to the register.
  int32_t start(MC_KV_Phasing_typ& b, bool offset = false) {
    b.StartShift = 0;
    call(b, offset);
    serve();
    b.StartShift = 1;
    const size_t n = lists.size();
    run(b, [&] { return lists.size() > n && b.state == 10; }, offset);
    return registerValue(b);
  }
  int32_t registerValue(const MC_KV_Phasing_typ& b) {
    uint32_t v = 0xDEADu;
    for (const Entry& e : lists.back())
      if (e.par == 0x8800u + b.registerSlot) v = e.value;
    return static_cast<int32_t>(v);
  }
  static const Entry* find(const std::vector<Entry>& l, uint16_t par) {
    for (const Entry& e : l)
      if (e.par == par) return &e;
    return nullptr;
  }
  mctest::ChannelRig rig;
  size_t served = 0;
  std::vector<std::vector<Entry>> lists;
};

TEST_F(McShift, CreatesTheShiftFunctionOnTheAdditiveMasterInput) {
  MC_KV_Phasing_typ b = block();
  run(b, [&] { return b.state == 10 || b.Error; });
  ASSERT_EQ(b.state, 10u) << b.ErrorID;
  ASSERT_FALSE(lists.empty());
  const std::vector<Entry>& l = lists.front();
  const uint16_t n = b.functionSlot, m = b.registerSlot;
  EXPECT_EQ(l[0].par, 777u);
  EXPECT_EQ(l[0].value, 0x8C00u + n) << "create the function";
  EXPECT_EQ(l[1].par, 0x8C00u + n);
  EXPECT_EQ(l[1].value, 0u) << "off";
  EXPECT_EQ(l[2].par, 777u);
  EXPECT_EQ(l[2].value, 0x8800u + m) << "create the register";
  EXPECT_EQ(l[3].value, 0x8800u + m) << "the function's target from the register";
  EXPECT_EQ(l[4].value, 0x8820u + m);
  EXPECT_EQ(l[5].par, 579u) << "the additive master input";
  EXPECT_EQ(l[5].value, 0x8C10u + n);
  EXPECT_EQ(rig.calls.front().action, 2560u);
  EXPECT_EQ(rig.calls.front().fb, 59u);
  run(b, [&] { return b.phase == 1; });
  const Entry* on = find(lists.back(), 0x8C00u + n);
  ASSERT_NE(on, nullptr);
  EXPECT_EQ(on->value, 1u) << "switched on with its profile mode";
  EXPECT_EQ(lists.back().back().par, 0x8C00u + n) << "last";
}

TEST_F(McShift, StartShiftRunsToTheTargetAndReportsShiftDone) {
  MC_KV_Phasing_typ b = block(2.5f);
  operate(b);
  EXPECT_EQ(start(b), 25) << "2.5 master units at the master's factor 10";
  EXPECT_TRUE(b.ShiftStarted);
  drive(b, 2, 10);
  call(b, false);
  EXPECT_FALSE(b.ShiftDone);
  EXPECT_FLOAT_EQ(b.ActualShift, 1.0f);
  drive(b, 1, 25);
  call(b, false);
  EXPECT_TRUE(b.ShiftDone) << "the output equals the target";
  EXPECT_FLOAT_EQ(b.ActualShift, 2.5f);
}

struct ModeCase {
  const char* name;
  uint16_t mode;
  int32_t second;  // the register's target after 1.0 then 2.0
};
class McShiftMode : public McShift, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(McShiftMode, RelativeAddsAbsoluteReplaces) {
  MC_KV_Phasing_typ b = block(1.0f);
  b.ShiftMode = GetParam().mode;
  operate(b);
  EXPECT_EQ(start(b), 10);
  b.PhaseShift = 2.0f;
  EXPECT_EQ(start(b), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Table, McShiftMode,
                         ::testing::Values(ModeCase{"absolute 0", 0, 20}, ModeCase{"relative 1", 1, 30},
                                           ModeCase{"absolute kept 2", 2, 20}, ModeCase{"relative kept 3", 3, 30}),
                         mctest::CaseName());

struct EndCase {
  const char* name;
  uint16_t mode;
  bool reset;
};
class McShiftCouplingEnd : public McShift, public ::testing::WithParamInterface<EndCase> {};

TEST_P(McShiftCouplingEnd, ResetsTheShiftUnlessKept) {
  MC_KV_Phasing_typ b = block(1.0f);
  b.ShiftMode = GetParam().mode;
  operate(b);
  start(b);
  rig.obj(0)->plcState = mcAXIS_STANDSTILL;  // the coupling ended
  const size_t n = lists.size();
  run(b, [&] { return lists.size() > n && b.state == 60; });
  ASSERT_EQ(b.state, 60u);
  const std::vector<Entry>& l = lists.back();
  EXPECT_EQ(find(l, 0x8C00u + b.functionSlot)->value, 0u) << "switched off";
  EXPECT_EQ(find(l, 0x8C08u + b.functionSlot) != nullptr, GetParam().reset);
  EXPECT_EQ(find(l, 0x8800u + b.registerSlot) != nullptr, GetParam().reset);
  EXPECT_FALSE(b.Valid);
  drive(b, 0, 0);
  call(b, false);
  EXPECT_EQ(b.state, 10u) << "a new coupling configures the function again";
  EXPECT_EQ(b.phase, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, McShiftCouplingEnd,
                         ::testing::Values(EndCase{"mode 0", 0, true}, EndCase{"mode 1", 1, true},
                                           EndCase{"mode 2", 2, false}, EndCase{"mode 3", 3, false}),
                         mctest::CaseName());

TEST_F(McShift, OnePhaseShiftPerSlaveWhileAnOffsetShiftWorks) {
  MC_KV_Phasing_typ a = block();
  operate(a);
  MC_KV_Phasing_typ second = block();
  MC_KV_Phasing(&second);
  EXPECT_TRUE(second.Error);
  EXPECT_EQ(second.ErrorID, 29276u);
  MC_KV_Offset_typ off = block(0.5f);
  operate(off, true);
  EXPECT_NE(off.functionSlot, a.functionSlot) << "each kind its own shift function";
  bool additive_slave = false;
  for (const auto& l : lists) additive_slave |= find(l, 581) != nullptr;
  EXPECT_TRUE(additive_slave) << "the offset on the additive slave input";
  EXPECT_EQ(start(off, true), 50) << "an offset in the slave's own units";
  MC_KV_Offset_typ off2 = block();
  MC_KV_Offset(&off2);
  EXPECT_EQ(off2.ErrorID, 29277u);
  EXPECT_TRUE(a.Valid);
}

TEST_F(McShift, StartShiftWhileUncoupledIsIgnored) {
  MC_KV_Phasing_typ b = block(1.0f);
  operate(b);
  rig.obj(0)->plcState = 2300;  // above the coupled codes: nothing else happens
  b.StartShift = 1;
  const size_t n = lists.size();
  for (int i = 0; i < 5; ++i) {
    MC_KV_Phasing(&b);
    serve();
  }
  EXPECT_EQ(lists.size(), n);
  EXPECT_FALSE(b.Valid);
  rig.obj(0)->plcState = 2049;
  for (int i = 0; i < 5; ++i) {
    MC_KV_Phasing(&b);
    serve();
  }
  EXPECT_EQ(lists.size(), n) << "also after the coupling starts: a new edge is needed";
  EXPECT_EQ(start(b), 10);
}

TEST_F(McShift, AChangedProfileModeSwitchesOffThenReports) {
  MC_KV_Phasing_typ b = block();
  operate(b);
  b.ProfileMode = 2;
  MC_KV_Phasing(&b);
  EXPECT_FALSE(b.Error) << "the function is switched off first";
  EXPECT_EQ(b.state, 150u);
  EXPECT_EQ(find(rig.list().hdr.length ? std::vector<Entry>{{rig.list().entry[0].ParID, 0}} : std::vector<Entry>{},
                 0x8C00u + b.functionSlot) != nullptr, true);
  serve();
  MC_KV_Phasing(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29275u);
  b.Enable = 0;
  MC_KV_Phasing(&b);
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(mc_shift_fields(rig.obj(0))->phase.lock.lock, 0u) << "the shift lock is given back";
}

// A phase shift is sent in the coupling master's units: with a master of a much larger
// factor than the slave's, a shift that fits the drive's 32 bits at the slave's factor
// but not at the master's is refused at its StartShift (29217, after the function was
// switched off), and no saturated target reaches the drive's register.
TEST_F(McShift, APhaseShiftBeyond32BitsInTheMastersUnitsIsRefused) {
  MC_OBJ* s = rig.obj(0);
  s->factor = 1;
  s->halfInvFactor = 0.5f;
  rig.obj(1)->factor = 100000;
  rig.obj(1)->halfInvFactor = 0.000005f;
  MC_KV_Phasing_typ b = block(20000.0f);
  operate(b);
  if (HasFatalFailure()) return;
  EXPECT_EQ(start(b), 2000000000) << "20000 master units at the master's factor 100000";
  const size_t n = lists.size();
  b.PhaseShift = -30000.0f;  // -30000 slave units fit; -3e9 master units do not
  b.StartShift = 0;
  call(b, false);
  serve();
  b.StartShift = 1;
  run(b, [&] { return b.Error; });
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29217u);
  for (size_t i = n; i < lists.size(); ++i) {
    const Entry* r = find(lists[i], 0x8800u + b.registerSlot);
    const int32_t v = r ? static_cast<int32_t>(r->value) : 0;
    EXPECT_TRUE(v != INT32_MIN && v != INT32_MAX) << "a target saturated to 32 bits sent: " << v;
  }
  ASSERT_EQ(lists.size(), n + 1) << "only the switch-off";
  const Entry* off = find(lists.back(), 0x8C00u + b.functionSlot);
  ASSERT_NE(off, nullptr) << "switched off before the error";
  EXPECT_EQ(off->value, 0u);
}

// A check error while a list travels (state 150, here the list of a new target): the
// list's outcome is read first and the list lock given back, then the function is
// switched off, and only then the error shows; the block does not stall in state 40 on
// the list lock it still held itself. Phase and offset shift alike.
class McShiftListInFlight : public McShift, public ::testing::WithParamInterface<bool> {};

TEST_P(McShiftListInFlight, ACheckErrorIsShownAfterTheOutcomeAndTheSwitchOff) {
  const bool offset = GetParam();
  MC_KV_Phasing_typ b = block();
  operate(b, offset);
  if (HasFatalFailure()) return;
  b.StartShift = 0;
  call(b, offset);
  serve();
  b.StartShift = 1;
  for (int i = 0; i < 10 && b.state != 150; ++i) call(b, offset);
  ASSERT_EQ(b.state, 150u) << "the target list travels";
  const size_t before = lists.size();
  b.ProfileMode = 2;
  call(b, offset);
  EXPECT_FALSE(b.Error) << "kept while the list travels";
  EXPECT_EQ(b.state, 150u);
  run(b, [&] { return b.Error; }, offset, 20);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29275u);
  ASSERT_EQ(lists.size(), before + 2) << "the target list, then the switch-off";
  EXPECT_NE(find(lists[before], 0x8800u + b.registerSlot), nullptr) << "the target list's outcome first";
  const Entry* off = find(lists.back(), 0x8C00u + b.functionSlot);
  ASSERT_NE(off, nullptr) << "switched off before the error";
  EXPECT_EQ(off->value, 0u);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << "the list lock given back";
  b.Enable = 0;
  call(b, offset);
  EXPECT_FALSE(b.Error);
  const McShiftFields* f = mc_shift_fields(rig.obj(0));
  EXPECT_EQ((offset ? f->offset : f->phase).lock.lock, 0u) << "the shift lock given back";
}

// A block in its error state after its switch-off list was accepted (the list given
// back) and Enable still TRUE: once the slave's 8-bit list ticket has gone round to the
// block's, another holder's list lock carries it, and the waiting block frees nothing of
// it, on any call.
TEST_P(McShiftListInFlight, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  const bool offset = GetParam();
  MC_KV_Phasing_typ b = block();
  operate(b, offset);
  if (HasFatalFailure()) return;
  b.ProfileMode = 2;
  run(b, [&] { return b.Error; }, offset, 20);
  ASSERT_EQ(b.ErrorID, 29275u);
  ASSERT_EQ(rig.obj(0)->parListLock.lock, 0u) << "given back with the outcome";
  uint8_t other = 0;
  holdTheListLockAtTicket(rig.ax(0), b.listTicket, &other);
  if (HasFatalFailure()) return;
  ASSERT_EQ(other, b.listTicket) << "the 8-bit ticket has gone round";
  for (int i = 0; i < 5; ++i) call(b, offset);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << "the holder keeps its list lock";
  EXPECT_EQ(unlockMcObjParArray(rig.ax(0), other), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, McShiftListInFlight, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "Offset" : "Phasing"); });

// Enable FALSE while a continuous shift (profile mode 4: StartContinuous, or the speed of
// a ShiftParID) moves on the coupled slave: first the velocity 0 into the register (the function ramps down at its
// acceleration), no mode 0 while the function reports a moving status; once it reports
// status 1 the switch-off (mode 0), the block back in state 0 without an error and the
// shift lock given back. With a ShiftParID the speed input is taken off (ParID 0: the
// function's own speed parameter) and that parameter set to 0.0, a ramp to speed 0.
struct ContinuousCase {
  const char* name;
  uint16_t shiftParID;
};
class McShiftContinuous : public McShift, public ::testing::WithParamInterface<ContinuousCase> {};

TEST_P(McShiftContinuous, EnableFalseBringsTheVelocityToZeroBeforeTheSwitchOff) {
  MC_KV_Phasing_typ b = block(1.0f, 4);
  b.ShiftParID = GetParam().shiftParID;
  operate(b, true);
  if (HasFatalFailure()) return;
  if (!b.ShiftParID) {  // with a ShiftParID the function runs at that ParID's speed
    b.StartContinuous = 1;
    const size_t started = lists.size();
    run(b, [&] { return lists.size() > started && b.state == 30; }, true);
    ASSERT_EQ(b.state, 30u) << b.ErrorID;
  }
  drive(b, 3, 500);  // at speed
  call(b, true);
  serve();
  const uint16_t mode = static_cast<uint16_t>(0x8C00u + b.functionSlot);
  const size_t before = lists.size();
  b.Enable = 0;
  run(b, [&] { return b.state == 0; }, true, 20);
  ASSERT_GT(lists.size(), before) << "state " << int(b.state);
  for (size_t i = before; i < lists.size(); ++i) EXPECT_EQ(find(lists[i], mode), nullptr) << "no mode 0 yet";
  const std::vector<Entry>& ramp = lists[before];
  if (b.ShiftParID) {
    const Entry* src = find(ramp, static_cast<uint16_t>(mode + 13u * 8u));
    const Entry* speed = find(ramp, static_cast<uint16_t>(mode + 12u * 8u));
    ASSERT_TRUE(src && speed);
    EXPECT_EQ(src->value, 0u) << "the speed input taken off";
    EXPECT_EQ(speed->value, 0u) << "a ramp to 0.0";
  } else {
    const Entry* v = find(ramp, static_cast<uint16_t>(0x8820u + b.registerSlot));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->value, 0u) << "velocity 0.0 into the register";
  }
  EXPECT_TRUE(b.Busy && b.Valid) << "the shift reached is kept";
  drive(b, 2, 600);  // ramping down
  run(b, [&] { return b.state == 0; }, true, 5);
  EXPECT_NE(b.state, 0u);
  drive(b, 1, 650);  // at rest
  run(b, [&] { return b.state == 0; }, true, 10);
  ASSERT_EQ(b.state, 0u);
  const Entry* off = find(lists.back(), mode);
  ASSERT_TRUE(off);
  EXPECT_EQ(off->value, 0u) << "mode 0";
  EXPECT_FALSE(b.Error || b.Busy) << b.ErrorID;
  EXPECT_EQ(mc_shift_fields(rig.obj(0))->offset.lock.lock, 0u) << "the shift lock is given back";
}

INSTANTIATE_TEST_SUITE_P(Table, McShiftContinuous,
                         ::testing::Values(ContinuousCase{"register", 0}, ContinuousCase{"shift_parid", 1234}),
                         mctest::CaseName());

struct RefCase {
  const char* name;
  uint16_t profile;
  float reference;
  float expected;   // the reference velocity sent (0x8C38 + n)
  int32_t start;    // the start position 2.0 in drive units
};
class McShiftReference : public McShift, public ::testing::WithParamInterface<RefCase> {};

TEST_P(McShiftReference, ScaledOrTheCurrentSpeed) {
  const RefCase& c = GetParam();
  rig.axes[1].putf(NC_AX_SPEED, -300.0f);  // the master
  rig.axes[0].putf(NC_AX_SPEED, 0.2f);     // the slave
  MC_KV_Phasing_typ b = block(1.0f, c.profile);
  b.ReferenceVelocity = c.reference;
  b.StartPosition = 2.0f;
  const bool offset = c.profile != 2 || c.reference < 0;
  if (c.reference < 0) b.ReferenceVelocity = 0;
  operate(b, offset);
  start(b, offset);
  const Entry* r = find(lists.back(), 0x8C38u + b.functionSlot);
  ASSERT_NE(r, nullptr);
  float v = 0;
  std::memcpy(&v, &r->value, 4);
  EXPECT_FLOAT_EQ(v, c.expected);
  EXPECT_EQ(b.startPosDrv, c.start) << "the start position in the same units";
}

INSTANTIATE_TEST_SUITE_P(
    Table, McShiftReference,
    ::testing::Values(RefCase{"phase default: the master's speed", 2, 0.5f, 300.0f, 20},
                      RefCase{"phase scaled by the master", 2, 7.0f, 70.0f, 20},
                      RefCase{"offset 258 by the master", 258, 7.0f, 70.0f, 20},
                      RefCase{"offset 2 by the slave: the slave's speed", 2, -1.0f, 0.5f, 200}),
    mctest::CaseName());

// ---- MC_Phasing ----

TEST_F(McShift, PhasingShiftsTheMasterReferenceToItsTargetThenIsDone) {
  MC_Phasing_typ p{};
  p.Master = rig.ax(1);
  p.Slave = rig.ax(0);
  p.PhaseShift = 1.5f;
  p.Velocity = 2.0f;
  p.Acceleration = 20.0f;
  p.Execute = 1;
  MC_Phasing(&p);
  ASSERT_EQ(p.state, 2u) << p.ErrorID;
  EXPECT_TRUE(p.Busy);
  const uint16_t n = p.functionSlot;
  ASSERT_GE(rig.entries(), 9u);
  EXPECT_EQ(rig.list().entry[0].ParID, 777u);
  EXPECT_EQ(rig.value(0) & 0xFFFF, 0x8C00u + n);
  EXPECT_EQ(rig.list().entry[1].ParID, 0x8C00u + n);
  EXPECT_EQ(rig.value(1) & 0xFFFF, 1u) << "profile mode 1";
  EXPECT_EQ(rig.list().entry[2].ParID, 234u) << "a new cyclic read of the status";
  EXPECT_EQ(rig.list().entry[4].ParID, 236u);
  EXPECT_EQ(rig.value(4) & 0xFFFF, 0x8C28u + n);
  EXPECT_EQ(rig.list().entry[5].ParID, 579u);
  EXPECT_EQ(rig.value(5) & 0xFFFF, 0x8C10u + n);
  const unsigned last = rig.entries() - 1;
  EXPECT_EQ(rig.list().entry[last].ParID, 0x8C08u + n);
  EXPECT_EQ(static_cast<int32_t>(rig.value(last)), 15) << "1.5 at the master's factor 10";
  EXPECT_EQ(rig.calls.back().fb, 36u);
  serve();
  MC_Phasing(&p);
  EXPECT_EQ(p.state, 3u);
  rig.mcmod(0)->cyc.image[p.statusImgPos] = 1;
  MC_Phasing(&p);
  EXPECT_FALSE(p.Done) << "the status counts once the read areas rotated";
  serve();
  MC_Phasing(&p);
  EXPECT_TRUE(p.Done);
  EXPECT_FALSE(p.Busy);
  EXPECT_EQ(mc_shift_fields(rig.obj(0))->phase.lock.lock, 1u) << "held while Execute stays TRUE";
  MC_KV_Phasing_typ k = block();
  MC_KV_Phasing(&k);
  EXPECT_EQ(k.ErrorID, 29276u) << "one phase shift at a time";
  p.Execute = 0;
  MC_Phasing(&p);
  EXPECT_FALSE(p.Done);
  EXPECT_EQ(mc_shift_fields(rig.obj(0))->phase.lock.lock, 0u);
}

TEST_F(McShift, PhasingOfAnUncoupledSlaveIsRefused) {
  rig.obj(0)->plcState = mcAXIS_STANDSTILL;
  MC_Phasing_typ p{};
  p.Master = rig.ax(1);
  p.Slave = rig.ax(0);
  p.Execute = 1;
  MC_Phasing(&p);
  EXPECT_TRUE(p.Error);
  EXPECT_EQ(p.ErrorID, 29207u);
  p.Execute = 0;
  MC_Phasing(&p);
  EXPECT_FALSE(p.Error);
  EXPECT_EQ(mc_shift_fields(rig.obj(0))->phase.lock.lock, 0u) << "the error gives the shift lock back";
}

}  // namespace
