// The cam automat's cycle on its record, driven cycle by cycle with a master that the
// test moves: the base state with start-interval events into a cam that repeats at its
// end, a signal that waits for the cam's end, the 1:1 line and the end state; a master
// running backwards; the errors reported once; the table switch at the next change; a
// downloaded cam taken at the next change; the start refused with a compensation; the
// seven-section compensations between two cams with their limits.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include <gtest/gtest.h>
#include "hxr_camaut.h"
#include "hxr_cam_poly.h"
#include "hxr_cam_store.h"

namespace {

struct Blk {
  int32_t mp, sp;
  uint32_t n;
  CamPoly p;
};
const CamProfileData* as_cam(const Blk& b) { return reinterpret_cast<const CamProfileData*>(&b); }

struct Rig {
  CamAutomat a;
  CamPos master{250, 0.0f};
  int32_t err = 0;
  CamDataStore cam{};  // the store: its current blocks and its record of what the automat holds
  std::vector<std::pair<uint16_t, uint32_t>> errors;
  std::vector<int> ends;
  Blk cam1{1000, 500, 1, {{0.0f, 0.5f, 0, 0, 0, 0, 0}, 1000.0f, 0}};
  Rig() {
    std::memset(&a, 0, sizeof a);
    a.master_src = &master, a.master_err = &err, a.user = this;
    a.store = cam.cur, a.snap = &cam.aut[0];
    a.err = [](CamAutomat* x, uint16_t e, uint32_t info) { static_cast<Rig*>(x->user)->errors.push_back({e, info}); };
    a.end = [](CamAutomat* x, int reason) { static_cast<Rig*>(x->user)->ends.push_back(reason); };
    init_camaut_first(&a);
    download(1, cam1);
  }
  void event(uint32_t s, uint32_t slot, uint16_t type, uint8_t next, uint8_t attr = 0, uint8_t action = 0) {
    a.st[s].ev.ev[slot] = {camaut_ev_bit(type), next, attr, action};
    init_events_of_st(&a.st[s].ev);
  }
  // An accepted download of index i as the store takes it.
  void download(uint32_t i, Blk& b) {
    CamSlot* sl = nullptr;
    for (CamSlot& s : cam.slot[i]) if (!s.blk) { sl = &s; break; }
    ASSERT_NE(sl, nullptr);
    cam_store_take(&cam, i, sl, reinterpret_cast<CamProfileData*>(&b), 48);
  }
  double set() const { return camaut_pos_diff(a.set_pos, {0, 0.0f}); }
  double ma_off() const { return camaut_pos_diff(a.ma_off, {0, 0.0f}); }
  void step(double dm = 1.0) {
    master = camaut_pos_norm(master.i, (double)master.f + dm);
    camaut_cycle(&a);
  }
};

// The coupling: 505 = 1000; state 0 leaves at the next start-interval position into
// state 1 (cam 1), which repeats at its end; then signal 1 waits for the cam's end and
// leads into state 2 (the 1:1 line at slave factor 2), signal 2 into the end state.
TEST(HxrCamAutCycle, CouplingThroughItsStates) {
  Rig r;
  r.a.interval = 1000;
  camaut_mpos_init(r.a.mpos, 1000);
  r.event(0, 0, 10, 1);
  r.a.st[1].cam_idx = 1;
  r.event(1, 0, 91, 2, 12);
  r.event(1, 1, 12, 1, 12);
  r.a.st[2].cam_idx = -1;
  r.a.act_tab->st[2].k1 = 1000;  // the line over 1000 master units, 2000 slave units
  r.a.act_tab->st[2].k2 = 2000;
  r.event(2, 0, 92, 15);
  r.event(2, 1, 12, 2);
  ASSERT_EQ(init_camaut_start(&r.a, {100, 0.0f}), 0);
  EXPECT_EQ(r.a.act, 0);
  EXPECT_EQ(r.a.status, 3u);
  double m = 250;
  // Standing in the base state up to the next interval position.
  for (; m < 999; ) {
    r.step(), m += 1;
    ASSERT_EQ(r.a.act, 0) << m;
    ASSERT_EQ(r.set(), 100.0) << m;
  }
  // 0.5 per master unit from 1000 on, the cam offset growing by 1000 per cam cycle.
  for (; m < 3600; ) {
    r.step(), m += 1;
    ASSERT_EQ(r.a.act, 1) << m;
    ASSERT_NEAR(r.set(), 100.0 + 0.5 * (m - 1000.0), 1e-9) << m;
    ASSERT_EQ(r.ma_off(), 1000.0 * std::floor(m / 1000.0)) << m;
    ASSERT_EQ(r.a.count, (int)std::floor(m / 1000.0)) << m;
    ASSERT_EQ(r.a.cam_index, 1);
  }
  // Signal 1 mid-cam: the change comes at the cam's end, then the line at factor 2.
  camaut_set_signals(&r.a, 1);
  for (; m < 6500; ) {
    r.step(), m += 1;
    ASSERT_EQ(r.a.act, m < 4000 ? 1 : 2) << m;
    const double want = m < 4000 ? 100.0 + 0.5 * (m - 1000.0) : 1600.0 + 2.0 * (m - 4000.0);
    ASSERT_EQ(r.ma_off(), m < 4000 ? 3000.0 : 1000.0 * std::floor(m / 1000.0)) << m;
    ASSERT_NEAR(r.set(), want, 1e-9) << m;
  }
  EXPECT_EQ(r.a.bits & CAMAUT_EV_SIGNALS, 0u);  // the signal that fired is gone
  EXPECT_EQ(r.a.count, 6);
  camaut_set_signals(&r.a, 2);
  r.step();
  EXPECT_EQ(r.a.act, 15);
  EXPECT_EQ(r.a.status, 0u);
  EXPECT_EQ(r.ends, std::vector<int>{0});
  EXPECT_TRUE(r.errors.empty());
}

TEST(HxrCamAutCycle, MasterBackwardsWithoutEventHoldsOrFollows) {
  for (uint32_t fmode : {0u, CAM_FMODE_NEG}) {
    Rig r;
    r.a.fmode = fmode;
    r.a.start_state = 1;
    r.a.st[1].cam_idx = 1;
    r.master = {1000, 0.0f};
    ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
    for (int i = 0; i < 10; ++i) r.step(1.0);
    EXPECT_NEAR(r.set(), 5.0, 1e-9);
    for (int i = 0; i < 30; ++i) r.step(-1.0);
    EXPECT_NEAR(r.set(), fmode ? -10.0 : 0.0, 1e-9) << fmode;
    EXPECT_EQ(r.a.act, 1);
  }
}

TEST(HxrCamAutCycle, ErrorsReportedOnceAndEndTheCoupling) {
  // A cam that ends without an event repeats from its end (a change against "changes
  // nothing" declared in docs/ARCHITECTURE.md, device control, "A cam whose end no event
  // takes repeats": the gear's line and a periodic cam rely on it); a period shorter than
  // the master's travel per cycle ends the coupling with 5102 in the fifth cycle in a row.
  Rig r;
  r.a.start_state = 1;
  r.a.st[1].cam_idx = 1;
  r.master = {0, 0.0f};
  ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
  for (int i = 0; i < 2500; ++i) r.step();
  EXPECT_TRUE(r.ends.empty());
  EXPECT_EQ(r.a.act, 1);
  EXPECT_NEAR(r.set(), 1250.0, 1e-9);  // 0.5 per master unit across the cam's ends
  EXPECT_EQ(r.ma_off(), 2000.0);
  EXPECT_EQ(r.a.count, 0);              // a repetition is no state transition
  for (int i = 0; i < 4; ++i) r.step(1500.0);
  EXPECT_TRUE(r.ends.empty());
  EXPECT_EQ(r.a.act, 1);
  r.step(1500.0);
  EXPECT_EQ(r.ends, std::vector<int>{1});
  EXPECT_EQ(r.errors, (std::vector<std::pair<uint16_t, uint32_t>>{{5102, 1}}));

  // An encoder error of the master: 5111 once; another status: 5110.
  Rig e;
  ASSERT_EQ(init_camaut_start(&e.a, {0, 0.0f}), 0);
  e.step();
  e.err = 1;
  e.step(), e.step();
  e.err = 2;
  e.step();
  EXPECT_EQ(e.errors, (std::vector<std::pair<uint16_t, uint32_t>>{{5111, 0}, {5110, 0}}));
  EXPECT_EQ(e.ends, (std::vector<int>{1, 1, 1}));
}

// A set position that is no number is never handed on: a cam whose value overflows (a
// coefficient of 1e38 that the download's check lets through as a number) or a master
// that is no number holds the last set position and ends the coupling (5110, once).
TEST(HxrCamAutCycle, SetPositionThatIsNoNumberHoldsAndEndsNonFinite) {
  for (int row = 0; row < 3; ++row) {
    Rig r;
    if (row == 0) r.cam1.p.a[6] = 1e38f;
    r.a.start_state = 1;
    r.a.st[1].cam_idx = 1;
    r.master = {0, 0.0f};
    ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
    r.step();
    double last = r.set();
    for (int i = 0; i < 2000 && r.ends.empty(); ++i) {
      if (row == 1 && i == 5) r.master.f = std::numeric_limits<float>::quiet_NaN();
      if (row == 2 && i == 5) r.master.f = std::numeric_limits<float>::infinity();
      r.step();
      ASSERT_TRUE(std::isfinite(r.set())) << row << " cycle " << i;
      if (r.ends.empty()) last = r.set();
    }
    EXPECT_EQ(r.set(), last) << row << ": the last set position held";
    EXPECT_EQ(r.ends, std::vector<int>{1}) << row;
    ASSERT_EQ(r.errors.size(), 1u) << row;
    EXPECT_EQ(r.errors[0].first, 5110u) << row;
  }
}

TEST(HxrCamAutCycle, TableSwitchAtTheNextChange) {
  // State 1 repeats at every cam end with the case's action; shadow slave factor 3.
  const struct { int8_t pending; uint8_t action; int32_t lock_first; int k2_after_1, k2_after_2; } cases[] = {
      {1, 0, 0, 3, 3}, {1, 0, 1, 1, 3}, {2, 0, 0, 1, 1}, {2, 1, 0, 3, 3}};
  for (const auto& c : cases) {
    Rig r;
    r.a.start_state = 1;
    r.a.st[1].cam_idx = 1;
    r.event(1, 0, 12, 1, 0, c.action);
    r.master = {0, 0.0f};
    ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
    r.a.shadow_tab->st[1].k2 = 3;
    r.a.pending = c.pending;
    r.a.lock = c.lock_first;
    for (int i = 0; i < 1000; ++i) r.step();
    EXPECT_EQ(r.a.k2, c.k2_after_1) << int(c.pending) << " " << int(c.action) << " " << c.lock_first;
    r.a.lock = 0;
    for (int i = 0; i < 1000; ++i) r.step();
    EXPECT_EQ(r.a.k2, c.k2_after_2) << int(c.pending) << " " << int(c.action) << " " << c.lock_first;
    // The slave stays continuous at both changes.
    EXPECT_NEAR(r.set(), 500.0 + c.k2_after_1 * 500.0, 1e-9);
  }
}

TEST(HxrCamAutCycle, DownloadForAnIndexInUseAtTheNextChange) {
  Rig r;
  Blk cam2{1000, 1000, 1, {{0.0f, 1.0f, 0, 0, 0, 0, 0}, 1000.0f, 0}};
  r.a.start_state = 1;
  r.a.st[1].cam_idx = 1;
  r.event(1, 0, 12, 1);
  r.master = {0, 0.0f};
  ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
  for (int i = 0; i < 500; ++i) r.step();
  EXPECT_EQ(r.cam.aut[0].blk[1], as_cam(r.cam1)) << "the start took the store's block";
  r.download(1, cam2);  // the store sets the refresh flag of its record of the automat
  for (int i = 0; i < 499; ++i) r.step();
  EXPECT_NEAR(r.set(), 499.5, 1e-9) << "the old cam's slope 0.5 until its end";
  EXPECT_EQ(r.cam.aut[0].blk[1], as_cam(r.cam1)) << "held until the change";
  r.step();
  EXPECT_NEAR(r.set(), 500.0, 1e-9);  // the old cam to its end, the change
  for (int i = 0; i < 500; ++i) r.step();
  EXPECT_NEAR(r.set(), 1000.0, 1e-9);  // the new one after the change
  EXPECT_EQ(r.cam.aut[0].blk[1], as_cam(cam2)) << "the change took the store's current block";
  EXPECT_EQ(r.cam.aut[0].refresh, 0);
}

TEST(HxrCamAutCycle, StartWithACompensationIsRefused) {
  Rig r;
  r.a.rel_start = -1;
  EXPECT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 1);
  EXPECT_EQ(r.errors, (std::vector<std::pair<uint16_t, uint32_t>>{{5301, 510}}));
  EXPECT_EQ(r.a.status, 0u);
}

