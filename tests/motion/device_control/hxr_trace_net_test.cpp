// The NC manager's multi-axis trace over two simulated POWERLINK drives whose behaviour is
// the loaded library (no trace of the platform in front): the ".mtc" file traces a user
// variable on each drive with the trigger on X1's; the start that saves sends 289 to X2's
// drive and 280 to X1's, the start and trigger bits reach the library through the cyclic
// request's service byte, the status poll reads 129 back to 1, and both uploads (1100)
// land in the saved data module with the library's header.
#include "hxr_trace_net_rig.hpp"

namespace {

using hxr_trace_rig::HxrTraceNetRig;

class HxrTraceNetDrives : public HxrTraceNetRig {};

TEST_F(HxrTraceNetDrives, LoadStartArmTriggerPollAndUploadOverTwoDrives) {
  storage(MUTRC_KIND_FILE, "cfg", 0);
  ASSERT_EQ(action(te, 305, 276, 0), 0u);
  ASSERT_TRUE(run_until([&] { return (d->cfg.done || d->cfg.error) && !(te->cmd_pending & 1u) && !l->active_trace; }));
  ASSERT_EQ(d->cfg.error, 0u) << d->job_err.Number;
  EXPECT_EQ(d->cfg.TriggerEvent, 44u);
  EXPECT_EQ(d->cfg.TriggerParID, 584u);
  storage(MUTRC_KIND_DATMOD, "MTRCSAVE", 0);
  for (auto& r : requests) r.second.clear();
  node_rw(2, 585, true, 7);
  for (USINT n : {1, 2}) zr_drive_set_latency(1, n, 500, 0);  // each request takes its time
  ASSERT_EQ(action(te, 304, 601, 0), 0u);
  bool triggered = false;
  ASSERT_TRUE(run_until([&] {
    // the trigger drive waits for the own trigger: its value rises above 6
    if (!triggered && (node_rw(1, 129, false) & 0xFF) == 3u) {
      node_rw(1, 584, true, 10);
      triggered = true;
    }
    return (d->cfg.done || d->cfg.error) && !(te->cmd_pending & 1u) && !l->active_trace;
  })) << "status " << int(d->cfg.status);
  ASSERT_EQ(d->cfg.error, 0u) << d->job_err.Number << logText();
  EXPECT_TRUE(triggered);
  const uint64_t t289 = command_time(2, 289), t280 = command_time(1, 280);
  ASSERT_NE(t289, 0u);
  ASSERT_NE(t280, 0u);
  EXPECT_LT(t289, t280) << "the channel entries first, then the trigger";
  EXPECT_EQ(node_rw(1, 129, false) & 0xFF, 1u);
  EXPECT_EQ(node_rw(2, 129, false) & 0xFF, 1u);
  const std::vector<uint8_t> sec = saved(l, "MTRCSAVE");
  ASSERT_GE(sec.size(), 144u + 2u * (60u + 10u * 4u));
  EXPECT_EQ(std::memcmp(sec.data(), "MTrcBinDat01\0\0\0\0", 16), 0);
  const auto word = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, sec.data() + at, 4);
    return v;
  };
  // X2's block first, then the trigger's: 10 samples each, the values as recorded
  const size_t b2 = 144, b1 = 144 + 60 + 10 * 4;
  EXPECT_EQ(word(b2), 10u);
  EXPECT_EQ(word(b1), 10u);
  EXPECT_EQ(word(b2 + 20) & 0xFFFF, 585u);
  EXPECT_EQ(word(b1 + 20) & 0xFFFF, 584u);
  for (unsigned k = 0; k < 10; ++k) {
    EXPECT_EQ(word(b2 + 60 + 4 * k), 7u) << k;
    EXPECT_EQ(word(b1 + 60 + 4 * k), 10u) << "the own trigger fired with the value above, sample " << k;
  }
}

}  // namespace
