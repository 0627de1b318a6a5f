// The axis setups' command steps against the drive-control library's network drive (its
// own identification: 997 starts it, 1126 shows it running for the frames set and then
// its end, 998 the quality the hardware gave), behind the simulated drive's motion
// behaviour, cycle by cycle: the setup list, a second setup refused while one runs, the
// poll of the identification state, the read-back, the quality kept in the setup's record,
// and the ends by quality and drive state.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "Orv10hxr.h"
#include "hxr_net_drive.h"
#include "hxr_start.h"
#include "nc_step_fixture.hpp"
#include "net/nc_net.h"

namespace {

using Ids = std::vector<uint16_t>;

class NcCmdSetup : public ::testing::Test, protected NcStepFixture {
 protected:
  void SetUp() override {
    hxr_net_forget();
    behind_motion = [this] {
      HxrNetBehaviour b{};
      ASSERT_EQ(hxr_net_drive_add(kBus, 1000, kNode, 1, nullptr, 0, &b), 0u);
      ASSERT_EQ(zr_drive_set_behaviour(kBus, kNode, reinterpret_cast<const ZR_DRIVE_BEHAVIOUR*>(&b)), 0u);
    };
    build_steps();
    sim(HXR_NET_SIM_SETUP_FRAMES, 3);
  }
  void TearDown() override {
    nc_cyc_entries = NC_CYC_ENTRIES{};
    zr_platform_reset();
    hxr_net_forget();
  }
  void sim(uint32_t what, uint32_t value) { ASSERT_EQ(hxr_net_drive_sim(kBus, kNode, what, value), 0u); }
  void quality(float q) {
    uint32_t bits;
    std::memcpy(&bits, &q, 4);
    sim(HXR_NET_SIM_QUALITY, bits);
  }
  // A write as the drive's own request (through the motion behaviour to the drive behind).
  void write_drive(uint16_t par_id, const void* data, unsigned n) {
    uint8_t f[12] = {++seq, 1, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    std::memcpy(f + 4, data, n);
    uint8_t ans[16] = {};
    UDINT got = 0;
    ASSERT_TRUE(zr_drive_dispatch_acyclic(kBus, kNode, f, 4 + n, ans, sizeof ans, &got));
    uint16_t answer = 0;
    std::memcpy(&answer, ans + 2, 2);
    ASSERT_EQ(answer, par_id) << "the drive took " << par_id;
  }
  static bool has(const Ids& v, uint16_t id) { return std::find(v.begin(), v.end(), id) != v.end(); }
  uint8_t bit(NC_OBJ_ELE* e) { return e->channel_bit; }
  uint8_t seq = 0;
};

TEST_F(NcCmdSetup, ControllerSetupRunsToItsReadBack) {
  sim(HXR_NET_SIM_SETUP_FRAMES, 40);
  quality(0.9f);
  const float kv = 12.5f;
  write_drive(100, &kv, 4);
  put<uint16_t>(axb(), 1020, 0x0001);  // position controller
  ASSERT_EQ(ncaction_hw(ax_ele, 16489, 260), 0u);
  ASSERT_GE(run(ax_ele), 0);
  const Ids s = sent();
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(s.front(), 995);
  EXPECT_EQ(s.back(), 997);
  EXPECT_EQ(as(ax_ele)[AS_SETUP_ACTIVE], 1u);
  EXPECT_EQ(nc_get16(as(ax_ele), AS_SETUP_STATUS), 0x0001u) << "the setup's command word";
  EXPECT_EQ(axb()[805], 1u);
  EXPECT_FALSE(mask(MASK_SETUP_RUNNING) & bit(ax_ele));
  // a second setup while this one runs: 32302, the running one untouched
  put<uint16_t>(axb(), 1096, 1);
  ASSERT_EQ(ncaction_hw(ax_ele, 16387, 260), 0u);
  ASSERT_GE(run(ax_ele), 0);
  EXPECT_EQ(current_error(ax_ele), 32302u);
  EXPECT_EQ(axb()[1095], 1u) << "the refused setup's error byte";
  EXPECT_EQ(nc_get16(axb(), 806), 105u) << "the area shows the running setup";
  EXPECT_EQ(as(ax_ele)[AS_SETUP_SUBJECT], 105u);
  EXPECT_EQ(as(ax_ele)[AS_SETUP_ACTIVE], 1u);
  // the poll reads the identification state until it ends, then the read-back
  zr_drive_log_clear(kBus, kNode);
  for (int i = 0; i < 200 && as(ax_ele)[AS_SETUP_ACTIVE]; ++i) cycle();
  ASSERT_GE(run(ax_ele), 0);
  const Ids r = sent(0);
  EXPECT_TRUE(has(r, 1126));
  EXPECT_TRUE(has(r, 998));
  EXPECT_TRUE(has(r, 328));
  EXPECT_TRUE(has(r, 100));
  float got = 0;
  std::memcpy(&got, axb() + 444, 4);
  EXPECT_EQ(got, 12.5f);
  EXPECT_EQ(axb()[1018], 1u) << "done";
  EXPECT_EQ(axb()[1019], 0u);
  EXPECT_EQ(axb()[804], 0u);
  EXPECT_EQ(as(ax_ele)[AS_SETUP_ACTIVE], 0u);
  EXPECT_EQ(static_cast<int32_t>(nc_get32(as(ax_ele), AS_IDENT_WORD)), -1);
}

TEST_F(NcCmdSetup, SetupEndsByQualityAndDriveState) {
  struct Row { const char* what; uint32_t end; float quality; uint8_t done, error; };
  for (const Row& r : {Row{"failed", 2, 1.0f, 0, 1}, Row{"aborted", 4, 1.0f, 0, 1}, Row{"quality 0", 0, 0.0f, 0, 1},
                       Row{"good", 0, 1.0f, 1, 0}}) {
    sim(HXR_NET_SIM_SETUP_END, r.end);
    quality(r.quality);
    put<uint16_t>(axb(), 1004, 2);
    axb()[994] = axb()[995] = 0;
    ASSERT_EQ(ncaction_hw(ax_ele, 16527, 260), 0u);  // motor phasing
    for (int i = 0; i < 200 && (pending(ax_ele) || as(ax_ele)[AS_SETUP_ACTIVE]); ++i) cycle();
    EXPECT_EQ(axb()[994], r.done) << r.what;
    EXPECT_EQ(axb()[995], r.error) << r.what;
    EXPECT_EQ(as(ax_ele)[AS_SETUP_ACTIVE], 0u) << r.what;
  }
}

// The identifying setups keep the drive's quality in their record, where the motion
// library's setup blocks read it (the induction motor at +832, the synchronous motor at
// +920, the ripple compensation at +1076); the phasing has none.
TEST_F(NcCmdSetup, QualityKeptInTheSetupsRecord) {
  struct Row { uint16_t subject; uint16_t mode_word; unsigned quality_at, done_at; };
  for (const Row& r : {Row{16525, 836, 832, 830}, Row{16526, 924, 920, 918}, Row{16528, 1080, 1076, 1074}}) {
    const float q = 0.25f + static_cast<float>(r.subject - 16525) / 8.0f;
    quality(q);
    put<uint16_t>(axb(), r.mode_word, 1);
    put<float>(axb(), r.quality_at, -1.0f);
    ASSERT_EQ(ncaction_hw(ax_ele, r.subject, 260), 0u);
    for (int i = 0; i < 200 && (pending(ax_ele) || as(ax_ele)[AS_SETUP_ACTIVE]); ++i) cycle();
    EXPECT_EQ(axb()[r.done_at], 1u) << r.subject;
    float got = 0;
    std::memcpy(&got, axb() + r.quality_at, 4);
    EXPECT_EQ(got, q) << r.subject;
  }
}

}  // namespace
