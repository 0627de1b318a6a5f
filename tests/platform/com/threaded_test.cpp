// Threaded mode: the background context and event delivery on host threads while
// several producer threads post jobs and events and register services. Checks that
// every job ends exactly once, no job runs concurrently with another background job,
// every event is delivered, finished and disposed once, and the live-object set stays
// consistent. (Host threads, not simulated time: the test waits for the queues to
// drain with zr_com_wait_idle, it never sleeps.)
#include <atomic>
#include <thread>
#include <vector>
#include "kest/platform/IEventService.hpp"
#include "support.hpp"

using namespace comtest;

namespace {

std::atomic<int> g_inside{0};
std::atomic<int> g_overlap{0};
std::atomic<int> g_done{0};
std::atomic<int> g_destroyed{0};

class CountingJob : public kest::IFunction {
 public:
  explicit CountingJob(int repeats) : repeats_(repeats) {}
  ~CountingJob() override { ++g_destroyed; }
  int32_t execute() override {
    if (g_inside.fetch_add(1) != 0) ++g_overlap;
    int32_t st = repeats_-- > 0 ? static_cast<int32_t>(0x4000FFFFu) : 0;
    g_inside.fetch_sub(1);
    return st;
  }

 private:
  int repeats_;
};

class CountingResult : public kest::IAsyncResult {
 public:
  bool started() override { ++starts; return true; }
  bool failed(int32_t) override { ++ends; return true; }
  bool completed() override { ++ends; return true; }
  bool aborted() override { ++aborts; return true; }
  std::atomic<int> starts{0}, ends{0}, aborts{0};
};

class PoolEvent : public kest::Event {
 public:
  void dispose() override { ++disposed; }
  bool isOfType(unsigned long) override { return false; }
  bool finish() override { ++finished; return true; }
  std::atomic<int> finished{0}, disposed{0};
};

class CountingSubscriber : public kest::IEventSubscriber {
 public:
  void executeEvent(kest::Event&) override { ++seen; }
  std::atomic<int> seen{0};
};

}  // namespace

class ComThreaded : public ComFixture {};

TEST_F(ComThreaded, ProducersPostingJobsAndEventsLoseNothingAndRunEachJobAlone) {
  g_inside = g_overlap = g_done = g_destroyed = 0;
  constexpr int kThreads = 4, kJobs = 200;
  auto events = findAs<kest::IEventService>("kest.Com.Event");
  CountingSubscriber sub;
  events->subscribe(&sub);
  std::vector<PoolEvent> pool(kThreads * kJobs);
  CountingResult result;
  zr_com_set_threaded(TRUE);
  ASSERT_TRUE(zr_com_is_threaded());
  EXPECT_EQ(zr_com_pump_background(), 0u) << "pumps do nothing in threaded mode";
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      TestService svc("kest.Test.Thread" + std::to_string(t));
      const uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(static_cast<kest::IService*>(&svc)));
      for (int i = 0; i < kJobs; ++i) {
        ASSERT_EQ(com()->post(new CountingJob(i % 3), &result, 1, 0), 0);
        ASSERT_EQ(events->post(&pool[t * kJobs + i], nullptr), 0);
        if (i % 20 == 0) {
          ASSERT_EQ(com()->registerService(&svc, nullptr), 0);
          EXPECT_TRUE(zr_com_is_live_object(word));
          ASSERT_EQ(com()->unregisterService(&svc), 0);
          EXPECT_FALSE(zr_com_is_live_object(word));
        }
      }
    });
  }
  for (auto& p : producers) p.join();
  ASSERT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  EXPECT_FALSE(zr_com_is_threaded());
  EXPECT_EQ(g_overlap.load(), 0);
  EXPECT_EQ(g_destroyed.load(), kThreads * kJobs);
  EXPECT_EQ(result.starts.load(), kThreads * kJobs);
  EXPECT_EQ(result.ends.load(), kThreads * kJobs);
  EXPECT_EQ(result.aborts.load(), 0);
  EXPECT_EQ(sub.seen.load(), kThreads * kJobs);
  for (auto& e : pool) {
    ASSERT_EQ(e.finished.load(), 1);
    ASSERT_EQ(e.disposed.load(), 1);
  }
  events->unsubscribe(&sub);
}

TEST_F(ComThreaded, UnsubscribeWaitsForADeliveryInProgress) {
  auto events = findAs<kest::IEventService>("kest.Com.Event");
  struct Slow : kest::IEventSubscriber {
    std::atomic<bool> inside{false}, release{false};
    std::atomic<int> after{0};
    void executeEvent(kest::Event&) override {
      inside = true;
      while (!release) std::this_thread::yield();
      inside = false;
    }
  } slow;
  PoolEvent e;
  events->subscribe(&slow);
  zr_com_set_threaded(TRUE);
  events->post(&e, nullptr);
  while (!slow.inside) std::this_thread::yield();
  std::atomic<bool> unsubscribed{false};
  std::thread t([&] {
    events->unsubscribe(&slow);
    unsubscribed = true;
  });
  // unsubscribe cannot finish while the delivery runs
  for (int i = 0; i < 1000; ++i) {
    EXPECT_FALSE(unsubscribed.load());
    std::this_thread::yield();
  }
  slow.release = true;
  t.join();
  EXPECT_TRUE(unsubscribed.load());
  EXPECT_FALSE(slow.inside.load());
  ASSERT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  EXPECT_EQ(e.disposed.load(), 1);
}
