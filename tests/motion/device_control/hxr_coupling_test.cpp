// The network coupling of a started interface of two axes (nodes 1 and 2) with a
// broadcast area: the life sign of the data to the drive (198, error 1022), the network
// live sign (189), station look-up, the receive channels' configuration and refusals
// (including the bytes a station-0 source reads, which must lie inside the area), their
// update from another axis's send values and from time-stamped data points in the
// interpolation modes 0, 1, 2 and 4, and the time-out of a data point that stops.
#include "hxr_rig.hpp"
#include "hxr_lifesign.h"
#include "hxr_rx_ipl.h"
#include <cmath>
#include <cstring>

namespace {

struct Station {
  uint16_t station, master;
};

class HxrCoupling : public HxrRig {
 protected:
  static constexpr uint32_t kArea = 64;
  void SetUp() override { HxrRig::SetUp(); }
  void begin(uint32_t cycle_us = 1000, uint32_t area = kArea) {
    layout(2);
    cfg.cycle_us = cycle_us;
    ifc.bcast_size = area;
    ifc.bcast = bcast;
    ASSERT_EQ(start(), 0u);
  }
  HxrAnswer receive(uint16_t group, uint16_t station, uint16_t master, unsigned axis = 0) {
    const Station s{station, master};
    return cyc(group, true, &s, sizeof s, axis);
  }
  void expect_error(const HxrAnswer& a, uint16_t number, uint32_t info, const std::string& what) {
    ASSERT_TRUE(a.error()) << what;
    EXPECT_EQ(a.number(), number) << what;
    EXPECT_EQ(a.info(), info) << what;
  }
  void expect_ok(const HxrAnswer& a, const std::string& what) {
    EXPECT_FALSE(a.error()) << what << ": error " << (a.error() ? a.number() : 0) << " info "
                            << (a.error() ? a.info() : 0);
  }
  unsigned fifo_count(const AxisData* a, uint16_t number) {
    unsigned n = 0;
    for (int i = a->fifo.rd; i != a->fifo.wr; i = (i + 1) % HXR_FIFO_SIZE) n += a->fifo.entry[i].number == number;
    return n;
  }
  // A data point in the area at byte `at`: integer, fraction, u16 time stamp.
  void put_point(uint32_t at, int32_t i, float f, uint16_t ts) {
    std::memcpy(bcast + at, &i, 4);
    std::memcpy(bcast + at + 4, &f, 4);
    std::memcpy(bcast + at + 8, &ts, 2);
  }
  static double position(const HxrRxChan& c) { return c.ipl.cur_i + static_cast<double>(c.ipl.cur_f); }
  uint8_t bcast[256]{};
};

TEST_F(HxrCoupling, LifeSignLimitLiesBetweenTheCycleTimeAnd100000) {
  begin(400);
  expect_error(cyc_write<int32_t>(198, 50), 54, 400, "198 = 50 us at 400 us");
  expect_error(cyc_write<int32_t>(198, 100001), 42, 100000, "198 above 100000");
  expect_ok(cyc_write<int32_t>(198, 2000), "198 = 2000");
  EXPECT_EQ(cyc_read(198).u32(), 2000u);
  expect_ok(cyc_write<int32_t>(198, 0), "198 = 0 switches it off");
}

TEST_F(HxrCoupling, LifeSignReportsOnceAfterTheLimitAndNotWhileTheControllerIsOff) {
  begin(400);
  AxisData* a = ax();
  ASSERT_FALSE(cyc_write<int32_t>(198, 2000).error());
  // controller off: no frames for 100 cycles, nothing
  cycle(100);
  EXPECT_EQ(fifo_count(a, 1022), 0u);
  a->ctrl_state = 5;  // switched on (the controller is set directly here)
  for (int i = 0; i < 20; ++i) {
    ++buffers[0].frame_to[0];
    cycle();
  }
  EXPECT_EQ(fifo_count(a, 1022), 0u) << "a new sequence every cycle";
  cycle(4);  // 4 x 400 us without a new sequence
  EXPECT_EQ(fifo_count(a, 1022), 0u);
  cycle();  // 2000 us
  EXPECT_EQ(fifo_count(a, 1022), 1u);
  EXPECT_EQ(a->stop_starts, 1u) << "the stop with switch-off starts";
  cycle(200);
  EXPECT_EQ(fifo_count(a, 1022), 1u) << "entered once";
  EXPECT_EQ(fifo_count(ax(1), 1022), 0u) << "the other axis is not supervised";
  EXPECT_EQ(a->ctrl_state, 0u) << "the stop has switched the controller off";
  a->ctrl_state = 5;  // switched on again
  // a new frame restarts the supervision
  ++buffers[0].frame_to[0];
  cycle(5);
  EXPECT_EQ(fifo_count(a, 1022), 1u);
  cycle();
  EXPECT_EQ(fifo_count(a, 1022), 2u);
  // switched off, the elapsed time stays 0; switched on, it counts from there
  a->ctrl_state = 0;
  cycle(50);
  a->ctrl_state = 5;
  cycle(4);
  EXPECT_EQ(fifo_count(a, 1022), 2u);
  cycle();
  EXPECT_EQ(fifo_count(a, 1022), 3u);
  a->ctrl_state = 0;
  ASSERT_FALSE(cyc_write<int32_t>(198, 0).error());
  a->ctrl_state = 5;
  cycle(50);
  EXPECT_EQ(fifo_count(a, 1022), 3u) << "switched off by 0";
}

// Reported once means once: at 50 ms cycles the elapsed time set aside after the report
// would climb back to the limit after about 43000 cycles (36 minutes) if it kept growing.
TEST_F(HxrCoupling, LifeSignReportStaysSingleOverAnHour) {
  begin(50000);
  AxisData* a = ax();
  ASSERT_FALSE(cyc_write<int32_t>(198, 100000).error());
  a->ctrl_state = 5;
  cycle(2);
  ASSERT_EQ(fifo_count(a, 1022), 1u);
  cycle(72000);
  EXPECT_EQ(fifo_count(a, 1022), 1u);
  EXPECT_EQ(a->stop_starts, 1u);
}

TEST_F(HxrCoupling, NetworkLiveSignRaisesAndReleasesTheNetworkError) {
  begin();
  AxisData* a = ax();
  ASSERT_FALSE(cyc_write<uint32_t>(189, 5).error());
  EXPECT_EQ(a->ctrl_error & HXR_CTRL_ERR_NETWORK, 0u) << "not armed";
  EXPECT_EQ(cyc_read(189).u32(), 5u);
  a->status_gen |= HXR_GEN_LIVE_SIGN_ARMED;
  ASSERT_FALSE(cyc_write<uint32_t>(189, 5).error());
  EXPECT_EQ(a->ctrl_error & HXR_CTRL_ERR_NETWORK, HXR_CTRL_ERR_NETWORK);
  ASSERT_FALSE(cyc_write<uint32_t>(189, 0).error());
  EXPECT_EQ(a->ctrl_error & HXR_CTRL_ERR_NETWORK, 0u);
}

TEST_F(HxrCoupling, StationsAreNodesOfTheInterface) {
  begin();
  expect_error(receive(593, 256, 484), 1002, 0, "station 256");
  expect_error(receive(593, 12, 484), 1013, 12, "station 12 without axis");
  expect_error(cyc_write<uint16_t>(1197, 12), 1013, 12, "crosslink station 12");
  EXPECT_EQ(ax()->rx[0].state, HXR_RX_STATE_OFF) << "refused: unchanged";
  expect_ok(receive(593, 2, 484), "station 2");
  EXPECT_TRUE(ax()->rx[0].active);
  expect_ok(cyc_write<uint16_t>(1197, 2), "crosslink station 2");
  EXPECT_EQ(ax()->crosslink_axis, 2u);
}

TEST_F(HxrCoupling, SendValuesOfAnotherStationAreFollowedEachCycle) {
  begin();
  HxrCycParRecord& sender = buffers[1].resp;
  const float quarter = 0.25f;
  sender.send[1][0] = 1234;
  std::memcpy(&sender.send[1][1], &quarter, 4);
  expect_ok(receive(904, 2, 485), "MA4 from station 2's send channel 2");
  const HxrRxChan& c = ax()->rx[3];
  EXPECT_EQ(c.state, HXR_RX_STATE_RUN);
  EXPECT_EQ(ax()->pv.p902.i, 1234);
  EXPECT_FLOAT_EQ(ax()->pv.p902.f, 0.25f);
  sender.send[1][0] = static_cast<uint32_t>(-77);
  cycle();
  EXPECT_EQ(ax()->pv.p902.i, -77) << "taken as it stands, without interpolation";
  EXPECT_EQ(cyc_read(902).u32(), static_cast<uint32_t>(-77));
  EXPECT_EQ(cyc_read(591).u32() & 0xFFFF, 2u);
  EXPECT_EQ(cyc_read(592).u32() & 0xFFFF, 485u);
  // station 0: send channel 3 lies at 68..75 of the area
  expect_error(receive(595, 0, 494), 70, 922, "send channel 3 beyond a 64-byte area");
  expect_ok(receive(595, 0, 484), "send channel 1 of the area (52..59)");
  expect_ok(receive(595, 0, 0), "switched off");
  EXPECT_EQ(ax()->rx[2].state, HXR_RX_STATE_OFF);
  EXPECT_FALSE(ax()->rx[2].active);
}

TEST_F(HxrCoupling, RefusedConfigurationsLeaveTheChannel) {
  begin();
  auto w16 = [&](uint16_t par, uint16_t v) { return cyc_write<uint16_t>(par, v); };
  expect_error(receive(593, 2, 111), 1002, 0, "master ParID 111");
  expect_error(w16(922, 12), 1002, 0, "922 not a multiple of 8");
  expect_error(w16(923, 3), 1002, 0, "923 = 3");
  expect_error(w16(923, 67), 1002, 0, "923 = 67");
  expect_error(cyc_write<uint32_t>(1183, 1500), 1002, 0, "1183 not a multiple of the cycle time");
  expect_error(cyc_write<uint8_t>(602, 3), 1002, 0, "mode 3");
  expect_error(cyc_write<uint8_t>(907, 5), 1002, 0, "mode 5");
  expect_error(cyc_write<uint32_t>(626, 0), 53, 1, "626 = 0");
  expect_error(cyc_write<uint32_t>(626, 10001), 41, 10000, "626 above 10000");
  EXPECT_EQ(cyc_read(626).u32(), 1u) << "the factor's default stays";
  // a data-point cycle time needs a time-stamped type
  expect_ok(cyc_write<uint32_t>(1183, 4000), "1183 = 4000");
  expect_ok(w16(923, 64), "923 = 64");
  expect_error(receive(593, 0, 922), 67, 1183, "type 64 with a cycle time");
  expect_ok(cyc_write<uint32_t>(1183, 0), "1183 = 0");
  // a data point lies in the broadcast area only
  expect_error(receive(593, 2, 922), 1002, 0, "a data point of station 2");
  expect_ok(w16(922, 12008), "922 = 12008");
  expect_error(receive(593, 2, 484), 70, 922, "bit offset above 12000 for a station");
  // 8- and 16-bit values only without interpolation
  expect_ok(w16(922, 0), "922 = 0");
  expect_ok(w16(923, 5), "923 = 5");
  expect_error(receive(593, 0, 922), 67, 923, "type 5 in mode 1");
  EXPECT_EQ(ax()->rx[0].state, HXR_RX_STATE_OFF);
  EXPECT_FALSE(ax()->rx[0].active);
  expect_ok(cyc_write<uint8_t>(602, 0), "mode 0");
  expect_ok(receive(593, 0, 922), "type 5 in mode 0");
  EXPECT_EQ(ax()->rx[0].mask, 0xFFu);
}

// Every byte a station-0 data point reads lies inside the area: 4 bytes for types 4 to
// 7, 8 for 0 and 64, 10 for the time-stamped 65 and 66.
TEST_F(HxrCoupling, StationZeroSourcesMustLieInsideTheBroadcastArea) {
  begin(1000, kArea);
  const struct { uint16_t type; uint16_t byte; bool fits; } cases[] = {
      {65, 54, true}, {65, 56, false}, {66, 56, false}, {64, 56, true}, {64, 64, false},
      {7, 60, true},  {4, 64, false},  {64, 0, true},   {64, 57, false},
  };
  ASSERT_FALSE(cyc_write<uint8_t>(602, 0).error());
  for (const auto& c : cases) {
    const std::string what = "type " + std::to_string(c.type) + " at byte " + std::to_string(c.byte);
    ASSERT_FALSE(cyc_write<uint16_t>(923, c.type).error()) << what;
    ASSERT_FALSE(cyc_write<uint16_t>(922, static_cast<uint16_t>(8 * c.byte)).error()) << what;
    const HxrAnswer a = receive(593, 0, 922);
    if (c.fits) {
      expect_ok(a, what);
      ASSERT_FALSE(receive(593, 0, 0).error());
    } else {
      expect_error(a, 70, 922, what);
    }
  }
  ASSERT_FALSE(cyc_write<uint16_t>(922, 8 * kArea + 8).error());
  expect_error(receive(593, 0, 922), 70, 922, "bit offset beyond 8 x the area size");
}

TEST_F(HxrCoupling, NoBroadcastAreaRefusesStationZero) {
  begin(1000, 0);
  expect_error(receive(593, 0, 922), 70, 922, "no area");
  expect_error(receive(593, 0, 484), 70, 922, "no area");
}

// The area is the NC manager's: a channel reads it where the interface record names it
// in each cycle, and only while the source's bytes lie inside.
TEST_F(HxrCoupling, ChannelReadsTheAreaWhereTheInterfaceNamesItNow) {
  begin(1000, kArea);
  ASSERT_FALSE(cyc_write<uint16_t>(923, 64).error());
  ASSERT_FALSE(cyc_write<uint16_t>(922, 8 * 40).error());
  put_point(40, 11, 0.5f, 0);
  ASSERT_FALSE(receive(593, 0, 922).error());
  EXPECT_EQ(ax()->pv.p542.i, 11);
  uint8_t moved[kArea] = {};
  const int32_t i = 22;
  std::memcpy(moved + 40, &i, 4);
  ifc.bcast = moved;
  cycle();
  EXPECT_EQ(ax()->pv.p542.i, 22);
  ifc.bcast_size = 44;  // the source's 8 bytes no longer fit
  const int32_t j = 33;
  std::memcpy(moved + 40, &j, 4);
  cycle();
  EXPECT_EQ(ax()->pv.p542.i, 22) << "held";
  ifc.bcast = nullptr;
  ifc.bcast_size = kArea;
  cycle();
  EXPECT_EQ(ax()->pv.p542.i, 22) << "held";
}

// T = 1000 us, T_dp = 4000 us: f = 0.25, limit 3 x 4 = 12 cycles without a new stamp.
TEST_F(HxrCoupling, TimeStampedDataPointThatStopsTimesOut) {
  begin();
  ASSERT_FALSE(cyc_write<uint32_t>(1183, 4000).error());
  ASSERT_FALSE(cyc_write<uint16_t>(923, 65).error());
  ASSERT_FALSE(cyc_write<uint16_t>(922, 64).error());
  put_point(8, 0, 0.0f, 0);
  ASSERT_FALSE(receive(593, 0, 922).error());
  const HxrRxChan& c = ax()->rx[0];
  EXPECT_FLOAT_EQ(c.ipl.f, 0.25f);
  EXPECT_FLOAT_EQ(c.ipl.g, 1.375f);
  EXPECT_EQ(c.missed_limit, 12u);
  uint16_t ts = 0;
  for (int n = 1; n <= 16; ++n) {
    if (n % 4 == 0) put_point(8, 100 * n, 0.0f, ts = static_cast<uint16_t>(ts + 4000));
    cycle();
    ASSERT_TRUE(c.active) << n;
  }
  for (int n = 1; n < 12; ++n) {
    cycle();
    ASSERT_TRUE(c.active) << n << " cycles without a new stamp";
  }
  cycle();
  EXPECT_FALSE(c.active) << "12 cycles";
  EXPECT_EQ(c.state, HXR_RX_STATE_TIMEOUT);
  const int32_t held = ax()->pv.p542.i;
  put_point(8, 5000, 0.0f, static_cast<uint16_t>(ts + 4000));
  cycle(4);
  EXPECT_EQ(ax()->pv.p542.i, held) << "it must be configured again";
}

TEST_F(HxrCoupling, StampInTheFutureIsNotNewForType66) {
  begin();
  ASSERT_FALSE(cyc_write<uint16_t>(923, 66).error());
  ASSERT_FALSE(cyc_write<uint16_t>(922, 0).error());
  ASSERT_FALSE(cyc_write<uint8_t>(602, 0).error());
  ASSERT_FALSE(receive(593, 0, 922).error());
  const HxrRxChan& c = ax()->rx[0];
  put_point(0, 500, 0.0f, static_cast<uint16_t>(systime + 1000 + 1));  // one microsecond after the next cycle
  cycle();
  EXPECT_EQ(c.ipl.cur_i, 0) << "not yet";
  cycle();
  EXPECT_EQ(c.ipl.cur_i, 500) << "no longer in the future";
}

// Per cycle against the Part's interpolation, computed here in double: on a new stamp
// d = received - current; mode 0: position := received; 1: v := d f; 2: a := f (d f - v);
// 4: a := f (d f - v g); then every cycle v += a, position += v. The master moves
// 1000.5 units per data-point cycle (4 cycles). Tolerance 0.01 units.
TEST_F(HxrCoupling, InterpolationModesFollowTheReceivedPositionsPerCycle) {
  for (uint8_t mode : {0, 1, 2, 4}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    zr_platform_reset();
    buffers.reset();
    std::memset(bcast, 0, sizeof bcast);
    systime = 0;
    begin();
    ASSERT_FALSE(cyc_write<uint32_t>(1183, 4000).error());
    ASSERT_FALSE(cyc_write<uint16_t>(923, 65).error());
    ASSERT_FALSE(cyc_write<uint16_t>(922, 16 * 8).error());
    ASSERT_FALSE(cyc_write<uint8_t>(906, mode).error());
    put_point(16, 0, 0.0f, 0);
    ASSERT_FALSE(receive(904, 0, 922).error());
    const HxrRxChan& c = ax()->rx[3];
    const double f = 0.25, g = 1.375;
    double p = 0, v = 0, acc = 0;
    uint16_t ts = 0;
    for (int n = 1; n <= 48; ++n) {
      if (n % 4 == 0) {
        const double recv = 1000.5 * (n / 4);
        const double whole = std::floor(recv);
        put_point(16, static_cast<int32_t>(whole), static_cast<float>(recv - whole), ts = static_cast<uint16_t>(ts + 4000));
        const double d = recv - p;
        switch (mode) {
          case 0: p = recv, v = 0, acc = 0; break;
          case 1: v = d * f, acc = 0; break;
          case 2: acc = f * (d * f - v); break;
          case 4: acc = f * (d * f - v * g); break;
        }
      }
      v += acc;
      p += v;
      cycle();
      ASSERT_TRUE(c.active) << n;
      ASSERT_NEAR(position(c), p, 0.01) << "cycle " << n;
      ASSERT_EQ(ax()->pv.p902.i, c.ipl.cur_i);
    }
  }
}

// Hand-computed first cycles: mode 2 from 0 toward 1000 at f = 0.25: a = 0.25 x 250 =
// 62.5, positions 62.5, 187.5, 375, 625; mode 1 without data-point cycle time (f = 1):
// 1000.5 above the current position is reached in one cycle.
TEST_F(HxrCoupling, InterpolationFirstCyclesByHand) {
  begin();
  ASSERT_FALSE(cyc_write<uint32_t>(1183, 4000).error());
  ASSERT_FALSE(cyc_write<uint16_t>(923, 65).error());
  ASSERT_FALSE(cyc_write<uint8_t>(602, 2).error());
  put_point(0, 0, 0.0f, 0);
  ASSERT_FALSE(receive(593, 0, 922).error());
  put_point(0, 1000, 0.0f, 4000);
  const double expected[] = {62.5, 187.5, 375, 625};
  for (double e : expected) {
    cycle();
    EXPECT_DOUBLE_EQ(position(ax()->rx[0]), e);
  }
  ASSERT_FALSE(receive(593, 0, 0).error());
  ASSERT_FALSE(cyc_write<uint32_t>(1183, 0).error());
  ASSERT_FALSE(cyc_write<uint8_t>(602, 1).error());
  put_point(0, 20, 0.25f, 7);
  ASSERT_FALSE(receive(593, 0, 922).error());
  EXPECT_EQ(ax()->rx[0].missed_limit, 3u);
  put_point(0, 1020, 0.75f, 8);
  cycle();
  EXPECT_EQ(ax()->rx[0].ipl.cur_i, 1020);
  EXPECT_FLOAT_EQ(ax()->rx[0].ipl.cur_f, 0.75f);
}

TEST_F(HxrCoupling, InterpolationArithmeticAlone) {
  HxrRxIpl s{};
  s.recv_i = 10;
  s.recv_f = 0.0f;
  s.cur_i = 12;
  s.cur_f = 0.5f;
  s.f = 1.0f;
  hxr_rx_ipl_fn(1)(&s);
  EXPECT_FLOAT_EQ(s.speed, -2.5f);
  hxr_rx_ipl_advance(&s);
  EXPECT_EQ(s.cur_i, 10) << "the whole part truncated toward 0: 0.5 - 2.5 = -2";
  EXPECT_FLOAT_EQ(s.cur_f, 0.0f);
  s.cur_f = 1e-8f;
  s.recv_f = 0.0f;
  hxr_rx_ipl_fn(1)(&s);
  EXPECT_EQ(s.speed, 0.0f) << "below the float epsilon the received position is taken";
  EXPECT_EQ(s.cur_f, 0.0f);
  EXPECT_EQ(hxr_rx_ipl_fn(3), nullptr);
  float f, g;
  uint16_t limit;
  hxr_rx_ipl_factors(400, 2000, &f, &g, &limit);
  EXPECT_FLOAT_EQ(f, 0.2f);
  EXPECT_FLOAT_EQ(g, 1.4f);
  EXPECT_EQ(limit, 15u);
  hxr_rx_ipl_factors(400, 0, &f, &g, &limit);
  EXPECT_EQ(limit, 3u);
}

}  // namespace
