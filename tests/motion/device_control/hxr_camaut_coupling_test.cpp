// The couplings that the motion library's gear and cam blocks configure on a drive, sent
// to a started instance as the blocks' parameter lists send them, entry by entry: the
// gear (reset, function mode, master, the base state's events, the catch-up state with
// the online speed matching and the straight gear line) from standstill, from a running
// master, and with a ratio change under the online change lock; the cam coupling (states
// 1 to 3 with their events, a periodic cam repeating at its end, the end at the cam's end
// on signal 3). The slave's set position is checked per cycle against values computed
// from the gear ratio, the cam and the speed matching's steps. Golden traces: the gear's
// catch-up, a change at a trigger's extrapolated master position, and the scenario with
// the virtual axis as master through a seven-section compensation.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "hxr_rig.hpp"
#include "hxr_sgen.h"

namespace {

constexpr uint16_t kMaster = 126;  // a plain I4 parameter the test moves (SW ends ignored)

class HxrCamAutCoupling : public HxrRig {
 protected:
  void SetUp() override {
    HxrRig::SetUp();
    ASSERT_EQ(start(1), 0u);
    ok(cyc_write<uint8_t>(128, 1), "128");
    ax()->ctrl_state = SGEN_CTRL_ON;
    ax()->pv.p126 = 0;
  }
  // The master's travel per cycle while the test sends or cycles.
  int32_t v_master = 0;
  template <class T> HxrAnswer send(uint16_t id, T value) {
    ax()->pv.p126 += v_master;
    return cyc_write<T>(id, value);
  }
  template <class T> void put(uint16_t id, T value) { ok(send<T>(id, value), std::to_string(id)); }
  void tick() {
    ax()->pv.p126 += v_master;
    cycle();
  }
  void ok(const HxrAnswer& a, const std::string& what) {
    EXPECT_FALSE(a.error()) << what << ": error " << (a.error() ? a.number() : 0);
  }
  double out() const { return ax_c()->spf.out_pos.i + static_cast<double>(ax_c()->spf.out_pos.f); }
  double set771() const { return ax_c()->aut.set_pos.i + static_cast<double>(ax_c()->aut.set_pos.f); }
  const AxisData* ax_c() const { return &inst->hxr_if_cfg.ifs[0].data[0]; }
  double master() const { return ax_c()->pv.p126; }
  uint32_t read(uint16_t id) {
    const HxrAnswer r = cyc_read(id);
    EXPECT_FALSE(r.error()) << id;
    return r.error() ? 0xFFFFFFFFu : r.u32();
  }

