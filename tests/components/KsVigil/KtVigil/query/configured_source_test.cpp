// The configured alarms as query rows: placeholders of named arguments stay visible in
// "Message", the walk's bounds, and the columns that the configured source lacks.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "../session/vigil_fixture.hpp"
#include "kest/Config.hpp"
#include "service/ConfigurationMap.hpp"

namespace {

using kest::IQueryFilter;
using kest::QueryVariant;
using kest::KsAlarm::ConfigurationMap;

// Keeps the row ids and one string per requested column, row after row, so two rows of seven
// columns give fourteen values. A cell that is not text is written as "#" and the number of its
// kind, which keeps it distinct from an empty text.
class Collect final : public kest::KsAlarm::IQuerySourceVisitor {
 public:
  explicit Collect(std::vector<std::string> columns) : columns_(std::move(columns)) {}
  bool visit(IQueryFilter::IGetValue& row, unsigned long rowId) override {
    ids.push_back(rowId);
    for (const std::string& c : columns_) {
      QueryVariant v = row.getValue(c);
      values.push_back(v.kind() == QueryVariant::KIND_TEXT ? std::string(v.getStringPtr())
                                                           : "#" + std::to_string(v.kind()));
    }
    // Always asks for the next row, so the walk ends only at its bounds or at the last alarm.
    return true;
  }
  std::vector<unsigned long> ids;
  std::vector<std::string> values;

 private:
  std::vector<std::string> columns_;
};

class ConfiguredSourceTest : public vigiltest::SessionFixture {
 protected:
  // A failed ASSERT leaves only this helper: the test goes on with the map as it was.
  void load(const std::string& lines) {
    std::string text = "[Line1/kest.Vigil.Core.Configuration]\n" + lines;
    ASSERT_EQ(zr_config_load_text(text.c_str()), 0);
    kest::ConfigReader reader("Line1", "kest.Vigil.Core.Configuration");
    ASSERT_NE(reader.reader(), nullptr);
    map.loadFrom(*reader.reader(), nullptr);
  }
  ConfigurationMap map{nullptr};
};

TEST_F(ConfiguredSourceTest, RowsKeepPlaceholdersAndLackTheSessionColumns) {
  load("\\x5B0]/Name : STRING = Temp\n\\x5B0]/Message : STRING = Too hot: {&Temperature} C\n"
       "\\x5B0]/Code : UDINT = 100\n\\x5B1]/Name : STRING = Valve\n\\x5B1]/Message : STRING = Valve\n");
  kest::TextSystem texts;
  Collect all({"Name", "Message", "TimeStamp", "StateActive", "Scope", "InstanceID", "Code"});
  // The last index may lie far past the end; the walk still stops after the second alarm and
  // returns 0.
  EXPECT_EQ(map.querySource().iterate(all, 0, 0xFFFFFFFFu, &texts), 0);
  EXPECT_EQ(all.ids, (std::vector<unsigned long>{0, 1}));
  // Valve has no Code line, yet its last cell is of the same kind as Temp's: the column is there
  // even when the value is not configured.
  EXPECT_EQ(all.values, (std::vector<std::string>{"Temp", "Too hot: {&Temperature} C", "#0", "#0", "#0", "#0",
                                                  "#2", "Valve", "Valve", "#0", "#0", "#0", "#0", "#2"}));
  // Without a text system the message is not formatted: an empty text.
  Collect raw({"Message"});
  // Both bounds are inclusive: 1 to 1 visits exactly the second alarm.
  EXPECT_EQ(map.querySource().iterate(raw, 1, 1, nullptr), 0);
  EXPECT_EQ(raw.values, (std::vector<std::string>{""}));
  // Two alarms have the indexes 0 and 1, so a walk from 2 visits nothing and is still no error.
  Collect past({"Name"});
  EXPECT_EQ(map.querySource().iterate(past, 2, 0xFFFFFFFFu, &texts), 0);
  EXPECT_TRUE(past.ids.empty());
}

}  // namespace
