// The core block's faceplate answers and the shared values of the alarm blocks'
// faceplates (texts of WSTRING fields), over the platform's faceplate service.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include "CoreFaceplate.hpp"
#include "Faceplate.hpp"
#include "com_access.hpp"
#include "faceplate_text.hpp"
#include "query_reader.hpp"
#include "registry_link.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"

namespace {

// Occurrences may overlap, since the search resumes one character after the last hit: "aa" in
// "aaa" counts 2.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The platform is reset on both sides of each test, as one test here withdraws the faceplate
// service that the others depend on.
class CoreFaceplate : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
  void TearDown() override { zr_platform_reset(); }
  // The instance travels as a plain word, so a null pointer can be passed too. The result is
  // everything the writer collected, and stays empty when the faceplate writes nothing.
  std::string ask(const char* query, const void* instance) {
    zrtest::TextWriter w;
    zrtest::QueryReader q(query);
    ksvigil::webServiceFBKsVigilCore(nullptr, w, q, zrtest::wordOf(instance));
    return w.text;
  }
};

TEST_F(CoreFaceplate, DescriptionListsTheMembersAndTheSharedTypes) {
  // The description needs no block instance, hence the null pointer; the values query refuses one.
  const std::string text = ask("FBinit", nullptr);
  EXPECT_EQ(zrtest::topIds(text),
            (std::vector<std::string>{"KsVigilCore", "KsComIdentType", "KsVigilInfoType", "KsVigilDiagType",
                                      "KsVigilStatusIDType", "KsVigilErrorEnum", "KsComSeveritiesEnum"}));
  // Nine matches the values answer below: three inputs and six outputs.
  EXPECT_EQ(count(text, "(Member "), 9u);
  EXPECT_NE(text.find("(Member ID=ActiveAlarms DT=UDINT Kind=cmd Flag=0 Text=)"), std::string::npos);
  // Cuts out this one element, up to the start of the next, so that the counts below see no other
  // enum's entries. If the element were missing, errors would be npos and substr would throw.
  const size_t errors = text.find("(Element ID=KsVigilErrorEnum DT=enum");
  const std::string errorEnum = text.substr(errors, text.find("(Element", errors + 1) - errors);
  EXPECT_EQ(count(errorEnum, "(Enum "), 25u);
  // Equal positions mean that the zero entry comes first in the list.
  EXPECT_EQ(errorEnum.find("(Enum ID=ksVIGIL_NO_ERROR Value=0 Text=)"), errorEnum.find("(Enum "));
  // Values are printed as signed decimals: 0x8092E00F has its top bit set and appears as
  // -2137858033.
  EXPECT_NE(errorEnum.find("(Enum ID=ksVIGIL_WRN_ALARMS_NO_ACK Value=-2137858033 Text=)"), std::string::npos);
  // The second closing parenthesis ends the element, so this also checks that the entry is the
  // last one.
  EXPECT_NE(errorEnum.find("(Enum ID=ksVIGIL_ERR_JOB_DROPPED Value=-1064116208 Text=))"), std::string::npos);
  EXPECT_NE(text.find("(Field ID=Code DT=UINT Default= Text=)"), std::string::npos);
}

TEST_F(CoreFaceplate, ValuesWithoutALinkStillShowTheInfo) {
  // Zero-initialised, so KsLink is null and every member not set below shows as 0.
  KsVigilCore_typ fb{};
  fb.StatusID = ksVIGIL_ERR_CORE_INST_EXISTS;
  fb.Error = 1;
  fb.PendingAlarms = 7;
  fb.Info.Diag.StatusID.ID = ksVIGIL_ERR_CORE_INST_EXISTS;
  fb.Info.Diag.StatusID.Severity = ksCOM_SEV_ERROR;
  // Severity and code repeat parts of the status word 0xC092E009: the top two bits give 3, the low
  // 16 bits 0xE009, printed as 57353.
  fb.Info.Diag.StatusID.Code = 0xE009;
  const std::string text = ask("FBcyclic", &fb);
  // The whole answer is compared: a null link puts an error inside its own element only, and the
  // Info element still follows it.
  EXPECT_EQ(text,
            "(Element ID=KsVigilCore(Group ID=In(Value ID=KsLink V=)(Value ID=Enable V=0)(Value ID=ErrorReset V=0))"
            "(Group ID=Out(Value ID=Active V=0)(Value ID=Error V=1)(Value ID=StatusID V=-1064116215)"
            "(Value ID=ActiveAlarms V=0)(Value ID=PendingAlarms V=7)(Value ID=Info V=)))"
            "(Element ID=KsLink DT=KsComIdentType(Error Text=Invalid Pointer Detail=pFB->KsLink Pointer is 0))"
            "(Element ID=Info DT=KsVigilInfoType(Group ID=pFB->Info.Diag(Group ID=pFB->Info.Diag.StatusID"
            "(Value ID=ID V=-1064116215)(Value ID=Severity V=3)(Value ID=Code V=57353))))");
  // The second word is the first one XORed with the integrity constant. The expected text takes it
  // from the link itself, so no literal has to follow that constant.
  KsComIdentType link{{0x1000u, 0x1000u ^ kest::IRegistry::kLinkIntegrity}};
  fb.KsLink = &link;
  EXPECT_NE(ask("FBcyclic", &fb).find("(Element ID=KsLink DT=KsComIdentType(Group ID=struc_0->Internal"
                                       "(Value ID=[0] V=4096)(Value ID=[1] V=" +
                                       std::to_string(link.Internal[1]) + ")))"),
            std::string::npos);
}

