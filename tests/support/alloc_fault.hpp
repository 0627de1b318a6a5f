// Out-of-memory injection for test programs: a program that links alloc_fault.cpp has
// its global operator new replaced by one that counts allocations and, while armed,
// throws std::bad_alloc on the k-th. `sweepAllocations` runs an operation once to count
// its allocations, then once per allocation with exactly that one failing.
#pragma once
#include <cstdint>

namespace zrtest::alloc {

// From now on the k-th allocation throws std::bad_alloc (once); 0 disarms.
void failAt(uint32_t k);
// Allocations made since the program started (the armed one included).
uint32_t count();
// Whether the armed allocation was reached since the last failAt.
bool fired();

struct Run {
  uint32_t k;  // the allocation that failed (1 the first); 0: the plain run
  bool fired;  // whether it was reached
  int32_t status;
};

// `operate()` answers a status; it runs once plain (k = 0), then with each of the
// allocations the plain run made failing, every run handed to `check`. `prepare()` sets
// the state up before each run. Answers the number of allocations of the plain run.
template <class Prepare, class Operate, class Check>
uint32_t sweepAllocations(Prepare prepare, Operate operate, Check check) {
  prepare();
  const uint32_t before = count();
  const int32_t plain = operate();
  const uint32_t n = count() - before;
  check(Run{0, false, plain});
  for (uint32_t k = 1; k <= n; ++k) {
    prepare();
    failAt(k);
    const int32_t status = operate();
    const bool hit = fired();
    failAt(0);
    check(Run{k, hit, status});
  }
  return n;
}

}  // namespace zrtest::alloc
