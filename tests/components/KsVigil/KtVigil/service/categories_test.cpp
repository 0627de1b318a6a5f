// Categories: look-up by severity or code in load order, the range grammar, the refused
// elements, reloads, and names that stay valid for their caller across a reload.
#include <string>
#include <vector>
#include "service/CategoryMap.hpp"
#include "service_fixture.hpp"
#include "support/VigilStatus.hpp"

namespace {

using kest::KsAlarm::CategoryMap;
using kest::KsAlarm::CategoryRange;
namespace St = kest::KsAlarm::VigilStatus;

class CategoriesTest : public ::testing::Test {
 protected:
  // Sections and logged records are kept outside the fixture; without the reset a test would count
  // the refusals logged by an earlier one.
  void SetUp() override { zr_platform_reset(); }
  void load(const std::string& items) {
    ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Categories", items), 0);
    vigilsvc::withSection("Line1", "kest.Vigil.Core.Categories", [&](kest::IConfigReader& r) { map.loadFrom(r); });
  }
  // Returns a copy of the name, or an empty string when no category matches.
  std::string category(unsigned long severity, unsigned long code = 0) {
    return map.getCategory(severity, code).text().str();
  }
  CategoryMap map;
};

TEST_F(CategoriesTest, FirstMatchInLoadOrderBySeverityOrCode) {
  load("[0]/Name : STRING = Critical\n[0]/SourceProperty/Severity : STRING = 1..5\n"
       "[1]/Name : STRING = Minor\n[1]/SourceProperty/Severity : STRING = 3..10\n"
       "[2]/Name : STRING = Drives\n[2]/SourceProperty/Code : STRING = 1000..1999\n");
  // 4 lies in 1..5 and in 3..10, and the element loaded first wins; 7 lies only in the second
  // range.
  EXPECT_EQ(category(4), "Critical");
  EXPECT_EQ(category(7), "Minor");
  EXPECT_EQ(category(11), "");
  // Severity 11 is in no range, but code 1500 lies in 1000..1999: one of the two numbers is
  // enough.
  EXPECT_EQ(category(11, 1500), "Drives");
  // The bounds are signed 32-bit numbers, so a value above INT32_MAX must match nothing instead of
  // turning negative.
  EXPECT_EQ(category(0x80000000ul, 0x80000000ul), "");
  std::vector<std::string> names;
  struct Collect final : kest::KsAlarm::ICategoryNameVisitor {
    std::vector<std::string>* out;
    void visitCategoryName(llvm::StringRef n) override { out->push_back(n.str()); }
  } collect;
  collect.out = &names;
  map.getCategoryNameList(collect);
  EXPECT_EQ(names, (std::vector<std::string>{"Critical", "Minor", "Drives"}));
}

TEST_F(CategoriesTest, RefusedElementsAreLoggedAndLeftOut) {
  // A property that an element lacks is taken over from the element before it, even from a refused
  // one: "B" gets its severity 7 from the element that was refused for repeating the name "A".
  load("[0]/Name : STRING = Negative\n[0]/SourceProperty/Severity : STRING = -5..-1\n"
       "[1]/Name : STRING = Reversed\n[1]/SourceProperty/Severity : STRING = 10..5\n"
       "[2]/Name : STRING = Word\n[2]/SourceProperty/Severity : STRING = abc\n"
       "[3]/Name : STRING = A\n[3]/SourceProperty/Severity : STRING = 1..2\n"
       "[4]/SourceProperty/Severity : STRING = 7\n"  // repeats the name A
       "[5]/Name : STRING = B\n");                    // repeats 7 by severity
  // "-5..-1" is a valid range in the grammar, yet a category with negative bounds is refused.
  EXPECT_EQ(vigilsvc::loggedTexts(St::CATEGORY_RANGE), (std::vector<std::string>{"Negative", "Reversed", "Word"}));
  EXPECT_EQ(vigilsvc::loggedTexts(St::CATEGORY_DUPLICATE), (std::vector<std::string>{"A"}));
  EXPECT_EQ(category(1), "A");
  EXPECT_EQ(category(7), "B");
  ASSERT_EQ(map.table()->categories().size(), 2u);
  EXPECT_EQ(map.table()->categories()[1].name, "B");
  EXPECT_EQ(map.table()->categories()[1].range.lowest, 7);
}

TEST_F(CategoriesTest, AnElementWithoutNameIsRefused) {
  // The first element has no predecessor whose name it could take over.
  load("[0]/SourceProperty/Severity : STRING = 1\n");
  EXPECT_EQ(vigilsvc::loggedTexts(St::CATEGORY_NO_NAME).size(), 1u);
  EXPECT_EQ(category(1), "");
}

TEST_F(CategoriesTest, ReloadEmptiesFirstAndHandedOutNamesStayValid) {
  load("[0]/Name : STRING = CriticalCategoryWithALongName\n[0]/SourceProperty/Severity : STRING = 1..5\n");
  // The returned name keeps the table it came from alive, so its text may be read after a reload.
  kest::KsAlarm::CategoryName held = map.getCategory(3, 0);
  ASSERT_EQ(vigilsvc::loadSection("Other", "kest.Vigil.Core.Categories",
                                  "[0]/Name : STRING = Minor\n[0]/SourceProperty/Severity : STRING = 6\n"),
            0);
  vigilsvc::withSection("Other", "kest.Vigil.Core.Categories", [&](kest::IConfigReader& r) { map.loadFrom(r); });
  // The reload replaces the whole table: severity 3 no longer matches although the new section
  // does not mention it.
  EXPECT_EQ(category(3), "");
  EXPECT_EQ(category(6), "Minor");
  EXPECT_EQ(held.text(), "CriticalCategoryWithALongName");  // the old table lives while it is held
}

// A leading 0 means octal, so "017" is 15 and "08" is refused. An open end as in "5.." stands for
// the single number, while an open start is refused, and so are blanks and numbers outside the
// 32-bit range.
TEST(CategoryGrammar, NumbersAndRanges) {
  struct Case {
    const char* text;
    bool ok;
    int32_t lowest, highest;
  } cases[] = {
      {"5", true, 5, 5},          {"5..", true, 5, 5},          {"1..5", true, 1, 5},
      {"0x10..0x1F", true, 16, 31}, {"0b101", true, 5, 5},      {"0o17", true, 15, 15},
      {"017", true, 15, 15},      {"0", true, 0, 0},            {"-5..-1", true, -5, -1},
      {"-2147483648..2147483647", true, INT32_MIN, INT32_MAX},
      {"10..5", false, -1, -1},   {"abc", false, -1, -1},       {"08", false, -1, -1},
      {"2147483648", false, -1, -1}, {"0x", false, -1, -1},     {"", false, -1, -1},
      {"1..2..3", false, -1, -1}, {" 1", false, -1, -1},        {"..5", false, -1, -1},
  };
  for (const Case& c : cases) {
    // Starts at 7 so that a refused text is seen to set both bounds to -1 rather than leave them
    // alone.
    CategoryRange r{7, 7};
    EXPECT_EQ(kest::KsAlarm::parseCategoryRange(c.text, r), c.ok) << c.text;
    EXPECT_EQ(r.lowest, c.lowest) << c.text;
    EXPECT_EQ(r.highest, c.highest) << c.text;
  }
}

}  // namespace
