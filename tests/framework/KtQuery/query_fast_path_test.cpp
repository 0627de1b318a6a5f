// The compiled filter, the positional fetch and the direct value writes answer exactly
// as the plain ways they replace: those are kept here as the references and both run
// on the same random rows, conditions, logic texts and values.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "kest/String.hpp"
#include "kest/query/QueryFilter.hpp"
#include "kest/query/QueryVisitor.hpp"
#include "pv_rows_fixture.hpp"
#include "zr/sim/pv.h"

namespace {

using kest::QueryFilter;
using kest::QueryVariant;

// Checks the query code's fast paths against plain references on the same input: equal answers,
// equal column fetches in equal order, equal bytes in the targets. Random draws rows, conditions,
// logic texts and values from a fixed seed, so a failing round comes back on the next run. Row
// logs its fetches, which lets the filter tests compare short-circuiting as well as results. The
// write tests start the expected and the actual memory from known bytes, so a stray or missing
// write shows in the memcmp.
const char* const kColumns[] = {"A", "B", "C", "D"};

// A row of four columns, by name and by position, that records every column it is
// asked for.
class Row : public kest::IQueryFilter::IGetValue {
 public:
  QueryVariant cells[4];
  // Column indexes in the order of the fetches, -1 for a name the row does not have.
  std::vector<int> asked;
  QueryVariant getValue(llvm::StringRef column) override {
    for (int i = 0; i < 4; ++i)
      if (column == kColumns[i]) {
        asked.push_back(i);
        return cells[i];
      }
    asked.push_back(-1);
    return QueryVariant();
  }
  // Answers -1 both for an unknown name and for a row that offers no positions; either way the
  // caller has to fetch by name. The lookup is not logged, since it fetches no value.
  int32_t columnPosition(llvm::StringRef column) override {
    for (int i = 0; i < 4; ++i)
      if (column == kColumns[i]) return offersPositions ? i : -1;
    return -1;
  }
  // Logs the same number that getValue logs for that column, so the logs of both ways compare
  // directly. The position must be one that columnPosition gave out, 0 to 3.
  QueryVariant getValueAt(int32_t position) override {
    asked.push_back(position);
    return cells[position];
  }
  bool offersPositions = true;
};

// The frame-per-bracket interpreter over the program bytes, each condition compared
// with the general comparison.
bool referenceCheck(const QueryFilter& f, Row& row) {
  // One bracket level: `result` is the value so far and `op` the operator waiting for its right
  // side. A blank `op` means no operand yet, so the first one simply becomes the result.
  struct Frame { bool result, notPending; char op; };
  // The left side already decides: false AND x is false, true OR x is true.
  auto skips = [](const Frame& x) { return (x.op == '&' && !x.result) || (x.op == '|' && x.result); };
  auto combine = [](Frame& x, bool v) {
    // A pending NOT binds to the operand alone, so it is applied before the operator joins the two
    // sides.
    if (x.notPending) v = !v;
    if (x.op == '&') x.result = x.result && v;
    else if (x.op == '|') x.result = x.result || v;
    else x.result = v;
  };
  const auto& program = f.program();
  // The outermost level starts as true, so an empty program accepts the row.
  std::vector<Frame> frames{{true, false, ' '}};
  for (size_t i = 0; i < program.size(); ++i) {
    const uint8_t b = program[i];
    Frame& top = frames.back();
    // Bytes from 128 up name a condition: 130 is condition 2. Lower bytes are brackets, '!' and
    // operators.
    if (b >= 128) {
      // A decided condition must not touch the row at all, as its fetch would show up in `asked`.
      if (!skips(top)) {
        const QueryFilter::QueryFilterCondition& c = f.condition(b - 128);
        combine(top, QueryFilter::compare(c.comparator, row.getValue(c.column.str()), c.value));
      }
      // The NOT belonged to this operand and is used up even when the operand was skipped;
      // otherwise it would negate the next one.
      top.notPending = false;
    } else if (b == '(') {
      if (skips(top)) {
        int depth = 1;
        // Walks to the matching bracket without evaluating. For "( c ( c ) )" the depth runs 1, 2,
        // 1, 0, and i rests on the last ')', which the outer loop then steps past.
        while (depth > 0 && ++i < program.size()) {
          if (program[i] == '(') ++depth;
          else if (program[i] == ')') --depth;
        }
        top.notPending = false;
      } else {
        // May move the frames and leave `top` dangling, so nothing may use `top` after this in the
        // same step.
        frames.push_back({true, false, ' '});
      }
    } else if (b == ')') {
      // An unmatched ')' is ignored, which keeps the outermost frame from being popped.
      if (frames.size() < 2) continue;
      // Copied first, because `top` refers to the frame that is about to go.
      const bool v = top.result;
      frames.pop_back();
      // The bracket's value is one operand of the enclosing level, where a NOT written before the
      // bracket is still pending.
      combine(frames.back(), v);
      frames.back().notPending = false;
    } else if (b == '!') {
      // Sets the flag and does not flip it, so two '!' in a row negate once.
      top.notPending = true;
    } else {
      top.op = static_cast<char>(b);
    }
  }
  return frames.back().result;
}

// All draws share one generator, so an added or removed draw changes every value after it.
struct Random {
  std::mt19937 gen{20261227u};
  int below(int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); }
  const char* text() {
    static const char* const kTexts[] = {"Motor", "motor 1", "MOTOR*", "Mo", "", "Pump", "12", "-3", "0x10",
                                         "2.5", "true", "abc", "m", "Motorist", "5"};
    return kTexts[below(15)];
  }
  QueryVariant value() {
    switch (below(6)) {
      case 0: return QueryVariant::fromText(text());
      // A third of the values lie just below 4000000000, beyond the signed 32-bit range; the rest
      // are 0 to 8, small enough to meet the other kinds in comparisons.
      case 1: return QueryVariant::fromUnsigned(below(3) == 0 ? 4000000000u - gen() % 9 : gen() % 9);
      case 2: return QueryVariant::fromSigned(below(9) - 4);
      case 3: return QueryVariant::fromReal(below(4) == 0 ? std::nan("") : (below(9) - 4) * 0.75);
      // A quarter are NaN. The others run from -3.0 to 3.0 in steps of 0.75, so some equal the
      // small integers.
      case 4: return QueryVariant::fromTimeStamp(gen() % 9, static_cast<int16_t>(below(999)), 60, below(2) == 0);
      default: return QueryVariant();
    }
  }
  // Pieces of logic texts; most of them compile, which is what gets compared.
  std::string logic(size_t conditions) {
    static const char* const kWords[] = {" AND ", " OR ", "NOT ", "(", ")", "NOT NOT "};
    std::string t;
    const int n = 1 + below(9);
    for (int k = 0; k < n; ++k) {
      // Conditions are numbered from 1 in logic texts: with three conditions this gives "#1" to
      // "#3".
      if (below(2) == 0) t += "#" + std::to_string(1 + below(static_cast<int>(conditions)));
      else t += kWords[below(6)];
    }
    return t;
  }
};

