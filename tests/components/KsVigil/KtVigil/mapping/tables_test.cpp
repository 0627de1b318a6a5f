// Loading the mapping section into tables: how a pattern is cut for its match kind,
// the monitoring-kind word (an unknown one logged once and taken as every kind),
// severity texts, the action keys each action needs, and a reload that empties what the
// section no longer holds.
#include <memory>
#include "mapping_fixture.hpp"
#include "support/ConfigStorage.hpp"

namespace {

using kest::KsAlarm::Mapping;
using kest::KsAlarm::VigilStatus::UNKNOWN_MONITORING_KIND;

// The helper core() takes a core's name, its parent, the text of its mapping section and, where a
// test raises alarms, the text of its definitions.
class MappingTables : public vigilmap::MappingFixture {};

// Stars at the ends choose the match kind and are cut off, while a star inside keeps the whole
// pattern as kind 6. The part behind '#' is split off first: "Temp*#HighHigh" becomes kind 3 with
// the text "Temp" and the filter 8.
TEST_F(MappingTables, PatternsAreCutByMatchKind) {
  struct Case {
    const char* pattern;
    uint32_t matchKind;
    const char* text;
    // The filter is 1 for Low, 2 for High, 4 for LowLow and 8 for HighHigh; 0 lets every kind
    // through, which is also what the unknown word "Hi" ends up as.
    uint32_t kindFilter;
  } cases[] = {
      {"Motor*", 3, "Motor", 0}, {"*Motor", 4, "Motor", 0},  {"*Motor*", 5, "Motor", 0},
      {"Mo*or", 6, "Mo*or", 0},  {"*", 1, "*", 0},           {"Motor", 2, "Motor", 0},
      {"#High", 0, "", 2},       {"Temp*#HighHigh", 3, "Temp", 8}, {"Temp*#Hi", 3, "Temp", 0},
      {"A#Low", 2, "A", 1},      {"A#LowLow", 2, "A", 4},    {"*a*b*", 6, "*a*b*", 0},
  };
  std::string lines;
  int i = 0;
  for (const Case& c : cases) {
    const std::string at = "Mapping/[" + std::to_string(i++) + "]/";
    // An element gets one Remain action, so the action count below is 1 for each pattern, whatever
    // its kind.
    lines += at + "Alarm : STRING = " + c.pattern + "\n" + at + "[0]/Type : STRING = Remain\n";
  }
  lines += "Mapping/[99]/[0]/Type : STRING = Remain\n";  // no pattern: dropped
  // Cleared right before the load, so that the texts compared below come from this load alone.
  zr_diag_clear();
  Core& c = core("Line1", nullptr, lines);
  kest::KsAlarm::Ref<Mapping::Tables> t = c->mapping().tables();
  ASSERT_TRUE(t);
  // The loop pairs table entry k with case k, which holds only if no case was dropped. The same
  // count proves that element [99], which has an action but no pattern, left no entry.
  ASSERT_EQ(t->byName.size(), sizeof cases / sizeof cases[0]);
  for (size_t k = 0; k < t->byName.size(); ++k) {
    SCOPED_TRACE(cases[k].pattern);
    EXPECT_EQ(t->byName[k].name.kind, cases[k].matchKind);
    EXPECT_EQ(t->byName[k].name.text, cases[k].text);
    EXPECT_EQ(t->byName[k].kindFilter, cases[k].kindFilter);
    EXPECT_EQ(t->byName[k].actions.size(), 1u);
  }
  EXPECT_EQ(vigilsvc::loggedTexts(UNKNOWN_MONITORING_KIND), (std::vector<std::string>{"Hi"}));
  EXPECT_FALSE(t->byName[6].matches(""));  // kind 0 never matches
  EXPECT_TRUE(t->byName[3].matches("Motor"));
  EXPECT_FALSE(t->byName[3].matches("Mo*tor"));
}

// One session can run mappings from both tables: kind 2 sets "Any" through its name and "H"
// through severity 4, which lies in 3..5 with the filter High. Kind 0 passes only the mapping
// whose unknown word "Hi" became no filter; a mapping that has a filter does not run for it.
TEST_F(MappingTables, TheMonitoringKindChoosesTheSessionsAMappingRunsFor) {
  Core& c = core("Line1", nullptr,
                 "Mapping/[0]/Alarm : STRING = Temp*#HighHigh\nMapping/[0]/[0]/Type : STRING = Reaction\n"
                 "Mapping/[0]/[0]/Name : STRING = HH\n"
                 "Mapping/[1]/Alarm : STRING = Temp*#Hi\nMapping/[1]/[0]/Type : STRING = Reaction\n"
                 "Mapping/[1]/[0]/Name : STRING = Any\n"
                 "BySeverity/[0]/Severity : STRING = 3..5#High\nBySeverity/[0]/[0]/Type : STRING = Reaction\n"
                 "BySeverity/[0]/[0]/Name : STRING = H\n",
                 "[0]/Name : STRING = TempA\n[0]/Severity : UDINT = 4\n");
  struct Case {
    int32_t kind;
    bool hh, any, high;
  } cases[] = {{0, false, true, false}, {2, false, true, true}, {8, true, true, false}};
  for (const Case& k : cases) {
    vigilmap::Ref<vigilmap::AlarmSession> s = raise(c, "TempA", k.kind);
    SCOPED_TRACE(k.kind);
    EXPECT_EQ(c->reactions().isReactionSet("HH"), k.hh);
    EXPECT_EQ(c->reactions().isReactionSet("Any"), k.any);
    EXPECT_EQ(c->reactions().isReactionSet("H"), k.high);
    // Both calls are needed before the next case, because a reaction is held until the
    // acknowledgement by default. Otherwise "H" from kind 2 would still be set for kind 8, which
    // expects it clear.
    s->reset();
    s->acknowledge();
  }
}

// Numbers follow their prefix: 0x is hexadecimal, 0b binary, and 0o or a plain leading 0 octal, so
// "017" gives 15 and "08" is refused. A missing upper end repeats the lower one ("7.." is 7 to 7),
// but a missing lower end drops the element. A reversed range is kept as written, and 4294967295
// is the largest value accepted.
TEST_F(MappingTables, SeverityTextsGiveRangesOrDropTheElement) {
  struct Case {
    const char* text;
    bool kept;
    uint32_t lowest, highest;
  } cases[] = {
      {"10..20", true, 10, 20}, {"0x10", true, 16, 16},     {"7..", true, 7, 7},        {"20..10", true, 20, 10},
      {"abc", false, 0, 0},     {"0b101", true, 5, 5},      {"0o17", true, 15, 15},     {"017", true, 15, 15},
      {"0", true, 0, 0},        {"4294967295", true, 0xFFFFFFFFu, 0xFFFFFFFFu},        {"4294967296", false, 0, 0},
      {"..5", false, 0, 0},     {"1..x", false, 0, 0},      {"08", false, 0, 0},        {"0x", false, 0, 0},
      {"-1", false, 0, 0},      {"3..5#High", true, 3, 5},
  };
  std::string lines;
  int i = 0;
  for (const Case& c : cases) {
    const std::string at = "BySeverity/[" + std::to_string(i++) + "]/";
    lines += at + "Severity : STRING = " + c.text + "\n" + at + "[0]/Type : STRING = Remain\n";
  }
  Core& c = core("Line1", nullptr, lines);
  kest::KsAlarm::Ref<Mapping::Tables> t = c->mapping().tables();
  // Counts the kept cases only: a dropped element leaves no gap in the table, so the entry after
  // "abc" is the one for "0b101".
  size_t at = 0;
  for (const Case& k : cases) {
    if (!k.kept) continue;
    SCOPED_TRACE(k.text);
    // Stops the test before the index runs past the table if an element was dropped that should
    // have been kept.
    ASSERT_LT(at, t->bySeverity.size());
    EXPECT_EQ(t->bySeverity[at].lowest, k.lowest);
    EXPECT_EQ(t->bySeverity[at].highest, k.highest);
    ++at;
  }
  EXPECT_EQ(t->bySeverity.size(), at);
}

// The key must be the one its action reads: EscalateReaction wants Reaction and is not made from
// Name alone. Escalate, SendMessage and Remain need no further key. Type words are case-sensitive,
// so "remain" makes nothing.
TEST_F(MappingTables, ActionsWithoutTheirKeyAreLeftOut) {
  struct Case {
    const char* keys;
    bool made;
  } cases[] = {
      {"Type : STRING = Reaction\n", false},        {"Type : STRING = Reaction\nName : STRING = S\n", true},
      {"Type : STRING = EscalateReaction\nName : STRING = S\n", false},
      {"Type : STRING = EscalateReaction\nReaction : STRING = S\n", true},
      {"Type : STRING = Replace\n", false},         {"Type : STRING = Replace\nName : STRING = B\n", true},
      {"Type : STRING = Aggregate\nName : STRING = B\n", true}, {"Type : STRING = AggregateLocal\n", false},
      {"Type : STRING = Escalate\n", true},         {"Type : STRING = SendMessage\n", true},
      {"Type : STRING = Remain\n", true},           {"Type : STRING = None\n", false},
      {"Type : STRING = remain\n", false},          {"Name : STRING = S\n", false},
  };
  size_t made = 0;
  std::string lines;
  int i = 0;
  for (const Case& c : cases) {
    const std::string at = "Default/[" + std::to_string(i++) + "]/";
    std::string keys = c.keys;
    size_t from = 0;
    // Puts the element's path in front of each key line, since every line of a section carries its
    // full path. Each keys text has to end in a newline: without one, find() returns npos, end + 1
    // wraps to 0 and the loop starts over for ever.
    while (from < keys.size()) {
      const size_t end = keys.find('\n', from);
      lines += at + keys.substr(from, end - from) + "\n";
      from = end + 1;
    }
    if (c.made) ++made;
  }
  Core& c = core("Line1", nullptr, lines);
  // Seven of the fourteen elements give an action; the others leave no empty place in the list.
  EXPECT_EQ(c->mapping().tables()->defaults.size(), made);
}

TEST_F(MappingTables, TheActionFactoryReadsAnActionGroup) {
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core",
                                  "Default/[0]/Type : STRING = Reaction\nDefault/[0]/Name : STRING = Stop\n"
                                  "Default/[1]/Type : STRING = Reaction\n"),
            0);
  // No core takes part here: the section is opened directly from storage and its groups are handed
  // to the factory.
  kest::KsAlarm::ActionFactory factory;
  kest::KsAlarm::ConfigStorage storage({"Line1", "kest.Vigil.Core", nullptr},
                                       kest::KsAlarm::Internal::OpenReadOnlyConfigTag{});
  kest::KsAlarm::ConfigGroup defaults = storage.root().findGroup("Default");
  kest::KsAlarm::ConfigGroup first = defaults.findGroup("[0]");
  // createAction returns a raw pointer that the caller owns, hence the unique_ptr.
  std::unique_ptr<kest::KsAlarm::Action> made(factory.createAction(first));
  auto* reaction = dynamic_cast<kest::KsAlarm::LocalReaction*>(made.get());
  ASSERT_NE(reaction, nullptr);
  EXPECT_EQ(reaction->reaction(), "Stop");
  kest::KsAlarm::ConfigGroup second = defaults.findGroup("[1]");
  EXPECT_EQ(factory.createAction(second), nullptr);  // no Name
  // Looking up a group that does not exist still yields a group object; it is createAction that
  // answers null for it.
  kest::KsAlarm::ConfigGroup missing = defaults.findGroup("[7]");
  EXPECT_EQ(factory.createAction(missing), nullptr);
  std::unique_ptr<kest::KsAlarm::DefaultAction> fallback(factory.createDefaultAction());
  EXPECT_NE(fallback, nullptr);
}

