// The history screen's faceplate answers: the description's types in their order and the
// values of an instance, arrays element by element and WSTRING fields as UTF-8.
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include <string>
#include "KsVigil.h"
#include "com_access.hpp"
#include "faceplate_text.hpp"
#include "query_reader.hpp"
#include "registry_link.hpp"
#include "screens/HistoryUIFaceplate.hpp"
#include "zr/sim/reset.h"

namespace {

// Collects the screen block's whole answer to one query as a string; the instance is null for
// FBinit, which only describes types.
std::string ask(const char* query, const void* instance) {
  zrtest::TextWriter w;
  zrtest::QueryReader q(query);
  ksvigil::webServiceFBKsVigilHistoryUI(nullptr, w, q, zrtest::wordOf(instance));
  return w.text;
}

TEST(HistoryScreenFaceplate, DescriptionAndValues) {
  zr_platform_reset();
  const std::string init = ask("FBinit", nullptr);
  EXPECT_EQ(zrtest::topIds(init),
            (std::vector<std::string>{"KsVigilHistoryUI", "KsComIdentType", "KsVigilHistoryUISetupType",
                                      "KsVigilHistoryUIConnectType", "KsVigilInfoType",
                                      "KsVigilHistoryUIStatusEnum", "KsVigilHistoryUIAlarmListType",
                                      "KsVigilHistoryUIDetailsType", "KsVigilDiagType", "KsVigilStateEnum",
                                      "KsVigilStatusIDType", "KsVigilErrorEnum", "KsComSeveritiesEnum"}));
  EXPECT_NE(init.find("(Member ID=UIConnect DT=KsVigilHistoryUIConnectType Kind=cmd Flag=0 Text=)"),
            std::string::npos)
      << init;

  KsVigilHistoryUI_typ fb{};
  // The test owns this structure and the block only points to it, so it has to outlive the second
  // FBcyclic. The braces leave every array element empty or 0 until it is set.
  std::unique_ptr<KsVigilHistoryUIConnectType> ui(new KsVigilHistoryUIConnectType{});
  // Row 1 is filled so that row 0 can show an empty text as a bare V=. The code unit 0x00E9
  // becomes the two UTF-8 bytes C3 A9.
  ui->AlarmList.Message[1][0] = 0x00E9;  // é
  ui->AlarmList.NewState[49] = ksVIGIL_STATE_ACKNOWLEDGED;
  std::snprintf(ui->Details.DataValues[9], 256, "7 bar");
  fb.UISetup.AlarmListSize = 20;
  // Asked while both pointers are null: each is reported by a message, and the setup's own members
  // are still written.
  const std::string noConnect = ask("FBcyclic", &fb);
  EXPECT_NE(noConnect.find("pFB->UIConnect Pointer is 0"), std::string::npos);
  EXPECT_NE(noConnect.find("pFB->KsLink Pointer is 0"), std::string::npos);
  EXPECT_NE(noConnect.find("(Value ID=AlarmListSize V=20)"), std::string::npos);
  fb.UIConnect = ui.get();
  const std::string values = ask("FBcyclic", &fb);
  // Index 49 and index 9 are the last of their arrays, so the closing brackets after them also
  // show that the group ends there. The enumerator comes out as its number, 3.
  for (const char* part : {"(Group ID=struc_2->AlarmList.Message(Value ID=[0] V=)(Value ID=[1] V=\xC3\xA9)",
                           "(Group ID=struc_2->AlarmList.NewState", "(Value ID=[49] V=3))",
                           "(Group ID=struc_2->Details.DataValues", "(Value ID=[9] V=7 bar))",
                           "(Value ID=RangeEnd V="})
    EXPECT_NE(values.find(part), std::string::npos) << part << "\n" << values.substr(0, 400);
  zr_platform_reset();
}

}  // namespace
