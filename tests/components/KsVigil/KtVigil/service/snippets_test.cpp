// Snippets: pattern kinds, the attached value of configured alarms (alone, with global
// snippets, found through the message with auto-detection), the values injected into
// alarms without definition, the process-variable readers (texts cut at their bound,
// wide texts converted checked, suspended references read as nothing) and the logged
// refusals.
#include <cstring>
#include <string>
#include <vector>
#include "service/AttachedValuesTracker.hpp"
#include "service_fixture.hpp"
#include "support/VigilStatus.hpp"
#include "zr/sim/pv.h"

namespace {

using kest::KsAlarm::AttachedValuesTracker;
using kest::KsAlarm::KeyValueContainerBuffer;
using kest::KsAlarm::Ref;
namespace K = kest::KsAlarm::MatchKind;

// "key=value unit" for every entry, in order.
struct Dump {
  void visit(llvm::StringRef k, llvm::StringRef u, int32_t v) { add(k, std::to_string(v), u); }
  void visit(llvm::StringRef k, llvm::StringRef u, uint32_t v) { add(k, std::to_string(v), u); }
  void visit(llvm::StringRef k, llvm::StringRef u, double v) { add(k, std::to_string(v), u); }
  // Without an overload of its own a bool would be printed through a numeric one, as 1 instead of
  // TRUE.
  void visit(llvm::StringRef k, llvm::StringRef u, bool v) { add(k, v ? "TRUE" : "FALSE", u); }
  // Texts are quoted so that a text value cannot be mistaken for a number or a boolean in the
  // expected lists.
  void visit(llvm::StringRef k, llvm::StringRef u, llvm::StringRef v) { add(k, "'" + v.str() + "'", u); }
  void add(llvm::StringRef k, const std::string& v, llvm::StringRef u) {
    out.push_back(k.str() + "=" + v + (u.empty() ? "" : " " + u.str()));
  }
  std::vector<std::string> out;
};

// A null value yields an empty list, just as a value that attaches nothing does. Tests that care
// about the difference check the pointer itself.
std::vector<std::string> entries(const kest::KsAlarm::AttachedValue* value) {
  KeyValueContainerBuffer c;
  if (value != nullptr) value->attach(c);
  Dump d;
  c.iterate(d);
  return d.out;
}

class SnippetsTest : public ::testing::Test {
 protected:
  // The platform is reset before the variables are declared, so that each test starts from these
  // three variables and a fresh tracker, whatever ran before it.
  void SetUp() override {
    zr_platform_reset();
    zr_pv_declare_basic("gTemp", &temp, ZR_IEC_REAL);
    zr_pv_declare_basic("gCount", &count, ZR_IEC_INT);
    zr_pv_declare_basic("gOpen", &open, ZR_IEC_BOOL);
  }
  // One snippet line set per (pattern, key, pv).
  void load(const std::vector<std::vector<std::string>>& snippets, const std::string& extra = "") {
    // Element numbers start at [0] again on every call and the section text is loaded anew, but
    // the tracker is not emptied: a second call adds its snippets to those of the first. Lines in
    // extra come before the elements and carry settings of the whole section.
    std::string items = extra;
    for (size_t i = 0; i < snippets.size(); ++i) {
      const std::string g = "[" + std::to_string(i) + "]/";
      items += g + "Key : STRING = " + snippets[i][1] + "\n" + g + "Value/Type : DINT = 1\n" + g +
               "Value/PV : STRING = " + snippets[i][2] + "\n";
      // An empty pattern leaves the Alarm line out altogether, which is how a snippet without a
      // pattern looks in a configuration.
      if (!snippets[i][0].empty()) items += g + "Alarm : STRING = " + snippets[i][0] + "\n";
    }
    // A failed assertion here leaves only this helper, and the calling test goes on.
    ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Snippets", items), 0);
    vigilsvc::withSection("Line1", "kest.Vigil.Core.Snippets", [&](kest::IConfigReader& r) {
      EXPECT_EQ(tracker.loadFrom(r), 0);
    });
  }
  // Collects what an alarm without definition would receive. This path gets the alarm name alone,
  // so no message can take part in the selection.
  std::vector<std::string> injected(const char* alarm) {
    KeyValueContainerBuffer c;
    tracker.injectValues(alarm, c);
    Dump d;
    c.iterate(d);
    return d.out;
  }
  float temp = 87.5f;
  int16_t count = -3;
  uint8_t open = 1;
  AttachedValuesTracker tracker;
};

// One star at an end, or one at each end, is cut off and turns into a prefix, suffix or contains
// match on the remaining text. Other placements keep the stars in the text and become a wildcard:
// "*A*B" accepts xAyB but not xAy, since the name has to end in B. Comparison is case-sensitive,
// and an empty pattern matches no name although it counts as global.
TEST(SnippetPatterns, KindsAndMatches) {
  struct Case {
    const char* pattern;
    uint32_t kind;
    const char* text;
    bool global;
    std::vector<const char*> match, miss;
  } cases[] = {
      {"", K::NONE, "", true, {}, {"Motor"}},
      {"*", K::ALL, "*", true, {"Motor", ""}, {}},
      {"Motor", K::EXACT, "Motor", false, {"Motor"}, {"Motor1", "motor"}},
      {"Motor*", K::PREFIX, "Motor", false, {"Motor1", "Motor"}, {"motor1", "AMotor"}},
      {"*Temp", K::SUFFIX, "Temp", false, {"OilTemp", "Temp"}, {"TempHigh"}},
      {"*Temp*", K::CONTAINS, "Temp", false, {"TempHigh", "OilTemp1"}, {"temp"}},
      {"A*B*C", K::WILDCARD, "A*B*C", false, {"AxxBxxC", "ABC"}, {"AxxC"}},
      {"*A*B", K::WILDCARD, "*A*B", false, {"xAyB"}, {"xAy"}},
  };
  for (const Case& c : cases) {
    // The second argument tells whether auto-detection is on. It matters for the empty pattern,
    // which is global only without auto-detection, as the last check shows.
    const kest::KsAlarm::SnippetPattern p = kest::KsAlarm::classifySnippetPattern(c.pattern, false);
    EXPECT_EQ(p.kind, c.kind) << c.pattern;
    EXPECT_EQ(p.text, c.text) << c.pattern;
    EXPECT_EQ(p.global, c.global) << c.pattern;
    for (const char* n : c.match) EXPECT_TRUE(kest::KsAlarm::matchesSnippetPattern(p, n)) << c.pattern << " " << n;
    for (const char* n : c.miss) EXPECT_FALSE(kest::KsAlarm::matchesSnippetPattern(p, n)) << c.pattern << " " << n;
  }
  EXPECT_FALSE(kest::KsAlarm::classifySnippetPattern("", true).global);  // with auto-detection
}

TEST_F(SnippetsTest, ConfiguredAlarmGetsItsValueAloneOrWithTheGlobals) {
  load({{"Over*", "Temperature", "gTemp"}});
  Ref<kest::KsAlarm::AttachedValue> only = tracker.getAttachments("Overheat", "");
  ASSERT_TRUE(only);
  // Comparing addresses proves that a single match is handed out directly, with no wrapper built
  // around it.
  EXPECT_EQ(only.get(), tracker.attachments()[0].value.get());  // the value itself, not a list
  EXPECT_EQ(entries(only.get()), (std::vector<std::string>{"Temperature=87.500000 gTemp"}));
  // With no matching pattern and no global snippet yet, the answer is null and not an empty value.
  EXPECT_FALSE(tracker.getAttachments("Other", ""));

  AttachedValuesTracker& t = tracker;
  load({{"*", "Count", "gCount"}});  // appends a global snippet
  ASSERT_TRUE(t.globalValue());
  // The specific match comes first and the globals follow. Other matches no specific pattern and
  // so gets the globals alone.
  EXPECT_EQ(entries(t.getAttachments("Overheat", "").get()),
            (std::vector<std::string>{"Temperature=87.500000 gTemp", "Count=-3 gCount"}));
  EXPECT_EQ(entries(t.getAttachments("Other", "").get()), (std::vector<std::string>{"Count=-3 gCount"}));
  // Alarms without definition: every matching value, globals and kind 0 included.
  EXPECT_EQ(injected("Overheat"), (std::vector<std::string>{"Temperature=87.500000 gTemp", "Count=-3 gCount"}));
  EXPECT_EQ(injected("Pump"), (std::vector<std::string>{"Count=-3 gCount"}));
}

TEST_F(SnippetsTest, AutoDetectionAttachesWhatTheMessageNames) {
  // Neither snippet would reach the alarm Valve by a specific pattern: Pump* does not match it and
  // the second one has no pattern.
  load({{"Pump*", "Pressure", "gTemp"}, {"", "Open", "gOpen"}}, "AutoDetect/Language : STRING = en\n");
  ASSERT_TRUE(tracker.autoDetect());
  EXPECT_EQ(tracker.detectionLanguage(), "en");
  EXPECT_FALSE(tracker.globalValue());  // the empty pattern is not global with auto-detection
  // The keys named in the message select the values, so Pressure is attached in spite of its Pump*
  // pattern. The expected order is that of the message, Open before Pressure, although Pressure
  // was loaded first.
  EXPECT_EQ(entries(tracker.getAttachments("Valve", "Valve {&Open} at {&Pressure}").get()),
            (std::vector<std::string>{"Open=TRUE", "Pressure=87.500000 gTemp"}));
  EXPECT_FALSE(tracker.getAttachments("Valve", "no arguments"));
  // Injection goes by pattern and ignores the message: Pump* fails for Valve, while the snippet
  // without a pattern is still included.
  EXPECT_EQ(injected("Valve"), (std::vector<std::string>{"Open=TRUE"}));
}

TEST_F(SnippetsTest, DroppedSnippetsAndLoggedOnes) {
  zr_diag_clear();
  // Each element fails for a different reason: [0] has value type 2, [1] has no key, [2] names no
  // variable and [3] names one that was never declared. Only [3] is reported as an unavailable
  // variable.
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Snippets",
                                  "[0]/Key : STRING = A\n[0]/Value/Type : DINT = 2\n[0]/Value/PV : STRING = gTemp\n"
                                  "[1]/Value/Type : DINT = 1\n[1]/Value/PV : STRING = gTemp\n"
                                  "[2]/Key : STRING = C\n[2]/Value/Type : DINT = 1\n"
                                  "[3]/Key : STRING = D\n[3]/Value/Type : DINT = 1\n[3]/Value/PV : STRING = gMissing\n"),
            0);
  vigilsvc::withSection("Line1", "kest.Vigil.Core.Snippets", [&](kest::IConfigReader& r) { tracker.loadFrom(r); });
  EXPECT_TRUE(tracker.empty());
  EXPECT_EQ(vigilsvc::loggedTexts(kest::KsAlarm::VigilStatus::PV_NOT_AVAILABLE), (std::vector<std::string>{"gMissing"}));
  int64_t wide = 0;
  // This variable exists, but LINT is not a type the readers take, so the refusal is logged under
  // a status of its own and the tracker stays empty.
  zr_pv_declare_basic("gLint", &wide, ZR_IEC_LINT);
  tracker.addPvValue("*", "L", "gLint");
  EXPECT_TRUE(tracker.empty());
  EXPECT_EQ(vigilsvc::loggedTexts(kest::KsAlarm::VigilStatus::PV_TYPE_UNSUPPORTED), (std::vector<std::string>{"gLint"}));
}

