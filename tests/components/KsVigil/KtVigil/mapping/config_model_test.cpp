// The mapping configuration block's models: reading one mapping's actions into the
// block structure (the rest set to none), a mapping that is not there, writing actions
// back with the stale ones after them deleted, a new mapping created, action numbers
// without a word refused before anything is written; and the search of an alarm
// definition by name.
#include <cstring>
#include "mapping/MappingConfigModel.hpp"
#include "mapping_fixture.hpp"

namespace {

using kest::KsAlarm::AlarmSearchConfigVisitor;
using kest::KsAlarm::DefaultMappingConfigModel;
using kest::KsAlarm::MappingConfigModel;

// Moves mapping actions between configuration text and the KsVigilMappingConfigType block in both
// directions and checks each side. SetUp() loads this text before each test, so [0] for A, [1] for
// B and the three default actions are the starting state that the expected indexes rely on. read()
// and write() pass through inGroup(), which opens the section, enters the group, runs the model
// and closes the section again, so a later read sees only what was stored. The last test loads a
// section of its own and exercises the search visitor without the block.
constexpr const char* SECTION =
    "Mapping/[0]/Alarm : STRING = A\nMapping/[0]/[0]/Type : STRING = Remain\n"
    "Mapping/[1]/Alarm : STRING = B\n"
    "Mapping/[1]/[0]/Type : STRING = Reaction\nMapping/[1]/[0]/Name : STRING = Stop\n"
    "Mapping/[1]/[1]/Type : STRING = EscalateReaction\nMapping/[1]/[1]/Reaction : STRING = Horn\n"
    "Mapping/[1]/[2]/Type : STRING = Escalate\nMapping/[1]/[2]/Name : STRING = Ignored\n"
    "Mapping/[1]/[3]/Type : STRING = AggregateLocal\nMapping/[1]/[3]/Name : STRING = G\n"
    "Mapping/[1]/[4]/Type : STRING = Unknown\n"
    "Default/[0]/Type : STRING = SendMessage\nDefault/[1]/Type : STRING = Replace\n"
    "Default/[1]/Name : STRING = R\nDefault/[2]/Type : STRING = Escalate\n";

class MappingModels : public vigiltest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core", SECTION), 0);
    std::memset(&config, 0x55, sizeof config);  // what the block held before
    // Filling with 0x55 leaves no terminator in any name. Ending each one keeps it a valid string
    // where a read leaves the name untouched.
    for (auto& a : config.Action) a.Name[sizeof a.Name - 1] = '\0';
  }
  // Runs f on the section's group, for reading or writing.
  template <class F>
  void inGroup(const char* group, bool writing, F f) {
    kest::IConfigService& s = vigilsvc::configService();
    kest::IConfigReader* r = writing ? s.openForWriting("Line1", "kest.Vigil.Core", 0)
                                     : s.openForReading("Line1", "kest.Vigil.Core", 0);
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->enterGroup(group), 0);
    f(*r);
    // The group is left before the section is closed, undoing the two steps in reverse order.
    r->leaveGroup();
    s.closeSection(r);
  }
  kest::Status read(const char* group, const char* name, KsVigilMappingConfigType* into) {
    kest::Status st = 0;
    inGroup(group, false, [&](kest::IConfigReader& r) {
      // The group decides the model. The default list has no alarm to look up, so name is unused
      // there and the tests may pass null.
      if (std::strcmp(group, "Default") == 0) st = DefaultMappingConfigModel::readFromConfiguration(r, into);
      else st = MappingConfigModel(name, "Alarm").readFromConfiguration(r, into);
    });
    return st;
  }
  kest::Status write(const char* group, const char* name, const KsVigilMappingConfigType& from) {
    kest::Status st = 0;
    inGroup(group, true, [&](kest::IConfigReader& r) {
      // The downcast holds only because inGroup() is called with writing true and so got its
      // reader from openForWriting().
      auto& w = static_cast<kest::IConfigAccessor&>(r);
      if (std::strcmp(group, "Default") == 0) st = DefaultMappingConfigModel::writeToConfiguration(w, &from);
      else st = MappingConfigModel(name, "Alarm").writeToConfiguration(w, &from);
    });
    return st;
  }
  static void set(KsVigilActionConfigType& a, int type, const char* name) {
    // Taking an int lets a test store numbers for which it uses no enumerator, such as 7, or 9,
    // which the model must refuse.
    a.Type = static_cast<KsVigilActionEnum>(type);
    std::strncpy(a.Name, name, sizeof a.Name);
  }
  KsVigilMappingConfigType config;
};

