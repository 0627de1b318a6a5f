// Change filters: the access of a subscriber to a session's changes by the registry it
// serves, the session's owner and raising registry, the branch flag and, for sessions
// that changed owner, the alarm service's answer; and that a filter never outlives its
// subscription.
#include <gtest/gtest.h>
#include <new>
#include <vector>
#include "kest/Service.hpp"
#include "session/ChangeFilter.hpp"
#include "vigil_fixture.hpp"

using namespace vigiltest;
using kest::KsAlarm::ChangeFilter;
using kest::KsAlarm::SessionChanged;

namespace {

// The receiver behind the filter. It notes each change that got through as kind and session id,
// for example "2#7", and in parallel the access it was granted, so both lists have the same
// length.
struct Seen {
  std::vector<std::string> changes;
  std::vector<uint32_t> access;
  void onSessionChanged(const SessionChanged& c, uint32_t a) {
    changes.push_back(changeText(c.kind, c.finished) + "#" + std::to_string(c.id));
    access.push_back(a);
  }
};

// Stands in for the alarm service and records how it is asked for access. The answer can be set by
// the test, and the remaining methods exist only to satisfy the interface.
class FakeVigil final : public kest::ServiceBase<kest::IVigilService> {
 public:
  FakeVigil() : ServiceBase("kest.Vigil.Service") {}
  uint32_t getAccess(uint32_t id, kest::IRegistry* source, bool branch) override {
    asked.push_back(id);
    askedSource = source;
    askedBranch = branch;
    return answer;
  }
  int32_t createAndSetNew(const char*, kest::IAlarmSession**) override { return 0; }
  int32_t createOrSetExisting(const char*, uint32_t*, kest::IAlarmSession**) override { return 0; }
  int32_t create(const char*, kest::IAlarmBuilder**, kest::IAlarmSession**) override { return 0; }
  int32_t findSessionByName(const char*, kest::IAlarmSession**, uint32_t) override { return 0; }
  int32_t findSessionById(uint32_t, kest::IAlarmSession**, uint32_t) override { return 0; }
  std::vector<uint32_t> asked;
  kest::IRegistry* askedSource = nullptr;
  // Starts as true so that a later false can only come from an actual call.
  bool askedBranch = true;
  uint32_t answer = 3;
};

// Mine and Sibling share the parent Line, while Other has no connection to them. Filters in these
// tests serve Mine, so Sibling and Line are its branch and Other is outside.
class ChangeFilterTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    line = makeRegistry("Line");
    mine = makeRegistry("Mine", line);
    sibling = makeRegistry("Sibling", line);
    other = makeRegistry("Other");
  }
  Registry line, mine, sibling, other;
};

// Each row changes one circumstance. Ownership by the filter's registry gives access 3, with or
// without the branch flag. Having raised the alarm, or sharing a branch with the owner, gives 1.
// Access 0 means the change is not delivered at all. The branch rule needs an owner, so a session
// without one stays invisible.
TEST_F(ChangeFilterTest, AccessFollowsOwnerRaisingRegistryAndBranch) {
  struct Case {
    const char* what;
    Registry* context;
    Registry* owner;
    bool branch;
    uint32_t access;
  } cases[] = {
      {"owned by the filter's registry", nullptr, &mine, false, 3},
      {"owned here also with branch set", nullptr, &mine, true, 3},
      {"raised by the filter's registry", &mine, &other, false, 1},
      {"branch: owned by a sibling", nullptr, &sibling, true, 1},
      {"branch: owned by the parent itself", nullptr, &line, true, 1},
      {"branch: without owner", nullptr, nullptr, true, 0},
      {"branch: owned elsewhere", nullptr, &other, true, 0},
      {"other registries, owner never changed", &other, &sibling, false, 0},
  };
  FakeVigil* service = new FakeVigil();
  // The counted pointer keeps the fake alive over all rounds, while the filters that were bound to
  // it come and go.
  Tavik::Pointer<kest::IVigilService> keep(service);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seen seen;
    ChangeFilter<Seen> filter(seen);
    filter.setRegistry(mine);
    filter.setBranch(c.branch);
    filter.alarmService().assign(service);
    filter.attachTo(eventService());
    auto p = properties(1);
    Ref<AlarmSession> s = AlarmSession::create("Overheat", *p, nullptr, c.context ? *c.context : Registry());
    // The owner is set at most once per session, so none of them counts as having changed owner
    // and the filter has to decide without the service.
    if (c.owner) s->changeOwner(*c.owner);
    s->activate();
    s->acknowledge();
    zr_com_pump_events();
    if (c.access == 0) {
      EXPECT_TRUE(seen.changes.empty());
    } else {
      const std::string id = std::to_string(s->getId());
      // Activation is reported as kind 2 and acknowledgement as kind 4, both with the same access.
      EXPECT_EQ(seen.changes, (std::vector<std::string>{"2#" + id, "4#" + id}));
      EXPECT_EQ(seen.access, (std::vector<uint32_t>{c.access, c.access}));
    }
    filter.detach();
  }
  // The service was bound in every round, yet no question may have reached it.
  EXPECT_TRUE(service->asked.empty());
  keep.reset();
  service->remove();
}

