// WHERE filters: logic texts (validity, left-to-right evaluation, short-circuit),
// comparators against constants and against process variables.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>
#include "kest/query/QueryFilter.hpp"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using kest::QueryFilter;
using kest::QueryVariant;

// A row whose columns "c1".."c3" hold 1 (true) or 0 and that counts every read.
class Row : public kest::IQueryFilter::IGetValue {
 public:
  // A column missing from this map reads as a default-constructed QueryVariant, so leaving a name
  // out is how a test presents an unknown column.
  std::map<std::string, QueryVariant> values;
  std::map<std::string, int> reads;
  QueryVariant getValue(llvm::StringRef column) override {
    // Counted before the lookup, so a read of an unknown column shows up as well.
    ++reads[column.str()];
    auto it = values.find(column.str());
    return it == values.end() ? QueryVariant() : it->second;
  }
};

// Condition #i is true exactly when column "ci" holds 1. No logic is set yet, and the tests call
// setLogic before they use program() or check().
QueryFilter threeConditions() {
  QueryFilter f;
  for (const char* c : {"c1", "c2", "c3"}) f.addCondition(c, QueryVariant::fromUnsigned(1), QueryFilter::EQ);
  return f;
}

// The row comes back with an empty read count, so what a test finds in it stems from its own
// check() alone.
Row bits(int b1, int b2, int b3) {
  Row r;
  r.values["c1"] = QueryVariant::fromUnsigned(b1);
  r.values["c2"] = QueryVariant::fromUnsigned(b2);
  r.values["c3"] = QueryVariant::fromUnsigned(b3);
  return r;
}

// The table fixes the grammar: keywords are upper case, condition numbers run from 1 to the number
// of conditions, and brackets must pair up. A trailing operator or two neighbouring conditions
// without one are accepted. A tab passes around a lone operator but not between the parts of
// "#1\tAND #2". "#99999999999" does not fit into 32 bits and must be refused like any other number
// out of range.
TEST(QueryFilterLogic, ValidAndInvalidTexts) {
  struct Case { const char* text; bool valid; };
  const Case cases[] = {
      {"", true},           {"AND", true},        {"OR", true},         {"  OR \t", true},
      {"#1AND#2", true},    {"#1 OR #2 AND #3", true}, {"NOT NOT #1", true},
      {"((#1) OR (#2 AND NOT #3))", true},        {"#1 AND", true},     {"#1 #2", true},
      {"#0", false},        {"#4", false},        {"# 1", false},       {"and", false},
      {"or", false},        {"(#1 and #1)", false}, {"(#1", false},     {"#1)", false},
      {"#1\tAND #2", false}, {"#1 AN", false},    {"#", false},         {"#99999999999", false},
  };
  for (const Case& c : cases) {
    // A fresh filter for each text, so a refused one cannot influence the next case.
    QueryFilter f = threeConditions();
    EXPECT_EQ(f.setLogic(c.text), c.valid) << '"' << c.text << '"';
  }
  // A lone operator stands for all conditions joined by it, so it must compile to the same program
  // as the text written out in full.
  QueryFilter spaced = threeConditions(), plain = threeConditions();
  ASSERT_TRUE(spaced.setLogic(" OR "));
  ASSERT_TRUE(plain.setLogic("#1 OR #2 OR #3"));
  EXPECT_EQ(spaced.program(), plain.program());
  // Without conditions the empty text yields an empty program, and that accepts even a row without
  // columns.
  QueryFilter none;
  ASSERT_TRUE(none.setLogic(""));
  EXPECT_TRUE(none.program().empty());
  Row any;
  EXPECT_TRUE(none.check(any));
}