// State 1 runs cam 1 (0.5 per master unit, period 1000) and repeats; signal 1 leads into
// state 2 (cam 1 again) through a seven-section compensation over dM and dS: with the
// attribute 12 at the cam's end (mode 30), without it at the signal (mode 35). The
// compensation keeps position and slope at both ends, its acceleration stays within the
// limit, and the new cam runs on from the compensation's end.
struct CompRig : Rig {
  // with `again`, state 2's cam end enters state 2 again, through its compensation
  CompRig(uint8_t mode, uint8_t attr, int32_t dm, int32_t ds, bool again = false) {
    init_camaut_axlim(&a, 10000.0f, 100000.0f);
    a.act_tab->vm = 1000.0f;  // the master's speed: 1 unit per 1 ms cycle
    a.start_state = 1;
    a.st[1].cam_idx = 1;
    event(1, 0, 91, 2, attr);
    event(1, 1, 12, 1, 12);
    a.st[2].cam_idx = 1;
    a.st[2].chg = mode;
    a.act_tab->st[2].comp_x = dm;
    a.act_tab->st[2].comp_y = ds;
    if (again) event(2, 0, 12, 2);
    master = {0, 0.0f};
  }
};

TEST(HxrCamAutCycle, SevenSectionCompensationJoinsPositionAndSlope) {
  const struct { uint8_t mode, attr; int signal_at; double e; } cases[] = {
      {30, 12, 1300, 2000},  // at the cam's end after the signal
      {35, 0, 1300, 1301},   // at the signal's cycle
  };
  for (const auto& c : cases) {
    CompRig r(c.mode, c.attr, 400, 300);
    ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
    std::vector<double> y;
    double m = 0;
    bool comp_seen = false;
    for (int k = 0; k < 4000; ++k) {
      if (k == c.signal_at) camaut_set_signals(&r.a, 1);
      r.step(), m += 1;
      y.push_back(r.set());
      const bool in_comp = m >= c.e && m < c.e + 400;
      ASSERT_EQ(r.a.kind, in_comp ? 1 : 0) << int(c.mode) << " m " << m;
      if (in_comp && !comp_seen) {
        comp_seen = true;
        // the compensation's curve: position and slope of both cams at its ends
        const CamProfileData* cc = reinterpret_cast<const CamProfileData*>(&r.a.comp);
        float k0, kx;
        const float y0 = diff_poly_modp(0, 0.0f, cc, &k0);
        const float yx = diff_poly_modp(0, 400.0f, cc, &kx);
        EXPECT_NEAR(y0, 0.0, 1e-4) << int(c.mode);
        EXPECT_NEAR(k0, 0.5, 1e-4) << int(c.mode);
        EXPECT_NEAR(yx, 300.0, 1e-4) << int(c.mode);
        EXPECT_NEAR(kx, 0.5, 1e-4) << int(c.mode);
        EXPECT_EQ(r.a.seg_len, 400.0);
      }
      const double want_before = 0.5 * m;
      const double want_after = 0.5 * c.e + 300.0 + 0.5 * (m - c.e - 400.0);
      if (m <= c.e) {
        ASSERT_NEAR(r.set(), want_before, 1e-9) << int(c.mode) << " m " << m;
      }
      if (m >= c.e + 400) {
        ASSERT_NEAR(r.set(), want_after, 1e-3) << int(c.mode) << " m " << m;
        ASSERT_EQ(r.a.act, 2);
      }
    }
    // no jump in position or speed; the acceleration within a1 (0.1 units per cycle^2)
    for (size_t k = 2; k < y.size(); ++k)
      ASSERT_LE(std::fabs(y[k] - 2 * y[k - 1] + y[k - 2]), 0.1 * 1.001) << int(c.mode) << " cycle " << k;
    EXPECT_TRUE(r.errors.empty()) << int(c.mode);
  }
}

