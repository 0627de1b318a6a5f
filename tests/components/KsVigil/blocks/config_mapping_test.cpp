// KsVigilConfigMapping through the loaded module: Load and Save of a mapping by alarm
// name, by severity and of the default mapping on the linked registry's section
// "kest.Vigil.Core"; the search in index order that stops at a gap, stale actions
// removed, the default mapping's first action kept, a mapping with an action number
// that has no word refused before anything is written, and a failing write reported.
#include <cstring>
#include "config_fixture.hpp"

namespace vigilblocks {
namespace {

// The StatusID that Save is expected to end with when the armed fault makes the configuration
// refuse a write.
constexpr int32_t kRefused = ZR_COM_ERR_REFUSED;

// The block holds pointers to name_ and config_, so a test changes the mapping between two
// commands by writing to these members, without wiring the block again.
class ConfigMapping : public ConfigBlock<KsVigilConfigMapping_typ> {
 protected:
  // The pointers are set and the structure declared before startWith, because that already cycles
  // the enabled block until it is Active. Type is left to the test, which sets it before raising a
  // command.
  void start(const std::string& lines) {
    b.Name = name_;
    b.Configuration = &config_;
    declare(config_, "KsVigilMappingConfigType");
    startWith("KsVigilConfigMapping", "kest.Vigil.Core", lines);
  }
  void setName(const char* n) { std::strcpy(name_, n); }
  // Takes a plain number instead of the enum so that tests can also store values without an action
  // word, such as 9 or 99.
  void action(unsigned i, int32_t type, const char* n) {
    config_.Action[i].Type = static_cast<KsVigilActionEnum>(type);
    std::strcpy(config_.Action[i].Name, n);
  }
  char name_[256] = "Pump";
  KsVigilMappingConfigType config_{};
};

// Index 2 is left out on purpose: Fan is at 0, Oil at 1, and Pump at 3 lies behind the gap.
const char* kThreeMappings =
    "Mapping/[0]/Alarm : STRING = Fan\n"
    "Mapping/[0]/[0]/Type : STRING = Remain\n"
    "Mapping/[1]/Alarm : STRING = Oil\n"
    "Mapping/[1]/[0]/Type : STRING = Escalate\n"
    "Mapping/[3]/Alarm : STRING = Pump\n"
    "Mapping/[3]/[0]/Type : STRING = Reaction\n"
    "Mapping/[3]/[0]/Name : STRING = Stop\n";

// The search passes Fan and Oil and ends at the missing index 2, so Load does not find Pump
// although it is stored at 3. Save ends its search at the same place and writes the new mapping to
// index 2.
TEST_F(ConfigMapping, AGapEndsTheSearchAndSaveAddsTheMappingInIt) {
  start(kThreeMappings);
  b.Type = ksVIGIL_MAPPING_TYPE_ALARM_NAME;
  action(0, 99, "kept");  // a failed Load leaves the structure as it was
  EXPECT_EQ(command(&KsVigilConfigMapping_typ::Load), ksVIGIL_ERR_NAME_NOT_FOUND);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(config_.Action[0].Type, 99);
  release(&KsVigilConfigMapping_typ::Load);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_FALSE(b.Error);

  action(0, ksVIGIL_ACT_REPLACE_ALARM, "PumpHot");
  action(1, ksVIGIL_ACT_ESCALATE_REACTION, "Halt");
  EXPECT_EQ(command(&KsVigilConfigMapping_typ::Save), 0);
  EXPECT_TRUE(b.CommandDone);
  const std::string d = dump();
  EXPECT_TRUE(has(d, "Mapping/[2]/Alarm : STRING = Pump\n")) << d;
  EXPECT_TRUE(has(d, "Mapping/[2]/[0]/Type : STRING = Replace\n"));
  EXPECT_TRUE(has(d, "Mapping/[2]/[0]/Name : STRING = PumpHot\n"));
  // The key for an action's name depends on its type: an escalated reaction is stored under
  // Reaction, a replacing alarm under Name.
  EXPECT_TRUE(has(d, "Mapping/[2]/[1]/Reaction : STRING = Halt\n"));
  EXPECT_TRUE(has(d, "Mapping/[3]/[0]/Name : STRING = Stop\n"));  // untouched
  release(&KsVigilConfigMapping_typ::Save);

  // Emptied first, so that the values checked below must come from the configuration and not from
  // what Save was given.
  config_ = KsVigilMappingConfigType{};
  EXPECT_EQ(command(&KsVigilConfigMapping_typ::Load), 0);
  EXPECT_EQ(config_.Action[0].Type, ksVIGIL_ACT_REPLACE_ALARM);
  EXPECT_STREQ(config_.Action[1].Name, "Halt");
  EXPECT_EQ(config_.Action[2].Type, ksVIGIL_ACT_NONE);
}

TEST_F(ConfigMapping, LoadReadsEveryWordAndKeepsNamesItHasNoKeyFor) {
  start("BySeverity/[0]/Severity : STRING = 3\n"
        "BySeverity/[0]/[0]/Type : STRING = AggregateLocal\n"
        "BySeverity/[0]/[0]/Name : STRING = Line\n"
        "BySeverity/[0]/[1]/Type : STRING = Unknown\n"
        "BySeverity/[0]/[1]/Name : STRING = ignored\n"
        "BySeverity/[0]/[2]/Type : STRING = SendMessage\n"
        "BySeverity/[0]/[3]/Type : STRING = Aggregate\n"
        "BySeverity/[0]/[3]/Name : STRING = Plant\n");
  b.Type = ksVIGIL_MAPPING_TYPE_SEVERITY;
  setName("3");
  // Names set beforehand show what Load leaves alone: action 1 has a word it does not know, action
  // 2 has no Name key. Action 7 has no group at all.
  action(1, 5, "mine1");
  action(2, 5, "mine2");
  action(7, 1, "stale");
  EXPECT_EQ(command(&KsVigilConfigMapping_typ::Load), 0);
  EXPECT_EQ(config_.Action[0].Type, 8);
  EXPECT_STREQ(config_.Action[0].Name, "Line");
  EXPECT_EQ(config_.Action[1].Type, ksVIGIL_ACT_NONE);
  EXPECT_STREQ(config_.Action[1].Name, "mine1");
  EXPECT_EQ(config_.Action[2].Type, ksVIGIL_ACT_SEND_MESSAGE);
  EXPECT_STREQ(config_.Action[2].Name, "mine2");
  EXPECT_EQ(config_.Action[3].Type, 7);
  EXPECT_STREQ(config_.Action[3].Name, "Plant");
  // Without a stored group both type and name are cleared, whereas actions 1 and 2, whose groups
  // exist, keep their names.
  EXPECT_EQ(config_.Action[7].Type, ksVIGIL_ACT_NONE);
  EXPECT_STREQ(config_.Action[7].Name, "");
}

// Five actions for Pump and three for the default mapping, so that saving fewer leaves stale
// groups to remove.
const char* kFiveActions =
    "Mapping/[0]/Alarm : STRING = Pump\n"
    "Mapping/[0]/[0]/Type : STRING = Remain\n"
    "Mapping/[0]/[1]/Type : STRING = Remain\n"
    "Mapping/[0]/[2]/Type : STRING = Remain\n"
    "Mapping/[0]/[3]/Type : STRING = Remain\n"
    "Mapping/[0]/[4]/Type : STRING = Remain\n"
    "Default/[0]/Type : STRING = Escalate\n"
    "Default/[1]/Type : STRING = Remain\n"
    "Default/[2]/Type : STRING = Remain\n";

// Save over stored actions: what is written, and which groups go or stay.
TEST_F(ConfigMapping, SaveRemovesStaleActionsAndTheDefaultKeepsItsFirst) {
  struct Case {
    KsVigilMappingTypeEnum type;
    int written;  // actions 0 .. written-1 of type Reaction
    std::vector<std::string> present, absent;
  };
  // With 3 written, actions 0 to 2 are replaced and 3 and 4 go. With 0 written, the alarm's
  // mapping keeps just its Alarm line, but the default mapping keeps its stored Escalate. The
  // absent texts end in a slash, so a match on any property of the group fails the case.
  const Case cases[] = {
      {ksVIGIL_MAPPING_TYPE_ALARM_NAME, 3,
       {"Mapping/[0]/[2]/Type : STRING = Reaction\n", "Mapping/[0]/[2]/Name : STRING = R2\n"},
       {"Mapping/[0]/[3]/", "Mapping/[0]/[4]/"}},
      {ksVIGIL_MAPPING_TYPE_ALARM_NAME, 0, {"Mapping/[0]/Alarm : STRING = Pump\n"}, {"Mapping/[0]/[0]/"}},
      {ksVIGIL_MAPPING_TYPE_DEFAULT, 0, {"Default/[0]/Type : STRING = Escalate\n"}, {"Default/[1]/", "Default/[2]/"}},
      {ksVIGIL_MAPPING_TYPE_DEFAULT, 1, {"Default/[0]/Type : STRING = Reaction\n"}, {"Default/[1]/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.written);
    // Each case runs on a fresh platform, so SetUp and TearDown are called by hand inside the one
    // test.
    zr_platform_reset();
    SetUp();
    start(kFiveActions);
    b.Type = c.type;
    for (int i = 0; i < c.written; ++i) action(i, ksVIGIL_ACT_REACTION, ("R" + std::to_string(i)).c_str());
    EXPECT_EQ(command(&KsVigilConfigMapping_typ::Save), 0);
    EXPECT_TRUE(b.CommandDone);
    const std::string d = dump();
    for (const std::string& line : c.present) EXPECT_TRUE(has(d, line)) << line << d;
    for (const std::string& line : c.absent) EXPECT_FALSE(has(d, line)) << line << d;
    TearDown();
    // The members outlive the round: without this, R0 to R2 of the first case would be saved again
    // by the second, which expects no actions. The zeroed block also keeps the closing TearDown
    // from cycling it again, as Internal[1] is 0.
    config_ = KsVigilMappingConfigType{};
    b = KsVigilConfigMapping_typ{};
  }
}

TEST_F(ConfigMapping, AnActionNumberWithoutAWordIsRefusedBeforeAnythingIsWritten) {
  start(kFiveActions);
  for (KsVigilMappingTypeEnum type : {ksVIGIL_MAPPING_TYPE_ALARM_NAME, ksVIGIL_MAPPING_TYPE_DEFAULT}) {
    setName("New");
    b.Type = type;
    action(0, ksVIGIL_ACT_REACTION, "R0");
    // The valid action comes before the invalid one, so a Save that checked while writing would
    // already have stored R0 and changed the dump.
    action(1, 9, "beyond");
    const std::string before = dump();
    EXPECT_EQ(command(&KsVigilConfigMapping_typ::Save), ksVIGIL_ERR_CONFIG_INVALID);
    EXPECT_TRUE(b.Error);
    EXPECT_EQ(dump(), before);
    // The fall clears Error; otherwise the next command() could end on the old one.
    release(&KsVigilConfigMapping_typ::Save);
  }
}

TEST_F(ConfigMapping, BasicErrorsAndAFailingWrite) {
  start(kFiveActions);
  struct Case {
    KsVigilMappingTypeEnum type;
    bool nullName, emptyName, nullConfig;
    BOOL KsVigilConfigMapping_typ::*input;
    int32_t status;
  };
  // The fourth row has both pointers null and still reports the configuration, since the default
  // mapping does not look at Name. In the last row the type matches no mapping, so not even the
  // null pointers are reported.
  const Case cases[] = {
      {ksVIGIL_MAPPING_TYPE_ALARM_NAME, true, false, false, &KsVigilConfigMapping_typ::Load, ksVIGIL_ERR_NAME_NULL},
      {ksVIGIL_MAPPING_TYPE_SEVERITY, false, true, false, &KsVigilConfigMapping_typ::Save, ksVIGIL_ERR_NAME_EMPTY},
      {ksVIGIL_MAPPING_TYPE_ALARM_NAME, false, false, true, &KsVigilConfigMapping_typ::Save, ksVIGIL_ERR_CONFIG_NULL},
      {ksVIGIL_MAPPING_TYPE_DEFAULT, true, false, true, &KsVigilConfigMapping_typ::Load, ksVIGIL_ERR_CONFIG_NULL},
      {ksVIGIL_MAPPING_TYPE_DEFAULT, true, false, false, &KsVigilConfigMapping_typ::Load, 0},  // Name not needed
      {static_cast<KsVigilMappingTypeEnum>(7), true, false, true, &KsVigilConfigMapping_typ::Save, 0},  // no effect
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    setName(c.emptyName ? "" : "Pump");
    // Both pointers are set anew in each round, so a null from one row does not reach the next.
    b.Name = c.nullName ? nullptr : name_;
    b.Configuration = c.nullConfig ? nullptr : &config_;
    b.Type = c.type;
    EXPECT_EQ(command(c.input), c.status);
    EXPECT_EQ(b.CommandDone != 0, c.status == 0);
    release(c.input);
  }
  // A property write refused by the configuration: reported, the other actions written.
  b.Name = name_;
  b.Configuration = &config_;
  setName("Pump");
  b.Type = ksVIGIL_MAPPING_TYPE_ALARM_NAME;
  // config_ still holds the default mapping's three actions from the successful Load above; 0 and
  // 1 are replaced here, and 2 stays Remain.
  action(0, ksVIGIL_ACT_REACTION, "R0");
  action(1, ksVIGIL_ACT_REACTION, "R1");
  zr_fault_arm("config.setProperty", 1);
  // The writes that succeed after the refused one do not replace its status.
  EXPECT_EQ(command(&KsVigilConfigMapping_typ::Save), kRefused);
  EXPECT_TRUE(b.Error);
  // The stored action 1 had no Name, so this line can only come from the Save that reported the
  // error.
  EXPECT_TRUE(has(dump(), "Mapping/[0]/[1]/Name : STRING = R1\n"));
}

}  // namespace
}  // namespace vigilblocks
