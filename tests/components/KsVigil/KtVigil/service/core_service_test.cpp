// The core alarm service: argument checks, unconfigured names, raising again, the
// builder of create, finding by name (with context) and by id in both modes, access by
// registry and branch, the counts (kept between calls), look-ups during a load, overlapping look-ups, the
// query service of its own registry and the parent core's handler.
#include <functional>
#include <vector>
#include "../session/vigil_fixture.hpp"
#include "service/QuerySource.hpp"
#include "service_fixture.hpp"
#include "vigil_core_adapter.hpp"

namespace {

using kest::KsAlarm::CoreAlarmService;
using kest::KsAlarm::VigilStatus::NOT_CONFIGURED;
using kest::KsAlarm::VigilStatus::RELOAD_BUSY;
using kest::KsAlarm::VigilStatus::SESSION_NOT_FOUND;
using vigiltest::makeRegistry;
using vigiltest::Registry;
// Besides null and empty arguments, a search by name that finds nothing is expected to give this
// code. A search by an unknown id gives SESSION_NOT_FOUND instead.
constexpr int32_t NULL_ARG = kest::Code::NULL_ARGUMENT;

// Runs each test against a core attached to the registry Line1, which sits below Plant. Three
// definitions are ready: Temp with severity 2, Multi that may be open several times, and Off that
// is disabled. The section is stored before the adapter is attached, so the definitions are there
// from the start.
class CoreServiceTest : public vigiltest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Configuration",
                                    "[0]/Name : STRING = Temp\n[0]/Severity : UDINT = 2\n"
                                    "[1]/Name : STRING = Multi\n[1]/Behavior/MultipleInstances : BOOL = TRUE\n"
                                    "[2]/Name : STRING = Off\n[2]/Disable : BOOL = TRUE\n"),
              0);
    plant = makeRegistry("Plant");
    line1 = makeRegistry("Line1", plant);
    ASSERT_EQ(adapter.onCreated(line1), 0);
    // Drops what the set-up itself logged, so that the log checks see only entries caused by the
    // test.
    zr_diag_clear();
  }
  void TearDown() override {
    // The adapter is shut down first, while the registry it was attached to still exists.
    adapter.shutdown();
    // Children go before their parents: sibling and line1 lie below plant, and in the parent
    // handler test sibling lies below outside. Handles that a test never filled are empty and
    // skipped.
    for (Registry* r : {&sibling, &line1, &plant, &outside}) {
      if (*r) {
        EXPECT_EQ((*r)->remove(), 0);
      }
    }
    SessionFixture::TearDown();
  }
  CoreAlarmService& core() { return adapter.core(); }
  // Starts with id 0, so the service has to choose the session by its name; a valid id passed in
  // would select that session instead. A failure is reported with the name but does not stop the
  // test.
  uint32_t raise(const char* name) {
    uint32_t id = 0;
    EXPECT_EQ(core().createOrSetExisting(name, &id, nullptr), 0) << name;
    return id;
  }
  Registry plant, line1, sibling, outside;
  vigiltest::CoreAdapter adapter;
};

// The calls are made with otherwise valid arguments where possible, so each result belongs to one
// bad argument. The session pointer is optional for raising, while the id and the builder are
// required.
TEST_F(CoreServiceTest, NullArgumentsAndMissingSessions) {
  uint32_t id = 0;
  kest::IAlarmSession* s = nullptr;
  kest::IAlarmBuilder* b = nullptr;
  const int32_t results[] = {
      core().createOrSetExisting(nullptr, &id, nullptr), core().createOrSetExisting("", &id, nullptr),
      core().createOrSetExisting("Temp", nullptr, nullptr), core().createAndSetNew(nullptr, nullptr),
      core().createAndSetNew("", &s), core().create("Temp", nullptr, nullptr), core().create("", &b, nullptr),
      core().findSessionByName(nullptr, &s, 0), core().findSessionByName("Temp", nullptr, 0),
      core().findSessionById(1, nullptr, 0), core().findSessionByName("Nothing", &s, 0),
  };
  for (int32_t r : results) EXPECT_EQ(r, NULL_ARG);
  // The two searches differ: the unknown name above gives the null argument code, the unknown id
  // its own status.
  EXPECT_EQ(core().findSessionById(999999, &s, 0), SESSION_NOT_FOUND);
  EXPECT_EQ(core().createOrSetExisting("Off", &id, nullptr), kest::KsAlarm::SessionStatus::ALARM_DISABLED);
  // These two return a reference instead of a status, so a refusal shows only as an empty one.
  EXPECT_FALSE(core().createLocalSession(nullptr, nullptr));
  EXPECT_FALSE(core().createSession("", true));
}

