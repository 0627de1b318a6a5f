// The cam-coupling threads tests' rig: one booted drive with the library bound
// (McFixture), its axis X1 initialised, powered and homed for blocks that couple it to
// itself; a block driven by an application thread through its Enable, held until both
// threads have ended and released; and the NC manager's cyclic task run while the
// threads work, with the drive blocks' creations (777) that reach the drive counted per
// instance.
#pragma once
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <thread>
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/orv_atomic.h"

namespace mctest {

// What the blocks of a threads test ended with: Active, CommandAborted, the refusal of a
// slave already coupled (29207, 29238), another error (the last error kept).
struct CamThreadsOutcome {
  std::atomic<int> active{0}, aborted{0}, refused{0}, other{0}, last_error{0};
};

// One application thread's block `b`, called by `call`: Enable until Active, an error or
// CommandAborted (counted in `out`, then `done` advanced); called on until both threads
// have ended and `wait_for` is set; then Enable FALSE until it is neither Busy nor Active,
// a last call, `released` set and `done` advanced again. `abandon` ends every wait.
template <class B, class F>
void driveBlock(B& b, F call, const std::atomic<bool>& abandon, std::atomic<int>& done, CamThreadsOutcome& out,
                const std::atomic<bool>& wait_for, std::atomic<bool>& released) {
  b.Enable = 1;
  while (!abandon.load() && !b.Active && !b.Error && !b.CommandAborted) {
    call(&b);
    std::this_thread::yield();
  }
  if (b.Active) ++out.active;
  if (b.CommandAborted) ++out.aborted;
  if (b.Error) {
    if (b.ErrorID == 29207 || b.ErrorID == 29238) ++out.refused;
    else ++out.other;
    out.last_error = b.ErrorID;
  }
  ++done;
  while (!abandon.load() && (done.load() < 2 || !wait_for.load())) {
    call(&b);
    std::this_thread::yield();
  }
  b.Enable = 0;
  for (int i = 0; i < 100000 && !abandon.load() && (b.Busy || b.Active); ++i) {
    call(&b);
    std::this_thread::yield();
  }
  call(&b);
  released = true;
  ++done;
}

class CamThreadsRig : public McFixture {
 protected:
  // Boots the library on one drive and makes X1 ready: initialised, powered, homed.
  void readyX1() {
    boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    o = mc_obj_of(x1);
    readyAxis1(x1, o, &MC_Power);
  }
  // The task cycles until `done` reaches `until`; it lets the threads run between its
  // cycles (under an emulator a cycle is far faster than a thread's turn), echoes the
  // frame counter as the frame's unpacking stores it, counts each 777 that reaches the
  // drive in `created` by its value, and gives up only after 4,000,000 cycles in which
  // no thread got on. True when `done` reached `until`.
  bool cycleCountingCreations(const std::atomic<int>& done, int until, std::map<uint32_t, int>& created) {
    MC_CYC_SECTION& cyc = o->pMcMod->cyc;
    for (int i = 0, seen = 0; i < 4000000 && done.load() < until; ++i) {
      if (done.load() != seen) seen = done.load(), i = 0;
      cycle();
      std::this_thread::yield();
      orv_atomic_release_u8(&cyc.counterReceived, cyc.counterSent);
      for (const ZR_DRIVE_LOG& r : requests(1))
        if (r.service == 1 && r.par_id == 777) ++created[static_cast<uint32_t>(r.data[0] | r.data[1] << 8)];
      zr_drive_log_clear(1, 1);
    }
    return done.load() == until;
  }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
};

}  // namespace mctest