// Query names are case-sensitive, and an empty query is answered differently from a null one.
TEST_F(CoreFaceplate, QueriesOtherThanTheTwoAreRefused) {
  KsVigilCore_typ fb{};
  struct Case {
    const char* query;
    const void* instance;
    const char* answer;
  } cases[] = {
      {"fbinit", &fb, "(Error Text=Unknown Query Detail=fbinit)"},
      {"FBCyclic", &fb, "(Error Text=Unknown Query Detail=FBCyclic)"},
      {"", &fb, "(Error Text=Unknown Query Detail=)"},
      {nullptr, &fb, "(Error Text=Query missing Detail=n/a)"},
      {"FBcyclic", nullptr, "(Error Text=Invalid Pointer Detail=Functionblock Instance Pointer is 0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ask(c.query, c.instance), c.answer) << (c.query ? c.query : "null");
  // Has to come after the loop, whose answers need the service. Without it even a valid query
  // yields no text at all, not an error element.
  ASSERT_TRUE(zr_com_withdraw("kest.Faceplate"));
  EXPECT_EQ(ask("FBinit", &fb), "");
}

// A WSTRING field's value: whole characters as UTF-8, a lone or cut surrogate as
// U+FFFD, never a unit beyond the field or beyond 256 units.
TEST_F(CoreFaceplate, WideTextsAreConvertedWithinTheirField) {
  auto fp = zrtest::findAs<kest::IFaceplateService>("kest.Faceplate");
  ASSERT_TRUE(fp);
  struct Case {
    const char* what;
    std::u16string units;  // the field's content
    size_t fieldUnits;
    // A literal is split before a following b, because b is a hex digit and would be read into the
    // preceding \x escape.
    std::string utf8;
  } cases[] = {
      {"plain", u"Temp", 256, "Temp"},
      {"two and three bytes", u"\u00e9\u20ac", 256, "\xc3\xa9\xe2\x82\xac"},
      {"pair", u"a\U0001F600b", 256, "a\xf0\x9f\x98\x80" "b"},
      {"lone lead", std::u16string(u"a") + char16_t(0xD83D) + u"b", 256, "a\xef\xbf\xbd" "b"},
      {"lone trail", std::u16string(u"a") + char16_t(0xDE00), 256, "a\xef\xbf\xbd"},
      {"pair cut by the field", std::u16string(u"ab") + char16_t(0xD83D) + char16_t(0xDE00), 3,
       "ab\xef\xbf\xbd"},
      {"no end inside the field", std::u16string(300, u'x'), 300, std::string(256, 'x')},
      {"empty", u"", 256, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Exactly the field's units: a read beyond them is a fault the sanitizer build shows.
    std::vector<uint16_t> field(c.units.begin(), c.units.begin() + std::min(c.units.size(), c.fieldUnits));
    // Short contents are padded with zeros and so have an end; the cut pair and the 300 units fill
    // their field and have none.
    field.resize(c.fieldUnits, 0);
    zrtest::TextWriter w;
    // The size is given in 16-bit units, not bytes.
    ksvigil::Faceplate::wideText(*fp, w, "Message", field.data(), c.fieldUnits);
    EXPECT_EQ(w.text, "(Value ID=Message V=" + c.utf8 + ")");
  }
  // A null field is reported as Absent=1, unlike an empty one, which gives an empty V=.
  zrtest::TextWriter w;
  ksvigil::Faceplate::wideText(*fp, w, "Message", nullptr, 256);
  ksvigil::Faceplate::text(*fp, w, "Name", nullptr, 256);
  const char name[4] = {'a', 'b', 'c', 'd'};  // no end inside the field
  ksvigil::Faceplate::text(*fp, w, "Name", name, sizeof name);
  EXPECT_EQ(w.text, "(Value ID=Message Absent=1)(Value ID=Name Absent=1)(Value ID=Name V=abcd)");
}

}  // namespace
