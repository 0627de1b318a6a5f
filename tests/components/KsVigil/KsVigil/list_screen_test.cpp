// The alarm-list screen KsVigilListUI through the loaded module, cycle by cycle beside
// a core block: its first page, the paging and selection table, the acknowledge
// commands with their statuses, the language, the presence of UIConnect and of the
// core, the setup's limits, the tear-down, a cycle without changes, and changes that
// follow unchanged cycles.
#include <cstring>
#include <functional>
#include <vector>
#include "alloc_fault.hpp"
#include "screen_fixture.hpp"
#include "zr/sim/heap.h"

namespace vigilscreens {
namespace {

using List = KsVigilListUIAlarmListType;
using Screen = ScreenModule;

TEST_F(Screen, FirstPagePagingAndAcknowledgement) {
  startCore();
  setAlarms(0, 40);
  startScreen(20, 1);
  ASSERT_TRUE(screen_block_.Active) << std::hex << screen_block_.StatusID;
  EXPECT_EQ(screen_block_.StatusID, 0);
  EXPECT_FLOAT_EQ(list_->RangeStart, 50.0f);
  EXPECT_FLOAT_EQ(list_->RangeEnd, 100.0f);
  EXPECT_EQ(list_->MaxSelection, 19u);
  EXPECT_EQ(list_->SelectedIndex, 0u);
  // The first fill reverses the core's newest-first order.
  EXPECT_STREQ(list_->Name[0], "A00");
  EXPECT_STREQ(list_->Name[19], "A19");
  EXPECT_EQ(list_->Name[20][0], '\0') << "rows past AlarmListSize are not written";
  EXPECT_EQ(ascii(list_->Message[0]), "Hot A00") << "the rows of the first fill are rendered";
  EXPECT_EQ(list_->Code[3], 103u);
  EXPECT_TRUE(list_->StateActive[0]);
  EXPECT_FALSE(list_->StateAcknowledged[0]);
  EXPECT_NE(list_->InstanceID[0], 0u);
  EXPECT_STREQ(ui_->Details.Name, "A00");

  press(&List::PageDown);
  EXPECT_EQ(list_->SelectedIndex, 18u);
  EXPECT_STREQ(list_->Name[0], "A00");
  press(&List::PageDown);
  EXPECT_EQ(list_->SelectedIndex, 18u);
  EXPECT_STREQ(list_->Name[0], "A18") << "scrolled by 18";
  EXPECT_STREQ(ui_->Details.Name, "A36");

  ui_->Acknowledge = 1;
  cycle();
  EXPECT_FALSE(ui_->Acknowledge);
  cycle();
  EXPECT_TRUE(list_->StateAcknowledged[18]);
  EXPECT_TRUE(ui_->Details.StateAcknowledged);
  EXPECT_EQ(ui_->Status, ksVIGIL_LIST_UI_STATUS_IDLE);
  EXPECT_EQ(screen_block_.StatusID, 0);

  list_->SelectedIndex = 30;  // entry 48 of 40
  cycle();
  EXPECT_EQ(ui_->Details.Name[0], '\0') << "details of no entry";
  ui_->Acknowledge = 1;
  cycle();
  EXPECT_EQ(screen_block_.StatusID, ksVIGIL_ERR_ALARM_NOT_SELECTED);
  EXPECT_TRUE(screen_block_.Error);
  EXPECT_EQ(ui_->Status, ksVIGIL_LIST_UI_STATUS_ERROR);
  screen_block_.ErrorReset = 1;
  cycle();
  EXPECT_EQ(screen_block_.StatusID, 0);
  EXPECT_EQ(ui_->Status, ksVIGIL_LIST_UI_STATUS_IDLE);
}

// Each button at the start, in the middle and at the end of 40 entries (20 rows, scroll
// window 1, so the page step and the lower scroll row are 18), several at once, short
// and empty lists.
TEST_F(Screen, PagingTable) {
  using Button = BOOL List::*;
  struct Case {
    const char* what;
    int entries;
    std::vector<std::vector<Button>> before;  // cycles of buttons that lead to the start state
    std::vector<Button> buttons;              // pressed in one cycle
    UINT selected;
    int top;  // list index shown in row 0 (-1: no rows)
    float rangeStart, rangeEnd;
    UINT maxSelection;
  } cases[] = {
      {"PageDown at the start", 40, {}, {&List::PageDown}, 18, 0, 50.0f, 100.0f, 19},
      {"PageDown on the lower scroll row", 40, {{&List::PageDown}}, {&List::PageDown}, 18, 18, 5.0f, 55.0f, 19},
      {"PageDown to the end", 40, {{&List::PageDown}, {&List::PageDown}}, {&List::PageDown}, 18, 20, 0.0f, 50.0f,
       19},
      {"PageDown at the end moves one row", 40, {{&List::PageDown}, {&List::PageDown}, {&List::PageDown}},
       {&List::PageDown}, 19, 20, 0.0f, 50.0f, 19},
      {"PageDown on the last row", 40,
       {{&List::PageDown}, {&List::PageDown}, {&List::PageDown}, {&List::PageDown}}, {&List::PageDown}, 19, 20,
       0.0f, 50.0f, 19},
      {"PageUp on row 18 selects the scroll window", 40, {{&List::PageDown}}, {&List::PageUp}, 1, 0, 50.0f, 100.0f,
       19},
      {"PageUp on row 1 scrolls back", 40, {{&List::PageDown}, {&List::PageDown}, {&List::PageDown}, {&List::PageUp}},
       {&List::PageUp}, 1, 2, 45.0f, 95.0f, 19},
      {"PageUp at the start selects row 0", 40, {{&List::StepDown}}, {&List::PageUp}, 0, 0, 50.0f, 100.0f, 19},
      {"StepDown on row 18 scrolls by one", 40, {{&List::PageDown}}, {&List::StepDown}, 18, 1, 47.5f, 97.5f, 19},
      {"StepUp on row 1 scrolls back by one", 40, {{&List::PageDown}, {&List::StepDown}, {&List::PageUp}},
       {&List::StepUp}, 1, 0, 50.0f, 100.0f, 19},
      {"StepUp at the start selects row 0", 40, {{&List::StepDown}}, {&List::StepUp}, 0, 0, 50.0f, 100.0f, 19},
      {"several buttons: scrolls add up, the last target wins", 40, {{&List::PageDown}},
       {&List::PageDown, &List::StepDown}, 18, 19, 2.5f, 52.5f, 19},
      {"a list no longer than the page", 5, {}, {&List::PageDown}, 4, 0, 0.0f, 100.0f, 4},
      {"an empty list", 0, {}, {&List::StepDown}, 0, -1, 100.0f, 0.0f, 0},
  };
  startCore();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen_block_.Enable = 0;
    for (int i = 0; i < 6 && screen_block_.Internal[1] != 0; ++i) cycle();
    for (int i = 0; i < kDefined; ++i) {
      reset_(&link_, alarmName(i).c_str());
      acknowledge_(&link_, alarmName(i).c_str());
    }
    cycle();
    *ui_ = KsVigilListUIConnectType{};
    setAlarms(0, c.entries);
    startScreen(20, 1);
    for (const std::vector<Button>& step : c.before) {
      for (Button b : step) list_->*b = 1;
      cycle();
    }
    for (Button b : c.buttons) list_->*b = 1;
    cycle();
    EXPECT_FALSE(list_->PageUp || list_->PageDown || list_->StepUp || list_->StepDown);
    EXPECT_EQ(list_->SelectedIndex, c.selected);
    EXPECT_EQ(list_->MaxSelection, c.maxSelection);
    EXPECT_FLOAT_EQ(list_->RangeStart, c.rangeStart);
    EXPECT_FLOAT_EQ(list_->RangeEnd, c.rangeEnd);
    if (c.top >= 0) EXPECT_EQ(list_->Name[0], alarmName(c.top));
    else
      for (int r = 0; r < 20; ++r) EXPECT_EQ(list_->Name[r][0], '\0') << r;
  }
}

// Entries removed until the page lies past the end: it moves back at once and is
// rendered; a button of that cycle is handled in the next one.
TEST_F(Screen, ShrinkingListPullsThePageBack) {
  startCore();
  setAlarms(0, 40);
  startScreen(20, 1);
  for (int i = 0; i < 3; ++i) press(&List::PageDown);
  ASSERT_STREQ(list_->Name[0], "A20");
  list_->SelectedIndex = 19;
  for (int i = 30; i < 40; ++i) finish(i);
  cycle();  // the changes reach the list
  cycle();  // the list changed: rendered at once
  list_->StepUp = 1;
  cycle();  // the entry count changed: page pulled back, the button waits
  EXPECT_STREQ(list_->Name[0], "A10");
  EXPECT_FLOAT_EQ(list_->RangeStart, 0.0f);
  EXPECT_FLOAT_EQ(list_->RangeEnd, 200.0f / 3.0f);
  EXPECT_EQ(list_->SelectedIndex, 19u);
  EXPECT_TRUE(list_->StepUp);
  cycle();
  EXPECT_FALSE(list_->StepUp);
  EXPECT_EQ(list_->SelectedIndex, 18u);
}

TEST_F(Screen, AcknowledgeCommands) {
  startCore();
  setAlarms(0, 5);
  startScreen();
  const UDINT id3 = list_->InstanceID[3];
  // All three in one cycle: carried out in order, the last one's outcome shown.
  ui_->Acknowledge = 1;   // row 0
  ui_->AcknowledgeID = 0xFFFFFFu;  // no such alarm in the list
  ui_->AcknowledgeAll = 1;
  cycle();
  cycle();
  EXPECT_EQ(ui_->AcknowledgeID, 0u);
  EXPECT_FALSE(ui_->Acknowledge || ui_->AcknowledgeAll);
  EXPECT_EQ(screen_block_.StatusID, 0);
  EXPECT_EQ(ui_->Status, ksVIGIL_LIST_UI_STATUS_IDLE);
  for (int r = 0; r < 5; ++r) EXPECT_TRUE(list_->StateAcknowledged[r]) << r;

  setAlarms(5, 6);  // a new one on top, not acknowledged
  cycle();
  ui_->AcknowledgeID = 0xFFFFFFu;
  cycle();
  EXPECT_EQ(screen_block_.StatusID, ksVIGIL_ERR_ALARM_NOT_ACTIVE);
  EXPECT_EQ(ui_->Status, ksVIGIL_LIST_UI_STATUS_ERROR);
  ui_->AcknowledgeID = list_->InstanceID[0];
  cycle();
  cycle();
  EXPECT_EQ(screen_block_.StatusID, 0);
  EXPECT_TRUE(list_->StateAcknowledged[0]);
  EXPECT_EQ(list_->InstanceID[4], id3) << "the new row moved the others down";

  // Without a core: nothing acknowledged, Status 99, the block keeps its status.
  setAlarms(6, 7);
  cycle();
  const UDINT id6 = list_->InstanceID[0];
  withdrawCoreService();
  EXPECT_EQ(screen_block_.StatusID, ksVIGIL_INF_WAIT_CORE_FB);
  ui_->AcknowledgeID = id6;
  cycle();
  EXPECT_EQ(ui_->Status, ksVIGIL_LIST_UI_STATUS_ERROR);
  EXPECT_EQ(screen_block_.StatusID, ksVIGIL_INF_WAIT_CORE_FB);
  EXPECT_FALSE(screen_block_.Error);
  restoreCoreService();
  cycle();
  EXPECT_EQ(list_->InstanceID[0], id6);
  EXPECT_FALSE(list_->StateAcknowledged[0]) << "nothing was acknowledged";
}

TEST_F(Screen, LanguageChangeRendersAfterTheJob) {
  startCore();
  setAlarms(0, 3);
  startScreen();
  ASSERT_EQ(ascii(list_->Message[0]), "Hot A00");
  std::strcpy(ui_->Language, "de");
  screen_(&screen_block_);  // posts the job; the page stays as it is
  EXPECT_EQ(ascii(list_->Message[0]), "Hot A00");
  zr_com_pump_all(100);
  cycle();
  EXPECT_EQ(ascii(list_->Message[0]), "Heiss A00");
  EXPECT_EQ(ascii(ui_->Details.Message), "Heiss A00");
  setAlarms(3, 4);
  cycle();
  EXPECT_EQ(ascii(list_->Message[0]), "Heiss A03") << "a new alarm in the screen's language";
  // A change while the job is queued waits for it, then has a job of its own.
  std::strcpy(ui_->Language, "en");
  screen_(&screen_block_);  // the job is queued, the texts English
  std::strcpy(ui_->Language, "de");
  screen_(&screen_block_);  // the job is still queued: the change waits
  zr_com_pump_all(100);     // the job renders English
  cycle();                  // the page shows it; the waiting change posts its job
  EXPECT_EQ(ascii(list_->Message[0]), "Hot A03");
  cycle();
  EXPECT_EQ(ascii(list_->Message[0]), "Heiss A03") << "then the waiting change";
}

// A message that does not fit is cut before a character that would not fit whole, and
// an invalid sequence becomes U+FFFD; both fields end inside.
TEST_F(Screen, TextsAreCutSafely) {
  startCore();
  ASSERT_NE(set_(&link_, "Long"), 0u);
  zr_com_pump_all(100);
  startScreen();
  ASSERT_STREQ(list_->Name[0], "Long");
  for (const UINT* m : {list_->Message[0], ui_->Details.Message}) {
    EXPECT_EQ(m[253], 'x');
    EXPECT_EQ(m[254], 0u) << "the pair is left out whole";
    EXPECT_EQ(m[255], 0u);
  }
  const UINT* info = list_->AdditionalInformation1[0];
  EXPECT_EQ(info[0], 'a');
  EXPECT_EQ(info[1], 'b');
  EXPECT_EQ(info[2], 0xFFFDu);
  EXPECT_EQ(info[3], 0u);
}

TEST_F(Screen, SetupLimitsAndTheDefaultPattern) {
  struct Case {
    UINT given, kept;
  } cases[] = {{0, 50}, {51, 50}, {1, 1}, {50, 50}};
  startCore();
  setAlarms(0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    screen_block_.Enable = 0;
    for (int i = 0; i < 6 && screen_block_.Internal[1] != 0; ++i) cycle();
    startScreen(c.given, 0);
    EXPECT_EQ(screen_block_.UISetup.AlarmListSize, c.kept);
    // The default pattern "%Y-%m-%d %H:%M:%S:%L".
    const char* t = list_->Timestamp[0];
    EXPECT_EQ(std::strlen(t), 23u) << t;
    EXPECT_EQ(t[4], '-');
    EXPECT_EQ(t[19], ':');
  }
  screen_block_.Enable = 0;
  for (int i = 0; i < 6 && screen_block_.Internal[1] != 0; ++i) cycle();
  startScreen(20, 1, "%H");
  EXPECT_EQ(std::strlen(list_->Timestamp[0]), 2u);
}

TEST_F(Screen, UIConnectAndCorePresence) {
  startCore();
  setAlarms(0, 2);
  connect_ = false;
  startScreen();
  EXPECT_TRUE(screen_block_.Active);
  EXPECT_EQ(screen_block_.StatusID, 0) << "never connected: nothing reported";
  screen_block_.UIConnect = ui_.get();
  cycle();
  EXPECT_STREQ(list_->Name[0], "A00");
  screen_block_.UIConnect = nullptr;
  cycle();
  EXPECT_EQ(screen_block_.StatusID, ksVIGIL_WRN_MISSING_UICONNECT);
  EXPECT_FALSE(screen_block_.Error);
  screen_block_.UIConnect = ui_.get();
  cycle();
  EXPECT_EQ(screen_block_.StatusID, 0);
  // The core goes: information once, the screen stays active; it comes back: cleared.
  withdrawCoreService();
  EXPECT_EQ(screen_block_.StatusID, ksVIGIL_INF_WAIT_CORE_FB);
  EXPECT_TRUE(screen_block_.Active);
  restoreCoreService();
  EXPECT_EQ(screen_block_.StatusID, 0);
  EXPECT_EQ(list_->Name[2][0], '\0') << "filled again without copies";
}

// The core stops while the screen runs on its registry: the core reaches idle, the
// screen learns that its core has gone (empty rows, waiting status), calls into the
// link find no core, and the core started again on the same link comes up and the
// screen follows it.
TEST_F(Screen, TheCoreStopsAndStartsAgainBesideARunningScreen) {
  startCore();
  setAlarms(0, 3);
  startScreen();
  ASSERT_STREQ(list_->Name[0], "A00");
  core_block_.Enable = 0;
  for (int i = 0; i < 10 && core_block_.Internal[1] != 0; ++i) cycle();
  EXPECT_EQ(core_block_.Internal[1], 0u);
  EXPECT_FALSE(core_block_.Active);
  EXPECT_EQ(core_block_.StatusID, 0);
  cycle();
  EXPECT_TRUE(screen_block_.Active);
  EXPECT_EQ(screen_block_.StatusID, ksVIGIL_INF_WAIT_CORE_FB);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(list_->Name[r][0], '\0') << r;
  EXPECT_EQ(set_(&link_, "A00"), 0u);
  EXPECT_EQ(reset_(&link_, "A00"), -1);  // no core
  EXPECT_EQ(acknowledge_(&link_, "A00"), -1);

  core_block_.Enable = 1;
  for (int i = 0; i < 8 && !core_block_.Active; ++i) cycle();
  ASSERT_TRUE(core_block_.Active) << std::hex << core_block_.StatusID;
  EXPECT_EQ(core_block_.StatusID, 0);
  setAlarms(5, 6);
  for (int i = 0; i < 4; ++i) cycle();
  EXPECT_EQ(screen_block_.StatusID, 0);
  EXPECT_STREQ(list_->Name[0], "A05");
}

TEST_F(Screen, TearDownEmptiesRowsAndDetailsOnly) {
  startCore();
  setAlarms(0, 30);
  startScreen();
  press(&List::PageDown);
  press(&List::PageDown);
  const UINT selected = list_->SelectedIndex;
  const float start = list_->RangeStart;
  std::strcpy(ui_->Language, "en");
  screen_block_.Enable = 0;
  for (int i = 0; i < 6 && screen_block_.Internal[1] != 0; ++i) cycle();
  EXPECT_FALSE(screen_block_.Active);
  for (int r = 0; r < 50; ++r) {
    EXPECT_EQ(list_->Name[r][0], '\0') << r;
    EXPECT_EQ(list_->InstanceID[r], 0u) << r;
  }
  EXPECT_EQ(ui_->Details.Name[0], '\0');
  EXPECT_EQ(list_->SelectedIndex, selected);
  EXPECT_FLOAT_EQ(list_->RangeStart, start);
  EXPECT_STREQ(ui_->Language, "en");
}

// A cycle without any change writes nothing into UIConnect and allocates nothing.
TEST_F(Screen, AnUnchangedCycleWritesAndAllocatesNothing) {
  startCore();
  setAlarms(0, 40);
  startScreen();
  press(&List::PageDown);
  cycle();
  std::unique_ptr<KsVigilListUIConnectType> before(new KsVigilListUIConnectType(*ui_));
  const KsVigilListUI_typ block = screen_block_;
  const uint32_t allocations = zrtest::alloc::count();
  const zr_heap_stats heap = zr_heap_get_stats();
  for (int i = 0; i < 5; ++i) screen_(&screen_block_);
  EXPECT_EQ(zrtest::alloc::count(), allocations);
  EXPECT_EQ(zr_heap_get_stats().allocs, heap.allocs);
  EXPECT_EQ(std::memcmp(before.get(), ui_.get(), sizeof *ui_), 0);
  EXPECT_EQ(std::memcmp(&block, &screen_block_, sizeof block), 0);
}

// After cycles in which nothing changed, each kind of change shows in the first cycle
// after it: an alarm raised, acknowledged or finished elsewhere, a paging button, a
// selection moved by the application, a command, and the language (after its job).
TEST_F(Screen, ChangesAfterUnchangedCyclesShowInTheNextCycle) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<void()> shown;
  };
  const Case cases[] = {
      {"raised", [this] { setAlarms(30, 31); },
       [this] {
         EXPECT_STREQ(list_->Name[0], "A30");
         cycle();
         EXPECT_FLOAT_EQ(list_->RangeStart, 35.483871f) << "31 entries, 20 rows: the range follows the rows";
       }},
      {"acknowledged", [this] { acknowledge_(&link_, "A02"); zr_com_pump_all(100); },
       [this] {
         EXPECT_STREQ(list_->Name[2], "A02");
         EXPECT_TRUE(list_->StateAcknowledged[2]);
         EXPECT_FALSE(list_->StateAcknowledged[1]);
       }},
      {"finished", [this] { finish(0); zr_com_pump_all(100); },
       [this] { EXPECT_STREQ(list_->Name[0], "A01"); }},
      {"reset", [this] { reset_(&link_, "A01"); zr_com_pump_all(100); },
       [this] { EXPECT_FALSE(list_->StateActive[1]); }},
      {"step down", [this] { list_->StepDown = 1; },
       [this] {
         EXPECT_EQ(list_->SelectedIndex, 1u);
         EXPECT_STREQ(ui_->Details.Name, "A01");
         EXPECT_FALSE(list_->StepDown);
       }},
      {"page down twice", [this] { list_->SelectedIndex = 18; list_->PageDown = 1; },
       [this] {
         EXPECT_STREQ(list_->Name[0], "A10") << "the page ends with the list";
         EXPECT_FLOAT_EQ(list_->RangeEnd, 66.666664f);
       }},
      {"selected", [this] { list_->SelectedIndex = 4; },
       [this] { EXPECT_STREQ(ui_->Details.Name, "A04"); }},
      {"acknowledge all", [this] { ui_->AcknowledgeAll = 1; },
       [this] {
         EXPECT_FALSE(ui_->AcknowledgeAll);
         EXPECT_EQ(ui_->Status, ksVIGIL_LIST_UI_STATUS_IDLE);
         cycle();
         EXPECT_TRUE(list_->StateAcknowledged[0]) << "its changes in the cycle after";
       }},
      {"acknowledge by id of none", [this] { ui_->AcknowledgeID = 0x7FFFFFFF; },
       [this] { EXPECT_EQ(screen_block_.StatusID, ksVIGIL_ERR_ALARM_NOT_ACTIVE); }},
      {"language", [this] { std::strcpy(ui_->Language, "de"); },
       [this] {
         EXPECT_EQ(ascii(list_->Message[0]), "Hot A00") << "the job runs after the cycle";
         cycle();
         EXPECT_EQ(ascii(list_->Message[0]), "Heiss A00");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    core_block_ = KsVigilCore_typ{};
    screen_block_ = KsVigilListUI_typ{};
    SetUp();
    startCore();
    setAlarms(0, 30);
    startScreen(20, 1);
    ASSERT_STREQ(list_->Name[0], "A00");
    for (int i = 0; i < 3; ++i) cycle();
    c.change();
    cycle();
    c.shown();
  }
}

}  // namespace
}  // namespace vigilscreens
