// The two walks over a process variable: the element walk over the platform's extended
// element information and the tree walk over PV_ninfo, PV_item and PV_xgetadr, seen
// through a visitor that records every report.
#include <cstring>
#include "kest/KsRecipe/PvAccess/PvElements.hpp"
#include "kest/KsRecipe/PvAccess/PvSystem.hpp"
#include "kest/KsRecipe/PvAccess/PvTreeWalker.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include "recipe_fixture.hpp"

namespace recipetest {
namespace {

// Turns each visitor callback into one line of text, so that a whole walk compares as a list of
// strings. The first letters tell the callbacks apart: V for a variable, S and E around a
// structure, A and AE around an array, F for a failure. The expected lists in the tests below
// depend on this exact format.
class RecordingVisitor : public IParameterVisitor {
 public:
  std::vector<std::string> seen;
  // Records name, full name, type code, byte size and index. An index of -1 prints as "i-1", which
  // marks a value not reported as a numbered array element.
  void visitVariable(const ParameterInfo& i) override {
    seen.push_back("V " + std::string(i.name) + " " + i.fullName + " t" + std::to_string(i.type) + " s" +
                   std::to_string(i.size) + " i" + std::to_string(i.index));
  }
  // The name may be null, which a std::string cannot be built from, so "-" stands for it. The tree
  // walk does this for elements of structure arrays, as in "S Pairs[0] - i0".
  void visitStructureStart(const char* full, const char* name, int index) override {
    seen.push_back("S " + std::string(full) + " " + (name ? name : "-") + " i" + std::to_string(index));
  }
  void visitStructureEnd() override { seen.push_back("E"); }
  void visitArrayStart(const char* full, const char* name, UDINT count) override {
    seen.push_back("A " + std::string(full) + " " + (name ? name : "-") + " n" + std::to_string(count));
  }
  void visitArrayEnd() override { seen.push_back("AE"); }
  // Writes the status as eight hex digits, which fit the 16 bytes with their terminator. With true
  // returned, both walks go on to the members after a failed one, as the test with "O" shows.
  bool visitFailed(const char* name, kest::Status s) override {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", static_cast<unsigned>(s.word()));
    seen.push_back("F " + std::string(name) + " " + b);
    return true;
  }
};

struct Pair { DINT x; DINT y; };
// SetUp declares these members by their offsets, so a change here needs the matching change there.
struct Odd {
  DINT first;
  DINT hidden;  // its name is longer than PV_item can give
  USINT raw;    // type 22
  UDINT ref;    // REFERENCE TO DINT, not set
  DINT last;
};
struct Nest { Pair a; DINT b; };

// Runs each TEST_P body once per kind of platform: with the parameter true the extended element
// information is there and the element walk is used, with false the tree walk. The same variables
// are declared for both, so differing expectations come from the walks alone.
class Walks : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    resetPlatform(extended());
    // Static tables outlive SetUp, so the enumeration type may keep pointers to them while the
    // test body runs.
    static const char* labels[] = {"Off", "On"};
    static const DINT values[] = {0, 1};
    const zr_pv_type* e = zr_pv_enum(2, labels, values);
    ASSERT_EQ(zr_pv_declare("Mode", &mode_, e), 0u);
    ASSERT_EQ(zr_pv_declare("Modes", modes_, zr_pv_array(e, 0, 1)), 0u);
    // Bounds are inclusive: 0 to 0 is an array of one element, and 1 to 2 below is one of two
    // elements whose first index is not 0.
    ASSERT_EQ(zr_pv_declare("One", one_, zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 0, 0)), 0u);
    ASSERT_EQ(zr_pv_declare("FromOne", fromOne_, zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 1, 2)), 0u);
    zr_pv_type* odd = zr_pv_struct("Odd", sizeof(Odd));
    ZR_PV_MEMBER(odd, Odd, first, zr_pv_basic(ZR_IEC_DINT));
    // The declared name has 33 characters, one more than 32, and differs from the field's name.
    // That is why the offset is passed by hand here and not through the macro.
    zr_pv_member(odd, "hidden_name_longer_than_32_chars_", offsetof(Odd, hidden), zr_pv_basic(ZR_IEC_DINT));
    ZR_PV_MEMBER(odd, Odd, raw, zr_pv_basic(ZR_IEC_OCTET));
    // odd_ is zero-initialised, so the UDINT behind this reference holds address 0 and the
    // reference counts as not set.
    ZR_PV_MEMBER(odd, Odd, ref, zr_pv_reference(zr_pv_basic(ZR_IEC_DINT)));
    ZR_PV_MEMBER(odd, Odd, last, zr_pv_basic(ZR_IEC_DINT));
    ASSERT_EQ(zr_pv_declare("O", &odd_, odd), 0u);
    // The pair type gets its members before it is used twice, as a member of Nest and as the
    // element type of Pairs.
    zr_pv_type* pair = zr_pv_struct("Pair", sizeof(Pair));
    ZR_PV_MEMBER(pair, Pair, x, zr_pv_basic(ZR_IEC_DINT));
    ZR_PV_MEMBER(pair, Pair, y, zr_pv_basic(ZR_IEC_DINT));
    zr_pv_type* nest = zr_pv_struct("Nest", sizeof(Nest));
    ZR_PV_MEMBER(nest, Nest, a, pair);
    ZR_PV_MEMBER(nest, Nest, b, zr_pv_basic(ZR_IEC_DINT));
    ASSERT_EQ(zr_pv_declare("s", &nest_, nest), 0u);
    ASSERT_EQ(zr_pv_declare("Pairs", pairs_, zr_pv_array(pair, 0, 1)), 0u);
  }
  bool extended() const { return GetParam(); }

  // Walks one variable and returns what the visitor recorded. It first checks that the
  // availability PvAccess reports agrees with the test parameter, since an expectation written for
  // one walk would mean nothing for the other. Statuses go to the listener under the source name
  // "KsRecipe", which the unknown-name test reads back from the log.
  std::vector<std::string> walk(const char* name) {
    RecordingVisitor v;
    LoggingStatusListener listener("KsRecipe");
    if (extended()) {
      EXPECT_TRUE(PvAccess::isAvailable());
      PvAccess::walkElements(name, v, listener);
    } else {
      EXPECT_FALSE(PvAccess::isAvailable());
      PvTreeWalker(v, listener).performWalk(name);
    }
    return v.seen;
  }
  std::string at(const void* p) { return std::to_string(addr(p)); }

  // The declared variables point straight into these members. Their zero start values matter for
  // odd_, whose reference must stay unset.
  DINT mode_ = 0, modes_[2] = {}, one_[1] = {}, fromOne_[2] = {};
  Odd odd_{};
  Nest nest_{};
  Pair pairs_[2]{};
};