// A compensation that cannot be computed never runs: the slave factor source (795) gives
// 1e30 in the cycle of the change (at the cam's end after signal 1, or at the signal), so
// that the new cam's slave speed squares beyond f32 in the curve. At the change the limit
// error is reported, the coupling ends with 5110 and the set position holds where the cam
// had it.
TEST(HxrCamAutCycle, CompensationThatCannotBeComputedEndsTheCoupling) {
  const struct { uint8_t mode, attr; int change_at; } cases[] = {{33, 12, 1999}, {30, 12, 1999}, {35, 0, 1300}, {36, 0, 1300}};
  for (const auto& c : cases) {
    CompRig r(c.mode, c.attr, 400, 300);
    CamAutIn in{};
    in.t = 0.001f;
    in.k_src = {1, 0.0f};
    r.a.in = &in;
    r.a.k_from_src = 1;
    ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
    double last = 0.0;
    for (int k = 0; k < 4000 && r.ends.empty(); ++k) {
      if (k == 1300) camaut_set_signals(&r.a, 1);
      if (k == c.change_at) in.k_src = {0, 1e30f};
      r.step();
      ASSERT_TRUE(std::isfinite(r.set())) << int(c.mode) << " cycle " << k;
      if (r.ends.empty()) last = r.set();
    }
    EXPECT_EQ(r.ends, std::vector<int>{1}) << int(c.mode);
    ASSERT_GE(r.errors.size(), 2u) << int(c.mode);
    EXPECT_EQ(r.errors.front(), (std::pair<uint16_t, uint32_t>{5101, 2})) << int(c.mode) << ": the limit error";
    EXPECT_EQ(r.errors.back(), (std::pair<uint16_t, uint32_t>{5110, 2})) << int(c.mode) << ": the end in the new state";
    EXPECT_EQ(r.set(), last) << int(c.mode) << ": held";
    EXPECT_NEAR(last, 0.5 * c.change_at, 1.0) << int(c.mode) << ": the cam's position before the change";
    // nothing of the failed curve was taken: no section, length or period that is no number
    EXPECT_TRUE(std::isfinite(r.a.seg_len)) << int(c.mode);
    for (const CamPoly& q : r.a.comp.p) {
      EXPECT_TRUE(std::isfinite(q.xe)) << int(c.mode);
      for (float v : q.a) EXPECT_TRUE(std::isfinite(v)) << int(c.mode);
    }
  }
}

