// Query results into process variables: rows into array elements, clearing, the row
// capacity, conversions into the target types, time structures and the change counter.
#include <gtest/gtest.h>
#include <cstring>
#include "kest/query/QueryVisitor.hpp"
#include "pv_rows_fixture.hpp"
#include "zr/sim/pv.h"

namespace {

using kest::QueryVariant;
using kest::QueryVisitor;
using V = QueryVariant;

// The millisecond and offset members are 32 bits wide here, so a time stamp written to this
// structure must be widened with its sign.
struct ZoneT { DATE_AND_TIME epoch; DINT msOffset; DINT utcOffset; };
// Has the same member names as ZoneT, but the REAL msOffset makes addColumn refuse it as a time
// structure.
struct BadT { UDINT epoch; REAL msOffset; INT utcOffset; };

class Visitor : public querytest::PvRows {
 protected:
  void SetUp() override {
    PvRows::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // declarations below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    zr_pv_type* z = zr_pv_struct("ZoneT", sizeof(ZoneT));
    ZR_PV_MEMBER(z, ZoneT, epoch, zr_pv_basic(ZR_IEC_DATE_AND_TIME));
    ZR_PV_MEMBER(z, ZoneT, msOffset, zr_pv_basic(ZR_IEC_DINT));
    ZR_PV_MEMBER(z, ZoneT, utcOffset, zr_pv_basic(ZR_IEC_DINT));
    zr_pv_type* b = zr_pv_struct("BadT", sizeof(BadT));
    ZR_PV_MEMBER(b, BadT, epoch, zr_pv_basic(ZR_IEC_UDINT));
    ZR_PV_MEMBER(b, BadT, msOffset, zr_pv_basic(ZR_IEC_REAL));
    ZR_PV_MEMBER(b, BadT, utcOffset, zr_pv_basic(ZR_IEC_INT));
    // The array bounds are inclusive: 0 to 1 declares two elements, and 0 to 4 below declares
    // five.
    ASSERT_EQ(zr_pv_declare("Zones", zones_, zr_pv_array(z, 0, 1)), 0u);
    ASSERT_EQ(zr_pv_declare("Bad", bad_, zr_pv_array(b, 0, 1)), 0u);
    ASSERT_EQ(zr_pv_declare("Small", small_, zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 0, 4)), 0u);
    ASSERT_EQ(zr_pv_declare_basic("Cnt", &cnt_, ZR_IEC_UDINT), 0u);
    ASSERT_EQ(zr_pv_declare_basic("Dint", &dint_, ZR_IEC_DINT), 0u);
  }

  // Derives the element size and the row count from the array's total length: Small has 20 bytes
  // in 5 elements, which gives 4 and 5. The base names the variable whose reference is held, while
  // the array may be a member of it, as with Data and Data.list. The check on dim keeps a failed
  // lookup from dividing by zero.
  QueryVisitor::PvParameter param(const char* base, const char* array) {
    UDINT type = 0, length = 0;
    UINT dim = 0;
    EXPECT_EQ(PV_ninfo(array, &type, &length, &dim), 0u) << array;
    return {server_.getPvReference(base), dim ? length / dim : 0, dim};
  }

  kest::QueryPvReferenceServer server_;
  ZoneT zones_[2]{};
  BadT bad_[2]{};
  DINT small_[5]{};
  UDINT cnt_ = 0;
  DINT dint_ = 0;
};

// Plays one complete run with row ids counting up from 100. Values are handed over in the order
// the columns were added, and a row must not hold more values than there are columns. The run
// stops at a refused or last possible row, but onEnd is still called.
void run(QueryVisitor& v, std::initializer_list<std::initializer_list<V>> rows) {
  v.onStart();
  unsigned long id = 100;
  for (auto& row : rows) {
    if (!v.onRowStart(id++)) break;
    for (const V& value : row) EXPECT_TRUE(v.onValue("", value));
    if (!v.onRowEnd()) break;
  }
  v.onEnd();
}

