// Alarm definitions: the keys of an alarm group, the default record, the behaviour and
// recording groups as a whole, the monitoring group's hand-over, the sorted look-up
// (also after a failed visit), reloads that keep what sessions hold, and the query
// source's change notifications.
#include <string>
#include <vector>
#include "service/CategoryMap.hpp"
#include "service/ConfigurationMap.hpp"
#include "service_fixture.hpp"
#include "support/VigilStatus.hpp"

namespace {

using kest::KsAlarm::ConfigurationMap;
using kest::KsAlarm::PropertySet;
using kest::KsAlarm::Ref;
namespace B = kest::KsAlarm::Behavior;
namespace R = kest::KsAlarm::Recording;

// Hands out a recording visitor per monitoring group and remembers what it was given.
class RecordingMonitors final : public kest::KsAlarm::IMonitorConfiguration {
 public:
  // The returned visitor writes into this object's key list, so the object has to live until the
  // load is over.
  kest::KsAlarm::VisitorRef monitorVisitor(llvm::StringRef type, llvm::StringRef alarm) override {
    // Records the alarm name as known at that moment; it is empty when the group comes before the
    // name.
    seen.push_back(type.str() + ":" + alarm.str());
    return kest::KsAlarm::VisitorRef(new Keys(keys));
  }
  std::vector<std::string> seen;
  std::vector<std::string> keys;

 private:
  struct Keys final : kest::KsAlarm::ExtendedConfigVisitorBase {
    explicit Keys(std::vector<std::string>& k) : out(k) {}
    bool property(kest::IConfigProperty& p) override {
      out.push_back(p.name());
      return true;
    }
    std::vector<std::string>& out;
  };
};

// Works on a ConfigurationMap alone, without a core or registry. The map lives for the whole test,
// so a second load acts as a reload.
class DefinitionsTest : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
  // Stores the items as a section and then feeds that section to the map. Another configuration
  // name gives a separate section, so its items do not mix with the earlier ones.
  void load(const std::string& items, kest::KsAlarm::IMonitorConfiguration* monitoring = nullptr,
            const char* configuration = "Line1") {
    ASSERT_EQ(vigilsvc::loadSection(configuration, "kest.Vigil.Core.Configuration", items), 0);
    vigilsvc::withSection(configuration, "kest.Vigil.Core.Configuration",
                          [&](kest::IConfigReader& r) { map.loadFrom(r, monitoring); });
  }
  Ref<PropertySet> find(const char* name, bool expectFound = true) {
    // Starts with the opposite of what is expected, so a look-up that never writes the flag fails
    // the check.
    bool found = !expectFound;
    Ref<PropertySet> p = map.find(name, &found);
    EXPECT_EQ(found, expectFound) << name;
    return p;
  }
  ConfigurationMap map{nullptr};
};