TEST_P(Walks, EnumerationsAreDintValuesAndOneElementArraysDifferAsDocumented) {
  // The blank before the name and the tab after it do not show up in the reported names, so the
  // walk drops them.
  EXPECT_EQ(walk(" Mode\t"), V({"V Mode Mode t4 s4 i-1"}));
  if (extended()) {
    // The element walk reports an array like a structure: S and E enclose it, each element is
    // named by its bracketed index, and the index argument stays -1.
    EXPECT_EQ(walk("Modes"), V({"S Modes Modes i-1", "V [0] Modes[0] t4 s4 i-1", "V [1] Modes[1] t4 s4 i-1", "E"}));
    EXPECT_EQ(walk("One"), V({"S One One i-1", "V [0] One[0] t4 s4 i-1", "E"}));
  } else {
    // The tree walk repeats the array's own name for each element and puts the position into both
    // the full name and the index argument.
    EXPECT_EQ(walk("Modes"), V({"A Modes Modes n2", "V Modes Modes[0] t4 s4 i0", "V Modes Modes[1] t4 s4 i1", "AE"}));
    EXPECT_EQ(walk("One"), V({"V One One t4 s4 i-1"}));  // a single value named like the array
  }
}

// Both walks agree on nested structures, and each S has its own E, so the name falls back from
// s.a.y to s.b. They differ on arrays of structures: the element walk names an element "[0]" with
// index -1, the tree walk gives no name but the index 0.
TEST_P(Walks, NestedNamesOpenAndCloseTheirLevels) {
  if (extended()) {
    EXPECT_EQ(walk("s"), V({"S s s i-1", "S s.a a i-1", "V x s.a.x t4 s4 i-1", "V y s.a.y t4 s4 i-1", "E",
                            "V b s.b t4 s4 i-1", "E"}));
    EXPECT_EQ(walk("Pairs"), V({"S Pairs Pairs i-1", "S Pairs[0] [0] i-1", "V x Pairs[0].x t4 s4 i-1",
                                "V y Pairs[0].y t4 s4 i-1", "E", "S Pairs[1] [1] i-1", "V x Pairs[1].x t4 s4 i-1",
                                "V y Pairs[1].y t4 s4 i-1", "E", "E"}));
  } else {
    EXPECT_EQ(walk("s"), V({"S s s i-1", "S s.a a i-1", "V x s.a.x t4 s4 i-1", "V y s.a.y t4 s4 i-1", "E",
                            "V b s.b t4 s4 i-1", "E"}));
    EXPECT_EQ(walk("Pairs"), V({"A Pairs Pairs n2", "S Pairs[0] - i0", "V x Pairs[0].x t4 s4 i-1",
                                "V y Pairs[0].y t4 s4 i-1", "E", "S Pairs[1] - i1", "V x Pairs[1].x t4 s4 i-1",
                                "V y Pairs[1].y t4 s4 i-1", "E", "AE"}));
  }
}