  static constexpr float kTj = 0.01f, kAcc = 50000.0f;
  // The gear coupling's list: reset of states 0 to 2, function mode 2, the master and its
  // speed, the start (a running axis starts in the catch-up state 1), state 0 waiting for
  // signal 2 (-> 2) or its cam end (-> 1), state 1 the online speed matching to the ratio
  // k2 / k1 through the cam of period 0, state 2 the line with signal 1 (-> 1, table
  // switch), the master going back and signal 2 (-> 2), then the signals reset (and
  // signal 2 from standstill) and the start.
  void gear_list(int32_t k1, int32_t k2, float vm, bool running) {
    for (uint8_t r : {255, 0, 1, 2}) put<uint8_t>(194, r);
    put<uint32_t>(920, 2);
    put<uint16_t>(503, kMaster);
    put<float>(506, vm);
    put<int32_t>(549, running ? -1 : 0);
    put<uint8_t>(495, running ? 1 : 0);
    put<uint8_t>(513, 92), put<uint8_t>(515, 2);
    put<uint8_t>(508, 1), put<uint8_t>(513, 12), put<uint8_t>(515, 1);
    put<uint8_t>(507, 1);
    put<uint16_t>(509, 0xFFFE), put<int32_t>(519, k1), put<int32_t>(520, k2);
    put<uint8_t>(510, 39), put<float>(639, kTj), put<float>(766, kAcc), put<int32_t>(523, 0);
    put<uint8_t>(508, 0), put<uint8_t>(513, 12), put<uint8_t>(514, 12), put<uint8_t>(515, 2);
    put<uint8_t>(507, 2);
    put<uint16_t>(509, 0xFFFF), put<int32_t>(519, k1), put<int32_t>(520, k2);
    put<uint8_t>(508, 0), put<uint8_t>(513, 91), put<uint32_t>(528, 1), put<uint8_t>(515, 1);
    put<uint8_t>(508, 1), put<uint8_t>(513, 13), put<uint8_t>(515, 2);
    put<uint8_t>(508, 2), put<uint8_t>(513, 92), put<uint32_t>(528, 1), put<uint8_t>(515, 2);
    put<uint8_t>(518, 15);
    if (!running) put<uint8_t>(516, 2);
    put<uint16_t>(502, 260);
  }
};

// The online speed matching as the automat steps it: slave speed s and acceleration a
// per cycle towards the target g = master travel x new slope, acceleration within amax,
// its change within j; done when the speed is within one jerk step of the target.
struct Matching {
  float s = 0, a = 0, g = 0, amax, j;
  bool prev = false;
  Matching(float acc, float tj, float t) : amax(t * t * acc), j(tj < t ? t * t * acc : t * t * t * acc / tj) {}
  // One cycle: the slave's travel; sets done.
  float step(float travel, float kn, bool first, bool& done) {
    const float target = travel * kn;
    done = false;
    if (first) {
      s += a;
    } else if (std::fabs(target - s) < j) {
      s = target, done = true;
    } else {
      const float d = target - s, ad = std::fabs(d);
      const float k = std::floor(std::sqrt(2.0f * ad / j + 0.25f) - 0.5f);
      float want = (prev ? target - g : 0.0f) + (d < 0 ? -1.0f : 1.0f) * (ad / (k + 1.0f) + k * j / 2.0f);
      want = std::fmax(-amax, std::fmin(amax, want));
      const float da = std::fmax(-j, std::fmin(j, want - a));
      a += da;
      s += a;
    }
    g = target, prev = true;
    return s;
  }
};

TEST_F(HxrCamAutCoupling, GearFromStandstillFollowsTheRatio) {
  gear_list(1000, 500, 10000.0f, false);
  EXPECT_EQ(ax()->aut.status, 3u);
  EXPECT_EQ(ax()->sgen.move_type, 502);
  tick();  // signal 2: the base state changes into the line
  EXPECT_EQ(ax()->aut.act, 2);
  const double m0 = master(), y0 = out();
  v_master = 13;
  // 0.5 per master unit over many periods of the line (its end repeats it)
  for (int k = 1; k <= 3000; ++k) {
    tick();
    ASSERT_NEAR(out(), y0 + 0.5 * (master() - m0), 1e-3) << "cycle " << k;
    ASSERT_EQ(ax()->aut.act, 2) << k;
  }
  EXPECT_NEAR(ax()->spf.out_v, 6.5, 1e-3);
  v_master = 0;
  EXPECT_EQ(read(517), 2u);
  EXPECT_EQ(read(633) & 0xFFFFu, 0xFFFFu);
  EXPECT_EQ(read(529) & 0xFFu, 0u);
  EXPECT_EQ(read(627), 1u);
  const HxrAnswer s = cyc_read(771);
  ASSERT_FALSE(s.error());
  EXPECT_NEAR(static_cast<int32_t>(s.u32()), std::floor(set771()), 0.5);
}

// The reset of the global parameters also selects state 0 and its event 0 again: a new
// configuration after an ended one (here the gear's, which selected state 2, event 2
// last) writes its start event first without selecting it, and it must land in state 0.
TEST_F(HxrCamAutCoupling, GlobalResetSelectsTheStartEventAgain) {
  gear_list(1000, 500, 10000.0f, false);
  ASSERT_EQ(ax()->pv.p507, 2u);  // the edited state and event (write-only ParIDs)
  ASSERT_EQ(ax()->pv.p508, 2u);
  put<uint16_t>(502, 261);  // the automat ends
  ASSERT_EQ(ax()->aut.status, 0u);
  for (uint8_t r : {255, 0, 1, 2, 3}) put<uint8_t>(194, r);
  EXPECT_EQ(ax()->pv.p507, 0u);
  EXPECT_EQ(ax()->pv.p508, 0u);
  put<uint8_t>(513, 10), put<uint8_t>(515, 1);
  EXPECT_NE(ax()->aut.st[0].ev.ev[0].type, CAMAUT_EV_NONE) << "the start event";
  EXPECT_EQ(ax()->aut.st[0].ev.ev[0].next, 1u);
  EXPECT_EQ(ax()->aut.st[2].ev.ev[2].type, CAMAUT_EV_NONE) << "state 2 was reset and not written";
  EXPECT_EQ(ax()->aut.st[2].ev.ev[2].next, CAMAUT_END);
}

TEST_F(HxrCamAutCoupling, GearOnARunningMasterCatchesUpThenFollows) {
  const float t = inst->tc_cycle_time;
  v_master = 10;
  gear_list(1000, 500, 10000.0f, true);
  // the start cycle: the matching begins from the axis at rest
  EXPECT_EQ(ax()->aut.act, 1);
  EXPECT_EQ(ax()->aut.kind, 1);
  Matching m(kAcc, kTj, t);
  const float kn = (1.0f / 1000.0f) * 500.0f;
  bool done = false;
  double y = out();
  m.step(0.0f, kn, true, done);
  int k = 0;
  double m_done = 0, y_done = 0;
  float v_prev = 0;
  for (; k < 2000 && !done; ++k) {
    tick();
    y += m.step(static_cast<float>(v_master), kn, false, done);
    ASSERT_NEAR(out(), y, 1e-3) << "matching cycle " << k;
    ASSERT_LE(std::fabs(ax()->spf.out_v - v_prev), m.amax * 1.0001f) << k;
    v_prev = ax()->spf.out_v;
    ASSERT_EQ(ax()->aut.act, 1) << k;
    ASSERT_EQ(ax()->aut.kind, 1) << k;
    if (done) m_done = master(), y_done = out();
  }
  ASSERT_TRUE(done);
  EXPECT_GT(k, 20) << "a speed matching, no jump";
  // then the ratio: the cam of period 0 for one cycle, its end into the line
  for (int n = 1; n <= 1500; ++n) {
    tick();
    ASSERT_NEAR(out(), y_done + 0.5 * (master() - m_done), 1e-3) << "after the matching, cycle " << n;
  }
  EXPECT_EQ(ax()->aut.act, 2);
  EXPECT_EQ(ax()->aut.kind, 0);
  EXPECT_NEAR(ax()->spf.out_v, 5.0, 1e-4);
}

TEST_F(HxrCamAutCoupling, RatioChangeUnderTheLockTakesEffectAtTheChange) {
  const float t = inst->tc_cycle_time;
  gear_list(1000, 500, 10000.0f, false);
  tick();
  ASSERT_EQ(ax()->aut.act, 2);
  v_master = 10;
  for (int n = 0; n < 50; ++n) tick();
  // the ratio-change list: lock mode 2, the new factors of states 1 and 2, release
  put<uint8_t>(527, 2);
  put<float>(506, 10000.0f);
  put<uint8_t>(507, 1), put<int32_t>(519, 1000), put<int32_t>(520, 800);
  put<uint8_t>(507, 2), put<int32_t>(519, 1000), put<int32_t>(520, 800);
  put<uint8_t>(527, 0);
  // no change without the signal: the old ratio runs on
  double y = out(), mm = master();
  for (int n = 0; n < 20; ++n) {
    tick();
    ASSERT_NEAR(out() - y, 0.5 * (master() - mm), 1e-3) << n;
  }
  // signal 1: state 2's event with action 1 switches the tables and leads into the
  // matching from 5 to 8 units per cycle
  Matching m(kAcc, kTj, t);
  m.s = 5.0f, m.g = 5.0f, m.prev = true;
  const float kn = (1.0f / 1000.0f) * 800.0f;
  y = out();
  bool done = false;
  ok(send<uint8_t>(516, 1), "516");
  EXPECT_EQ(ax()->aut.act, 1);
  y += 5.0;  // the change at the master's position: the old line up to it
  EXPECT_NEAR(out(), y, 1e-3);
  m.g = 10.0f * kn;
  int k = 0;
  double m_done = master(), y_done = out();
  for (; k < 2000 && !done; ++k) {
    tick();
    y += m.step(10.0f, kn, false, done);
    ASSERT_NEAR(out(), y, 1e-3) << "matching cycle " << k;
    if (done) m_done = master(), y_done = out();
  }
  ASSERT_TRUE(done);
  for (int n = 1; n <= 500; ++n) {
    tick();
    ASSERT_NEAR(out(), y_done + 0.8 * (master() - m_done), 1e-3) << n;
  }
  EXPECT_EQ(ax()->aut.act, 2);
  EXPECT_EQ(ax()->aut.act_tab->st[2].k2, 800);
}

// The cam: master period 1000, slave period 500, y = x^2 / 2000.
std::vector<uint8_t> parabola() {
  std::vector<uint8_t> b(48, 0);
  const int32_t mp = 1000, sp = 500;
  const uint32_t n = 1;
  const float a2 = 1.0f / 2000.0f, xe = 1000.0f;
  std::memcpy(b.data(), &mp, 4), std::memcpy(b.data() + 4, &sp, 4), std::memcpy(b.data() + 8, &n, 4);
  std::memcpy(b.data() + 12 + 8, &a2, 4);
  std::memcpy(b.data() + 12 + 28, &xe, 4);
  return b;
}

TEST_F(HxrCamAutCoupling, CamCouplingRunsTheCamAndEndsOnSignal3) {
  {
    const std::vector<uint8_t> b = parabola();
    uint8_t head[6] = {1, 0};
    const uint32_t len = static_cast<uint32_t>(b.size());
    std::memcpy(head + 2, &len, 4);
    ok(cyc(432, true, head, 6), "432");
    for (size_t at = 0; at < b.size(); at += 6) ok(cyc(b.size() - at <= 6 ? 1071 : 1070, true, b.data() + at, 6), "seg");
  }
  for (uint8_t r : {255, 0, 1, 2, 3}) put<uint8_t>(194, r);
  put<uint32_t>(920, 1);
  put<uint16_t>(503, kMaster);
  put<int32_t>(504, 0), put<uint32_t>(505, 1), put<uint8_t>(495, 0), put<int32_t>(549, 0);
  put<uint8_t>(513, 10), put<uint8_t>(515, 1);
  struct Ev {
    uint8_t state, slot, type, attr, next;
  } const evs[] = {{1, 0, 91, 12, 2}, {1, 1, 15, 0, 3},   {1, 2, 93, 12, 255}, {1, 3, 13, 0, 1},
                   {2, 0, 91, 12, 2}, {2, 1, 15, 0, 1},   {2, 2, 92, 12, 1},   {2, 3, 13, 0, 3},
                   {2, 4, 12, 12, 255}, {3, 0, 92, 12, 1}, {3, 1, 91, 12, 2},  {3, 2, 12, 12, 2},
                   {3, 3, 13, 0, 255}};
  for (uint8_t s = 1; s <= 3; ++s) {
    put<uint8_t>(507, s);
    put<uint16_t>(509, 1), put<int32_t>(519, 1), put<int32_t>(520, 1);
    for (const Ev& e : evs) {
      if (e.state != s) continue;
      put<uint8_t>(508, e.slot), put<uint8_t>(513, e.type);
      if (e.attr) put<uint8_t>(514, e.attr);
      put<uint8_t>(515, e.next);
    }
  }
  put<uint8_t>(518, 15);
  put<uint16_t>(502, 260);
  EXPECT_EQ(ax()->aut.status, 3u);
  tick();  // the start-interval event at the master's position
  EXPECT_EQ(ax()->aut.act, 1);
  const double y0 = out();
  v_master = 3;
  auto cam = [](double x) { return x * x / 2000.0; };
  for (int k = 1; k <= 1200; ++k) {
    tick();
    const double m = master(), per = std::floor(m / 1000.0);
    ASSERT_NEAR(out(), y0 + 500.0 * per + cam(m - 1000.0 * per), 1e-3) << "cycle " << k;
    ASSERT_EQ(ax()->aut.ma_off.i, static_cast<int32_t>(1000.0 * per)) << k;
  }
  v_master = 0;
  EXPECT_EQ(read(517), 1u);
  EXPECT_EQ(read(633) & 0xFFFFu, 1u);
  EXPECT_EQ(static_cast<int32_t>(read(619)), 3000);
  // signal 3 waits for the cam's end: then the end state, the coupling ends
  v_master = 3;
  ok(send<uint8_t>(516, 4), "516");
  while (master() < 3999) {
    tick();
    ASSERT_EQ(ax()->aut.act, 1) << master();
  }
  tick(), tick();
  EXPECT_EQ(ax()->aut.act, 255);
  EXPECT_EQ(ax()->aut.status, 0u);
  const double stop = out();
  for (int n = 0; n < 30; ++n) tick();
  EXPECT_NEAR(out(), stop, 1e-6) << "the slave stands after the coupling's end";
  EXPECT_NEAR(stop, y0 + 2000.0, 0.01);
}

// Every parameter the couplings send is accepted in its range and refused outside it.
TEST_F(HxrCamAutCoupling, CouplingParametersAcceptedAndRefused) {
  ok(cyc_write<uint8_t>(507, 1), "507");
  struct Case {
    uint16_t id;
    uint32_t good, bad;
    uint16_t error;
  } const cases[] = {
      {194, 3, 15, HXR_ERR_RANGE},
      {920, 7, 8, HXR_ERR_UI4_TOO_HIGH},
      {798, 3, 4, HXR_ERR_UI4_TOO_HIGH},
      {926, 1, 2, HXR_ERR_UI4_TOO_HIGH},
      {527, 2, 3, HXR_ERR_UI4_TOO_HIGH},
      {528, 1, 2, HXR_ERR_UI4_TOO_HIGH},
      {588, 20000, 20001, HXR_ERR_I4_TOO_HIGH},
      {589, 0xFFFFB1E0u /* -20000 */, 0xFFFFB1DFu, HXR_ERR_I4_TOO_LOW},
      {1204, 4, 5, HXR_ERR_UI4_TOO_HIGH},
      {510, 30, 29, HXR_ERR_RANGE},
      {523, 0, 0xFFFFFFFFu, HXR_ERR_I4_TOO_LOW},
      {639, 0x41200000u /* 10 */, 0x41300000u, HXR_ERR_R4_TOO_HIGH},
      {766, 0x47C35000u /* 100000 */, 0, HXR_ERR_R4_TOO_LOW},
      {768, 0x47C35000u, 0, HXR_ERR_R4_TOO_LOW},
      {764, 0x47C35000u, 0xBF800000u /* -1 */, HXR_ERR_R4_TOO_LOW},
      {772, 1, 15, HXR_ERR_UI4_TOO_HIGH},
  };
  for (const Case& c : cases) {
    if (c.id == 772) {
      ok(cyc_write<uint16_t>(509, 0xFFFF), "509");
    }
    const HxrAnswer g = cyc_write<uint32_t>(c.id, c.good);
    EXPECT_FALSE(g.error()) << c.id << " good: " << (g.error() ? g.number() : 0);
    const HxrAnswer b = cyc_write<uint32_t>(c.id, c.bad);
    ASSERT_TRUE(b.error()) << c.id << " bad";
    EXPECT_EQ(b.number(), c.error) << c.id;
  }
  ok(cyc_write<int32_t>(511, 100), "511"), ok(cyc_write<int32_t>(512, -50), "512");
  ok(cyc_write<int32_t>(607, -10), "607"), ok(cyc_write<int32_t>(609, 10), "609");
  ok(cyc_write<float>(613, -5.0f), "613");
  for (uint16_t id : {579, 581, 795, 605, 611, 936, 937, 938, 939}) ok(cyc_write<uint16_t>(id, 0), std::to_string(id));
  ok(cyc_write<uint8_t>(513, 20), "trigger 1 rising");
  ok(cyc_write<uint8_t>(513, 23), "trigger 2 falling");
  EXPECT_EQ(ax()->aut.st[1].trig_sel[1], 3);
  // 1205: index 2 not below index 1; 505 not below a relative start position
  ok(cyc_write<uint32_t>(505, 1000), "505");
  ok(cyc_write<uint8_t>(1204, 1), "1204"), ok(cyc_write<int32_t>(1205, 400), "1205 #1");
  ok(cyc_write<uint8_t>(1204, 2), "1204");
  const HxrAnswer low = cyc_write<int32_t>(1205, 300);
  ASSERT_TRUE(low.error());
  EXPECT_EQ(low.number(), HXR_ERR_I4_TOO_LOW);
  ok(cyc_write<int32_t>(1205, 600), "1205 #2");
  const HxrAnswer iv = cyc_write<uint32_t>(505, 500);
  ASSERT_TRUE(iv.error());
  EXPECT_EQ(iv.number(), 54);  // "Value of parameter lower than minimum value": a relative start above
  // the lock: table values go to the shadow only
  ok(cyc_write<uint8_t>(527, 1), "527");
  ok(cyc_write<int32_t>(520, 77), "520");
  EXPECT_EQ(ax()->aut.act_tab->st[1].k2, 1);
  EXPECT_EQ(ax()->aut.shadow_tab->st[1].k2, 77);
  // structural parameters refused while the automat is active
  ax()->aut.status = 3;
  const HxrAnswer act = cyc_write<uint8_t>(194, 255);
  ASSERT_TRUE(act.error());
  EXPECT_EQ(act.number(), 5302);
  ax()->aut.status = 0;
}

}  // namespace

