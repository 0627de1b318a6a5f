// The logger's filter language through the loaded library: every fault of a filter
// text with its exact report (as an entry filter, which keeps the block from starting),
// and the matching rules of the search filter over a fixed set of log events.
#include "logger_screen.hpp"

namespace kscomtest {
namespace {


struct FaultCase {
  const char* filter;
  const char* message;
};

class FilterFault : public LoggerScreen, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FilterFault, ReportsTheFirstFaultOnce) {
  std::strcpy(inst_->EntryFilter, GetParam().filter);
  inst_->Enable = 1;
  for (int i = 0; i < 3; ++i) cycle();
  EXPECT_TRUE(inst_->Error);
  EXPECT_FALSE(inst_->Active);
  EXPECT_EQ(inst_->StatusID, ksCOM_ERR_WRONG_FILTER_STRING);
  EXPECT_EQ(inst_->Info.Diag.StatusID.ID, ksCOM_ERR_WRONG_FILTER_STRING);
  std::string source;
  EXPECT_EQ(lastText(ksCOM_ERR_WRONG_FILTER_STRING, &source), GetParam().message);
  EXPECT_EQ(source, "KsComLoggerUI");
  EXPECT_EQ(countStatus(ksCOM_ERR_WRONG_FILTER_STRING), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilterFault,
    ::testing::Values(
        FaultCase{"ErrorNumber=5-3", "invalid range, min is grater than max"},
        FaultCase{"ErrorNumber=5-", "invalid range, missing max value"},
        FaultCase{"StatusID=-", "invalid range, missing max value"},
        FaultCase{"ErrorNumber=a-3", "invalid range, min or max is not a numbe"},
        FaultCase{"StatusID=-5--x", "invalid range, min or max is not a numbe"},
        FaultCase{"ErrorNumber=a", "invalid value (not a number)"},
        FaultCase{"ErrorNumber=", "invalid value (not a number)"},
        FaultCase{"ErrorNumber=7 ", "invalid value (not a number)"},
        FaultCase{"Speed=1", "tag name not valid"},
        FaultCase{"ErrorNumber = 5", "tag name not valid"},
        FaultCase{"severity=ERROR", "tag name not valid"},
        FaultCase{"12", "single string without tag should be a component name and not a number"},
        FaultCase{"-7", "single string without tag should be a component name and not a number"},
        FaultCase{"ErrorNumber=1=2", "expected (,) or (-) after value, found (=)"},
        FaultCase{"Axis1,Severity=ERROR,ErrorNumber=x,Speed=1", "invalid value (not a number)"}));

using FilterLanguage = LoggerScreen;

TEST_F(FilterLanguage, SoundEntryFiltersStart) {
  for (const char* f : {"", "Axis1", "ErrorNumber=100-200,StatusID=-5--3", "Severity=,Component=", ",,"}) {
    SCOPED_TRACE(f);
    std::strcpy(inst_->EntryFilter, f);
    start();
    EXPECT_EQ(countStatus(ksCOM_ERR_WRONG_FILTER_STRING), 0u);
    inst_->Enable = 0;
    for (int i = 0; i < 5 && inst_->Internal[1] != 0; ++i) cycle();
  }
}

// EntryFilter is a STRING[255]: a field without its NUL is read to 255 characters, never
// into the members behind it (here BufferSize holds the characters "12").
TEST_F(FilterLanguage, EntryFilterIsReadWithinItsField) {
  std::memset(inst_->EntryFilter, 'x', sizeof inst_->EntryFilter);
  inst_->EntryFilter[255] = ',';
  inst_->BufferSize = static_cast<UINT>('1' | ('2' << 8));
  inst_->UISetup.LoggerListSize = 0;
  start();
  EXPECT_EQ(countStatus(ksCOM_ERR_WRONG_FILTER_STRING), 0u);
}

struct MatchCase {
  const char* filter;
  std::vector<int> shown;  // codes, newest first
};

class SearchFilterMatch : public LoggerScreen, public ::testing::WithParamInterface<MatchCase> {};

// Seven events, oldest first: code, status, registry.
TEST_P(SearchFilterMatch, ShowsWhatPasses) {
  auto axis = makeRegistry("Axis1", line1_.get());
  inst_->Scope = ksCOM_CONFIG_SCOPE_BRANCH;
  start();
  logEvent(statusOf(3, 100), line1_.get(), "A");                      // error, core
  logEvent(statusOf(2, 200), axis.get(), "B");                        // warning, Axis1
  logEvent(statusOf(1, 150, 144), line1_.get(), "C");                 // information, internal
  logEvent(statusOf(3, 250, 0), axis.get(), "D");                     // error, facility 0
  logEvent(-5, line1_.get(), "E");                                    // facility 4095
  logEvent(ksCOM_ERR_COMPONENT_NOT_FOUND, line1_.get(), "F");     // -1064238840
  logEvent(-3, line1_.get(), "G");
  zr_com_pump_all(20);
  cycle();
  std::strcpy(ui_->SearchFilter, GetParam().filter);
  for (int i = 0; i < 3; ++i) cycle();
  EXPECT_EQ(ui_->Status, ksCOM_LOGGERUI_IDLE);
  EXPECT_EQ(shownCodes(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SearchFilterMatch,
    ::testing::Values(
        MatchCase{"", {65533, 264, 65531, 250, 150, 200, 100}},
        MatchCase{"ErrorNumber=100-200", {150, 200, 100}},
        MatchCase{"ErrorNumber=100,ErrorNumber=250", {250, 100}},
        MatchCase{"ErrorNumber=100-200,ErrorNumber=150", {150}},
        MatchCase{"StatusID=-1064238840", {264}},
        MatchCase{"StatusID=-5--3", {65533, 65531}},
        MatchCase{"Severity=ERROR,Severity=WARNING", {65533, 264, 65531, 250, 200, 100}},
        MatchCase{"Severity=error", {}},
        MatchCase{"Facility=KEST_INTERNAL", {150}},
        MatchCase{"Facility=UNKNOWN", {65533, 65531}},
        MatchCase{"Facility=ZRCORE,Severity=ERROR", {250}},
        MatchCase{"Axis1", {250, 200}},
        MatchCase{"Component=Axis1", {250, 200}},
        MatchCase{"Axis1,Severity=ERROR", {250}},
        MatchCase{"Line", {}}));

struct EntryCase {
  const char* filter;
  KsComConfigScopeEnum scope;
  std::vector<int> stored;  // codes, newest first
};

class EntryFilterMatch : public LoggerScreen, public ::testing::WithParamInterface<EntryCase> {};

// The entry filter decides what enters the ring: by scope and the component's registry,
// then by the elements; an event without a registry passes the scope and "Component".
TEST_P(EntryFilterMatch, StoresWhatPasses) {
  auto axis = makeRegistry("Axis1", line1_.get());
  auto drive = makeRegistry("Drive1", axis.get());
  std::strcpy(inst_->EntryFilter, GetParam().filter);
  inst_->Scope = GetParam().scope;
  start();
  logEvent(statusOf(3, 1), line1_.get(), "line");
  logEvent(statusOf(1, 2), axis.get(), "axis");
  logEvent(statusOf(2, 3), drive.get(), "drive, two levels down");
  logEvent(statusOf(3, 4), nullptr, "by source name", "Axis1");
  zr_com_pump_all(20);
  cycle();
  EXPECT_EQ(shownCodes(), GetParam().stored);
  EXPECT_EQ(inst_->Info.CurrentBufferEntries, GetParam().stored.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntryFilterMatch,
    ::testing::Values(EntryCase{"", ksCOM_CONFIG_SCOPE_COMPONENT, {4, 1}},
                      EntryCase{"", ksCOM_CONFIG_SCOPE_BRANCH, {4, 3, 2, 1}},
                      EntryCase{"Axis1", ksCOM_CONFIG_SCOPE_BRANCH, {4, 2}},
                      EntryCase{"Axis1", ksCOM_CONFIG_SCOPE_COMPONENT, {4}},
                      EntryCase{"Severity=ERROR", ksCOM_CONFIG_SCOPE_BRANCH, {4, 1}},
                      EntryCase{"ErrorNumber=2-3", ksCOM_CONFIG_SCOPE_BRANCH, {3, 2}},
                      EntryCase{"Component=Drive1,Component=Line1", ksCOM_CONFIG_SCOPE_BRANCH, {4, 3, 1}}));

// One block whose ring has wrapped, its search filter changed again and again: each
// filter shows what a plain walk over the kept events (newest first) with that filter
// lets pass, so nothing of an earlier filter's results stays behind.
TEST_F(FilterLanguage, ChangedSearchFiltersOverAWrappedRingShowWhatAPlainWalkFinds) {
  inst_->BufferSize = 7;
  start();
  const uint32_t severities[] = {1, 2, 3, 3, 0, 2, 1, 3, 2, 2, 1, 3};  // 12 events, the ring keeps 7
  for (uint32_t i = 0; i < 12; ++i) logEvent(statusOf(severities[i], 100 + i), line1_.get(), "x");
  zr_com_pump_all(20);
  cycle();
  struct Step {
    const char* filter;
    int severity;  // -1: any
    int minCode;
  } steps[] = {{"Severity=ERROR", 3, 0},   {"Severity=WARNING", 2, 0}, {"Severity=ERROR", 3, 0},
               {"", -1, 0},                {"ErrorNumber=107-200", -1, 107},
               {"Severity=WARNING,ErrorNumber=108-200", 2, 108}, {"Severity=SUCCESS", 0, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.filter);
    std::strcpy(ui_->SearchFilter, s.filter);
    for (int i = 0; i < 3; ++i) cycle();
    std::vector<int> expected;
    for (int i = 11; i >= 5; --i)
      if ((s.severity < 0 || severities[i] == static_cast<uint32_t>(s.severity)) && 100 + i >= s.minCode)
        expected.push_back(100 + i);
    EXPECT_EQ(ui_->Status, ksCOM_LOGGERUI_IDLE);
    EXPECT_EQ(shownCodes(), expected);
  }
}

}  // namespace
}  // namespace kscomtest
