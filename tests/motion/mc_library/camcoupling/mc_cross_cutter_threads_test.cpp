// Two knife drums (MC_KV_CrossCutterControl on X2 and on X3, each following a ParID of
// its own drive) and one MC_KV_MechPosDeviationComp on X1 (calculation only), each from
// its own application host thread while the NC manager's cyclic task runs. Each knife
// thread computes its zone cam from points before every start (MC_KV_CalcCamFromPoints),
// so the three threads meet at the cam workspace lock: it admits one calculation at a
// time, and every cam comes out as the one computed alone before the threads started.
// The compensation block works only while it holds its axis's instance semaphore under
// its own ticket. Every knife round ends Active and then idle again, with the lock
// bytes of its slave free. The threads wait for the blocks' states, never for time.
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
#include "orv10/mc/mc_cam_cutter.h"
#include "orv10/orv_atomic.h"

namespace {

using mctest::McFixture;
constexpr int kRounds = 4;

uint32_t addr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

class CamCutterThreads : public McFixture {
 protected:
  void ready(unsigned i) {
    ORV10AXIS_typ* x = axis(i);
    MC_OBJ* o = mc_obj_of(x);
    zr_drive_set_status_bit(1, static_cast<USINT>(i), 0, 19, TRUE);
    for (int k = 0; k < 30000 && o->initState != 18; ++k) cycle();
    ASSERT_EQ(o->initState, 18u) << logText();
    MC_Power_typ pw{};
    pw.Axis = x;
    pw.Enable = 1;
    for (int k = 0; k < 3000 && !pw.Status && !pw.Error; ++k) {
      MC_Power(&pw);
      cycle();
    }
    ASSERT_TRUE(pw.Status) << pw.ErrorID << ": " << logText();
    zr_drive_set_status_bit(1, static_cast<USINT>(i), 0, 9, TRUE);
    for (int k = 0; k < 100 && reinterpret_cast<uint8_t*>(x)[NC_AX_HOMING_OK] != 1; ++k) cycle();
  }
};

struct ZoneCam {
  float m[6], s[6];
  McCamProfileData cam;
  void points() {
    for (int i = 0; i < 6; ++i) {
      m[i] = 20.0f * static_cast<float>(i);
      s[i] = 3.0f * static_cast<float>(i * i);
    }
  }
  // 0 done, else the error
  template <class Yield>
  uint16_t calculate(Yield yield, const std::atomic<bool>& abandon) {
    MC_KV_CalcCamFromPoints_typ c{};
    c.MasterPositions = addr(m);
    c.SlavePositions = addr(s);
    c.NumberOfPoints = 6;
    c.DataAddress = addr(&cam);
    c.Parameters.Mode = 256;
    c.Execute = 1;
    while (!c.Done && !c.Error && !abandon.load()) {
      MC_KV_CalcCamFromPoints(&c);
      yield();
    }
    const uint16_t e = c.Error ? c.ErrorID : (c.Done ? 0 : 1);
    c.Execute = 0;
    MC_KV_CalcCamFromPoints(&c);
    return e;
  }
};

TEST_F(CamCutterThreads, TwoKnivesAndACompensationOneCalculationAtATime) {
  boot(3, Library::Linked, {}, &Init, &exitMCLibrary);
  if (HasFatalFailure()) return;
  for (unsigned i = 1; i <= 3; ++i) {
    ready(i);
    if (HasFatalFailure()) return;
  }
  for (unsigned i = 2; i <= 3; ++i) {  // knife drums in increments, a pitch of 360
    MC_OBJ* k = mc_obj_of(axis(i));
    k->factor = 1;
    k->invFactor = 1.0f;
    k->invFactorD = 1.0;
    k->halfInvFactor = 0.5f;
    k->period = 360;
  }
  std::atomic<bool> abandon{false};
  ZoneCam reference;
  std::memset(&reference.cam, 0, sizeof reference.cam);
  reference.points();
  ASSERT_EQ(reference.calculate([] {}, abandon), 0u);

  std::atomic<int> done_threads{0}, rounds{0}, wrong_cams{0}, errors{0}, last_error{0}, overlaps{0}, comps{0};
  std::atomic<int> progress{0};  // steps done: calculations, activations, ends of rounds
  std::atomic<int> where[2] = {{0}, {0}};  // each knife's state and phase, for a report
  auto knife = [&](ORV10AXIS_typ* slave, int id) {
    static thread_local ZoneCam zc;
    zc.points();
    MC_KV_CrossCutterControl_typ fb{};
    fb.Slave = slave;
    fb.MasterParID = 111;  // a position of the knife's own drive: no transfer
    fb.SyncSlaveLength = 90.0f;
    fb.CutLength = 1000.0f;
    fb.KnifeRadius = 100.0f;
    fb.KnifeCount = 2;
    fb.CutOn = 1;
    for (int r = 0; r < kRounds && !abandon.load(); ++r) {
      std::memset(&zc.cam, 0, sizeof zc.cam);
      where[id] = 1000;
      const uint16_t e = zc.calculate([] { std::this_thread::yield(); }, abandon);
      ++progress;
      if (e) {
        ++errors;
        last_error = e;
      } else if (std::memcmp(&zc.cam, &reference.cam, sizeof zc.cam) != 0) {
        ++wrong_cams;
      }
      fb.Enable = 1;
      while (!abandon.load() && !fb.Active && !fb.Error && !fb.CommandAborted) {
        MC_KV_CrossCutterControl(&fb);
        where[id] = 2000 + fb.State;
        std::this_thread::yield();
      }
      ++progress;
      if (fb.Error || fb.CommandAborted) {
        ++errors;
        last_error = fb.ErrorID ? fb.ErrorID : 1;
      }
      fb.Enable = 0;
      while (!abandon.load() && (fb.Busy || fb.Active || fb.Error || fb.CommandAborted)) {
        MC_KV_CrossCutterControl(&fb);
        where[id] = 3000 + fb.State;
        std::this_thread::yield();
      }
      ++progress;
      if (!fb.Busy && !fb.Active) ++rounds;
    }
    ++done_threads;
  };
  MC_OBJ* o1 = mc_obj_of(axis(1));
  MC_LOCK_PAIR* sema = &o1->pMcMod->mechCompSema;
  auto holds = [&](uint8_t ticket) {
    return __atomic_load_n(&sema->lock, __ATOMIC_ACQUIRE) != 0 && __atomic_load_n(&sema->ticket, __ATOMIC_ACQUIRE) == ticket;
  };
  auto compensation = [&] {
    static float pos[8], val[8];
    for (int i = 0; i < 8; ++i) {
      pos[i] = 10.0f * static_cast<float>(i);
      val[i] = 0.001f * static_cast<float>(i * (7 - i));
    }
    static thread_local MC_KV_MechPosDeviationComp_typ fb;
    std::memset(&fb, 0, sizeof fb);
    fb.Axis = axis(1);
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
      if (fb.Error) {
        ++errors;
        last_error = fb.ErrorID;
      } else if (fb.Info.CalculationDone) {
        ++comps;
      }
      ++progress;
      ++r;
      fb.Enable = 0;
      MC_KV_MechPosDeviationComp(&fb);
      std::this_thread::yield();
    }
    ++done_threads;
  };
  std::thread a(knife, axis(2), 0), b(knife, axis(3), 1), c(compensation);
  // The task cycles while the threads work; it lets them run between its cycles (under
  // an emulator a cycle is far faster than a thread's turn), and gives up only after
  // 4,000,000 cycles in which no thread got on.
  for (int i = 0, seen = 0; i < 4000000 && done_threads.load() < 3; ++i) {
    if (progress.load() != seen) seen = progress.load(), i = 0;
    cycle();
    std::this_thread::yield();
    for (unsigned k = 2; k <= 3; ++k) {  // the read areas rotate as the frames' unpacking stores them
      MC_CYC_SECTION& cyc = mc_obj_of(axis(k))->pMcMod->cyc;
      orv_atomic_release_u8(&cyc.counterReceived, orv_atomic_acquire_u8(&cyc.counterSent));
    }
  }
  const bool finished = done_threads.load() == 3;
  abandon = true;
  a.join();
  b.join();
  c.join();
  ASSERT_TRUE(finished) << rounds.load() << " " << comps.load() << ", knives at " << where[0].load() << " and "
                        << where[1].load() << ": " << logText();
  for (int i = 0; i < 10; ++i) cycle();
  EXPECT_EQ(errors.load(), 0) << last_error.load();
  EXPECT_EQ(rounds.load(), 2 * kRounds);
  EXPECT_EQ(comps.load(), kRounds);
  EXPECT_EQ(wrong_cams.load(), 0) << "a calculation ran alone in the workspace";
  EXPECT_EQ(overlaps.load(), 0) << "the compensation worked only under its semaphore";
  EXPECT_EQ(sema->lock, 0u);
  for (unsigned k = 1; k <= 3; ++k) {
    MC_OBJ* o = mc_obj_of(axis(k));
    EXPECT_EQ(o->objLock, 0u) << k;
    EXPECT_EQ(o->parListLock.lock, 0u) << k;
  }
}

}  // namespace
