// The process-variable table: names with members and elements, PV_xgetadr, PV_ninfo,
// PV_item, PVx_access, and the extended element information reached by name.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"
#include "zr/sim/symbols.h"

namespace {

// The 4-byte code and 11 bytes of text make 15, padded to 16 by the alignment of UDINT. The text
// has room for 10 characters and the NUL, which is why the type is declared with zr_pv_string(10)
// yet reports a length of 11.
struct Item { UDINT code; char text[11]; };          // 16 bytes
// The C index is one below the declared one: "Data.list[3]" is list[2]. The size is 4 + 3 * 16 + 4
// = 56 bytes.
struct Data { DINT head; Item list[3]; REAL tail; };  // list from index 1
struct Holder { DINT pad; UDINT ref; };               // ref: REFERENCE TO Item

// Gives a null pointer when the search fails, so a test can check for absence. Callers that use
// the result at once rely on the function being present.
template <typename F>
F lookup(const char* name) {
  UDINT addr = 0;
  if (SystemGotSearch(name, &addr, nullptr, 0) != 0) return nullptr;
  return reinterpret_cast<F>(static_cast<uintptr_t>(addr));
}

class PvTable : public ::testing::Test {
 protected:
  // The reset comes first because the table keeps names and addresses from the test before:
  // "Count" would be refused as existing, and old entries would point into a fixture that is gone.
  void SetUp() override {
    zr_platform_reset();
    zr_pv_type* item = zr_pv_struct("Item", sizeof(Item));
    ZR_PV_MEMBER(item, Item, code, zr_pv_basic(ZR_IEC_UDINT));
    ZR_PV_MEMBER(item, Item, text, zr_pv_string(10));
    item_ = item;
    zr_pv_type* data = zr_pv_struct("Data", sizeof(Data));
    ZR_PV_MEMBER(data, Data, head, zr_pv_basic(ZR_IEC_DINT));
    // Both bounds are inclusive, so 1 to 3 gives three elements. The same item type also serves
    // the reference in Holder.
    ZR_PV_MEMBER(data, Data, list, zr_pv_array(item, 1, 3));
    ZR_PV_MEMBER(data, Data, tail, zr_pv_basic(ZR_IEC_REAL));
    ASSERT_EQ(zr_pv_declare("Data", &data_, data), 0);
    zr_pv_type* holder = zr_pv_struct("Holder", sizeof(Holder));
    ZR_PV_MEMBER(holder, Holder, pad, zr_pv_basic(ZR_IEC_DINT));
    ZR_PV_MEMBER(holder, Holder, ref, zr_pv_reference(item));
    ASSERT_EQ(zr_pv_declare("H", &holder_, holder), 0);
    ASSERT_EQ(zr_pv_declare_basic("Count", &count_, ZR_IEC_UDINT), 0);
  }
  const zr_pv_type* item_ = nullptr;
  Data data_{};
  Holder holder_{};
  // Never declared under a name of its own; the table reaches it only through H.ref once a test
  // stores its address there.
  Item target_{};
  UDINT count_ = 0;
};

// The table deals in 32-bit addresses, so expected pointers are narrowed the same way before
// comparing.
UDINT addr(const void* p) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(p)); }