namespace {

// SW-end mode 2: the profile generator follows the automat's set position as a moving
// target within the axis's limits; the coupling's end lets it stop at the last one.
TEST_F(HxrCamAutCoupling, SwEndMode2FollowsTheAutomatThroughTheProfile) {
  ok(cyc_write<uint8_t>(128, 2), "128");
  gear_list(1000, 500, 10000.0f, false);
  EXPECT_EQ(ax()->sgen.state, 1);
  EXPECT_EQ(ax()->spf.sw_mode, 2);
  tick();
  const double m0 = master(), y0 = set771();
  v_master = 13;
  for (int k = 1; k <= 1000; ++k) {
    tick();
    ASSERT_NEAR(set771(), y0 + 0.5 * (master() - m0), 1e-3) << k;
  }
  EXPECT_NEAR(out(), set771(), 7.0) << "follows within a cycle's travel";
  EXPECT_NEAR(ax()->spf.out_v, 6.5, 1e-2);
  v_master = 0;
  for (int k = 0; k < 200; ++k) tick();
  EXPECT_NEAR(out(), set771(), 1e-3) << "reaches the standing set position";
}

// Coupling onto a master already running in SW-end mode 2 or 3: the start's first set
// position step is a whole speed per cycle (here 5 units against 635 x T^2 = 0.01), no
// acceleration. The check of the stop acceleration (635 = 10000 units/s^2) stays quiet
// through the start, the set position advances by the master's travel x 500 / 1000 from
// the first cycle on, and the profile catches up to the slave's speed of 5 per cycle.
class HxrCamAutRunningStart : public HxrCamAutCoupling, public ::testing::WithParamInterface<int> {
 protected:
  size_t count_5036() const {
    size_t n = 0;
    const HxrErrFifo& f = ax_c()->fifo;
    for (int16_t i = f.rd; i != f.wr; i = static_cast<int16_t>((i + 1) % HXR_FIFO_SIZE)) n += f.entry[i].number == 5036;
    return n;
  }
};

TEST_P(HxrCamAutRunningStart, StopAccelerationCheckSkipsTheStartOnARunningMaster) {
  const uint8_t mode = static_cast<uint8_t>(GetParam());
  ok(cyc_write<uint8_t>(128, mode), "128");
  put<float>(635, 10000.0f);
  v_master = 10;  // 10000 units/s at 1 ms
  put<uint16_t>(503, kMaster);
  put<uint8_t>(495, 1);
  put<uint8_t>(507, 1), put<uint16_t>(509, 0xFFFF), put<int32_t>(519, 1000), put<int32_t>(520, 500);
  put<uint16_t>(502, 260);
  ASSERT_EQ(ax()->aut.status, 3u) << "started";
  ASSERT_EQ(ax()->spf.sw_mode, mode);
  EXPECT_EQ(count_5036(), 0u) << "the start's cycle";
  double m = master(), y = set771();
  for (int k = 1; k <= 500; ++k) {
    tick();
    ASSERT_EQ(count_5036(), 0u) << "cycle " << k;
    ASSERT_EQ(ax()->sgen.state, 1u) << "cycle " << k << ": still moving";
    ASSERT_EQ(ax()->sgen.move_type, 502u) << "cycle " << k;
    ASSERT_NEAR(set771() - y, 0.5 * (master() - m), 1e-3) << "cycle " << k;
    m = master(), y = set771();
  }
  EXPECT_NEAR(ax()->spf.out_v, 5.0, 1e-3) << "the slave's speed: 10 x 0.5 per cycle";
  EXPECT_NEAR(out(), set771(), 5.0) << "within a cycle's travel of the set position";
}
INSTANTIATE_TEST_SUITE_P(HxrSwEndModes, HxrCamAutRunningStart, ::testing::Values(2, 3));

}  // namespace