TEST(QueryFilterLogic, EvaluationLeftToRightWithShortCircuit) {
  struct Case { const char* text; int b1, b2, b3; bool result; const char* read; };
  // The digits in the last field are the columns that may be read. In the first case the usual
  // precedence of AND over OR would give true; from left to right #1 settles the OR, then #3 = 0
  // makes the result false. In the second case the NOT belongs to the skipped group: carried over
  // to #3 it would turn the expected true into false.
  const Case cases[] = {
      {"#1 OR #2 AND #3", 1, 0, 0, false, "13"},  // (#1 OR #2) AND #3, #2 skipped
      {"#1 AND NOT (#2) OR #3", 0, 1, 1, true, "13"},
      {"#1 AND (#2 OR #3)", 0, 1, 1, false, "1"},  // #2 and #3 never read
      {"#1 OR (#2 AND #3)", 1, 0, 0, true, "1"},
      {"NOT NOT #1", 1, 0, 0, false, "1"},         // NOT NOT is one NOT
      {"NOT #1", 1, 0, 0, false, "1"},
      {"#1 #2", 1, 0, 0, false, "12"},             // the later value stays
      {"#1 AND", 1, 0, 0, true, "1"},
      {"", 1, 1, 0, false, "123"},
      {"OR", 0, 0, 1, true, "123"},
      {"OR", 1, 0, 0, true, "1"},
      {"NOT (#1 OR #2) AND #3", 0, 0, 1, true, "123"},
      {"(#1 AND #2) OR NOT #3", 1, 0, 0, true, "123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QueryFilter f = threeConditions();
    ASSERT_TRUE(f.setLogic(c.text));
    Row r = bits(c.b1, c.b2, c.b3);
    EXPECT_EQ(f.check(r), c.result);
    std::string read;
    // The map iterates by column name, so this shows which columns were read and that each was
    // read once, but not in which order.
    for (auto& [column, n] : r.reads) {
      EXPECT_EQ(n, 1) << column;
      read += column.substr(1);
    }
    EXPECT_EQ(read, c.read);
  }
}

// The left-to-right rule as a model with one frame per bracket level: an element is
// skipped (and a skipped group not entered) when its operator is AND and the frame's
// result is false, or OR and it is true; NOT applies to the next element.
struct FrameModel {
  const std::vector<int>& bit;  // the value of condition i
  std::string read;             // the conditions read, in order, as their numbers

  // In the program the operators and brackets are bytes with their own character codes, and
  // condition i, counted from 0, is the byte 128 + i.
  bool run(const llvm::SmallVectorImpl<uint8_t>& p) {
    size_t i = 0;
    return frame(p, i, false);
  }
  // Evaluates one bracket level and stops on its closing bracket without consuming it, or at the
  // end of the program. For the bytes 128 | 129 & 130 with the bits 1, 0, 0, the first sets r to
  // true, the OR skips 129, and the AND reads 130, which makes r false.
  bool frame(const llvm::SmallVectorImpl<uint8_t>& p, size_t& i, bool skipAll) {
    // Starting with true lets an empty program accept the row; the first element then replaces the
    // value, because no operator is set yet.
    bool r = true, negate = false;
    char op = ' ';
    while (i < p.size() && p[i] != ')') {
      const uint8_t b = p[i++];
      if (b == '&' || b == '|') {
        op = static_cast<char>(b);
      } else if (b == '!') {
        // Set and not toggled, so NOT NOT counts as one NOT.
        negate = true;
      } else {
        const bool skip = skipAll || (op == '&' && !r) || (op == '|' && r);
        bool v;
        if (b == '(') {
          // A skipped group is still walked, with skipping handed down, because i has to get past
          // its bytes. The comparison with negate inverts the group's result when a NOT stood
          // before it.
          v = frame(p, i, skip) != negate;
          ++i;  // the closing bracket
        } else {
          if (!skip) read += std::to_string(b - 128 + 1);
          v = bit[b - 128] != 0 ? !negate : negate;
        }
        // A skipped element leaves r alone, so the value computed for it above has no effect.
        if (!skip) r = op == '&' ? (r && v) : op == '|' ? (r || v) : v;
        // Cleared after skipped elements too, otherwise their NOT would reach the next element.
        negate = false;
      }
    }
    return r;
  }
};

// Random logic texts over four conditions, every combination of their values: the
// filter's result and the conditions it reads (which, in which order) are the model's.
TEST(QueryFilterLogic, RandomTextsAgreeWithTheFrameModel) {
  // The fixed seed makes a failure repeatable with the same build. The order in which the two
  // operands of + draw their numbers below is unspecified in C++, so another compiler may produce
  // other texts.
  std::mt19937 rng(20261228);
  // A std::function, because the lambda has to call itself through a captured name.
  std::function<std::string(int)> term = [&](int depth) -> std::string {
    std::string t = rng() % 4 == 0 ? "NOT " : "";
    // Groups open at depths 0 to 2 only; at depth 3 a term is always a plain condition, which ends
    // the recursion.
    if (depth < 3 && rng() % 3 == 0) {
      std::string inner = term(depth + 1);
      for (unsigned k = rng() % 3; k > 0; --k) inner += (rng() % 2 ? " AND " : " OR ") + term(depth + 1);
      return t + "(" + inner + ")";
    }
    return t + "#" + std::to_string(1 + rng() % 4);
  };
  int checked = 0;
  for (int n = 0; n < 400; ++n) {
    std::string text = term(0);
    for (unsigned k = rng() % 4; k > 0; --k) text += (rng() % 2 ? " AND " : " OR ") + term(0);
    SCOPED_TRACE(text);
    QueryFilter f;
    for (const char* c : {"c1", "c2", "c3", "c4"}) f.addCondition(c, QueryVariant::fromUnsigned(1), QueryFilter::EQ);
    ASSERT_TRUE(f.setLogic(text));
    for (int bits = 0; bits < 16; ++bits) {
      // Bit i of the counter is the value of condition i + 1, so 5 makes c1 and c3 true.
      const std::vector<int> bit = {bits & 1, (bits >> 1) & 1, (bits >> 2) & 1, (bits >> 3) & 1};
      std::string read;
      // Notes the sequence of the reads, which the counts in Row cannot show. The order pointer
      // must be set before the first getValue call.
      struct Ordered : Row {
        std::string* order;
        QueryVariant getValue(llvm::StringRef column) override {
          *order += column.substr(1).str();
          return Row::getValue(column);
        }
      } ordered;
      ordered.order = &read;
      for (int i = 0; i < 4; ++i) ordered.values["c" + std::to_string(i + 1)] = QueryVariant::fromUnsigned(bit[i]);
      FrameModel model{bit, ""};
      // The model runs on the program the filter compiled, so this compares the evaluation and not
      // the translation of the text.
      const bool expected = model.run(f.program());
      ASSERT_EQ(f.check(ordered), expected) << "values " << bits;
      ASSERT_EQ(read, model.read) << "values " << bits;
      ++checked;
    }
  }
  // Guards against loops that end early and would let the test pass without checking every
  // combination.
  EXPECT_EQ(checked, 400 * 16);
}

TEST(QueryFilterCompare, NegatedComparatorsAcceptWhatCannotBeCompared) {
  struct Case { const char* word; bool againstText, againstEmpty, against7; };
  // GE holds when "less" does not, and LE when "greater" does not. The text "abc" is neither less
  // nor greater than 5, so both accept it, while gt and lt refuse it.
  const Case cases[] = {
      {"eq", false, false, false}, {"gt", false, false, true}, {"lt", false, false, false},
      {"ge", true, true, true},    {"le", true, true, false},  {"ne", true, true, true},
      {"EQ", false, false, false}, {"LIKE", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    QueryFilter f;
    f.addCondition("v", QueryVariant::fromUnsigned(5), QueryFilter::comparatorFromWord(c.word));
    ASSERT_TRUE(f.setLogic(""));
    Row text, empty, seven;
    text.values["v"] = QueryVariant::fromText("abc");
    // A signed 7 against the unsigned constant 5: the two kinds are compared by value, so gt
    // accepts it.
    seven.values["v"] = QueryVariant::fromSigned(7);
    EXPECT_EQ(f.check(text), c.againstText);
    EXPECT_EQ(f.check(empty), c.againstEmpty);  // a column the row does not know
    EXPECT_EQ(f.check(seven), c.against7);
  }
}

TEST(QueryFilterCompare, TextConstantsAreOwnedByTheirCondition) {
  QueryFilter f;
  {
    // The string is changed and then destroyed before check() runs, so a condition that kept only
    // the pointer would compare with other bytes. The later match also shows that LIKE ignores
    // case, as "*OVER*" finds "overheat".
    std::string pattern = "*OVER*";
    f.addCondition("m", QueryVariant::fromText(pattern.c_str()), QueryFilter::LIKE);
    pattern.assign("nothing like it");
  }
  for (int i = 0; i < 10; ++i)  // grow the conditions array so its elements move
    f.addCondition("m", QueryVariant::fromText("Motor overheat"), QueryFilter::EQ);
  // Uses the first condition, added before the array grew, and the last one. With eleven
  // conditions #11 is the highest valid number, hence the refusal of #12 below.
  ASSERT_TRUE(f.setLogic("#1 AND #11"));
  Row r;
  r.values["m"] = QueryVariant::fromText("Motor overheat");
  EXPECT_TRUE(f.check(r));
  EXPECT_FALSE(f.setLogic("#12"));
}

class QueryFilterPv : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

TEST_F(QueryFilterPv, ComparesWithTheVariablesCurrentValue) {
  // The process variables are declared over these locals, so a plain assignment further down
  // changes what the filter compares with.
  DINT limit = 3;
  // The wide text holds the character U+00E4, while the row delivers the same character as the two
  // UTF-8 bytes C3 A4; they are equal only after a conversion.
  WCHAR wide[8] = {'H', 0xE4, 't', 0};
  ASSERT_EQ(zr_pv_declare_basic("Limit", &limit, ZR_IEC_DINT), 0u);
  ASSERT_EQ(zr_pv_declare("Wide", wide, zr_pv_wstring(7)), 0u);
  kest::QueryPvReferenceServer server;
  auto limitRef = server.getPvReference("Limit");
  auto wideRef = server.getPvReference("Wide");
  // An unknown name still gives a reference object that can be asked and passed on, but it is not
  // valid.
  auto missing = server.getPvReference("Missing");
  ASSERT_TRUE(limitRef->valid());
  ASSERT_TRUE(wideRef->valid());
  EXPECT_FALSE(missing->valid());
  EXPECT_EQ(missing->type(), ZR_IEC_BOOL);

  QueryFilter f;
  f.addPvCondition("Severity", *limitRef, QueryFilter::GE);
  f.addPvCondition("Name", *wideRef, QueryFilter::EQ);
  f.addPvCondition("Name", *missing, QueryFilter::EQ);
  ASSERT_TRUE(f.setLogic("#1 AND #2 AND #3"));
  Row r;
  r.values["Severity"] = QueryVariant::fromUnsigned(3);
  r.values["Name"] = QueryVariant::fromText("H\xC3\xA4t");
  EXPECT_TRUE(f.check(r));  // the variable that is not found accepts every row
  // 3 >= 4 fails although the filter was not built again: the variable is read during each check.
  limit = 4;
  EXPECT_FALSE(f.check(r));
  // 3 >= 2 holds again, so only the changed letter can refuse the row; EQ on texts distinguishes
  // case.
  limit = 2;
  wide[0] = 'h';
  EXPECT_FALSE(f.check(r));
}

}  // namespace

// The comparison of two values of one numeric kind takes a shortcut; against the
// value operators it stands for, on values around every edge: unsigned values past
// 2147483647, negative ones, NaN, infinities, both zeros and reals a few units in the
// last place apart; texts and times mixed in go the general way.
TEST(QueryCompare, SameKindShortcutAnswersAsTheValueOperators) {
  // GE and LE are negated comparisons here and not >= and <=. That matters for values without an
  // order between them, where both "less" and "greater" are false and the negation is true.
  auto reference = [](QueryFilter::Comparator op, const QueryVariant& r, const QueryVariant& c) {
    switch (op) {
      case QueryFilter::EQ: return r == c;
      case QueryFilter::GT: return r > c;
      case QueryFilter::GE: return !(r < c);
      case QueryFilter::LT: return r < c;
      case QueryFilter::LE: return !(r > c);
      case QueryFilter::NE: return !(r == c);
      case QueryFilter::LIKE: return r.like(c);
      default: return false;
    }
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The two values after 1.0 lie one and four units in the last place above it.
  const double reals[] = {0.0, -0.0, 1.0, std::nextafter(1.0, 2.0), 1.0 + 8e-16, -2.5, 50.5, nan, inf, -inf, 1e300};
  const uint32_t unsigneds[] = {0u, 1u, 2u, 2147483647u, 2147483648u, 4294967295u};
  // The smallest value is written as a subtraction because 2147483648 does not fit into an int
  // before the minus sign is applied.
  const int32_t signeds[] = {0, 1, -1, 2147483647, -2147483647 - 1};
  std::vector<QueryVariant> values;
  for (double d : reals) values.push_back(QueryVariant::fromReal(d));
  for (uint32_t u : unsigneds) values.push_back(QueryVariant::fromUnsigned(u));
  for (int32_t i : signeds) values.push_back(QueryVariant::fromSigned(i));
  values.push_back(QueryVariant::fromText("2"));
  values.push_back(QueryVariant::fromTimeStamp(2, 0, 0, false));
  const QueryFilter::Comparator ops[] = {QueryFilter::EQ, QueryFilter::GT, QueryFilter::GE, QueryFilter::LT,
                                         QueryFilter::LE, QueryFilter::NE, QueryFilter::LIKE, QueryFilter::NONE};
  // The 24 values are paired in both orders and with themselves, so NaN also meets NaN; with eight
  // operators that makes 4608 comparisons.
  for (const QueryVariant& r : values)
    for (const QueryVariant& c : values)
      for (QueryFilter::Comparator op : ops)
        ASSERT_EQ(QueryFilter::compare(op, r, c), reference(op, r, c))
            << "kinds " << r.kind() << "/" << c.kind() << " op " << op << " values " << r.asReal() << " "
            << r.asUnsigned() << " / " << c.asReal() << " " << c.asUnsigned();
}