// Each row is evaluated three times, by the interpreter, by name and by position, on copies of its
// own so that the fetch logs stay apart.
TEST(QueryFastPath, CompiledFilterAnswersAndFetchesAsTheInterpreter) {
  Random r;
  static const char* const kPatterns[] = {"Mo*", "mOtOr**", "Motor", "*", "M?t*", "*or", "12*", "Motor 1*"};
  int compiled = 0;
  for (int round = 0; round < 3000; ++round) {
    QueryFilter f;
    const size_t conditions = 1 + static_cast<size_t>(r.below(4));
    for (size_t k = 0; k < conditions; ++k) {
      const auto comparator = static_cast<QueryFilter::Comparator>(r.below(8));
      // Two thirds of the LIKE conditions get a real pattern; the rest get any value, including
      // kinds that are no text.
      const QueryVariant constant =
          comparator == QueryFilter::LIKE && r.below(3) != 0 ? QueryVariant::fromText(kPatterns[r.below(8)]) : r.value();
      // "Z" is not a column of Row, so about one condition in nine works on an empty value.
      f.addCondition(r.below(9) == 0 ? "Z" : kColumns[r.below(4)], constant, comparator);
    }
    const std::string logic = r.below(6) == 0 ? "" : r.logic(conditions);
    // Random pieces often form no valid text; such rounds are dropped, and the count after the
    // loop sees to it that enough remain.
    if (!f.setLogic(logic)) continue;
    ++compiled;
    // No result columns: the positions serve only the filter's conditions here.
    llvm::SmallVector<llvm::StringRef, 4> noColumns;
    // One run: every row of its source offers positions, or none does.
    kest::QueryColumnPositions positions(&f, noColumns);
    const bool offersPositions = r.below(4) != 0;
    for (int k = 0; k < 8; ++k) {
      Row row;
      for (QueryVariant& cell : row.cells) cell = r.value();
      row.offersPositions = offersPositions;
      // Copied before the first check, while the log is still empty.
      Row byName = row, byPosition = row;
      const bool expected = referenceCheck(f, row);
      ASSERT_EQ(f.check(byName), expected) << '"' << logic << '"';
      ASSERT_EQ(f.check(byPosition, positions), expected) << '"' << logic << '"';
      // The logs must match in order and length, so a fetch too many fails even when the answer is
      // right.
      EXPECT_EQ(byName.asked, row.asked) << '"' << logic << '"';
      EXPECT_EQ(byPosition.asked, row.asked) << '"' << logic << '"';
    }
  }
  // Without this floor the test would pass if setLogic refused every text.
  EXPECT_GT(compiled, 1000);
}