// A compensation whose speeds are numbers but whose curve is none: the master's speed
// (506) of 1e30 units/s shortens the compensation's time below the curve's resolution, so
// that the slave's distance at the new cam's speed squares beyond f32. The cam of zeros
// such a curve leaves is never run (it would stand the slave for the 400 master units,
// then jump by the 300): at the change the limit error, the end with 5110, and the set
// position held where the cam had it, each cycle before it one step of the cam (0.5).
TEST(HxrCamAutCycle, CompensationWhoseCurveCannotBeBuiltEndsTheCoupling) {
  const struct { uint8_t mode, attr; int change_at; } cases[] = {{30, 12, 2000}, {33, 12, 2000}, {35, 0, 1301}};
  for (const auto& c : cases) {
    CompRig r(c.mode, c.attr, 400, 300);
    r.a.act_tab->vm = 1.0e30f;
    ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
    double last = r.set();
    int k = 0;
    for (; k < 4000 && r.ends.empty(); ++k) {
      if (k == 1300) camaut_set_signals(&r.a, 1);
      r.step();
      if (!r.ends.empty()) break;
      ASSERT_NEAR(r.set() - last, 0.5, 1e-3) << int(c.mode) << " cycle " << k << ": the cam's step, no stand, no jump";
      last = r.set();
    }
    EXPECT_EQ(r.ends, std::vector<int>{1}) << int(c.mode);
    EXPECT_EQ(k + 1, c.change_at) << int(c.mode) << ": the end at the change";
    EXPECT_EQ(r.errors, (std::vector<std::pair<uint16_t, uint32_t>>{{5101, 2}, {5110, 2}})) << int(c.mode);
    EXPECT_EQ(r.set(), last) << int(c.mode) << ": held";
    EXPECT_NEAR(last, 0.5 * (c.change_at - 1), 1e-3) << int(c.mode) << ": the cam's position before the change";
  }
}

