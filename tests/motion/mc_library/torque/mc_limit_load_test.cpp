// MC_LimitLoad on a hand-wired channel (mc_torque_rig.hpp): the shared variable
// function created once, a variable per block, the limiter inputs redirected per
// direction and axis direction, Limiting from the limiter's status, the value written
// into the block's write slot in every call, the defaults back when Enable falls, and the
// refusals.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "mc_torque_rig.hpp"
#include "mc_command.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_torque.h"

namespace {

using mctest::HandedList;

// Shared by the tests of the three limiting blocks: it calls a block, lets the rig answer, and
// compares the lists that went out with the axis's use flags. Each test gets a fresh rig.
class McLoadLimit : public ::testing::Test {
 protected:
  // Direction 0 limits the positive side, 1 the negative and 2 both; 3 is refused with 29217.
  MC_LimitLoad_typ block(uint8_t direction, float load = 5.0f) {
    MC_LimitLoad_typ b{};
    b.Axis = rig.ax(0);
    b.Load = load;
    b.Direction = direction;
    b.Enable = 1;
    return b;
  }
  // Tests the condition between the block's call and the rig's answer, so a test can stop with a
  // list still open and decide how it is answered, for example by setting reject_next.
  template <class F>
  bool run(MC_LimitLoad_typ& b, F done, int max = 40) {
    for (int i = 0; i < max; ++i) {
      MC_LimitLoad(&b);
      if (done()) return true;
      rig.serve();
    }
    return false;
  }
  // The lists of the block that are not the cyclic set-up's (those name 0x0F00 ParIDs).
  std::vector<HandedList> limitLists() const {
    std::vector<HandedList> v;
    for (const HandedList& l : rig.lists)
      if (l.fb == mcFB_LIMIT_LOAD && !l.e.empty() && (l.e[0].par == 777 || (l.e[0].par >= 1480 && l.e[0].par <= 1488)))
        v.push_back(l);
    return v;
  }
  // Keeps the low 16 bits of each value, enough for ParIDs and modes. A REAL is cut by this, so
  // REAL entries are compared through f() instead.
  static std::vector<std::pair<uint16_t, uint32_t>> pairs(const HandedList& l) {
    std::vector<std::pair<uint16_t, uint32_t>> v;
    for (const auto& e : l.e) v.push_back({e.par, e.value & 0xFFFFu});
    return v;
  }
  // Reads the bytes the block put into its cyclic write slot, not what a list carried. writeSlot
  // means something once the block has been set up.
  float slotValue(const MC_LimitLoad_typ& b) {
    float f;
    std::memcpy(&f, rig.mcmod(0)->cyc.write[b.writeSlot].own, 4);
    return f;
  }
  // The axis-wide record of which limiter sides and variables are taken. It is what makes a second
  // block refuse with 29302, so it has to return to 0 when the last user leaves.
  uint8_t flags() { return rig.obj(0)->torqueLimitFlags; }
  mctest::TorqueRig rig;
};

using P = std::vector<std::pair<uint16_t, uint32_t>>;

TEST_F(McLoadLimit, BothDirectionsRedirectWriteTheLoadAndComeBack) {
  MC_LimitLoad_typ b = block(2);
  ASSERT_TRUE(run(b, [&] { return b.Active; })) << b.ErrorID << " state " << int(b.state);
  const auto lists = limitLists();
  ASSERT_EQ(lists.size(), 2u);
  // Variable 0 of the function in slot vlxSlot has the ParID 0x8820 + slot; variable 1 lies 8
  // higher.
  const uint16_t var = static_cast<uint16_t>(0x8820 + b.vlxSlot);
  EXPECT_EQ(pairs(lists[0]), (P{{777, var}}));
  // The inputs are pointed at the variable before 1480 switches the mode to 2. In the other order
  // the limiter would change over while its inputs still pointed elsewhere.
  EXPECT_EQ(pairs(lists[1]), (P{{1484, var}, {1485, var}, {1480, 2}}));
  EXPECT_EQ(lists[1].listMode, MC_LIST_MODE_PAR);
  EXPECT_EQ(lists[1].entryFormat, MC_ENTRY_PLAIN);
  EXPECT_EQ(flags(), 0x1F);
  EXPECT_FLOAT_EQ(slotValue(b), 5.0f);
  b.Load = 6.5f;
  MC_LimitLoad(&b);
  EXPECT_FLOAT_EQ(slotValue(b), 6.5f) << "the load goes into the write slot in every call";
  EXPECT_FALSE(b.Limiting);
  // 0x04 lies within mask 0x0F and sets Limiting. 0x30 has bits set but none within the mask, so a
  // block that tested the whole byte for non-zero would fail here.
  rig.drive(b.readOffset, 0x04);
  ASSERT_TRUE(run(b, [&] { return b.Limiting; }, 3));
  rig.drive(b.readOffset, 0x30);
  ASSERT_TRUE(run(b, [&] { return !b.Limiting; }, 3)) << "mask 0x0F";
  b.Enable = 0;
  ASSERT_TRUE(run(b, [&] { return !b.Busy && !b.Active; }, 10));
  const auto after = limitLists();
  ASSERT_EQ(after.size(), 3u);
  // The removal points both inputs at their defaults, 248 and 249, and sets the mode to 1 last.
  EXPECT_EQ(pairs(after[2]), (P{{1484, 248}, {1485, 249}, {1480, 1}}));
  EXPECT_EQ(flags(), 0);
  EXPECT_FALSE(b.Error);
}

// A redirection the drive refuses (29230) is held until the limiter input was pointed back
// at its default; then it is reported, with the use flags and the list lock given back.
TEST_F(McLoadLimit, RefusedRedirectionIsReportedAfterTheInputWasPointedBack) {
  MC_LimitLoad_typ b = block(0);
  // Stops just before the redirection is answered, so the refusal hits that list and not the one
  // that created the variable function. State 14 therefore matters to this test: if the states are
  // renumbered, it has to follow.
  ASSERT_TRUE(run(b, [&] { return b.state == 14; })) << int(b.state);
  rig.reject_next = true;
  ASSERT_TRUE(run(b, [&] { return b.Error; }, 20)) << int(b.state);
  EXPECT_EQ(b.ErrorID, 29230);
  const auto lists = limitLists();
  ASSERT_GE(lists.size(), 2u);
  // Direction 0 redirected one input, so the removal names 1484 and the mode and leaves 1485
  // alone.
  EXPECT_EQ(pairs(lists.back()), (P{{1484, 248}, {1480, 1}}));
  EXPECT_EQ(flags(), 0);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0);
  EXPECT_FALSE(b.Busy || b.Active || b.Limiting);
  // The block stays in error until Enable falls; one call then brings it back to state 0, ready
  // for a new start.
  b.Enable = 0;
  MC_LimitLoad(&b);
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(b.state, 0);
}

