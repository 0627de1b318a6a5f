// Drive function blocks on the loaded library under the loaded NC manager (one HXR
// interface, two axes): a network of blocks created, wired and read back by ParIDs over
// the manager's cyclic parameter channel, one request per cycle of its task: VAR, LOGIC
// (mode 0x8000 over four VAR inputs), ARITH (add), MUX (held offset), BIT (two bytes
// packed) and EVWR writing 584 once per rising edge of the LOGIC result.
#include "hxr_loaded_rig.hpp"
#include "nc_boot_fixture.hpp"
#include "net/nc_hxr.h"
#include "net/nc_net.h"
#include "zr/sim/task.h"

namespace {

class HxrFbLoaded : public HxrLoadedRig {
 protected:
  void SetUp() override {
    HxrLoadedRig::SetUp();
    ASSERT_EQ(zr_taskclass_configure(1, 1000, 0), 0u);
    boot_hxr(hxr_axis("X1", 1) + hxr_axis("X2", 2), l);
    if (HasFatalFailure()) return;
    m1 = l->first_module;
    ASSERT_NE(m1, nullptr);
    for (int i = 0; i < 20000 && m1->net_phase != 90; ++i) step();
    ASSERT_EQ(m1->net_phase, 90u) << logText();
  }
  void step() { zr_taskclass_step(l->cyc_task_class); }
  // One request of the cyclic parameter channel; the answer's ParID and 4 data bytes.
  std::pair<uint16_t, uint32_t> cyc(uint16_t par_id, bool write, uint32_t value = 0, size_t n = 4) {
    HxrAxisCfg* node = nc_hxr_link(m1, 0)->node;
    auto* req = static_cast<uint8_t*>(node->cyc_par_request);
    auto* resp = static_cast<uint8_t*>(node->cyc_par_response);
    std::memset(req, 0, 12);
    req[0] = static_cast<uint8_t>(par_id);
    req[1] = static_cast<uint8_t>(par_id >> 8);
    if (write) std::memcpy(req + 2, &value, n);
    req[10] = write ? 1 : 0;
    req[11] = static_cast<uint8_t>(resp[11] + 1);
    step();
    EXPECT_EQ(resp[11], req[11]) << "answered in one cycle";
    uint32_t v;
    std::memcpy(&v, resp + 2, 4);
    return {static_cast<uint16_t>(resp[0] | resp[1] << 8), v};
  }
  void wr(uint16_t par_id, uint32_t value, size_t n = 2) {
    const auto a = cyc(par_id, true, value, n);
    ASSERT_EQ(a.first, par_id) << "write " << par_id << " refused: error " << (a.second & 0xFFFF);
  }
  uint32_t rd(uint16_t par_id) {
    const auto a = cyc(par_id, false);
    EXPECT_EQ(a.first, par_id) << "read " << par_id << " refused: error " << (a.second & 0xFFFF);
    return a.second;
  }
  MC_NC_LIST* l = nullptr;
  NC_MOD* m1 = nullptr;
};

float as_float(uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

TEST_F(HxrFbLoaded, NetworkWiredByParIdsThroughTheManager) {
  for (uint16_t id : {4096, 3072, 3584, 11264, 12800, 4608}) wr(777, id);
  const uint16_t var_i4[4] = {4096, 4104, 4112, 4120};
  for (unsigned k = 0; k < 4; ++k) wr(var_i4[k], k + 1, 4);
  wr(4128, 0x3F000000u, 4);  // 0.5
  const uint16_t logic_in[4] = {3080, 3088, 3104, 3112};
  for (unsigned k = 0; k < 4; ++k) wr(logic_in[k], var_i4[k]);
  wr(3072, 0x8000);
  wr(3592, 4104);
  wr(3600, 4128);
  wr(3584, 1);
  wr(11320, 3608);  // input 0: the ARITH result as a position
  wr(11328, 4120);  // input 1
  wr(11272, 3096);  // selected by the LOGIC result
  wr(11280, 1);
  wr(12936, 4096);
  wr(12944, 4112);
  wr(12808, 0xFF, 4);
  wr(12816, 0xFF, 4);
  wr(12880, 8, 4);
  wr(12800, 4);
  wr(4608, 3096);
  wr(4616, 13016);
  wr(4632, 584);
  wr(584, 0, 4);
  wr(11264, 2);
  EXPECT_EQ(rd(3096), 1u) << "LOGIC: all four inputs non-zero";
  EXPECT_FLOAT_EQ(as_float(rd(3624)), 2.5f) << "ARITH: 2 + 0.5";
  EXPECT_EQ(rd(11288), 4u) << "MUX: input 1";
  EXPECT_EQ(rd(13016), 0x0301u) << "BIT: two bytes";
  EXPECT_EQ(rd(584), 0u) << "EVWR: no edge yet";
  wr(4120, 0, 4);  // LOGIC falls
  EXPECT_EQ(rd(3096), 0u);
  EXPECT_EQ(rd(11288) + as_float(rd(11296)), 4.0f) << "MUX switched to the ARITH result without a jump";
  wr(4120, 4, 4);  // rising edge
  EXPECT_EQ(rd(584), 0x0301u) << "EVWR wrote the BIT result";
  wr(584, 0, 4);
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(rd(584), 0u) << "once per edge";
}

// MPGEN #0 in mode 1 (V 1000, A 10000) moves to 100; CMP #0, created after it, compares
// "FB MPGEN: Output value I4" (5136) with 50 (window 0, mode 4), and COUNT #0 (mode 0x12,
// e2 = 310) counts its rising edge; EVWR #0 captures the MPGEN output into VAR #0 in the
// cycle the comparator rises.
TEST_F(HxrFbLoaded, MasterGeneratorComparatorAndCounterWiredThroughTheManager) {
  for (uint16_t id : {4096, 5120, 6656, 13824, 4608}) wr(777, id);
  wr(5184, 0x447A0000u, 4);  // V 1000
  wr(5192, 0x461C4000u, 4);  // A 10000
  wr(5120, 1);
  wr(6656, 5136);
  wr(6664, 0x42480000u, 4);  // threshold 50
  wr(6688, 4);
  wr(13832, 6696);
  wr(13840, 310);
  wr(13824, 0x12);
  wr(4608, 6696);  // EVWR: on the comparator's rising edge
  wr(4616, 5136);  // the MPGEN output
  wr(4632, 4096);  // into VAR #0
  EXPECT_EQ(rd(5160), 1u) << "idle";
  wr(5128, 100, 4);  // the move's first cycle
  unsigned reads = 0;
  uint32_t out = 0;
  while ((out = rd(5136)) != 100u && reads < 400) ++reads;
  EXPECT_EQ(reads + 1, 200u) << "a triangle of 0.2 s: 100 reached in the cycle 0.2 s after the start";
  EXPECT_EQ(rd(5160), 1u) << "at the target";
  EXPECT_EQ(rd(6696), 1u);
  EXPECT_EQ(rd(13880), 1u) << "one rising edge counted";
  // 50 + 1000 t - 5000 t^2 after the half time: the integer passes 50 two cycles on (50.995, 51.98)
  EXPECT_EQ(rd(4096), 51u) << "the comparator rose in the cycle its input passed 50";
}

}  // namespace

namespace {

// The trace of the MPGEN output (5136), the comparator's result (6696) and the counter
// (13880) during the move of the scenario above, sampled every 0.0025 s (3 cycles of
// 1 ms), uploaded through 1100 and the cyclic segments: the 15 header words, then the
// samples.
TEST_F(HxrFbLoaded, TraceOfTheGeneratorComparatorAndCounterUploadsHeaderThenSamples) {
  for (uint16_t id : {5120, 6656, 13824}) wr(777, id);
  wr(5184, 0x447A0000u, 4);  // V 1000
  wr(5192, 0x461C4000u, 4);  // A 10000
  wr(5120, 1);
  wr(6656, 5136);
  wr(6664, 0x42480000u, 4);  // threshold 50
  wr(6688, 4);
  wr(13832, 6696);
  wr(13840, 310);
  wr(13824, 0x12);
  const uint16_t values[] = {5136, 6696, 13880};
  for (uint16_t i = 0; i < 3; ++i) {
    wr(140, i);
    wr(135, values[i]);
  }
  wr(142, 0x3B23D70Au, 4);  // 0.0025 s
  wr(141, 0x3E99999Au, 4);  // 0.3 s: 100 samples
  wr(137, 260);
  wr(5128, 100, 4);
  for (int i = 0; i < 400 && (rd(129) & 0xFF) != 1u; ++i) {
  }
  ASSERT_EQ(rd(129) & 0xFF, 1u) << "the recording has ended";
  const auto start = cyc(1100, false);
  ASSERT_EQ(start.first, 1100u) << "error " << (start.second & 0xFFFF);
  ASSERT_EQ(start.second, (15u + 3u * 100u) * 4u);
  std::vector<uint8_t> bytes;
  for (uint32_t left = start.second; left;) {
    const bool last = left <= 6;
    HxrAxisCfg* node = nc_hxr_link(m1, 0)->node;
    const auto* resp = static_cast<const uint8_t*>(node->cyc_par_response);
    const auto a = cyc(last ? 1061 : 1060, false);
    ASSERT_EQ(a.first, last ? 1061u : 1060u);
    const uint32_t n = last ? left : 6u;
    bytes.insert(bytes.end(), resp + 2, resp + 2 + n);
    left -= n;
  }
  std::vector<uint32_t> w(bytes.size() / 4);
  std::memcpy(w.data(), bytes.data(), w.size() * 4);
  EXPECT_EQ(w[0], 100u);
  EXPECT_FLOAT_EQ(as_float(w[1]), 0.003f) << "3 cycles per sample";
  EXPECT_FLOAT_EQ(as_float(w[2]), 0.0f);
  EXPECT_EQ(w[4], 0u) << "nothing before the trigger";
  EXPECT_EQ(w[5] & 0xFFFF, 5136u);
  EXPECT_EQ(w[6] & 0xFFFF, 6696u);
  EXPECT_EQ(w[7] & 0xFFFF, 13880u);
  EXPECT_EQ(w[8], 0u);
  unsigned moving = 0;
  for (unsigned k = 0; k < 100; ++k) {
    const int32_t x = static_cast<int32_t>(w[15 + 3 * k]);
    const uint32_t cmp = w[16 + 3 * k], count = w[17 + 3 * k];
    if (k) {
      EXPECT_GE(x, static_cast<int32_t>(w[15 + 3 * (k - 1)])) << "a forward move, sample " << k;
    }
    if (x > 0 && x < 100) ++moving;
    if (x < 50) {
      EXPECT_EQ(cmp, 0u) << k;
    }
    if (x > 51) {
      EXPECT_EQ(cmp, 1u) << k;
    }
    EXPECT_EQ(count, cmp) << "the one rising edge counted, sample " << k;
  }
  EXPECT_EQ(static_cast<int32_t>(w[15 + 3 * 99]), 100);
  // 0.2 s of movement in samples of 3 ms: at most 67 between 0 and 100, and the output is
  // within 0.5 of either end only in the first and last 0.01 s (5000 t^2 = 0.5)
  EXPECT_LE(moving, 67u);
  EXPECT_GE(moving, 60u);
}

}  // namespace
