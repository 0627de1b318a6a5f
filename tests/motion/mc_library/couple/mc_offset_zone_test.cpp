// MC_KV_OffsetZone on a drive channel wired by hand: the slave is the channel's real axis,
// coupled (2049) to the virtual axis as its master; the NC manager's outcome of each list
// and the drive's shift function (its status and current shift in the cyclic image) are
// given by the test. The zone in the start list (wrapping over the interval's end), a
// zone outside the interval, a changed ShiftMode, the end of the coupling by ShiftMode,
// relative targets and the offset-shift lock shared with MC_KV_Offset.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "../core/mc_case_name.hpp"
#include "../core/mc_channel_rig.hpp"
#include "mc_coupling.h"
#include "mc_locks.h"
#include "orv10/mc/mc_couple.h"
#include "orv10/mc/mc_errors.h"
#include "../core/list_lock_round.hpp"

namespace {

struct Entry {
  uint16_t par;
  uint32_t value;
};

class McOffsetZone : public ::testing::Test {
 public:
  void SetUp() override {
    MC_OBJ* s = rig.obj(0);
    s->plcState = 2049;
    s->factor = 100;
    s->invFactor = 0.01f;
    s->halfInvFactor = 0.005f;
    s->period = 36000;  // 360 units
    McCouplingMaster* cm = mc_coupling_master(s);
    cm->axis = rig.ax(1);
    cm->posParId = 542;
    cm->velocity = 1000.0f;
    z.Slave = rig.ax(0);
    z.OffsetShift = 1.0f;
    z.Velocity = 10.0f;
    z.Acceleration = 100.0f;
    z.ZoneStart = 100.0f;
    z.ZoneEnd = 200.0f;
    z.Enable = 1;
  }
  void serve(bool accept = true) {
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
      if (accept) rig.accept();
      else rig.reject();
    }
    served = rig.calls.size();
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    c.counterReceived = c.counterSent = static_cast<uint8_t>(std::max<int>(c.rotationTarget, c.counterSent) + 1);
  }
  template <class F>
  void run(F done, int max = 40) {
    for (int i = 0; i < max && !done(); ++i) {
      MC_KV_OffsetZone(&z);
      serve();
    }
  }
  void drive(uint8_t status, int32_t value) {
    uint8_t* img = rig.mcmod(0)->cyc.image;
    img[z.statusImgPos] = status;
    std::memcpy(img + z.valueImgPos, &value, 4);
  }
  uint16_t fn(unsigned k) const { return static_cast<uint16_t>(0x8C00u + z.functionSlot + 8u * k); }
  uint16_t reg() const { return static_cast<uint16_t>(0x8800u + z.registerSlot); }
  static bool has(const std::vector<Entry>& l, uint16_t par, uint32_t value) {
    for (const Entry& e : l)
      if (e.par == par && e.value == value) return true;
    return false;
  }
  static bool names(const std::vector<Entry>& l, uint16_t par) {
    for (const Entry& e : l)
      if (e.par == par) return true;
    return false;
  }
  static uint32_t f2u(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
  }
  // Enabled, created, read set-up and the first start: Valid.
  void operate() {
    run([&] { return z.phase == 1 || z.Error; });
    ASSERT_EQ(z.phase, 1u) << z.ErrorID << " state " << int(z.state);
    drive(1, 0);
    MC_KV_OffsetZone(&z);
    serve();
    ASSERT_TRUE(z.Valid) << z.ErrorID << " state " << int(z.state);
  }
  // A StartShift edge: the register's value in the list it sends.
  int32_t start() {
    z.StartShift = 0;
    MC_KV_OffsetZone(&z);
    serve();
    z.StartShift = 1;
    const size_t n = lists.size();
    run([&] { return lists.size() > n && z.state == 20; });
    uint32_t v = 0xDEADu;
    for (const Entry& e : lists.back())
      if (e.par == reg()) v = e.value;
    return static_cast<int32_t>(v);
  }
  mctest::ChannelRig rig;
  MC_KV_OffsetZone_typ z{};
  size_t served = 0;
  std::vector<std::vector<Entry>> lists;
};

