// The library's objects made on first use (LibraryStatic): contexts that use one for the
// first time at once (a task sending an audit event while the background completes a
// login) all get the same object, and the candidates of the others are gone again.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>
#include "kest/user/LibraryEvents.hpp"

using kest::User::LibraryStatic;

namespace {

// One object type per round, so each round sees a first use; counts its live objects.
template <int N>
struct Probe {
  Probe() { live.fetch_add(1); }
  ~Probe() { live.fetch_sub(1); }
  static std::atomic<int> live;
};
template <int N>
std::atomic<int> Probe<N>::live{0};

constexpr int kThreads = 8;

// All threads wait at the start line, then use the object for the first time together.
template <int N>
void firstUseRace() {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<Probe<N>*> got(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      got[t] = &LibraryStatic<Probe<N>>::get();
    });
  while (ready.load() != kThreads) std::this_thread::yield();
  go.store(true);
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], got[0]) << "round " << N << " thread " << t;
  EXPECT_EQ(Probe<N>::live.load(), 1) << "round " << N << ": a candidate left over";
  LibraryStatic<Probe<N>>::destroy();
  EXPECT_EQ(Probe<N>::live.load(), 0) << "round " << N;
}

template <int... N>
void rounds(std::integer_sequence<int, N...>) {
  (firstUseRace<N>(), ...);
}

TEST(LibraryStatic, ContextsUsingItFirstAtOnceShareOneObject) {
  rounds(std::make_integer_sequence<int, 24>());
}

TEST(LibraryStatic, MadeAgainAfterItWasDestroyed) {
  Probe<100>& first = LibraryStatic<Probe<100>>::get();
  EXPECT_EQ(&LibraryStatic<Probe<100>>::get(), &first);
  LibraryStatic<Probe<100>>::destroy();
  EXPECT_EQ(Probe<100>::live.load(), 0);
  LibraryStatic<Probe<100>>::get();
  EXPECT_EQ(Probe<100>::live.load(), 1);
  LibraryStatic<Probe<100>>::destroy();
  EXPECT_EQ(Probe<100>::live.load(), 0);
}

}  // namespace
