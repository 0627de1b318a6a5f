// The alarm-list screen's faceplate answers: the description's types in their order and
// the values of an instance, arrays element by element and WSTRING fields as UTF-8.
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include <string>
#include "KsVigil.h"
#include "com_access.hpp"
#include "faceplate_text.hpp"
#include "query_reader.hpp"
#include "registry_link.hpp"
#include "screens/ListUIFaceplate.hpp"
#include "zr/sim/reset.h"

namespace {

// Runs one faceplate query to completion and returns the text it wrote. The instance travels as a
// plain word, so FBinit, which describes types only, can pass null.
std::string ask(const char* query, const void* instance) {
  zrtest::TextWriter w;
  zrtest::QueryReader q(query);
  ksvigil::webServiceFBKsVigilListUI(nullptr, w, q, zrtest::wordOf(instance));
  return w.text;
}

TEST(ListScreenFaceplate, DescriptionAndValues) {
  zr_platform_reset();
  const std::string init = ask("FBinit", nullptr);
  // The whole vector is compared, so a type that is added, missing or moved fails the test, not
  // only a wrong name.
  EXPECT_EQ(zrtest::topIds(init),
            (std::vector<std::string>{"KsVigilListUI", "KsComIdentType", "KsVigilListUISetupType",
                                      "KsVigilListUIConnectType", "KsVigilInfoType", "KsVigilListUIStatusEnum",
                                      "KsVigilListUIAlarmListType", "KsVigilListUIDetailsType", "KsVigilDiagType",
                                      "KsVigilListUIBacktraceType", "KsVigilStatusIDType", "KsVigilErrorEnum",
                                      "KsComSeveritiesEnum"}));
  EXPECT_NE(init.find("(Member ID=UIConnect DT=KsVigilListUIConnectType Kind=cmd Flag=0 Text=)"), std::string::npos)
      << init;

  // Zero-initialised, so UIConnect and KsLink are both null for the first FBcyclic query, which
  // must name each of them.
  KsVigilListUI_typ fb{};
  std::unique_ptr<KsVigilListUIConnectType> ui(new KsVigilListUIConnectType{});
  // One UTF-16 unit, 0x00E9, has to come out as the two bytes C3 A9; Message[0] stays empty and
  // must give a bare V=.
  ui->AlarmList.Message[1][0] = 0x00E9;  // é
  ui->AlarmList.InstanceID[49] = 7;
  ui->Details.Backtrace.RecordID[4] = 41;
  std::snprintf(ui->Details.Backtrace.LogbookName[0], 101, "$app");
  const std::string noConnect = ask("FBcyclic", &fb);
  EXPECT_NE(noConnect.find("pFB->UIConnect Pointer is 0"), std::string::npos);
  EXPECT_NE(noConnect.find("pFB->KsLink Pointer is 0"), std::string::npos);
  // The block only borrows the pointer; ui owns the structure and must outlive the query. KsLink
  // stays null, which must not suppress the UIConnect values.
  fb.UIConnect = ui.get();
  const std::string values = ask("FBcyclic", &fb);
  // In "V=7))" the second parenthesis closes the group, so index 49 must be the last element
  // written; likewise index 4 for RecordID.
  for (const char* part : {"(Group ID=struc_2->AlarmList.Message(Value ID=[0] V=)(Value ID=[1] V=\xC3\xA9)",
                           "(Group ID=struc_2->AlarmList.InstanceID", "(Value ID=[49] V=7))",
                           "(Group ID=struc_2->Details.Backtrace.RecordID", "(Value ID=[4] V=41))",
                           "(Group ID=struc_2->Details.Backtrace.LogbookName(Value ID=[0] V=$app)",
                           "(Value ID=AcknowledgeID V=0)"})
    EXPECT_NE(values.find(part), std::string::npos) << part;
  zr_platform_reset();
}

}  // namespace