namespace {

// A state with its own master (637): the change into it switches the master, the slave
// goes on from where it was at the rate of the new master; a fourth distinct master is
// refused.
TEST_F(HxrCamAutCoupling, StateWithItsOwnMasterSwitchesWithoutAJump) {
  ax()->pv.p127 = 0;
  put<uint16_t>(503, kMaster);
  put<uint8_t>(513, 91), put<uint8_t>(515, 1);
  put<uint8_t>(507, 1), put<uint16_t>(509, 0xFFFF), put<int32_t>(519, 1000), put<int32_t>(520, 500);
  put<uint8_t>(508, 0), put<uint8_t>(513, 92), put<uint8_t>(515, 2);
  put<uint8_t>(507, 2), put<uint16_t>(637, 127), put<uint16_t>(509, 0xFFFF);
  put<int32_t>(519, 1000), put<int32_t>(520, 1000);
  put<uint8_t>(507, 3), put<uint16_t>(637, 91);
  put<uint8_t>(507, 4), put<uint16_t>(637, 423);
  put<uint8_t>(507, 5);
  const HxrAnswer fourth = cyc_write<uint16_t>(637, 428);
  ASSERT_TRUE(fourth.error());
  EXPECT_EQ(fourth.number(), HXR_ERR_RANGE);
  EXPECT_EQ(ax()->aut.st[5].ma_id, 0);
  put<uint16_t>(637, 127);  // the same master as state 2: its entry
  EXPECT_EQ(ax()->aut.st[5].ma_entry, ax()->aut.st[2].ma_entry);
  put<uint16_t>(502, 260);
  put<uint8_t>(516, 1);
  ASSERT_EQ(ax()->aut.act, 1);
  auto run = [&](int n, int32_t va, int32_t vb) {
    for (int k = 0; k < n; ++k) ax()->pv.p126 += va, ax()->pv.p127 += vb, cycle();
  };
  const double a0 = master(), y0 = out();
  run(100, 10, 4);
  EXPECT_NEAR(out(), y0 + 0.5 * (master() - a0), 1e-3);
  ax()->pv.p126 += 10, ax()->pv.p127 += 4;
  ok(cyc_write<uint8_t>(516, 2), "signal 2");
  EXPECT_EQ(ax()->aut.act, 2);
  EXPECT_EQ(ax()->aut.ma_use, ax()->aut.st[2].ma_entry);
  const double b1 = ax()->pv.p127, y1 = out();
  EXPECT_NEAR(y1, y0 + 0.5 * (master() - a0), 1e-3) << "the change at the old master's position";
  for (int k = 1; k <= 200; ++k) {
    run(1, 10, 4);
    ASSERT_NEAR(out(), y1 + (ax()->pv.p127 - b1), 1e-3) << k;
  }
}

}  // namespace

