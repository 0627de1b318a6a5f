// The stored alarms as query rows: the split of the full name into scope and name, the
// time stamp's seconds and milliseconds, the formatted message and the other columns,
// the walk's bounds, and the change notices the history list gives with their filters.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "history/HistoryList.hpp"
#include "history_fixture.hpp"
#include "session/KeyValueContainer.hpp"
#include "zr/sim/reset.h"

namespace {

using namespace historytest;
using kest::IQueryFilter;
using kest::IQueryNotification;
using kest::QueryVariant;

// Numbers get a "#", so a number 9 cannot pass for the text "9", and a missing value reads "none",
// unlike an empty text. Milliseconds are not padded: 5 ms reads "s5".
std::string text(const QueryVariant& v) {
  switch (v.kind()) {
    case QueryVariant::KIND_TEXT: return v.getStringPtr();
    case QueryVariant::KIND_UNSIGNED:
    case QueryVariant::KIND_SIGNED: {
      llvm::SmallString<16> s;
      v.getAsString(s);
      return "#" + std::string(s.str());
    }
    case QueryVariant::KIND_TIMESTAMP: return std::to_string(v.seconds()) + "s" + std::to_string(v.milliseconds());
    default: return "none";
  }
}

class Collect final : public IQuerySourceVisitor {
 public:
  // By default the walk is in effect never stopped by the visitor.
  Collect(std::vector<std::string> columns, unsigned long stopAfter = ~0ul)
      : columns_(std::move(columns)), stopAfter_(stopAfter) {}
  bool visit(IQueryFilter::IGetValue& row, unsigned long id) override {
    ids.push_back(id);
    // The columns are turned into strings during the visit, so nothing of the row is needed
    // afterwards.
    for (const std::string& c : columns_) values.push_back(text(row.getValue(c)));
    // The current row already counts: with stopAfter 2 the first visit returns true and the second
    // false, which leaves two rows.
    return ids.size() < stopAfter_;
  }
  std::vector<unsigned long> ids;
  std::vector<std::string> values;

