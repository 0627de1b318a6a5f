// Recipe audit events: the record each kind delivers, the pool they come from and
// return to, and events taken on two threads while the event thread delivers and
// disposes them.
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/KsRecipe/RecipeAuditEvent.hpp"
#include "com_access.hpp"
#include "recipe_fixture.hpp"

namespace recipetest {
namespace {

// The record as key=value lines in order ("act" as a number).
struct Record : kest::ISerializer {
  std::vector<std::string> lines;
  // The text comes with its length, which is used here instead of relying on a terminator.
  void writeString(const char* k, const char* t, uint32_t n) override { lines.push_back(std::string(k) + "=" + std::string(t, n)); }
  void writeText(const char* k, const char* t, uint32_t n, char) override { writeString(k, t, n); }
  void writeInt(const char* k, int32_t v) override { lines.push_back(std::string(k) + "=" + std::to_string(v)); }
  void writeUint(const char* k, uint32_t v) override { lines.push_back(std::string(k) + "=" + std::to_string(v)); }
  // For this and the other kinds without a value only the key is kept. An audit event is not
  // expected to write them, but if one did, the extra line would make the comparison fail.
  void writeDouble(const char* k, double) override { lines.push_back(k); }
  void writeBool(const char* k, bool) override { lines.push_back(k); }
  void writeQuantity(const char* k, double, const char*, uint32_t) override { lines.push_back(k); }
  void writeTime(const char* k, uint32_t, uint32_t, uint32_t, uint32_t) override { lines.push_back(k); }
};

V data(RecipeAuditEvent& e) {
  Record r;
  e.getEventData(r);
  return r.lines;
}

TEST(Audit, EachKindDeliversItsRecord) {
  resetPlatform();
  auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
  Tavik::Pointer<kest::IRegistry> registry;
  factory->create(registry, "Line1.Recipe", 1);

  RecipeAuditEvent* rename = RecipeAuditEvent::create(RecipeAuditKind::Rename, "old", "new", "RECIPES", "anna");
  ASSERT_NE(rename, nullptr);
  // The registry is set by hand because this event is never posted; its name becomes the "map"
  // line. The Delete event below has none and delivers an empty "map=".
  rename->registry = registry;
  EXPECT_TRUE(rename->isOfType(0x4090F030u));
  EXPECT_FALSE(rename->isOfType(0x4090F021u));
  EXPECT_EQ(data(*rename), V({"desc=Recipe", "op=anna", "map=Line1.Recipe", "msg=Rename", "act=3", "old=old",
                              "new=new", "dev=RECIPES"}));
  rename->dispose();
  // The event's memory stays with the pool, so it can still be read here as long as nothing has
  // taken it again. Its strings and registry must be cleared, or a pooled event would go on
  // holding the registry.
  EXPECT_TRUE(rename->file.empty() && rename->newName.empty() && !rename->registry);

  RecipeAuditEvent* del = RecipeAuditEvent::create(RecipeAuditKind::Delete, "r.csv", "", "");
  EXPECT_EQ(data(*del), V({"desc=Recipe", "op=", "map=", "msg=Delete", "act=4", "file=r.csv"}));
  // A kind outside the known ones drops the "msg" and "act" lines and keeps the rest, the file
  // included.
  del->kind = static_cast<RecipeAuditKind::Enum>(7);
  EXPECT_EQ(data(*del), V({"desc=Recipe", "op=", "map=", "file=r.csv"}));
  del->dispose();
}

TEST(Audit, ThePoolGrowsByABlockOfTenWhenItsThirtyTwoAreInFlight) {
  RecipeAuditEvent::Pool& pool = RecipeAuditEvent::pool();
  // This depends on the tests before it: the one above never has more than one event out at a
  // time, so it does not grow the pool.
  ASSERT_EQ(pool.blockCount(), 0u) << "the pool is the library's: nothing may have grown it before";
  auto takeAll = [](unsigned n) {
    std::vector<RecipeAuditEvent*> taken;
    for (unsigned i = 0; i < n; ++i) taken.push_back(RecipeAuditEvent::create(RecipeAuditKind::Save, "f", "d", ""));
    return taken;
  };
  std::vector<RecipeAuditEvent*> inFlight = takeAll(32);
  // A set drops repeated addresses, so a size of 32 means that no event was handed out twice.
  EXPECT_EQ(std::set<RecipeAuditEvent*>(inFlight.begin(), inFlight.end()).size(), 32u);
  EXPECT_EQ(pool.blockCount(), 1u);
  EXPECT_LE(pool.lastBlockCounter(), 10u);
  for (RecipeAuditEvent* e : inFlight) e->dispose();
  // At most 32 + 10 = 42 events exist now. Had the disposed ones not come back, only 10 would be
  // left for these 32 and the block count would rise.
  inFlight = takeAll(32);  // disposed events come back: no further block
  EXPECT_EQ(pool.blockCount(), 1u);
  for (RecipeAuditEvent* e : inFlight) e->dispose();
}

// Events from two threads, delivered and disposed on the event thread: each one
// arrives once, and no event is handed out while it is still in flight.
TEST(Audit, EventsTakenOnTwoThreadsAreNeitherLostNorHandedOutTwice) {
  resetPlatform();
  auto events = zrtest::findAs<kest::IEventService>("kest.Com.Event");
  ASSERT_TRUE(events);
  struct Subscriber : kest::IEventSubscriber {
    std::mutex lock;
    std::set<kest::Event*> inFlight;
    std::atomic<int> delivered{0}, twice{0};
    void taken(kest::Event* e) {
      // The set is shared by both producers, which insert, and the event thread, which erases.
      std::lock_guard<std::mutex> g(lock);
      // The insert fails when the address is still in the set, meaning the pool gave out an event
      // whose delivery has not happened yet.
      if (!inFlight.insert(e).second) twice++;
    }
    void executeEvent(kest::Event& e) override {
      if (!e.isOfType(0x4090F030u)) return;
      std::lock_guard<std::mutex> g(lock);
      // The address leaves the set during delivery, before the event is disposed. A producer that
      // gets the same event again afterwards therefore inserts it as new.
      inFlight.erase(&e);
      delivered++;
    }
  } subscriber;
  ASSERT_EQ(events->subscribe(&subscriber), 0);
  zr_com_set_threaded(TRUE);
  constexpr int kPerThread = 2000;
  std::atomic<int> refused{0};
  auto producer = [&](const char* file) {
    for (int i = 0; i < kPerThread; ++i) {
      RecipeAuditEvent* e = RecipeAuditEvent::create(RecipeAuditKind::Save, file, "RECIPES", "op");
      if (e == nullptr) {
        refused++;
        continue;
      }
      // Noting the event must come before the post. Once posted it may be delivered at any moment,
      // and an erase that ran before the insert would leave a stale address, later counted as
      // handed out twice.
      subscriber.taken(e);
      if (events->post(e, Tavik::Pointer<kest::IRegistry>()) < 0) refused++;
    }
  };
  std::thread a(producer, "a.csv"), b(producer, "b.csv");
  // Both producers must have finished before the wait, since the queue can also be idle for a
  // moment between two posts.
  a.join();
  b.join();
  EXPECT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(subscriber.twice.load(), 0);
  // Two threads with 2000 events each make 4000 deliveries; fewer would mean lost events.
  EXPECT_EQ(subscriber.delivered.load(), 2 * kPerThread);
  EXPECT_TRUE(subscriber.inFlight.empty());
  // The subscriber is a local object, so it has to be taken off the service before the test
  // returns. The checks since the subscription are EXPECTs, so this line is reached even when one
  // fails.
  events->unsubscribe(&subscriber);
}

}  // namespace
}  // namespace recipetest