namespace {

// ---- golden traces: per cycle the actual state (517), the segment kind (529), the set
// position (771), the cam offsets of master and slave (619, 620) and the output position,
// exact (all the automat's arithmetic is basic IEEE operations and square roots) ----
std::string aut_line(int k, const AxisData* a) {
  char b[240];
  std::snprintf(b, sizeof b, "%d %d %d %d %a %d %a %d %a %d %a\n", k, a->aut.act, a->aut.kind, a->aut.set_pos.i,
                static_cast<double>(a->aut.set_pos.f), a->aut.ma_off.i, static_cast<double>(a->aut.ma_off.f),
                a->aut.sl_off.i, static_cast<double>(a->aut.sl_off.f), a->spf.out_pos.i,
                static_cast<double>(a->spf.out_pos.f));
  return b;
}

void golden(const std::string& name, const std::string& trace) {
  const std::string path = std::string(HXR_GOLDEN_DIR) + "/" + name + ".txt";
  if (std::getenv("HXR_GOLDEN_REGEN")) {
    std::ofstream(path) << trace;
    return;
  }
  std::ifstream f(path);
  ASSERT_TRUE(f.good()) << path << " (regenerate with HXR_GOLDEN_REGEN=1)";
  std::stringstream want;
  want << f.rdbuf();
  if (want.str() == trace) return;
  std::istringstream a(want.str()), b(trace);
  std::string la, lb;
  int line = 0;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  FAIL() << name << ": differs at line " << line + 1 << "\n want " << la << "\n got  " << lb;
}

TEST_F(HxrCamAutCoupling, GoldenGearCatchUpOnARunningMaster) {
  v_master = 7;
  gear_list(1000, 300, 7000.0f, true);
  // the online speed matching's limits: acceleration 766 x T^2 per cycle, its change
  // T^3 x 766 / 639 per cycle; the speed reaches the master's travel x 300 / 1000
  const float t = inst->tc_cycle_time;
  const double amax = kAcc * t * t, jmax = kAcc * t * t * t / kTj, target = 7.0 * 300.0 / 1000.0;
  std::string trace;
  double y_prev = set771(), v_prev = 0.0, a_prev = 0.0;
  int reached = -1;
  for (int k = 0; k < 260; ++k) {
    tick();
    trace += aut_line(k, ax());
    const double v = set771() - y_prev, a = v - v_prev;
    EXPECT_LE(std::fabs(a), amax * 1.001) << k;
    if (k > 0) {
      EXPECT_LE(std::fabs(a - a_prev), jmax * 1.001 + 1e-9) << k;
    }
    if (reached < 0 && std::fabs(v - target) < 1e-3) reached = k;
    if (reached >= 0) {
      EXPECT_NEAR(v, target, 1e-3) << "holds the ratio, cycle " << k;
    }
    y_prev = set771(), v_prev = v, a_prev = a;
  }
  EXPECT_GE(reached, 0) << "the slave's speed reaches 2.1 per cycle";
  EXPECT_EQ(ax()->aut.act, 2);
  golden("camaut_gear_catch_up", trace);
}

// A trigger event switches at the master position extrapolated to the trigger's time
// stamp plus its delay: state 1 the line at 0.5, trigger 1's rising edge into state 2,
// the line at 2.
TEST_F(HxrCamAutCoupling, TriggerSwitchesAtTheExtrapolatedMasterPosition) {
  put<uint16_t>(503, kMaster);
  put<uint8_t>(495, 1);
  put<uint8_t>(507, 1), put<uint16_t>(509, 0xFFFF), put<int32_t>(519, 1000), put<int32_t>(520, 500);
  put<uint8_t>(513, 20), put<uint8_t>(515, 2);
  put<uint8_t>(507, 2), put<uint16_t>(509, 0xFFFF), put<int32_t>(519, 1000), put<int32_t>(520, 2000);
  put<int32_t>(588, 100);
  put<uint16_t>(502, 260);
  v_master = 10;
  const double m0 = master(), y0 = out();
  std::string trace;
  for (int k = 0; k < 30; ++k) {
    tick();
    trace += aut_line(k, ax());
  }
  // an edge 600 µs before this cycle's time, 100 µs delay: 5 units behind the master
  ax()->pv.p789 = systime + 1000 - 600;
  tick();
  trace += aut_line(30, ax());
  ASSERT_EQ(ax()->aut.act, 2);
  const double e = master() - 5.0;
  EXPECT_EQ(ax()->aut.ma_off.i, static_cast<int32_t>(e));
  const double ye = y0 + 0.5 * (e - m0);
  EXPECT_NEAR(out(), ye + 2.0 * (master() - e), 1e-3);
  for (int k = 31; k < 60; ++k) {
    tick();
    trace += aut_line(k, ax());
    ASSERT_NEAR(out(), ye + 2.0 * (master() - e), 1e-3) << k;
  }
  golden("camaut_trigger_change", trace);
}

}  // namespace