// An additive slave source that steps by 2^31 (an integer source whose counter wrapped,
// or one read as a pair that wraps) or by a quarter of the counter in one cycle is no
// motion: the set position holds and the coupling ends (5110); a step just below passes.
TEST(HxrCamAutCycle, AdditiveSourceThatWrapsTheCounterHoldsAndEnds) {
  const struct { int32_t step; bool ends; } cases[] = {
      {INT32_MIN, true}, {1 << 30, true}, {-(1 << 30) - 1, true}, {(1 << 30) - 4, false}, {-(1 << 30) + 4, false}};
  for (const auto& c : cases) {
    Rig r;
    CamAutIn in{};
    in.t = 0.001f;
    r.a.in = &in;
    r.a.start_state = 1;
    r.a.st[1].cam_idx = 1;
    r.master = {0, 0.0f};
    ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
    for (int k = 0; k < 10; ++k) r.step();
    const double before = r.set();
    in.add_sl = {c.step, 0.0f};
    r.step();
    if (c.ends) {
      EXPECT_EQ(r.set(), before) << c.step << ": held";
      EXPECT_EQ(r.ends, std::vector<int>{1}) << c.step;
      EXPECT_EQ(r.errors, (std::vector<std::pair<uint16_t, uint32_t>>{{5110, 1}})) << c.step;
    } else {
      EXPECT_NEAR(r.set() - before, c.step + 0.5, 1e-3) << c.step;
      EXPECT_TRUE(r.ends.empty()) << c.step;
    }
  }
}

