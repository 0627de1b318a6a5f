// The drive trace of an axis run by ParID on a started instance (1 ms cycle), cycle by
// cycle: the plan of a recording (samples that fit, cycles per sample), the recording
// before the trigger, the trigger tests, the NC manager's start and trigger bits in the
// cyclic request's service byte, the refusals while recording, the addresses of 451 and
// 458, and values shorter than a word read at their own width. Uploads go through 1100
// and the acyclic segments, as the NC manager collects them.
#include "hxr_rig.hpp"
#include "hxr_trace.h"
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

class HxrTrace : public HxrRig {
 protected:
  void SetUp() override {
    HxrRig::SetUp();
    ASSERT_EQ(start(1), 0u);
  }
  template <class T> void set(uint16_t par_id, T value) {
    const HxrAnswer a = cyc_write<T>(par_id, value);
    ASSERT_FALSE(a.error()) << "write " << par_id << ": error " << a.number() << " info " << a.info();
  }
  void refused(const HxrAnswer& a, uint16_t number, const std::string& what) {
    ASSERT_TRUE(a.error()) << what;
    EXPECT_EQ(a.number(), number) << what;
  }
  void test_parid(uint16_t index, uint16_t par_id) {
    set<uint16_t>(140, index);
    set<uint16_t>(135, par_id);
  }
  uint8_t status() { return ax()->pv.p129; }
  void service(uint8_t bits) { buffers[0].req.service = bits; }
  // The whole upload of 1100: the header words, then the samples.
  std::vector<uint32_t> upload() {
    uint32_t len = 0;
    const HxrAnswer a = acyc(1100, false, {}, 0, &len);
    EXPECT_FALSE(a.error()) << "1100 refused: " << a.number();
    if (a.error()) return {};
    uint32_t left = a.u32();
    std::vector<uint8_t> bytes;
    while (left) {
      const bool last = left <= 252;
      const HxrAnswer s = acyc(last ? 1061 : 1060, false, {}, 0, &len);
      EXPECT_FALSE(s.error());
      if (s.error()) return {};
      const uint32_t n = last ? left : 252;
      bytes.insert(bytes.end(), s.data.begin(), s.data.begin() + n);
      left -= n;
    }
    std::vector<uint32_t> w(bytes.size() / 4);
    std::memcpy(w.data(), bytes.data(), w.size() * 4);
    return w;
  }
  static float f(uint32_t w) {
    float v;
    std::memcpy(&v, &w, 4);
    return v;
  }
  // Starts with cmd in the trace's first cycle (1) and runs to cycle n, `each(k)` before
  // each cycle k: the command's cycle takes the first sample.
  template <class F> void start_and_run(uint16_t cmd, int n, F each) {
    each(1);
    set<uint16_t>(137, cmd);
    for (int k = 2; k <= n; ++k) {
      each(k);
      cycle();
    }
  }
  void cycles_until_ready(unsigned limit) {
    for (unsigned k = 0; k < limit && status() != 1; ++k) cycle();
    ASSERT_EQ(status(), 1u);
  }
};

TEST_F(HxrTrace, ThreeValuesFit2730SamplesOfTheMaximumLength) {
  EXPECT_EQ(cyc_read(144).u32(), 32768u);
  EXPECT_EQ(cyc_read(129).u32() & 0xFF, 1u) << "ready";
  test_parid(0, 584);
  test_parid(1, 585);
  test_parid(2, 586);
  set<float>(142, 0.001f);
  set<float>(141, 5.0f);  // 5000 samples asked
  set<uint16_t>(137, 260);
  EXPECT_NE(status(), 1u) << "recording from the command's cycle on";
  cycles_until_ready(6000);
  const std::vector<uint32_t> w = upload();
  ASSERT_EQ(w.size(), 15u + 3u * 2730u);
  EXPECT_EQ(w[0], 2730u) << "the samples that fit";
  EXPECT_FLOAT_EQ(f(w[1]), 0.001f);
  EXPECT_EQ(w[5], 584u | 4u << 16);
  EXPECT_EQ(w[7], 586u | 8u << 16);
  EXPECT_EQ(w[8], 0u);
}