TEST_F(Visitor, RowsGoToElementsAndTheRestIsCleared) {
  QueryVisitor v;
  ASSERT_TRUE(v.addColumn("Name", param("Names", "Names"), "Names[0]"));
  ASSERT_TRUE(v.addColumn("Time", param("Times", "Times"), "Times[0]"));
  ASSERT_TRUE(v.addColumn("Code", param("Data", "Data.list"), "Data.list[0].code"));
  ASSERT_EQ(v.columnNames().size(), 3u);
  EXPECT_EQ(v.columnNames()[2], "Code");
  EXPECT_EQ(v.rowCapacity(), 4u);
  // The targets are filled with junk first, so that a cleared element can be told from one that
  // was never touched.
  for (auto& n : names_) std::strcpy(n, "junk");
  for (auto& t : times_) t = {9, 9, 9};
  for (auto& i : data_.list) i.code = 9;
  // Two rows meet a capacity of four, so elements 2 and 3 must be cleared. The second row converts
  // on the way: a plain 5 becomes a time with 0 milliseconds, and "0x10" becomes 16.
  run(v, {{V::fromText("A"), V::fromTimeStamp(1700000000u, 250, 60, false), V::fromUnsigned(7)},
          {V::fromText("C"), V::fromUnsigned(5), V::fromText("0x10")}});
  EXPECT_EQ(v.rowsWritten(), 2u);
  EXPECT_EQ(v.firstRowId(), 100u);
  EXPECT_EQ(v.lastRowId(), 101u);
  EXPECT_STREQ(names_[0], "A");
  EXPECT_STREQ(names_[1], "C");
  EXPECT_STREQ(names_[2], "");
  EXPECT_STREQ(names_[3], "");
  EXPECT_STREQ(names_[4], "junk");  // beyond the row capacity of 4
  EXPECT_EQ(times_[0].epoch, 1700000000u);
  EXPECT_EQ(times_[0].msOffset, 250);
  EXPECT_EQ(times_[0].utcOffset, 0);  // only a kind-6 value carries its offset
  EXPECT_EQ(times_[1].epoch, 5u);
  EXPECT_EQ(times_[1].msOffset, 0);
  EXPECT_EQ(times_[3].epoch, 0u);
  EXPECT_EQ(data_.list[0].code, 7u);
  EXPECT_EQ(data_.list[1].code, 16u);
  EXPECT_EQ(data_.list[2].code, 0u);
  EXPECT_EQ(data_.list[3].code, 0u);
}

// Names is longer than Small, so the five elements of Small limit every column, and the sixth name
// stays empty although Names has room for it.
TEST_F(Visitor, CapacityIsTheSmallestArray) {
  QueryVisitor v;
  ASSERT_TRUE(v.addColumn("Name", param("Names", "Names"), "Names[0]"));
  ASSERT_TRUE(v.addColumn("Sev", param("Small", "Small"), "Small[0]"));
  EXPECT_EQ(v.rowCapacity(), 5u);
  v.onStart();
  for (unsigned long row = 0; row < 5; ++row) {
    ASSERT_TRUE(v.onRowStart(row));
    EXPECT_TRUE(v.onValue("Name", V::fromText("x")));
    EXPECT_TRUE(v.onValue("Sev", V::fromSigned(static_cast<int32_t>(row))));
    EXPECT_FALSE(v.onValue("extra", V::fromSigned(1)));  // beyond the last column
    // False after the fifth row means that the arrays are now full, not that the row failed: its
    // values are stored, as small_[4] shows.
    EXPECT_EQ(v.onRowEnd(), row < 4);
  }
  EXPECT_FALSE(v.onValue("Name", V::fromText("y")));  // full: nothing more is written
  v.onEnd();
  EXPECT_EQ(small_[4], 4);
  EXPECT_STREQ(names_[5], "");
}

TEST_F(Visitor, ColumnWhoseVariableWentAwayIsSkipped) {
  QueryVisitor v;
  ASSERT_TRUE(v.addColumn("Name", param("Names", "Names"), "Names[0]"));
  ASSERT_TRUE(v.addColumn("Sev", param("Small", "Small"), "Small[0]"));
  // The -1 must survive everywhere, although the reference was still valid during onStart. This
  // shows that onStart itself clears nothing, and that the clearing of unused rows skips a
  // variable that has gone.
  for (auto& s : small_) s = -1;
  v.onStart();
  ASSERT_TRUE(v.onRowStart(1));
  EXPECT_TRUE(v.onValue("Name", V::fromText("A")));
  ASSERT_EQ(zr_pv_undeclare("Small"), 0u);  // its reference becomes not valid
  // A skipped write still reports true, so one lost variable does not cut off the remaining
  // columns of the row.
  EXPECT_TRUE(v.onValue("Sev", V::fromSigned(3)));
  v.onRowEnd();
  v.onEnd();
  EXPECT_STREQ(names_[0], "A");
  for (DINT s : small_) EXPECT_EQ(s, -1);
}

