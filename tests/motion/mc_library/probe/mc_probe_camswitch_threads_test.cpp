// Threaded: a touch probe and a digital cam switch on one hand-wired drive channel from
// two application host threads (the probe on the real axis, the cam switch with the
// virtual axis as its master and the real axis's drive owning the output) while the
// test's thread plays the channel's cyclic-data task (ProcessCyclicPlkData every frame,
// the drive echoing each frame's counter) and the NC manager (a list handed over is
// accepted in the next frame). Both take drive function blocks of the one channel, its
// parameter list and read slots of its cyclic data, every round. The probe ends Done with
// the drive's latched value (the frame's bytes at its slot), the cam switch reaches
// operation and leaves it again, their drive blocks are apart, and the lock bytes end
// free. The threads wait for states, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include "../core/mc_channel_rig.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_probe.h"
#include "orv10/orv_atomic.h"

namespace {

constexpr int kRounds = 8;
constexpr long kCalls = 20000000;  // a block that reaches no goal in this many calls fails

// The NC manager's side of a list hand-over as the library sees it (the rig's action
// entry, replaced): the outcome bytes and the transferred count cleared with the atomic
// stores the NC manager uses, since the block of the other thread polls them unlocked.
unsigned short hand_over(NC_OBJ_ELE* ele, unsigned short s, unsigned short, unsigned short) {
  if (s == 567) {
    auto* ax = static_cast<ORV10AXIS_typ*>(ele->data);
    auto* h = static_cast<MC_PAR_LIST_HDR*>(ax->par_pointer);
    orv_atomic_relaxed_store_u32(&h->transferred, 0);
    orv_atomic_relaxed_store_u8(&h->accepted, 0);
    orv_atomic_relaxed_store_u8(&h->rejected, 0);
    orv_atomic_relaxed_store_u8(&h->aborted, 0);
  }
  return 0;
}

TEST(McProbeCamSwitchThreads, ProbeAndCamSwitchOnOneChannelEveryRound) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    mctest::ChannelRig rig;
    rig.mod.action_slot = reinterpret_cast<void*>(&hand_over);
    MC_MOD* mod = rig.mcmod(0);
    for (unsigned i = 0; i < 8; ++i) {
      std::memset(mod->probeTable[i], 0, 4);
      mod->probeTable[i][0] = 255;
    }
    for (int i = 0; i < 2; ++i) {
      rig.obj(i)->factor = 100;
      rig.obj(i)->invFactor = 0.01f;
      rig.obj(i)->halfInvFactor = 0.005f;
    }
    uint8_t to[20] = {}, from[20] = {};
    for (unsigned i = 2; i < sizeof from; ++i) from[i] = static_cast<uint8_t>(0x30u + 3u * i);  // the drive's bytes
    NC_CYC_DATA_REC& f = rig.mod.cyc_data[0];
    f.to_present = f.from_present = 1;
    f.to_frame = to;
    f.from_frame = from;
    f.to_length = sizeof to;
    f.from_length = sizeof from;

    std::atomic<bool> go{false};
    std::atomic<int> ended{0};
    MC_TouchProbe_typ p{};
    MC_DigitalCamSwitch_typ s{};
    bool probe_done = false, in_operation = false, switched_off = false;
    std::thread probe([&] {
      while (!go.load()) std::this_thread::yield();
      p.Axis = rig.ax(0);
      p.TriggerInput = {20, 0, 11, 5};
      p.Execute = 1;
      for (long i = 0; i < kCalls && !p.Done && !p.Error; ++i) {
        MC_TouchProbe(&p);
        std::this_thread::yield();
      }
      probe_done = p.Done && !p.Error;
      p.Execute = 0;
      MC_TouchProbe(&p);
      ++ended;
    });
    std::thread camswitch([&] {
      s.Axis = rig.ax(1);
      s.OutputAxis = rig.ax(0);
      s.OutputModule = 2;
      s.OutputNumber = 3;
      s.Hysteresis = 0.5f;
      s.EnableMask = 1;
      for (unsigned k = 0; k < 2; ++k) {
        s.Switches.FirstOnPosition[k] = 10.0f * static_cast<float>(k);
        s.Switches.LastOnPosition[k] = 10.0f * static_cast<float>(k) + 5.0f;
      }
      s.Enable = 1;
      // the other start order every second round: the probe first
      if (round % 2) go = true;
      for (long i = 0; i < kCalls && !s.InOperation && !s.Error; ++i) {
        MC_DigitalCamSwitch(&s);
        if (s.Busy) go = true;
        std::this_thread::yield();
      }
      go = true;
      in_operation = s.InOperation && !s.Error;
      // in operation until the probe has ended, then off
      while (ended.load() < 1) {
        MC_DigitalCamSwitch(&s);
        std::this_thread::yield();
      }
      s.Enable = 0;
      for (long i = 0; i < kCalls && s.state != 0 && !s.Error; ++i) {
        MC_DigitalCamSwitch(&s);
        std::this_thread::yield();
      }
      switched_off = s.state == 0 && !s.Error;
      ++ended;
    });
    // the cyclic-data task and the NC manager
    MC_PAR_LIST_HDR& h = rig.obj(0)->parList.hdr;
    for (long i = 0; i < 4 * kCalls && ended.load() < 2; ++i) {
      ProcessCyclicPlkData(0, &rig.node);
      from[0] = to[0];
      if (orv_atomic_relaxed_load_u32(&h.transferred) == 0 && !orv_atomic_acquire_u8(&h.accepted) &&
          !orv_atomic_acquire_u8(&h.rejected) && !orv_atomic_acquire_u8(&h.aborted)) {
        orv_atomic_relaxed_store_u32(&h.transferred, 1);
        orv_atomic_release_u8(&h.accepted, 1);
      }
      std::this_thread::yield();
    }
    probe.join();
    camswitch.join();
    EXPECT_TRUE(probe_done) << p.ErrorID;
    EXPECT_TRUE(in_operation) << s.ErrorID;
    EXPECT_TRUE(switched_off) << s.ErrorID;
    // the latched value: the drive's four bytes at the probe's slot
    int32_t latched = 0;
    for (const MC_CYC_READ_SLOT& r : mod->cyc.read)
      if (r.key != 0 && r.imgPos == static_cast<int16_t>(p.readOffset) && r.size == 4)
        std::memcpy(&latched, from + 2 + r.frameOfs, 4);
    EXPECT_NE(latched, 0) << "the probe's slot is in the table";
    EXPECT_TRUE(std::isfinite(p.RecordedPosition));
    EXPECT_EQ(mod->cyc.lock.lock, 0u);
    EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
    EXPECT_EQ(rig.obj(0)->objLock, 0u);
    EXPECT_EQ(mod->vlxLock, 0u);
  }
}

}  // namespace
