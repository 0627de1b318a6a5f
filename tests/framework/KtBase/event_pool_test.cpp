// The pop queue and the event pool: the queue's one parked node, the pool's counts
// and growth in blocks, and races of several producers and consumers (no element
// lost, none handed out twice).
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>
#include "kest/EventPool.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/Service.hpp"
#include "zr/sim/com.h"
#include "kest/PopQueue.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/heap.h"
#include "zr/sim/reset.h"

namespace {
struct Item : kest::BaseNode {
  std::atomic<int> inUse{0};
  int payload = 0;
};
using Pool32 = kest::EventPool<Item, 32, 10>;

// An event type that gives itself back to its pool (its link follows the virtual table).
class ChangeEvent : public kest::Event {
 public:
  void dispose() override;
  bool isOfType(unsigned long type) override { return type == 0x4090F020ul; }
  int value = 0;
};
kest::EventPool<ChangeEvent, 4, 2>& changePool() {
  static kest::EventPool<ChangeEvent, 4, 2> pool;
  return pool;
}
void ChangeEvent::dispose() { changePool().push(this); }
}  // namespace

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

TEST_F(PoolTest, QueueKeepsOneNode) {
  kest::BaseNode a, b;
  kest::PopQueue q(a);
  EXPECT_EQ(q.count(), 0);
  EXPECT_EQ(q.pop(), nullptr);
  q.push(b);
  EXPECT_EQ(q.count(), 1);
  EXPECT_EQ(q.pop(), &a);
  EXPECT_EQ(q.count(), 0);
  EXPECT_EQ(q.pop(), nullptr);  // b is now first and parked
  q.push(a);
  EXPECT_EQ(q.pop(), &b);
  EXPECT_EQ(q.dispose(), &a);   // teardown takes the parked node too
  EXPECT_EQ(q.count(), 0);
}

TEST_F(PoolTest, QueueCountsNodesAlreadyChainedBehindHead) {
  kest::BaseNode a, b, c;
  a.next = &b;
  b.next = &c;
  kest::PopQueue q(a);
  EXPECT_EQ(q.count(), 2);
  EXPECT_EQ(q.pop(), &a);
  EXPECT_EQ(q.pop(), &b);
  EXPECT_EQ(q.pop(), nullptr);
}

TEST_F(PoolTest, BuiltInElementsThenBlocks) {
  Pool32 pool;
  std::set<Item*> seen;
  for (int i = 0; i < 31; ++i) seen.insert(pool.get());
  EXPECT_EQ(seen.size(), 31u);
  EXPECT_EQ(pool.blockCount(), 0u);
  zr_heap_stats before = zr_heap_get_stats();
  Item* fromBlock = pool.get();
  EXPECT_EQ(pool.blockCount(), 1u);
  EXPECT_EQ(zr_heap_get_stats().allocs - before.allocs, 1u);
  EXPECT_EQ(seen.count(fromBlock), 0u);
  // One element back: the next get takes the queue's first node (the array's last
  // element, parked until now) and leaves the returned one parked.
  Item* back = *seen.begin();
  pool.push(back);
  Item* parked = pool.get();
  EXPECT_EQ(seen.count(parked), 0u);
  EXPECT_NE(parked, fromBlock);
  EXPECT_EQ(pool.queuedCount(), 0);
  // The rest of the block is handed out without another allocation.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(pool.owns(pool.get()));
  EXPECT_EQ(pool.blockCount(), 1u);
  EXPECT_EQ(zr_heap_get_stats().allocs - before.allocs, 1u);
  pool.get();
  EXPECT_EQ(pool.blockCount(), 2u);
  EXPECT_EQ(pool.elementCount(), 32u + 10u + 1u);
}