// Each getter moves its table out of the factory, so a second call finds it empty. The defaults
// come as a pointer the caller must delete, and even the second call returns an empty vector, not
// null.
TEST_F(MappingTables, TheFactoryHandsEachTableOverOnce) {
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core",
                                  "Mapping/[0]/Alarm : STRING = A\nMapping/[0]/[0]/Type : STRING = Remain\n"
                                  "BySeverity/[0]/Severity : STRING = 1\nDefault/[0]/Type : STRING = Escalate\n"),
            0);
  kest::KsAlarm::StdMappingFactory factory;
  vigilsvc::withSection("Line1", "kest.Vigil.Core", [&](kest::IConfigReader& r) { EXPECT_EQ(factory.load(r), 0); });
  EXPECT_EQ(factory.getMatches().size(), 1u);
  EXPECT_TRUE(factory.getMatches().empty());
  // The severity element has no action at all and still counts as a match.
  EXPECT_EQ(factory.getSeverityMatches().size(), 1u);
  EXPECT_TRUE(factory.getSeverityMatches().empty());
  std::unique_ptr<Mapping::ActionVector> defaults(factory.getDefaultActions());
  EXPECT_EQ(defaults->size(), 1u);
  std::unique_ptr<Mapping::ActionVector> again(factory.getDefaultActions());
  EXPECT_TRUE(again->empty());
}

