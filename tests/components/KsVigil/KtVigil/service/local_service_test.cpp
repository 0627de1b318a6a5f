// The local alarm service of a component and the two factories: declared alarms only,
// raising again, the builder of create, ownership and access before and after a core's
// handler is visible (the nearest one), look-ups, and the factories' refusals.
#include <memory>
#include "../session/vigil_fixture.hpp"
#include "history/SerializedChange.hpp"
#include "session/ChangeFilter.hpp"
#include "service/LocalAlarmService.hpp"
#include "service_fixture.hpp"
#include "vigil_core_adapter.hpp"

namespace {

using kest::KsAlarm::VigilStatus::NOT_DECLARED;
using kest::KsAlarm::VigilStatus::SESSION_NOT_FOUND;
using vigiltest::makeRegistry;
using vigiltest::Registry;

// Gives a component registry below Plant its own alarm service. The declarations come from the
// component's section, so no core is needed; the core member stays unattached until a test calls
// onCreated.
class LocalServiceTest : public vigiltest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    ASSERT_EQ(vigilsvc::loadSection("UserMgmt", "Alarms",
                                    "kest.Vigil.Core.Configuration/[0]/Name : STRING = LoginFailed\n"
                                    "kest.Vigil.Core.Configuration/[1]/Name : STRING = Locked\n"
                                    "kest.Vigil.Core.Configuration/[1]/Behavior/MultipleInstances : BOOL = TRUE\n"
                                    "kest.Vigil.Core.Configuration/[2]/Name : STRING = Off\n"
                                    "kest.Vigil.Core.Configuration/[2]/Disable : BOOL = TRUE\n"),
              0);
    plant = makeRegistry("Plant");
    users = makeRegistry("UserMgmt", plant);
    // The section must exist before this call, as the service works with what the component
    // declares. The test keeps a plain pointer and does not release it.
    local = static_cast<kest::KsAlarm::LocalAlarmService*>(factory.createAlarmService(users.get()));
    ASSERT_NE(local, nullptr);
  }
  void TearDown() override {
    // Runs in every test, also in those that never attached the core. It comes before the
    // registries go, the component's before its parent's.
    core.shutdown();
    EXPECT_EQ(users->remove(), 0);
    EXPECT_EQ(plant->remove(), 0);
    SessionFixture::TearDown();
  }
  Registry plant, users;
  kest::KsAlarm::StdVigilFactory factory;
  kest::KsAlarm::LocalAlarmService* local = nullptr;
  vigiltest::CoreAdapter core;
};

TEST_F(LocalServiceTest, OnlyDeclaredAlarmsAreRaised) {
  uint32_t id = 0;
  kest::IAlarmSession* s = nullptr;
  kest::IAlarmBuilder* b = nullptr;
  // Unlike the core, which raises an unconfigured name with default properties, the component's
  // service refuses it in all three ways of raising.
  EXPECT_EQ(local->createOrSetExisting("Other", &id, nullptr), NOT_DECLARED);
  EXPECT_EQ(local->createAndSetNew("Other", &s), NOT_DECLARED);
  EXPECT_EQ(local->create("Other", &b, &s), NOT_DECLARED);
  EXPECT_EQ(local->sessions().size(), 0u);
  // Off is declared, so the answer is that it is disabled and not that it is unknown.
  EXPECT_EQ(local->createOrSetExisting("Off", &id, nullptr), kest::KsAlarm::SessionStatus::ALARM_DISABLED);
  const int32_t nulls[] = {local->createOrSetExisting(nullptr, &id, nullptr), local->createOrSetExisting("", &id, nullptr),
                           local->createOrSetExisting("LoginFailed", nullptr, nullptr), local->createAndSetNew("", &s),
                           local->create("LoginFailed", nullptr, nullptr), local->findSessionByName(nullptr, &s, 0),
                           local->findSessionById(1, nullptr, 0)};
  for (int32_t r : nulls) EXPECT_EQ(r, kest::Code::NULL_ARGUMENT);
  // None of the refused calls may leave a session behind.
  EXPECT_EQ(local->sessions().size(), 0u);
}

