// The alarm library through the loaded module: what its set-up registers and adds at
// load, one alarm's road through the calls and the core's pending list, the link and
// name statuses of the calls, their search modes and their state tests.
#include <cstring>
#include "mapping/ReactionService.hpp"
#include "service/AlarmServices.hpp"
#include "service/LocalAlarmService.hpp"
#include "vigil_module_fixture.hpp"

namespace vigilmodule {
namespace {

// The four texts of one configuration rule, held as copies so that a rule can be compared as a
// whole.
struct RuleText {
  std::string pattern, match, relative, value;
  bool operator==(const RuleText& o) const {
    return pattern == o.pattern && match == o.match && relative == o.relative && value == o.value;
  }
};
// GoogleTest finds this operator when EXPECT_EQ fails and prints the rule's texts with it instead
// of raw bytes.
std::ostream& operator<<(std::ostream& os, const RuleText& r) {
  return os << '(' << r.pattern << ", " << r.match << ", " << r.relative << ", " << r.value << ')';
}
// Null texts become empty strings, since a std::string must not be built from a null pointer. A
// failed lookup is recorded by EXPECT_TRUE and the test goes on; an ASSERT cannot stand in a
// function that returns a value.
RuleText rule(uint32_t i) {
  const char *p = nullptr, *m = nullptr, *r = nullptr, *v = nullptr;
  EXPECT_TRUE(zr_config_rule_get(i, &p, &m, &r, &v));
  return {p ? p : "", m ? m : "", r ? r : "", v ? v : ""};
}

TEST_F(VigilModule, LoadRegistersBothFactoriesAndAddsTheRulesInOrder) {
  // Both lookups are temporaries that end with their statement, so the test itself keeps no
  // factory alive when it unloads the module further down.
  EXPECT_TRUE(zrtest::findAs<kest::IVigilFactory>("kest.Vigil.Factory"));
  EXPECT_TRUE(zrtest::findAs<kest::KsAlarm::ISessionFactory>("kest.Vigil.SessionFactory"));
  // The exact count comes first because the samples below go by index, up to 48, the last of the
  // 49 rules. A rule added or removed in the middle shifts the samples after it.
  ASSERT_EQ(zr_config_rule_count(), 49u);
  EXPECT_EQ(rule(0), (RuleText{"ksvigilcore/kest.Vigil.Core/Mapping/*/*/Type", "Reaction", "", "Reaction"}));
  EXPECT_EQ(rule(8), (RuleText{"ksvigilcore/kest.Vigil.Core/Mapping/*/*/Type", "SendMessage", "", "SendMessage"}));
  EXPECT_EQ(rule(15), (RuleText{"ksvigilcore/kest.Vigil.Core/BySeverity/*/*/Type", "None", "", "None"}));
  EXPECT_EQ(rule(26), (RuleText{"ksvigilcore/kest.Vigil.Core/Default/*/Type", "SendMessage", "", "SendMessage"}));
  EXPECT_EQ(rule(29), (RuleText{"ksvigilcore/kest.Vigil.Core.Configuration/*/Behavior/Type", "UserDefined", "",
                                "UserDefined"}));
  EXPECT_EQ(rule(31), (RuleText{"ksvigilcore/kest.Vigil.Core.Queries/*/Source/Source", "ConfiguredAlarms", "",
                                "ConfiguredAlarms"}));
  EXPECT_EQ(rule(39), (RuleText{"ksvigilhistory/kest.Vigil.History.Queries/*/WHERE/*/CompareTo/*", "*", "", "Value"}));
  EXPECT_EQ(rule(44), (RuleText{"/Alarms/*", "*", "", "None"}));
  EXPECT_EQ(rule(45), (RuleText{"/Alarms/DefaultAlarm/", "", "../", "KsAlarm"}));
  EXPECT_EQ(rule(48), (RuleText{"/Alarms/UserAlarms/Alarms/", "*", "../", "Yes"}));

  std::vector<zr_kitfold_call> calls(zr_kitfold_count());
  for (uint32_t i = 0; i < calls.size(); ++i) zr_kitfold_get(i, &calls[i]);
  // This has to stop the test on a wrong count, as calls[0] and calls[1] are read next.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_STREQ(calls[0].a, "kestServices");
  EXPECT_STREQ(calls[0].b, "5.9.1.2");
  EXPECT_EQ(calls[1].kind, ZR_KITFOLD_REGISTER);
  EXPECT_STREQ(calls[1].b, "KsVigil");
  EXPECT_STREQ(calls[1].c, "5.09.1");
  // Unloading: nobody holds the factories, so the exit callback's first call ends it.
  ASSERT_EQ(zr_module_unload("KsVigil"), ZR_LD_OK);
  EXPECT_FALSE(zrtest::findAs<kest::IVigilFactory>("kest.Vigil.Factory"));
  EXPECT_FALSE(zrtest::findAs<kest::KsAlarm::ISessionFactory>("kest.Vigil.SessionFactory"));
  zr_kitfold_call last{};
  ASSERT_TRUE(zr_kitfold_get(zr_kitfold_count() - 1, &last));
  EXPECT_EQ(last.kind, ZR_KITFOLD_UNLOADED);
  EXPECT_STREQ(last.a, "KsVigil");
}

TEST_F(VigilModule, OneAlarmThroughTheCallsAndThePendingList) {
  startCore();
  // The call returns the session's id, and 0 stands for failure. The same id must turn up in the
  // pending list's row.
  const UDINT id = c_.set(&link_, "Temp");
  ASSERT_NE(id, 0u);
  // The events are pumped after each change before the list and the observer are read; the state
  // tests ask the service directly.
  zr_com_pump_events();
  ASSERT_EQ(list_.rows().size(), 1u);
  EXPECT_EQ(list_.rows()[0].sessionId, id);
  EXPECT_EQ(list_.unacknowledgedCount(), 1u);
  EXPECT_EQ(list_.updateCount(), 1u);
  ASSERT_EQ(observer_.seen.size(), 1u);
  EXPECT_EQ(observer_.seen[0].type, 0u);
  // Being active and being unacknowledged are separate properties, so a newly set alarm passes
  // both tests.
  EXPECT_TRUE(c_.checkState(&link_, "Temp", ksVIGIL_STATE_ACTIVE));
  EXPECT_TRUE(c_.checkStateId(&link_, id, ksVIGIL_STATE_UNACKNOWLEDGED));

  EXPECT_EQ(c_.acknowledge(&link_, "Temp"), ksVIGIL_NO_ERROR);
  zr_com_pump_events();
  // The acknowledged alarm keeps its row because it is still active; only the unacknowledged count
  // falls, from 1 to 0.
  ASSERT_EQ(list_.rows().size(), 1u);
  EXPECT_EQ(list_.unacknowledgedCount(), 0u);
  ASSERT_EQ(observer_.seen.size(), 2u);
  EXPECT_EQ(observer_.seen[1].type, 2u);
  EXPECT_TRUE(c_.checkState(&link_, "Temp", ksVIGIL_STATE_ACKNOWLEDGED));

  EXPECT_EQ(c_.reset(&link_, "Temp"), ksVIGIL_NO_ERROR);
  zr_com_pump_events();
  // Now that the alarm is both acknowledged and reset, its row goes. Three changes have given
  // three observer entries, of types 0, 2 and 1, and three list updates.
  EXPECT_TRUE(list_.rows().empty());
  ASSERT_EQ(observer_.seen.size(), 3u);
  EXPECT_EQ(observer_.seen[2].type, 1u);
  EXPECT_EQ(list_.updateCount(), 3u);
  EXPECT_TRUE(c_.checkState(&link_, "Temp", ksVIGIL_STATE_NONE));
}

// Every status call and its failures of the link and the name.
TEST_F(VigilModule, LinkAndNameStatusesOfTheCalls) {
  startCore();
  Registry empty = makeRegistry("Empty");
  // A link is two words, the second being the first XOR this constant. The table uses it to build
  // links that pass the integrity check and fail only later.
  const uint32_t k = kest::IRegistry::kLinkIntegrity;
  const uint32_t stale = zrtest::wordOf(&observer_);  // a word that names no registry
  // The corrupt row has 0 where the registry word XOR k belongs. The invalid rows have a matching
  // second word, for example 0 with k, as 0 XOR k is k, but name no registry. The last row is a
  // good link to a registry without an alarm service.
  struct Case {
    const char* what;
    KsComIdentType link;
    bool null;
    int32_t status;
  } cases[] = {
      {"null", {}, true, ksVIGIL_ERR_KSLINK_NULL},
      {"corrupt", {{zrtest::wordOf(line1_.get()), 0}}, false, ksVIGIL_ERR_KSLINK_CORRUPT},
      {"pseudo 1", {{1, 1 ^ k}}, false, ksVIGIL_ERR_KSLINK_INVALID},
      {"pseudo 2", {{2, 2 ^ k}}, false, ksVIGIL_ERR_KSLINK_INVALID},
      {"zero registry", {{0, k}}, false, ksVIGIL_ERR_KSLINK_INVALID},
      {"no registry there", {{stale, stale ^ k}}, false, ksVIGIL_ERR_KSLINK_INVALID},
      {"no alarm service", zrtest::linkTo(empty.get()), false, -1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    KsComIdentType* l = c.null ? nullptr : &c.link;
    EXPECT_EQ(c_.reset(l, "Temp"), c.status);
    EXPECT_EQ(c_.resetId(l, 1), c.status);
    EXPECT_EQ(c_.acknowledge(l, "Temp"), c.status);
    EXPECT_EQ(c_.acknowledgeId(l, 1), c.status);
    // A set has no status to return, so every link failure shows as id 0.
    EXPECT_EQ(c_.set(l, "Temp"), 0u);
    // NONE is asked for on purpose: an alarm that does not exist would answer TRUE, so FALSE shows
    // that a bad link is not taken for a missing alarm.
    EXPECT_FALSE(c_.checkState(l, "Temp", ksVIGIL_STATE_NONE));
    EXPECT_FALSE(c_.checkStateId(l, 1, ksVIGIL_STATE_NONE));
    EXPECT_FALSE(c_.checkReaction(l, "Stop"));
  }
  EXPECT_EQ(c_.reset(&link_, nullptr), ksVIGIL_ERR_NAME_NULL);
  EXPECT_EQ(c_.reset(&link_, ""), ksVIGIL_ERR_NAME_EMPTY);
  EXPECT_EQ(c_.acknowledge(&link_, nullptr), ksVIGIL_ERR_NAME_NULL);
  EXPECT_EQ(c_.acknowledge(&link_, ""), ksVIGIL_ERR_NAME_EMPTY);
  EXPECT_EQ(c_.set(&link_, ""), 0u);
  // The name and the link are good here, but every set in the loop failed, so there is no session
  // to find. Unknown ids give the same status.
  EXPECT_EQ(c_.reset(&link_, "Temp"), ksVIGIL_ERR_ALARM_NOT_ACTIVE);
  EXPECT_EQ(c_.resetId(&link_, 12345), ksVIGIL_ERR_ALARM_NOT_ACTIVE);
  EXPECT_EQ(c_.acknowledgeId(&link_, 12345), ksVIGIL_ERR_ALARM_NOT_ACTIVE);
}

TEST_F(VigilModule, ASessionOwnedButSetElsewhereIsFoundOnlyForAcknowledging) {
  ASSERT_EQ(zr_config_load_text("[UserMgmt/Alarms]\nkest.Vigil.Core.Configuration/\\x5B0]/Name : STRING = LoginFailed\n"),
            0);
  startCore();
  // The new registry is tied to line1_, the core's registry, but has its own alarm service,
  // through which the alarm is set.
  Registry users = makeRegistry("UserMgmt", line1_);
  // The module's factory, as a component of the user management finds it.
  auto factory = zrtest::findAs<kest::IVigilFactory>("kest.Vigil.Factory");
  ASSERT_TRUE(factory);
  kest::IVigilService* local = factory->createAlarmService(users.get());
  ASSERT_NE(local, nullptr);
  uint32_t id = 0;
  ASSERT_EQ(local->createOrSetExisting("LoginFailed", &id, nullptr), 0);
  ASSERT_NE(id, 0u);

  // Resetting through the core's link fails by name and by id alike, although the id is a real
  // one; acknowledging below succeeds with the same two keys.
  EXPECT_EQ(c_.reset(&link_, "LoginFailed"), ksVIGIL_ERR_ALARM_NOT_ACTIVE);
  EXPECT_EQ(c_.resetId(&link_, id), ksVIGIL_ERR_ALARM_NOT_ACTIVE);
  EXPECT_FALSE(c_.checkState(&link_, "LoginFailed", ksVIGIL_STATE_ACTIVE));  // mode 0 does not see it
  EXPECT_EQ(c_.acknowledge(&link_, "LoginFailed"), ksVIGIL_NO_ERROR);
  // The alarm was already acknowledged by name one step before, so this also shows that
  // acknowledging twice is no error.
  EXPECT_EQ(c_.acknowledgeId(&link_, id), ksVIGIL_NO_ERROR);
  // Through the registry that set it the session is fully visible: the acknowledgement made over
  // the core's link shows here, and the reset works.
  KsComIdentType usersLink = zrtest::linkTo(users.get());
  EXPECT_TRUE(c_.checkState(&usersLink, "LoginFailed", ksVIGIL_STATE_ACKNOWLEDGED));
  EXPECT_EQ(c_.reset(&usersLink, "LoginFailed"), ksVIGIL_NO_ERROR);
  EXPECT_TRUE(c_.checkState(&usersLink, "LoginFailed", ksVIGIL_STATE_NONE));
  // The user management goes before the core, as its component is recycled first.
  line1_->unregisterService(Tavik::Pointer<kest::IService>(users.get()));
  EXPECT_EQ(users->remove(), 0);
}

TEST_F(VigilModule, StateTests) {
  // Both names are configured but only Temp is set, so Gone stands for a known alarm without a
  // session.
  startCore("[0]/Name : STRING = Temp\n[1]/Name : STRING = Gone\n");
  const UDINT id = c_.set(&link_, "Temp");
  ASSERT_NE(id, 0u);
  // Temp is active and unacknowledged, so exactly those two rows are true for it. States outside
  // the enumeration, 5 and -1, are false for either alarm, and an empty name is false even for
  // NONE.
  struct Case {
    const char* name;
    int32_t state;
    bool expected;
  } cases[] = {
      {"Temp", ksVIGIL_STATE_NONE, false},          {"Temp", ksVIGIL_STATE_ACTIVE, true},
      {"Temp", ksVIGIL_STATE_INACTIVE, false},      {"Temp", ksVIGIL_STATE_ACKNOWLEDGED, false},
      {"Temp", ksVIGIL_STATE_UNACKNOWLEDGED, true}, {"Temp", 5, false},
      {"Temp", -1, false},                          {"Gone", ksVIGIL_STATE_NONE, true},
      {"Gone", ksVIGIL_STATE_ACTIVE, false},        {"Gone", 5, false},
      {"", ksVIGIL_STATE_NONE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.state));
    const auto state = static_cast<KsVigilStateEnum>(c.state);
    EXPECT_EQ(c_.checkState(&link_, c.name, state) != 0, c.expected);
    // Only Temp has an id to ask with. The name is wrapped in a std::string so that the texts are
    // compared, not the pointers.
    if (c.name == std::string("Temp")) {
      EXPECT_EQ(c_.checkStateId(&link_, id, state) != 0, c.expected);
    }
  }
  EXPECT_FALSE(c_.checkState(&link_, nullptr, ksVIGIL_STATE_NONE));
  // Id 0 never names a session and is refused even for NONE, while an unknown id other than 0
  // counts as an alarm that is gone and answers TRUE to NONE.
  EXPECT_FALSE(c_.checkStateId(&link_, 0, ksVIGIL_STATE_NONE));
  EXPECT_TRUE(c_.checkStateId(&link_, id + 1000, ksVIGIL_STATE_NONE));
  EXPECT_FALSE(c_.checkStateId(&link_, id + 1000, static_cast<KsVigilStateEnum>(7)));
  // Nothing left pending: no list holds a session of the module when it is unloaded.
  EXPECT_EQ(c_.reset(&link_, "Temp"), 0);
  // After the reset the alarm still waits for its acknowledgement, so it is found here; this
  // second step empties the list.
  EXPECT_EQ(c_.acknowledge(&link_, "Temp"), 0);
  zr_com_pump_all(100);
  EXPECT_TRUE(list_.rows().empty());
}

TEST_F(VigilModule, ReactionTest) {
  startCore();
  EXPECT_FALSE(c_.checkReaction(&link_, "Stop"));
  ASSERT_NE(c_.set(&link_, "Temp"), 0u);
  // The lookup hands the test a reference to the session, which the release below gives back; the
  // pointer must not be used after that.
  kest::IAlarmSession* session = nullptr;
  ASSERT_EQ(coreService().findSessionByName("Temp", &session, 0), 0);
  // The reaction is entered in the monitor directly, without any mapping in the configuration. The
  // cast is needed because the lookup gives the interface and setReaction takes the concrete
  // session.
  reactionService().monitor().setReaction("Stop", *static_cast<kest::KsAlarm::AlarmSession*>(session));
  EXPECT_TRUE(c_.checkReaction(&link_, "Stop"));
  // Names must match in full: neither a beginning of Stop nor a longer word that starts with it
  // counts.
  EXPECT_FALSE(c_.checkReaction(&link_, "Sto"));
  EXPECT_FALSE(c_.checkReaction(&link_, "Stopped"));
  EXPECT_FALSE(c_.checkReaction(&link_, ""));
  EXPECT_FALSE(c_.checkReaction(&link_, nullptr));
  // Acknowledging and resetting end the alarm, and with it the reaction it was holding, so the
  // same question then gives FALSE.
  session->acknowledge();
  session->reset();
  session->release();
  EXPECT_FALSE(c_.checkReaction(&link_, "Stop"));
  Registry empty = makeRegistry("Empty");
  KsComIdentType emptyLink = zrtest::linkTo(empty.get());
  EXPECT_FALSE(c_.checkReaction(&emptyLink, "Stop"));
}

}  // namespace
}  // namespace vigilmodule