// The two directions can be held by two blocks at once. They share one variable function but not a
// variable, so they can also end in either order without disturbing each other's input.
TEST_F(McLoadLimit, SameDirectionTwiceIsRefusedTheOtherTakesVariableOne) {
  MC_LimitLoad_typ pos = block(0);
  ASSERT_TRUE(run(pos, [&] { return pos.Active; }));
  MC_LimitLoad_typ again = block(0);
  ASSERT_TRUE(run(again, [&] { return again.Error; }, 3));
  EXPECT_EQ(again.ErrorID, 29302);
  MC_LimitLoad_typ both = block(2);
  MC_LimitLoad(&both);
  EXPECT_EQ(both.ErrorID, 29302) << "both directions include the taken one";
  MC_LimitLoad_typ neg = block(1, 7.0f);
  ASSERT_TRUE(run(neg, [&] { return neg.Active; }));
  // Variable 0 is taken, so the second block gets offset 8, hence 0x8828 + slot. The third list in
  // all is its redirection: 777 was sent by the first block and is not repeated.
  EXPECT_EQ(neg.varOffset, 8);
  EXPECT_EQ(neg.vlxSlot, pos.vlxSlot) << "one variable function for the axis";
  const auto lists = limitLists();
  ASSERT_EQ(lists.size(), 3u) << "created once";
  const uint16_t var1 = static_cast<uint16_t>(0x8828 + neg.vlxSlot);
  EXPECT_EQ(pairs(lists[2]), (P{{1485, var1}, {1480, 2}}));
  EXPECT_EQ(flags(), 0x3F);
  pos.Enable = 0;
  ASSERT_TRUE(run(pos, [&] { return !pos.Busy; }, 10));
  EXPECT_EQ(pairs(limitLists().back()), (P{{1484, 248}})) << "the mode stays 2 while variable 1 is in use";
  // 0x3F loses 0x13, the part that belonged to the positive block, and keeps 0x2C for the negative
  // one. While that part remains, 1480 has to stay at 2; going back to 1 now would drop the limit
  // still in use.
  EXPECT_EQ(flags(), 0x2C);
  neg.Enable = 0;
  ASSERT_TRUE(run(neg, [&] { return !neg.Busy; }, 10));
  EXPECT_EQ(pairs(limitLists().back()), (P{{1485, 249}, {1480, 1}}));
  EXPECT_EQ(flags(), 0);
}

