// The text system over the platform's text service: combined ids, destinations,
// placeholders with named arguments and units, the missing service, named values.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "kest/Service.hpp"
#include "kest/text/NamedValue.hpp"
#include "kest/text/TextSystem.hpp"
#include "llvm/ADT/SmallString.h"
#include "zr/sim/com.h"
#include "zr/sim/eventlog.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

using kest::TextOptions;
using kest::TextSystem;

namespace {

// Text look-ups and formatting are tested in two ways. A recording service handed to TextSystem
// shows which arguments reach the service, while the platform's own service shows the finished
// texts. SetUp resets the platform and then stores a few English and German texts. Other tests
// withdraw the service, arm a fault or nest references to see how calls end early.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    zr_text_set("Alarms", "Overflow", "en", "Buffer overflow");
    zr_text_set("Alarms", "Overflow", "de", "Pufferüberlauf");
    zr_text_set("Units", "Pressure", "en", "pressure");
  }
};

// A service that records what it was asked and answers with a fixed text.
class RecordingService final : public kest::ServiceBase<kest::ITextService> {
 public:
  RecordingService() : ServiceBase("kest.Com.Text") {}
  int32_t getText(const char* ns, uint32_t nsLength, const char* id, uint32_t idLength, const char* language,
                  uint32_t languageLength, kest::ITextObserver& observer) override {
    // The strings are built from pointer and length. The bars keep the parts apart, so the split
    // between namespace and id can be read from one entry.
    calls.push_back(std::string(ns, nsLength) + "|" + std::string(id, idLength) + "|" +
                    std::string(language, languageLength));
    // The answer goes back through the observer before the call returns; the return value carries
    // only the status.
    observer.onText(answer.data(), static_cast<uint32_t>(answer.size()));
    return 0;
  }
  int32_t formatText(const char*, uint32_t, const char*, uint32_t, kest::ITextObserver&) override { return 0; }
  int32_t formatWithArguments(const char*, uint32_t, const char*, uint32_t, kest::ITextObserver&,
                              kest::ITextArgumentProvider&) override {
    return 0;
  }
  int32_t formatWithUnits(const char*, uint32_t, const char*, uint32_t, uint32_t system, kest::ITextObserver&,
                          kest::ITextArgumentProvider&) override {
    // Only this call records the system, so the size of measSystems also shows how often
    // formatting with arguments came this way.
    measSystems.push_back(system);
    return 0;
  }
  std::vector<std::string> calls;
  std::vector<uint32_t> measSystems;
  std::string answer = "0123456789012345678901234567890123456789";  // 40 characters
};

class Arguments final : public kest::ITextArgumentProvider {
 public:
  void onArgument(const char* name, uint32_t length, kest::ITextArgument& arg) override {
    const std::string n(name, length);
    asked.push_back(n);
    if (n == "count") arg.setInt32(-3, "", 0);
    else if (n == "limit") arg.setUint32(4000000000u, "", 0);
    else if (n == "pressure") arg.setFloat64(2.5, "bar", 3);
    else if (n == "on") arg.setBoolean(true);
    else if (n == "name") arg.setText("Pump 1", 6);
    else arg.setNone();
  }
  std::vector<std::string> asked;
};

}  // namespace

TEST_F(TextTest, CombinedIdsAreSplitAtTheLastSlash) {
  RecordingService service;
  TextOptions options;
  options.setLanguage("de");
  TextSystem ts(&service, options);
  std::string out;
  EXPECT_EQ(ts.getText("", "Alarms/Overflow", out), 0);
  // Only the last slash separates: "a/b/c" becomes namespace "a/b" and id "c".
  EXPECT_EQ(ts.getText("", "a/b/c", out), 0);
  // With a namespace given, the id is passed on as it stands.
  EXPECT_EQ(ts.getText("NS", "Id", out), 0);
  ASSERT_EQ(service.calls.size(), 3u);
  EXPECT_EQ(service.calls[0], "Alarms|Overflow|de");
  EXPECT_EQ(service.calls[1], "a/b|c|de");
  EXPECT_EQ(service.calls[2], "NS|Id|de");
  out = "kept";
  // These have no slash, an empty id, an empty namespace, or nothing at all; each is refused
  // before the service is called.
  const char* invalid[] = {"Overflow", "Alarms/", "/Overflow", ""};
  for (const char* id : invalid) EXPECT_EQ(ts.getText("", id, out), kest::Code::NULL_ARGUMENT) << id;
  EXPECT_EQ(service.calls.size(), 3u);  // the service was not asked
  EXPECT_EQ(out, "kept");
}

