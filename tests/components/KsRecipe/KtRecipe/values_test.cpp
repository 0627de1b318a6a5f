// Typed values: a load's file values checked by type, range and length before they are
// stored, and a save's values read from memory with the width of their type, on both
// kinds of controller.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include "kest/KsRecipe/ParameterRegistry.hpp"
#include "kest/KsRecipe/TypedValues.hpp"
#include "recipe_fixture.hpp"

namespace recipetest {
namespace {

// Puts a type that cannot be saved between ones that can, and places two texts next to each other
// so that reading past the end of one would show up in the result.
struct Mix {
  DINT d;
  LINT big;  // 64-bit: saved as nothing
  INT list[3];
  uint16_t wide[4];  // WSTRING[3]
  char text[5];      // STRING[4]
};

// Declares one variable for nearly every elementary type a recipe can hold, all backed by members
// of the fixture. Each test starts from the initial values given at the end of the class.
class Values : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    resetPlatform(GetParam());
    // Static storage keeps both arrays valid after SetUp returns, while the enumeration type is
    // still in use.
    static const char* labels[] = {"Off", "On"};
    static const DINT values[] = {0, 1};
    ASSERT_EQ(zr_pv_declare_basic("U8", &u8_, ZR_IEC_USINT), 0u);
    ASSERT_EQ(zr_pv_declare_basic("I16", &i16_, ZR_IEC_INT), 0u);
    ASSERT_EQ(zr_pv_declare_basic("D", &d_, ZR_IEC_DINT), 0u);
    ASSERT_EQ(zr_pv_declare_basic("R", &r_, ZR_IEC_REAL), 0u);
    ASSERT_EQ(zr_pv_declare_basic("LR", &lr_, ZR_IEC_LREAL), 0u);
    ASSERT_EQ(zr_pv_declare_basic("B", &b_, ZR_IEC_BOOL), 0u);
    ASSERT_EQ(zr_pv_declare_basic("Day", &date_, ZR_IEC_DATE), 0u);
    ASSERT_EQ(zr_pv_declare("E", &enum_, zr_pv_enum(2, labels, values)), 0u);
    ASSERT_EQ(zr_pv_declare("S80", s80_, zr_pv_string(80)), 0u);
    ASSERT_EQ(zr_pv_declare("W10", w10_, zr_pv_wstring(10)), 0u);
    zr_pv_type* mix = zr_pv_struct("Mix", sizeof(Mix));
    ZR_PV_MEMBER(mix, Mix, d, zr_pv_basic(ZR_IEC_DINT));
    ZR_PV_MEMBER(mix, Mix, big, zr_pv_basic(ZR_IEC_LINT));
    ZR_PV_MEMBER(mix, Mix, list, zr_pv_array(zr_pv_basic(ZR_IEC_INT), 0, 2));
    ZR_PV_MEMBER(mix, Mix, wide, zr_pv_wstring(3));
    ZR_PV_MEMBER(mix, Mix, text, zr_pv_string(4));
    ASSERT_EQ(zr_pv_declare("M", &mix_, mix), 0u);
  }

  // Loads one value; answers the statuses logged through the load's listener.
  std::vector<uint32_t> load(FileValue v) {
    zr_diag_clear();
    LoggingStatusListener listener("load");
    PvWriter writer(listener);
    writer.visitValue(v.name.c_str(), v.type.c_str(), v);
    std::vector<uint32_t> statuses;
    // The engine also logs some look-up failures directly, under the source "KsRecipe" and only on
    // one kind of controller. Keeping just the listener's events lets one expected list serve
    // both.
    for (const Logged& l : logged())
      if (l.source == "load") statuses.push_back(l.status);
    return statuses;
  }

  USINT u8_ = 7;
  INT i16_ = 1;
  DINT d_ = 1, enum_ = 0;
  REAL r_ = 1;
  LREAL lr_ = 1;
  BOOL b_ = 0;
  UDINT date_ = 0;
  // The buffer has one byte more than the 80 characters of its type, for the closing zero; w10_
  // likewise has 11 units for 10 characters.
  char s80_[81] = "old";
  uint16_t w10_[11] = {'o', 0};
  Mix mix_{};
};

