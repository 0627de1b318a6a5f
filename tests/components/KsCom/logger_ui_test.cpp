// KsComLoggerUI through the loaded library: paging of the ring onto the screen, the
// search filter's states, new events while scrolled, Clear, the setup's limits, the
// block's errors, the orderly end (faceplate, own registry, screen zeroed) and the end
// while posted work has not run yet.
#include <atomic>
#include <thread>
#include "kest/Status.hpp"
#include "logger_screen.hpp"

namespace kscomtest {
namespace {

using LoggerUI = LoggerScreen;

TEST_F(LoggerUI, PagesFiftyEntriesNewestFirst) {
  inst_->BufferSize = 0;  // 100 entries
  start();
  logMany(50);
  cycle();
  EXPECT_EQ(inst_->Info.CurrentBufferEntries, 50);
  EXPECT_FLOAT_EQ(ui_->List.RangeStart, 60.0f);
  EXPECT_FLOAT_EQ(ui_->List.RangeEnd, 100.0f);
  EXPECT_EQ(shownCodes(), down(50, 31));
  EXPECT_STREQ(ui_->List.Message[0], "event 50");
  EXPECT_STREQ(ui_->List.Component[0], "Line1");
  EXPECT_EQ(ui_->List.Severity[0], ksCOM_SEV_INFORMATIONAL);
  EXPECT_EQ(ui_->List.Facility[0], ksCOM_FAC_KEST_CORE);

  ui_->List.PageDown = 1;
  cycle();
  EXPECT_FALSE(ui_->List.PageDown);
  EXPECT_FLOAT_EQ(ui_->List.RangeStart, 20.0f);
  EXPECT_FLOAT_EQ(ui_->List.RangeEnd, 60.0f);
  EXPECT_EQ(shownCodes(), down(30, 11));  // position 20

  ui_->List.PageDown = 1;
  cycle();
  EXPECT_FLOAT_EQ(ui_->List.RangeStart, 0.0f);
  EXPECT_FLOAT_EQ(ui_->List.RangeEnd, 40.0f);
  EXPECT_EQ(shownCodes(), down(20, 1));  // position 30: the oldest 20

  ui_->List.PageDown = 1;  // at the end: nothing moves
  cycle();
  EXPECT_FLOAT_EQ(ui_->List.RangeEnd, 40.0f);
  EXPECT_EQ(shownCodes(), down(20, 1));

  ui_->List.StepUp = 1;
  cycle();
  EXPECT_EQ(shownCodes(), down(21, 2));
  ui_->List.PageUp = 1;
  cycle();
  EXPECT_EQ(shownCodes(), down(41, 22));
  ui_->List.PageUp = 1;  // clamped at the top
  cycle();
  EXPECT_EQ(shownCodes(), down(50, 31));
  EXPECT_FLOAT_EQ(ui_->List.RangeEnd, 100.0f);
}

TEST_F(LoggerUI, EntryTimeIsThePostTime) {
  zr_clock_set_epoch(1700000000u);
  start();
  zr_clock_advance_us(5250000);  // 5.25 s after boot the event is posted
  logEvent(statusOf(3, 7), line1_.get(), "late");
  zr_clock_advance_us(3000000);  // delivered and shown 3 s later
  zr_com_pump_all(20);
  cycle();
  const uint64_t postedUs = zr_clock_now_us() - 3000000;
  EXPECT_EQ(ui_->List.Time[0].DateTime, 1700000000u + postedUs / 1000000);
  EXPECT_EQ(ui_->List.Time[0].Microseconds, (postedUs % 1000000) / 1000 * 1000);
}

TEST_F(LoggerUI, SearchFilterShowsOnlyErrorsAndWarnings) {
  start();
  for (int i = 1; i <= 40; ++i) logEvent(statusOf(static_cast<uint32_t>(i % 4), static_cast<uint32_t>(i)), line1_.get(), "e");
  zr_com_pump_all(20);
  cycle();
  std::strcpy(ui_->SearchFilter, "Severity=ERROR,Severity=WARNING");
  call();  // the parse is posted
  EXPECT_EQ(ui_->Status, ksCOM_LOGGERUI_REFRESH);
  zr_com_pump_all(20);
  cycle();
  cycle();
  EXPECT_EQ(ui_->Status, ksCOM_LOGGERUI_IDLE);
  std::vector<int> expected;
  for (int i = 40; i >= 1 && expected.size() < 20; --i)
    if (i % 4 >= 2) expected.push_back(i);
  EXPECT_EQ(shownCodes(), expected);
  for (int r = 0; r < 20; ++r) EXPECT_GE(ui_->List.Severity[r], ksCOM_SEV_WARNING) << r;
  EXPECT_FALSE(inst_->Error);
}

TEST_F(LoggerUI, WrongSearchFilterEmptiesTheListUntilReset) {
  start();
  logMany(10);
  cycle();
  std::strcpy(ui_->SearchFilter, "Speed=1");
  for (int i = 0; i < 3; ++i) cycle();
  EXPECT_EQ(ui_->Status, ksCOM_LOGGERUI_ERROR);
  EXPECT_TRUE(shownCodes().empty());
  EXPECT_FALSE(inst_->Error);  // not a block error
  EXPECT_EQ(inst_->StatusID, 0);
  logMany(1, 11);
  cycle();
  EXPECT_TRUE(shownCodes().empty()) << "no paging while the search filter is wrong";

  inst_->ErrorReset = 1;  // paging resumes with what the failed parse left: nothing
  cycle();
  cycle();
  EXPECT_EQ(ui_->Status, ksCOM_LOGGERUI_ERROR);
  logMany(1, 12);
  cycle();
  // The parse's own report (ksCOM_ERR_WRONG_FILTER_STRING, code 263) is a log event like any other.
  EXPECT_EQ(shownCodes(), (std::vector<int>{12, 11, 263, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_STREQ(ui_->List.Message[2], "tag name not valid");
  EXPECT_STREQ(ui_->List.Component[2], "KsComLoggerUI");

  std::strcpy(ui_->SearchFilter, "ErrorNumber=3-5");
  for (int i = 0; i < 3; ++i) cycle();
  EXPECT_EQ(ui_->Status, ksCOM_LOGGERUI_IDLE);
  EXPECT_EQ(shownCodes(), down(5, 3));
}

TEST_F(LoggerUI, NewEntryOnTopOrKeptWhileScrolled) {
  start();
  logMany(30);
  cycle();
  EXPECT_EQ(shownCodes(), down(30, 11));
  logMany(1, 31);
  cycle();
  EXPECT_EQ(shownCodes(), down(31, 12)) << "the new entry shows at the top";

  ui_->List.StepDown = 1;
  cycle();
  EXPECT_EQ(shownCodes(), down(30, 11));
  logMany(2, 32);
  cycle();
  EXPECT_EQ(shownCodes(), down(30, 11)) << "scrolled: the same entries stay";
  EXPECT_FLOAT_EQ(ui_->List.RangeEnd, 30.0f * 100.0f / 33.0f);
}

TEST_F(LoggerUI, ClearEmptiesRingAndListOncePerEdge) {
  start();
  logMany(5);
  cycle();
  inst_->Clear = 1;
  cycle();
  EXPECT_TRUE(shownCodes().empty());
  cycle();
  EXPECT_EQ(inst_->Info.CurrentBufferEntries, 0);
  logMany(2, 6);
  cycle();  // Clear held: no second clear
  EXPECT_EQ(shownCodes(), down(7, 6));
  inst_->Clear = 0;
  cycle();
  ui_->Clear = 1;  // the screen's Clear works the same way
  cycle();
  EXPECT_TRUE(shownCodes().empty());
  cycle();
  EXPECT_EQ(inst_->Info.CurrentBufferEntries, 0);
  EXPECT_FLOAT_EQ(ui_->List.RangeStart, 0.0f);
  EXPECT_FLOAT_EQ(ui_->List.RangeEnd, 100.0f);
}

struct SetupCase {
  UINT listSize;
  USINT window;
  std::vector<int> afterPageDown;  // 40 entries, codes shown after one PageDown
};

class LoggerSetup : public LoggerScreen, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(LoggerSetup, PageSizeAndWindowAreBounded) {
  inst_->UISetup.LoggerListSize = GetParam().listSize;
  inst_->UISetup.LoggerScrollWindow = GetParam().window;
  start();
  logMany(40);
  cycle();
  ui_->List.PageDown = 1;
  cycle();
  EXPECT_EQ(shownCodes(), GetParam().afterPageDown);
}

INSTANTIATE_TEST_SUITE_P(Table, LoggerSetup,
                         ::testing::Values(SetupCase{20, 0, down(20, 1)},    // a page of 20
                                           SetupCase{30, 0, down(20, 1)},    // 30 gives 20
                                           SetupCase{20, 25, down(39, 20)},  // window 19: one row
                                           SetupCase{10, 5, down(35, 26)},   // moves by 5
                                           SetupCase{0, 0, {}}));            // no rows

struct RingCase {
  UINT bufferSize;
  int events;
  std::vector<int> shown;
};

class LoggerRing : public LoggerScreen, public ::testing::WithParamInterface<RingCase> {};

TEST_P(LoggerRing, KeepsTheNewestEntries) {
  inst_->BufferSize = GetParam().bufferSize;
  start();
  logMany(GetParam().events);
  cycle();
  EXPECT_EQ(inst_->Info.CurrentBufferEntries, GetParam().shown.size());
  EXPECT_EQ(shownCodes(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, LoggerRing,
                         ::testing::Values(RingCase{3, 5, {5, 4, 3}}, RingCase{3, 3, {3, 2, 1}},
                                           RingCase{1, 2, {2}}, RingCase{3, 7, {7, 6, 5}},
                                           RingCase{0, 5, {5, 4, 3, 2, 1}}));

TEST_F(LoggerUI, BlockErrors) {
  inst_->UIConnect = nullptr;
  inst_->Enable = 1;
  cycle();
  EXPECT_TRUE(inst_->Error);
  EXPECT_EQ(inst_->StatusID, ksCOM_ERR_MISSING_UICONNECT);
  EXPECT_EQ(inst_->Info.Diag.StatusID.Facility, ksCOM_FAC_KEST_CORE);
  EXPECT_EQ(inst_->Info.Diag.StatusID.Code, 0x105);
  EXPECT_EQ(inst_->Info.Diag.StatusID.Severity, ksCOM_SEV_ERROR);
  EXPECT_EQ(inst_->Internal[0], 0u);

  inst_->UIConnect = ui_.get();
  KsComIdentType bad = link_;
  bad.Internal[1] ^= 1;
  inst_->KsLink = &bad;
  cycle();
  EXPECT_EQ(inst_->StatusID, ksCOM_ERR_KSLINK_CORRUPT);

  inst_->KsLink = &link_;
  cycle();
  cycle();
  EXPECT_TRUE(inst_->Active);
  EXPECT_FALSE(inst_->Error);

  KsComIdentType other = link_;  // another link variable: refused, the logger goes on
  inst_->KsLink = &other;
  logMany(2);
  cycle();
  EXPECT_TRUE(inst_->Error);
  EXPECT_EQ(inst_->StatusID, ksCOM_ERR_KSLINK_CHANGED);
  EXPECT_TRUE(inst_->Active);
  EXPECT_EQ(shownCodes(), down(2, 1));
}

// A sound link to a registry that is gone starts nothing (no logger, no faceplate, no
// registry of its own below the main registry) instead of logging the whole tree.
TEST_F(LoggerUI, LinkToARegistryThatIsGoneStartsNothing) {
  Tavik::Pointer<kest::IRegistry> gone = makeRegistry("Gone", main_);
  ASSERT_TRUE(gone);
  KsComIdentType stale = linkTo(gone.get());
  ASSERT_EQ(main_->unregisterService(Tavik::Pointer<kest::IService>(gone.get())), 0);
  kest::IRegistry* raw = gone.get();
  gone.reset();
  ASSERT_EQ(raw->remove(), 0);
  inst_->KsLink = &stale;
  inst_->Enable = 1;
  for (int i = 0; i < 3; ++i) cycle();
  EXPECT_TRUE(inst_->Error);
  EXPECT_FALSE(inst_->Active);
  EXPECT_EQ(inst_->StatusID, ksCOM_ERR_ACTIVATION);
  EXPECT_EQ(inst_->Info.Diag.StatusID.ID, ksCOM_ERR_ACTIVATION);
  EXPECT_EQ(inst_->Internal[0], 0u);  // no logger
  EXPECT_EQ(zr_faceplate_connections(), 0u);
  Tavik::Pointer<kest::IRegistry> own;
  main_->child(own, "Screen");
  EXPECT_FALSE(own);
  logMany(2);
  EXPECT_EQ(ui_->List.StatusID[0], 0);

  inst_->KsLink = &link_;  // a sound link to a live registry starts the logger
  start();
  EXPECT_FALSE(inst_->Error);
}

TEST_F(LoggerUI, RefusedRingLockIsAnActivationError) {
  zr_fault_arm("rtk.create", 1);
  inst_->Enable = 1;
  cycle();
  EXPECT_TRUE(inst_->Error);
  EXPECT_EQ(inst_->StatusID, ksCOM_ERR_ACTIVATION);
  EXPECT_EQ(inst_->Internal[0], 0u);
  inst_->Enable = 0;  // a new rising Enable tries again
  cycle();
  start();
}

TEST_F(LoggerUI, WrongEntryFilterKeepsTheLoggerFromStarting) {
  std::strcpy(inst_->EntryFilter, "ErrorNumber=5-3");
  inst_->Enable = 1;
  for (int i = 0; i < 4; ++i) cycle();
  EXPECT_FALSE(inst_->Active);
  EXPECT_TRUE(inst_->Error);
  EXPECT_EQ(inst_->StatusID, ksCOM_ERR_WRONG_FILTER_STRING);
  EXPECT_EQ(zr_faceplate_connections(), 0u) << "no setup was posted";
  inst_->Enable = 0;
  cycle();
  cycle();
  EXPECT_EQ(inst_->Internal[1], 0u);
  EXPECT_FALSE(inst_->Error);
}

TEST_F(LoggerUI, EntryFilterAndScope) {
  auto axis = makeRegistry("Axis1", line1_.get());
  auto other = makeRegistry("Other", main_);
  std::strcpy(inst_->EntryFilter, "Severity=ERROR");
  for (KsComConfigScopeEnum scope : {ksCOM_CONFIG_SCOPE_COMPONENT, ksCOM_CONFIG_SCOPE_BRANCH}) {
    SCOPED_TRACE(scope);
    inst_->Scope = scope;
    start();
    logEvent(statusOf(3, 1), line1_.get(), "line");
    logEvent(statusOf(3, 2), axis.get(), "axis below");
    logEvent(statusOf(3, 3), other.get(), "elsewhere");
    logEvent(statusOf(3, 4), nullptr, "no registry", "SomeSource");
    logEvent(statusOf(2, 5), line1_.get(), "a warning");
    zr_com_pump_all(20);
    cycle();
    if (scope == ksCOM_CONFIG_SCOPE_BRANCH) {
      EXPECT_EQ(shownCodes(), (std::vector<int>{4, 2, 1}));
    } else {
      EXPECT_EQ(shownCodes(), (std::vector<int>{4, 1}));
    }
    EXPECT_STREQ(ui_->List.Component[0], "SomeSource");
    inst_->Enable = 0;
    for (int i = 0; i < 5 && inst_->Internal[1] != 0; ++i) cycle();
  }
}

TEST_F(LoggerUI, DisableRemovesFaceplateAndOwnRegistry) {
  start();
  EXPECT_EQ(zr_faceplate_connections(), 1u);
  Tavik::Pointer<kest::IRegistry> own;
  line1_->child(own, "Screen");
  ASSERT_TRUE(own) << "the logger's own registry below the component";
  own.reset();
  logMany(3);
  cycle();
  inst_->Enable = 0;
  cycle();
  cycle();
  EXPECT_EQ(inst_->Internal[0], 0u);
  EXPECT_EQ(inst_->Internal[1], 0u);
  EXPECT_EQ(zr_faceplate_connections(), 0u);
  line1_->child(own, "Screen");
  EXPECT_FALSE(own);
  EXPECT_EQ(ui_->Status, 0);
  EXPECT_EQ(ui_->List.StatusID[0], 0);
  EXPECT_EQ(inst_->Info.CurrentBufferEntries, 0);
  EXPECT_FALSE(inst_->Active);
  EXPECT_EQ(countStatus(kest::Code::FACEPLATE_DISCONNECT), 0u);
}

// The factory removes the logger's own registry and frees its name, so the next Enable
// makes it again; a removal that does not finish (0x9000FFFF) leaves it in place.
TEST_F(LoggerUI, OwnRegistryIsMadeAgainAfterRemovalAndStaysWhenRemovalIsBusy) {
  auto disable = [&] {
    inst_->Enable = 0;
    for (int i = 0; i < 5 && inst_->Internal[0] != 0; ++i) cycle();
    ASSERT_EQ(inst_->Internal[0], 0u);
  };
  Tavik::Pointer<kest::IRegistry> own;
  start();
  disable();
  line1_->child(own, "Screen");
  EXPECT_FALSE(own);
  start();
  line1_->child(own, "Screen");
  EXPECT_TRUE(own) << "enabled again: the freed name gives a new registry";
  own.reset();
  zr_fault_arm("registry.remove", 1);
  disable();
  line1_->child(own, "Screen");
  EXPECT_TRUE(own) << "a removal that did not finish leaves the registry";
}

// The logger must outlive the work it posted: the setup, and a search-filter parse.
TEST_F(LoggerUI, DisableBeforeThePostedSetupRanWaitsForIt) {
  inst_->Enable = 1;
  call();  // setup posted, not run
  ASSERT_EQ(zr_com_pending_jobs(), 1u);
  inst_->Enable = 0;
  call();
  call();
  call();
  EXPECT_NE(inst_->Internal[0], 0u) << "destroyed while its setup is still queued";
  zr_com_pump_all(20);  // the setup runs on a live logger
  call();
  EXPECT_EQ(inst_->Internal[0], 0u);
  EXPECT_EQ(zr_faceplate_connections(), 0u);
  Tavik::Pointer<kest::IRegistry> own;
  line1_->child(own, "Screen");
  EXPECT_FALSE(own);
  logMany(1);  // delivered to nobody: the ring is unsubscribed
}

TEST_F(LoggerUI, DisableWhileTheSearchFilterParseIsQueuedWaitsForIt) {
  start();
  std::strcpy(ui_->SearchFilter, "Severity=ERROR");
  call();
  ASSERT_EQ(ui_->Status, ksCOM_LOGGERUI_REFRESH);
  inst_->Enable = 0;
  call();
  call();
  EXPECT_NE(inst_->Internal[0], 0u);
  zr_com_pump_all(20);
  call();
  EXPECT_EQ(inst_->Internal[0], 0u);
}

// The ring leaves the event service it joined, even when that service has left the
// registry meanwhile (a destroyed ring still subscribed would be called later).
TEST_F(LoggerUI, RingLeavesTheEventServiceItJoined) {
  start();
  ASSERT_TRUE(zr_com_withdraw("kest.Com.Event"));
  inst_->Enable = 0;
  cycle();
  cycle();
  ASSERT_EQ(inst_->Internal[0], 0u);
  ASSERT_TRUE(zr_com_republish("kest.Com.Event"));
  logMany(3);  // delivered to the remaining subscribers only
  EXPECT_EQ(zr_com_pending_events(), 0u);
}

// Events delivered on the event thread while the cyclic task pages: every shown row
// is one whole entry (its message names its own code).
TEST_F(LoggerUI, RowsStayWholeWhileEventsArriveConcurrently) {
  inst_->BufferSize = 21;
  start();
  zr_com_set_threaded(TRUE);
  std::atomic<bool> stop{false}, done{false};
  std::thread producer([&] {
    for (int i = 1; i <= 20000 && !stop; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "event %d", i % 60000 + 1);
      logEvent(statusOf(1, static_cast<uint32_t>(i % 60000 + 1)), line1_.get(), text);
    }
    done = true;
  });
  std::string torn;
  for (int c = 0; !(done && zr_com_pending_events() == 0) && torn.empty(); ++c) {
    ui_->List.StepDown = (c % 3) == 0;
    ui_->List.StepUp = (c % 5) == 0;
    call();
    for (int r = 0; r < KSCOM_LOGGERUI_ROWS && ui_->List.StatusID[r] != 0; ++r) {
      char expect[32];
      std::snprintf(expect, sizeof expect, "event %u", ui_->List.ErrorNumber[r]);
      if (std::strcmp(ui_->List.Message[r], expect) != 0) torn = std::string(ui_->List.Message[r]) + " vs " + expect;
    }
  }
  stop = true;
  producer.join();
  EXPECT_EQ(torn, "");
  zr_com_wait_idle(2000);
  zr_com_set_threaded(FALSE);
}

}  // namespace
}  // namespace kscomtest