// A LIKE prefix folds A-Z onto a-z and nothing else: the characters one bit 0x20 away
// from a non-letter, bytes above 127 and a text shorter than the prefix do not match,
// exactly as the general pattern match answers.
TEST(QueryFastPath, LikePrefixFoldsOnlyLetters) {
  struct Case { const char* pattern; const char* text; bool matches; };
  // '[' is 0x5B and '{' is 0x7B, so a fold that sets bit 0x20 on every character would wrongly
  // make them equal; '@' and '`' (0x40 and 0x60) are such a pair too.
  const Case cases[] = {
      {"a[*", "a[", true},        {"a[*", "a{", false},      {"A{*", "a[", false},
      {"@*", "`x", false},        {"`*", "@x", false},       {"_*", "\x7f", false},
      {"\x7f*", "_", false},      {"^*", "~", false},        {"~*", "^", false},
      {"mOtOr*", "MoToRs", true}, {"Motor*", "MOTOR", true}, {"Motor*", "Moto", false},
      {"Motor*", "", false},      {"\xC1*", "\xE1", false}, {"\xC1*", "\xC1\xE1", true},
      {"1 *", "1 x", true},       {"1 *", "1\x00", false},   {"Z*", "z", true},
      {"z*", "Z", true},          {"[*", "{", false},        {"{*", "[", false},
  };
  for (const Case& c : cases) {
    QueryFilter f;
    f.addCondition("A", QueryVariant::fromText(c.pattern), QueryFilter::LIKE);
    ASSERT_TRUE(f.setLogic(""));
    // Shows that the pattern was compiled to a prefix; otherwise the check below might only run
    // the general match against itself.
    ASSERT_GE(f.condition(0).likePrefix, 0) << c.pattern;
    Row row;
    row.cells[0] = QueryVariant::fromText(c.text);
    // The general match is held to the table as well, so both ways are known to agree with it and
    // not just with each other.
    EXPECT_EQ(QueryVariant::fromText(c.text).like(QueryVariant::fromText(c.pattern)), c.matches)
        << c.pattern << " / " << c.text;
    EXPECT_EQ(f.check(row), c.matches) << c.pattern << " / " << c.text;
  }
}