// Counts repetitions of the whole sequence, not bytes: a three-byte character repeated 11 times
// gives 33 bytes.
std::string repeat(const char* s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A refused value must leave the memory as it was, so each case checks the statuses and the
// variable's content afterwards.
TEST_P(Values, LoadsCheckTypeRangeAndLengthBeforeTheyStore) {
  using U = std::vector<uint32_t>;
  // holds is evaluated after the load and looks at the fixture's members, which makes it a check
  // of the stored result rather than of the file value.
  struct Case {
    const char* what;
    FileValue value;
    U logged;
    std::function<bool()> holds;
  };
  // The order matters, because a refused case expects what the accepted case before it stored:
  // after 255 is taken, 300 must leave 255. WSTRING lengths count UTF-16 units, not bytes: 11
  // two-byte characters are 22 bytes but 11 units, one too many for WSTRING[10], while the
  // four-byte character in "WSTRING pair" becomes two units. NaN is accepted for a REAL, whereas
  // infinity is out of range for an LREAL.
  const Case cases[] = {
      {"USINT 255", FileValue::ofUint("U8", "USINT", 255), {}, [&] { return u8_ == 255; }},
      {"USINT 300", FileValue::ofUint("U8", "USINT", 300), {0x809008A4u}, [&] { return u8_ == 255; }},
      {"INT -32768", FileValue::ofInt("I16", "INT", -32768), {}, [&] { return i16_ == -32768; }},
      {"INT -32769", FileValue::ofInt("I16", "INT", -32769), {0x809008A4u}, [&] { return i16_ == -32768; }},
      {"REAL 3.4e38", FileValue::ofFloat("R", "REAL", 3.4e38), {}, [&] { return r_ == 3.4e38f; }},
      {"REAL 3.5e38", FileValue::ofFloat("R", "REAL", 3.5e38), {0x809008A4u}, [&] { return r_ == 3.4e38f; }},
      {"REAL NaN", FileValue::ofFloat("R", "REAL", std::nan("")), {}, [&] { return std::isnan(r_); }},
      {"LREAL inf", FileValue::ofFloat("LR", "LREAL", std::numeric_limits<double>::infinity()), {0x809008A4u},
       [&] { return lr_ == 1; }},
      {"LREAL max", FileValue::ofFloat("LR", "LREAL", 1.7e308), {}, [&] { return lr_ == 1.7e308; }},
      {"BOOL", FileValue::ofBool("B", "BOOL", true), {}, [&] { return b_ == 1; }},
      {"DATE unsigned", FileValue::ofUint("Day", "DATE", 2147483647u), {}, [&] { return date_ == 2147483647u; }},
      {"STRING[80] 80", FileValue::ofText("S80", "STRING", repeat("x", 80)), {},
       [&] { return std::string(s80_) == repeat("x", 80); }},
      {"STRING[80] 81", FileValue::ofText("S80", "STRING", repeat("y", 81)), {0x809008A5u},
       [&] { return s80_[0] == 'x'; }},
      {"WSTRING[10] 10", FileValue::ofText("W10", "WSTRING", "abcdefghij"), {},
       [&] { return w10_[0] == 'a' && w10_[9] == 'j' && w10_[10] == 0; }},
      {"WSTRING[10] 11", FileValue::ofText("W10", "WSTRING", "abcdefghijk"), {0x809008A5u},
       [&] { return w10_[0] == 'a' && w10_[10] == 0; }},
      {"WSTRING[10] 11 two-byte", FileValue::ofText("W10", "WSTRING", repeat("\xC3\xA9", 11)), {0x809008A5u},
       [&] { return w10_[0] == 'a'; }},
      {"WSTRING[10] 34 bytes", FileValue::ofText("W10", "WSTRING", repeat("\xE6\x97\xA5", 11) + "z"), {0x809008A5u},
       [&] { return w10_[0] == 'a'; }},
      {"WSTRING pair", FileValue::ofText("W10", "WSTRING", "\xF0\x9F\x98\x80!"), {},
       [&] { return w10_[0] == 0xD83D && w10_[1] == 0xDE00 && w10_[2] == '!' && w10_[3] == 0; }},
      {"WSTRING invalid UTF-8", FileValue::ofText("W10", "WSTRING", "ok\xC3\x28"), {0x809008A5u},
       [&] { return w10_[0] == 0xD83D; }},
      {"WSTRING encoded surrogate", FileValue::ofText("W10", "WSTRING", "\xED\xA0\x80"), {0x809008A5u},
       [&] { return w10_[0] == 0xD83D; }},
      {"DINT into enumeration", FileValue::ofInt("E", "DINT", 1), {}, [&] { return enum_ == 1; }},
      {"INT for DINT", FileValue::ofInt("D", "INT", 5), {0x809008A3u}, [&] { return d_ == 1; }},
      {"type name int", FileValue::ofInt("D", "int", 5), {0x809008A2u}, [&] { return d_ == 1; }},
      {"value in no form", FileValue("D", "DINT"), {}, [&] { return d_ == 1; }},
      {"unknown variable", FileValue::ofInt("Nope", "DINT", 5), {0x809008A1u}, [] { return true; }},
  };
  // The variables are not reset between rounds, so a case cannot be moved or run alone without
  // adapting its expectation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.value), c.logged);
    EXPECT_TRUE(c.holds());
  }
}