TEST_F(SnippetsTest, TextsStopAtTheirNulOrTheirBound) {
  // A declared length of 9 goes with ten bytes of storage. Since the tenth holds a character and
  // no NUL, the reader has to stop by itself at the bound and must drop the j.
  char full[10];
  std::memcpy(full, "abcdefghij", 10);  // no NUL: 9 characters
  char shortText[10] = {'x', 'y', 'z', 0, 'q', 'q', 'q', 'q', 'q', 'q'};
  zr_pv_declare("gFull", full, zr_pv_string(9));
  zr_pv_declare("gShort", shortText, zr_pv_string(9));
  // The bound of 2 keeps 0x41 and the high surrogate 0xD83D but not its partner. The half pair
  // turns into the replacement character U+FFFD, EF BF BD in UTF-8.
  const uint16_t cut[3] = {0x41, 0xD83D, 0xDE00};  // WSTRING[2]: the bound cuts the pair
  // D83D DE00 is a complete pair and gives U+1F600, the bytes F0 9F 98 80. The low surrogate DC00
  // after it stands alone and is replaced by U+FFFD.
  const uint16_t pair[4] = {0xD83D, 0xDE00, 0xDC00, 0};
  zr_pv_declare("gCut", const_cast<uint16_t*>(cut), zr_pv_wstring(2));
  zr_pv_declare("gPair", const_cast<uint16_t*>(pair), zr_pv_wstring(3));
  tracker.addPvValue("", "Full", "gFull");
  tracker.addPvValue("", "Short", "gShort");
  tracker.addPvValue("", "Cut", "gCut");
  tracker.addPvValue("", "Pair", "gPair");
  EXPECT_EQ(injected("X"), (std::vector<std::string>{"Full='abcdefghi'", "Short='xyz'", "Cut='A\xEF\xBF\xBD'",
                                                     "Pair='\xF0\x9F\x98\x80\xEF\xBF\xBD'"}));
}

