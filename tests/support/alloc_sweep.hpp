// The boundary rule of a service call, checked over an allocation sweep (alloc_fault.hpp):
// a run whose failed allocation was reached answers a refusal, leaves what the platform
// holds as it was before the call, and a retry without the fault succeeds; a run that
// rode the failure out succeeds; every run ends with what the plain run left.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <string>
#include "alloc_fault.hpp"

namespace zrtest::alloc {

struct SweepCheck {
  std::function<std::string()> held;              // what the call could change
  std::function<bool(int32_t)> refusal;           // whether a status is the call's refusal
  std::function<void()> beforeRetry = nullptr;    // what a retry needs again (a refused call that ended its handle)
  std::function<void()> undo = nullptr;           // after a successful call, outside the swept run
  std::function<std::string()> settle = nullptr;  // the end state to compare (default: held)
};

// Answers the number of refused runs (none when the call allocates nothing).
template <class Prepare, class Operate>
uint32_t sweepRefusals(Prepare prepare, Operate operate, const SweepCheck& c) {
  std::string before, plainEnd;
  uint32_t refused = 0;
  const uint32_t n = sweepAllocations(
      [&] {
        prepare();
        before = c.held();
      },
      operate,
      [&](const Run& r) {
        SCOPED_TRACE("allocation " + std::to_string(r.k));
        if (r.k == 0 || !r.fired || r.status == 0) {
          EXPECT_EQ(0, r.status);
          if (r.status == 0 && c.undo) c.undo();
        } else {
          ++refused;
          EXPECT_TRUE(c.refusal(r.status)) << "status " << r.status;
          EXPECT_EQ(before, c.held());
          if (c.beforeRetry) c.beforeRetry();
          EXPECT_EQ(0, operate()) << "retry without the fault";
          if (c.undo) c.undo();
        }
        const std::string end = c.settle ? c.settle() : c.held();
        if (r.k == 0) plainEnd = end;
        else EXPECT_EQ(plainEnd, end);
      });
  (void)n;
  return refused;
}

}  // namespace zrtest::alloc