TEST_F(DefinitionsTest, AlarmKeysAndTheDefaultRecord) {
  kest::KsAlarm::CategoryMap categories;
  // The link is set before the load, because the definition read below is expected to carry it.
  map.setCategoryMappingLink(&categories);
  // Unknown and Other/Code must leave no trace: the code has to stay 1001 although a group that is
  // not known offers 5.
  load("[0]/Name : STRING = Overheat\n[0]/Message : STRING = Temp {&Temperature}\n"
       "[0]/Code : UDINT = 1001\n[0]/Severity : UDINT = 4\n[0]/Disable : BOOL = TRUE\n"
       "[0]/AdditionalInformation1 : STRING = one\n[0]/AdditionalInformation2 : STRING = two\n"
       "[0]/Unknown : STRING = ignored\n[0]/Other/Code : UDINT = 5\n"
       "[0]/Behavior/AutoReset : BOOL = TRUE\n[0]/Behavior/MultipleInstances : BOOL = TRUE\n"
       "[0]/Behavior/ReactionUntilAcknowledged : BOOL = FALSE\n[0]/Behavior/Acknowledge : DINT = 2\n"
       "[0]/Behavior/DataUpdate/Activation/TimeStamp : BOOL = TRUE\n"
       "[0]/Behavior/DataUpdate/Activation/Snippets : BOOL = TRUE\n"
       "[0]/Behavior/Recording/InactiveToActive : BOOL = FALSE\n"
       "[0]/Behavior/Recording/Update : BOOL = TRUE\n");
  Ref<PropertySet> p = find("Overheat");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->message, "Temp {&Temperature}");
  EXPECT_EQ(p->code, 1001u);
  EXPECT_EQ(p->severity, 4u);
  EXPECT_TRUE(p->disabled);
  EXPECT_EQ(p->additionalInformation1, "one");
  EXPECT_EQ(p->additionalInformation2, "two");
  EXPECT_TRUE(p->autoReset());
  EXPECT_TRUE(p->multipleInstances());
  EXPECT_FALSE(p->reactionUntilAcknowledged());
  EXPECT_TRUE(p->timeStamp());
  EXPECT_TRUE(p->snippets());
  EXPECT_EQ(p->acknowledge, 2u);
  EXPECT_FALSE(p->records(R::INACTIVE_TO_ACTIVE));
  // The section does not mention this recording flag, so it keeps its default while its neighbours
  // change.
  EXPECT_TRUE(p->records(R::ACTIVE_TO_INACTIVE));
  EXPECT_TRUE(p->records(R::UPDATE));
  EXPECT_EQ(p->categoryMap, &categories);

  // An unknown name still gives a record, the shared default one. It has no category map, even
  // though the link was set for this map.
  Ref<PropertySet> d = find("Unconfigured", false);
  EXPECT_EQ(d.get(), &map.defaultProperties());
  EXPECT_EQ(d->severity, 0u);
  EXPECT_EQ(d->acknowledge, 1u);
  EXPECT_EQ(d->categoryMap, nullptr);
  EXPECT_TRUE(d->records(R::INACTIVE_TO_ACTIVE) && d->records(R::ACKNOWLEDGED_TO_UNACKNOWLEDGED));
  EXPECT_FALSE(d->records(R::UPDATE));

  // An empty name is not treated as an unknown one: there is no record at all, and the flag keeps
  // the value it had.
  bool untouched = true;
  EXPECT_FALSE(map.find("", &untouched));
  EXPECT_TRUE(untouched);
}

TEST_F(DefinitionsTest, AcknowledgeModesAndFlagPlaces) {
  // The acknowledge values 5 and -1 fall back to 0, whereas 3 is kept. The other keys test the
  // group a flag stands in: directly in Behavior or in DataUpdate it is read, in a misplaced or
  // deeper group it is not.
  load("[0]/Name : STRING = Five\n[0]/Behavior/Acknowledge : DINT = 5\n"
       "[1]/Name : STRING = Minus\n[1]/Behavior/Acknowledge : DINT = -1\n"
       "[2]/Name : STRING = Three\n[2]/Behavior/Acknowledge : DINT = 3\n"
       "[2]/Behavior/TimeStamp : BOOL = TRUE\n[2]/Behavior/DataUpdate/AutoReset : BOOL = TRUE\n"
       "[3]/Name : STRING = Skipped\n[3]/Behavior/Activation/Snippets : BOOL = TRUE\n"
       "[3]/Behavior/DataUpdate/Recording/InactiveToActive : BOOL = FALSE\n"
       "[3]/Behavior/DataUpdate/Activation/Deeper/TimeStamp : BOOL = TRUE\n");
  EXPECT_EQ(find("Five")->acknowledge, 0u);
  EXPECT_EQ(find("Minus")->acknowledge, 0u);
  EXPECT_EQ(find("Three")->acknowledge, 3u);
  EXPECT_TRUE(find("Three")->timeStamp());
  EXPECT_TRUE(find("Three")->autoReset());
  // None of its flags stood in an accepted place, so everything is at its default, including
  // acknowledge 1.
  Ref<PropertySet> skipped = find("Skipped");
  EXPECT_FALSE(skipped->snippets());
  EXPECT_FALSE(skipped->timeStamp());
  EXPECT_TRUE(skipped->records(R::INACTIVE_TO_ACTIVE));
  EXPECT_EQ(skipped->acknowledge, 1u);
}

