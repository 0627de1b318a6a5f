// The safety frames' places of a drive node's channels: the shared AegisMOTION1 point
// shared out channel by channel, the per-channel points when it is missing, the statuses
// of wrong directions and lengths, and the cyclic entries made from the result.
#include <gtest/gtest.h>
#include "cmd/nc_axis_services.h"
#include "nc_drive_fixture.hpp"
#include "net/nc_net_ce.h"
#include "net/nc_net_cycdata.h"
#include "net/nc_net_wfr.h"
#include <map>
#include <string>

namespace {
// The reply for one part of a data point. A non-zero status is returned alone; otherwise direction
// and place are handed out, with offset and length in bits, hence the 8 * bytes in the tests.
struct Answer {
  UINT status;
  uint32_t direction, offset_bits, length_bits;
};
std::map<std::string, Answer> g_points;  // "<point>/<part>"

// Replaces plAction and answers data point queries from g_points. The query block holds the 32-bit
// addresses of the point's and the part's name at bytes 0 and 4; direction, offset and length go
// to bytes 8, 12 and 16. A pair that is not in the table gives PL_ERR_NAME.
UINT fake_action(UDINT, UDINT code, void* data, UDINT) {
  if (code != PL_ACT_DATAPOINT_INFO) return PL_ERR_NOT_AVAILABLE;
  auto* q = static_cast<uint8_t*>(data);
  uint32_t n = 0, p = 0;
  std::memcpy(&n, q, 4);
  std::memcpy(&p, q + 4, 4);
  const std::string key = std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(n))) + "/" +
                          reinterpret_cast<const char*>(static_cast<uintptr_t>(p));
  auto it = g_points.find(key);
  if (it == g_points.end()) return PL_ERR_NAME;
  if (it->second.status) return static_cast<UINT>(it->second.status);
  std::memcpy(q + 8, &it->second.direction, 4);
  std::memcpy(q + 12, &it->second.offset_bits, 4);
  std::memcpy(q + 16, &it->second.length_bits, 4);
  return 0;
}

class NcNetWfr : public ::testing::Test, protected NcDriveFixture {
 protected:
  void SetUp() override {
    build(false);
    g_points.clear();
    // Channel 1 exists and channel 2 does not, which separates NC_SAFETY_NOT_MAPPED from
    // NC_SAFETY_NO_CHANNEL in the results.
    m->channel[1].present = 1;
    m->channel[2].present = 0;
    plk.plAction = reinterpret_cast<decltype(plk.plAction)>(&fake_action);
  }
  void TearDown() override {
    g_points.clear();
    zr_platform_reset();
  }
  // A missing or unusable point does not fail the mapping call: it returns 0 and leaves the reason
  // in the block's status.
  void map() {
    ErrorRecord err{};
    EXPECT_EQ(nc_net_Init_WFR_PDO_Mapping(l, m, &err), 0u);
  }
  NC_SAFETY_BLOCK_A* a(unsigned ch) { return nc_safety_a(m, ch); }
  NC_SAFETY_BLOCK_B* b(unsigned ch) { return nc_safety_b(m, ch); }
};

TEST_F(NcNetWfr, SharedPointIsSharedOutByChannel) {
  // AegisOUT of 19 bytes: payload 4, one channel; AegisIN of 33 bytes: payload 10, one channel.
  g_points["IF1.ST1.AegisMOTION1/AegisOUT"] = {0, 2, 8 * 100, 8 * 19};
  g_points["IF1.ST1.AegisMOTION1/AegisIN"] = {0, 1, 8 * 200, 8 * 33};
  map();
  EXPECT_EQ(a(0)->status, 0u);
  EXPECT_EQ(a(0)->length, 4u);
  EXPECT_EQ(nc_safety_map(m, 0)->out_kind, 'R');
  // The point starts at bit 800, which is byte 100, and the payload lies 4 bytes further in; the
  // input likewise goes from byte 200 to 204.
  EXPECT_EQ(nc_safety_map(m, 0)->out_offset, 104u);
  EXPECT_EQ(b(0)->status, 0u);
  EXPECT_EQ(b(0)->length, 10u);
  EXPECT_EQ(b(0)->kind, 2u);
  EXPECT_EQ(nc_safety_map(m, 0)->in_offset, 204u);
  EXPECT_EQ(a(1)->status, NC_SAFETY_NOT_MAPPED);  // the payload serves one channel only
  EXPECT_EQ(b(1)->status, NC_SAFETY_NOT_MAPPED);
  EXPECT_EQ(a(2)->status, NC_SAFETY_NO_CHANNEL);
  EXPECT_EQ(b(2)->status, NC_SAFETY_NO_CHANNEL);
  EXPECT_STREQ(reinterpret_cast<const char*>(nc_safety_name(m, 1)), "IF1.ST1.AegisMOTION1");
}