TEST_F(PvTable, NamesReachMembersAndDeclaredIndices) {
  struct Case { const char* name; const void* address; UDINT length; UDINT type; UINT dim; };
  // Type 0 stands for a structure here. The last column counts members for a structure (Data 3,
  // Item 2), elements for an array and 1 for a single value.
  const Case cases[] = {
      {"Count", &count_, 4, ZR_IEC_UDINT, 1},
      {"Data", &data_, sizeof(Data), 0, 3},
      {"Data.head", &data_.head, 4, ZR_IEC_DINT, 1},
      {"Data.list", &data_.list, 48, ZR_IEC_DT15, 3},  // an array of structures
      {"Data.list[1]", &data_.list[0], 16, 0, 2},
      {"Data.list[3].text", &data_.list[2].text, 11, ZR_IEC_STRING, 1},
      {"Data.tail", &data_.tail, 4, ZR_IEC_REAL, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The type starts at 99 because 0 is a valid answer and would hide a call that wrote nothing.
    UDINT a = 0, len = 0, type = 99; UINT dim = 0;
    ASSERT_EQ(PV_xgetadr(c.name, &a, &len), 0);
    EXPECT_EQ(a, addr(c.address));
    EXPECT_EQ(len, c.length);
    ASSERT_EQ(PV_ninfo(c.name, &type, &len, &dim), 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(len, c.length);
    EXPECT_EQ(dim, c.dim);
  }
  // Indices just outside 1 to 3, wrong case, unfinished paths, an index or member on a plain value
  // and a leading space all give the same error; no near match is accepted.
  for (const char* bad : {"Data.list[0]", "Data.list[4]", "Data.nope", "data", "Data.", "Data.list[",
                          "Data.list[1", "Count[0]", "Data.head.x", " Count", "Nope"}) {
    UDINT a = 0, len = 0;
    EXPECT_EQ(PV_xgetadr(bad, &a, &len), ZR_PV_ERR_NOT_FOUND) << bad;
  }
}

TEST_F(PvTable, ItemsAccessAndDeclarationRules) {
  // Room for a member name of 32 characters and its NUL.
  char buf[33];
  ASSERT_EQ(PV_item("Data", 1, buf), 0);
  EXPECT_STREQ(buf, "list");
  // Items count from 0, so Data's three members are 0 to 2 and 3 is the first one outside.
  EXPECT_EQ(PV_item("Data", 3, buf), ZR_PV_ERR_ITEM);
  EXPECT_EQ(PV_item("Count", 0, buf), ZR_PV_ERR_ITEM);
  static const char* names[] = {"Off", "On"};
  static const DINT values[] = {0, 5};
  DINT mode = 0;
  ASSERT_EQ(zr_pv_declare("Mode", &mode, zr_pv_enum(2, names, values)), 0);
  EXPECT_EQ(PV_item("Mode", 0, buf), ZR_PV_ENUM_ITEM);
  UDINT type = 9, len = 0; UINT dim = 0;
  ASSERT_EQ(PV_ninfo("Mode", &type, &len, &dim), 0);
  // An enumeration reports type 0 just as a structure does; the distinct answer of PV_item is what
  // tells them apart.
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(len, 4u);

  UDINT a = 0, elements = 0;
  ASSERT_EQ(PVx_access("Data.list", &a, &len, &elements), 0);
  EXPECT_EQ(elements, 3u);
  ASSERT_EQ(PVx_access("Data", &a, &len, &elements), 0);
  EXPECT_EQ(elements, 1u);
  EXPECT_EQ(len, sizeof(Data));
  EXPECT_EQ(PVx_access("Nope", &a, &len, &elements), ZR_PV_ERR_NOT_FOUND);

  // A taken name is refused even with the same address and type.
  EXPECT_EQ(zr_pv_declare("Count", &count_, zr_pv_basic(ZR_IEC_UDINT)), ZR_PV_ERR_EXISTS);
  // A dot separates members in a path, so it cannot be part of a declared name.
  EXPECT_EQ(zr_pv_declare("a.b", &count_, zr_pv_basic(ZR_IEC_UDINT)), ZR_PV_ERR_ARGUMENT);
  // A basic type carries no length, which a string needs; zr_pv_string supplies it.
  EXPECT_EQ(zr_pv_declare("S", &count_, zr_pv_basic(ZR_IEC_STRING)), ZR_PV_ERR_ARGUMENT);
  zr_pv_type* tight = zr_pv_struct("Tight", 2);
  // A DINT at offset 0 needs 4 bytes of a 2-byte structure. The error shows only when the type is
  // declared, so a caller that ignores it here still meets it there.
  zr_pv_member(tight, "x", 0, zr_pv_basic(ZR_IEC_DINT));  // does not fit
  EXPECT_EQ(zr_pv_declare("T", &count_, tight), ZR_PV_ERR_ARGUMENT);
  EXPECT_EQ(zr_pv_undeclare("Count"), 0);
  EXPECT_EQ(PV_xgetadr("Count", &a, &len), ZR_PV_ERR_NOT_FOUND);
  zr_platform_reset();
  EXPECT_EQ(PV_xgetadr("Data", &a, &len), ZR_PV_ERR_NOT_FOUND);
}

TEST_F(PvTable, ArraysTellStructuresAndEnumerationsApartAndLongMemberNamesAreRefused) {
  static const char* labels[] = {"Off", "On"};
  static const DINT values[] = {0, 1};
  DINT modes[4] = {};
  // The array starts at index 0, so it has the four elements 0 to 3.
  ASSERT_EQ(zr_pv_declare("Modes", modes, zr_pv_array(zr_pv_enum(2, labels, values), 0, 3)), 0);
  struct Grid { Item cells[2][2]; } grid{};
  zr_pv_type* g = zr_pv_struct("Grid", sizeof(Grid));
  zr_pv_member(g, "cells", 0, zr_pv_array(zr_pv_array(item_, 0, 1), 0, 1));
  ASSERT_EQ(zr_pv_declare("G", &grid, g), 0);
  struct Long { DINT a; DINT b; } longNames{};
  zr_pv_type* l = zr_pv_struct("Long", sizeof(Long));
  zr_pv_member(l, "a23456789012345678901234567890123", 0, zr_pv_basic(ZR_IEC_DINT));  // 33 characters
  zr_pv_member(l, "b2345678901234567890123456789012", 4, zr_pv_basic(ZR_IEC_DINT));   // 32 characters
  // The overlong member name does not stop the declaration; it matters only when PV_item is asked
  // for that name.
  ASSERT_EQ(zr_pv_declare("L", &longNames, l), 0);

  UDINT type = 99, len = 0; UINT dim = 0;
  ASSERT_EQ(PV_ninfo("G.cells", &type, &len, &dim), 0);
  EXPECT_EQ(type, ZR_IEC_DT15);  // the innermost element decides
  // The count is that of the outer array, 2, and not the 4 cells in all.
  EXPECT_EQ(dim, 2u);
  ASSERT_EQ(PV_ninfo("G.cells[0][1]", &type, &len, &dim), 0);
  EXPECT_EQ(type, 0u);  // one element: a structure
  ASSERT_EQ(PV_ninfo("Modes", &type, &len, &dim), 0);
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(dim, 4u);
  char buf[33];
  EXPECT_EQ(PV_item("Modes", 0, buf), ZR_PV_ENUM_ITEM);
  // Only item 0 gives the enumeration answer; a higher number is an error even though the array
  // has four elements.
  EXPECT_EQ(PV_item("Modes", 1, buf), ZR_PV_ERR_ITEM);
  EXPECT_EQ(PV_item("Modes[2]", 0, buf), ZR_PV_ENUM_ITEM);
  EXPECT_EQ(PV_item("Data.list", 0, buf), ZR_PV_ERR_ITEM);  // an array of structures names no members
  EXPECT_EQ(PV_item("L", 0, buf), ZR_PV_ERR_ITEM_NAME);
  // The refusal of item 0 does not hide its neighbour: 32 characters just fill the buffer with the
  // NUL.
  ASSERT_EQ(PV_item("L", 1, buf), 0);
  EXPECT_STREQ(buf, "b2345678901234567890123456789012");
}

TEST_F(PvTable, ReferencesAreFollowedAndAnUnsetOneHasNoAddress) {
  UDINT a = 0, len = 0, type = 0; UINT dim = 0;
  // The reference still holds 0 from the fixture, so there is no address to give, yet the type
  // below is known from the declaration alone.
  EXPECT_EQ(PV_xgetadr("H.ref.code", &a, &len), ZR_PV_ERR_REFERENCE);
  EXPECT_EQ(PV_ninfo("H.ref.code", &type, &len, &dim), 0);
  EXPECT_EQ(type, ZR_IEC_UDINT);
  // Stored straight into the variable without declaring anything again: the reference is read at
  // each lookup.
  holder_.ref = addr(&target_);
  ASSERT_EQ(PV_xgetadr("H.ref.text", &a, &len), 0);
  EXPECT_EQ(a, addr(&target_.text));
  EXPECT_EQ(len, 11u);
}

struct Seen { std::string name; UDINT type, size, addr; bool ref; UDINT base; unsigned off; };
// The high default lets an iteration run to its end; a test lowers it to stop early.
struct Collect { std::vector<Seen> seen; size_t stop_after = 1000; };

// Called once for each element; what it reads is copied into Seen so that the test can check it
// after the iteration.
bool collect(PVELEM* e, void* ctx) {
  auto* c = static_cast<Collect*>(ctx);
  char buf[64];
  EXPECT_TRUE(lookup<pveiGetName_t>("pveiGetName")(e, buf, sizeof buf));
  unsigned need = static_cast<unsigned>(std::strlen(buf)) + 1;
  // The name is recorded from buf after this refused call, so the names checked later also depend
  // on the refusal leaving the buffer as it was.
  EXPECT_FALSE(lookup<pveiGetName_t>("pveiGetName")(e, buf, need - 1));  // no room for the NUL
  unsigned off = 0;
  UDINT base = lookup<pveiGetBaseAddrAndOffset_t>("pveiGetBaseAddrAndOffset")(e, &off);
  c->seen.push_back({buf, lookup<pveiGetType_t>("pveiGetType")(e),
                     lookup<pveiGetSize_t>("pveiGetSize")(e), lookup<pveiGetAddr_t>("pveiGetAddr")(e),
                     lookup<pveiIsReferenceTo_t>("pveiIsReferenceTo")(e), base, off});
  // Returning false ends the iteration; with stop_after 2 the second element is still recorded.
  return c->seen.size() < c->stop_after;
}

TEST_F(PvTable, ElementsComeInLayoutOrderWithRelativeNames) {
  auto iterate = lookup<pveiIterateElements_t>("pveiIterateElements");
  ASSERT_NE(iterate, nullptr);
  Collect c;
  ASSERT_TRUE(iterate("Data", &collect, &c));
  // One head, three items of two members and one tail: 1 + 3 * 2 + 1 = 8. The text of list[3] is
  // therefore at 1 + 2 * 2 + 1 = 6.
  ASSERT_EQ(c.seen.size(), 8u);
  EXPECT_EQ(c.seen[0].name, ".head");
  EXPECT_EQ(c.seen[1].name, ".list[1].code");
  EXPECT_EQ(c.seen[6].name, ".list[3].text");
  EXPECT_EQ(c.seen[6].type, static_cast<UDINT>(ZR_IEC_STRING));
  EXPECT_EQ(c.seen[6].addr, addr(&data_.list[2].text));
  EXPECT_EQ(c.seen[7].name, ".tail");

  Collect one;
  ASSERT_TRUE(iterate("Data.list[2].code", &collect, &one));
  ASSERT_EQ(one.seen.size(), 1u);
  // Names are relative to the path asked for, so a plain value asked for directly has an empty
  // one.
  EXPECT_EQ(one.seen[0].name, "");
  EXPECT_EQ(one.seen[0].size, 4u);

  Collect stop;
  stop.stop_after = 2;
  // Stopping early still counts as success; false is kept for a name that is not found.
  EXPECT_TRUE(iterate("Data", &collect, &stop));
  EXPECT_EQ(stop.seen.size(), 2u);
  Collect none;
  EXPECT_FALSE(iterate("Nope", &collect, &none));
  EXPECT_TRUE(none.seen.empty());

  Collect through;
  ASSERT_TRUE(iterate("H.ref", &collect, &through));
  ASSERT_EQ(through.seen.size(), 2u);
  EXPECT_TRUE(through.seen[1].ref);
  // The base is the address of the reference variable itself and the offset lies inside its
  // target, so a caller can read the reference later and add the offset.
  EXPECT_EQ(through.seen[1].base, addr(&holder_.ref));
  EXPECT_EQ(through.seen[1].off, offsetof(Item, text));
  // The answer is 0 and not the bare offset 4, so an unset reference cannot pass for an address.
  EXPECT_EQ(through.seen[1].addr, 0u);  // the reference holds 0
}

// Returning true asks for the next value, so all values of the enumeration are appended in order.
bool first_enum(ENUMVAL* v, void* ctx) {
  static_cast<std::vector<DINT>*>(ctx)->push_back(
      lookup<pveiEnumGetNumericValue_t>("pveiEnumGetNumericValue")(v));
  return true;
}
// Appends type, base type and enumeration flag, then the limits if there is a subrange, then the
// enumeration's values. The expected vectors below depend on this order.
bool derived(PVELEM* e, void* ctx) {
  auto* out = static_cast<std::vector<DINT>*>(ctx);
  out->push_back(static_cast<DINT>(lookup<pveiGetType_t>("pveiGetType")(e)));
  out->push_back(static_cast<DINT>(lookup<pveiGetBaseType_t>("pveiGetBaseType")(e)));
  out->push_back(lookup<pveiIsEnum_t>("pveiIsEnum")(e));
  if (lookup<pveiHasSubrange_t>("pveiHasSubrange")(e)) {
    int lo = 0, hi = 0;
    lookup<pveiGetSubrangeLimits_t>("pveiGetSubrangeLimits")(e, &lo, &hi);
    out->push_back(lo);
    out->push_back(hi);
  }
  lookup<pveiIterateEnumValues_t>("pveiIterateEnumValues")(e, &first_enum, ctx);
  // One element is enough for a plain variable.
  return false;
}

TEST_F(PvTable, EnumerationsAndSubrangesReportTypeZeroAndTheirDetails) {
  static const char* names[] = {"Off", "On"};
  static const DINT values[] = {0, 5};
  DINT mode = 0;
  INT level = 0;
  ASSERT_EQ(zr_pv_declare("Mode", &mode, zr_pv_enum(2, names, values)), 0);
  ASSERT_EQ(zr_pv_declare("Level", &level, zr_pv_subrange(ZR_IEC_INT, -5, 5)), 0);
  auto iterate = lookup<pveiIterateElements_t>("pveiIterateElements");
  std::vector<DINT> e, s;
  ASSERT_TRUE(iterate("Mode", &derived, &e));
  // Type 0, base type 0, flag 1, no limits, then the values 0 and 5.
  EXPECT_EQ(e, (std::vector<DINT>{0, 0, 1, 0, 5}));
  ASSERT_TRUE(iterate("Level", &derived, &s));
  // Type 0 with the base type kept, flag 0, then the limits; the iteration over enumeration values
  // adds nothing.
  EXPECT_EQ(s, (std::vector<DINT>{0, ZR_IEC_INT, 0, -5, 5}));
}

TEST_F(PvTable, ExtendedFunctionsCanBeMadeAbsentAndComeBackWithReset) {
  zr_pv_set_extended(FALSE);
  for (const char* f : {"pveiIterateElements", "pveiGetName", "pveiGetType", "pveiGetBaseType",
                        "pveiGetSize", "pveiGetAddr", "pveiIsEnum", "pveiIterateEnumValues",
                        "pveiEnumGetNumericValue", "pveiHasSubrange", "pveiGetSubrangeLimits",
                        "pveiIsReferenceTo", "pveiGetBaseAddrAndOffset"})
    EXPECT_EQ(lookup<void*>(f), nullptr) << f;
  // Resetting the symbols alone brings the functions back; the variables and the rest of the
  // platform are not touched by this call.
  zr_sym_reset();
  EXPECT_NE(lookup<pveiIterateElements_t>("pveiIterateElements"), nullptr);
  zr_pv_set_extended(FALSE);
  zr_pv_set_extended(TRUE);
  EXPECT_NE(lookup<pveiGetBaseAddrAndOffset_t>("pveiGetBaseAddrAndOffset"), nullptr);
}

}  // namespace
