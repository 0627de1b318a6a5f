// The operator screens in threaded mode: two task threads set, acknowledge and reset
// alarms while the application's task pages both screens every cycle (the alarm list and
// the history of the history block beside the core), switches their language and
// acknowledges, and the events and the background jobs run on their own threads. Every
// page either screen shows holds whole rows, nothing deadlocks, and once the tasks are
// done the alarm list shows what the core still holds and the history its newest change.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include "history_screen_fixture.hpp"

namespace vigilscreens {
namespace {

using List = KsVigilListUIAlarmListType;

// A row is whole when its name, code, instance and message belong to one alarm.
::testing::AssertionResult wholeRows(const List& l) {
  for (int r = 0; r < 20; ++r) {
    const std::string name = l.Name[r];
    if (name.empty()) {
      if (l.Code[r] != 0 || l.InstanceID[r] != 0 || l.Message[r][0] != 0)
        return ::testing::AssertionFailure() << "row " << r << " cleared only in part";
      continue;
    }
    const int i = std::atoi(name.c_str() + 1);
    const std::string message = ascii(l.Message[r]);
    if (l.Code[r] != static_cast<UDINT>(100 + i) || l.InstanceID[r] == 0 ||
        (!message.empty() && message != "Hot " + name && message != "Heiss " + name))
      return ::testing::AssertionFailure() << "row " << r << ": " << name << " " << l.Code[r] << " " << message;
  }
  return ::testing::AssertionSuccess();
}

// A history row is whole when its name, code, message and change of state belong to one
// entry of one alarm.
::testing::AssertionResult wholeRows(const KsVigilHistoryUIAlarmListType& l) {
  for (int r = 0; r < 20; ++r) {
    const std::string name = l.Name[r];
    if (name.empty()) {
      if (l.Code[r] != 0 || l.Message[r][0] != 0 || l.NewState[r] != ksVIGIL_STATE_NONE)
        return ::testing::AssertionFailure() << "history row " << r << " cleared only in part";
      continue;
    }
    const int i = std::atoi(name.c_str() + 1);
    const std::string message = ascii(l.Message[r]);
    const bool stateChange = l.OldState[r] != l.NewState[r] || l.NewState[r] == ksVIGIL_STATE_ACTIVE;
    if (l.Code[r] != static_cast<UDINT>(100 + i) || !stateChange || l.Timestamp[r][0] == '\0' ||
        (!message.empty() && message != "Hot " + name && message != "Heiss " + name))
      return ::testing::AssertionFailure() << "history row " << r << ": " << name << " " << l.Code[r] << " "
                                           << message;
  }
  return ::testing::AssertionSuccess();
}

using Screens = HistoryScreenModule;

TEST_F(Screens, TasksChangeAlarmsWhileTheScreenPagesOnThreads) {
  startHistory();
  setAlarms(0, 10);
  startScreen(20, 1);
  ASSERT_TRUE(screen_block_.Active);
  startHistoryScreen(20, 1);
  ASSERT_TRUE(hscreen_.Active);
  BOOL KsVigilHistoryUIAlarmListType::*const historyButtons[] = {
      &KsVigilHistoryUIAlarmListType::PageDown, &KsVigilHistoryUIAlarmListType::StepDown,
      &KsVigilHistoryUIAlarmListType::StepUp, &KsVigilHistoryUIAlarmListType::PageUp};
  zr_com_set_threaded(TRUE);
  std::atomic<int> running{2};
  auto task = [this, &running](int from) {
    for (int round = 0; round < 20; ++round)
      for (int i = from; i < from + 30; ++i) {
        const std::string name = alarmName(i);
        set_(&link_, name.c_str());
        if ((i + round) % 3 == 0) acknowledge_(&link_, name.c_str());
        reset_(&link_, name.c_str());
        if ((i + round) % 2 == 0) acknowledge_(&link_, name.c_str());
      }
    --running;
  };
  std::thread a(task, 0), b(task, 30);
  BOOL List::*const buttons[] = {&List::PageDown, &List::StepDown, &List::PageUp, &List::StepUp};
  int cycles = 0;
  while (running.load() > 0 || cycles < 50) {
    list_->*buttons[cycles % 4] = 1;
    if (cycles % 7 == 0) std::strcpy(ui_->Language, (cycles / 7) % 2 ? "de" : "en");
    if (cycles % 11 == 0) ui_->AcknowledgeAll = 1;
    if (cycles % 13 == 0) ui_->Acknowledge = 1;
    rows_->*historyButtons[(cycles / 3) % 4] = 1;
    if (cycles % 9 == 0) std::strcpy(hui_->Language, (cycles / 9) % 2 ? "de" : "en");
    core_(&core_block_);
    history_fn_(&history_);
    screen_(&screen_block_);
    history_screen_(&hscreen_);
    ASSERT_TRUE(wholeRows(*list_)) << "cycle " << cycles;
    ASSERT_TRUE(wholeRows(*rows_)) << "cycle " << cycles;
    ++cycles;
    std::this_thread::yield();
  }
  a.join();
  b.join();
  ASSERT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  // Every alarm of the tasks ended inactive; the acknowledged ones left the lists.
  ui_->AcknowledgeAll = 1;
  for (int i = 0; i < 4; ++i) hcycle(), cycle();
  for (int i = 0; i < 60; ++i) acknowledge_(&link_, alarmName(i).c_str());
  for (int i = 0; i < 4; ++i) hcycle(), cycle();
  EXPECT_TRUE(wholeRows(*list_));
  EXPECT_EQ(list_->Name[0][0], '\0') << list_->Name[0];
  EXPECT_FLOAT_EQ(list_->RangeStart, 100.0f);
  EXPECT_FLOAT_EQ(list_->RangeEnd, 0.0f);
  EXPECT_TRUE(screen_block_.Active);
  // The history's newest entry on top once the page is back at the start.
  rows_->SelectedIndex = 1;
  for (int i = 0; i < 400 && rows_->RangeEnd < 100.0f; ++i) hpress(&KsVigilHistoryUIAlarmListType::PageUp);
  hcycle();
  EXPECT_TRUE(wholeRows(*rows_));
  EXPECT_FLOAT_EQ(rows_->RangeEnd, 100.0f);
  EXPECT_NE(rows_->Name[0][0], '\0');
  EXPECT_TRUE(hscreen_.Active);
  EXPECT_EQ(hscreen_.StatusID, 0);
}

}  // namespace
}  // namespace vigilscreens