TEST_F(TextTest, DestinationsCutReplaceAndClear) {
  RecordingService service;
  TextSystem ts(&service, TextOptions());
  char small[16];
  // The 40 characters are cut to fit the 16 bytes, and the call still answers 0, so the status
  // does not tell of the cut.
  EXPECT_EQ(ts.getText("a", "b", llvm::MutableArrayRef<char>(small)), 0);
  EXPECT_STREQ(small, "012345678901234");  // 15 characters and the NUL
  std::string s = "old content";
  EXPECT_EQ(ts.getText("a", "b", s), 0);
  EXPECT_EQ(s, service.answer);
  // The 40 characters exceed the inline room of 8, so the old content is replaced and the string
  // has to grow.
  llvm::SmallString<8> v("old");
  EXPECT_EQ(ts.getText("a", "b", v), 0);
  EXPECT_EQ(v.str(), service.answer);
  EXPECT_EQ(v.size(), 40u);  // no NUL appended
}

TEST_F(TextTest, MeasurementSystemIsPassedOnlyWhenSet) {
  RecordingService service;
  Arguments args;
  std::string out;
  TextOptions plain;
  TextSystem a(&service, plain);
  // Without a chosen system the service still gets the call, with 0 in that place.
  EXPECT_EQ(a.formatText("x", out, args), 0);
  TextOptions withUnits;
  withUnits.setMeasSystem(2);
  EXPECT_TRUE(withUnits.measSystemUsed());
  TextSystem b(&service, withUnits);
  EXPECT_EQ(b.formatText("x", out, args), 0);
  ASSERT_EQ(service.measSystems.size(), 2u);
  EXPECT_EQ(service.measSystems[0], 0u);
  EXPECT_EQ(service.measSystems[1], 2u);
}