TEST(QueryFastPath, DeeplyNestedProgramsStillEvaluate) {
  QueryFilter f;
  f.addCondition("A", QueryVariant::fromUnsigned(1), QueryFilter::EQ);
  f.addCondition("B", QueryVariant::fromUnsigned(1), QueryFilter::EQ);
  // NOT stands outside forty brackets, so its flag has to survive until the outermost one closes.
  // Only a = 1, b = 1 gives false.
  const std::string logic = "NOT " + std::string(40, '(') + "#1 AND #2" + std::string(40, ')');
  ASSERT_TRUE(f.setLogic(logic));
  for (uint32_t a = 0; a < 2; ++a)
    for (uint32_t b = 0; b < 2; ++b) {
      Row row;
      row.cells[0] = QueryVariant::fromUnsigned(a);
      row.cells[1] = QueryVariant::fromUnsigned(b);
      Row reference = row;
      EXPECT_EQ(f.check(row), referenceCheck(f, reference));
      EXPECT_EQ(f.check(row), !(a && b));
    }
}

TEST(QueryFastPath, PositionsServeResultColumnsAndFallBackToNames) {
  llvm::SmallVector<llvm::StringRef, 4> columns{"D", "Z", "A"};
  // "D" is position 3 and "A" position 0, out of the row's order, so a mix-up of result index and
  // row position would show.
  kest::QueryColumnPositions positions(nullptr, columns);
  Row row;
  row.cells[0] = QueryVariant::fromSigned(-7);
  row.cells[3] = QueryVariant::fromText("d");
  // Has to come before the column() calls, which use the positions found here. Binding leaves no
  // trace in `asked`.
  positions.bind(row);
  EXPECT_STREQ(positions.column(row, 0).getStringPtr(), "d");
  EXPECT_EQ(positions.column(row, 1).kind(), QueryVariant::KIND_EMPTY);  // unknown: asked by name
  EXPECT_EQ(positions.column(row, 2).asSigned(), -7);
  EXPECT_EQ(row.asked, (std::vector<int>{3, -1, 0}));
}

// The conversions into the target types whose common kinds are now written directly.
void referenceWrite(char* at, IEC_TYPE type, const QueryVariant& v) {
  long s = 0;
  unsigned long u = 0;
  double d = 0;
  switch (type) {
    case ZR_IEC_DINT:
      // A value that does not convert leaves the target's bytes as they were.
      if (v.tryGetAsInt32(s)) {
        const int32_t x = static_cast<int32_t>(s);
        std::memcpy(at, &x, 4);
      }
      return;
    case ZR_IEC_UDINT: {
      // Starts from the target's present value and ignores whether the conversion succeeded:
      // whatever is in u afterwards gets stored. memcpy is used because the target need not be
      // aligned.
      uint32_t current;
      std::memcpy(&current, at, 4);
      u = current;
      v.tryGetAsUint32(u);
      const uint32_t x = static_cast<uint32_t>(u);
      std::memcpy(at, &x, 4);
      return;
    }
    case ZR_IEC_REAL:
      if (v.tryGetAsDouble(d)) {
        const float x = static_cast<float>(d);
        std::memcpy(at, &x, 4);
      }
      return;
    default:
      return;
  }
}