// A member that fails gives an F line and the walk moves on, so O.last must appear with its right
// name in both lists.
TEST_P(Walks, FailedMembersAreSkippedAndTheOthersKeepTheirNames) {
  const V seen = walk("O");
  if (extended()) {
    EXPECT_EQ(seen, V({"S O O i-1", "V first O.first t4 s4 i-1",
                       "V hidden_name_longer_than_32_chars_ O.hidden_name_longer_than_32_chars_ t4 s4 i-1",
                       "V raw O.raw t22 s1 i-1", "F O.ref C09008BB", "V last O.last t4 s4 i-1", "E"}));
    EXPECT_EQ(loggedStatuses(), std::vector<uint32_t>({0xC09008BBu}));
    EXPECT_EQ(logged()[0].texts.back(), "O.ref");
  } else {
    // The over-long member is reported under its parent "O", as its own name could not be read.
    // The low halves of the first and last failure are platform codes: 0x397D is 14717 and 0x3977
    // is 14711.
    EXPECT_EQ(seen, V({"S O O i-1", "V first O.first t4 s4 i-1", "F O C000397D", "F O.raw 809008A8",
                       "F O.ref C0003977", "V last O.last t4 s4 i-1", "E"}));
    EXPECT_EQ(loggedStatuses(), std::vector<uint32_t>({0x809008A1u}));  // only the unset reference's address
    EXPECT_EQ(logged()[0].texts.back(), "O.ref");
  }
}

// Both walks log the same status for an unknown name, but the visitor is told different ones: the
// element walk passes on the logged status, the tree walk the platform's own code.
TEST_P(Walks, AnUnknownNameIsLoggedAndReported) {
  if (extended()) {
    EXPECT_EQ(walk("Nope.x"), V({"F Nope.x 809008A1"}));
  } else {
    EXPECT_EQ(walk("Nope.x"), V({"F Nope.x C0003976"}));  // 0xC0000000 | the platform's 14710
  }
  ASSERT_EQ(loggedStatuses(), std::vector<uint32_t>({0x809008A1u}));
  EXPECT_EQ(logged()[0].source, "KsRecipe");
  EXPECT_EQ(logged()[0].texts.back(), "Nope.x");
}

// A limit kept as designed: the tree walk numbers elements from 0, the platform by
// declared index, so an array declared from 1 is not reached by the tree walk.
TEST_P(Walks, AnArrayDeclaredFromOneIsReachedOnlyByTheElementWalk) {
  if (extended()) {
    // The names carry the declared indexes 1 and 2, so they can be used as they stand to address
    // the elements.
    EXPECT_EQ(walk("FromOne"), V({"S FromOne FromOne i-1", "V [1] FromOne[1] t4 s4 i-1", "V [2] FromOne[2] t4 s4 i-1",
                                  "E"}));
  } else {  // a value array: addressed by offset, named from 0
    EXPECT_EQ(walk("FromOne"), V({"A FromOne FromOne n2", "V FromOne FromOne[0] t4 s4 i0",
                                  "V FromOne FromOne[1] t4 s4 i1", "AE"}));
  }
}

