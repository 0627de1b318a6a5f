// The history screen KsVigilHistoryUI through the loaded module, cycle by cycle beside a
// core block and a history block: the scenario over 100 entries, the paging table, the
// entries' fields, the setup's limits (at most 50 rows rendered), the language, the
// presence of UIConnect and of the history, the tear-down, a cycle without changes, and
// changes that follow unchanged cycles.
#include <cstring>
#include <functional>
#include <vector>
#include "alloc_fault.hpp"
#include "history_screen_fixture.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/heap.h"

namespace vigilscreens {
namespace {

using Rows = KsVigilHistoryUIAlarmListType;
using HistoryScreen = HistoryScreenModule;

TEST_F(HistoryScreen, HundredEntriesPageByEighteen) {
  startHistory();
  changes(100);
  startHistoryScreen(20, 1);
  ASSERT_TRUE(hscreen_.Active) << std::hex << hscreen_.StatusID;
  EXPECT_EQ(hscreen_.StatusID, 0);
  EXPECT_FLOAT_EQ(rows_->RangeStart, 80.0f);
  EXPECT_FLOAT_EQ(rows_->RangeEnd, 100.0f);
  EXPECT_EQ(rows_->MaxSelection, 19u);
  // Newest first: the last change is the reset of A49.
  EXPECT_STREQ(rows_->Name[0], "A49");
  EXPECT_EQ(rows_->OldState[0], ksVIGIL_STATE_ACTIVE);
  EXPECT_EQ(rows_->NewState[0], ksVIGIL_STATE_INACTIVE);
  EXPECT_EQ(ascii(rows_->Message[0]), "Hot A49");
  EXPECT_EQ(rows_->Code[0], 149u);
  EXPECT_STREQ(rows_->Name[19], "A30");
  EXPECT_EQ(rows_->Name[20][0], '\0') << "rows past AlarmListSize are not written";
  EXPECT_STREQ(hui_->Details.Name, "A49");

  hpress(&Rows::PageDown);
  EXPECT_EQ(rows_->SelectedIndex, 18u);
  EXPECT_EQ(firstIndex(100), 0);
  hpress(&Rows::PageDown);
  EXPECT_EQ(rows_->SelectedIndex, 18u) << "the selection stays on row 18";
  EXPECT_FLOAT_EQ(rows_->RangeStart, 62.0f);
  EXPECT_FLOAT_EQ(rows_->RangeEnd, 82.0f);
  EXPECT_STREQ(rows_->Name[0], "A31") << "T = 18";
  EXPECT_STREQ(hui_->Details.Name, "A13");
  EXPECT_FALSE(rows_->PageDown);
}

// The paging cases: each button at the start, in the middle and at the end of 100
// entries, and several in one cycle. R = 20, W = 1, so P = 18.
TEST_F(HistoryScreen, PagingTable) {
  startHistory();
  changes(100);
  startHistoryScreen(20, 1);
  struct Case {
    const char* what;
    int first;          // T before (reached by StepDown presses on row 18)
    UINT selected;      // s before
    std::vector<BOOL Rows::*> buttons;
    int firstAfter;
    UINT selectedAfter;
  };
  const std::vector<Case> cases = {
      {"PageUp at the start, row 5", 0, 5, {&Rows::PageUp}, 0, 1},
      {"PageUp at the start, row 1", 0, 1, {&Rows::PageUp}, 0, 0},
      {"PageUp in the middle, row 1", 40, 1, {&Rows::PageUp}, 22, 1},
      {"PageUp in the middle, row 0", 40, 0, {&Rows::PageUp}, 22, 0},
      {"StepUp in the middle, row 1", 40, 1, {&Rows::StepUp}, 39, 1},
      {"StepUp at the start, row 1", 0, 1, {&Rows::StepUp}, 0, 0},
      {"StepUp on row 7", 40, 7, {&Rows::StepUp}, 40, 6},
      {"PageDown on row 0", 40, 0, {&Rows::PageDown}, 40, 18},
      {"PageDown in the middle, row 18", 40, 18, {&Rows::PageDown}, 58, 18},
      {"PageDown near the end is pulled back", 70, 18, {&Rows::PageDown}, 80, 18},
      {"PageDown at the end moves one row", 80, 18, {&Rows::PageDown}, 80, 19},
      {"PageDown at the end on the last row", 80, 19, {&Rows::PageDown}, 80, 19},
      {"StepDown on row 3", 40, 3, {&Rows::StepDown}, 40, 4},
      {"StepDown on row 18 scrolls", 40, 18, {&Rows::StepDown}, 41, 18},
      {"StepDown at the end", 80, 18, {&Rows::StepDown}, 80, 19},
      {"PageDown and StepDown add up", 40, 18, {&Rows::PageDown, &Rows::StepDown}, 59, 18},
      {"PageUp and StepDown: the last target wins", 40, 5, {&Rows::PageUp, &Rows::StepDown}, 40, 6},
      {"all four", 40, 18, {&Rows::PageUp, &Rows::StepUp, &Rows::PageDown, &Rows::StepDown}, 59, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Back to the start, then down to T on row 18.
    rows_->SelectedIndex = 1;
    while (firstIndex(100) > 0) hpress(&Rows::PageUp);
    rows_->SelectedIndex = 18;
    hcycle();
    while (firstIndex(100) < c.first) hpress(&Rows::StepDown);
    ASSERT_EQ(firstIndex(100), c.first);
    rows_->SelectedIndex = c.selected;
    hcycle();
    for (auto b : c.buttons) rows_->*b = 1;
    hcycle();
    EXPECT_EQ(firstIndex(100), c.firstAfter);
    EXPECT_EQ(rows_->SelectedIndex, c.selectedAfter);
    EXPECT_FALSE(rows_->PageUp || rows_->PageDown || rows_->StepUp || rows_->StepDown) << "all buttons read FALSE";
    EXPECT_STREQ(rows_->Name[0], alarmName(49 - (c.firstAfter < 50 ? c.firstAfter : c.firstAfter - 50)).c_str());
    EXPECT_STREQ(hui_->Details.Name, rows_->Name[c.selectedAfter]);
  }
}

TEST_F(HistoryScreen, SmallEmptyAndShrinkingHistories) {
  startHistory();
  startHistoryScreen(20, 1);
  // Empty.
  EXPECT_FLOAT_EQ(rows_->RangeStart, 100.0f);
  EXPECT_FLOAT_EQ(rows_->RangeEnd, 0.0f);
  EXPECT_EQ(rows_->MaxSelection, 0u);
  EXPECT_EQ(rows_->SelectedIndex, 0u);
  EXPECT_EQ(rows_->Name[0][0], '\0');
  // Five entries: rows 0 to 4.
  changes(5);
  hcycle();
  hcycle();
  EXPECT_STREQ(rows_->Name[0], "A04");
  EXPECT_STREQ(rows_->Name[4], "A00");
  EXPECT_EQ(rows_->Name[5][0], '\0');
  EXPECT_EQ(rows_->MaxSelection, 4u);
  EXPECT_FLOAT_EQ(rows_->RangeStart, 0.0f);
  EXPECT_FLOAT_EQ(rows_->RangeEnd, 100.0f);
  // A SelectedIndex past the end empties the details.
  rows_->SelectedIndex = 9;
  hcycle();
  EXPECT_EQ(hui_->Details.Name[0], '\0');
  EXPECT_EQ(hui_->Details.Code, 0u);
  // A new entry with T = 0 is shown in row 0.
  changes(1);
  hcycle();
  hcycle();
  EXPECT_STREQ(rows_->Name[0], "A05");
  EXPECT_EQ(rows_->SelectedIndex, 5u) << "lowered to MaxSelection when the count changed";
  // Further down a page, then the history is cleared: T falls back, the page is drawn.
  changes(60);  // 50 set, 10 reset
  hcycle();
  hcycle();
  rows_->SelectedIndex = 18;
  hpress(&Rows::PageDown);
  hpress(&Rows::PageDown);
  ASSERT_EQ(firstIndex(66), 36);
  const std::string top = rows_->Name[0];
  ASSERT_NE(set_(&link_, "A55"), 0u);  // one more entry: the page keeps T, its rows move down
  zr_com_pump_all(100);
  hcycle();
  EXPECT_EQ(firstIndex(66), 36) << "the range is written again once the count is looked at";
  EXPECT_EQ(std::string(rows_->Name[1]), top);
  ASSERT_EQ(clear_(&history_link_), 0);
  for (int i = 0; i < 4; ++i) hcycle();
  EXPECT_EQ(rows_->Name[0][0], '\0');
  EXPECT_EQ(rows_->MaxSelection, 0u);
  EXPECT_EQ(rows_->SelectedIndex, 0u);
  EXPECT_FLOAT_EQ(rows_->RangeStart, 100.0f);
}

TEST_F(HistoryScreen, FieldsOfAnEntry) {
  startHistory();
  zr_clock_set_epoch(1767225600u);  // 2026-01-01 00:00:00
  zr_clock_set_us(1'234'000);
  changes(1);
  startHistoryScreen(20, 1, "%H:%M:%S.%L");
  EXPECT_EQ(rows_->Code[0], 100u);
  EXPECT_STREQ(rows_->Scope[0], "") << "a name without a dot";
  EXPECT_STREQ(rows_->Name[0], "A00");
  EXPECT_EQ(rows_->OldState[0], ksVIGIL_STATE_INACTIVE);
  EXPECT_EQ(rows_->NewState[0], ksVIGIL_STATE_ACTIVE);
  EXPECT_STREQ(rows_->Timestamp[0], "00:00:01.234");
  EXPECT_STREQ(hui_->Details.Timestamp, "00:00:01.234");
  EXPECT_EQ(hui_->Details.NewState, ksVIGIL_STATE_ACTIVE);
  // DataDescriptions and DataValues are the screen's own.
  std::strcpy(hui_->Details.DataDescriptions[0], "mine");
  rows_->SelectedIndex = 1;
  hcycle();
  rows_->SelectedIndex = 0;
  hcycle();
  EXPECT_STREQ(hui_->Details.DataDescriptions[0], "mine");
  EXPECT_EQ(hui_->Status, ksVIGIL_HISTORY_UI_STATUS_IDLE);
}

TEST_F(HistoryScreen, SetupLimitsAndAtMostFiftyRows) {
  const struct {
    UINT size;
    UINT kept;
  } sizes[] = {{0, 50}, {51, 50}, {1, 1}, {50, 50}};
  startHistory();
  changes(100);
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.size);
    startHistoryScreen(c.size, 1);
    EXPECT_EQ(hscreen_.UISetup.AlarmListSize, c.kept);
    hscreen_.Enable = 0;
    for (int i = 0; i < 10 && hscreen_.Internal[1] != 0; ++i) hcycle();
  }
  // AlarmListSize raised past 50 after creation: the next rendering writes 50 rows, and
  // nothing beyond the arrays (row 50 of Severity would be Code[0]).
  startHistoryScreen(20, 1);
  hscreen_.UISetup.AlarmListSize = 200;
  std::strcpy(hui_->Language, "de");  // a re-rendering of every row
  for (int i = 0; i < 4; ++i) hcycle();
  EXPECT_EQ(ascii(rows_->Message[49]), "Heiss A00");
  EXPECT_EQ(rows_->Code[0], 149u);
  EXPECT_EQ(rows_->OldState[0], ksVIGIL_STATE_ACTIVE);
  EXPECT_EQ(rows_->Timestamp[0][0] != '\0', true);
  EXPECT_EQ(rows_->SelectedIndex, 0u);
}

TEST_F(HistoryScreen, LanguageChangeRendersAfterTheJob) {
  startHistory();
  changes(3);
  startHistoryScreen();
  EXPECT_EQ(ascii(rows_->Message[0]), "Hot A02");
  std::strcpy(hui_->Language, "de");
  history_screen_(&hscreen_);  // posts the refresh job; nothing runs it yet
  history_screen_(&hscreen_);
  EXPECT_EQ(ascii(rows_->Message[0]), "Hot A02") << "no page while the job is under way";
  zr_com_pump_all(100);
  for (int i = 0; i < 3; ++i) hcycle();
  EXPECT_EQ(ascii(rows_->Message[0]), "Heiss A02");
  EXPECT_EQ(ascii(rows_->Message[2]), "Heiss A00");
  EXPECT_EQ(ascii(hui_->Details.Message), "Heiss A02");
  // New entries come in the new language.
  changes(1);
  hcycle();
  EXPECT_EQ(ascii(rows_->Message[0]), "Heiss A03");
}

TEST_F(HistoryScreen, PresenceOfUIConnectAndOfTheHistory) {
  // Without a history the screen waits.
  startCore();
  hscreen_.KsLink = &history_link_;
  hscreen_.UIConnect = hui_.get();
  hscreen_.Enable = 1;
  for (int i = 0; i < 3; ++i) hcycle();
  EXPECT_FALSE(hscreen_.Active);
  EXPECT_EQ(hscreen_.StatusID, ksVIGIL_INF_WAIT_CORE_FB);
  EXPECT_FALSE(hscreen_.Error);
  startHistory();
  changes(2);
  for (int i = 0; i < 4; ++i) hcycle();
  EXPECT_TRUE(hscreen_.Active);
  EXPECT_EQ(hscreen_.StatusID, 0);
  EXPECT_STREQ(rows_->Name[0], "A01");
  // UIConnect taken away: a warning, nothing rendered; back: cleared.
  hscreen_.UIConnect = nullptr;
  hcycle();
  EXPECT_EQ(hscreen_.StatusID, ksVIGIL_WRN_MISSING_UICONNECT);
  EXPECT_FALSE(hscreen_.Error);
  hscreen_.UIConnect = hui_.get();
  hcycle();
  EXPECT_EQ(hscreen_.StatusID, 0);
  // Enable falls: every row and the details emptied, the paging members kept.
  rows_->SelectedIndex = 1;
  hcycle();
  hscreen_.Enable = 0;
  for (int i = 0; i < 10 && hscreen_.Internal[1] != 0; ++i) hcycle();
  EXPECT_EQ(rows_->Name[0][0], '\0');
  EXPECT_EQ(rows_->Code[1], 0u);
  EXPECT_EQ(hui_->Details.Name[0], '\0');
  EXPECT_EQ(rows_->SelectedIndex, 1u);
  EXPECT_EQ(rows_->MaxSelection, 1u);
  EXPECT_FLOAT_EQ(rows_->RangeEnd, 100.0f);
}

TEST_F(HistoryScreen, NeverConnectedScreenStaysQuiet) {
  startHistory();
  changes(2);
  hconnect_ = false;
  startHistoryScreen();
  EXPECT_TRUE(hscreen_.Active);
  EXPECT_EQ(hscreen_.StatusID, 0);
  hscreen_.UIConnect = hui_.get();
  hcycle();
  hcycle();
  EXPECT_STREQ(rows_->Name[0], "A01");
}

// A cycle without any change writes nothing into UIConnect and allocates nothing.
TEST_F(HistoryScreen, AnUnchangedCycleWritesAndAllocatesNothing) {
  startHistory();
  changes(40);
  startHistoryScreen();
  hpress(&Rows::PageDown);
  hcycle();
  std::unique_ptr<KsVigilHistoryUIConnectType> before(new KsVigilHistoryUIConnectType(*hui_));
  const KsVigilHistoryUI_typ block = hscreen_;
  const uint32_t allocations = zrtest::alloc::count();
  const zr_heap_stats heap = zr_heap_get_stats();
  for (int i = 0; i < 5; ++i) history_screen_(&hscreen_);
  EXPECT_EQ(zrtest::alloc::count(), allocations);
  EXPECT_EQ(zr_heap_get_stats().allocs, heap.allocs);
  EXPECT_EQ(std::memcmp(before.get(), hui_.get(), sizeof *hui_), 0);
  EXPECT_EQ(std::memcmp(&block, &hscreen_, sizeof block), 0);
}

// After cycles in which nothing changed, each kind of change shows in the first cycle
// after it: a new entry (its range in the cycle after), a paging button, a selection
// moved by the application; the history cleared and the language in the cycle after
// their background work, counted in cycles.
TEST_F(HistoryScreen, ChangesAfterUnchangedCyclesShowInTheNextCycle) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<void()> shown;
  };
  const Case cases[] = {
      {"new entry", [this] { changes(1); },
       [this] {
         EXPECT_STREQ(rows_->Name[0], "A30");
         EXPECT_STREQ(rows_->Name[1], "A29");
         hcycle();
         EXPECT_FLOAT_EQ(rows_->RangeStart, 35.483871f) << "31 entries, 20 rows: the range follows the rows";
       }},
      {"cleared", [this] { ASSERT_EQ(clear_(&history_link_), 0); },
       [this] {
         int cycles = 1;
         for (; cycles < 6 && rows_->Name[0][0] != '\0'; ++cycles) hcycle();
         EXPECT_EQ(cycles, 2) << "the clearing is the history block's command, carried out in its next cycle";
         hcycle();
         EXPECT_FLOAT_EQ(rows_->RangeStart, 100.0f);
         EXPECT_EQ(rows_->MaxSelection, 0u);
       }},
      {"step down", [this] { rows_->StepDown = 1; },
       [this] {
         EXPECT_EQ(rows_->SelectedIndex, 1u);
         EXPECT_STREQ(hui_->Details.Name, "A28");
         EXPECT_FALSE(rows_->StepDown);
       }},
      {"page down twice",
       [this] {
         rows_->SelectedIndex = 18;
         rows_->PageDown = 1;
       },
       [this] {
         EXPECT_STREQ(rows_->Name[0], "A19") << "the page ends with the history";
         EXPECT_FLOAT_EQ(rows_->RangeEnd, 66.666664f);
       }},
      {"selected", [this] { rows_->SelectedIndex = 4; }, [this] { EXPECT_STREQ(hui_->Details.Name, "A25"); }},
      {"language", [this] { std::strcpy(hui_->Language, "de"); },
       [this] {
         int cycles = 1;
         for (; cycles < 6 && ascii(rows_->Message[0]) != "Heiss A29"; ++cycles) hcycle();
         EXPECT_EQ(cycles, 3) << "the job is posted, runs in the background, then the page is drawn";
         EXPECT_EQ(ascii(hui_->Details.Message), "Heiss A29");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    core_block_ = KsVigilCore_typ{};
    screen_block_ = KsVigilListUI_typ{};
    history_ = KsVigilHistory_typ{};
    hscreen_ = KsVigilHistoryUI_typ{};
    made_ = 0;
    SetUp();
    startHistory();
    changes(30);
    startHistoryScreen(20, 1);
    ASSERT_STREQ(rows_->Name[0], "A29");
    for (int i = 0; i < 3; ++i) hcycle();
    c.change();
    hcycle();
    c.shown();
  }
}

}  // namespace
}  // namespace vigilscreens