TEST(QueryFastPath, DirectWritesEqualTheConversions) {
  Random r;
  for (int round = 0; round < 5000; ++round) {
    const IEC_TYPE types[] = {ZR_IEC_DINT, ZR_IEC_UDINT, ZR_IEC_REAL};
    kest::QueryVisitor::BasePvInfo info;
    // The four bytes at offset 4 lie in the middle of twelve, which leaves four on either side to
    // reveal a write that strays.
    info.offset = 4;
    info.type = types[r.below(3)];
    info.size = 4;
    const QueryVariant v = r.value();
    char expected[12], actual[12];
    for (char& c : expected) c = static_cast<char>(r.below(256));
    // Both buffers start with the same random bytes, so a value that writes nothing must leave
    // them equal.
    std::memcpy(actual, expected, sizeof actual);
    referenceWrite(expected + 4, info.type, v);
    kest::QueryVisitor::writeVariantToBasePv_(actual, info, v);
    ASSERT_EQ(std::memcmp(expected, actual, sizeof actual), 0) << "type " << info.type << " kind " << v.kind();
  }
  kest::QueryVisitor::TimeStructInfo time;
  // The members fill eight bytes without a gap: seconds at 0, milliseconds at 4, zone at 6.
  time.offset[0] = 0, time.offset[1] = 4, time.offset[2] = 6;
  time.type[0] = ZR_IEC_UDINT, time.type[1] = ZR_IEC_UINT, time.type[2] = ZR_IEC_INT;
  for (int round = 0; round < 2000; ++round) {
    const QueryVariant v = r.value();
    unsigned long epoch = 0;
    // Unlike the single values above, a time structure gets 0 for what cannot be converted, not
    // its old content.
    if (!v.tryGetAsUint32(epoch)) epoch = 0;
    const uint32_t e = static_cast<uint32_t>(epoch);
    const uint16_t ms = static_cast<uint16_t>(v.isTimeStamp() ? v.milliseconds() : 0);
    // Only the kind with a zone hands on its offset; another time stamp writes 0 here.
    const uint16_t zone = static_cast<uint16_t>(v.kind() == QueryVariant::KIND_TIMESTAMP_ZONE ? v.utcOffset() : 0);
    char expected[8], actual[8];
    std::memcpy(expected, &e, 4);
    std::memcpy(expected + 4, &ms, 2);
    std::memcpy(expected + 6, &zone, 2);
    // A fill that differs from the zeros expected for missing parts, so a member left unwritten is
    // noticed.
    std::memset(actual, 0x5A, sizeof actual);
    kest::QueryVisitor::writeVariantToTimeStruct_(actual, time, v);
    ASSERT_EQ(std::memcmp(expected, actual, sizeof actual), 0) << "kind " << v.kind();
  }
}

// Rows of five columns, each target type with a kind that it takes without conversion.
struct Mixed { char s[6]; UDINT u; DINT d; REAL r; UDINT w; };

class FastWrites : public querytest::PvRows {
 protected:
  void SetUp() override {
    PvRows::SetUp();
    // A failed ASSERT in the base only returns from the base's SetUp, so it has to be looked for
    // here before going on.
    if (HasFatalFailure()) return;
    zr_pv_type* m = zr_pv_struct("Mixed", sizeof(Mixed));
    // Five characters and the NUL make up the six bytes of Mixed::s.
    ZR_PV_MEMBER(m, Mixed, s, zr_pv_string(5));
    ZR_PV_MEMBER(m, Mixed, u, zr_pv_basic(ZR_IEC_UDINT));
    ZR_PV_MEMBER(m, Mixed, d, zr_pv_basic(ZR_IEC_DINT));
    ZR_PV_MEMBER(m, Mixed, r, zr_pv_basic(ZR_IEC_REAL));
    ZR_PV_MEMBER(m, Mixed, w, zr_pv_basic(ZR_IEC_DWORD));
    ASSERT_EQ(zr_pv_declare("Mixed", rows_, zr_pv_array(m, 0, 3)), 0u);
  }
  Mixed rows_[4]{};
  kest::QueryPvReferenceServer server_;
};