TEST_F(LocalServiceTest, RaisingAgainAndTheBuilderOfCreate) {
  uint32_t id = 0;
  ASSERT_EQ(local->createOrSetExisting("LoginFailed", &id, nullptr), 0);
  uint32_t again = 0;
  ASSERT_EQ(local->createOrSetExisting("LoginFailed", &again, nullptr), 0);
  EXPECT_EQ(again, id);
  // Starts with a pointer that is not null, to prove that create itself writes null when it gives
  // no builder.
  kest::IAlarmBuilder* builder = reinterpret_cast<kest::IAlarmBuilder*>(1);
  kest::IAlarmSession* s = nullptr;
  ASSERT_EQ(local->create("LoginFailed", &builder, &s), 0);  // the open session, set again
  EXPECT_EQ(builder, nullptr);
  EXPECT_EQ(s->getId(), id);
  s->release();
  // Locked allows several sessions, so create always has a new one to prepare here and hands out a
  // builder for it.
  ASSERT_EQ(local->create("Locked", &builder, &s), 0);
  ASSERT_NE(builder, nullptr);
  builder->attachString("User", "op1");
  EXPECT_TRUE(builder->set());
  builder->release();
  s->release();
  ASSERT_EQ(local->findSessionByName("LoginFailed", &s, 1), 0);
  EXPECT_EQ(s->getId(), id);
  s->reset();
  s->release();
}

TEST_F(LocalServiceTest, OwnershipAndAccessBeforeAndAfterACoreIsVisible) {
  uint32_t before = 0;
  ASSERT_EQ(local->createOrSetExisting("LoginFailed", &before, nullptr), 0);
  kest::IAlarmSession* s = nullptr;
  // The session is fetched by id to check its owner: the component's registry, although no core is
  // present.
  ASSERT_EQ(local->findSessionById(before, &s, 0), 0);
  EXPECT_TRUE(static_cast<kest::KsAlarm::AlarmSession*>(s)->isOwnedBy(users.get()));
  s->release();
  // Without a core the component has full access to its own session; an id it does not know gives
  // 0.
  EXPECT_EQ(local->getAccess(before, nullptr, false), 3u);
  EXPECT_EQ(local->getAccess(before + 1000, nullptr, false), 0u);

  ASSERT_EQ(core.onCreated(plant), 0);  // a core's handler above the component
  ASSERT_TRUE(local->handler());
  // The same session now gives 1 instead of 3, since a core's handler has been bound in the
  // meantime.
  EXPECT_EQ(local->getAccess(before, nullptr, false), 1u);
  EXPECT_EQ(local->configurationMap().categoryLink(), &core.categories());
  uint32_t after = 0;
  ASSERT_EQ(local->createAndSetNew("Locked", nullptr), 0);
  ASSERT_EQ(local->createOrSetExisting("LoginFailed", &after, nullptr), 0);
  // Only Locked is a new activation seen by the core. LoginFailed was opened before the core came,
  // so raising it again is not reported.
  EXPECT_EQ(core.mapped(), (std::vector<std::string>{"UserMgmt|Locked"}));
  // A session the core raised is not the component's.
  uint32_t coreId = 0;
  // The core accepts the undeclared name, so a session with this id does exist when the component
  // is asked for it.
  ASSERT_EQ(core.core().createOrSetExisting("CoreOnly", &coreId, nullptr), 0);
  EXPECT_EQ(local->findSessionById(coreId, &s, 0), SESSION_NOT_FOUND);
}