TEST_F(MappingModels, ReadingFillsTheActionsAndSetsTheRestToNone) {
  ASSERT_EQ(read("Default", nullptr, &config), 0);
  EXPECT_EQ(config.Action[0].Type, ksVIGIL_ACT_SEND_MESSAGE);
  EXPECT_EQ(config.Action[1].Type, ksVIGIL_ACT_REPLACE_ALARM);
  EXPECT_STREQ(config.Action[1].Name, "R");
  EXPECT_EQ(config.Action[2].Type, ksVIGIL_ACT_ESCALATE_ALARM);
  // SetUp() left 0x55 bytes in these entries, so none and an empty name show that the read cleared
  // entries 3 to 19 itself.
  for (int k = 3; k < 20; ++k) {
    EXPECT_EQ(config.Action[k].Type, ksVIGIL_ACT_NONE) << k;
    EXPECT_STREQ(config.Action[k].Name, "") << k;
  }

  // Marks the name of entry 2 before B is read. B's third action is an Escalate whose configured
  // Name is "Ignored", so the check further down can tell an untouched name from a copied or
  // cleared one.
  std::memset(config.Action[2].Name, 'x', 3);
  config.Action[2].Name[3] = '\0';
  ASSERT_EQ(read("Mapping", "B", &config), 0);
  EXPECT_EQ(config.Action[0].Type, ksVIGIL_ACT_REACTION);
  EXPECT_STREQ(config.Action[0].Name, "Stop");
  EXPECT_EQ(config.Action[1].Type, ksVIGIL_ACT_ESCALATE_REACTION);
  EXPECT_STREQ(config.Action[1].Name, "Horn");
  EXPECT_STREQ(config.Action[2].Name, "xxx");  // an escalation carries no text: left as it was
  EXPECT_EQ(static_cast<int>(config.Action[3].Type), 8);
  EXPECT_STREQ(config.Action[3].Name, "G");
  EXPECT_EQ(config.Action[4].Type, ksVIGIL_ACT_NONE);  // an unknown word
  EXPECT_EQ(read("Mapping", "Z", &config), kest::KsAlarm::VigilStatus::MAPPING_NOT_FOUND);
  EXPECT_EQ(read("Mapping", "B", nullptr), kest::Code::ERR_CONFIG_NULL);
}

TEST_F(MappingModels, WritingReplacesTheActionsAndDeletesTheStaleOnes) {
  // Type zero is none and ends the list, so only the two entries set below are written. B had five
  // actions, [0] to [4], which makes [2], [3] and [4] the stale ones.
  std::memset(&config, 0, sizeof config);
  set(config.Action[0], 6, "");
  set(config.Action[1], 7, "Group");
  ASSERT_EQ(write("Mapping", "B", config), 0);  // [2] onward existed before
  KsVigilMappingConfigType back;
  ASSERT_EQ(read("Mapping", "B", &back), 0);
  EXPECT_EQ(back.Action[0].Type, ksVIGIL_ACT_REMAIN);
  EXPECT_EQ(static_cast<int>(back.Action[1].Type), 7);
  EXPECT_STREQ(back.Action[1].Name, "Group");
  EXPECT_EQ(back.Action[2].Type, ksVIGIL_ACT_NONE);
  inGroup("Mapping", false, [&](kest::IConfigReader& r) {
    for (const char* stale : {"[1]/[2]", "[1]/[3]", "[1]/[4]"}) {
      EXPECT_LT(r.enterGroup(stale), 0) << stale;
      r.leaveGroup();
    }
  });

  set(config.Action[0], 3, "Siren");
  // The entry still holds the name "Group", but its type alone ends the list, so just the Siren
  // action is written.
  config.Action[1].Type = ksVIGIL_ACT_NONE;
  ASSERT_EQ(write("Mapping", "New", config), 0);  // created after the last element
  inGroup("Mapping", false, [&](kest::IConfigReader& r) {
    // The loaded text has [0] for A and [1] for B, so the new mapping must be [2], with its alarm
    // name stored along with the actions.
    ASSERT_GE(r.enterGroup("[2]"), 0);
    EXPECT_STREQ(r.property("Alarm").getText(""), "New");
    r.leaveGroup();
  });
  ASSERT_EQ(read("Mapping", "New", &back), 0);
  EXPECT_EQ(back.Action[0].Type, ksVIGIL_ACT_ESCALATE_REACTION);
  EXPECT_STREQ(back.Action[0].Name, "Siren");
}