TEST(HxrCamAutCycle, CompensationLimitsReportedOncePerStart) {
  // A slave speed maximum below what the compensation needs: 5101 once, although state 2
  // enters its compensation again at each of its ends; the curve is used as built.
  CompRig r(30, 12, 400, 300, true);
  r.a.st[2].comp.vmax = 600.0f;
  ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
  camaut_set_signals(&r.a, 1);
  for (int k = 0; k < 5000; ++k) r.step();
  EXPECT_EQ(r.errors, (std::vector<std::pair<uint16_t, uint32_t>>{{5101, 2}}));
  EXPECT_GE(r.a.count, 3);
  // message mode bit 1: the limit error is 37113
  CompRig q(30, 12, 400, 300);
  q.a.st[2].comp.vmax = 600.0f;
  q.a.lim_err = 37113;
  ASSERT_EQ(init_camaut_start(&q.a, {0, 0.0f}), 0);
  camaut_set_signals(&q.a, 1);
  for (int k = 0; k < 2500; ++k) q.step();
  EXPECT_EQ(q.errors, (std::vector<std::pair<uint16_t, uint32_t>>{{37113, 2}}));
}

TEST(HxrCamAutCycle, Mode31AtHalfTheSummedLengthsIsLimitedToTheMinimum) {
  // The middles of the two cams 1000 apart: a compensation of master length 0, limited to
  // the minimum master distance with 37108.
  CompRig r(31, 12, 1000, 500);
  r.a.st[2].comp.x_min = 50;
  ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
  camaut_set_signals(&r.a, 1);
  for (int k = 0; k < 1001; ++k) r.step();
  EXPECT_EQ(r.a.kind, 1);
  EXPECT_EQ(r.a.seg_len, 50.0);
  ASSERT_FALSE(r.errors.empty());
  EXPECT_EQ(r.errors[0], (std::pair<uint16_t, uint32_t>{37108, 2}));
}