// Moving directly from one owner to another marks the session, and from then on the filter passes
// the decision on to the alarm service.
TEST_F(ChangeFilterTest, SessionThatChangedOwnerIsLeftToTheAlarmService) {
  FakeVigil* service = new FakeVigil();
  Tavik::Pointer<kest::IVigilService> keep(service);
  Seen seen;
  ChangeFilter<Seen> filter(seen);
  filter.setRegistry(mine);
  filter.attachTo(eventService());
  auto p = properties(1);
  Ref<AlarmSession> s = AlarmSession::create("Overheat", *p, nullptr, Registry());
  s->changeOwner(sibling);
  s->changeOwner(other);
  EXPECT_TRUE(s->ownerChanged());
  s->activate();
  zr_com_pump_events();
  EXPECT_TRUE(seen.changes.empty());  // no alarm service bound: no access
  filter.alarmService().assign(service);
  // The answer 1 differs from the fake's default of 3, so the access seen below must have come
  // from this call.
  service->answer = 1;
  s->acknowledge();
  zr_com_pump_events();
  // One entry only: the activation refused earlier is not delivered later, once a service is
  // bound.
  EXPECT_EQ(seen.access, (std::vector<uint32_t>{1}));
  EXPECT_EQ(service->asked, (std::vector<uint32_t>{s->getId()}));
  // The service is asked with the registry that owns the session now, not with the first owner.
  EXPECT_EQ(service->askedSource, other.get());
  EXPECT_FALSE(service->askedBranch);
  filter.detach();
  keep.reset();
  service->remove();
}

// Naming the same owner again is no change, and neither is giving the session up. The next owner
// after an empty one counts as a first owner, so sibling does not mark the session, unlike a
// direct move from one owner to another.
TEST_F(ChangeFilterTest, OwnerSetTwiceToTheSameRegistryIsNoChange) {
  auto p = properties(1);
  Ref<AlarmSession> s = AlarmSession::create("Overheat", *p, nullptr, Registry());
  s->changeOwner(mine);
  s->changeOwner(mine);
  s->changeOwner(Registry());
  s->changeOwner(sibling);
  EXPECT_FALSE(s->ownerChanged());
  EXPECT_TRUE(s->isOwnedBy(sibling.get()));
}

TEST_F(ChangeFilterTest, EventsOfOtherTypesArePassedOverBeforeAnyAccessCheck) {
  // Lives on the stack, hence the empty dispose. It denies every type but its own, so the filter
  // must ask for the type before it treats an event as a session change; there is no session
  // behind this one.
  struct Audit final : kest::Event {
    void dispose() override {}
    bool isOfType(unsigned long type) override { return type == 0x4090F021ul; }
  } audit;
  Seen seen;
  ChangeFilter<Seen> filter(seen);
  filter.setRegistry(mine);
  filter.executeEvent(audit);
  EXPECT_TRUE(seen.changes.empty());
}

// A filter destroyed without detach leaves the event service, so no delivery reaches
// freed memory.
TEST_F(ChangeFilterTest, DestroyedFilterIsNoLongerSubscribed) {
  Seen seen;
  // Raw storage with placement new allows the destructor to run while the memory itself stays
  // valid, so the address can still be looked up afterwards.
  alignas(ChangeFilter<Seen>) unsigned char place[sizeof(ChangeFilter<Seen>)];
  auto* filter = new (place) ChangeFilter<Seen>(seen);
  filter->setRegistry(mine);
  filter->attachTo(eventService());
  // Converted while the filter is alive, because the pointer to the base must not be formed from a
  // destroyed object.
  kest::IEventSubscriber* address = filter;
  filter->~ChangeFilter<Seen>();
  // Not found means that the destructor had already taken the subscription back.
  EXPECT_EQ(eventService().unsubscribe(address), ZR_COM_ERR_NOT_FOUND);
  auto p = properties(1);
  Ref<AlarmSession> s = AlarmSession::create("Overheat", *p, nullptr, Registry());
  s->changeOwner(mine);
  s->activate();
  zr_com_pump_events();
  EXPECT_TRUE(seen.changes.empty());
}