TEST_F(DefinitionsTest, UpdateIsReadFromUpdateOrElseReactivation) {
  // Old has just the older key and New just the newer one. The last two have both with opposite
  // values, in either order, so the result shows that Update wins and not whichever key comes
  // last.
  load("[0]/Name : STRING = Old\n[0]/Behavior/Recording/Reactivation : BOOL = TRUE\n"
       "[1]/Name : STRING = New\n[1]/Behavior/Recording/Update : BOOL = TRUE\n"
       "[2]/Name : STRING = Both\n[2]/Behavior/Recording/Update : BOOL = FALSE\n"
       "[2]/Behavior/Recording/Reactivation : BOOL = TRUE\n"
       "[3]/Name : STRING = BothLater\n[3]/Behavior/Recording/Reactivation : BOOL = TRUE\n"
       "[3]/Behavior/Recording/Update : BOOL = FALSE\n");
  EXPECT_TRUE(find("Old")->records(R::UPDATE));
  EXPECT_TRUE(find("New")->records(R::UPDATE));
  EXPECT_FALSE(find("Both")->records(R::UPDATE));
  EXPECT_FALSE(find("BothLater")->records(R::UPDATE));
}

TEST_F(DefinitionsTest, MonitoringGroupGoesToTheMonitorOfItsType) {
  RecordingMonitors monitors;
  // Each entry differs in what is known when its Monitoring group is met: High has type and name,
  // the second has no name yet, Edge has a type that is not handed over, and TypeLate has no type
  // yet.
  load("[0]/Name : STRING = High\n[0]/Behavior/Type : STRING = Level\n"
       "[0]/Behavior/Monitoring/PV : STRING = gTemp\n"
       "[1]/Behavior/Type : STRING = Deviation\n[1]/Behavior/Monitoring/PV : STRING = gA\n"
       "[1]/Name : STRING = NamedLate\n"
       "[2]/Name : STRING = Edge\n[2]/Behavior/Type : STRING = EdgeAlarm\n"
       "[2]/Behavior/Monitoring/PV : STRING = gB\n"
       "[3]/Name : STRING = TypeLate\n[3]/Behavior/Monitoring/PV : STRING = gC\n"
       "[3]/Behavior/Type : STRING = Level\n",
       &monitors);
  // Edge and TypeLate are missing. Their groups are skipped, and a type that follows later does
  // not bring the group back.
  EXPECT_EQ(monitors.seen, (std::vector<std::string>{"Level:High", "Deviation:"}));
  EXPECT_EQ(monitors.keys, (std::vector<std::string>{"PV", "PV"}));
  find("NamedLate");  // stored under its name all the same
  // A load without a monitor configuration skips every monitoring group.
  monitors.seen.clear();
  vigilsvc::withSection("Line1", "kest.Vigil.Core.Configuration",
                        [&](kest::IConfigReader& r) { map.loadFrom(r, nullptr); });
  EXPECT_TRUE(monitors.seen.empty());
}

TEST_F(DefinitionsTest, LookUpIsSortedAlsoAfterAFailedVisit) {
  // Alph is a prefix of Alpha, and the last name starts with a byte above the ASCII range. The
  // backslashes are doubled because the section text carries the escapes; the look-up below uses
  // the real bytes.
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Configuration",
                                  "[0]/Name : STRING = Zeta\n[1]/Name : STRING = Beta\n[2]/Name : STRING = Alpha\n"
                                  "[3]/Name : STRING = Alph\n[4]/Name : STRING = \\xC3\\x84rger\n"),
            0);
  vigilsvc::withSection("Line1", "kest.Vigil.Core.Configuration", [&](kest::IConfigReader& r) {
    // The visit reports a failure, yet the definitions delivered by it must be kept, and sorted,
    // or the look-ups below would miss them.
    vigilsvc::FailingVisitReader failing(r);
    map.loadFrom(failing, nullptr);
  });
  for (const char* name : {"Zeta", "Beta", "Alpha", "Alph", "\xC3\x84rger"}) find(name);
  std::vector<std::string> order;
  for (const auto& pair : map.definitions()->pairs()) order.push_back(pair.name);
  // The shorter name comes before the longer one, and the bytes compare as unsigned: as signed
  // values 0xC3 would be negative and come first.
  EXPECT_EQ(order, (std::vector<std::string>{"Alph", "Alpha", "Beta", "Zeta", "\xC3\x84rger"}));
  EXPECT_EQ(vigilsvc::loggedTexts(kest::KsAlarm::VigilStatus::NOT_OPEN_FOR_READING).size(), 1u);
}