TEST_F(PoolTest, FullBlockCounterRunsOnButOnlyBlockElementsAreHandedOut) {
  kest::EventPool<Item, 1, 2> pool;  // nothing from the array: its one node stays parked
  Item* a = pool.get();
  Item* b = pool.get();
  EXPECT_EQ(pool.blockCount(), 1u);
  EXPECT_EQ(pool.lastBlockCounter(), 2u);
  Item* c = pool.get();  // the full block's counter rose once more, then a new block
  EXPECT_EQ(pool.blockCount(), 2u);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_EQ(pool.elementCount(), 1u + 2u + 1u);
}

TEST_F(PoolTest, EventsGiveThemselvesBack) {
  kest::EventPool<ChangeEvent, 4, 2>& pool = changePool();
  std::set<ChangeEvent*> seen;
  std::vector<ChangeEvent*> held;
  for (int i = 0; i < 6; ++i) {  // three from the array, then a block of two, then another
    ChangeEvent* e = pool.get();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isOfType(0x4090F020ul));
    e->value = i;
    EXPECT_TRUE(seen.insert(e).second);
    held.push_back(e);
  }
  EXPECT_EQ(pool.blockCount(), 2u);
  for (ChangeEvent* e : held) e->dispose();
  // All come back through the queue, each once, values intact.
  std::set<ChangeEvent*> again;
  for (int i = 0; i < 6; ++i) {
    ChangeEvent* e = pool.get();
    EXPECT_TRUE(seen.count(e) == 1 || pool.owns(e));
    EXPECT_TRUE(again.insert(e).second);
  }
  EXPECT_EQ(pool.blockCount(), 2u);  // no growth: the freed events were enough
  for (ChangeEvent* e : again) e->dispose();
}

TEST_F(PoolTest, HeapRefusalGivesNullAndPoolStaysUsable) {
  kest::EventPool<Item, 1, 4> pool;
  zr_fault_arm("heap.alloc", 1);
  EXPECT_EQ(pool.get(), nullptr);
  Item* e = pool.get();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(pool.blockCount(), 1u);
}

TEST_F(PoolTest, ConcurrentGetsOnExhaustedPoolAddOneBlock) {
  for (int round = 0; round < 50; ++round) {
    kest::EventPool<Item, 1, 16> pool;
    std::atomic<int> go{0};
    Item* got[2] = {};
    std::thread t[2];
    for (int i = 0; i < 2; ++i)
      t[i] = std::thread([&, i] {
        while (go.load() == 0) {
        }
        got[i] = pool.get();
      });
    go = 1;
    for (auto& x : t) x.join();
    EXPECT_EQ(pool.blockCount(), 1u);
    EXPECT_NE(got[0], got[1]);
  }
}

// Several producer threads take and give back elements; no element is ever held by
// two threads at once, and at the end every element is back in the queue once.
TEST_F(PoolTest, ThreadedProducersLoseNothingAndNeverShareAnElement) {
  Pool32 pool;
  constexpr int kThreads = 6, kRounds = 20000, kHold = 7;
  std::atomic<int> doubleHandOut{0}, nulls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      Item* held[kHold];
      for (int r = 0; r < kRounds; ++r) {
        int n = 1 + (r + t) % kHold;
        for (int i = 0; i < n; ++i) {
          held[i] = pool.get();
          if (held[i] == nullptr) { ++nulls; n = i; break; }
          if (held[i]->inUse.exchange(1) != 0) ++doubleHandOut;
          held[i]->payload = t;
        }
        for (int i = 0; i < n; ++i) {
          if (held[i]->payload != t) ++doubleHandOut;
          held[i]->inUse.store(0);
          pool.push(held[i]);
        }
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(doubleHandOut.load(), 0);
  EXPECT_EQ(nulls.load(), 0);
  // Quiescent: every managed element but the parked one can be popped, each once.
  EXPECT_EQ(static_cast<unsigned>(pool.queuedCount()) + 1u, pool.elementCount());
  std::set<Item*> drained;
  int popped = pool.queuedCount();
  for (int i = 0; i < popped; ++i) {
    Item* e = pool.get();
    ASSERT_TRUE(pool.owns(e));
    EXPECT_TRUE(drained.insert(e).second);
  }
  EXPECT_EQ(pool.queuedCount(), 0);
}

// The queue itself with several producers and several consumers at once.
TEST_F(PoolTest, ThreadedQueuePushAndPop) {
  constexpr int kProducers = 4, kConsumers = 3, kPerProducer = 20000;
  std::vector<Item> nodes(kProducers * kPerProducer + 1);
  kest::PopQueue q(nodes.back());
  std::atomic<int> producersDone{0};
  std::vector<std::vector<Item*>> taken(kConsumers);
  std::vector<std::thread> threads;
  for (int p = 0; p < kProducers; ++p)
    threads.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i) q.push(nodes[p * kPerProducer + i]);
      ++producersDone;
    });
  for (int c = 0; c < kConsumers; ++c)
    threads.emplace_back([&, c] {
      for (;;) {
        kest::BaseNode* n = q.pop();
        if (n != nullptr) taken[c].push_back(static_cast<Item*>(n));
        else if (producersDone.load() == kProducers && q.count() == 0) break;
      }
    });
  for (auto& th : threads) th.join();
  std::set<Item*> all;
  size_t total = 0;
  for (auto& v : taken) {
    total += v.size();
    all.insert(v.begin(), v.end());
  }
  EXPECT_EQ(total, all.size());                      // nothing taken twice
  EXPECT_EQ(total, static_cast<size_t>(kProducers * kPerProducer));  // all but the parked one
  EXPECT_EQ(q.count(), 0);
}

