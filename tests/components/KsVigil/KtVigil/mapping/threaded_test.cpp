// The mapping under concurrent contexts: a task raises and resets an alarm while the
// mapping section is rewritten again and again and the event thread delivers, and a
// second task asks for reactions. Every activation runs one whole table, old or new,
// and every queued message is sent once. Run under the sanitizer build as well.
#include <atomic>
#include <thread>
#include "mapping_fixture.hpp"
#include "recording_messenger.hpp"

namespace {

using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::Ref;

class ThreadedMapping : public vigilmap::MappingFixture {};

// The table of one generation: "*" sets its two reactions and sends the message.
void writeTable(char generation) {
  kest::IConfigService& config = vigilsvc::configService();
  kest::IConfigAccessor* w = config.openForWriting("Line1", "kest.Vigil.Core", 0);
  ASSERT_NE(w, nullptr);
  w->createGroup("Mapping");
  w->createGroup("[0]");
  w->setProperty("Alarm", "*", kest::IConfigReader::STRING);
  for (int j = 0; j < 3; ++j) {
    w->createGroup(("[" + std::to_string(j) + "]").c_str());
    w->setProperty("Type", j < 2 ? "Reaction" : "SendMessage", kest::IConfigReader::STRING);
    w->setProperty("Name", (std::string(1, generation) + std::to_string(j)).c_str(), kest::IConfigReader::STRING);
    w->leaveGroup();
  }
  w->leaveGroup();
  w->leaveGroup();
  config.closeSection(w);  // the core reloads
}

TEST_F(ThreadedMapping, ActivationsRunWholeTablesWhileTheMappingReloads) {
  Core& plant = core("Plant", nullptr, "");
  Core& line1 = core("Line1", &plant, "Mapping/[0]/Alarm : STRING = *\n",
                     "[0]/Name : STRING = A\n[0]/Message : STRING = A up\n"
                     "[0]/Behavior/ReactionUntilAcknowledged : BOOL = FALSE\n");
  writeTable('X');
  zrtest::RecordingMessenger* messenger = zrtest::RecordingMessenger::registerIn(*line1.registry);
  ASSERT_NE(messenger, nullptr);
  zr_com_set_threaded(TRUE);

  constexpr int ROUNDS = 1500;
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0}, raised{0};
  kest::KsAlarm::StdReactionService& reactions = line1->reactions();
  std::thread raiser([&] {
    for (int i = 0; i < ROUNDS; ++i) {
      kest::IAlarmSession* s = nullptr;
      if (line1->core().createAndSetNew("A", &s) != 0) continue;
      ++raised;
      const bool x = reactions.isReactionSet("X0") && reactions.isReactionSet("X1");
      const bool y = reactions.isReactionSet("Y0") && reactions.isReactionSet("Y1");
      const bool anyX = reactions.isReactionSet("X0") || reactions.isReactionSet("X1");
      const bool anyY = reactions.isReactionSet("Y0") || reactions.isReactionSet("Y1");
      if (!((x && !anyY) || (y && !anyX))) ++torn;
      s->reset();
      s->acknowledge();
      s->release();
    }
  });
  // Asks beside the raiser until it stops, giving the processor up after each pair of
  // questions so that the raiser and the reloads are not starved where all threads
  // share one processor (under the race checker).
  std::thread asker([&] {
    while (!stop.load()) {
      reactions.isReactionSet("X0");
      reactions.isReactionSet("Y1");
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 150; ++i) writeTable(i % 2 == 0 ? 'Y' : 'X');
  raiser.join();
  stop = true;
  asker.join();
  EXPECT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  zr_com_pump_all(100);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(raised.load(), ROUNDS);
  EXPECT_EQ(messenger->sent().size(), static_cast<size_t>(raised.load()));
  EXPECT_EQ(line1->messages().queued(), 0u);
  zrtest::RecordingMessenger::unregisterFrom(*line1.registry, messenger);
}

}  // namespace
