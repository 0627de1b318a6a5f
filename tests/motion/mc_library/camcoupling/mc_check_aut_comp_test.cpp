// MC_KV_CheckAutCompensation on the hand-wired channel (the cam-in rig, the test playing
// the NC manager: it accepts the configuration list and answers the read list with the
// CURVE block's status and result): the entries per mode, the limits that replace small
// speeds and accelerations, the re-read while the command runs, and the semaphore that a
// second instance on the same slave waits for.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "mc_cam_in_rig.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_camaut.h"

namespace {

using mctest::CamInRig;
using mctest::SentEntry;

// Block and rig are stepped by hand: call() runs the block once and then answers whatever list it
// put in flight, so a test scripts the drive through statuses and word and afterwards inspects
// config and reads.
class CamAutCheck : public ::testing::Test {
 protected:
  void SetUp() override { fb = make(); }
  MC_KV_CheckAutCompensation_typ make() {
    MC_KV_CheckAutCompensation_typ b{};
    b.Master = r.master();
    b.Slave = r.slave();
    b.Mode = 2;
    b.MaxMasterVelocity = 10.0f;
    b.MasterCompDistance = 90.0f;
    b.SlaveCompDistance = 20.0f;
    b.EntryGradient = b.ExitGradient = 1.0f;
    b.MaxSlaveCompVelocity = 5.0f;
    b.MaxSlaveCompAccel1 = b.MaxSlaveCompAccel2 = 50.0f;
    return b;
  }
  // One call; a configuration list is noted and accepted, a read list answered.
  void call(MC_KV_CheckAutCompensation_typ& b) {
    MC_KV_CheckAutCompensation(&b);
    MC_PAR_LIST& l = r.slave_obj()->parList;
    if (!r.list_in_flight() || l.hdr.length == 0) return;
    // Entry format 0 marks the read list. Its first entry takes the one-byte status and its second
    // the four-byte float result, both written before accept() so the block finds them on its next
    // call.
    if (l.hdr.entryFormat == 0) {
      auto* e = reinterpret_cast<MC_READ_ENTRY*>(l.hdr.pEntries);
      reads.push_back(e[0].ParID);
      // Once the script is used up the status is 0, so a test that leaves statuses empty completes
      // on its first read.
      const uint8_t st = statuses.empty() ? 0 : statuses.front();
      if (!statuses.empty()) statuses.erase(statuses.begin());
      std::memcpy(e[0].pDest, &st, 1);
      std::memcpy(e[1].pDest, &word, 4);
      r.accept();
    } else {
      // Each configuration list replaces the one before, so config holds the latest only.
      config = r.sent();
      r.accept();
    }
  }
  void run(MC_KV_CheckAutCompensation_typ& b) {
    b.Execute = 1;
    // The bound of 30 calls turns a stuck block into a failed assertion. Execute is still 1 on
    // return, so a restart needs a call with Execute at 0 first.
    for (int i = 0; i < 30 && !b.Done && !b.Error; ++i) call(b);
  }
  static std::vector<uint16_t> pars(const std::vector<SentEntry>& l) {
    std::vector<uint16_t> v;
    for (const SentEntry& e : l) v.push_back(e.par);
    return v;
  }
  static float f(uint32_t v) {
    float x;
    std::memcpy(&x, &v, 4);
    return x;
  }
  CamInRig r;
  MC_KV_CheckAutCompensation_typ fb{};
  std::vector<SentEntry> config;
  std::vector<uint16_t> reads;
  std::vector<uint8_t> statuses;
  float word = 45000.0f;
};

struct ModeCase {
  uint16_t mode;
  bool master_distance, slave_distance;
  float result;
};

class CamAutCheckModes : public CamAutCheck, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CamAutCheckModes, SendTheDistancesTheModeNeedsAndConvertTheResult) {
  const ModeCase& c = GetParam();
  fb.Mode = c.mode;
  run(fb);
  ASSERT_TRUE(fb.Done) << fb.ErrorID;
  // For k = 2, p = 15 gives 38912 + 120 + 2 = 39034. The distances are p = 13 and 14, and the
  // command is p = 12, sent last despite its lower number.
  const uint16_t k = fb.Slot;  // CURVE instance 8 + k: parameter p at 38912 + 8p + k
  std::vector<uint16_t> want = {777};
  if (c.master_distance) want.push_back(static_cast<uint16_t>(39016 + k));
  if (c.slave_distance) want.push_back(static_cast<uint16_t>(39024 + k));
  for (unsigned p = 15; p <= 21; ++p) want.push_back(static_cast<uint16_t>(38912 + 8 * p + k));
  want.push_back(static_cast<uint16_t>(39008 + k));
  EXPECT_EQ(pars(config), want);
  EXPECT_EQ(config.front().value, 38912u + k);
  EXPECT_EQ(config.back().value, c.mode) << "the command goes last";
  EXPECT_EQ(r.rig.list().hdr.tailCount, 0u) << "the read list carries no count word";
  EXPECT_FLOAT_EQ(fb.Result, c.result);
  EXPECT_EQ(r.rig.mcmod(0)->compCheckSema.lock, 0u) << "released with the result";
}

