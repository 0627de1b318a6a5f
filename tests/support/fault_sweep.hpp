// Fault sweeps: an operation is run once to count the fault checks it passes, then once
// for every one of those checks with exactly that check failing, each time followed by
// a retry without faults. The test's `check` sees every run and asserts what must hold:
// the plain run and every retry succeed completely; a faulted run reports a failure (or,
// where the operation rides out that fault, succeeds) and leaves nothing half-written.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include "zr/sim/fault.h"

namespace zrtest {

struct FaultRun {
  uint32_t k;         // the check that failed (1 the first); 0: the plain run
  std::string point;  // the point whose check failed ("" when none did)
  int32_t status;     // what the operation answered
  bool retry;         // the run without faults after a faulted one
};

inline std::string describe(const FaultRun& r) {
  return r.k == 0 ? std::string("plain run")
                  : "check " + std::to_string(r.k) + " (" + r.point + ")" + (r.retry ? ", retried" : "");
}

// `prepare()` sets up the state before each run, `operate()` runs the operation and
// answers its status, `check(const FaultRun&)` asserts on it. Returns the number of
// checks the plain run passed (each was failed once).
template <class Prepare, class Operate, class Check>
uint32_t sweepFaults(Prepare prepare, Operate operate, Check check) {
  prepare();
  const uint32_t before = zr_fault_checks_all();
  const int32_t plain = operate();
  const uint32_t checks = zr_fault_checks_all() - before;
  check(FaultRun{0, "", plain, false});
  for (uint32_t k = 1; k <= checks; ++k) {
    prepare();
    zr_fault_arm_nth(k);
    const int32_t faulted = operate();
    zr_fault_arm_nth(0);
    const std::string point = zr_fault_fired();
    check(FaultRun{k, point, faulted, false});
    check(FaultRun{k, point, operate(), true});
  }
  return checks;
}

}  // namespace zrtest