TEST_F(DefinitionsTest, ReloadKeepsHeldPropertiesAndDefaultLoadForgetsAll) {
  load("[0]/Name : STRING = A\n[0]/Severity : UDINT = 1\n[1]/Name : STRING = B\n[1]/Severity : UDINT = 2\n");
  // Holds a reference as a session would, so the record must survive being dropped from the map.
  Ref<PropertySet> heldA = find("A");
  // The reload replaces the whole set and does not merge: A is gone afterwards and B has the new
  // severity 9.
  load("[0]/Name : STRING = B\n[0]/Severity : UDINT = 9\n", nullptr, "Line2");
  EXPECT_EQ(heldA->severity, 1u);  // the session's record outlives the reload
  find("A", false);
  EXPECT_EQ(find("B")->severity, 9u);
  // Leaves no definitions, so B now gives the default record too.
  map.loadDefaultFrom();
  find("B", false);
  EXPECT_TRUE(map.definitions()->pairs().empty());
}

// Counts what the configured source tells its listeners.
class Notes final : public kest::IQueryNotification {
 public:
  // Notes row and change type as text, for example 1:0 for row 1 with type 0, so that order and
  // content are compared at once.
  void onChange(unsigned long rowId, ChangeType type) override { rows.push_back(std::to_string(rowId) + ":" + std::to_string(type)); }
  std::vector<std::string> rows;
};
class SeverityAbove final : public kest::IQueryFilter {
 public:
  // Strictly above 2: of the severities 5, 1 and 3 used below, 5 and 3 pass.
  bool check(IGetValue& row) override { return row.getValue("Severity").asUnsigned() > 2; }
};

TEST_F(DefinitionsTest, QuerySourceHearsOfEveryDefinitionItsFilterAccepts) {
  Notes all, filtered;
  SeverityAbove above;
  map.querySource().addListener(&all, nullptr);
  map.querySource().addListener(&filtered, &above);
  // Row ids follow the sorted order and not the order in the section: the nameless entry with
  // severity 1 is row 0, A with 3 is row 1 and B with 5 is row 2. The filter therefore lets rows 1
  // and 2 through.
  load("[0]/Name : STRING = B\n[0]/Severity : UDINT = 5\n[1]/Severity : UDINT = 1\n"
       "[2]/Name : STRING = A\n[2]/Severity : UDINT = 3\n");
  // Sorted: "" (no name, never found but listed), "A", "B".
  EXPECT_EQ(all.rows, (std::vector<std::string>{"0:0", "1:0", "2:0"}));
  EXPECT_EQ(filtered.rows, (std::vector<std::string>{"1:0", "2:0"}));
  bool found = true;
  EXPECT_FALSE(map.find("", &found));
  map.querySource().removeListener(&all);
  map.loadDefaultFrom();  // the source is not told
  load("[0]/Name : STRING = C\n[0]/Severity : UDINT = 4\n", nullptr, "Line2");
  // Still the three rows of the first load, as this listener was removed before the second one.
  EXPECT_EQ(all.rows.size(), 3u);
  // C is the only definition now, so it is row 0, and its severity 4 passes the filter.
  EXPECT_EQ(filtered.rows.back(), "0:0");
}

}  // namespace