TEST_F(TextTest, PlatformServiceLooksUpAndFormats) {
  TextOptions de;
  de.setLanguage("de");
  TextSystem german(de);
  ASSERT_TRUE(german.hasService());
  std::string out;
  EXPECT_EQ(german.getText("", "Alarms/Overflow", out), 0);
  EXPECT_EQ(out, "Pufferüberlauf");
  TextOptions fr;
  fr.setLanguage("fr");
  EXPECT_EQ(TextSystem(fr).getText("Alarms", "Overflow", out), 0);  // falls back to en
  EXPECT_EQ(out, "Buffer overflow");
  out = "kept";
  // A failed look-up leaves the destination as it was.
  EXPECT_EQ(german.getText("Alarms", "Missing", out), kest::TextStatus::NOT_FOUND);
  EXPECT_EQ(out, "kept");

  Arguments args;
  struct Case { const char* text; const char* result; };
  // An ampersand asks the provider and a dollar sign looks up a text. Units/Pressure exists only
  // in English, so the German system falls back to it. An argument set to none becomes empty,
  // whereas a reference to a missing text and an unclosed brace stay as written. A doubled brace
  // gives one literal brace, and what follows it is not replaced.
  const Case cases[] = {
      {"{&count} of {&limit}", "-3 of 4000000000"},
      {"{$Units/Pressure} {&pressure}", "pressure 2.5 bar"},
      {"{&name} is {&on}", "Pump 1 is TRUE"},
      {"[{&unknown}]", "[]"},
      {"{{&count} {$Units/None} {&open", "{&count} {$Units/None} {&open"},
      {"{$Alarms/Overflow}!", "Pufferüberlauf!"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(german.formatText(c.text, out, args), 0) << c.text;
    EXPECT_EQ(out, c.result) << c.text;
  }
  // With no provider, argument placeholders stay in the text while text references are still
  // resolved.
  EXPECT_EQ(german.formatText("{&count} {$Units/Pressure}", out), 0);  // no provider
  EXPECT_EQ(out, "{&count} pressure");
  // The armed fault makes the following format call come back as REFUSED.
  zr_fault_arm("text.format", 1);
  EXPECT_EQ(german.formatText("x", out), kest::TextStatus::REFUSED);
}

TEST_F(TextTest, TextReferencesFanningOutStopAtTheirBudget) {
  // Each level refers ten times to the next: 1000 copies of the last text unbounded.
  zr_text_set("F", "l4", "en", "x");
  std::string l3, l2, l1;
  for (int i = 0; i < 10; ++i) {
    l3 += "{$F/l4}";
    l2 += "{$F/l3}";
    l1 += "{$F/l2}";
  }
  zr_text_set("F", "l3", "en", l3.c_str());
  zr_text_set("F", "l2", "en", l2.c_str());
  zr_text_set("F", "l1", "en", l1.c_str());
  // The inner braces keep this a variable; with empty parentheses it could be read as a function
  // declaration.
  TextSystem en{TextOptions{}};
  std::string out;
  ASSERT_EQ(en.formatText("{$F/l1}", out), 0);
  // 64 references in depth-first order: l1, l2, then five whole l3 (each with its ten
  // texts) and six texts of the sixth; the rest stays as written.
  EXPECT_EQ(std::count(out.begin(), out.end(), 'x'), 56);
  // Searching backwards from position 0 can only match there, so this tests how the output begins.
  EXPECT_EQ(out.rfind(std::string(4 * 7, 'x'), 0), 0u);
  std::string rest;
  // What is left unfolds from the inside out: 4 texts of the sixth l3, 4 further l3 of the first
  // l2, and 9 further l2 of l1.
  for (int i = 0; i < 4; ++i) rest += "{$F/l4}";
  for (int i = 0; i < 4; ++i) rest += "{$F/l3}";
  for (int i = 0; i < 9; ++i) rest += "{$F/l2}";
  EXPECT_EQ(out, std::string(56, 'x') + rest);
}

TEST_F(TextTest, WithoutServiceEveryCallAnswersServiceNotFound) {
  // The service has to be gone before ts is made, because the look-up happens at construction.
  zr_com_withdraw("kest.Com.Text");
  TextSystem ts;
  EXPECT_FALSE(ts.hasService());
  zr_com_republish("kest.Com.Text");  // a text system made before stays without it
  std::string out = "kept";
  char array[8] = "kept";
  Arguments args;
  EXPECT_EQ(ts.getText("Alarms", "Overflow", out), kest::Code::SERVICE_NOT_FOUND);
  // This id has no slash and would otherwise give NULL_ARGUMENT; the missing service is reported
  // first.
  EXPECT_EQ(ts.getText("", "Overflow", out), kest::Code::SERVICE_NOT_FOUND);
  EXPECT_EQ(ts.formatText("x", out), kest::Code::SERVICE_NOT_FOUND);
  EXPECT_EQ(ts.formatText("x", out, args), kest::Code::SERVICE_NOT_FOUND);
  EXPECT_EQ(ts.formatText("x", llvm::MutableArrayRef<char>(array)), kest::Code::SERVICE_NOT_FOUND);
  EXPECT_EQ(out, "kept");
  EXPECT_STREQ(array, "kept");
  // A text system made after the service has returned finds it again.
  EXPECT_TRUE(TextSystem().hasService());
}

TEST_F(TextTest, CurrentIsSharedAndNamedValuesAreFoundByExactName) {
  EXPECT_EQ(&TextSystem::current(), &TextSystem::current());
  // "Name" occurs twice and is a prefix of "Names", so the look-ups below show that the first
  // entry wins and that whole names are compared.
  kest::View::NamedValue values[] = {{"Name", {{1, 2, 3}}}, {"Names", {{4, 5, 6}}}, {"Name", {{7, 8, 9}}}};
  EXPECT_TRUE(kest::View::hasArgument(values, "Name"));
  EXPECT_FALSE(kest::View::hasArgument(values, "Nam"));
  EXPECT_FALSE(kest::View::hasArgument(values, "name"));
  EXPECT_EQ(kest::View::getArgument(values, "Name").words[0], 1u);  // the first one
  // The 6 is the third word of the entry, which holds the kind.
  EXPECT_EQ(kest::View::getArgument(values, "Names").kind(), 6u);
  // An unknown name gives a reference to an empty value of kind 0, not a failure; hasArgument()
  // tells whether the name is there.
  const kest::View::TaggedValue& missing = kest::View::getArgument(values, "Other");
  EXPECT_EQ(missing.kind(), 0u);
  EXPECT_EQ(missing.words[0], 0u);
}