TEST_P(Values, AcceptedValuesGoThroughTheGivenStoreOnly) {
  // Replaces the direct write to memory. It copies the bytes during the call, so it does not
  // depend on how long the writer's buffer lives.
  struct Staging : IValueStore {
    std::vector<std::pair<UDINT, std::string>> staged;
    void store(UDINT address, const void* data, UDINT size) override {
      staged.emplace_back(address, std::string(static_cast<const char*>(data), size));
    }
  } staging;
  LoggingStatusListener listener("load");
  PvWriter writer(listener, staging);
  // 256 is one above the USINT maximum and must be stopped before the store is called, leaving two
  // entries for three visits.
  FileValue count = FileValue::ofUint("U8", "USINT", 9), text = FileValue::ofText("S80", "STRING", "hi"),
            tooBig = FileValue::ofUint("U8", "USINT", 256);
  writer.visitValue("U8", "USINT", count);
  writer.visitValue("S80", "STRING", text);
  writer.visitValue("U8", "USINT", tooBig);
  ASSERT_EQ(staging.staged.size(), 2u);
  // The explicit length compares exactly one byte, the width of a USINT.
  EXPECT_EQ(staging.staged[0], std::make_pair(addr(&u8_), std::string("\x09", 1)));
  // A text is stored with its closing zero and no padding: 3 bytes for "hi", not the 81 of the
  // field.
  EXPECT_EQ(staging.staged[1], std::make_pair(addr(s80_), std::string("hi\0", 3)));
  EXPECT_EQ(u8_, 7);  // memory itself untouched
  EXPECT_STREQ(s80_, "old");
}

TEST_P(Values, AnUnknownVariableIsLoggedDirectlyOnlyForOtherPlatformStatuses) {
  // The result is ignored because it holds only the listener's events. The complete log is still
  // there afterwards, since load clears it at the start and not at the end.
  load(FileValue::ofInt("Nope", "DINT", 5));
  std::vector<Logged> all = logged();
  if (GetParam()) {  // the element look-up's own status is not one of the platform's "not found"
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].status, 0xC09008A0u);
    EXPECT_EQ(all[0].source, "KsRecipe");
  } else {  // 14710 from PV_xgetadr: only the listener's warning
    ASSERT_EQ(all.size(), 1u);
  }
  // The listener's warning comes last on both kinds of controller, so back() fits either log.
  EXPECT_EQ(all.back().status, 0x809008A1u);
  EXPECT_EQ(all.back().texts.back(), "Nope");
}