TEST_F(FastWrites, EveryKindIntoEveryTargetAsTheGeneralWrite) {
  kest::QueryVisitor v;
  // The targets name element 0; the size and count given here carry the later rows on, row k lying
  // k * sizeof(Mixed) further.
  const kest::QueryVisitor::PvParameter p{server_.getPvReference("Mixed"), sizeof(Mixed), 4};
  for (const char* target : {"Mixed[0].s", "Mixed[0].u", "Mixed[0].d", "Mixed[0].r", "Mixed[0].w"})
    ASSERT_TRUE(v.addColumn("X", p, target)) << target;
  Random r;
  for (int round = 0; round < 500; ++round) {
    Mixed expected[4];
    // Filled byte by byte, padding included, because the memcmp below covers whole structures.
    for (Mixed& m : rows_)
      for (size_t b = 0; b < sizeof m; ++b) reinterpret_cast<char*>(&m)[b] = static_cast<char>(r.below(256));
    std::memcpy(expected, rows_, sizeof rows_);
    v.onStart();
    for (unsigned long row = 0; row < 4; ++row) {
      ASSERT_TRUE(v.onRowStart(row));
      // All five columns share the name "X", so the values are told apart by their order alone: it
      // must be that of columns().
      for (const kest::QueryVisitor::ColumnInfo& c : v.columns()) {
        const QueryVariant value = r.value();
        kest::QueryVisitor::writeVariantToBasePv_(reinterpret_cast<char*>(&expected[row]), c.base, value);
        ASSERT_TRUE(v.onValue("X", value));
      }
      v.onRowEnd();
    }
    v.onEnd();
    ASSERT_EQ(std::memcmp(expected, rows_, sizeof rows_), 0) << "round " << round;
  }
}

// Texts of every length up to beyond the target's room, and time values of every kind
// into time structures of both member widths, written by whole rows (writeRow) and by
// onValue: the same bytes as the general writes, the bytes after a text's NUL and
// outside the targets untouched.
struct WideT { UDINT epoch; DINT msOffset; DINT utcOffset; };

class RowWrites : public querytest::PvRows {
 protected:
  void SetUp() override {
    PvRows::SetUp();
    // As in FastWrites, nothing may be declared after a failed base SetUp.
    if (HasFatalFailure()) return;
    zr_pv_type* w = zr_pv_struct("WideT", sizeof(WideT));
    ZR_PV_MEMBER(w, WideT, epoch, zr_pv_basic(ZR_IEC_UDINT));
    ZR_PV_MEMBER(w, WideT, msOffset, zr_pv_basic(ZR_IEC_DINT));
    ZR_PV_MEMBER(w, WideT, utcOffset, zr_pv_basic(ZR_IEC_DINT));
    ASSERT_EQ(zr_pv_declare("Wide", wide_, zr_pv_array(w, 0, 9)), 0u);
  }
  WideT wide_[10]{};
  kest::QueryPvReferenceServer server_;
};

// A row that hands out one prepared value per column, in column order.
class ListRow : public kest::IQueryFilter::IGetValue {
 public:
  std::vector<QueryVariant> values;
  size_t next = 0;
  // Ignores the name and counts calls, so it depends on being asked once per column in order.
  // `values` must not be empty, or the modulo divides by zero.
  QueryVariant getValue(llvm::StringRef) override { return values[next++ % values.size()]; }
};