// The speed changes (36 from the limits, 37 over dM, 38 over dS) and the absolute
// compensation (40 to master 3000, slave 2000) from cam 1 at 0.5 into cam 1 at slave
// factor 2 (slope 1) at the cam's end (master 1000, slave 500): no jump of position or
// speed, the acceleration within a1, the new cam at its slope from the compensation's
// end.
TEST(HxrCamAutCycle, SpeedChangeAndAbsoluteCompensations) {
  const struct { uint8_t mode; int32_t dm, ds; double len, dy; } cases[] = {
      {36, 0, 0, 5.0, -1}, {37, 400, 0, 400.0, -1}, {38, 0, 300, 400.0, 300.0}, {40, 3000, 2000, 2000.0, 1500.0}};
  for (const auto& c : cases) {
    CompRig r(c.mode, 12, c.dm, c.ds);
    r.a.act_tab->st[2].k2 = 2;
    ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
    camaut_set_signals(&r.a, 1);
    std::vector<double> y;
    double m = 0, m_start = -1, m_end = -1, y_end = 0;
    for (int k = 0; k < 4000; ++k) {
      r.step(), m += 1;
      y.push_back(r.set());
      if (m_start < 0 && r.a.kind == 1) m_start = m;
      if (m_start >= 0 && m_end < 0 && r.a.kind == 0) m_end = m, y_end = y.back();
      if (m_end >= 0 && m > m_end) {
        ASSERT_NEAR(y[k] - y[k - 1], 1.0, 1e-3) << int(c.mode) << " m " << m;
      }
    }
    ASSERT_GE(m_end, 0) << int(c.mode);
    EXPECT_EQ(m_start, 1000.0) << int(c.mode);
    EXPECT_NEAR(m_end - m_start, c.len, 1.0) << int(c.mode);
    if (c.dy >= 0) {
      EXPECT_NEAR(y_end - 500.0, c.dy, 1e-3) << int(c.mode);
    }
    for (size_t k = 2; k < y.size(); ++k)
      ASSERT_LE(std::fabs(y[k] - 2 * y[k - 1] + y[k - 2]), 0.1 * 1.01) << int(c.mode) << " cycle " << k;
    EXPECT_TRUE(r.errors.empty()) << int(c.mode);
  }
}

// The first set slot fires: with the cam's end in slot 0 and a signal waiting for the
// cam's end in slot 1, every cam end takes slot 0 and the signal's change never comes;
// with the slots the other way round the signal leads out at the next cam end.
TEST(HxrCamAutCycle, FirstSetSlotFiresAtTheCamEnd) {
  for (const bool signal_first : {false, true}) {
    Rig r;
    r.a.start_state = 1;
    r.a.st[1].cam_idx = 1;
    r.a.st[2].cam_idx = 1;
    r.event(1, signal_first ? 1 : 0, 12, 1, 12);
    r.event(1, signal_first ? 0 : 1, 91, 2, 12);
    r.master = {0, 0.0f};
    ASSERT_EQ(init_camaut_start(&r.a, {0, 0.0f}), 0);
    camaut_set_signals(&r.a, 1);
    for (int k = 0; k < 3500; ++k) r.step();
    EXPECT_EQ(r.a.act, signal_first ? 2 : 1) << signal_first;
    EXPECT_EQ(r.a.bits & 1u, signal_first ? 0u : 1u) << "the signal waits on" << signal_first;
  }
}

}  // namespace
