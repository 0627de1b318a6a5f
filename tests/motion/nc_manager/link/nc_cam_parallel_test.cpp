// The parallel CAM transfer of a cam-profile download, driven as the manager's cycle
// drives it (the module object's commands of the channel, then the transfers' service)
// against the platform's network drive, which logs the block it is written.
#include "nc_cam_fixture.hpp"

class NcCamParallel : public ::testing::Test, public NcCamFixture {
 protected:
  void SetUp() override { build_cam(); }
  void TearDown() override { zr_platform_reset(); }
};

TEST_F(NcCamParallel, SixHundredBytesGoInThreeSegments) {
  download(600);
  runUntilDone();
  const auto w = writes();
  ASSERT_EQ(w.size(), 3u);
  const uint16_t ids[] = {432, 1070, 1071};
  for (size_t s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(w[s].par_id, ids[s]);
    EXPECT_EQ(w[s].length, 252u) << "every frame carries 252 data bytes";
  }
  const uint8_t* h = w[0].head.data();
  EXPECT_EQ(h[0] | h[1] << 8, 5);
  uint32_t total;
  std::memcpy(&total, h + 2, 4);
  EXPECT_EQ(total, 600u);
  EXPECT_EQ(h[6] | h[7], 0) << "zero bytes behind the length";
  // 240 bytes behind the 12-byte header, then 252 and the last 108, zero-padded.
  std::vector<uint8_t> expect(bytes.begin(), bytes.begin() + 600);
  expect.resize(240 + 252 + 252, 0);
  EXPECT_EQ(received(), expect);
  uint32_t done;
  std::memcpy(&done, rec, 4);
  EXPECT_EQ(rec[5], 1u);
  EXPECT_EQ(rec[6], 0u);
  EXPECT_EQ(done, 600u);
  EXPECT_EQ(mo->hp_busy, 0u);
  EXPECT_EQ(mo->hp_pending, 0u);
  EXPECT_EQ(static_cast<uint8_t*>(ax_ele->axis_state)[AS_XFER_MODE], 0u);
  EXPECT_EQ(l->cam_registered, 0u);
  EXPECT_EQ(l->netcyc_opts[0] & NC_CAM_REGISTERED, 0u);
  EXPECT_EQ(m->netcyc_switch & NC_CAM_REGISTERED, 0u);
  EXPECT_EQ(l->cam_running[1], 0u);
  EXPECT_EQ(m->cam_running, 0u);
  EXPECT_EQ(nc_acyc(m)->flag, 0u) << "the channel is free again";
}

// Refusals of the record, and the drive's answers: an error fails the transfer, a warning
// (from 32768 up) is entered but the transfer counts as done.
TEST_F(NcCamParallel, RefusalsAndDriveAnswers) {
  const struct {
    const char* what;
    uint32_t length;
    uint16_t index;
    bool with_data;
    UINT fail_par, fail_number;
    uint16_t error;
    bool done;
    size_t writes;
  } cases[] = {
      {"index zero", 600, 0, true, 0, 0, 32171, false, 0},
      {"no data", 600, 5, false, 0, 0, 32138, false, 0},
      {"length zero", 0, 5, true, 0, 0, 32139, false, 0},
      {"drive error", 600, 5, true, 1070, 3, 3, false, 2},
      {"drive warning", 600, 5, true, 432, 40000, 40000, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_drive();
    fail_once(c.fail_par, c.fail_number);
    NC_ERR_DISPLAY* d = ax_ele->err_display;
    std::memset(d->counts, 0, sizeof d->counts);  // acknowledged: the next error becomes current
    ax_ele->err_fifo.hdr.rd = ax_ele->err_fifo.hdr.wr;
    download(c.length, c.index, c.with_data);
    runUntilDone();
    EXPECT_EQ(writes().size(), c.writes);
    EXPECT_EQ(rec[5], c.done ? 1u : 0u) << "done byte";
    EXPECT_EQ(rec[6], c.done ? 0u : 1u) << "error byte";
    EXPECT_EQ(d->current.Number, c.error) << "entered into the axis";
    EXPECT_EQ(mo->hp_busy, 0u);
    EXPECT_EQ(l->cam_registered, 0u);
    EXPECT_EQ(nc_acyc(m)->flag, 0u);
  }
}