// Every case reads 45000, yet mode 1 expects 0, while the other modes expect 45.
INSTANTIATE_TEST_SUITE_P(Table, CamAutCheckModes,
                         ::testing::Values(ModeCase{1, true, true, 0.0f}, ModeCase{2, false, true, 45.0f},
                                           ModeCase{3, true, false, 45.0f}, ModeCase{4, true, false, 45.0f}));

TEST_F(CamAutCheck, SmallSpeedsAndAccelerationsTakeTheSlavesLimits) {
  // The three factor fields must agree with each other; with a factor of 1 the limits are expected
  // as plain 1000 and 3000.
  r.slave_obj()->factor = 1;
  r.slave_obj()->invFactor = 1.0f;
  r.slave_obj()->halfInvFactor = 0.5f;
  fb.MaxSlaveCompVelocity = 0.0f;
  fb.MaxSlaveCompAccel1 = 0.05f;
  run(fb);
  ASSERT_TRUE(fb.Done) << fb.ErrorID;
  const uint16_t k = fb.Slot;
  const auto value = [&](unsigned par) {
    for (const SentEntry& e : config)
      if (e.par == par + k) return f(e.value);
    // No velocity or acceleration expected here is negative, so a missing parameter fails the
    // comparison.
    return -1.0f;
  };
  EXPECT_FLOAT_EQ(value(39056), 1000.0f) << "the velocity limit";
  EXPECT_FLOAT_EQ(value(39072), 3000.0f) << "the acceleration limit";
  EXPECT_FLOAT_EQ(value(39080), 50.0f);
}

TEST_F(CamAutCheck, AStatusOfOneIsReadAgainUntilItChanges) {
  statuses = {1, 1, 0};
  run(fb);
  ASSERT_TRUE(fb.Done);
  EXPECT_EQ(reads.size(), 3u);
  statuses = {7};
  fb.Execute = 0;
  // This call with Execute at 0 lets the finished block start again; the status 7 then ends it
  // with an error that must also free the semaphore.
  call(fb);
  reads.clear();
  run(fb);
  EXPECT_EQ(fb.ErrorID, 29310u);
  EXPECT_EQ(r.rig.mcmod(0)->compCheckSema.lock, 0u);
}

TEST_F(CamAutCheck, ASecondInstanceWaitsForTheSemaphore) {
  MC_KV_CheckAutCompensation_typ second = make();
  // Both instances draw on this one script. The first uses up all five values, four repeats and
  // the final 0, and the second then gets the default 0.
  statuses = {1, 1, 1, 1, 0};
  fb.Execute = second.Execute = 1;
  int second_config_at = -1, first_done_at = -1;
  for (int i = 0; i < 40 && !(fb.Done && second.Done); ++i) {
    call(fb);
    if (fb.Done && first_done_at < 0) first_done_at = i;
    const size_t before = config.size();
    call(second);
    if (second.State == 2 && second_config_at < 0) second_config_at = i;
    (void)before;
  }
  ASSERT_TRUE(fb.Done && second.Done) << fb.ErrorID << " " << second.ErrorID;
  // Equality is allowed because fb is called first in each round, so the second can go ahead in
  // the round where the first finishes. If State 2 was never seen, the -1 fails here.
  EXPECT_GE(second_config_at, first_done_at) << "configured only after the first has read its result";
  EXPECT_EQ(second.Slot, fb.Slot) << "the same CURVE instance";
}

TEST_F(CamAutCheck, AModeOutsideOneToFourIsRefused) {
  // 0 and 5 are the nearest values outside the range, and each gets a fresh block so that no
  // earlier error carries over.
  for (uint16_t m : {0, 5}) {
    fb = make();
    fb.Mode = m;
    run(fb);
    EXPECT_EQ(fb.ErrorID, 29217u) << m;
    EXPECT_TRUE(config.empty());
  }
}

}  // namespace
