// The fixture of the history-screen tests through the loaded module: the screens'
// fixture (a core block on "Line1" with the alarms A00 .. A59) with a history block on
// the sibling registry "Line1History" that records the branch below their parent, and
// a history screen KsVigilHistoryUI linked to it over a UIConnect of the test's. A
// cycle calls the blocks as a task does and then runs the background and the events.
#pragma once
#include <memory>
#include <string>
#include "screen_fixture.hpp"

namespace vigilscreens {

class HistoryScreenModule : public ScreenModule {
 protected:
  void SetUp() override {
    ScreenModule::SetUp();
    history_fn_ = sym<void (*)(KsVigilHistory_typ*)>("KsVigilHistory");
    history_screen_ = sym<void (*)(KsVigilHistoryUI_typ*)>("KsVigilHistoryUI");
    clear_ = sym<DINT (*)(KsComIdentType*)>("KsVigilClearHistory");
    ASSERT_TRUE(history_fn_ && history_screen_ && clear_);
    ASSERT_EQ(zr_config_load_text("[Line1History/kest.Vigil.History]\nScope/Type : DINT = 1\n"
                                  "Memory/MemorySize : UDINT = 200\n"),  // RAM, room for every entry
              0);
    history_registry_ = zrtest::makeRegistry("Line1History");
    history_link_ = zrtest::linkTo(history_registry_.get());
    hui_.reset(new KsVigilHistoryUIConnectType{});
    rows_ = &hui_->AlarmList;
  }
  void TearDown() override {
    hscreen_.Enable = 0;
    history_.Enable = 0;
    for (int i = 0; i < 10 && (hscreen_.Internal[1] != 0 || history_.Internal[1] != 0); ++i) hcycle();
    ScreenModule::TearDown();
  }

  void hcycle() {
    if (core_block_.KsLink != nullptr) core_(&core_block_);
    if (history_.KsLink != nullptr) history_fn_(&history_);
    if (hscreen_.KsLink != nullptr) history_screen_(&hscreen_);
    zr_com_pump_all(100);
  }
  void startHistory() {
    startCore();
    history_.KsLink = &history_link_;
    history_.Enable = 1;
    for (int i = 0; i < 8 && !history_.Active; ++i) hcycle();
    ASSERT_TRUE(history_.Active) << std::hex << history_.StatusID;
  }
  // `n` more history entries, in the order A00, A01, ... A49 set, then A00, A01, ...
  // reset again.
  void changes(int n) {
    for (int k = 0; k < n; ++k, ++made_) {
      const int alarm = made_ % 50;
      if (made_ < 50) {
        ASSERT_NE(set_(&link_, alarmName(alarm).c_str()), 0u);
      } else {
        ASSERT_EQ(reset_(&link_, alarmName(alarm).c_str()), 0);
      }
      zr_com_pump_all(100);
    }
  }
  // The page's first index T as the range shows it over `n` entries.
  int firstIndex(int n) const {
    if (rows_->RangeEnd >= 100.0f) return 0;
    return n - static_cast<int>(rows_->RangeEnd * n / 100.0f + 0.5f);
  }
  // The screen with the given setup, and the cycles until its first page is drawn.
  void startHistoryScreen(UINT rows = 20, USINT window = 1, const char* pattern = "") {
    hscreen_.KsLink = &history_link_;
    hscreen_.UISetup.AlarmListSize = rows;
    hscreen_.UISetup.AlarmListScrollWindow = window;
    std::snprintf(hscreen_.UISetup.TimeStampPattern, sizeof hscreen_.UISetup.TimeStampPattern, "%s", pattern);
    if (hscreen_.UIConnect == nullptr && hconnect_) hscreen_.UIConnect = hui_.get();
    hscreen_.Enable = 1;
    for (int i = 0; i < 8 && !hscreen_.Active; ++i) hcycle();
    hcycle();
    hcycle();
  }
  void hpress(BOOL KsVigilHistoryUIAlarmListType::*button) {
    rows_->*button = 1;
    hcycle();
  }

  void (*history_fn_)(KsVigilHistory_typ*) = nullptr;
  void (*history_screen_)(KsVigilHistoryUI_typ*) = nullptr;
  DINT (*clear_)(KsComIdentType*) = nullptr;
  Registry history_registry_;
  KsComIdentType history_link_{};
  int made_ = 0;
  bool hconnect_ = true;
  std::unique_ptr<KsVigilHistoryUIConnectType> hui_;
  KsVigilHistoryUIAlarmListType* rows_ = nullptr;
  KsVigilHistory_typ history_{};
  KsVigilHistoryUI_typ hscreen_{};
};

}  // namespace vigilscreens
