// The calls from two task threads at once while the event thread delivers the changes
// into the core's pending list: every alarm set, acknowledged and reset leaves the list
// empty and both of its counts balanced.
#include <thread>
#include "lists/ListHandlerService.hpp"
#include "vigil_module_fixture.hpp"

namespace vigilmodule {
namespace {

// The definitions of the alarms A0 ... A99 and B0 ... B99.
std::string alarmsAandB() {
  std::string definitions;
  for (int i = 0; i < 200; ++i)
    definitions += "[" + std::to_string(i) + "]/Name : STRING = " + (i < 100 ? "A" : "B") + std::to_string(i % 100) + "\n";
  return definitions;
}

TEST_F(VigilModule, TwoTasksSetAcknowledgeAndResetWhileEventsAreDelivered) {
  startCore(alarmsAandB());
  zr_com_set_threaded(TRUE);
  auto task = [this](char prefix, int* failures) {
    for (int i = 0; i < 100; ++i) {
      const std::string name = prefix + std::to_string(i);
      if (c_.set(&link_, name.c_str()) == 0) ++*failures;
      if (c_.acknowledge(&link_, name.c_str()) != ksVIGIL_NO_ERROR) ++*failures;
      if (c_.reset(&link_, name.c_str()) != ksVIGIL_NO_ERROR) ++*failures;
    }
  };
  int failuresA = 0, failuresB = 0;
  std::thread a(task, 'A', &failuresA);
  std::thread b(task, 'B', &failuresB);
  a.join();
  b.join();
  ASSERT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  EXPECT_EQ(failuresA, 0);
  EXPECT_EQ(failuresB, 0);
  EXPECT_TRUE(list_.rows().empty());
  EXPECT_EQ(list_.unacknowledgedCount(), 0u);
  EXPECT_TRUE(c_.checkState(&link_, "A99", ksVIGIL_STATE_NONE));
  EXPECT_GE(list_.updateCount(), 200u * 2);
}

// Acknowledging all of the core's pending alarms from one context while the event
// thread delivers the acknowledgements' changes and a task raises and clears alarms of
// its own: no row is left behind and the counts are balanced.
TEST_F(VigilModule, AcknowledgeAllWhileTheEventThreadDelivers) {
  startCore(alarmsAandB());
  for (int i = 0; i < 100; ++i) {
    const std::string name = "A" + std::to_string(i);
    ASSERT_NE(c_.set(&link_, name.c_str()), 0u);
    ASSERT_EQ(c_.reset(&link_, name.c_str()), ksVIGIL_NO_ERROR);
  }
  zr_com_pump_events();
  ASSERT_EQ(list_.rows().size(), 100u);
  ASSERT_EQ(list_.unacknowledgedCount(), 100u);
  // The core's own pending list, through its list handler as the acknowledge-all
  // block reaches it.
  auto pendingList = kest::serviceCast<kest::KsAlarm::IAlarmListService>(service("kest.Vigil.ListHandler"));
  ASSERT_TRUE(pendingList);
  ASSERT_EQ(pendingList->getUnacknowledgedCount(), 100u);
  zr_com_set_threaded(TRUE);
  std::thread task([this] {
    for (int i = 0; i < 100; ++i) {
      const std::string name = "B" + std::to_string(i);
      c_.set(&link_, name.c_str());
      c_.acknowledge(&link_, name.c_str());
      c_.reset(&link_, name.c_str());
    }
  });
  pendingList->acknowledgeAll();
  task.join();
  ASSERT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  EXPECT_TRUE(list_.rows().empty());
  EXPECT_EQ(list_.unacknowledgedCount(), 0u);
  EXPECT_EQ(pendingList->getUnacknowledgedCount(), 0u);
}

}  // namespace
}  // namespace vigilmodule