// A component's alarm carries the category map of the core that was bound when its
// definitions were read; once that core has stopped and gone, a change record of the
// alarm reads no category instead of the freed map.
TEST_F(LocalServiceTest, AnAlarmWhoseCoreHasGoneHasNoCategory) {
  // Must be stored before the core is attached. The range starts at 0, so it covers the severity
  // of LoginFailed, which sets none.
  ASSERT_EQ(vigilsvc::loadSection("Plant", "kest.Vigil.Core.Categories",
                                  "[0]/Name : STRING = Users\n[0]/SourceProperty/Severity : STRING = 0..9\n"),
            0);
  // Held by pointer so that the core can be destroyed in the middle of the test, not just shut
  // down.
  auto gone = std::make_unique<vigiltest::CoreAdapter>();
  ASSERT_EQ(gone->onCreated(plant), 0);
  ASSERT_TRUE(local->handler());
  auto categoryOfAChange = [&]() {
    uint32_t id = 0;
    EXPECT_EQ(local->createOrSetExisting("LoginFailed", &id, nullptr), 0);
    kest::IAlarmSession* s = nullptr;
    EXPECT_EQ(local->findSessionById(id, &s, 0), 0);
    // The lambda returns a string, so a fatal assertion cannot be used in it; this check keeps a
    // failed look-up from being dereferenced.
    if (s == nullptr) return std::string("(no session)");
    kest::KsAlarm::SessionChanged change;
    change.session = static_cast<kest::KsAlarm::AlarmSession*>(s);
    change.kind = 2;
    // Takes a copy of the text, because the record it comes from is a temporary that ends with
    // this line.
    const std::string category = kest::KsAlarm::SerializedChange(change).category;
    s->reset();
    s->release();
    return category;
  };
  EXPECT_EQ(categoryOfAChange(), "Users");
  // Shut down first and then destroyed. The second call below would read the core's category map
  // after its end if the alarm still pointed to it.
  gone->shutdown();
  gone.reset();
  EXPECT_EQ(categoryOfAChange(), "");
  EXPECT_EQ(local->configurationMap().categoryLink(), nullptr);
}

// Station lies below Cell and Cell below Plant. With a core on each of the two upper levels,
// Station's service has to take the one on Cell.
TEST_F(LocalServiceTest, TheNearestCoresHandlerIsBound) {
  Registry cell = makeRegistry("Cell", plant);
  Registry station = makeRegistry("Station", cell);
  vigiltest::CoreAdapter near, far;
  ASSERT_EQ(far.onCreated(plant), 0);
  ASSERT_EQ(near.onCreated(cell), 0);
  kest::IVigilService* deep = factory.createAlarmService(station.get());
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(static_cast<kest::KsAlarm::LocalAlarmService*>(deep)->handler().get(), near.handler().get());
  vigiltest::CoreAdapter later;  // a core appearing further up later changes nothing
  Registry top = makeRegistry("Top");
  ASSERT_EQ(later.onCreated(top), 0);
  EXPECT_EQ(static_cast<kest::KsAlarm::LocalAlarmService*>(deep)->handler().get(), near.handler().get());
  // The fixture's component is directly below Plant, so for the same two cores its nearest is the
  // other one.
  EXPECT_EQ(local->handler().get(), far.handler().get());
  later.shutdown();
  near.shutdown();
  far.shutdown();
  // Station goes before Cell, and both before the tear-down removes Plant above them.
  EXPECT_EQ(station->remove(), 0);
  EXPECT_EQ(cell->remove(), 0);
  EXPECT_EQ(top->remove(), 0);
}

TEST_F(LocalServiceTest, FactoriesRefuseWhatTheyCannotMake) {
  EXPECT_EQ(factory.createAlarmService(nullptr), nullptr);
  // The set-up already created a service in this registry, so a second one is refused with null
  // and does not replace the first.
  EXPECT_EQ(factory.createAlarmService(users.get()), nullptr);  // the name is taken there
  EXPECT_TRUE(factory.hasInterface(kest::IVigilFactory::id_));
  EXPECT_EQ(std::string(factory.getInstanceName()), "kest.Vigil.Factory");

  kest::KsAlarm::StdSessionFactory sessions(&vigiltest::eventService());
  EXPECT_EQ(std::string(sessions.getInstanceName()), "kest.Vigil.SessionFactory");
  EXPECT_TRUE(sessions.hasInterface(kest::KsAlarm::ISessionFactory::id_));
  kest::KsAlarm::Ref<kest::KsAlarm::PropertySet> p = vigiltest::properties(1);
  // Name and properties are each required: the two calls leave out one of them at a time.
  EXPECT_FALSE(sessions.createSession(nullptr, p.get(), nullptr, Registry()));
  EXPECT_FALSE(sessions.createSession("A", nullptr, nullptr, Registry()));
  // The third argument may be null and the registry empty, as this call still makes a session.
  kest::KsAlarm::Ref<kest::KsAlarm::AlarmSession> made = sessions.createSession("A", p.get(), nullptr, Registry());
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name(), "A");
}

}  // namespace
