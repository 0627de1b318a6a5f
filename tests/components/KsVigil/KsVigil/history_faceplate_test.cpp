// The history block's faceplate answers, the states a change kind stands for, and the
// export's job result and its transitions.
#include <gtest/gtest.h>
#include <string>
#include "support/AsyncResultImpl.hpp"
#include "HistoryFaceplate.hpp"
#include "StateTransition.hpp"
#include "com_access.hpp"
#include "faceplate_text.hpp"
#include "query_reader.hpp"
#include "registry_link.hpp"
#include "zr/sim/reset.h"

namespace {

// The writer and the query reader are made anew for each query, so one answer never runs into the
// next. FBinit is asked with a null instance, since it describes types and needs no block.
std::string ask(const char* query, const void* instance) {
  zrtest::TextWriter w;
  zrtest::QueryReader q(query);
  ksvigil::webServiceFBKsVigilHistory(nullptr, w, q, zrtest::wordOf(instance));
  return w.text;
}

TEST(HistoryFaceplate, DescriptionAndValues) {
  zr_platform_reset();
  const std::string init = ask("FBinit", nullptr);
  // Comparing the whole vector pins the order of the types and rules out an extra one.
  EXPECT_EQ(zrtest::topIds(init),
            (std::vector<std::string>{"KsVigilHistory", "KsComIdentType", "KsVigilInfoType", "KsVigilDiagType",
                                      "KsVigilStatusIDType", "KsVigilErrorEnum", "KsComSeveritiesEnum"}));
  EXPECT_NE(init.find("(Member ID=Language DT=STRING Kind=cmd Flag=1 Text=)"), std::string::npos);
  EXPECT_NE(init.find("(Member ID=CommandBusy DT=BOOL Kind=cmd Flag=1 Text=)"), std::string::npos);

  // The braces zero the block, so KsLink and Language are null and each number not set below reads
  // 0 in the answer.
  KsVigilHistory_typ fb{};
  char device[] = "USER";
  fb.DeviceName = device;
  fb.Export = 1;
  fb.CommandBusy = 1;
  const std::string values = ask("FBcyclic", &fb);
  // The two fragments leave the text between DeviceName and Export open; that Language is missing
  // there is checked on its own below.
  for (const char* part :
       {"(Element ID=KsVigilHistory(Group ID=In(Value ID=KsLink V=)(Value ID=Enable V=0)(Value ID=ErrorReset V=0)"
        "(Value ID=DeviceName V=USER)",
        "(Value ID=Export V=1))(Group ID=Out(Value ID=Active V=0)(Value ID=Error V=0)(Value ID=StatusID V=0)"
        "(Value ID=CommandBusy V=1)(Value ID=CommandDone V=0)(Value ID=Info V=)))"})
    EXPECT_NE(values.find(part), std::string::npos) << values;
  EXPECT_EQ(values.find("(Value ID=Language V="), std::string::npos);  // a null reference: no text
  EXPECT_NE(values.find("pFB->KsLink Pointer is 0"), std::string::npos);
  zr_platform_reset();
}

TEST(HistoryStates, EachKindGivesItsPair) {
  struct Case {
    uint32_t kind;
    KsVigilStateEnum before, after;
  } cases[] = {{2, ksVIGIL_STATE_INACTIVE, ksVIGIL_STATE_ACTIVE},
               {3, ksVIGIL_STATE_ACTIVE, ksVIGIL_STATE_INACTIVE},
               {4, ksVIGIL_STATE_UNACKNOWLEDGED, ksVIGIL_STATE_ACKNOWLEDGED},
               {5, ksVIGIL_STATE_ACKNOWLEDGED, ksVIGIL_STATE_UNACKNOWLEDGED},
               {6, ksVIGIL_STATE_ACTIVE, ksVIGIL_STATE_ACTIVE},
               {1, ksVIGIL_STATE_NONE, ksVIGIL_STATE_NONE},
               {7, ksVIGIL_STATE_NONE, ksVIGIL_STATE_NONE}};
  for (const Case& c : cases) {
    // Both start as NONE in every round, so nothing carries over from the row before. Kinds 1 and
    // 7 lie on either side of the handled 2 to 6 and must leave NONE in both.
    KsVigilStateEnum before = ksVIGIL_STATE_NONE, after = ksVIGIL_STATE_NONE;
    ksvigil::assignStateTransition(before, after, c.kind);
    EXPECT_EQ(before, c.before) << c.kind;
    EXPECT_EQ(after, c.after) << c.kind;
  }
}

TEST(HistoryExportResult, TransitionsAndTheirStatuses) {
  using R = kest::KsAlarm::Internal::AsyncResultImpl;
  // Each transition answers true only when it took effect. A new result can be aborted but not
  // completed, and a second abort is refused.
  R r;
  EXPECT_FALSE(r.completed());
  EXPECT_TRUE(r.aborted());  // dropped before it ran
  EXPECT_FALSE(r.aborted());
  r.setIdle();
  EXPECT_TRUE(r.started());
  EXPECT_FALSE(r.started());
  EXPECT_EQ(r.status(), R::NOT_FINISHED);
  // An abort also takes effect on a started job and turns NOT_FINISHED into ABORTED_STATUS; a
  // failure reported after it is refused.
  EXPECT_TRUE(r.aborted());
  EXPECT_EQ(r.state(), R::ABORTED);
  EXPECT_EQ(r.status(), R::ABORTED_STATUS);
  EXPECT_FALSE(r.failed(-5));
  r.setIdle();
  EXPECT_TRUE(r.failed(-5));  // a job refused before it ran
  EXPECT_EQ(r.status(), -5);
  // The -5 does not outlive setIdle: started and completed, the same object reports 0.
  r.setIdle();
  r.started();
  EXPECT_TRUE(r.completed());
  EXPECT_EQ(r.status(), 0);
}

}  // namespace