TEST_P(Values, AValueBehindAnUnsetReferenceIsRefusedAsSuch) {
  // The variable's own memory is the reference, and zero means it points nowhere.
  UDINT ref = 0;  // REFERENCE TO DINT, not set
  ASSERT_EQ(zr_pv_declare("Ref", &ref, zr_pv_reference(zr_pv_basic(ZR_IEC_DINT))), 0u);
  load(FileValue::ofInt("Ref", "DINT", 5));
  std::vector<Logged> all = logged();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].status, 0xC09008A0u);  // the look-up's own status is logged directly
  EXPECT_EQ(all[0].source, "KsRecipe");
  // With the element information the load names the unset reference; without it the
  // platform only refuses the name.
  EXPECT_EQ(all[1].status, GetParam() ? 0xC09008BBu : 0x809008A1u);
  EXPECT_EQ(all[1].texts.back(), "Ref");
  // The 5 must not end up in the reference itself, where it would become an address.
  EXPECT_EQ(ref, 0u);
}

// Fills both text fields to the last unit without a terminator, so the walk has to stop at the
// declared size.
TEST_P(Values, SavesReadEachTypeWithItsWidthAndNeverPastAField) {
  mix_.d = -2;
  mix_.big = 1234567890123LL;
  mix_.list[0] = -1, mix_.list[1] = 2, mix_.list[2] = 32767;
  // A surrogate without its partner has no UTF-8 form, and each of the two is saved as U+FFFD, the
  // bytes EF BF BD. The four units therefore come out as a, U+FFFD, b, U+FFFD.
  const uint16_t wide[4] = {'a', 0xD800, 'b', 0xDC01};  // lone surrogates, no zero character
  std::memcpy(mix_.wide, wide, sizeof wide);
  // Five characters fill STRING[4] including the place of its zero, and all five are saved.
  std::memcpy(mix_.text, "12345", 5);  // no zero byte inside the field
  PvNamedParameter p("M", "");
  RecordingWriter w;
  LoggingStatusListener listener("save");
  StorageContext context("r.csv", "", true);
  zr_diag_clear();
  ASSERT_TRUE(p.write(context, listener, &w));
  // In the expected text the literal is split before "b" because b is a hexadecimal digit and
  // would otherwise be read as part of the escape \xBD.
  EXPECT_EQ(w.calls, V({"beginParameter(\"M\", \"PvParameter\")", "beginStructure(\"M\")",
                        "addNamedInt32(\"d\", \"DINT\", -2)", "beginStructure(\"list\")",
                        "addNamedInt32(\"[0]\", \"INT\", -1)", "addNamedInt32(\"[1]\", \"INT\", 2)",
                        "addNamedInt32(\"[2]\", \"INT\", 32767)", "endStructure",
                        "addNamedString(\"wide\", \"WSTRING\", \"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\")",
                        "addNamedString(\"text\", \"STRING\", \"12345\")", "endStructure", "endParameter"}));
  EXPECT_EQ(logged().size(), 0u);  // the LINT member is left out without a message
}

// Without members there is no beginStructure, and the variable's name serves for both the
// parameter and its single value.
TEST_P(Values, AnElementaryVariableIsOneParameterOfOneValue) {
  PvNamedParameter p("LR", "");
  RecordingWriter w;
  LoggingStatusListener listener("save");
  StorageContext context("r.csv", "", true);
  // Set after the parameter was created, which shows that the value is read when write runs. 0.25
  // is exact in binary, so its text has no rounding.
  lr_ = 0.25;
  ASSERT_TRUE(p.write(context, listener, &w));
  EXPECT_EQ(w.calls, V({"beginParameter(\"LR\", \"PvParameter\")", "addNamedFloat(\"LR\", \"LREAL\", 0.25)",
                        "endParameter"}));
}

// "Gone" is never declared, so the walk fails at the name. Not even beginParameter is emitted, and
// the kept status is the only trace the caller has of it.
TEST_P(Values, AWalkFailureCountsAsAWarningOfTheSave) {
  PvNamedParameter p("Gone", "");
  RecordingWriter w;
  LoggingStatusListener listener("save");
  StorageContext context("r.csv", "", true);
  EXPECT_TRUE(p.write(context, listener, &w));  // written, with its failure reported
  EXPECT_TRUE(w.calls.empty());
  EXPECT_EQ(static_cast<uint32_t>(listener.keptStatus), 0x809008A6u);
}

// The flag reaches resetPlatform through GetParam(), and two tests also read it to choose the log
// they expect.
INSTANTIATE_TEST_SUITE_P(Controllers, Values, ::testing::Values(true, false), controllerName);

}  // namespace
}  // namespace recipetest
