// Threaded: a controller setup runs on X1 from one application host thread while another
// sends MC_WriteParameter lists on X1 and the NC manager's cyclic task steps on the
// test's thread, on the drive-control library's network drive. The lists wait for the
// setup semaphore: none reaches the drive while the setup runs, each reaches it exactly
// once afterwards. The threads wait for states, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "mc_records.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_drive.h"

namespace {

using mctest::McFixture;

constexpr int kCalls = 2000000;  // a thread that sees no end in this many calls fails
constexpr int kWrites = 5;

class McSetupThreads : public McFixture {};

TEST_F(McSetupThreads, ParameterListsWaitForTheSetupSemaphore) {
  drive_kind = Drive::Library;
  boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
  if (HasFatalFailure()) return;
  ORV10AXIS_typ* x1 = axis(1);
  MC_OBJ* o = mc_obj_of(x1);
  for (int i = 0; i < 30000 && (o->initState != 18 || o->plcState != 256); ++i) cycle();
  ASSERT_EQ(o->initState, 18u) << logText();
  ASSERT_EQ(o->plcState, 256u);
  librarySim(1, HXR_NET_SIM_SETUP_FRAMES, 60);
  zr_drive_log_clear(1, 1);

  std::atomic<bool> running{false}, setup_ended{false};
  std::atomic<int> written{0}, write_errors{0};
  MC_KV_SetupController_typ s{};
  std::thread setup([&] {
    s.Axis = x1;
    s.Command = 260;
    s.Parameter.Mode = 1;
    s.Execute = 1;
    for (int i = 0; i < kCalls && !s.Done && !s.Error && !s.CommandAborted; ++i) {
      MC_KV_SetupController(&s);
      if (s.Busy && s.state == 3) running = true;  // the setup holds the semaphore
      std::this_thread::yield();
    }
    running = true;
    setup_ended = true;
  });
  std::thread writer([&] {
    while (!running.load()) std::this_thread::yield();
    for (int k = 0; k < kWrites; ++k) {
      MC_WriteParameter_typ w{};
      w.Axis = x1;
      w.ParameterNumber = 9;  // the maximum velocity: 119 and 120
      w.Value = 40.0f + static_cast<float>(k);
      w.Execute = 1;
      for (int i = 0; i < kCalls && !w.Done && !w.Error; ++i) {
        MC_WriteParameter(&w);
        std::this_thread::yield();
      }
      if (w.Error) ++write_errors;
      if (w.Done) ++written;
      w.Execute = 0;
      MC_WriteParameter(&w);
    }
  });
  for (int i = 0; i < kCalls && !(setup_ended.load() && written.load() + write_errors.load() == kWrites); ++i) {
    cycle();
    std::this_thread::yield();
  }
  setup_ended = true;
  running = true;
  setup.join();
  writer.join();
  ASSERT_TRUE(s.Done) << s.ErrorID << " aborted " << int(s.CommandAborted) << ": " << logText();
  EXPECT_EQ(write_errors.load(), 0);
  EXPECT_EQ(written.load(), kWrites);
  // in the drive's log: the setup's start, its end (the quality read), then each list's
  // value once
  const std::vector<ZR_DRIVE_LOG> log = requests(1);
  int start = -1, quality = -1;
  std::vector<int> at(kWrites, -1);
  std::vector<int> count(kWrites, 0);
  for (int i = 0; i < static_cast<int>(log.size()); ++i) {
    const ZR_DRIVE_LOG& g = log[i];
    if (g.service == 1 && g.par_id == 997 && start < 0) start = i;
    if (g.service == 0 && g.par_id == 998) quality = i;
    if (g.service == 1 && g.par_id == 119) {
      float v;
      std::memcpy(&v, g.data, 4);
      const int k = static_cast<int>(v / 1000.0f + 0.5f) - 40;
      if (k >= 0 && k < kWrites) {
        ++count[k];
        if (at[k] < 0) at[k] = i;
      }
    }
  }
  ASSERT_GE(start, 0) << "the setup's start";
  ASSERT_GT(quality, start) << "the setup's end";
  for (int k = 0; k < kWrites; ++k) {
    EXPECT_EQ(count[k], 1) << "list " << k << " sent once";
    EXPECT_GT(at[k], quality) << "list " << k << " after the setup";
    if (k) {
      EXPECT_GT(at[k], at[k - 1]) << "in order";
    }
  }
  EXPECT_EQ(o->setupSema.lock, 0u);
  EXPECT_EQ(o->parListLock.lock, 0u);
}

}  // namespace
