// The text conversions at the block boundary: WSTRING inputs decoded unit by unit up to
// the zero unit and never beyond the limit, lone surrogates replaced, pairs never cut;
// UTF-8 written into a WSTRING output cut to fit without splitting a pair; password
// copies wiped over every byte they held.
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>
#include "WideText.hpp"
#include "llvm/ADT/SmallString.h"
#include "ui/ScreenText.hpp"

namespace {

using kest::Warden::appendUtf8;
using kest::Warden::InputText;
using kest::Warden::kInputUnits;
using kest::Warden::sameWideText;
using kest::Warden::unitsOf;
using kest::Warden::writeWide;

std::string utf8(const std::vector<WCHAR_T>& units, size_t maxUnits) {
  llvm::SmallString<64> out;
  appendUtf8(units.data(), maxUnits, out);
  return std::string(out.str());
}

TEST(WideText, InputsAreDecodedWithinTheirBounds) {
  struct Case {
    const char* what;
    std::vector<WCHAR_T> units;
    size_t limit;
    std::string expected;
  } cases[] = {
      {"ASCII up to the zero unit", {'o', 'p', 0, 'x'}, 10, "op"},
      {"two-byte and three-byte", {0xE9, 0x20AC, 0}, 10, "\xC3\xA9\xE2\x82\xAC"},
      {"a pair", {0xD83D, 0xDE00, 0}, 10, "\xF0\x9F\x98\x80"},
      {"a lone high surrogate", {0xD83D, 'a', 0}, 10, "\xEF\xBF\xBD" "a"},
      {"a lone low surrogate", {0xDE00, 0}, 10, "\xEF\xBF\xBD"},
      {"no zero unit within reach", {'a', 'b', 'c', 'd'}, 3, "abc"},
      {"a pair whose low half lies beyond the limit", {'a', 0xD83D, 0xDE00}, 2, "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8(c.units, c.limit), c.expected) << c.what;
  llvm::SmallString<8> none;
  appendUtf8(nullptr, 10, none);
  EXPECT_TRUE(none.empty());
}

TEST(WideText, InputTextStopsOneUnitBeyondTheLongestStoreName) {
  std::vector<WCHAR_T> longName(400, 'a');  // no zero unit anywhere
  InputText t(longName.data());
  EXPECT_EQ(t.str().size(), kInputUnits) << "over-long stays over-long, read no further";
  std::vector<WCHAR_T> wideName(400, 0x20AC);
  InputText w(wideName.data());
  EXPECT_EQ(w.str().size(), 3 * kInputUnits);
  InputText n(nullptr);
  EXPECT_STREQ(n.c_str(), "");
}

TEST(WideText, AFieldIsReadWithinItsOwnUnits) {
  struct {
    WCHAR_T field[4] = {'a', 'b', 'c', 'd'};  // the HMI left no zero unit
    WCHAR_T next[4] = {'x', 'y', 0, 0};
  } screen;
  InputText t(screen.field, unitsOf(screen.field), true);
  EXPECT_EQ(t.str(), "abcd");
  InputText shorter(screen.field, 2, false);
  EXPECT_EQ(shorter.str(), "ab");
}

// A password's copy leaves nothing behind in its room once it goes; an ordinary copy
// is not wiped.
TEST(WideText, ASecretCopyIsWipedWhenItGoes) {
  const WCHAR_T password[] = {'s', '3', 'c', 'r', '3', 't', 0};
  for (bool secret : {true, false}) {
    alignas(InputText) unsigned char room[sizeof(InputText)];
    auto* copy = new (room) InputText(password, unitsOf(password), secret);
    ASSERT_EQ(copy->str(), "s3cr3t");
    copy->~InputText();
    const std::string bytes(reinterpret_cast<const char*>(room), sizeof room);
    EXPECT_EQ(bytes.find("s3cr3t") == std::string::npos, secret) << (secret ? "secret" : "ordinary");
  }
}

// The screens' password copies: a field's longest text (three UTF-8 bytes a unit, more
// than the copy's inline room) lands in one buffer taken before the first byte is
// written, and the wipe clears all of it; nothing is left in the inline room either.
TEST(WideText, AScreenCopyOfAPasswordIsWipedOverEveryByteItHeld) {
  WCHAR_T field[21] = {};
  for (size_t i = 0; i < 20; ++i) field[i] = 0x20AC;
  llvm::SmallVector<char, 40> copy;
  kest::User::UserIf::appendUtf8(field, copy);
  ASSERT_EQ(copy.size(), 60u);
  const char* buffer = copy.data();
  const size_t room = copy.capacity();
  kest::User::UserIf::wipe(copy);
  EXPECT_EQ(copy.data(), buffer) << "the wipe keeps the buffer, which the copy still owns";
  EXPECT_EQ(std::string(buffer, room), std::string(room, '\0'));
  const std::string own(reinterpret_cast<const char*>(&copy), sizeof copy);
  EXPECT_EQ(own.find("\xE2\x82\xAC"), std::string::npos) << "nothing in the inline room";
}

// Texts compared up to their zero unit, whatever lies behind it; the comparison looks at
// every unit of the fields.
TEST(WideText, FieldsCompareAsTextsUpToTheirZeroUnit) {
  struct Case {
    const char* what;
    std::vector<WCHAR_T> a, b;
    bool same;
  } cases[] = {
      {"equal", {'a', 'b', 0, 0}, {'a', 'b', 0, 0}, true},
      {"both empty", {0, 0, 0, 0}, {0, 0, 0, 0}, true},
      {"equal, different rest behind the zero", {'a', 0, 'x', 'y'}, {'a', 0, 'q', 0}, true},
      {"one unit differs", {'a', 'b', 0, 0}, {'a', 'c', 0, 0}, false},
      {"a prefix", {'a', 'b', 0, 0}, {'a', 'b', 'c', 0}, false},
      {"b a prefix of a", {'a', 'b', 'c', 0}, {'a', 'b', 0, 0}, false},
      {"empty against text", {0, 0, 0, 0}, {'a', 0, 0, 0}, false},
      {"no zero unit, equal", {'a', 'b', 'c', 'd'}, {'a', 'b', 'c', 'd'}, true},
      {"no zero unit, last differs", {'a', 'b', 'c', 'd'}, {'a', 'b', 'c', 'e'}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sameWideText(c.a.data(), c.b.data(), 4), c.same) << c.what;
    EXPECT_EQ(sameWideText(c.b.data(), c.a.data(), 4), c.same) << c.what << " (swapped)";
  }
}

TEST(WideText, OutputsAreCutWithoutSplittingAPair) {
  struct Case {
    const char* what;
    std::string in;
    size_t capacity;
    std::vector<WCHAR_T> expected;
  } cases[] = {
      {"fits", "op", 51, {'o', 'p'}},
      {"cut to the room", "abcdef", 4, {'a', 'b', 'c'}},
      {"a pair that does not fit is left out", "ab\xF0\x9F\x98\x80", 4, {'a', 'b'}},
      {"a pair that fits", "a\xF0\x9F\x98\x80", 4, {'a', 0xD83D, 0xDE00}},
      {"malformed bytes replaced", "a\xFF" "b", 10, {'a', 0xFFFD, 'b'}},
      {"a truncated sequence", "a\xE2\x82", 10, {'a', 0xFFFD, 0xFFFD}},
  };
  for (const Case& c : cases) {
    std::vector<WCHAR_T> out(c.capacity + 2, 0x7777);
    const size_t n = writeWide(c.in, out.data(), c.capacity);
    EXPECT_EQ(std::vector<WCHAR_T>(out.begin(), out.begin() + n), c.expected) << c.what;
    EXPECT_EQ(out[n], 0) << c.what;
    EXPECT_EQ(out[c.capacity], 0x7777) << c.what << ": nothing written beyond the room";
  }
}

TEST(WideText, ANameOfFiftyOneCharactersIsShownCutToFifty) {
  std::string name(51, 'n');
  WCHAR_T out[51];
  EXPECT_EQ(writeWide(name, out, 51), 50u);
  EXPECT_EQ(out[50], 0);
}

}  // namespace