TEST_F(HxrTrace, SamplingOf2500MicrosecondsTakesEveryThirdCycle) {
  test_parid(0, 584);
  set<float>(142, 0.0025f);
  set<float>(141, 0.012f);  // 4 samples
  start_and_run(260, 20, [&](int k) { ax()->pv.p584 = k; });
  ASSERT_EQ(status(), 1u);
  const uint32_t t20 = systime;
  const std::vector<uint32_t> w = upload();
  ASSERT_EQ(w.size(), 15u + 4u);
  EXPECT_FLOAT_EQ(f(w[1]), 0.003f);
  EXPECT_EQ(std::vector<uint32_t>(w.begin() + 15, w.end()), (std::vector<uint32_t>{1, 4, 7, 10}));
  EXPECT_EQ(w[3], t20 - 19u * 1000u) << "the time of the first sample, in the command's cycle";
}

TEST_F(HxrTrace, EarlyTriggerKeepsOnlyThePreTriggerSamplesTaken) {
  test_parid(0, 584);
  set<uint16_t>(131, 585);
  set<uint8_t>(132, 40);
  set<float>(133, 0.5f);
  set<float>(142, 0.01f);
  set<float>(141, 0.1f);   // 10 samples
  set<float>(143, -0.05f); // 5 before the trigger asked
  start_and_run(260, 15, [&](int k) { ax()->pv.p584 = k; });  // samples in cycles 1 and 11
  EXPECT_EQ(status(), 4u);
  ax()->pv.p585 = 1;
  ax()->pv.p584 = 16;
  cycle();
  EXPECT_EQ(status(), 5u);
  EXPECT_TRUE(ax()->status_cyc & 0x40u) << "triggered";
  for (int k = 17; k <= 200 && status() != 1u; ++k) {
    ax()->pv.p584 = k;
    cycle();
  }
  const std::vector<uint32_t> w = upload();
  ASSERT_EQ(w.size(), 15u + 10u);
  EXPECT_EQ(w[0], 10u);
  EXPECT_FLOAT_EQ(f(w[2]), 0.02f) << "2 samples before the trigger";
  EXPECT_EQ(w[4], 8u) << "bytes before the trigger";
  EXPECT_EQ(std::vector<uint32_t>(w.begin() + 15, w.end()),
            (std::vector<uint32_t>{1, 11, 21, 31, 41, 51, 61, 71, 81, 91}));
}

// The times that are no numbers are refused with 73 and the old values kept (a +inf
// sampling or recording time once gave a trace of one sample every cycle); times that
// are numbers but beyond every count are bounded before the start converts them: the
// delay of -1e12 s asks for every sample before the trigger that the recording holds,
// one of 1e12 s for no sample within the recording.
TEST_F(HxrTrace, TimesThatAreNoNumbersAndHugeTimesNonFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  set<float>(142, 0.001f);
  set<float>(141, 0.005f);
  set<float>(143, -0.002f);
  for (uint16_t id : {141, 142, 143})
    for (float x : {nan, inf, -inf}) refused(cyc_write<float>(id, x), 73, std::to_string(id) + " " + std::to_string(x));
  EXPECT_FLOAT_EQ(ax()->pv.p141, 0.005f);
  EXPECT_FLOAT_EQ(ax()->pv.p142, 0.001f);
  EXPECT_FLOAT_EQ(ax()->pv.p143, -0.002f);
  test_parid(0, 584);
  set<uint16_t>(131, 585);
  set<uint8_t>(132, 40);
  set<float>(133, 0.5f);
  set<float>(143, -1e12f);
  set<uint16_t>(137, 260);
  EXPECT_EQ(ax()->trc.to_record, 5u);
  EXPECT_EQ(ax()->trc.delay_n, 4u) << "all but the trigger's own sample before it";
  set<uint16_t>(137, 261);
  cycles_until_ready(100);
  set<float>(143, 1e12f);
  set<uint16_t>(137, 260);
  EXPECT_EQ(ax()->trc.delay_n, 2147483647u) << "the delay bounded, not converted undefined";
  set<uint16_t>(137, 261);
  cycles_until_ready(100);
  set<float>(142, 1e9f);
  set<float>(141, 1e12f);
  set<uint16_t>(137, 260);
  EXPECT_EQ(ax()->trc.cps, 4294967u) << "cycles per sample bounded";
  EXPECT_EQ(ax()->trc.period_us, ax()->trc.cps * 1000u) << "the sampling period stays a 32-bit count";
  EXPECT_GE(ax()->trc.to_record, 1u);
  set<uint16_t>(137, 261);
}

