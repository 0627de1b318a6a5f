// The run visitor's rules over a plain source: the filter chooses rows, a full target
// stops the walk only when a further accepted row proves more rows, a target without
// capacity stops at the first accepted row; and the walk bounds of the sources.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "query/StdQueryService.hpp"

namespace {

using kest::IQueryFilter;
using kest::QueryVariant;
using kest::KsAlarm::SourceVisitor;

struct Cell final : IQueryFilter::IGetValue {
  uint32_t severity = 0;
  QueryVariant getValue(llvm::StringRef column) override {
    return column == "Severity" ? QueryVariant::fromUnsigned(severity) : QueryVariant();
  }
};

// Takes up to `capacity` rows and records the row ids and values it was given.
class Target final : public kest::IQueryVisitor {
 public:
  explicit Target(unsigned long capacity) : capacity_(capacity) {}
  void onStart() override { ++starts; }
  bool onRowStart(unsigned long rowId) override {
    if (rows.size() >= capacity_) return false;
    rows.push_back(rowId);
    return true;
  }
  bool onValue(llvm::StringRef, const QueryVariant& v) override {
    values.push_back(v.asUnsigned());
    return true;
  }
  bool onRowEnd() override { return rows.size() < capacity_; }
  void onEnd() override { ++ends; }
  std::vector<unsigned long> rows;
  std::vector<uint32_t> values;
  int starts = 0, ends = 0;

 private:
  unsigned long capacity_;
};

class AtLeast3 final : public IQueryFilter {
 public:
  bool check(IGetValue& row) override { return row.getValue("Severity").asUnsigned() >= 3; }
};

// Walks severities as a source does; returns how many rows were offered.
size_t walk(SourceVisitor& v, const std::vector<uint32_t>& severities) {
  size_t offered = 0;
  for (size_t i = 0; i < severities.size(); ++i) {
    Cell c;
    c.severity = severities[i];
    ++offered;
    if (!v.visit(c, i)) break;
  }
  return offered;
}

TEST(SourceVisitorTest, MoreRowsCountOnlyRowsTheFilterAccepts) {
  struct Case {
    const char* what;
    unsigned long capacity;
    std::vector<uint32_t> severities;
    bool filtered;
    size_t written;
    bool more;
    size_t offered;
  } cases[] = {
      {"5 matches into 5 rows", 5, {3, 3, 3, 3, 3}, true, 5, false, 5},
      {"6 matches into 5 rows", 5, {3, 3, 3, 3, 3, 3, 3}, true, 5, true, 6},
      {"5 matches, then only rejected rows", 5, {3, 3, 3, 3, 3, 1, 1, 2}, true, 5, false, 8},
      {"rejected rows between", 2, {1, 4, 1, 5, 1, 6}, true, 2, true, 6},
      {"capacity 0", 0, {3, 3, 3}, true, 0, false, 1},
      {"no filter takes every row", 3, {1, 2}, false, 2, false, 2},
  };
  AtLeast3 filter;
  const llvm::SmallVector<llvm::StringRef, 1> columns{"Severity"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Target target(c.capacity);
    size_t offered;
    bool more;
    {
      SourceVisitor v(target, c.filtered ? &filter : nullptr, columns);
      EXPECT_EQ(target.starts, 1);
      offered = walk(v, c.severities);
      more = v.moreRows();
    }
    EXPECT_EQ(target.ends, 1);
    EXPECT_EQ(target.rows.size(), c.written);
    EXPECT_EQ(more, c.more);
    EXPECT_EQ(offered, c.offered);
    if (c.filtered) {
      for (uint32_t s : target.values) EXPECT_GE(s, 3u);
    }
  }
}

}  // namespace