TEST_F(MappingModels, ActionNumbersWithoutAWordAreRefusedBeforeAnythingIsWritten) {
  std::memset(&config, 0, sizeof config);
  set(config.Action[0], 1, "Changed");
  set(config.Action[5], 9, "Beyond");  // after a none: still checked
  for (const char* group : {"Mapping", "Default"}) {
    SCOPED_TRACE(group);
    EXPECT_EQ(write(group, "B", config), kest::Code::ERR_CONFIG_INVALID);
  }
  KsVigilMappingConfigType back;
  ASSERT_EQ(read("Mapping", "B", &back), 0);
  // Entry 0 of the refused block was named "Changed"; finding "Stop" shows that the check of the
  // whole block comes before the first write.
  EXPECT_STREQ(back.Action[0].Name, "Stop");
  ASSERT_EQ(read("Default", nullptr, &back), 0);
  // The third default action is still there too, so the refused write deleted nothing either.
  EXPECT_EQ(back.Action[2].Type, ksVIGIL_ACT_ESCALATE_ALARM);
}

TEST_F(MappingModels, ADefaultListStartingWithNoneKeepsItsFirstAction) {
  std::memset(&config, 0, sizeof config);
  // An all-none block deletes [1] and [2] but leaves [0], so writing such a block does not empty
  // the default list.
  ASSERT_EQ(write("Default", nullptr, config), 0);
  KsVigilMappingConfigType back;
  ASSERT_EQ(read("Default", nullptr, &back), 0);
  EXPECT_EQ(back.Action[0].Type, ksVIGIL_ACT_SEND_MESSAGE);
  EXPECT_EQ(back.Action[1].Type, ksVIGIL_ACT_NONE);
}

TEST_F(MappingModels, TheAlarmSearchFindsByNameAndReportsTheHighestIndex) {
  // C is the name of [1]/Inner and of Other only. Neither is a numbered element directly in the
  // section, so the search must not report it.
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Configuration",
                                  "[0]/Name : STRING = A\n[1]/Name : STRING = B\n[1]/Inner/Name : STRING = C\n"
                                  "Other/Name : STRING = C\n"),
            0);
  // Searching for C passes both elements without a hit and reports 1 as the highest. Searching for
  // A reports 0 although [1] exists, so the highest index covers only the elements up to the
  // match.
  struct Case {
    const char* name;
    bool found;
    int32_t index, highest;
  } cases[] = {{"B", true, 1, 1}, {"C", false, 1, 1}, {"A", true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlarmSearchConfigVisitor search(c.name);
    vigilsvc::withSection("Line1", "kest.Vigil.Core.Configuration", [&](kest::IConfigReader& r) { r.visit(search); });
    EXPECT_EQ(search.found(), c.found);
    // Without a hit the index is not compared, so the 1 given for C has no effect.
    if (c.found) {
      EXPECT_EQ(search.index(), c.index);
    }
    EXPECT_EQ(search.highestIndex(), c.highest);
  }
  // An element name is a bracket, an optional minus, at least one digit and a closing bracket,
  // with nothing around or between. The value must fit int32_t with its sign counted: -2147483648
  // is accepted, while 2147483648, one above the maximum, is refused instead of wrapping.
  struct Name {
    const char* text;
    bool element;
    int32_t index;
  } names[] = {{"[0]", true, 0},          {"[17]", true, 17},       {"[-3]", true, -3},
               {"[2147483647]", true, 2147483647}, {"[-2147483648]", true, INT32_MIN},
               {"[2147483648]", false, 0}, {"[]", false, 0},        {"[-]", false, 0},
               {"[+1]", false, 0},        {"[1a]", false, 0},       {"1", false, 0},
               {"[ 1]", false, 0},        {"Alarm[1]", false, 0}};
  for (const Name& n : names) {
    int32_t i = 0;
    EXPECT_EQ(AlarmSearchConfigVisitor::elementIndex(n.text, i), n.element) << n.text;
    if (n.element) {
      EXPECT_EQ(i, n.index) << n.text;
    }
  }
}

}  // namespace