// The contexts of the system at once, in the communication service's threaded mode:
// several producer threads take events from one pool and post them; the event context
// delivers them and gives them back through dispose. No event is handed out twice and
// every one comes back.
namespace {
class PostedEvent : public kest::Event {
 public:
  void dispose() override;
  bool isOfType(unsigned long type) override { return type == 0x4090F021ul; }
  std::atomic<int> inUse{0};
};
kest::EventPool<PostedEvent, 32, 10>& postedPool() {
  static kest::EventPool<PostedEvent, 32, 10> pool;
  return pool;
}
std::atomic<int> g_doubleHandOut{0};
std::atomic<int> g_delivered{0};
void PostedEvent::dispose() {
  if (inUse.exchange(0) != 1) ++g_doubleHandOut;
  ++g_delivered;
  postedPool().push(this);
}
}  // namespace

TEST_F(PoolTest, ThreadedModeProducersAndEventDeliveryShareThePool) {
  g_delivered = 0;
  Tavik::Pointer<KV::IAbstractService> found;
  kest::kestCom::tryGetSafe()->findService(found, "kest.Com.Event", KV::kServiceKind);
  Tavik::Pointer<kest::IEventService> events = kest::serviceCast<kest::IEventService>(found);
  ASSERT_TRUE(events);
  kest::EventPool<PostedEvent, 32, 10>& pool = postedPool();
  const unsigned before = pool.elementCount();
  zr_com_set_threaded(TRUE);
  // Some posts are refused: those producers give their event back themselves, while the
  // event context gives back the delivered ones.
  zr_fault_arm("event.post", 2000);
  constexpr int kThreads = 4, kPerThread = 5000;
  std::atomic<int> posted{0}, refused{0}, nulls{0};
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) {
        PostedEvent* e = pool.get();
        if (e == nullptr) { ++nulls; continue; }
        if (e->inUse.exchange(1) != 0) ++g_doubleHandOut;
        if (events->post(e, Tavik::Pointer<kest::IRegistry>()) < 0) {
          ++refused;
          e->inUse.store(0);
          pool.push(e);
        } else {
          ++posted;
        }
      }
    });
  for (auto& p : producers) p.join();
  EXPECT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  EXPECT_EQ(nulls.load(), 0);
  EXPECT_EQ(refused.load(), 2000);
  EXPECT_EQ(g_doubleHandOut.load(), 0);
  EXPECT_EQ(g_delivered.load(), posted.load());
  EXPECT_GE(pool.elementCount(), before);
  EXPECT_EQ(static_cast<unsigned>(pool.queuedCount()) + 1u, pool.elementCount());
}
