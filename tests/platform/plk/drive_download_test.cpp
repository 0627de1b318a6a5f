// The system-module download of a simulated drive's boot loader, request by request on the
// simulated clock: the block write, the burn's status, the module the next reset brings up
// (or not, after a failed burn), segments of other block writes going on to the behaviour
// behind, and the bus's broadcast channel reaching every node with its busy state.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "zr/plk.h"
#include "zr/sim/clock.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"

namespace {

constexpr USINT kBus = 2;

class DriveDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    ZR_PLK_IF_CFG c{"IF2", kBus, 400, 2, 1, 0};
    ASSERT_EQ(zr_plk_add_interface(&c), 0u);
    ASSERT_EQ(zr_plk_add_node(kBus, 1, FALSE), 0u);
    ASSERT_EQ(zr_plk_add_node(kBus, 2, FALSE), 0u);
  }
  void TearDown() override { zr_platform_reset(); }
  void boot(UINT burn_result) {
    ZR_DRIVE_BOOT_CFG b;
    zr_drive_boot_defaults(&b);
    b.boot_state = 16;
    b.bsl_version = 0x0207;
    b.burn_result = burn_result;
    ASSERT_EQ(zr_drive_boot_on(kBus, 1, &b), 0u);
  }
  // One request to node 1: the answer's error number (0 done), its data in `out`.
  static UINT request(USINT service, UINT par_id, const std::vector<uint8_t>& data, std::vector<uint8_t>* out = nullptr) {
    std::vector<uint8_t> f = {7, service, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    f.insert(f.end(), data.begin(), data.end());
    uint8_t a[260];
    UDINT n = 0;
    if (!zr_drive_dispatch_acyclic(kBus, 1, f.data(), static_cast<UDINT>(f.size()), a, sizeof a, &n)) return 0xFFFF;
    const UINT answered = static_cast<UINT>(a[2] | a[3] << 8);
    if (answered == 0xFFFF) return static_cast<UINT>(a[4] | a[5] << 8);
    if (out) out->assign(a + 4, a + n);
    return 0;
  }
  static UINT u16_of(UINT par_id) {
    std::vector<uint8_t> v;
    request(0, par_id, {}, &v);
    return v.size() >= 2 ? static_cast<UINT>(v[0] | v[1] << 8) : 0xFFFF;
  }
  // A module of 300 bytes: section 0 at 64 with version 0x0204 and its date and time.
  static std::vector<uint8_t> module() {
    std::vector<uint8_t> m(300, 0);
    m[2] = 0x4F;
    m[35] = 64;
    m[64] = 0x02, m[70] = 0x04;
    const uint8_t stamp[5] = {25, 3, 14, 9, 0};
    std::memcpy(&m[71], stamp, 5);
    for (size_t i = 104; i < m.size(); ++i) m[i] = static_cast<uint8_t>(i);
    return m;
  }
  // The block write in two segments, the last padded to 252 bytes, and the burn.
  static void write_module(const std::vector<uint8_t>& m) {
    const uint32_t len = static_cast<uint32_t>(m.size());
    ASSERT_EQ(request(1, 1001, {static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8), 0, 0}), 0u);
    ASSERT_EQ(request(1, 1070, std::vector<uint8_t>(m.begin(), m.begin() + 252)), 0u);
    std::vector<uint8_t> last(m.begin() + 252, m.end());
    last.resize(252, 0);
    ASSERT_EQ(request(1, 1071, last), 0u);
    ASSERT_EQ(request(1, 1053, {}), 0u);
  }
};

TEST_F(DriveDownload, BurnThenTheNextResetBringsTheModuleUp) {
  struct Row {
    UINT burn_result, status;
    UINT version_after, length_after;
  };
  const Row rows[] = {{16, 16, 0x0204, 300}, {0x80, 0x80, 0x0207, 0x8000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.burn_result);
    SetUp();
    boot(row.burn_result);
    write_module(module());
    EXPECT_EQ(u16_of(1054), 1u) << "busy while burning";
    zr_clock_advance_us(1'000'000);
    EXPECT_EQ(u16_of(1054), row.status);
    std::vector<uint8_t> len;
    ASSERT_EQ(request(0, 1001, {}, &len), 0u);  // 1010 and 1011 answer of the boot loader from here
    EXPECT_EQ(u16_of(1010), 0x0207u) << "the old module until the reset";
    ASSERT_EQ(request(1, 1050, {}), 0u);
    ASSERT_EQ(request(0, 1001, {}, &len), 0u);
    uint32_t n = 0;
    std::memcpy(&n, len.data(), 4);
    EXPECT_EQ(n, row.length_after);
    EXPECT_EQ(u16_of(1010), row.version_after);
    std::vector<uint8_t> stamp;
    ASSERT_EQ(request(0, 1011, {}, &stamp), 0u);
    if (row.burn_result == 16) {
      EXPECT_EQ(stamp, (std::vector<uint8_t>{25, 3, 14, 9, 0}));
    }
    EXPECT_EQ(u16_of(1054), 0u) << "the burn status of the drive again";
    ZR_DRIVE_DOWNLOAD d{};
    ASSERT_EQ(zr_drive_boot_download(kBus, 1, &d, nullptr, 0), 0u);
    EXPECT_EQ(d.par_id, 1001u);
    EXPECT_EQ(d.length, 300u);
    EXPECT_EQ(d.received, 504u);
    EXPECT_EQ(d.segments, 2u);
    EXPECT_EQ(d.burns, 1u);
  }
}