// The lengths fit twice the payload plus 11 bytes for payloads up to 8, and plus 13 above that: 27
// gives 8, 61 gives 24 (12 per channel) and 53 gives 20 (10 per channel). An input of 36 leaves
// 23, which cannot be halved, and is a payload error; an output of 11 has no payload and counts as
// not mapped.
TEST_F(NcNetWfr, SharedPointStatuses) {
  struct Case {
    Answer out, in;
    uint16_t a0, b0, b1;
    uint8_t in_kind;
    uint16_t b_len;
  } cases[] = {
      {{0, 2, 0, 8 * 27}, {0, 1, 0, 8 * 61}, 0, 0, 0, 3, 12},                        // 8 and 24: two channels
      {{0, 2, 0, 8 * 17}, {0, 1, 0, 8 * 53}, NC_ERR_SAFETY_PAYLOAD, 0, 0, 2, 10},  // OUT payload 3
      {{0, 1, 0, 8 * 19}, {0, 2, 0, 8 * 33}, NC_SAFETY_DIRECTION, NC_SAFETY_DIRECTION, NC_SAFETY_DIRECTION, 2, 0},
      {{0, 2, 0, 8 * 11}, {0, 1, 0, 8 * 36}, NC_SAFETY_NOT_MAPPED, NC_ERR_SAFETY_PAYLOAD, NC_ERR_SAFETY_PAYLOAD, 2, 0},
      {{20911, 0, 0, 0}, {0, 1, 0, 8 * 53}, 20911, 0, 0, 2, 10},  // a failed part keeps its status
  };
  // The cases share one module, so each map() has to replace the statuses left by the case before.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.out.length_bits / 8 * 1000 + k.in.length_bits / 8);
    g_points["IF1.ST1.AegisMOTION1/AegisOUT"] = k.out;
    g_points["IF1.ST1.AegisMOTION1/AegisIN"] = k.in;
    map();
    EXPECT_EQ(a(0)->status, k.a0);
    EXPECT_EQ(b(0)->status, k.b0);
    EXPECT_EQ(b(1)->status, k.b1);
    EXPECT_EQ(b(0)->kind, k.in_kind);
    EXPECT_EQ(b(0)->length, k.b_len);
  }
}

TEST_F(NcNetWfr, WithoutSharedPointEachChannelAsksForItsOwn) {
  // With both parts of the shared point failing, each channel's own SS point is asked. SS2/AegisIN
  // is not in the table, so channel 1's input ends with PL_ERR_NAME.
  g_points["IF1.ST1.AegisMOTION1/AegisOUT"] = {20923, 0, 0, 0};
  g_points["IF1.ST1.AegisMOTION1/AegisIN"] = {20923, 0, 0, 0};
  g_points["IF1.ST1.SS1/AegisOUT"] = {0, 3, 8 * 40, 8 * 19};  // 4 bytes: kind 3
  g_points["IF1.ST1.SS1/AegisIN"] = {0, 1, 8 * 60, 8 * 17};   // 3 bytes: kind 0
  g_points["IF1.ST1.SS2/AegisOUT"] = {0, 2, 0, 8 * 21};       // 5 bytes: too long
  map();
  EXPECT_EQ(a(0)->status, 0u);
  EXPECT_EQ(a(0)->kind, 3u);
  EXPECT_EQ(nc_safety_map(m, 0)->out_kind, 'I');
  EXPECT_EQ(b(0)->status, 0u);
  EXPECT_EQ(b(0)->kind, 0u);
  EXPECT_EQ(b(0)->length, 3u);
  EXPECT_STREQ(reinterpret_cast<const char*>(nc_safety_name(m, 0)), "IF1.ST1.SS1");
  EXPECT_EQ(a(1)->status, NC_ERR_SAFETY_PAYLOAD);
  EXPECT_EQ(b(1)->status, PL_ERR_NAME);  // every query's status is kept
}

TEST_F(NcNetWfr, MappedPartsBecomeCyclicEntriesAndValidBlocks) {
  g_points["IF1.ST1.AegisMOTION1/AegisOUT"] = {0, 2, 8 * 100, 8 * 19};
  g_points["IF1.ST1.AegisMOTION1/AegisIN"] = {0, 1, 8 * 120, 8 * 33};
  map();
  // The fake answers nothing but data point queries, so the real plAction has to be back before
  // cyclic entries are created.
  plk.plAction = &plAction;
  const UDINT before = zr_plk_entry_count();
  ErrorRecord err{};
  EXPECT_EQ(nc_CECreate_WFR(m, &err, l->cyc_task_class), 0u);
  EXPECT_EQ(zr_plk_entry_count() - before, 2u);  // channel 0's two parts; channel 1 has none
  EXPECT_EQ(a(0)->valid, 1u);
  EXPECT_EQ(b(0)->valid, 1u);
  EXPECT_EQ(a(1)->valid, 0u);
  EXPECT_EQ(nc_CECreate_WFR(m, &err, l->cyc_task_class), 0u);  // kept handles
  EXPECT_EQ(zr_plk_entry_count() - before, 2u);
}

TEST_F(NcNetWfr, NothingWithPdoMappingSwitchedOff) {
  g_points["IF1.ST1.AegisMOTION1/AegisOUT"] = {0, 2, 0, 8 * 19};
  l->ctrl_bits |= 0x400u;
  // The 7 survives only if the blocks are left untouched; mapping the point listed above would set
  // the status to 0.
  a(0)->status = 7;
  map();
  EXPECT_EQ(a(0)->status, 7u);
}
}  // namespace