TEST_F(HxrTrace, RingKeepsTheNewestPreTriggerSamples) {
  test_parid(0, 584);
  set<uint16_t>(131, 585);
  set<uint8_t>(132, 40);
  set<float>(133, 0.5f);
  set<float>(142, 0.001f);
  set<float>(141, 0.005f);  // 5 samples
  set<float>(143, -0.002f); // 2 of them before the trigger
  start_and_run(260, 9, [&](int k) {
    if (k == 7) ax()->pv.p585 = 1;
    ax()->pv.p584 = k;
  });
  ASSERT_EQ(status(), 1u);
  const std::vector<uint32_t> w = upload();
  ASSERT_EQ(w.size(), 15u + 5u);
  EXPECT_FLOAT_EQ(f(w[2]), 0.002f);
  EXPECT_EQ(std::vector<uint32_t>(w.begin() + 15, w.end()), (std::vector<uint32_t>{5, 6, 7, 8, 9}));
}

TEST_F(HxrTrace, TriggerEventsAndTheirOnceVariants) {
  // threshold 5, window 1: L 4, U 6; the value starts above U
  const float xs[] = {10, 5, 10, 0, 5};
  const struct { uint8_t event; int fires_at; } cases[] = {
      {20, 1}, {24, 1}, {30, 0}, {34, 2}, {40, 0}, {44, 2}, {50, 3}, {54, 3},
  };
  set<uint16_t>(131, 586);
  set<float>(133, 5.0f);
  set<float>(134, 1.0f);
  set<float>(141, 1.0f);
  for (const auto& c : cases) {
    set<uint8_t>(132, c.event);
    set<uint16_t>(137, 280);
    ASSERT_EQ(status(), 20u);
    service(0x40);  // the synchronous start
    cycle();
    service(0);
    int fired = -1;
    for (int i = 0; i < 5 && fired < 0; ++i) {
      ax()->pv.p586 = xs[i];
      cycle();
      if (status() == 2u) fired = i;
      else EXPECT_EQ(status(), 3u);
    }
    EXPECT_EQ(fired, c.fires_at) << "event " << int(c.event);
    set<uint16_t>(137, 261);
    EXPECT_EQ(status(), 1u);
  }
  refused(cyc_write<uint8_t>(132, 41), 1002, "event 41");
  EXPECT_EQ(ax()->pv.p132, 0u) << "the event is cleared";
}

TEST_F(HxrTrace, Command289FiresOnlyByTheManagersTriggerBit) {
  test_parid(0, 584);
  set<float>(141, 1.0f);
  set<uint16_t>(137, 289);
  service(0x40);
  cycle();
  service(0);
  cycle(5);
  EXPECT_EQ(status(), 3u) << "without a trigger ParID nothing of its own fires";
  service(0x80);
  cycle();
  service(0);
  EXPECT_EQ(status(), 2u);
  EXPECT_TRUE(ax()->status_cyc & 0x40u);
  set<uint16_t>(137, 261);

  // with an own trigger, 289 makes it report only
  set<uint16_t>(131, 585);
  set<uint8_t>(132, 40);
  ax()->pv.p585 = 10;
  set<uint16_t>(137, 289);
  EXPECT_FALSE(ax()->status_cyc & 0x40u) << "cleared at start";
  service(0x40);
  cycle();
  service(0);
  cycle(3);
  EXPECT_EQ(status(), 3u);
  EXPECT_TRUE(ax()->status_cyc & 0x40u) << "the own trigger reports";
  service(0x80);
  cycle();
  service(0);
  EXPECT_EQ(status(), 2u);
}