TEST_F(CoreServiceTest, UnconfiguredNamesUseTheDefaultsAndAreLoggedExceptLocalSessions) {
  uint32_t id = 0;
  kest::IAlarmSession* s = nullptr;
  kest::IAlarmBuilder* b = nullptr;
  ASSERT_EQ(core().createOrSetExisting("Loose1", &id, &s), 0);
  // Compares addresses, not contents: an unconfigured session must use the one default record of
  // the map.
  EXPECT_EQ(&static_cast<kest::KsAlarm::AlarmSession*>(s)->properties(), &core().configurationMap().defaultProperties());
  s->release();
  ASSERT_EQ(core().createOrSetExisting("Loose1", &id, nullptr), 0);  // raised again: not logged twice
  // The session pointer may be null here; the alarm is raised and the caller simply gets no
  // handle.
  ASSERT_EQ(core().createAndSetNew("Loose2", nullptr), 0);
  ASSERT_EQ(core().create("Loose3", &b, nullptr), 0);
  ASSERT_NE(b, nullptr);
  // The builder is released without being set, yet Loose3 is expected in the log: the entry comes
  // from create, not from the raise.
  b->release();
  kest::KsAlarm::Ref<kest::KsAlarm::KeyValueContainer> builder;
  EXPECT_TRUE(core().createLocalSession("Loose4", &builder));
  EXPECT_TRUE(builder);  // always a builder, even an empty one
  // Three entries for five calls: Loose1 appears once although it was raised twice, and the local
  // session Loose4 does not appear.
  EXPECT_EQ(vigilsvc::loggedTexts(NOT_CONFIGURED), (std::vector<std::string>{"Loose1", "Loose2", "Loose3"}));
}

TEST_F(CoreServiceTest, RaisingAgainReactivatesTheOpenSession) {
  const uint32_t first = raise("Temp");
  EXPECT_EQ(raise("Temp"), first);
  // The id is passed in as well as out. It names the open Temp session, so the call raises that
  // one again although the name says Multi.
  uint32_t given = first;
  EXPECT_EQ(core().createOrSetExisting("Multi", &given, nullptr), 0);  // by id: the same
  EXPECT_EQ(given, first);
  // Multi allows several open sessions, so two raises give two ids. The order in which the two
  // calls run does not matter.
  EXPECT_NE(raise("Multi"), raise("Multi"));
  // Five calls by name and one by id would be too many here: of the raises above only the first
  // Temp and the two of Multi made a new activation and reached the mapping.
  EXPECT_EQ(adapter.mapped(),
            (std::vector<std::string>{"-|Temp", "-|Multi", "-|Multi"}));  // fresh activations only
}

TEST_F(CoreServiceTest, CreateHandsOutABuilderThatSets) {
  kest::IAlarmBuilder* builder = nullptr;
  kest::IAlarmSession* session = nullptr;
  ASSERT_EQ(core().create("Temp", &builder, &session), 0);
  ASSERT_NE(builder, nullptr);
  // create returns a session that exists but is not raised; its state stays 0 until set is called
  // on the builder.
  EXPECT_EQ(session->getState(), 0u);  // not set before the builder's set
  builder->attachInt32("Extra", 7);
  EXPECT_TRUE(builder->set());
  EXPECT_NE(session->getState() & 2u, 0u);
  // Events wait in a queue until they are pumped. Clearing the recorder just before the pump
  // leaves exactly the one event of the set to be counted.
  recorder.events.clear();
  zr_com_pump_events();
  ASSERT_EQ(recorder.events.size(), 1u);
  kest::KsAlarm::Variant v;
  llvm::StringRef unit;
  // The attached value has to travel with the event, not only stay on the builder.
  EXPECT_TRUE(recorder.events[0].values[0]->tryGet("Extra", v, unit));
  // Builder and session were handed out as separate references, so each is released on its own.
  builder->release();
  session->release();
}