// With the count direction at 255 the axis's positive side is the drive's negative one, so
// direction 0 redirects 1485 instead of 1484. The status mask has to turn with it, or Limiting
// would report the wrong side.
TEST_F(McLoadLimit, InvertedAxisRedirectsTheOtherInputAndWatchesItsMask) {
  rig.setScaling(1, 1, 255);
  MC_LimitLoad_typ b = block(0);
  ASSERT_TRUE(run(b, [&] { return b.Active; }));
  const uint16_t var = static_cast<uint16_t>(0x8820 + b.vlxSlot);
  EXPECT_EQ(pairs(limitLists().back()), (P{{1485, var}, {1480, 2}}));
  // 0x05 and 0x0A share no bit, so Limiting stays off; 0x08 lies within the mask. The three calls
  // give the status time to arrive, so that the negative check is not passed merely by being
  // early.
  rig.drive(b.readOffset, 0x05);
  for (int i = 0; i < 3; ++i) {
    MC_LimitLoad(&b);
    rig.serve();
  }
  EXPECT_FALSE(b.Limiting) << "mask 0x0A";
  rig.drive(b.readOffset, 0x08);
  ASSERT_TRUE(run(b, [&] { return b.Limiting; }, 3));
}

// REAL inputs that are not a finite non-negative torque: refused with 29217 at the start;
// while active, the limit is removed first and the error shown after it.
TEST(McLoadLimitStart, LoadsThatAreNotFiniteOrNegativeAreRefused) {
  // -0.001 shows that there is no tolerance below zero. NaN needs a check of its own, since any
  // comparison with it is false and a plain test for less than zero would let it through.
  const float values[] = {-0.001f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (float v : values) {
    mctest::TorqueRig r;
    MC_LimitLoad_typ b{};
    b.Axis = r.ax(0);
    b.Load = v;
    b.Enable = 1;
    MC_LimitLoad(&b);
    EXPECT_EQ(b.ErrorID, 29217) << v;
    EXPECT_TRUE(r.lists.empty()) << v;
  }
}

// A NaN must not reach the drive through the write slot, which is refreshed in every call while
// the block is active. The block therefore takes the limit away first, and 29217 appears when the
// defaults are back.
TEST_F(McLoadLimit, LoadThatTurnsNonFiniteWhileActiveIsReportedAfterTheRemoval) {
  MC_LimitLoad_typ b = block(1);
  ASSERT_TRUE(run(b, [&] { return b.Active; }));
  b.Load = std::numeric_limits<float>::quiet_NaN();
  ASSERT_TRUE(run(b, [&] { return b.Error; }, 10));
  EXPECT_EQ(b.ErrorID, 29217);
  EXPECT_EQ(pairs(limitLists().back()), (P{{1485, 249}, {1480, 1}}));
  EXPECT_EQ(flags(), 0);
  MC_LimitLoad_typ dir3 = block(3);
  MC_LimitLoad(&dir3);
  EXPECT_EQ(dir3.ErrorID, 29217);
}

// With the network down the block cannot send the removal itself. It reports 29265 in the same
// call and leaves a request in the axis's module data, so that the defaults can be restored later.
TEST_F(McLoadLimit, NetworkLossAsksTheCycleHookToRestoreTheDefaults) {
  MC_LimitLoad_typ b = block(0);
  ASSERT_TRUE(run(b, [&] { return b.Active; }));
  rig.axes[0].put8(NC_AX_NET_UP, 0);
  MC_LimitLoad(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, 29265);
  EXPECT_EQ(rig.mcmod(0)->torqueResetRequest, 1);
}

TEST_F(McLoadLimit, OnlyRealNetworkDrivesWithATorqueLimiter) {
  rig.axes[0].put8(NC_AX_HW_TYPE, 2);
  MC_LimitLoad_typ b = block(0);
  MC_LimitLoad(&b);
  EXPECT_EQ(b.ErrorID, 29235);
  MC_LimitLoad_typ v = block(0);
  v.Axis = rig.ax(1);
  MC_LimitLoad(&v);
  EXPECT_EQ(v.ErrorID, 29235);
}

// ---- MC_KV_LimitLoad ----

class McLoadLimitKv : public McLoadLimit {
 protected:
  // Three limits are given by value and the fourth by ParID 900, so the block needs three
  // variables and one direct link. This covers both ways of feeding an input.
  MC_KV_LimitLoad_typ kv() {
    MC_KV_LimitLoad_typ b{};
    b.Axis = rig.ax(0);
    b.PosLimit1 = 1.0f;
    b.PosLimit2 = 2.0f;
    b.NegLimit1 = 3.0f;
    b.NegLimit2ParID = 900;
    b.Enable = 1;
    return b;
  }
  template <class F>
  bool runKv(MC_KV_LimitLoad_typ& b, F done, int max = 40) {
    for (int i = 0; i < max; ++i) {
      MC_KV_LimitLoad(&b);
      if (done()) return true;
      rig.serve();
    }
    return false;
  }
  // Leaves out the lists of the cyclic set-up, which begin with ParID 0x0F00, so that index 0 is
  // the block's own set-up list.
  std::vector<HandedList> kvLists() const {
    std::vector<HandedList> v;
    for (const HandedList& l : rig.lists)
      if (l.fb == mcFB_KV_LIMIT_LOAD && !l.e.empty() && l.e[0].par != 0x0F00) v.push_back(l);
    return v;
  }
};

TEST_F(McLoadLimitKv, ValuesAndParIdsRedirectTheFourInputsAndComeBack) {
  MC_KV_LimitLoad_typ b = kv();
  b.Mode = 1;
  ASSERT_TRUE(runKv(b, [&] { return b.Active; })) << b.ErrorID << " state " << int(b.state);
  auto lists = kvLists();
  ASSERT_GE(lists.size(), 1u);
  const uint16_t s = b.vlxSlot;
  const HandedList& w = lists[0];
  std::vector<uint16_t> p;
  for (const auto& e : w.e) p.push_back(e.par);
  // The order is the point: create the function, fill its variables, link the four inputs, switch
  // the mode. A link made before its variable was filled would limit the torque to whatever value
  // stood there.
  EXPECT_EQ(p, (std::vector<uint16_t>{777, 1488, 1483, static_cast<uint16_t>(0x8820 + s), static_cast<uint16_t>(0x8828 + s),
                                      static_cast<uint16_t>(0x8830 + s), 1484, 1486, 1485, 1487, 1480}));
  // Entry 4 is 0x8828 + slot, the second variable, and carries PosLimit2. Entry 9 is input 1487,
  // linked straight to ParID 900 and using no variable.
  EXPECT_FLOAT_EQ(w.e[4].f(), 2.0f);
  EXPECT_EQ(w.e[9].value & 0xFFFF, 900u) << "NegLimit2 by its ParID";
  EXPECT_EQ(w.e[6].value & 0xFFFF, 0x8820u + s);
  EXPECT_EQ(flags(), 0x0F);
  rig.drive(b.readOffset, 0x02);
  ASSERT_TRUE(runKv(b, [&] { return b.Limiting; }, 3));
  // Update with nothing changed: done without a list
  const size_t before = rig.lists.size();
  b.Update = 1;
  ASSERT_TRUE(runKv(b, [&] { return b.UpdateDone; }, 3));
  EXPECT_EQ(rig.lists.size(), before);
  // Update works on its rising edge: this call with Update low clears UpdateDone, and without it
  // the next Update would not be seen as new.
  b.Update = 0;
  MC_KV_LimitLoad(&b);
  EXPECT_FALSE(b.UpdateDone);
  // a changed value goes alone
  b.PosLimit2 = 2.5f;
  b.Update = 1;
  ASSERT_TRUE(runKv(b, [&] { return b.UpdateDone; }, 5));
  ASSERT_EQ(rig.lists.size(), before + 1);
  EXPECT_EQ(rig.lists.back().e.size(), 1u);
  EXPECT_FLOAT_EQ(rig.lists.back().e[0].f(), 2.5f);
  b.Enable = 0;
  ASSERT_TRUE(runKv(b, [&] { return !b.Busy; }, 10));
  // Besides the four inputs and the mode, the removal also restores 1488 and 1483, which the
  // set-up list had changed. All seven have to return, or the next user of the limiter would start
  // from this block's settings.
  EXPECT_EQ(pairs(rig.lists.back()),
            (P{{1488, 281}, {1483, 0}, {1484, 248}, {1486, 348}, {1485, 249}, {1487, 349}, {1480, 1}}));
  EXPECT_EQ(flags(), 0);
  EXPECT_FALSE(b.Error);
}

// MC_KV_LimitLoad takes the four inputs together, so one side held by MC_LimitLoad is enough for a
// refusal. The input checks follow after that block has left, when 29302 no longer applies.
TEST_F(McLoadLimitKv, BesideAnMcLimitLoadIsRefused) {
  MC_LimitLoad_typ l = block(0);
  ASSERT_TRUE(run(l, [&] { return l.Active; }));
  MC_KV_LimitLoad_typ b = kv();
  MC_KV_LimitLoad(&b);
  EXPECT_EQ(b.ErrorID, 29302);
  MC_LimitLoad_typ other = block(1);
  l.Enable = 0;
  ASSERT_TRUE(run(l, [&] { return !l.Busy; }, 10));
  MC_KV_LimitLoad_typ m = kv();
  m.Mode = 2;
  MC_KV_LimitLoad(&m);
  EXPECT_EQ(m.ErrorID, 29217);
  MC_KV_LimitLoad_typ n = kv();
  n.NegLimit1 = -1.0f;
  MC_KV_LimitLoad(&n);
  EXPECT_EQ(n.ErrorID, 29217);
  (void)other;
}

// The inputs are written in the order of the block's limits, the two positive ones first. On the
// inverted axis those go to 1485 and 1487, and the negative ones to 1484 and 1486.
TEST_F(McLoadLimitKv, InvertedAxisFeedsTheOtherInputs) {
  rig.setScaling(1, 1, 255);
  MC_KV_LimitLoad_typ b = kv();
  ASSERT_TRUE(runKv(b, [&] { return b.Active; }));
  const auto lists = kvLists();
  ASSERT_FALSE(lists.empty());
  const HandedList& w = lists[0];
  std::vector<uint16_t> inputs;
  for (const auto& e : w.e)
    if (e.par >= 1484 && e.par <= 1487) inputs.push_back(e.par);
  EXPECT_EQ(inputs, (std::vector<uint16_t>{1485, 1487, 1484, 1486}));
}

// A list the drive refuses (29230): the set-up's and an update's are held until the limits
// were removed (the defaults sent), a refused removal is reported at once; each with
// Busy and Active cleared and the axis's list given back, for both blocks.

TEST_F(McLoadLimitKv, RefusedListsAre29230ForBothBlocks) {
  // Six combinations, three moments of refusal for two blocks, each on its own rig. Both blocks
  // are filled in and switched together, but call() runs just the one chosen by cam.
  const char* what[] = {"set-up", "update", "removal"};
  for (int which = 0; which < 3; ++which)
    for (int cam = 0; cam < 2; ++cam) {
      SCOPED_TRACE(std::string(cam ? "LimitLoadCam " : "KV_LimitLoad ") + what[which]);
      mctest::TorqueRig r;
      MC_KV_LimitLoad_typ kb = kv();
      kb.Axis = r.ax(0);
      MC_KV_LimitLoadCam_typ cb{};
      cb.Axis = r.ax(0);
      cb.PosCamIndex = 3;
      cb.PosInputFactor = 1000;
      cb.PosOutputFactor = 2000;
      cb.Enable = 1;
      const auto call = [&] {
        if (cam) MC_KV_LimitLoadCam(&cb);
        else MC_KV_LimitLoad(&kb);
      };
      const auto out = [&](auto f) { return cam ? f(cb) : f(kb); };
      const auto until = [&](auto done, int max) {
        for (int i = 0; i < max; ++i) {
          call();
          if (done()) return true;
          r.serve();
        }
        return false;
      };
      const auto active = [&] { return out([](auto& b) { return bool(b.Active); }); };
      const auto error = [&] { return out([](auto& b) { return bool(b.Error); }); };
      if (which == 0) r.reject_next = true;
      else {
        ASSERT_TRUE(until(active, 40));
        r.reject_next = true;
        if (which == 1) {
          // The update needs a changed value: with nothing changed it would be done without a
          // list, and there would be nothing to refuse.
          kb.PosLimit1 = 1.5f;
          cb.PosInputFactor = 1500;
          kb.Update = cb.Update = 1;
        } else {
          kb.Enable = cb.Enable = 0;
        }
      }
      const size_t before = r.lists.size();
      ASSERT_TRUE(until(error, 40));
      EXPECT_EQ(out([](auto& b) { return b.ErrorID; }), 29230);
      EXPECT_FALSE(out([](auto& b) { return b.Busy || b.Active || b.Limiting; }));
      EXPECT_EQ(r.obj(0)->parListLock.lock, 0);
      // A refused set-up or update may have left the limiter half changed, so a removal has to
      // follow before the error shows. If the removal itself is refused there is nothing further
      // to undo, and one list is the whole exchange.
      if (which < 2) {
        ASSERT_GE(r.lists.size(), before + 2) << "the refused list, then the removal";
        const HandedList& rm = r.lists.back();
        ASSERT_FALSE(rm.e.empty());
        EXPECT_EQ(rm.e.back().par, 1480);
        EXPECT_EQ(rm.e.back().value & 0xFFFF, 1u) << "the limiter back on its defaults";
        EXPECT_EQ(r.obj(0)->torqueLimitFlags, 0);
      } else {
        EXPECT_EQ(r.lists.size(), before + 1) << "reported at once";
      }
      kb.Enable = cb.Enable = 0;
      call();
      EXPECT_FALSE(error());
      EXPECT_EQ(out([](auto& b) { return int(b.state); }), 0);
    }
}

// ---- MC_KV_LimitLoadCam ----

TEST_F(McLoadLimitKv, CamAtPlaceThreeLimitsThePositiveSide) {
  MC_KV_LimitLoadCam_typ b{};
  b.Axis = rig.ax(0);
  b.PosCamIndex = 3;
  b.PosInputFactor = 1000;
  b.PosOutputFactor = 2000;
  b.Enable = 1;
  for (int i = 0; i < 40 && !b.Active && !b.Error; ++i) {
    MC_KV_LimitLoadCam(&b);
    rig.serve();
  }
  ASSERT_TRUE(b.Active) << b.ErrorID << " state " << int(b.state);
  HandedList w;
  for (const HandedList& l : rig.lists)
    if (l.fb == mcFB_KV_LIMIT_LOAD_CAM && !l.e.empty() && l.e[0].par == 777) w = l;
  const uint16_t s = b.curveSlot;
  // ParID of setting k of the first curve function: 0x9800 + slot + 8 * k, so setting 8, linked to
  // 1484 below, is 0x9840 + slot.
  const auto c0 = [&](unsigned k) { return static_cast<uint16_t>(0x9800 + s + 8 * k); };
  // Setting 0 is written as 0 before the others and as 1 after them, so the curve does not run on
  // half-written settings. The cam index and both factors are in place before 1484 is linked to
  // setting 8, and the mode comes last. NegCamIndex is 0, so 1485 is not touched.
  EXPECT_EQ(pairs(w), (P{{777, static_cast<uint16_t>(0x9800 + s)},
                         {777, static_cast<uint16_t>(0x9801 + s)},
                         {c0(0), 0},
                         {c0(1), 111},
                         {c0(2), 3},
                         {c0(10), 1000},
                         {c0(11), 2000},
                         {c0(0), 1},
                         {1484, c0(8)},
                         {1480, 2}}));
  EXPECT_EQ(flags(), 0x0F);
  b.PosCamIndex = 0;
  b.Update = 1;
  for (int i = 0; i < 10 && !b.UpdateDone; ++i) {
    MC_KV_LimitLoadCam(&b);
    rig.serve();
  }
  ASSERT_TRUE(b.UpdateDone);
  // Index 0 means no cam. The mode is not part of this list and stays at 2 until Enable falls,
  // which is why the removal below consists of 1480 alone: 1484 already stands on its default.
  EXPECT_EQ(pairs(rig.lists.back()), (P{{1484, 248}})) << "the side without a cam back on its default";
  b.Enable = 0;
  for (int i = 0; i < 10 && b.Busy; ++i) {
    MC_KV_LimitLoadCam(&b);
    rig.serve();
  }
  EXPECT_EQ(pairs(rig.lists.back()), (P{{1480, 1}})) << "no side in use any more";
  EXPECT_EQ(flags(), 0);
  // The earlier block has given its flags back, so this start is refused for its index 21 and not
  // because the limiter is taken.
  MC_KV_LimitLoadCam_typ bad{};
  bad.Axis = rig.ax(0);
  bad.NegCamIndex = 21;
  bad.Enable = 1;
  for (int i = 0; i < 5 && !bad.Error; ++i) {
    MC_KV_LimitLoadCam(&bad);
    rig.serve();
  }
  EXPECT_EQ(bad.ErrorID, 29261);
}

}  // namespace
