// KsVigilConfigAlarm through the loaded module: Load and Save of one alarm definition
// found by its exact name in the linked registry's section
// "kest.Vigil.Core.Configuration"; Save adds after the highest index, writes a new
// definition's behaviour as a group of type "UserDefined" (a stored type stays) and
// reports a refused write; Load reads
// missing keys as 0 or FALSE, cuts long texts, and keeps what it does not read.
#include <cstring>
#include "config_fixture.hpp"

namespace vigilblocks {
namespace {

using Input = BOOL KsVigilConfigAlarm_typ::*;
// Pointers to members let one helper drive either command input, and let a table row name the
// input it raises.
constexpr Input kLoad = &KsVigilConfigAlarm_typ::Load;
constexpr Input kSave = &KsVigilConfigAlarm_typ::Save;

class ConfigAlarm : public ConfigBlock<KsVigilConfigAlarm_typ> {
 protected:
  // The block gets the addresses of name_ and config_ once, before it starts. A test can then
  // change the name or the data between commands without linking them again.
  void start(const std::string& lines) {
    b.Name = name_;
    b.Configuration = &config_;
    declare(config_, "KsVigilAlarmConfigType");
    startWith("KsVigilConfigAlarm", "kest.Vigil.Core.Configuration", lines);
  }
  // Nothing checks the length: the name must fit the 256 bytes of name_ with its terminating zero.
  void setName(const char* n) { std::strcpy(name_, n); }
  char name_[256] = "Pump";
  KsVigilAlarmConfigType config_{};
};

// Indexes 2 to 4 are free and no entry is called Pump. Saving Pump must therefore create index 6,
// one above the highest, and not fill the gap at 2.
const char* kGapped =
    "[0]/Name : STRING = Fan\n"
    "[1]/Name : STRING = Oil\n"
    "[5]/Name : STRING = Temp\n";

TEST_F(ConfigAlarm, SaveAddsAfterTheHighestIndexAndLoadReadsItBack) {
  start(kGapped);
  std::strcpy(config_.Message, "Pump overload");
  config_.Code = 4711;
  config_.Severity = 2;
  config_.Behavior.Acknowledge = ksVIGIL_ACK_REQ_AFTER_ACTIVE;
  config_.Behavior.ReactionUntilAcknowledged = 1;
  config_.Behavior.HistoryReport.InactiveToActive = 1;
  config_.Behavior.HistoryReport.AcknowledgedToUnacknowledged = 1;
  config_.Behavior.HistoryReport.Reactivation = 1;
  config_.Behavior.DataUpdate.Activation.Snippets = 1;
  EXPECT_EQ(command(kSave), 0);
  EXPECT_TRUE(b.CommandDone);
  release(kSave);
  EXPECT_FALSE(b.CommandDone);
  const std::string d = dump();
  // The stored keys differ from the field names in places: HistoryReport is saved below
  // "Recording". Disable was never set here but is still written, as FALSE.
  for (const char* line : {"[6]/Name : STRING = Pump\n", "[6]/Message : STRING = Pump overload\n",
                           "[6]/Code : UDINT = 4711\n", "[6]/Disable : BOOL = FALSE\n",
                           "[6]/Behavior/ : GROUP = UserDefined\n", "[6]/Behavior/Type : STRING = UserDefined\n",
                           "[6]/Behavior/Acknowledge : DINT = 2\n",
                           "[6]/Behavior/Recording/AcknowledgedToUnacknowledged : BOOL = TRUE\n",
                           "[6]/Behavior/Recording/Update : BOOL = TRUE\n",
                           "[6]/Behavior/DataUpdate/Activation/Snippets : BOOL = TRUE\n"})
    EXPECT_TRUE(has(d, line)) << line << d;
  EXPECT_FALSE(has(d, "[2]/")) << d;

  KsVigilAlarmConfigType loaded{};
  loaded.Behavior.HistoryReport.Reactivation = 0;  // not read back: kept
  // The two DataUpdate flags start opposite to what was saved: TimeStamp is 1 here but was 0 at
  // the save, Snippets is 0 here but was stored as TRUE. Load must leave both as they are here.
  loaded.Behavior.DataUpdate.Activation.TimeStamp = 1;
  config_ = loaded;
  EXPECT_EQ(command(kLoad), 0);
  EXPECT_STREQ(config_.Message, "Pump overload");
  EXPECT_EQ(config_.Code, 4711u);
  EXPECT_EQ(config_.Severity, 2u);
  EXPECT_EQ(config_.Behavior.Acknowledge, ksVIGIL_ACK_REQ_AFTER_ACTIVE);
  EXPECT_TRUE(config_.Behavior.ReactionUntilAcknowledged);
  EXPECT_TRUE(config_.Behavior.HistoryReport.InactiveToActive);
  EXPECT_FALSE(config_.Behavior.HistoryReport.ActiveToInactive);
  EXPECT_TRUE(config_.Behavior.HistoryReport.AcknowledgedToUnacknowledged);
  EXPECT_FALSE(config_.Behavior.HistoryReport.Reactivation);
  EXPECT_TRUE(config_.Behavior.DataUpdate.Activation.TimeStamp);
  EXPECT_FALSE(config_.Behavior.DataUpdate.Activation.Snippets);
}

// A saved definition keeps the behaviour type it was stored with, and with it the
// monitor of its "Monitoring" group; only a definition the save adds is user-defined.
TEST_F(ConfigAlarm, SaveKeepsTheStoredBehaviourTypeAndItsMonitor) {
  // Two stored types are used, one with a "Monitoring" entry and one without, so the test does not
  // depend on a single type name.
  const char* monitored =
      "[0]/Name : STRING = Pump\n"
      "[0]/Behavior/ : GROUP = Level\n[0]/Behavior/Type : STRING = Level\n"
      "[0]/Behavior/Monitoring/MonitoredPV : STRING = gReal\n"
      "[1]/Name : STRING = Valve\n"
      "[1]/Behavior/ : GROUP = DiscreteValueMonitoring\n[1]/Behavior/Type : STRING = DiscreteValueMonitoring\n";
  start(monitored);
  config_.Severity = 5;
  EXPECT_EQ(command(kSave), 0);
  release(kSave);
  // The first command is released before the name changes, so the second Save is a new rising edge
  // and finds index 1.
  setName("Valve");
  EXPECT_EQ(command(kSave), 0);
  release(kSave);
  const std::string d = dump();
  for (const char* line : {"[0]/Severity : UDINT = 5\n", "[0]/Behavior/ : GROUP = Level\n",
                           "[0]/Behavior/Type : STRING = Level\n",
                           "[0]/Behavior/Monitoring/MonitoredPV : STRING = gReal\n",
                           "[1]/Behavior/Type : STRING = DiscreteValueMonitoring\n"})
    EXPECT_TRUE(has(d, line)) << line << d;
  // Searches the whole dump, so a group line or a Type line rewritten in either definition would
  // fail the test.
  EXPECT_FALSE(has(d, "UserDefined")) << d;
}

TEST_F(ConfigAlarm, LoadDefaultsTextsAndExactNames) {
  const std::string longText(300, 'm');
  start("[0]/Name : STRING = Pump\n[0]/Message : STRING = " + longText +
        "\n[0]/Behavior/AutoReset : BOOL = TRUE\n[3]/Name : STRING = Other\n");
  // Both fields start non-zero and have no stored key, so reading 0 and FALSE afterwards proves
  // that Load wrote them.
  config_.Severity = 1;
  config_.Behavior.ReactionUntilAcknowledged = 1;
  EXPECT_EQ(command(kLoad), 0);
  EXPECT_EQ(config_.Severity, 0u);  // missing: 0, not the declaration's default
  EXPECT_FALSE(config_.Behavior.ReactionUntilAcknowledged);
  EXPECT_TRUE(config_.Behavior.AutoReset);
  // The stored text has 300 characters; the first 255 are kept.
  EXPECT_EQ(std::strlen(config_.Message), 255u);
  release(kLoad);

  setName("pump");  // another letter case is another definition
  EXPECT_EQ(command(kLoad), ksVIGIL_ERR_NAME_NOT_FOUND);
  EXPECT_TRUE(b.Error);
  release(kLoad);
  // Dropping the command input is enough to clear this error and its status; no separate reset is
  // given.
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_EQ(command(kSave), 0);
  // The failed Load does not block the Save that follows. The highest stored index is 3, so "pump"
  // becomes a new definition at 4 beside "Pump" at 0.
  EXPECT_TRUE(has(dump(), "[4]/Name : STRING = pump\n"));
}

// The store holds 7 and the structure 3. Had Load run first, the structure would have become 7 and
// the 3 would be lost; finding 3 in both places shows that Save ran.
TEST_F(ConfigAlarm, SaveWinsWhenBothRiseAndLoadFollowsAfterIt) {
  start("[0]/Name : STRING = Pump\n[0]/Severity : UDINT = 7\n");
  config_.Severity = 3;
  b.Save = 1;
  b.Load = 1;
  for (int i = 0; i < 4; ++i) cycle();
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(config_.Severity, 3u);
  EXPECT_TRUE(has(dump(), "[0]/Severity : UDINT = 3\n"));
  // Load is still TRUE from before. Once Save falls it runs without a new edge and replaces this 9
  // with the stored 3.
  config_.Severity = 9;
  b.Save = 0;
  for (int i = 0; i < 4; ++i) cycle();
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(config_.Severity, 3u);  // read back
}

TEST_F(ConfigAlarm, BasicErrorsAndARefusedWrite) {
  start(kGapped);
  struct Case {
    bool nullName, emptyName, nullConfig;
    Input input;
    int32_t status;
  };
  // Each row breaks exactly one input, and the rows mix Load and Save.
  const Case cases[] = {{true, false, false, kLoad, ksVIGIL_ERR_NAME_NULL},
                        {false, true, false, kSave, ksVIGIL_ERR_NAME_EMPTY},
                        {false, false, true, kLoad, ksVIGIL_ERR_CONFIG_NULL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Name and pointers are set anew for every row, so the fault of one row does not carry into
    // the next.
    setName(c.emptyName ? "" : "Pump");
    b.Name = c.nullName ? nullptr : name_;
    b.Configuration = c.nullConfig ? nullptr : &config_;
    EXPECT_EQ(command(c.input), c.status);
    EXPECT_TRUE(b.Error);
    release(c.input);
  }
  // The last row left Configuration null, so valid inputs are restored before the refused write is
  // tried.
  b.Name = name_;
  b.Configuration = &config_;
  setName("Pump");
  // With one property write refused, the command must end with that write's status and without
  // CommandDone, although other keys of the new definition at index 6 do reach the store.
  zr_fault_arm("config.setProperty", 1);
  EXPECT_EQ(command(kSave), ZR_COM_ERR_REFUSED);
  EXPECT_TRUE(b.Error);
  EXPECT_FALSE(b.CommandDone);
  EXPECT_TRUE(has(dump(), "[6]/Message : STRING = \n"));  // the rest is still written
}

}  // namespace
}  // namespace vigilblocks