TEST_F(CoreServiceTest, FindByNameWithContextAndByIdInBothModes) {
  // Makes a session without raising it. With false it is not recorded as the core's raised
  // session, so only the ownership added below makes it findable.
  kest::KsAlarm::Ref<kest::KsAlarm::AlarmSession> mapped = core().createSession("Temp", false);
  ASSERT_TRUE(mapped);
  mapped->setContextPath("Line1");
  adapter.addOwnership(*mapped);  // owned by the core only (flag 2)
  // The same text now fits two sessions: this one, whose whole name is Line1.Temp, and the one
  // above, named Temp with the context Line1.
  const uint32_t raised = raise("Line1.Temp");
  kest::IAlarmSession* s = nullptr;
  // The last argument selects the mode. Mode 1 matches context and name and gives the owned
  // session; mode 0, used next, gives the raised one.
  ASSERT_EQ(core().findSessionByName("Line1.Temp", &s, 1), 0);
  EXPECT_EQ(s->getId(), mapped->getId());
  s->release();
  ASSERT_EQ(core().findSessionByName("Line1.Temp", &s, 0), 0);
  EXPECT_EQ(s->getId(), raised);
  s->release();
  // The context has to match as well: a session named Temp exists, but none with the context
  // Other.
  EXPECT_EQ(core().findSessionByName("Other.Temp", &s, 1), NULL_ARG);
  // By id the modes differ in the same way: mode 0 does not see a session that is merely owned,
  // mode 1 does.
  EXPECT_EQ(core().findSessionById(mapped->getId(), &s, 0), SESSION_NOT_FOUND);
  ASSERT_EQ(core().findSessionById(mapped->getId(), &s, 1), 0);
  s->release();
  ASSERT_EQ(core().findSessionById(raised, &s, 0), 0);
  s->release();
  EXPECT_FALSE(adapter.findSession("Temp"));  // only sessions recorded with flag 1 count
  kest::KsAlarm::Ref<kest::KsAlarm::AlarmSession> kept = core().createSession("Temp", true);
  kept->setContextPath("Cell");
  // A session recorded with true is found by its full name and also by the bare name, whatever its
  // context is.
  EXPECT_EQ(adapter.findSession("Cell.Temp").get(), kept.get());
  EXPECT_EQ(adapter.findSession("Temp").get(), kept.get());
  adapter.removeOwnership(*mapped);
  // The test still holds a reference to the session, so it is alive; it is the lost ownership that
  // ends the search by id.
  EXPECT_EQ(core().findSessionById(mapped->getId(), &s, 1), SESSION_NOT_FOUND);
}