struct ZoneCase {
  const char* name;
  float start, end, interval;
  int32_t j;
  float z_start, z_end;
};
class McOffsetZoneOf : public McOffsetZone, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(McOffsetZoneOf, TheFirstStartSendsTheZoneAndTheZoneMode) {
  const ZoneCase& c = GetParam();
  z.ZoneStart = c.start;
  z.ZoneEnd = c.end;
  z.MasterInterval = c.interval;
  operate();
  if (HasFatalFailure()) return;
  const std::vector<Entry>* first = nullptr;
  for (const auto& l : lists)
    if (has(l, fn(0), 5)) first = &l;
  ASSERT_NE(first, nullptr) << "a list starts the function in its zone mode 5";
  EXPECT_TRUE(has(*first, fn(16), static_cast<uint32_t>(c.j)));
  EXPECT_TRUE(has(*first, fn(17), f2u(c.z_start)));
  EXPECT_TRUE(has(*first, fn(18), f2u(c.z_end)));
  EXPECT_TRUE(has(*first, fn(6), mc_parid_real[93])) << "master mode 0: the slave's own position";
  EXPECT_TRUE(has(*first, fn(8), f2u(1000.0f)));
  EXPECT_TRUE(has(*first, fn(9), f2u(10000.0f)));
  EXPECT_TRUE(has(lists.front(), mc_parid_real[45], fn(2))) << "the creation list: the additive slave input";
  EXPECT_FALSE(names(*first, mc_parid_real[45])) << "unchanged since: not sent again";
}
INSTANTIATE_TEST_SUITE_P(
    Zones, McOffsetZoneOf,
    ::testing::Values(ZoneCase{"InsideThePeriod", 100, 200, 0, 36000, 10000, 20000},
                      ZoneCase{"StartAfterEndWraps", 300, 100, 0, 36000, 30000, 46000},
                      ZoneCase{"AGivenInterval", 10, 20, 50, 5000, 1000, 2000}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(McOffsetZone, AZoneStartBeyondTheIntervalStopsTheFunctionAndFails) {
  operate();
  if (HasFatalFailure()) return;
  z.ZoneStart = 361.0f;
  z.ZoneEnd = 370.0f;
  start();
  run([&] { return z.Error != 0; });
  EXPECT_TRUE(z.Error);
  EXPECT_EQ(z.ErrorID, 29217u);
  EXPECT_TRUE(has(lists.back(), fn(0), 0)) << "the shift function stopped before the error";
  EXPECT_EQ(z.state, 255u);
  z.Enable = 0;
  MC_KV_OffsetZone(&z);
  EXPECT_FALSE(z.Error);
  EXPECT_EQ(mc_shift_kind(rig.obj(0), mcFB_KV_OFFSET)->lock.lock, 0u) << "the offset-shift lock is free";
}

TEST_F(McOffsetZone, ChangingShiftModeWhileEnabledFails) {
  operate();
  if (HasFatalFailure()) return;
  z.ShiftMode = 1;
  run([&] { return z.Error != 0; });
  EXPECT_EQ(z.ErrorID, 29275u);
  EXPECT_TRUE(has(lists.back(), fn(0), 0));
}

// A check error while a list travels (state 150, here a start's list): the list's
// outcome is read first and the list lock given back, then the function is switched off
// and the error shows; the block does not stall on the list lock it held itself.
TEST_F(McOffsetZone, ACheckErrorWhileAListTravelsIsShownAfterTheSwitchOff) {
  operate();
  if (HasFatalFailure()) return;
  z.StartShift = 0;
  MC_KV_OffsetZone(&z);
  serve();
  z.StartShift = 1;
  for (int i = 0; i < 10 && z.state != 150; ++i) MC_KV_OffsetZone(&z);
  ASSERT_EQ(z.state, 150u) << "the start list travels";
  const size_t before = lists.size();
  z.ShiftMode = 1;
  MC_KV_OffsetZone(&z);
  EXPECT_FALSE(z.Error) << "kept while the list travels";
  run([&] { return z.Error != 0; }, 20);
  EXPECT_EQ(z.ErrorID, 29275u);
  ASSERT_EQ(lists.size(), before + 2) << "the start list, then the switch-off";
  EXPECT_TRUE(names(lists[before], reg())) << "the start list's outcome first";
  EXPECT_TRUE(has(lists.back(), fn(0), 0)) << "switched off before the error";
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << "the list lock given back";
}

// In the error state after the function was switched off (the list given back) and
// Enable still TRUE: once the slave's 8-bit list ticket has gone round to the block's,
// another holder's list lock carries it, and the waiting block frees nothing of it.
TEST_F(McOffsetZone, AnErrorStateFreesNoListLockThatItNoLongerHolds) {
  operate();
  if (HasFatalFailure()) return;
  z.ShiftMode = 1;
  run([&] { return z.Error != 0; });
  ASSERT_EQ(z.ErrorID, 29275u);
  ASSERT_EQ(rig.obj(0)->parListLock.lock, 0u) << "given back with the outcome";
  uint8_t other = 0;
  holdTheListLockAtTicket(rig.ax(0), z.listTicket, &other);
  if (HasFatalFailure()) return;
  ASSERT_EQ(other, z.listTicket) << "the 8-bit ticket has gone round";
  for (int i = 0; i < 5; ++i) MC_KV_OffsetZone(&z);
  EXPECT_TRUE(z.Error);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << "the holder keeps its list lock";
  EXPECT_EQ(unlockMcObjParArray(rig.ax(0), other), 1);
}

TEST_F(McOffsetZone, ARelativeShiftModeAddsEachTarget) {
  z.ShiftMode = 1;
  operate();
  if (HasFatalFailure()) return;
  EXPECT_EQ(start(), 100);
  EXPECT_EQ(start(), 200);
  z.OffsetShift = -0.5f;
  EXPECT_EQ(start(), 150);
}

TEST_F(McOffsetZone, AnAbsoluteShiftModeTakesEachTarget) {
  operate();
  if (HasFatalFailure()) return;
  EXPECT_EQ(start(), 100);
  EXPECT_EQ(start(), 100);
  EXPECT_TRUE(z.ShiftStarted);
  drive(2, 50);
  MC_KV_OffsetZone(&z);
  EXPECT_FALSE(z.ShiftDone);
  drive(1, 100);
  MC_KV_OffsetZone(&z);
  EXPECT_TRUE(z.ShiftDone);
  EXPECT_FLOAT_EQ(z.ActualShift, 1.0f);
}

struct EndCase {
  const char* name;
  uint16_t mode;
  bool reset;
};
class McOffsetZoneEnd : public McOffsetZone, public ::testing::WithParamInterface<EndCase> {};

TEST_P(McOffsetZoneEnd, TheCouplingEndsAndTheShiftIsResetOrKept) {
  z.ShiftMode = GetParam().mode;
  operate();
  if (HasFatalFailure()) return;
  start();
  rig.obj(0)->plcState = mcAXIS_STANDSTILL;  // the coupling ended
  const size_t n = lists.size();
  run([&] { return lists.size() > n; });
  ASSERT_GT(lists.size(), n);
  const std::vector<Entry>& l = lists.back();
  EXPECT_TRUE(has(l, fn(0), 0));
  EXPECT_EQ(has(l, fn(1), 0), GetParam().reset);
  EXPECT_EQ(has(l, reg(), 0), GetParam().reset);
  EXPECT_FALSE(z.Valid);
  drive(0, 0);
  rig.obj(0)->plcState = 2049;  // coupled again: a new first start
  const size_t m = lists.size();
  run([&] { return lists.size() > m && z.phase == 1; });
  EXPECT_TRUE(has(lists.back(), fn(0), 5));
}
INSTANTIATE_TEST_SUITE_P(Modes, McOffsetZoneEnd,
                         ::testing::Values(EndCase{"ShiftMode0Resets", 0, true}, EndCase{"ShiftMode2Keeps", 2, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(McOffsetZone, TheOffsetShiftLockKeepsOutASecondOffsetBlock) {
  z.ShiftMode = 2;  // the running shift's mode word: 2
  operate();
  if (HasFatalFailure()) return;
  MC_KV_OffsetZone_typ other{};
  other.Slave = rig.ax(0);
  other.ZoneStart = 10.0f;
  other.ZoneEnd = 20.0f;
  other.Enable = 1;
  MC_KV_OffsetZone(&other);
  EXPECT_TRUE(other.Error);
  EXPECT_EQ(other.ErrorID, 29277u);
  MC_KV_OffsetZone(&other);  // in its error state: the refused block holds nothing
  EXPECT_EQ(mc_shift_kind(rig.obj(0), mcFB_KV_OFFSET)->mode, 2u) << "the running shift's mode stays";
  other.Enable = 0;
  MC_KV_OffsetZone(&other);
  EXPECT_EQ(mc_shift_kind(rig.obj(0), mcFB_KV_OFFSET)->mode, 2u);
  EXPECT_EQ(mc_shift_kind(rig.obj(0), mcFB_KV_OFFSET)->lock.lock, 1u) << "still held by the running block";
  MC_KV_OffsetZone(&z);
  EXPECT_TRUE(z.Valid);
}

// A check error in state 1 (ShiftMode changed, 29275) while the list is held elsewhere:
// nothing runs on the drive yet and the function's slot is not found, so the block goes
// to 255 at once and sends nothing (a stop would switch off slot 0, another block's
// function); the shift lock is given back with Enable FALSE.
TEST_F(McOffsetZone, ACheckErrorInState1EndsWithoutAList) {
  uint8_t t = 0;
  ASSERT_TRUE(lockMcObjParArray(rig.ax(0), &t)) << "another block's list";
  MC_KV_OffsetZone(&z);
  ASSERT_EQ(z.state, 1u);
  z.ShiftMode = 1;
  MC_KV_OffsetZone(&z);
  EXPECT_TRUE(z.Error);
  EXPECT_EQ(z.ErrorID, 29275u);
  EXPECT_EQ(z.state, 255u);
  unlockMcObjParArray(rig.ax(0), t);
  const size_t calls = rig.calls.size();
  for (int i = 0; i < 5; ++i) {
    MC_KV_OffsetZone(&z);
    serve();
  }
  EXPECT_EQ(rig.calls.size(), calls) << "no list";
  EXPECT_TRUE(lists.empty());
  z.Enable = 0;
  MC_KV_OffsetZone(&z);
  EXPECT_FALSE(z.Error);
  EXPECT_EQ(mc_shift_kind(rig.obj(0), mcFB_KV_OFFSET)->lock.lock, 0u);
}

// With a ShiftParID the shift is in drive units on the drive; ActualShift is the
// function's output in the slave's units (x invFactor, factor 100): 250 gives 2.5.
TEST_F(McOffsetZone, ActualShiftInTheSlavesUnitsWithAShiftParID) {
  z.ShiftParID = 1234;
  z.MasterInterval = 360.0f;  // no period of the slave's is taken with a ShiftParID
  operate();
  if (HasFatalFailure()) return;
  drive(1, 250);
  MC_KV_OffsetZone(&z);
  ASSERT_TRUE(z.Valid);
  EXPECT_FLOAT_EQ(z.ActualShift, 2.5f);
}

}  // namespace