TEST_F(MappingTables, AReloadReplacesTheTablesAsAWhole) {
  Core& c = core("Line1", nullptr,
                 "Mapping/[0]/Alarm : STRING = A\nMapping/[0]/[0]/Type : STRING = Remain\n"
                 "BySeverity/[0]/Severity : STRING = 1\nBySeverity/[0]/[0]/Type : STRING = Remain\n"
                 "Default/[0]/Type : STRING = Remain\n");
  // Holding this reference keeps the old tables alive through the reload, so the new ones cannot
  // land at the same address and the pointer comparison below is meaningful.
  kest::KsAlarm::Ref<Mapping::Tables> before = c->mapping().tables();
  kest::IConfigService& config = vigilsvc::configService();
  kest::IConfigAccessor* w = config.openForWriting("Line1", "kest.Vigil.Core", 0);
  ASSERT_NE(w, nullptr);
  // Only these two groups go; Mapping stays in the section, which is why the new tables still hold
  // one name entry.
  EXPECT_GE(w->deleteGroup("BySeverity"), 0);
  EXPECT_GE(w->deleteGroup("Default"), 0);
  config.closeSection(w);  // tells the core
  kest::KsAlarm::Ref<Mapping::Tables> after = c->mapping().tables();
  ASSERT_NE(after.get(), before.get());
  EXPECT_EQ(after->byName.size(), 1u);
  EXPECT_TRUE(after->bySeverity.empty());
  EXPECT_TRUE(after->defaults.empty());
  EXPECT_EQ(before->bySeverity.size(), 1u);  // what a holder took stays whole
}

}  // namespace