TEST_F(RowWrites, TextsAndTimeStampsAsTheGeneralWrites) {
  kest::QueryVisitor v;
  ASSERT_TRUE(v.addColumn("N", {server_.getPvReference("Names"), sizeof names_[0], 10}, "Names[0]"));
  ASSERT_TRUE(v.addColumn("T", {server_.getPvReference("Times"), sizeof(querytest::TimeT), 10}, "Times[0]"));
  ASSERT_TRUE(v.addColumn("W", {server_.getPvReference("Wide"), sizeof(WideT), 10}, "Wide[0]"));
  // These references are taken after the last addColumn, so the column list no longer changes
  // under them.
  const kest::QueryVisitor::ColumnInfo& name = v.columns()[0];
  const kest::QueryVisitor::ColumnInfo& time = v.columns()[1];
  const kest::QueryVisitor::ColumnInfo& wide = v.columns()[2];
  Random r;
  // 36 letters against room for 20, so the longer texts have to be cut.
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
  for (int round = 0; round < 400; ++round) {
    char expectedNames[10][21];
    querytest::TimeT expectedTimes[10];
    WideT expectedWide[10];
    // The fill holds no zero byte, so a NUL found in names_ was put there by a write.
    for (size_t b = 0; b < sizeof names_; ++b) reinterpret_cast<char*>(names_)[b] = static_cast<char>(1 + r.below(255));
    for (size_t b = 0; b < sizeof times_; ++b) reinterpret_cast<char*>(times_)[b] = static_cast<char>(r.below(256));
    for (size_t b = 0; b < sizeof wide_; ++b) reinterpret_cast<char*>(wide_)[b] = static_cast<char>(r.below(256));
    std::memcpy(expectedNames, names_, sizeof names_);
    std::memcpy(expectedTimes, times_, sizeof times_);
    std::memcpy(expectedWide, wide_, sizeof wide_);
    // Even rounds write whole rows and odd rounds go value by value.
    const bool whole = round % 2 == 0;
    std::vector<std::string> texts(10);
    v.onStart();
    const unsigned long rows = 1 + static_cast<unsigned long>(r.below(10));
    for (unsigned long k = 0; k < rows; ++k) {
      // Rounds 2n and 2n + 1 share round / 2, so both ways of writing meet the same lengths. Round
      // 10, row 3 gives (5 + 3) % 37 = 8 letters; the lengths run from 0 to 36.
      texts[k] = letters.substr(0, static_cast<size_t>((round / 2 + k) % (letters.size() + 1)));
      // Milliseconds span the whole signed 16-bit range and zones -1000 to 999, so negative values
      // reach both the 16-bit and the 32-bit members.
      const QueryVariant stamp = r.below(2) == 0 ? QueryVariant::fromTimeStamp(
                                                       static_cast<uint32_t>(r.gen()), static_cast<int16_t>(r.below(65536) - 32768),
                                                       static_cast<int16_t>(r.below(2000) - 1000), r.below(2) == 0)
                                                 : r.value();
      // One text in five is replaced by any kind, and half of the wide structures take the same
      // stamp as the narrow ones.
      const QueryVariant values[3] = {r.below(5) == 0 ? r.value() : QueryVariant::fromText(texts[k].c_str()), stamp,
                                      r.below(2) == 0 ? stamp : r.value()};
      kest::QueryVisitor::writeVariantToBasePv_(expectedNames[k], name.base, values[0]);
      kest::QueryVisitor::writeVariantToTimeStruct_(reinterpret_cast<char*>(&expectedTimes[k]), time.time, values[1]);
      kest::QueryVisitor::writeVariantToTimeStruct_(reinterpret_cast<char*>(&expectedWide[k]), wide.time, values[2]);
      if (whole) {
        ListRow row;
        row.values.assign(values, values + 3);
        // Only the answer for a missing row counts as failure, since k stays below the ten rows
        // declared.
        ASSERT_NE(v.writeRow(row, k), kest::QueryVisitor::ROW_NO_ROOM);
      } else {
        ASSERT_TRUE(v.onRowStart(k));
        for (const QueryVariant& value : values) ASSERT_TRUE(v.onValue("", value));
        v.onRowEnd();
      }
    }
    for (unsigned long k = rows; k < 10; ++k) {  // what the run's end clears
      std::memset(expectedNames[k], 0, sizeof expectedNames[k]);
      kest::QueryVisitor::clearTimeStruct(reinterpret_cast<char*>(&expectedTimes[k]), time.time);
      kest::QueryVisitor::clearTimeStruct(reinterpret_cast<char*>(&expectedWide[k]), wide.time);
    }
    // Must run before the comparison, since it clears the rows not reached: with rows = 3,
    // elements 3 to 9.
    v.onEnd();
    ASSERT_EQ(std::memcmp(expectedNames, names_, sizeof names_), 0) << "round " << round;
    ASSERT_EQ(std::memcmp(expectedTimes, times_, sizeof times_), 0) << "round " << round;
    ASSERT_EQ(std::memcmp(expectedWide, wide_, sizeof wide_), 0) << "round " << round;
  }
}

}  // namespace