// An event service where a delivery races the subscriber's leaving: unsubscribe hands
// the leaving subscriber one more event before it takes it off the list, as a delivery
// begun in the event context just before would.
class RacingEvents final : public kest::ServiceBase<kest::IEventService> {
 public:
  RacingEvents() : ServiceBase("Racing") {}
  int32_t subscribe(kest::IEventSubscriber*) override { return 0; }
  int32_t unsubscribe(kest::IEventSubscriber* subscriber) override {
    // The late event runs inside the unsubscribe call, so a filter that unsubscribes from its
    // destructor must still have its members and overrides intact at that moment.
    if (late != nullptr) subscriber->executeEvent(*late);
    return 0;
  }
  int32_t send(kest::Event*, const Registry&) override { return 0; }
  int32_t post(kest::Event*, const Registry&) override { return 0; }
  kest::Event* late = nullptr;
};

TEST_F(ChangeFilterTest, DeliveryRacingTheDestructorStillFindsTheWholeFilter) {
  auto p = properties(1);
  Ref<AlarmSession> s = AlarmSession::create("Overheat", *p, nullptr, Registry());
  s->changeOwner(mine);
  // Built by hand and never posted, so no delivery disposes of it and the test has to do that at
  // the end.
  SessionChangeEvent* e = SessionChangeEvent::create(*s);
  ASSERT_NE(e, nullptr);
  e->addChange(2, false, nullptr);
  RacingEvents events;
  events.late = e;
  Seen seen;
  {
    // The inner block forces the destructor to run while events, the late event and seen still
    // exist. The one recorded change was therefore delivered during destruction.
    ChangeFilter<Seen> filter(seen);
    filter.setRegistry(mine);
    filter.attachTo(events);
  }
  EXPECT_EQ(seen.changes, (std::vector<std::string>{"2#" + std::to_string(s->getId())}));
  e->dispose();
}

TEST_F(ChangeFilterTest, AttachingElsewhereLeavesTheFirstService) {
  Seen seen;
  ChangeFilter<Seen> filter(seen);
  filter.attachTo(eventService());
  // Attaching twice must not leave two subscriptions, since a single detach has to be enough for
  // the service to know the filter no longer. The filter still remembers the service after
  // detaching.
  filter.attachTo(eventService());
  EXPECT_TRUE(filter.subscribed());
  filter.detach();
  EXPECT_EQ(eventService().unsubscribe(&filter), ZR_COM_ERR_NOT_FOUND);
  EXPECT_EQ(filter.events(), &eventService());
}

// The owner and raising registries are held counted: a session outlives its
// component's registry, and a branch filter can still walk the owner's parents.
TEST_F(ChangeFilterTest, SessionKeepsItsRegistriesAliveAfterTheComponentWent) {
  Seen seen;
  ChangeFilter<Seen> filter(seen);
  filter.setRegistry(mine);
  filter.setBranch(true);
  filter.attachTo(eventService());
  auto p = properties(1);
  Registry component = makeRegistry("Component", line);
  Ref<AlarmSession> s = AlarmSession::create("Overheat", *p, nullptr, component);
  s->changeOwner(component);
  // The change is posted while the component's registry is still in place but delivered only after
  // its removal, which is the order that needs the counted references.
  s->activate();
  auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
  EXPECT_EQ(factory->remove(component), 0);
  // Kept only to compare addresses. After the next line the test holds no counted reference of its
  // own, so the session is what keeps the registry usable.
  kest::IRegistry* gone = component.get();
  component.reset();
  EXPECT_EQ(s->owner().get(), gone);
  EXPECT_STREQ(s->owner()->getInstanceName(), "Component");
  zr_com_pump_events();  // the branch walk starts at the removed registry
  s->reset();
  s->acknowledge();
  zr_com_pump_events();
  // This drops the test's reference to the session, whereas s->reset() above resets the alarm.
  s.reset();
  filter.detach();
}

}  // namespace
