// Three MC_KV_MechPosDeviationComp instances on one axis (calculation only) and one
// MC_KV_CalcCamFromPoints, each from its own application host thread, while the NC
// manager's cyclic task runs: the axis's instance semaphore admits one compensation
// block at a time (the others are refused with 29302 and try again), every working step
// runs with the semaphore held under the block's own ticket, the equation system's lock
// lets the calculations through one at a time, and every round ends. The threads wait for
// the blocks' states, never for time.
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <thread>
#include "mc_binding.h"
#include "mc_cam_data.h"
#include "mc_fixture.hpp"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_cam.h"
#include "orv10/mc/mc_cam_comp.h"

namespace {

using mctest::McFixture;
constexpr int kRounds = 6;

uint32_t addr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

class CamMechCompThreads : public McFixture {};

TEST_F(CamMechCompThreads, OneInstancePerAxisAndOneCalculationAtATime) {
  boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
  if (HasFatalFailure()) return;
  ORV10AXIS_typ* x1 = axis(1);
  MC_OBJ* o = mc_obj_of(x1);
  for (int i = 0; i < 30000 && o->initState != 18; ++i) cycle();
  ASSERT_EQ(o->initState, 18u) << logText();
  static float pos[8], val[8];
  for (int i = 0; i < 8; ++i) {
    pos[i] = 10.0f * static_cast<float>(i);
    val[i] = 0.001f * static_cast<float>(i * (7 - i));
  }
  MC_LOCK_PAIR* sema = &o->pMcMod->mechCompSema;
  std::atomic<bool> abandon{false};
  std::atomic<int> done_threads{0}, completed{0}, refused{0}, overlaps{0}, errors{0}, last_error{0}, calcs{0};
  auto holds = [&](uint8_t ticket) {
    return __atomic_load_n(&sema->lock, __ATOMIC_ACQUIRE) != 0 && __atomic_load_n(&sema->ticket, __ATOMIC_ACQUIRE) == ticket;
  };
  auto compensation = [&] {
    static thread_local MC_KV_MechPosDeviationComp_typ fb;
    std::memset(&fb, 0, sizeof fb);
    fb.Axis = x1;
    fb.Parameters.Mode = 1;
    fb.Parameters.PositiveTable = {addr(pos), addr(val), 8};
    fb.Parameters.NegativeTable = {addr(pos), addr(val), 8};
    fb.Parameters.CalculateOnly = 1;
    for (int r = 0; r < kRounds && !abandon.load();) {
      fb.Enable = 1;
      while (!abandon.load()) {
        MC_KV_MechPosDeviationComp(&fb);
        if ((fb.Step == 16 || fb.Step == 1) && !holds(fb.InstanceTicket)) ++overlaps;
        if (fb.Info.CalculationDone || fb.Error) break;
        std::this_thread::yield();
      }
      if (fb.Error && fb.ErrorID == 29302) {
        ++refused;
      } else if (fb.Error) {
        ++errors;
        last_error = fb.ErrorID;
      } else if (fb.Info.CalculationDone) {
        ++completed;
        ++r;
      }
      fb.Enable = 0;
      MC_KV_MechPosDeviationComp(&fb);
      std::this_thread::yield();
    }
    ++done_threads;
  };
  auto calculation = [&] {
    static thread_local McCamProfileData cam;
    MC_KV_CalcCamFromPoints_typ c{};
    static float m[8], s[8];
    for (int i = 0; i < 8; ++i) {
      m[i] = 100.0f * static_cast<float>(i);
      s[i] = 5.0f * static_cast<float>(i * i);
    }
    c.MasterPositions = addr(m);
    c.SlavePositions = addr(s);
    c.NumberOfPoints = 8;
    c.DataAddress = addr(&cam);
    c.Parameters.Mode = 256;
    for (int r = 0; r < kRounds * 3 && !abandon.load(); ++r) {
      c.Execute = 1;
      while (!c.Done && !c.Error && !abandon.load()) {
        MC_KV_CalcCamFromPoints(&c);
        std::this_thread::yield();
      }
      if (c.Done) ++calcs;
      if (c.Error) {
        ++errors;
        last_error = c.ErrorID;
      }
      c.Execute = 0;
      MC_KV_CalcCamFromPoints(&c);
    }
    ++done_threads;
  };
  std::thread a(compensation), b(compensation), c(compensation), d(calculation);
  for (int i = 0; i < 4000000 && done_threads.load() < 4; ++i) cycle();
  const bool finished = done_threads.load() == 4;
  abandon = true;
  a.join();
  b.join();
  c.join();
  d.join();
  ASSERT_TRUE(finished) << completed.load() << " " << calcs.load() << ": " << logText();
  EXPECT_EQ(completed.load(), 3 * kRounds);
  EXPECT_EQ(calcs.load(), 3 * kRounds);
  EXPECT_EQ(errors.load(), 0) << last_error.load();
  EXPECT_EQ(overlaps.load(), 0) << "a working instance always holds the axis's semaphore with its own ticket";
  EXPECT_EQ(sema->lock, 0u);
  EXPECT_EQ(o->objLock, 0u);
}

}  // namespace
