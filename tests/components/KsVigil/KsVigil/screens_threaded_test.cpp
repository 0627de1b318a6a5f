// The operator screens in threaded mode: two task threads set, acknowledge and reset
// alarms while the application's task pages the screen every cycle, switches its
// language and acknowledges, and the events and the background jobs run on their own
// threads. Every page the screen shows holds whole rows, nothing deadlocks, and once the
// tasks are done the screen shows what the core still holds.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include "screen_fixture.hpp"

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

TEST_F(ScreenModule, TasksChangeAlarmsWhileTheScreenPagesOnThreads) {
  startCore();
  setAlarms(0, 10);
  startScreen(20, 1);
  ASSERT_TRUE(screen_block_.Active);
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
    core_(&core_block_);
    screen_(&screen_block_);
    ASSERT_TRUE(wholeRows(*list_)) << "cycle " << cycles;
    ++cycles;
    std::this_thread::yield();
  }
  a.join();
  b.join();
  ASSERT_TRUE(zr_com_wait_idle(10000));
  zr_com_set_threaded(FALSE);
  // Every alarm of the tasks ended inactive; the acknowledged ones left the lists.
  ui_->AcknowledgeAll = 1;
  for (int i = 0; i < 4; ++i) cycle();
  for (int i = 0; i < 60; ++i) acknowledge_(&link_, alarmName(i).c_str());
  for (int i = 0; i < 4; ++i) cycle();
  EXPECT_TRUE(wholeRows(*list_));
  EXPECT_EQ(list_->Name[0][0], '\0') << list_->Name[0];
  EXPECT_FLOAT_EQ(list_->RangeStart, 100.0f);
  EXPECT_FLOAT_EQ(list_->RangeEnd, 0.0f);
  EXPECT_TRUE(screen_block_.Active);
}

}  // namespace
}  // namespace vigilscreens