// PV_ninfo counts members and elements in 16 bits. The element walk takes every one of
// them; the tree walk takes an item of up to 65535 whole and refuses a bigger one with
// 0x809008A8 instead of saving its first 65535 as if they were all.
TEST_P(Walks, CountsBeyondSixteenBitsAreTakenWholeOrRefused) {
  static const char* labels[] = {"Off", "On"};
  static const DINT values[] = {0, 1};
  const zr_pv_type* e = zr_pv_enum(2, labels, values);
  struct Case {
    const char* name;
    int kind;  // 0 structure of DINT members, 1 DINT array, 2 array of enumerations
    int count;
  };
  // 65535 is the largest count 16 bits can hold and 65536 the first beyond it; 100000 and 70000
  // lie well past the limit. The enumeration case shows that the limit holds for arrays of that
  // type too.
  const Case cases[] = {{"S65535", 0, 65535}, {"S65536", 0, 65536}, {"S100000", 0, 100000},
                        {"A65535", 1, 65535}, {"A65536", 1, 65536}, {"E70000", 2, 70000}};
  // Growing the outer vector moves the inner ones without moving their buffers, so the data()
  // pointers already declared stay valid. An inner vector must not be resized after its
  // declaration.
  std::vector<std::vector<DINT>> memory;
  for (const Case& c : cases) {
    memory.emplace_back(static_cast<size_t>(c.count));
    const zr_pv_type* t = nullptr;
    if (c.kind == 0) {
      // Members are DINTs packed at 4 bytes each: in S65536 the last one, m65535, lies at offset
      // 262140 of 262144 bytes.
      zr_pv_type* s = zr_pv_struct(c.name, static_cast<UDINT>(c.count) * 4);
      for (int i = 0; i < c.count; ++i)
        zr_pv_member(s, ("m" + std::to_string(i)).c_str(), static_cast<UDINT>(i) * 4, zr_pv_basic(ZR_IEC_DINT));
      t = s;
    } else {
      t = zr_pv_array(c.kind == 1 ? zr_pv_basic(ZR_IEC_DINT) : e, 0, c.count - 1);
    }
    ASSERT_EQ(zr_pv_declare(c.name, memory.back().data(), t), 0u) << c.name;
  }
  for (const Case& c : cases) {
    const V seen = walk(c.name);
    size_t values = 0;
    // Each comparison adds 1 for a variable line and 0 for the lines that open, close or fail.
    for (const std::string& line : seen) values += line.compare(0, 2, "V ") == 0;
    if (extended() || c.count <= 65535) {
      EXPECT_EQ(values, static_cast<size_t>(c.count)) << c.name;
      EXPECT_EQ(seen.back(), c.kind == 0 || extended() ? "E" : "AE") << c.name;
    } else {
      // A refused item leaves a single F line: no opening line and no values come before it.
      EXPECT_EQ(seen, V({"F " + std::string(c.name) + " 809008A8"})) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Controllers, Walks, ::testing::Values(true, false), controllerName);

// Names match by case, and an unknown or null name gives -1. The item index 65536 does not fit 16
// bits and is refused with a status; the buffer has room for 32 characters and the terminator.
TEST(PvSystemNames, TypeNamesAreExactAndCodesAboveTheTableAreOther) {
  EXPECT_EQ(PvSystem::getTypeFromName("INT"), 3);
  EXPECT_EQ(PvSystem::getTypeFromName("Int"), -1);
  EXPECT_EQ(PvSystem::getTypeFromName("LINT"), 23);
  EXPECT_EQ(PvSystem::getTypeFromName(nullptr), -1);
  EXPECT_STREQ(PvSystem::getNameForType(15), "ARRAY_OF_STRUCT");
  EXPECT_STREQ(PvSystem::getNameForType(24), "OTHER");
  char buf[33];
  EXPECT_EQ(static_cast<uint32_t>(PvSystem::getPvItemName("x", 65536, buf)), 0xC09003EFu);
}

// An index in brackets is a part of its own, so "a.b[3].c" has four parts, and fullName(2) joins
// parts 0 to 2. The interpreter puts in a dot only where one is needed: "b" becomes "s.b", ".a.x"
// keeps its own dot and "[0]" takes none. Comparison gives 0 for s.a.x and s.b, which share the
// variable s.
TEST(PvNames, PartsFullNamesAndComparison) {
  PvNameIterator it("a.b[3].c");
  ASSERT_EQ(it.size(), 4);
  EXPECT_EQ(it[0], "a");
  EXPECT_EQ(it[1], "b");
  EXPECT_EQ(it[2], "[3]");
  EXPECT_EQ(it.back(), "c");
  EXPECT_EQ(it.fullName(2), "a.b[3]");
  EXPECT_EQ(PvNameIterator("").size(), 0);
  EXPECT_EQ(PvNameIterator("a.b[3]").back(), "[3]");

  PvNameInterpreter x, y;
  x.load("s", ".a.x");
  y.load("s", "b");
  EXPECT_STREQ(x.fullName(), "s.a.x");
  EXPECT_STREQ(y.fullName(), "s.b");
  EXPECT_EQ(x.compare(y), 0);
  y.load("t", "[0]");
  EXPECT_STREQ(y.fullName(), "t[0]");
  EXPECT_EQ(x.compare(y), -1);
}

}  // namespace
}  // namespace recipetest