TEST_F(SnippetsTest, ASuspendedOrInvalidReferenceReadsAsNothing) {
  // The raw pointer is kept only to suspend the reference later. The value owns the object from
  // the next statement on, so the pointer is good only as long as the value lives.
  auto* reference = new kest::SafePvReference("gTemp", kest::PV_REFERENCE_EXPECTED_TYPE, ZR_IEC_INVALID);
  Ref<kest::KsAlarm::NamedAttachedValue> value =
      kest::KsAlarm::makePvValue("T", std::unique_ptr<kest::SafePvReference>(reference));
  ASSERT_TRUE(value);
  EXPECT_EQ(entries(value.get()), (std::vector<std::string>{"T=87.500000 gTemp"}));
  reference->suspend();  // the variable's module is being replaced
  // The entry is not left out: key and unit stay, and the number reads as 0. A consumer therefore
  // cannot tell this from a real zero by the value alone.
  EXPECT_EQ(entries(value.get()), (std::vector<std::string>{"T=0.000000 gTemp"}));
  // Refreshing the variable revives the same reference without a new value being built, whereas
  // undeclaring it brings back the zero.
  zr_pv_refresh("gTemp");
  EXPECT_EQ(entries(value.get()), (std::vector<std::string>{"T=87.500000 gTemp"}));
  zr_pv_undeclare("gTemp");
  EXPECT_EQ(entries(value.get()), (std::vector<std::string>{"T=0.000000 gTemp"}));
}

}  // namespace