namespace {

// 772 checks a state: its cam (5329), the states its events lead to (5311), and that an
// event of type 13 leads only into a state without a compensation (5316).
TEST_F(HxrCamAutCoupling, StateCheckNamesWhatIsMissing) {
  put<uint8_t>(507, 1);
  HxrAnswer a = cyc_write<uint8_t>(772, 1);
  ASSERT_TRUE(a.error());
  EXPECT_EQ(a.number(), 5329) << "state 1 has no cam";
  put<uint16_t>(509, 0xFFFF);
  put<uint8_t>(508, 0), put<uint8_t>(513, 91), put<uint8_t>(515, 2);
  a = cyc_write<uint8_t>(772, 1);
  ASSERT_TRUE(a.error());
  EXPECT_EQ(a.number(), 5311) << "state 2 has no cam";
  EXPECT_EQ(a.info(), 2u);
  put<uint8_t>(507, 2), put<uint16_t>(509, 0xFFFF), put<uint8_t>(510, 30);
  ok(cyc_write<uint8_t>(772, 1), "complete");
  put<uint8_t>(507, 1), put<uint8_t>(508, 1), put<uint8_t>(513, 13), put<uint8_t>(515, 2);
  a = cyc_write<uint8_t>(772, 1);
  ASSERT_TRUE(a.error());
  EXPECT_EQ(a.number(), 5316) << "type 13 into a compensation";
}

}  // namespace