// The tree is Plant with Line1 (the core) and Sibling, Deep below Sibling, and Outside as a
// separate root. The table asks for the access of each of them to the same raised session.
TEST_F(CoreServiceTest, AccessByRegistryAndBranch) {
  sibling = makeRegistry("Sibling", plant);
  outside = makeRegistry("Outside");
  Registry deep = makeRegistry("Deep", sibling);
  // A raised session the core does not own: its mapping only hands a reaction up.
  kest::IConfigService& config = vigilsvc::configService();
  config.createSection("Line1", "kest.Vigil.Core");
  // The writer stays open while the nested groups are filled and must be closed through the
  // service, since closing is what makes the new mapping take effect.
  kest::IConfigAccessor* w = config.openForWriting("Line1", "kest.Vigil.Core", 0);
  ASSERT_NE(w, nullptr);
  for (const char* group : {"Mapping", "[0]"}) w->createGroup(group);
  w->setProperty("Alarm", "Temp", kest::IConfigReader::STRING);
  w->createGroup("[0]");
  w->setProperty("Type", "EscalateReaction", kest::IConfigReader::STRING);
  w->setProperty("Reaction", "Stop", kest::IConfigReader::STRING);
  // Three groups were entered, Mapping, its entry and the reaction inside it, so three have to be
  // left before the section is closed.
  for (int i = 0; i < 3; ++i) w->leaveGroup();
  config.closeSection(w);  // reloads the mapping
  const uint32_t raised = raise("Temp");
  // Without branch only the core's own registry gets access (3). With branch a registry in the
  // same tree gets 1, be it the parent, a sibling or one below the sibling; a separate root still
  // gets 0.
  struct Case {
    kest::IRegistry* registry;
    bool branch;
    uint32_t access;
  } cases[] = {
      {nullptr, false, 0}, {line1.get(), false, 3}, {sibling.get(), false, 0}, {sibling.get(), true, 1},
      {deep.get(), true, 1}, {plant.get(), true, 1}, {outside.get(), true, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(core().getAccess(raised, c.registry, c.branch), c.access);
  kest::KsAlarm::Ref<kest::KsAlarm::AlarmSession> owned = core().createSession("Temp", false);
  adapter.addOwnership(*owned);
  // An owned session gives full access even without a registry, where the raised session in the
  // table gave 0.
  EXPECT_EQ(core().getAccess(owned->getId(), nullptr, false), 3u);
  // Deep is local to this test and lies below sibling, so it has to go before the tear-down
  // removes sibling.
  EXPECT_EQ(deep->remove(), 0);
}

TEST_F(CoreServiceTest, CountsOwnedSessionsAndDropsFinishedOnes) {
  kest::IAlarmSession* a = nullptr;
  kest::IAlarmSession* b = nullptr;
  ASSERT_EQ(core().createAndSetNew("Temp", &a), 0);
  ASSERT_EQ(core().createAndSetNew("Multi", &b), 0);
  // Pending means not yet closed. A session closes once it is both reset and acknowledged, so this
  // acknowledgement alone leaves both counts at 2.
  b->acknowledge();  // acknowledged but still active
  uint32_t active = 0, pending = 0;
  adapter.run(active, pending);
  EXPECT_EQ(active, 2u);
  EXPECT_EQ(pending, 2u);
  for (kest::IAlarmSession* s : {a, b}) {
    s->reset();
    s->acknowledge();
  }
  adapter.run(active, pending);
  EXPECT_EQ(pending, 0u);  // closed: not counted even while their events are pending
  // The closed sessions still have entries: their events are undelivered and the test holds
  // references. Only after both are gone does the next run drop them.
  EXPECT_GT(core().sessions().size(), 0u);
  zr_com_pump_events();
  a->release();
  b->release();
  adapter.run(active, pending);
  EXPECT_EQ(active, 0u);
  EXPECT_EQ(core().sessions().size(), 0u);
}

// The counts are kept between calls: asked twice after every change (the second answer
// from the kept counts), they follow raising, acknowledging, resetting, closing and the
// finished entries' removal.
TEST_F(CoreServiceTest, KeptCountsFollowEveryChange) {
  kest::IAlarmSession* a = nullptr;
  kest::IAlarmSession* b = nullptr;
  kest::IAlarmSession* c = nullptr;
  // The steps build on each other, so their order matters. Active counts sessions not yet reset,
  // pending those not yet closed: resetting Temp turns 2, 2 into 1, 2, and acknowledging it then
  // gives 1, 1.
  struct Step {
    const char* what;
    std::function<void()> change;
    uint32_t active, pending;
  } steps[] = {
      {"nothing raised", [] {}, 0, 0},
      {"Temp raised", [&] { ASSERT_EQ(core().createAndSetNew("Temp", &a), 0); }, 1, 1},
      {"Multi raised", [&] { ASSERT_EQ(core().createAndSetNew("Multi", &b), 0); }, 2, 2},
      {"Multi acknowledged", [&] { b->acknowledge(); }, 2, 2},
      {"Temp reset", [&] { a->reset(); }, 1, 2},
      {"Temp acknowledged: closed", [&] { a->acknowledge(); }, 1, 1},
      {"Temp raised anew", [&] { ASSERT_EQ(core().createAndSetNew("Temp", &c), 0); }, 2, 2},
      {"Multi reset: closed", [&] { b->reset(); }, 1, 1},
      {"events delivered, closed ones released", [&] {
         // Both sessions were closed before, so delivering and releasing them must not change the
         // counts; the 1, 1 is the second Temp session.
         zr_com_pump_events();
         a->release();
         b->release();
       }, 1, 1},
      {"Temp reset and acknowledged", [&] {
         c->reset();
         c->acknowledge();
       }, 0, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    for (int ask = 0; ask < 2; ++ask) {
      // The start value 99 occurs in no step, so an answer that leaves an output unwritten is
      // caught.
      uint32_t active = 99, pending = 99;
      core().getState(active, pending);
      EXPECT_EQ(active, step.active);
      EXPECT_EQ(pending, step.pending);
    }
  }
  // The one entry left belongs to the second Temp session: it is closed, but its events are not
  // yet delivered and it is still referenced.
  EXPECT_EQ(core().sessions().size(), 1u) << "the finished entries of Temp and Multi are dropped";
  zr_com_pump_events();
  c->release();
  uint32_t active = 0, pending = 0;
  // Called for its side effect, the removal of finished entries; the counts themselves are not
  // checked again here.
  core().getState(active, pending);
  EXPECT_EQ(core().sessions().size(), 0u);
}

// The counts among many sessions (the table indexed, the count visiting only the entries
// that changed): after each step the answer is the one the raises, resets and
// acknowledgements give, also when more changed between two counts than the change log
// keeps (4096: the count walks the whole table then).
TEST_F(CoreServiceTest, KeptCountsAmongManySessionsFollowEachStep) {
  std::vector<kest::IAlarmSession*> s;
  // Uses Multi because it can be open many times at once. The ASSERT leaves only this lambda, so a
  // failure ends the batch and not the test.
  auto raise = [&](int n) {
    for (int i = 0; i < n; ++i) {
      kest::IAlarmSession* x = nullptr;
      ASSERT_EQ(core().createAndSetNew("Multi", &x), 0);
      s.push_back(x);
    }
  };
  auto expect = [&](uint32_t active, uint32_t pending) {
    for (int ask = 0; ask < 2; ++ask) {
      uint32_t a = 99, p = 99;
      core().getState(a, p);
      EXPECT_EQ(a, active);
      EXPECT_EQ(p, pending);
    }
  };
  raise(300);
  expect(300, 300);
  // Every third session is reset: active falls from 300 to 200, while pending stays at 300 as none
  // is acknowledged.
  for (int i = 0; i < 300; i += 3) s[i]->reset();  // 100 reset, still unacknowledged
  expect(200, 300);
  // Every index divisible by 6 is also divisible by 3, so these 50 were reset before and now
  // close: pending goes from 300 to 250.
  for (int i = 0; i < 300; i += 6) s[i]->acknowledge();  // 50 of them closed
  expect(200, 250);
  // The indexes 1, 4, 7 and so on were never reset. Acknowledging them closes nothing, so both
  // counts stay.
  for (int i = 1; i < 300; i += 3) s[i]->acknowledge();  // acknowledged, still active
  expect(200, 250);
  // 5000 raises exceed the 4096 changes the log holds. The expected counts are 200 + 5000 and 250
  // + 5000.
  raise(5000);  // more changes than the log keeps
  expect(5200, 5250);
  // Closes just the 5000 new sessions, again more changes than the log holds, which brings back
  // the counts from before them.
  for (size_t i = 300; i < s.size(); ++i) {
    s[i]->reset();
    s[i]->acknowledge();
  }
  expect(200, 250);
  zr_com_pump_events();
  // Goes over all sessions alike, including those already closed, so that the 250 still open are
  // closed and each reference is given back.
  for (kest::IAlarmSession* x : s) {
    x->reset();
    x->acknowledge();
    x->release();
  }
  // The closings just made have events of their own; they must be delivered before the next count
  // can drop the entries.
  zr_com_pump_events();
  expect(0, 0);
  EXPECT_EQ(core().sessions().size(), 0u) << "every finished entry dropped";
}

// Runs a call in the middle of the load's visit.
class CallingReader final : public kest::IConfigReader {
 public:
  // Keeps a reference to the inner reader, which has to outlive this object; the callback is
  // stored by value.
  CallingReader(kest::IConfigReader& inner, std::function<void()> during) : inner_(inner), during_(during) {}
  int32_t enterGroup(const char* p) override { return inner_.enterGroup(p); }
  int32_t nextGroup(const char* p) override { return inner_.nextGroup(p); }
  void leaveGroup() override { inner_.leaveGroup(); }
  int32_t deleteGroup(const char* p) override { return inner_.deleteGroup(p); }
  int32_t visit(kest::IConfigVisitor& v) override {
    // Runs before the inner visit starts, so the load has begun but none of its definitions has
    // been delivered.
    during_();
    return inner_.visit(v);
  }
  kest::IConfigProperty& property(const char* n) override { return inner_.property(n); }

 private:
  kest::IConfigReader& inner_;
  std::function<void()> during_;
};

TEST_F(CoreServiceTest, LookUpsDuringALoadAreBusyAndOverlappingLookUpsAreNot) {
  int32_t during = 0;
  uint32_t id = 0;
  vigilsvc::withSection("Line1", "kest.Vigil.Core.Configuration", [&](kest::IConfigReader& r) {
    CallingReader reader(r, [&] {
      // All three ways to a session are tried from inside the load. The first reports the busy
      // status, the other two can only return an empty reference.
      during = core().createOrSetExisting("Temp", &id, nullptr);
      EXPECT_FALSE(core().createSession("Temp", false));
      EXPECT_FALSE(core().createLocalSession("Temp", nullptr));
    });
    core().loadPropertyConfiguration(reader, nullptr);
  });
  EXPECT_EQ(during, RELOAD_BUSY);
  // Each refused look-up logs the name it was asked for, hence three entries.
  EXPECT_EQ(vigilsvc::loggedTexts(RELOAD_BUSY), (std::vector<std::string>{"Temp", "Temp", "Temp"}));
  EXPECT_NE(raise("Temp"), 0u);  // the load is over

  // A guard of its own, so the order of look-ups and loads can be played through on one thread
  // without the service.
  kest::KsAlarm::ReloadGuard guard;
  ASSERT_TRUE(guard.enterLookup());
  EXPECT_TRUE(guard.enterLookup());  // a second look-up while the first runs
  // Begins with two look-ups still inside. It has to return at once, as the same thread leaves
  // them later; from here on new look-ups are refused.
  guard.beginLoad();
  EXPECT_FALSE(guard.enterLookup());
  guard.leaveLookup();
  guard.leaveLookup();
  guard.endLoad();
  EXPECT_TRUE(guard.enterLookup());
  // The refused look-up was not counted and the first two have left, so only the last one remains.
  EXPECT_EQ(guard.lookups(), 1u);
}

// A query service that records the sources handed to it.
class FakeQueryService final : public kest::ServiceBase<kest::KsAlarm::IQueryService> {
 public:
  FakeQueryService() : ServiceBase("Vigil.Query") {}
  kest::Status runQuery(const char*, const RunParameters*, RunResult*) override { return 0; }
  // Only the name is kept, which is enough to tell whether and how often a source was handed over.
  void addQuerySource(const char* name, kest::KsAlarm::IQuerySource*) override { sources.push_back(name); }
  bool removeQuerySource(const char*) override { return false; }
  void addSourceListener(kest::IQueryNotification*, kest::IQueryFilter*, const char*) override {}
  void removeSourceListener(kest::IQueryNotification*, const char*) override {}
  std::vector<std::string> sources;
};

TEST_F(CoreServiceTest, OnlyAQueryServiceOfItsOwnRegistryGetsTheConfiguredAlarms) {
  auto* above = new FakeQueryService();
  // The pointer object takes the service over; the raw pointer is kept just to read the recorded
  // names.
  ASSERT_GE(plant->registerService(Tavik::Pointer<kest::IService>(above), nullptr), 0);
  EXPECT_TRUE(above->sources.empty());
  auto* own = new FakeQueryService();
  ASSERT_GE(line1->registerService(Tavik::Pointer<kest::IService>(own), nullptr), 0);
  // The core was attached in the set-up, before this service existed, so it has to notice the
  // registration and hand its source over then.
  EXPECT_EQ(own->sources, (std::vector<std::string>{"ConfiguredAlarms"}));
  EXPECT_TRUE(above->sources.empty());
}

// Builds the chain Top, Middle, Child and attaches the cores out of order, first to Top, then to
// Child and last to Middle.
TEST_F(CoreServiceTest, TheParentHandlerIsTheParentRegistrysOwn) {
  // A core further up (in the grandparent) is not this core's parent.
  outside = makeRegistry("Top");
  sibling = makeRegistry("Middle", outside);
  Registry child = makeRegistry("Child", sibling);
  vigiltest::CoreAdapter top, middle, bottom;
  ASSERT_EQ(top.onCreated(outside), 0);
  ASSERT_EQ(bottom.onCreated(child), 0);
  // Top already has a core, but it is two levels up and Middle has none yet, so there is no
  // parent.
  EXPECT_FALSE(bottom.parent());
  ASSERT_EQ(middle.onCreated(sibling), 0);
  // The parent is picked up when it appears, although the lower core was attached earlier.
  ASSERT_TRUE(bottom.parent());
  EXPECT_EQ(bottom.parent().get(), middle.handler().get());
  EXPECT_EQ(middle.parent().get(), top.handler().get());
  // The cores stop from the bottom up, so none outlives the parent whose handler it uses.
  bottom.shutdown();
  middle.shutdown();
  top.shutdown();
  EXPECT_EQ(child->remove(), 0);
}

}  // namespace