TEST_F(DriveDownload, SegmentsWithoutABlockWriteGoToTheBehaviourBehind) {
  boot(16);
  const ZR_DRIVE_PARID_DESC table[] = {{1070, 6}};
  zr_drive_set_parids(kBus, 1, table, 1);
  EXPECT_EQ(request(1, 1070, {1, 2, 3, 4, 5, 6}), 0u) << "the store takes it";
  EXPECT_EQ(request(1, 1053, {}), ZR_DRIVE_ERR_UNKNOWN_PARID) << "no burn before a block write";
  ZR_DRIVE_DOWNLOAD d{};
  zr_drive_boot_download(kBus, 1, &d, nullptr, 0);
  EXPECT_EQ(d.segments, 0u);
  EXPECT_EQ(zr_drive_boot_download(kBus, 2, &d, nullptr, 0), PL_ERR_NAME) << "node 2 has no boot personality";
}

TEST_F(DriveDownload, BroadcastFrameReachesEveryNodeAndBusiesTheChannel) {
  boot(16);
  zr_plk_set_broadcast_busy(kBus, 600);
  char name[] = "PL2/255";
  uint32_t arg[2] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)), 0};
  ASSERT_EQ(plAction(0, PL_ACT_GET_IDENT, arg, sizeof arg), 0u);
  const UDINT ident = arg[1];
  EXPECT_EQ(plState(ident), 5u);
  UDINT h = 0, sent = 0;
  ASSERT_EQ(plAcycOpen("PL2/255/253", 1, &h), 0u);
  ASSERT_EQ(request(1, 1001, {8, 0, 0, 0}), 0u);
  const uint8_t seg[12] = {3, 1, 0x2F, 0x04, 1, 2, 3, 4, 5, 6, 7, 8};  // 1071 with sequence 3
  ASSERT_EQ(plAcycWrite(h, seg, sizeof seg, &sent), 0u);
  EXPECT_EQ(plState(ident), 0x205u) << "busy after the frame";
  zr_clock_advance_us(600);
  EXPECT_EQ(plState(ident), 5u);
  for (USINT node : {USINT{1}, USINT{2}}) {
    SCOPED_TRACE(node);
    ZR_DRIVE_LOG g{};
    ASSERT_EQ(zr_drive_log_count(kBus, node), 1u);
    ASSERT_TRUE(zr_drive_log_get(kBus, node, 0, &g));
    EXPECT_EQ(g.transport, ZR_DRIVE_BROADCAST);
    EXPECT_EQ(g.par_id, 1071u);
    EXPECT_EQ(g.sequence, 3u);
    uint8_t answer[16];
    UDINT n = 0;
    UDINT rh = 0;
    char dev[16];
    std::snprintf(dev, sizeof dev, "PL2/%u/253", node);
    ASSERT_EQ(plAcycOpen(dev, 2, &rh), 0u);
    EXPECT_EQ(plAcycRead(rh, answer, sizeof answer, &n), PL_ERR_NO_DATA) << "never answered";
  }
  ZR_DRIVE_DOWNLOAD d{};
  zr_drive_boot_download(kBus, 1, &d, nullptr, 0);
  EXPECT_EQ(d.segments, 1u) << "the drive took the segment";
  EXPECT_EQ(d.received, 8u);
}

// A block write opened with a length beyond what the drive holds is refused with the
// drive's refusal and opens nothing (it ended the process before); the longest one opens.
TEST_F(DriveDownload, AnOverlongModuleLengthIsRefusedAndOpensNothing) {
  boot(16);
  const struct { uint32_t length; UINT answer; } cases[] = {
      {0xFFFFFFFFu, ZR_DRIVE_ERR_REFUSED}, {ZR_DRIVE_SYSMOD_MAX + 1u, ZR_DRIVE_ERR_REFUSED}, {ZR_DRIVE_SYSMOD_MAX, 0u}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> len = {static_cast<uint8_t>(c.length), static_cast<uint8_t>(c.length >> 8),
                                      static_cast<uint8_t>(c.length >> 16), static_cast<uint8_t>(c.length >> 24)};
    EXPECT_EQ(request(1, 1002, len), c.answer) << c.length;
    ZR_DRIVE_DOWNLOAD d{};
    ASSERT_EQ(zr_drive_boot_download(kBus, 1, &d, nullptr, 0), 0u);
    EXPECT_EQ(d.length, c.answer ? 0u : c.length) << c.length;
  }
}

// A drive silenced for ever stays silent after a reset whose answer it loses.
TEST_F(DriveDownload, ALostResetAnswerKeepsASilentDriveSilent) {
  ZR_DRIVE_BOOT_CFG b;
  zr_drive_boot_defaults(&b);
  b.lose_reset_answer = TRUE;
  ASSERT_EQ(zr_drive_boot_on(kBus, 1, &b), 0u);
  zr_drive_lose(kBus, 1, ZR_DRIVE_LOSE_ANSWER, ZR_DRIVE_FOREVER);
  request(1, 1050, {});
  zr_clock_advance_us(b.reset_us + 1000);  // the drive is back
  UDINT h = 0;
  ASSERT_EQ(plAcycOpen("PL2/1/253", 2, &h), 0u);
  const uint8_t rd[4] = {9, 0x00, 0x1C, 0x04};  // 1052
  UDINT sent = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(plAcycWrite(h, rd, 4, &sent), 0u);
    uint8_t a[16];
    UDINT got = 0;
    EXPECT_EQ(plAcycRead(h, a, sizeof a, &got), PL_ERR_NO_DATA) << "answer " << i;
  }
}

}  // namespace
