// Threaded: MC_AbortTrigger from a second application thread while MC_TouchProbe waits
// for a latch on the same probe number in the first, the first thread also playing the
// NC manager's side of the hand-wired channel (lists accepted, areas rotating). The
// threads wait for states, never for time. The probe's owner changes once, the probe
// reports CommandAborted once, and the latch slot stays with the probe number.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include "../core/mc_channel_rig.hpp"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_probe.h"

namespace {

TEST(McProbeThreads, AbortFromAnotherThreadWhileWaitingForALatch) {
  for (int round = 0; round < 20; ++round) {
    mctest::ChannelRig rig;
    MC_MOD* mod = rig.mcmod(0);
    for (unsigned i = 0; i < 8; ++i) {
      std::memset(mod->probeTable[i], 0, 4);
      mod->probeTable[i][0] = 255;
    }
    std::atomic<int> waiting{0}, aborted_once{0};
    MC_TouchProbe_typ b{};
    b.Axis = rig.ax(0);
    b.TriggerInput = {20, 0, 11, 5};
    b.Execute = 1;
    uint16_t slot_before = 0, slot_after = 0;
    int aborted_reports = 0;
    size_t served = 0;
    std::thread probe([&] {
      auto serve = [&] {
        MC_PAR_LIST_HDR& h = rig.obj(0)->parList.hdr;
        if (rig.calls.size() != served && h.transferred == 0 && !h.accepted && !h.rejected && !h.aborted) rig.accept();
        served = rig.calls.size();
        MC_CYC_SECTION& c = mod->cyc;
        c.counterReceived = c.counterSent = static_cast<uint8_t>(std::max<int>(c.rotationTarget, c.counterSent) + 1);
      };
      for (int i = 0; i < 200 && b.state != 10; ++i) {
        MC_TouchProbe(&b);
        serve();
        if (b.state >= 6) std::memcpy(mod->cyc.image + b.readOffset, &b.lastLatched, 4);  // the drive armed
      }
      std::memcpy(&slot_before, &mod->probeTable[4][2], 2);
      waiting.store(b.state == 10 ? 1 : -1, std::memory_order_release);
      if (b.state != 10) return;
      // waits for the abort by state, calling the block each cycle as its task does
      uint8_t shown = 0;
      auto cycle = [&] {
        MC_TouchProbe(&b);
        aborted_reports += b.CommandAborted && !shown;  // rising edges of CommandAborted
        shown = b.CommandAborted;
      };
      while (aborted_once.load(std::memory_order_acquire) == 0) cycle();
      for (int i = 0; i < 10; ++i) cycle();
      std::memcpy(&slot_after, &mod->probeTable[4][2], 2);
    });
    MC_AbortTrigger_typ t{};
    t.Axis = rig.ax(0);
    t.TriggerInput.ProbeNumber = 5;
    while (waiting.load(std::memory_order_acquire) == 0) std::this_thread::yield();
    ASSERT_EQ(waiting.load(), 1) << "the probe reached its wait for a latch";
    t.Execute = 1;
    MC_AbortTrigger(&t);
    EXPECT_TRUE(t.Done);
    EXPECT_EQ(t.ErrorID, 0u);
    aborted_once.store(1, std::memory_order_release);
    probe.join();
    EXPECT_TRUE(b.CommandAborted);
    EXPECT_FALSE(b.Busy);
    EXPECT_EQ(aborted_reports, 1);
    EXPECT_EQ(mod->probeTable[4][0], 255u) << "the owner changed once, to none";
    EXPECT_NE(slot_before, 0u);
    EXPECT_EQ(slot_after, slot_before) << "the latch slot stays with the probe number";
    EXPECT_EQ(mod->vlxStacks[11].used, 1u);
    // a second abort finds no enabled probe
    t.Execute = 0;
    MC_AbortTrigger(&t);
    t.Execute = 1;
    MC_AbortTrigger(&t);
    EXPECT_EQ(t.ErrorID, 29271u);
  }
}

}  // namespace