 private:
  std::vector<std::string> columns_;
  unsigned long stopAfter_;
};

SerializedChange named(const std::string& name, int64_t time = 0) {
  SerializedChange c = change(name, 4, time);
  return c;
}

TEST(StoredSource, ColumnsOfAStoredChange) {
  zr_platform_reset();
  kest::TextSystem texts;
  // Covers a name with several dots, one without a dot (empty scope), one ending in a dot (empty
  // name), and one whose two parts are both longer than 20 bytes.
  struct Case {
    const char* full;
    const char *scope, *name;
  } cases[] = {{"Line1.Conveyor.MotorHot", "Line1.Conveyor", "MotorHot"},
               {"MotorHot", "", "MotorHot"},
               {"Line1.", "Line1", ""},
               {"Line1.AVeryLongScopeNameBeyondTwenty.AndAnAlarmNameBeyondTwentyBytes", "Line1.AVeryLongScopeNameBeyondTwenty",
                "AndAnAlarmNameBeyondTwentyBytes"}};
  for (const Case& k : cases) {
    const SerializedChange c = named(k.full);
    StoredQuerySource::Row row(c, &texts);
    EXPECT_EQ(text(row.getValue("Scope")), k.scope) << k.full;
    EXPECT_EQ(text(row.getValue("Name")), k.name) << k.full;
  }

  SerializedChange c = named("Temp", 1709634031500);  // 1,500 ms after second s
  c.instanceId = 9;
  c.code = 11;
  c.severity = 2;
  c.category = "Cat";
  c.additionalInformation1 = "one";
  c.additionalInformation2 = "two";
  // The placeholder is filled from the attached values when the row is asked for its message,
  // giving "T=5".
  c.message = "T={&Value}";
  c.values = Ref<KeyValueContainer>(new KeyValueContainerBuffer());
  c.values->attachInt32("Value", 5);
  StoredQuerySource::Row row(c, &texts);
  EXPECT_EQ(text(row.getValue("TimeStamp")), "1709634031s500");
  EXPECT_EQ(text(row.getValue("Message")), "T=5");
  // Column names are case-sensitive, so "name" has no value although "Name" does; "StateActive" is
  // no column of a stored change.
  const std::vector<std::pair<const char*, std::string>> columns = {
      {"InstanceID", "#9"}, {"StateChange", "#4"}, {"Code", "#11"}, {"Severity", "#2"},
      {"AdditionalInformation1", "one"}, {"AdditionalInformation2", "two"}, {"Category", "Cat"},
      {"StateActive", "none"}, {"name", "none"}};
  for (const auto& col : columns) EXPECT_EQ(text(row.getValue(col.first)), col.second) << col.first;
  StoredQuerySource::Row unformatted(c, nullptr);  // no text system: an empty text
  EXPECT_EQ(text(unformatted.getValue("Message")), "");
}

class Told final : public IQueryNotification {
 public:
  void onChange(unsigned long id, ChangeType type) override { seen.push_back({id, type}); }
  std::vector<std::pair<unsigned long, uint32_t>> seen;
};
class NameIs final : public IQueryFilter {
 public:
  explicit NameIs(std::string n) : name(std::move(n)) {}
  // Compares only the part after the last dot, so "S.B" passes a filter for "B".
  bool check(IGetValue& row) override { return text(row.getValue("Name")) == name; }
  std::string name;
};

TEST(StoredSource, TheListsWalkAndChangeNotices) {
  zr_platform_reset();
  kest::TextSystem texts;
  HistoryList list;
  StoredQuerySource& source = list.storedSource();
  Told all, filtered;
  NameIs onlyB("B");
  source.setTextSystem(&texts);
  source.addListener(&all, nullptr);
  // Added twice on purpose: each registration is told separately, so three changes give 6 notices.
  source.addListener(&all, nullptr);
  source.addListener(&filtered, &onlyB);
  SerializedChange a = named("S.A"), b = named("S.B");
  a.instanceId = 1;
  b.instanceId = 2;
  list.onNewTransaction(1, a, 0);
  list.onNewTransaction(2, b, 0);
  list.onNewTransaction(3, a, 0);
  EXPECT_EQ(all.seen.size(), 6u);
  // Only the change with id 2 is named B; the listener's filter holds back the other two.
  EXPECT_EQ(filtered.seen, (std::vector<std::pair<unsigned long, uint32_t>>{{2, 0}}));
  // One call takes away both registrations, so the count stays at 6 after the next change.
  source.removeListener(&all);
  list.onNewTransaction(4, b, 0);
  EXPECT_EQ(all.seen.size(), 6u);
  EXPECT_EQ(filtered.seen.size(), 2u);

  // first and last are row numbers counted from the newest entry, both inclusive, and not
  // transaction ids. With four entries, rows 1 to 2 exist and rows 4 to 9 give nothing.
  struct Case {
    unsigned long first, last, stopAfter;
    std::vector<unsigned long> ids;
  } cases[] = {{0, 0xFFFFFFFFul, ~0ul, {0, 1, 2, 3}}, {1, 2, ~0ul, {1, 2}}, {4, 9, ~0ul, {}}, {0, 9, 2, {0, 1}}};
  for (const Case& k : cases) {
    Collect rows({"Name"}, k.stopAfter);
    // The result is 0 as well when the visitor stops early or no row lies in the range.
    EXPECT_EQ(source.iterate(rows, k.first, k.last, &texts), 0);
    EXPECT_EQ(rows.ids, k.ids) << k.first << ".." << k.last;
  }
  Collect newest({"Name", "InstanceID"});
  source.iterate(newest, 0, 1, &texts);
  // Row 0 is the change with id 4 and row 1 the one with id 3, so the newest comes first.
  EXPECT_EQ(newest.values, (std::vector<std::string>{"B", "#2", "A", "#1"}));
  // The listener and its filter are destroyed before the list, so they are taken off while they
  // still exist.
  source.removeListener(&filtered);
}

}  // namespace