TEST_F(HxrTrace, RefusedWhileRecording) {
  test_parid(0, 584);
  set<float>(141, 1.0f);
  set<uint16_t>(137, 260);
  cycle(10);
  ASSERT_EQ(status(), 2u);
  const uint32_t recorded = ax()->trc.recorded, remaining = ax()->trc.remaining;
  refused(cyc_write<uint16_t>(137, 260), 2003, "start while recording");
  EXPECT_EQ(status(), 2u);
  EXPECT_EQ(ax()->trc.recorded, recorded + 1u) << "the recording goes on, one sample per cycle";
  EXPECT_EQ(ax()->trc.remaining, remaining - 1u);
  refused(acyc(1100, false), 2001, "upload while recording");
  refused(cyc_write<float>(141, 2.0f), 2006, "recording time");
  refused(cyc_write<uint16_t>(131, 585), 2006, "trigger ParID");
  refused(cyc_write<uint16_t>(140, 1), 2006, "test index");
  EXPECT_FLOAT_EQ(ax()->pv.p141, 1.0f);
  refused(cyc_write<uint16_t>(137, 262), 1002, "command 262");
  set<uint16_t>(137, 261);
  EXPECT_EQ(status(), 1u);
  EXPECT_EQ(upload()[0], ax()->trc.recorded);
  refused(cyc_write<uint16_t>(135, 1100), 1017, "a data block is no test value");
  refused(cyc_write<float>(142, 0.0f), 52, "sampling time 0");
  refused(cyc_write<uint32_t>(144, 100), 3, "the maximum length is read only");
}

TEST_F(HxrTrace, AddressesOutsideTheInstanceAreRefused) {
  static int32_t host_value = 5;
  const auto addr = [](const void* p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); };
  refused(cyc_write<int32_t>(451, addr(&host_value)), 1002, "a test address outside the instance");
  refused(cyc_write<int32_t>(458, addr(&host_value)), 1002, "a trigger address outside the instance");
  refused(cyc_write<int32_t>(451, 0x10), 1002, "a small number");
  set<uint8_t>(136, 4);
  set<uint16_t>(140, 1);
  set<int32_t>(451, addr(&ax()->pv.p584));
  set<int32_t>(458, addr(&ax()->pv.p585));
  set<uint8_t>(132, 40);
  set<float>(141, 0.002f);
  ax()->pv.p584 = 77;
  set<uint16_t>(140, 0);
  set<uint16_t>(135, 586);
  set<uint16_t>(137, 260);
  cycle(3);
  EXPECT_EQ(status(), 3u);
  ax()->pv.p585 = 1;
  cycle(3);
  ASSERT_EQ(status(), 1u);
  const std::vector<uint32_t> w = upload();
  ASSERT_EQ(w.size(), 15u + 4u);
  EXPECT_EQ(w[6], (65500u + 1u) | 4u << 16) << "a value by address";
  EXPECT_EQ(w[16], 77u);
}

TEST_F(HxrTrace, ShortValuesAreReadAtTheirOwnWidth) {
  // 117 (I2) with its neighbour 118 in the next two bytes
  ax()->pv.p117 = -5;
  ax()->pv.p118 = 100;
  test_parid(0, 117);
  set<uint16_t>(131, 117);
  set<uint8_t>(132, 50);  // below 0
  set<float>(141, 0.001f);
  set<uint16_t>(137, 260);
  ax()->pv.p117 = -5;
  ax()->pv.p118 = 100;
  cycle(2);
  ASSERT_EQ(status(), 1u) << "-5 is below 0, whatever follows it";
  const std::vector<uint32_t> w = upload();
  ASSERT_EQ(w.size(), 16u);
  EXPECT_EQ(w[5], 117u | 3u << 16);
  EXPECT_EQ(w[15], static_cast<uint32_t>(-5)) << "widened by its sign";
}

TEST_F(HxrTrace, NoTestValuesRunsThroughAndRecordsNothing) {
  set<float>(141, 0.003f);
  set<uint16_t>(137, 260);
  cycle(5);
  ASSERT_EQ(status(), 1u);
  const std::vector<uint32_t> w = upload();
  ASSERT_EQ(w.size(), 15u);
  EXPECT_EQ(w[0], 3u);
}

}  // namespace
