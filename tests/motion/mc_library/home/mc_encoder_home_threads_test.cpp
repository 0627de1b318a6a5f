// Three application host threads home encoders of one drive channel at once while an NC
// task thread counts the NC cycles: MC_KV_HomeOrvEncoder on encoder entry 1 (encoder
// number 2 of hardware code 0), on entry 2 (number 3), and a second instance on entry 1
// started once the first one runs. The channel is wired by hand (mc_channel_rig.hpp); its
// action entry plays the NC manager and accepts each list when it is handed over. The
// status function and its cyclic read exist from a first homing before the threads
// start, and the encoders' status bits are still set from it, so every homing waits out a
// full rotation of the read areas counted in NC cycles. The lists of the three go one
// after the other through the list lock; the later instance on entry 1 aborts the earlier
// one, the others end Done; every lock byte ends free. The threads wait for the blocks'
// states, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <thread>
#include "../core/mc_channel_rig.hpp"
#include "mc_axis_fields.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_home.h"
#include "orv10/orv_atomic.h"

namespace {

using mctest::ChannelRig;

constexpr long kMaxCalls = 20000000;

struct Nc {
  std::mutex m;
  int lists = 0;        // lists handed over
  int in_flight = 0;    // lists handed over but not yet answered by their holder
  int most_in_flight = 0;
};
Nc* g_nc = nullptr;

// The NC manager's action entry: a list is taken and accepted at once.
unsigned short accept_at_once(NC_OBJ_ELE* ele, unsigned short s, unsigned short, unsigned short) {
  auto* ax = static_cast<ORV10AXIS_typ*>(ele->data);
  if (s == 567) {
    MC_PAR_LIST_HDR* h = static_cast<MC_PAR_LIST_HDR*>(ax->par_pointer);
    std::lock_guard<std::mutex> g(g_nc->m);
    ++g_nc->lists;
    // the outcome words as the NC manager writes them: by the atomic accessors, since the
    // blocks of the other threads poll them without the list lock (McParListFree)
    orv_atomic_relaxed_store_u8(&h->rejected, 0);
    orv_atomic_relaxed_store_u8(&h->aborted, 0);
    orv_atomic_relaxed_store_u32(&h->transferred, h->length / 20u);
    orv_atomic_release_u8(&h->accepted, 1);
  }
  return 0;
}

class McEncoderHomeThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nc = &nc;
    rig.obj(0)->plcState = mcAXIS_STANDSTILL;
    rig.nc.cycle_us = 1000;
    rig.mod.cycle_us = 2000;
    rig.mcmod(0)->cyc.areasInRotation = 2;
    rig.mcmod(0)->cyc.divReload = 1;
    rig.axes[0].put8(NC_AX_HARDWARE_CODE, 0);
    rig.mod.action_slot = reinterpret_cast<void*>(&accept_at_once);
  }
  void TearDown() override { g_nc = nullptr; }
  // A homing of encoder number `encoder` on this thread alone, to its end.
  void homeAlone(uint8_t encoder) {
    MC_KV_HomeOrvEncoder_typ k{};
    k.Axis = rig.ax(0);
    k.Encoder = encoder;
    k.HomingMode = 1;
    k.Execute = 1;
    for (int i = 0; i < 100 && !k.Done && !k.Error; ++i) {
      MC_KV_HomeOrvEncoder(&k);
      MC_CYC_SECTION& c = rig.mcmod(0)->cyc;  // the drive's frames pass a rotation
      c.counterReceived = static_cast<uint8_t>(c.counterReceived + c.areasInRotation);
      c.counterSent = c.counterReceived;
      rig.mcmod(0)->cyc.image[k.imgPos] = 0x0F;  // every encoder homed
      rig.nc.cycle_counter += 10;
    }
    ASSERT_TRUE(k.Done) << k.ErrorID << " state " << int(k.state);
    k.Execute = 0;
    MC_KV_HomeOrvEncoder(&k);
  }
  Nc nc;
  ChannelRig rig;
};

TEST_F(McEncoderHomeThreads, ThreeInstancesOnTwoEncoders) {
  homeAlone(2);
  homeAlone(3);
  if (HasFatalFailure()) return;
  const int before = nc.lists;
  std::atomic<bool> stop{false};
  std::atomic<int> first_state{0};
  MC_KV_HomeOrvEncoder_typ a{}, b{}, second{};
  for (MC_KV_HomeOrvEncoder_typ* k : {&a, &b, &second}) {
    k->Axis = rig.ax(0);
    k->HomingMode = 1;
  }
  a.Encoder = second.Encoder = 2;
  b.Encoder = 3;
  struct Seen {
    bool done = false, aborted = false, error = false;
    uint16_t id = 0;
    long calls = 0;
  } seen_a, seen_b, seen_second;
  std::atomic<bool>* started = nullptr;
  auto run = [&](MC_KV_HomeOrvEncoder_typ* k, Seen* s, bool publish) {
    k->Execute = 1;
    for (; s->calls < kMaxCalls && !stop.load(); ++s->calls) {
      MC_KV_HomeOrvEncoder(k);
      if (publish) first_state.store(k->state);
      // the NC cycles run once the second instance has counted its start on the encoder
      // (its state 0 may find the record lock busy and try again in its next call)
      if (k == &second && k->state != 0) started->store(true);
      if (k->Done || k->CommandAborted || k->Error) break;
      std::this_thread::yield();
    }
    if (publish) first_state.store(30);  // a first instance that ended lets the second go
    s->done = k->Done;
    s->aborted = k->CommandAborted;
    s->error = k->Error;
    s->id = k->ErrorID;
    k->Execute = 0;
    MC_KV_HomeOrvEncoder(k);
  };
  std::atomic<bool> second_started{false};
  std::thread nc_task([&] {  // the NC cycles, once the second instance on entry 1 has started
    while (!stop.load()) {
      if (!second_started.load()) {
        std::this_thread::yield();
        continue;
      }
      orv_atomic_release_u32(&rig.nc.cycle_counter, orv_atomic_acquire_u32(&rig.nc.cycle_counter) + 1u);
      std::this_thread::yield();
    }
  });
  started = &second_started;
  std::thread ta([&] { run(&a, &seen_a, true); });
  std::thread tb([&] { run(&b, &seen_b, false); });
  std::thread ts([&] {
    // the second instance on entry 1 starts once the first one waits for its status bit
    while (!stop.load() && first_state.load() != 30) std::this_thread::yield();
    run(&second, &seen_second, false);
  });
  ta.join();
  ts.join();
  tb.join();
  stop = true;
  nc_task.join();

  EXPECT_TRUE(seen_a.aborted) << "the later instance on entry 1 aborts the earlier; done " << seen_a.done << " error "
                              << seen_a.error << " " << seen_a.id;
  EXPECT_FALSE(seen_a.done);
  EXPECT_TRUE(seen_b.done) << "entry 2 homes: " << seen_b.id;
  EXPECT_TRUE(seen_second.done) << "the later instance homes: " << seen_second.id;
  EXPECT_GE(nc.lists - before, 3) << "a homing command each";
  EXPECT_EQ(rig.obj(0)->objLock, 0u);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
  EXPECT_EQ(rig.mcmod(0)->cyc.lock.lock, 0u);
  EXPECT_EQ(rig.mcmod(0)->vlxLock, 0u);
  EXPECT_EQ(rig.mcmod(0)->extEnc[1].active, 1u);
  EXPECT_EQ(rig.mcmod(0)->extEnc[2].active, 1u);
}

}  // namespace
