// The web view's methods called from a thread of their own (as the web server's context
// calls them) while a task raises and clears alarms and the event thread delivers the
// changes into the core's list: every record read is whole, nothing deadlocks, and once
// all is delivered and acknowledged no row is left.
#include <thread>
#include "view_fixture.hpp"

namespace vigilview {
namespace {

TEST_F(ViewTest, WebCallsFromAThreadWhileATaskRaisesAndEventsAreDelivered) {
  // Changes go to the event thread, as the platform delivers them to other contexts.
  zr_com_set_deliver_at_post(FALSE);
  zr_com_set_threaded(TRUE);
  int brokenRecords = 0, failedAnswers = 0;
  std::thread web([&] {
    for (int i = 0; i < 200; ++i) {
      Recorder r;
      Input in;
      view.alarmList().onRequest(in, r);
      for (size_t k = 0; !r.record(k).empty(); ++k)
        if (r.record(k).size() != 11) ++brokenRecords;
      Result answer;
      view.acknowledgeAll().onRequest(in, answer);
      if (answer.status != 0 || answer.ends != 1) ++failedAnswers;
    }
  });
  for (int i = 0; i < 100; ++i) {
    uint32_t id = 0;
    kest::IAlarmSession* s = nullptr;
    ASSERT_GE(core.core().createOrSetExisting(("A" + std::to_string(i)).c_str(), &id, &s), 0);
    ASSERT_NE(s, nullptr);
    s->reset();
    s->release();
  }
  web.join();
  ASSERT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  EXPECT_EQ(brokenRecords, 0);
  EXPECT_EQ(failedAnswers, 0);
  Input in;
  Result answer;
  view.acknowledgeAll().onRequest(in, answer);
  zr_com_pump_all(100);
  EXPECT_TRUE(list.rows().empty());
  EXPECT_EQ(list.unacknowledgedCount(), 0u);
}

}  // namespace
}  // namespace vigilview
