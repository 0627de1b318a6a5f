// The alarm services under concurrent contexts: two task threads raise and reset
// configured alarms while the background reloads the definitions and the categories
// (no look-up fails because of the other task, a look-up meets a load only as busy,
// category names stay readable), and a component's tasks set alarms while a core's
// handler appears above it. Run under the sanitizer build as well.
#include <atomic>
#include <thread>
#include <vector>
#include "../session/vigil_fixture.hpp"
#include "service/LocalAlarmService.hpp"
#include "service_fixture.hpp"
#include "vigil_core_adapter.hpp"

namespace {

using kest::KsAlarm::VigilStatus::RELOAD_BUSY;
using vigiltest::makeRegistry;
using vigiltest::Registry;

class ThreadedServiceTest : public vigiltest::SessionFixture {
 protected:
  void TearDown() override {
    zr_com_set_threaded(FALSE);
    zr_com_pump_all(100);
    SessionFixture::TearDown();
  }
};

// Raises and resets `name` `rounds` times; counts results other than 0 and busy.
void raiseAndReset(kest::IVigilService& service, const char* name, int rounds, std::atomic<int>& failed,
                   std::atomic<int>& busy) {
  for (int i = 0; i < rounds; ++i) {
    uint32_t id = 0;
    kest::IAlarmSession* s = nullptr;
    const int32_t st = service.createOrSetExisting(name, &id, &s);
    if (st == RELOAD_BUSY) {
      ++busy;
      continue;
    }
    if (st != 0) {
      ++failed;
      continue;
    }
    s->reset();
    s->acknowledge();
    s->release();
  }
}

TEST_F(ThreadedServiceTest, TwoTasksRaiseWhileTheBackgroundReloads) {
  const std::string definitions = "[0]/Name : STRING = A\n[0]/Severity : UDINT = 4\n[1]/Name : STRING = B\n";
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Configuration", definitions), 0);
  ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Categories",
                                  "[0]/Name : STRING = Critical\n[0]/SourceProperty/Severity : STRING = 3..5\n"),
            0);
  Registry line1 = makeRegistry("Line1");
  vigiltest::CoreAdapter core;
  ASSERT_EQ(core.onCreated(line1), 0);
  zr_com_set_threaded(TRUE);

  // Without reloads no look-up fails, however the two tasks overlap.
  std::atomic<int> failed{0}, busy{0};
  {
    std::thread a(raiseAndReset, std::ref(core.core()), "A", 3000, std::ref(failed), std::ref(busy));
    std::thread b(raiseAndReset, std::ref(core.core()), "B", 3000, std::ref(failed), std::ref(busy));
    a.join();
    b.join();
  }
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(busy.load(), 0);

  // With reloads a look-up may meet a load (busy), and nothing else.
  std::atomic<bool> stop{false};
  std::atomic<int> badCategory{0};
  std::thread a(raiseAndReset, std::ref(core.core()), "A", 3000, std::ref(failed), std::ref(busy));
  std::thread b(raiseAndReset, std::ref(core.core()), "B", 3000, std::ref(failed), std::ref(busy));
  std::thread reader([&] {
    while (!stop.load()) {
      kest::KsAlarm::CategoryName n = core.categories().getCategory(4, 0);
      if (n.text() != "Critical") ++badCategory;
    }
  });
  for (int i = 0; i < 200; ++i) {
    vigilsvc::withSection("Line1", "kest.Vigil.Core.Configuration",
                          [&](kest::IConfigReader& r) { core.core().loadPropertyConfiguration(r, nullptr); });
    vigilsvc::withSection("Line1", "kest.Vigil.Core.Categories", [&](kest::IConfigReader& r) {
      core.core().loadCategoryConfiguration(r, core.categories());
    });
  }
  a.join();
  b.join();
  stop = true;
  reader.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(badCategory.load(), 0);
  EXPECT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  core.shutdown();
  EXPECT_EQ(line1->remove(), 0);
}

TEST_F(ThreadedServiceTest, ComponentTasksSetAlarmsWhileACoreAppears) {
  ASSERT_EQ(vigilsvc::loadSection("UserMgmt", "Alarms",
                                  "kest.Vigil.Core.Configuration/[0]/Name : STRING = LoginFailed\n"
                                  "kest.Vigil.Core.Configuration/[1]/Name : STRING = Locked\n"),
            0);
  Registry plant = makeRegistry("Plant");
  Registry users = makeRegistry("UserMgmt", plant);
  kest::KsAlarm::StdVigilFactory factory;
  kest::IVigilService* local = factory.createAlarmService(users.get());
  ASSERT_NE(local, nullptr);
  zr_com_set_threaded(TRUE);
  std::atomic<int> failed{0}, busy{0};
  std::thread a(raiseAndReset, std::ref(*local), "LoginFailed", 2000, std::ref(failed), std::ref(busy));
  std::thread b(raiseAndReset, std::ref(*local), "Locked", 2000, std::ref(failed), std::ref(busy));
  vigiltest::CoreAdapter core;
  ASSERT_EQ(core.onCreated(plant), 0);
  a.join();
  b.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(busy.load(), 0);
  EXPECT_TRUE(static_cast<kest::KsAlarm::LocalAlarmService*>(local)->handler());
  EXPECT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  core.shutdown();
  EXPECT_EQ(users->remove(), 0);
  EXPECT_EQ(plant->remove(), 0);
}

}  // namespace
