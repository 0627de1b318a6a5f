// The cam automat's pure arithmetic: the event types and their bits, the masks of a
// state, the AND event, the firing slot with the attribute "only at the end of the cam",
// the bits kept across a change, the master-position records, the interval base, the
// trigger latch extrapolation and the change position, the master switch, the check
// against the segment's end and start, and the slave positions of a segment.
#include <cmath>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>
#include "hxr_camaut_calc.h"
#include "hxr_camaut_ev.h"

namespace {

CamAutStEv state(std::initializer_list<CamAutEvent> evs) {
  CamAutStEv st;
  std::memset(&st, 0, sizeof st);
  for (auto& e : st.ev) e = {CAMAUT_EV_NONE, 0, 0, 0};
  size_t i = 0;
  for (const auto& e : evs) st.ev[i++] = e;
  init_events_of_st(&st);
  return st;
}
uint8_t b(uint16_t t) { return camaut_ev_bit(t); }

TEST(HxrCamAutEvents, TypeBits) {
  const struct { uint16_t type; uint8_t bit; } cases[] = {
      {0, 31}, {91, 0}, {94, 3}, {12, 4}, {11, 5}, {10, 6}, {20, 7}, {21, 7}, {22, 8}, {23, 8},
      {13, 9}, {15, 10}, {16, 11}, {19, 14}, {41, 15}, {44, 18}, {1, 0xFF}, {14, 0xFF}, {24, 0xFF},
      {45, 0xFF}, {90, 0xFF}, {95, 0xFF}};
  for (const auto& c : cases) EXPECT_EQ(camaut_ev_bit(c.type), c.bit) << c.type;
}

TEST(HxrCamAutEvents, MasksOfAStateAndTheAndEvent) {
  // Slot 0 joins trigger 1 and signal 2; slot 3 is a signal 1 only at the cam end.
  const CamAutStEv st = state({{b(15), 2, 0, 0}, {b(20), 3, 0, 0}, {b(92), 4, 0, 0}, {b(91), 5, 12, 0}});
  EXPECT_EQ(st.and_mask, CAMAUT_EV_TRIG1 | 0x2u);
  EXPECT_EQ(st.used, CAMAUT_EV_AND | CAMAUT_EV_TRIG1 | 0x3u);
  EXPECT_EQ(st.evaluated, 0x210u | CAMAUT_EV_AND | CAMAUT_EV_TRIG1 | 0x2u);
  EXPECT_EQ(state({{b(20), 1, 0, 0}}).and_mask, 0xFFFFFFFFu);
  // An AND slot followed by a "none" slot never completes.
  EXPECT_EQ(state({{b(15), 1, 0, 0}, {b(91), 1, 0, 0}}).and_mask, 0x1u | 0x80000000u);

  uint32_t bits = camaut_ev_set(0, 0x2u, st.and_mask);
  EXPECT_EQ(bits, 0x2u);
  bits = camaut_ev_set(bits, CAMAUT_EV_TRIG1, st.and_mask);
  EXPECT_EQ(bits, 0x2u | CAMAUT_EV_TRIG1 | CAMAUT_EV_AND);
  EXPECT_EQ(camaut_ev_fire(&st, bits, 0), 0);  // the AND slot comes first
  // Resetting signal 2 keeps the AND bit while trigger 1 of its mask remains.
  EXPECT_EQ(camaut_ev_reset_signals(bits, 0x2u, st.and_mask), CAMAUT_EV_TRIG1 | CAMAUT_EV_AND);
  EXPECT_EQ(camaut_ev_reset_signals(0x2u | CAMAUT_EV_AND, 0x2u, st.and_mask), 0u);
}

TEST(HxrCamAutEvents, AttributeCamEndFiresOnlyAtTheCamEnd) {
  // State 1 of the coupling: signal 1 with attribute 12 to state 2, cam end to state 1.
  const CamAutStEv st = state({{b(91), 2, 12, 0}, {b(12), 1, 0, 0}});
  const CamAutStEv only = state({{b(91), 2, 12, 0}});
  const struct { const CamAutStEv* st; uint32_t bits; int started; int slot; } cases[] = {
      {&only, 0x1u, 0, -1},                          // mid-cam: not even evaluated
      {&only, 0x1u | CAMAUT_EV_CAM_END, 0, 0},       // at the cam's end it fires
      {&only, CAMAUT_EV_CAM_END, 0, -1},              // the cam end alone has no slot
      {&st, 0x1u, 0, -1},
      {&st, CAMAUT_EV_CAM_END, 0, 1},
      {&st, 0x1u | CAMAUT_EV_CAM_END, 0, 0},         // the first slot wins
      {&st, 0x1u | CAMAUT_EV_CAM_END, 1, -1},        // not in the cycle of the start
  };
  for (const auto& c : cases) EXPECT_EQ(camaut_ev_fire(c.st, c.bits, c.started), c.slot) << c.bits;
}

TEST(HxrCamAutEvents, SignalsKeptAcrossAChangeUnlessTheyFired) {
  const uint32_t bits = 0xBu | CAMAUT_EV_CAM_END | CAMAUT_EV_TRIG1 | CAMAUT_EV_AND;
  EXPECT_EQ(camaut_ev_after_change(bits, 4, 0xFFFFFFFFu), 0xBu);
  EXPECT_EQ(camaut_ev_after_change(bits, 1, 0xFFFFFFFFu), 0x9u);
  EXPECT_EQ(camaut_ev_after_change(bits, 10, CAMAUT_EV_TRIG1 | 0x8u), 0x3u);
}

TEST(HxrCamAutEvents, StartIntervalAndRelativeStartPositions) {
  MasterPosEvent r[CAMAUT_MPOS_RECS];
  camaut_mpos_init(r, 1000);
  EXPECT_EQ(camaut_mpos_write(r, 1000, 1, 200), 0);
  EXPECT_EQ(camaut_mpos_write(r, 1000, 2, 199), 1);   // below index 1: refused, unchanged
  EXPECT_EQ(r[2].pos, 0);
  EXPECT_EQ(r[1].next, 0);
  EXPECT_EQ(camaut_mpos_write(r, 1000, 2, 700), 0);
  EXPECT_EQ(camaut_mpos_write(r, 1000, 3, 1001), 1);  // beyond the interval
  // Master at 2500 from start 0: the next start-interval event at 3000, then 3200, 3700,
  // 4000, one record per cycle.
  const CamPos base0 = calc_x_offs({2500, 0.25f}, 0, 1000, {0, 0.0f});
  EXPECT_EQ(base0.i, 2000);
  int32_t base = base0.i;
  uint8_t cur = 0;
  std::vector<std::pair<int, uint32_t>> fired;
  for (int m = 2500; m <= 4100; m += 50) {
    const uint32_t bit = camaut_mpos_step(r, &cur, m - base, &base);
    if (bit) fired.push_back({m, bit});
  }
  const std::vector<std::pair<int, uint32_t>> want = {
      {3000, CAMAUT_EV_S_START}, {3200, CAMAUT_EV_RELPOS1}, {3700, CAMAUT_EV_RELPOS1 << 1}, {4000, CAMAUT_EV_S_START}};
  EXPECT_EQ(fired, want);
}

TEST(HxrCamAutEvents, IntervalBase) {
  const struct { int32_t mi; float mf; int32_t start, I, add; int32_t base; } cases[] = {
      {2500, 0.0f, 0, 1000, 0, 2000}, {3000, 0.0f, 0, 1000, 0, 2000}, {3000, 0.5f, 0, 1000, 0, 3000},
      {-50, 0.0f, 100, 1000, 0, -900}, {100, 0.0f, 100, 1000, 7, -893}, {1234, 0.0f, 100, 1000, 0, 1100}};
  for (const auto& c : cases) EXPECT_EQ(calc_x_offs({c.mi, c.mf}, c.start, c.I, {c.add, 0.0f}).i, c.base) << c.mi;
}

TEST(HxrCamAutChange, TriggerSwitchesAtTheExtrapolatedMasterPosition) {
  // The master ran 10 units in the 1000 µs cycle; the edge came 400 µs before now, the
  // delay moves it 100 µs later.
  const int32_t now = 5000;
  EXPECT_EQ(camaut_latch_extrapolate(1010, 1000, now - 400, 0, now, 1000), 1006);
  EXPECT_EQ(camaut_latch_extrapolate(1010, 1000, now - 400, 100, now, 1000), 1007);
  EXPECT_EQ(camaut_latch_extrapolate(-1000, -990, now - 500, 0, now, 1000), -995);

  CamAutLatchIn in{};
  in.latch1 = 1006, in.latch2 = 1009, in.base = {3000, 0.0f}, in.rel_pos[1] = 700, in.master = {1010, 0.5f};
  in.s0_master_in_use = 1, in.and_mask = 0xFFFFFFFFu;
  const struct { uint8_t type; uint32_t mask; int s0; double at; } cases[] = {
      {7, 0, 1, 1006}, {8, 0, 1, 1009}, {10, CAMAUT_EV_TRIG1 | CAMAUT_EV_TRIG2, 1, 1007.5},
      {6, 0, 1, 3000}, {16, 0, 1, 3700}, {10, CAMAUT_EV_S_START | 1u, 1, 3000},
      {6, 0, 0, 1010.5}, {0, 0, 1, 1010.5}, {4, 0, 1, 1010.5}};
  for (const auto& c : cases) {
    in.type = c.type, in.and_mask = c.mask, in.s0_master_in_use = c.s0;
    EXPECT_EQ(camaut_pos_diff(get_ma_latchpos(&in), {0, 0.0f}), c.at) << int(c.type);
  }
}

TEST(HxrCamAutChange, MasterSwitchScalesTheRelativePosition) {
  // 300 units into the segment on a master that ran 10 per cycle; the new one runs 20.
  const CamPos off = camaut_switch_offset({1300, 0.0f}, {1000, 0.0f}, {5000, 0.5f}, 10.0, 20.0);
  EXPECT_DOUBLE_EQ(camaut_pos_diff({5000, 0.5f}, off), 600.0);
  const CamPos still = camaut_switch_offset({1300, 0.0f}, {1000, 0.0f}, {5000, 0.5f}, 0.0, 20.0);
  EXPECT_EQ(still.i, 5000);
  EXPECT_EQ(still.f, 0.5f);
}

TEST(HxrCamAutCycle, SegmentEndAndStart) {
  const uint32_t END = CAMAUT_EV_CAM_END, BACK = CAMAUT_EV_BACK;
  const struct { double x, len; uint8_t kind, state; uint32_t used, fmode; int16_t row; uint16_t rep;
                 int res; uint32_t bits; double x_out; int16_t row_out; uint16_t rep_out; } cases[] = {
      {500, 1000, 0, 1, END, 0, 3, 2, CAMAUT_SEG_INSIDE, 0, 500, 0, 2},
      {1000, 1000, 0, 1, 0, 0, 0, 2, CAMAUT_SEG_EVENT, END, 1000, 1, 1},
      {1000, 1000, 0, 1, 0, 0, 0, 1, CAMAUT_SEG_EVENT, END | CAMAUT_EV_COUNT, 1000, 1, 0},
      {1000, 1000, 0, 1, 0, 0, 0, 0, CAMAUT_SEG_EVENT, END, 1000, 1, 0xFFFF},
      {1200, 1000, 1, 1, 0, 0, 2, 0, CAMAUT_SEG_CAM_BEGIN, 0, 1200, 3, 0},
      {1000, 1000, 0, 0, 0, 0, 0, 0, CAMAUT_SEG_BASE_NEXT, 0, 1000, 1, 0},
      {1000, 1000, 0, 0, END, 0, 0, 3, CAMAUT_SEG_EVENT, END, 1000, 1, 2},
      {1000, 1000, 0, 1, 0, 0, 4, 2, CAMAUT_SEG_TOO_MANY, 0, 1000, 4, 2},   // the fifth in a row
      {-3, 1000, 0, 0, 0, 0, 0, 0, CAMAUT_SEG_EVENT, 0, 0, 0, 0},
      {-3, 1000, 0, 0, END, 0, 0, 0, CAMAUT_SEG_EVENT, END, -3, 0, 0},
      {-3, 1000, 0, 2, 0, 0, 2, 0, CAMAUT_SEG_EVENT, 0, 0, 0, 0},             // held at the cam start
      {-3, 1000, 0, 2, 0, CAM_FMODE_NEG, 2, 0, CAMAUT_SEG_EVENT, 0, -3, 0, 0}, // follows backwards
      {-3, 1000, 0, 2, BACK, 0, 1, 0, CAMAUT_SEG_EVENT, BACK, -3, 2, 0},
      {-3, 1000, 0, 2, BACK, 0, 4, 0, CAMAUT_SEG_TOO_MANY, 0, -3, 4, 0},
  };
  for (const auto& c : cases) {
    CamAutSeg s{c.x, c.len, c.kind, c.state, c.used, c.fmode, c.row, c.rep, 0};
    EXPECT_EQ(camaut_seg_check(&s), c.res) << c.x << " " << int(c.state);
    EXPECT_EQ(s.bits, c.bits) << c.x;
    EXPECT_EQ(s.x, c.x_out) << c.x;
    EXPECT_EQ(s.in_row, c.row_out) << c.x;
    EXPECT_EQ(s.rep, c.rep_out) << c.x;
  }
}

TEST(HxrCamAutCycle, SlavePositionsOfASegment) {
  // The cam of master period 1000, slave period 500: one polynomial of slope 0.5.
  struct { int32_t mp, sp; uint32_t n; CamPoly p; } blk = {1000, 500, 1, {{0.0f, 0.5f, 0, 0, 0, 0, 0}, 1000.0f, 0}};
  CamProfileData* cam = reinterpret_cast<CamProfileData*>(&blk);
  // Master factor 2 stretches the cam to 2000 master units, slave factor 3 the slave.
  for (double x = 0; x <= 2000; x += 125) {
    const CamPos y = cyc_cam_function(0, x, {100, 0.25f}, 3.0f, 2, cam);
    EXPECT_NEAR(camaut_pos_diff(y, {0, 0.0f}), 100.25 + 3.0 * 0.5 * x / 2.0, 1e-9) << x;
  }
  EXPECT_NEAR(camaut_pos_diff(cyc_cam_function(0, -10, {0, 0.0f}, 1.0f, 1, cam), {0, 0.0f}), 0.0, 1e-12);
  EXPECT_NEAR(camaut_pos_diff(cyc_cam_function(CAM_FMODE_NEG, -10, {0, 0.0f}, 1.0f, 1, cam), {0, 0.0f}), -5.0, 1e-12);
  EXPECT_NEAR(camaut_pos_diff(cyc_linear_function(0, 40.5, {-7, 0.5f}, 2.0f, 4), {0, 0.0f}), -6.5 + 20.25, 1e-12);
  EXPECT_NEAR(camaut_pos_diff(cyc_linear_function(0, -40, {-7, 0.5f}, 2.0f, 4), {0, 0.0f}), -6.5, 1e-12);
  EXPECT_NEAR(camaut_pos_diff(cyc_linear_function(CAM_FMODE_NEG, -40, {-7, 0.5f}, 2.0f, 4), {0, 0.0f}), -26.5, 1e-12);
  // The slave factor 0 of the base state stands still.
  EXPECT_EQ(camaut_pos_diff(cyc_linear_function(0, 12345, {8, 0.0f}, 0.0f, 1), {8, 0.0f}), 0.0);
  float slope = 0;
  EXPECT_FLOAT_EQ(diff_poly_func(0, 400.0f, cam, &slope), 200.0f);
  EXPECT_FLOAT_EQ(slope, 0.5f);
  EXPECT_DOUBLE_EQ(poly_function(0, 400.0, cam), 200.0);
}

TEST(HxrCamAutCycle, PositionPairsRenormalise) {
  const struct { int32_t i; double f; int32_t ri; float rf; } cases[] = {
      {5, 0.25, 5, 0.25f}, {5, 1.5, 6, 0.5f}, {5, -0.25, 4, 0.75f}, {0, -3.0, -3, 0.0f},
      {2147483647, 1.0, -2147483647 - 1, 0.0f}, {1, -1e-12, 1, 0.0f}};
  for (const auto& c : cases) {
    const CamPos p = camaut_pos_norm(c.i, c.f);
    EXPECT_EQ(p.i, c.ri) << c.f;
    EXPECT_EQ(p.f, c.rf) << c.f;
    EXPECT_GE(p.f, 0.0f);
    EXPECT_LT(p.f, 1.0f);
  }
  const CamPos s = camaut_pos_add({10, 0.75f}, {-3, 0.5f});
  EXPECT_EQ(s.i, 8);
  EXPECT_EQ(s.f, 0.25f);
}

}  // namespace