namespace {

// The drive-side scenario with the virtual axis as master (503 = 412 at 1000 units/s):
// cam 1 (master period 1000, slave period 500, a1 = 0.5) from the next start-interval
// position on, signal 1 leading at the cam's end through the seven-section compensation
// (mode 30, 400 master and 300 slave units) into state 2. The golden trace holds the
// cycles around the cam's start and through the compensation.
TEST_F(HxrCamAutCoupling, GoldenScenarioWithTheVirtualAxisAsMaster) {
  {
    std::vector<uint8_t> b(48, 0);
    const int32_t mp = 1000, sp = 500;
    const uint32_t n = 1;
    const float a1 = 0.5f, xe = 1000.0f;
    std::memcpy(b.data(), &mp, 4), std::memcpy(b.data() + 4, &sp, 4), std::memcpy(b.data() + 8, &n, 4);
    std::memcpy(b.data() + 16, &a1, 4), std::memcpy(b.data() + 40, &xe, 4);
    uint8_t head[6] = {1, 0, 48, 0, 0, 0};
    ok(cyc(432, true, head, 6), "432");
    for (size_t at = 0; at < b.size(); at += 6) ok(cyc(at + 6 >= b.size() ? 1071 : 1070, true, b.data() + at, 6), "seg");
  }
  for (uint16_t id : {119, 120}) put<float>(id, 20000.0f);
  for (uint16_t id : {121, 122, 123, 124}) put<float>(id, 200000.0f);
  put<float>(406, 1.0e6f), put<float>(402, 1000.0f);
  put<uint16_t>(503, 412), put<uint32_t>(505, 1000), put<float>(506, 1000.0f);
  put<uint8_t>(507, 0), put<uint8_t>(508, 0), put<uint8_t>(513, 10), put<uint8_t>(515, 1);
  put<uint8_t>(507, 1), put<uint16_t>(509, 1), put<int32_t>(519, 1), put<int32_t>(520, 1);
  put<uint8_t>(508, 0), put<uint8_t>(513, 91), put<uint8_t>(514, 12), put<uint8_t>(515, 2);
  put<uint8_t>(508, 1), put<uint8_t>(513, 12), put<uint8_t>(514, 12), put<uint8_t>(515, 1);
  put<uint8_t>(507, 2), put<uint16_t>(509, 1), put<int32_t>(519, 1), put<int32_t>(520, 1);
  put<uint8_t>(510, 30), put<int32_t>(511, 400), put<int32_t>(512, 300);
  put<uint16_t>(502, 260);
  const auto vax = [&] { return ax_c()->vax.spf.out_pos.i; };
  const int first = 1000 * (vax() / 1000 + 1), e = first + 2000;
  std::string trace;
  bool signalled = false;
  for (int k = 0; k < 4000 && vax() < e + 410; ++k) {
    if (!signalled && vax() >= first + 1300) {
      put<uint8_t>(516, 1);
      signalled = true;
    } else {
      tick();
    }
    const int m = vax();
    if ((m >= first - 3 && m <= first + 3) || (m >= e - 5 && m <= e + 405)) trace += std::to_string(m) + " " + aut_line(k, ax());
  }
  EXPECT_EQ(ax()->aut.act, 2);
  EXPECT_EQ(ax()->aut.kind, 0);
  EXPECT_NEAR(out(), 1300.0 + 0.5 * (vax() - e - 400), 1e-4);
  golden("camaut_scenario_virtual_master", trace);
}


// ---- sources wired back onto the slave ----

// The additive master 579 = 111 (the slave's own actual position), the additive slave
// 581 = 619 (the automat's cam offset of the master) and the slave factor source
// 795 = 113 (the slave's own set position) are accepted; state 3 is the line at
// k2 / k1 = 1 with the compensation of mode 33 over 400 / 300 and its master going back
// (13) into itself, entered by signal 1 from state 0 or started directly. The loop
// multiplies the set position by itself; it is never a NaN and never steps by a quarter
// of the counter or more (the master moves 2 units per cycle), and the coupling ends with
// 5110 before it could.
class HxrCamAutWiredBack : public HxrCamAutCoupling, public ::testing::WithParamInterface<bool> {};

TEST_P(HxrCamAutWiredBack, SourcesWiredBackOntoTheSlaveNeverJumpNorGiveNaN) {
  const bool direct = GetParam();
  v_master = 2;
  put<uint16_t>(527, 2);  // reset of the states
  put<uint32_t>(920, 2);
  put<uint16_t>(503, kMaster);
  put<float>(506, 1000.0f);
  put<uint8_t>(495, direct ? 3 : 0);
  put<uint8_t>(507, 0), put<uint8_t>(508, 0), put<uint8_t>(513, 91), put<uint8_t>(515, 3);
  put<uint8_t>(507, 3), put<uint16_t>(509, 0xFFFF), put<int32_t>(519, 1000), put<int32_t>(520, 1000);
  put<uint8_t>(510, 33), put<int32_t>(511, 400), put<int32_t>(512, 300);
  put<uint8_t>(508, 0), put<uint8_t>(513, 13), put<uint8_t>(515, 3);
  put<uint16_t>(579, 111), put<uint16_t>(581, 619), put<uint16_t>(795, 113);
  put<uint16_t>(502, 260);
  ASSERT_EQ(ax()->aut.status, 3u) << "started";
  double last = set771();
  bool ended = false;
  for (int k = 0; k < 200 && !ended; ++k) {
    if (k == 1 && !direct) put<uint8_t>(516, 1);
    else tick();
    const double now = set771(), o = out();
    ASSERT_TRUE(std::isfinite(now)) << "cycle " << k;
    ASSERT_TRUE(std::isfinite(o)) << "cycle " << k;
    ASSERT_LT(std::fabs(now - last), 1073741824.0) << "cycle " << k << ": a jump";
    last = now;
    ended = ax()->aut.status != 3u;
  }
  ASSERT_TRUE(ended);
  {
    uint16_t n = 0;
    for (int k = 0; k < 8; ++k) {
      const HxrAnswer e = cyc_read(183);
      const uint16_t m = static_cast<uint16_t>(e.data[0] | e.data[1] << 8);
      if (!m) break;
      n = m;
    }
    EXPECT_EQ(n, 5110u) << "an end of the coupling is an error";
  }
}
INSTANTIATE_TEST_SUITE_P(HxrStarts, HxrCamAutWiredBack, ::testing::Bool());

}  // namespace