// A refused column leaves no trace: neither its name nor its row count is kept, so the visitor
// still has capacity 0 and accepts no row.
TEST_F(Visitor, TargetsThatAreNotWritable) {
  QueryVisitor v;
  EXPECT_FALSE(v.addColumn("x", param("Bad", "Bad"), "Bad[0]"));  // msOffset is a REAL
  EXPECT_FALSE(v.addColumn("x", param("Names", "Names"), "Names[10]"));
  EXPECT_FALSE(v.addColumn("x", param("Names", "Names"), "Nope[0]"));
  EXPECT_FALSE(v.addColumn("x", param("Data", "Data.list"), "Data.list[0]"));  // no time structure
  EXPECT_EQ(v.rowCapacity(), 0u);
  EXPECT_TRUE(v.columnNames().empty());
  v.onStart();
  EXPECT_FALSE(v.onRowStart(0));  // no capacity
}

// A column is refused when the last row's write would reach past the base variable:
// a target element other than the first, or a row count beyond the variable's elements.
TEST_F(Visitor, ColumnsWhoseRowsWouldRunPastTheVariableAreRefused) {
  struct Case {
    const char* name;
    QueryVisitor::PvParameter parameter;
    const char* target;
    bool accepted;
  };
  // Small occupies 20 bytes. Five rows from Small[1] would end at 4 + 5 * 4 = 24 and six rows from
  // Small[0] at 24 too, so both are refused. Four rows from Small[1] end at exactly 20 and are
  // accepted. Two rows from Zones[1] would need a third element.
  const Case cases[] = {
      {"all five elements from the first", param("Small", "Small"), "Small[0]", true},
      {"five rows from the second element", param("Small", "Small"), "Small[1]", false},
      {"six rows into five elements", {server_.getPvReference("Small"), 4, 6}, "Small[0]", false},
      {"four rows from the second element", {server_.getPvReference("Small"), 4, 4}, "Small[1]", true},
      {"time structures from the second element", param("Zones", "Zones"), "Zones[1]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new visitor for each case keeps the columns accepted earlier out of the count below.
    QueryVisitor v;
    EXPECT_EQ(v.addColumn("x", c.parameter, c.target), c.accepted);
    EXPECT_EQ(v.columnNames().size(), c.accepted ? 1u : 0u);
  }
  // What an accepted column writes stays inside: four rows from Small[1] end at Small[4].
  for (DINT& s : small_) s = -1;
  QueryVisitor v;
  ASSERT_TRUE(v.addColumn("x", {server_.getPvReference("Small"), 4, 4}, "Small[1]"));
  // Five rows are offered to a capacity of four: onRowEnd returns false after the fourth, and run
  // stops there. Small[0] lies before the target element and keeps its -1.
  run(v, {{V::fromSigned(1)}, {V::fromSigned(2)}, {V::fromSigned(3)}, {V::fromSigned(4)}, {V::fromSigned(5)}});
  EXPECT_EQ(small_[0], -1);
  EXPECT_EQ(small_[4], 4);
}

TEST_F(Visitor, TimeStructureOfOtherMemberTypes) {
  QueryVisitor v;
  ASSERT_TRUE(v.addColumn("T", param("Zones", "Zones"), "Zones[0]"));
  run(v, {{V::fromTimeStamp(1700000000u, 999, -90, true)}});
  EXPECT_EQ(zones_[0].epoch, 1700000000u);
  EXPECT_EQ(zones_[0].msOffset, 999);
  EXPECT_EQ(zones_[0].utcOffset, -90);  // sign extended into 32 bits
  // The first run has already cleared this element, so it gets new contents to show that the
  // second run clears it again. Reusing the visitor is allowed, because onStart begins again at
  // the first element.
  zones_[1] = {1, 2, 3};
  run(v, {{V::fromText("abc")}});  // no number: all members 0
  EXPECT_EQ(zones_[0].epoch, 0u);
  EXPECT_EQ(zones_[1].epoch, 0u);
}

// Calls the conversion directly, without a column or a reference. The whole 64-bit word is
// compared, so a write wider than the given size would show up in the neighbouring bytes. The
// expected numbers assume little-endian memory, where a one-byte write lands in the lowest byte.
TEST(VisitorConversions, IntoEachTargetType) {
  struct Case { IEC_TYPE type; unsigned long size; V value; uint64_t before; uint64_t after; };
  // Narrow targets keep the low bits: 300 is 256 + 44, so a USINT gets 44. The INT case rounds
  // -2.5 to -3, which is 0xFFFD in 16 bits. A BOOL is normalised, so 5 is stored as 1.
  const Case cases[] = {
      {ZR_IEC_DINT, 4, V::fromText("abc"), 77, 77},     // unchanged
      {ZR_IEC_UDINT, 4, V::fromText("abc"), 77, 0},     // a text no step accepts: 0
      {ZR_IEC_UDINT, 4, V::fromSigned(-1), 77, 77},     // failed conversion: unchanged
      {ZR_IEC_USINT, 1, V::fromSigned(300), 0, 44},     // low 8 bits
      {ZR_IEC_SINT, 1, V::fromSigned(-2), 0, 0xFE},
      {ZR_IEC_INT, 2, V::fromReal(-2.5), 0, 0xFFFD},
      {ZR_IEC_UINT, 2, V::fromUnsigned(70000), 0, 70000 & 0xFFFF},
      {ZR_IEC_BOOL, 1, V::fromUnsigned(5), 0, 1},
      {ZR_IEC_BOOL, 1, V::fromText("FALSE"), 1, 0},
      {ZR_IEC_TIME, 4, V::fromText("0x10"), 0, 16},
      {ZR_IEC_LWORD, 8, V::fromUnsigned(5), 77, 77},    // not written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    uint64_t target = c.before;
    QueryVisitor::BasePvInfo info;
    info.type = c.type;
    info.size = c.size;
    QueryVisitor::writeVariantToBasePv_(reinterpret_cast<char*>(&target), info, c.value);
    EXPECT_EQ(target, c.after);
  }
  QueryVisitor::BasePvInfo real{0, ZR_IEC_REAL, 4};
  float f = 0;
  QueryVisitor::writeVariantToBasePv_(reinterpret_cast<char*>(&f), real, V::fromText("1.5"));
  EXPECT_EQ(f, 1.5f);

  // Eleven bytes hold ten characters and the terminator, so the 20 letters are cut after the j.
  // The shorter number that follows must bring its own terminator.
  char str[11];
  QueryVisitor::BasePvInfo s11{0, ZR_IEC_STRING, 11};
  QueryVisitor::writeVariantToBasePv_(str, s11, V::fromText("abcdefghijklmnopqrst"));
  EXPECT_STREQ(str, "abcdefghij");
  QueryVisitor::writeVariantToBasePv_(str, s11, V::fromSigned(-42));
  EXPECT_STREQ(str, "-42");

  // Sizes are in bytes, so 8 means four code units including the terminating 0. After the first
  // two characters only one unit is left, but the third character needs two.
  WCHAR w[4] = {9, 9, 9, 9};
  QueryVisitor::BasePvInfo w8{0, ZR_IEC_WSTRING, 8};  // room for 3 code units
  QueryVisitor::writeVariantToBasePv_(reinterpret_cast<char*>(w), w8, V::fromText("a\xC3\xA4\xF0\x9F\x98\x80"));
  EXPECT_EQ(w[0], 'a');
  EXPECT_EQ(w[1], 0xE4);
  EXPECT_EQ(w[2], 0);  // the surrogate pair does not fit whole
  QueryVisitor::writeVariantToBasePv_(reinterpret_cast<char*>(w), w8, V::fromText("\xF0\x9F\x98\x80"));
  EXPECT_EQ(w[0], 0xD83D);
  EXPECT_EQ(w[1], 0xDE00);
  EXPECT_EQ(w[2], 0);
  // One byte cannot hold even the terminator of a WSTRING, so the target must stay as it was.
  WCHAR tiny = 9;
  QueryVisitor::BasePvInfo w1{0, ZR_IEC_WSTRING, 1};
  QueryVisitor::writeVariantToBasePv_(reinterpret_cast<char*>(&tiny), w1, V::fromText("a"));
  EXPECT_EQ(tiny, 9);
}

// With setCountAll(false), added and other changes count but updates do not, which gives 2 after
// the three calls. With true, updates count as well.
TEST_F(Visitor, ChangeCounterByUpdateMode) {
  kest::QueryNotification n;
  n.onChange(1, kest::IQueryNotification::CHANGE_ADDED);  // no counter yet: nothing
  n.setCounter(server_.getPvReference("Cnt"));
  n.setCountAll(false);  // UpdateMode TRUE
  n.onChange(1, kest::IQueryNotification::CHANGE_UPDATED);
  EXPECT_EQ(cnt_, 0u);
  n.onChange(1, kest::IQueryNotification::CHANGE_ADDED);
  n.onChange(1, kest::IQueryNotification::CHANGE_OTHER);
  EXPECT_EQ(cnt_, 2u);
  n.setCountAll(true);  // UpdateMode FALSE
  n.onChange(1, kest::IQueryNotification::CHANGE_UPDATED);
  EXPECT_EQ(cnt_, 3u);
  // The counter is a 32-bit UDINT and wraps from its highest value to 0 instead of stopping there.
  cnt_ = 4294967295u;
  n.onChange(1, kest::IQueryNotification::CHANGE_ADDED);
  EXPECT_EQ(cnt_, 0u);
  n.setCounter(server_.getPvReference("Dint"));  // no UDINT: not counted
  n.onChange(1, kest::IQueryNotification::CHANGE_ADDED);
  EXPECT_EQ(dint_, 0);
}

}  // namespace
