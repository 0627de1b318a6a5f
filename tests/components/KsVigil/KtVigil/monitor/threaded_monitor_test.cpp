// The monitors under concurrent contexts: a task thread cycles the core while a second
// task moves the variables through excursions and sets the same alarms by name, a job
// of the background context reloads the definitions and the event thread delivers. Every excursion
// raises each monitor's alarm once (a look-up refused by a reload is tried again in a
// later cycle) and resets it; no session or change event is left behind. Run under the
// sanitizer build as well.
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include "diag_records.hpp"
#include "monitor_fixture.hpp"
#include "session/SessionChangeEvent.hpp"

namespace {

using namespace monitortest;

// Counts, per alarm, the sets of monitor sessions (those carrying "MonitoredValue") and
// their resets; called on the event thread.
class MonitorCounts final : public kest::IEventSubscriber {
 public:
  void executeEvent(kest::Event& e) override {
    if (!e.isOfType(SessionChangeEvent::TYPE)) return;
    auto& ev = static_cast<SessionChangeEvent&>(e);
    const std::string name = ev.session()->name().str();
    std::lock_guard<std::mutex> g(lock_);
    for (uint32_t i = 0; i < ev.changeCount(); ++i) {
      const SessionChangeEvent::ChangeData& c = ev.change(i);
      Variant v;
      llvm::StringRef unit;
      if (c.kind == kest::KsAlarm::SessionChangedKind::InactiveToActive && c.values &&
          c.values->tryGet("MonitoredValue", v, unit)) {
        if (!monitored_.insert(ev.session()->getId()).second) ++setAgain_;
        ++sets_[name];
      } else if (c.kind == kest::KsAlarm::SessionChangedKind::ActiveToInactive &&
                 monitored_.count(ev.session()->getId()) != 0) {
        ++resets_[name];
      }
    }
  }
  int sets(const std::string& name) {
    std::lock_guard<std::mutex> g(lock_);
    return sets_[name];
  }
  int resets(const std::string& name) {
    std::lock_guard<std::mutex> g(lock_);
    return resets_[name];
  }
  int setAgain() {
    std::lock_guard<std::mutex> g(lock_);
    return setAgain_;
  }

 private:
  std::mutex lock_;
  std::map<std::string, int> sets_, resets_;
  std::set<uint32_t> monitored_;
  int setAgain_ = 0;
};

// The background's reload of the alarm definitions, again in every pass of the
// background context until it is told to stop.
class ReloadJob final : public kest::IFunction {
 public:
  ReloadJob(vigiltest::CoreAdapter& core, std::atomic<bool>& stop) : core_(core), stop_(stop) {}
  int32_t execute() override {
    if (stop_.load()) return 0;
    vigilsvc::withSection("Line1", "kest.Vigil.Core.Configuration",
                          [&](kest::IConfigReader& r) { core_.core().loadPropertyConfiguration(r, nullptr); });
    ++reloads;
    return static_cast<int32_t>(0x4000FFFFu);  // not finished: runs again in the next pass
  }
  std::atomic<int> reloads{0};

 private:
  vigiltest::CoreAdapter& core_;
  std::atomic<bool>& stop_;
};

class ThreadedMonitorTest : public MonitorFixture {};

TEST_F(ThreadedMonitorTest, ExcursionsRaiseOnceWhileAlarmsAreSetByNameAndTheDefinitionsReload) {
  const uint32_t sessionsBefore = AlarmSession::sessionsInUse();
  const uint32_t eventsBefore = SessionChangeEvent::eventsInUse();
  std::atomic<float> level{0.0f};
  std::atomic<int32_t> mode{0};
  static_assert(sizeof(level) == sizeof(float) && sizeof(mode) == sizeof(int32_t), "variables as the table sees them");
  zr_pv_declare_basic("gLevel", &level, ZR_IEC_REAL);
  zr_pv_declare_basic("gMode", &mode, ZR_IEC_DINT);
  build(alarm(0, "Tank", "Level",
              {"MonitoredPV : STRING = gLevel", "HighLimitEnable/LimitType : UDINT = 1",
               "HighLimitEnable/Limit : LREAL = 100"}) +
        alarm(1, "Mode", "DiscreteValueMonitoring", {"MonitoredPV : STRING = gMode", "TriggerValues/a : STRING = 1"}));
  ASSERT_EQ(monitoring->size(), 2u);
  MonitorCounts counts;
  ASSERT_EQ(vigiltest::eventService().subscribe(&counts), 0);
  zr_com_set_threaded(TRUE);

  std::atomic<bool> stopReloads{false};
  ReloadJob reload(*core, stopReloads);
  ASSERT_EQ(zrtest::com()->post(&reload, nullptr, 0, 0), 0);
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> cycles{0};
  std::thread task([&] {
    while (!stop.load()) {
      uint32_t active = 0, pending = 0;
      core->run(active, pending);
      ++cycles;
      std::this_thread::yield();
    }
  });
  constexpr int EXCURSIONS = 40;
  std::atomic<bool> stuck{false};
  std::thread writer([&] {
    // Waits until `done` holds, giving the other contexts a bounded number of cycles.
    auto await = [&](auto done) {
      const uint64_t start = cycles.load();
      while (!done()) {
        if (cycles.load() - start > 2000000) {
          stuck = true;
          return;
        }
        std::this_thread::yield();
      }
    };
    // The reload runs again in every pass once it ran: the excursions start after its
    // first run, so that they meet reloads however the threads are scheduled.
    await([&] { return reload.reloads.load() > 0; });
    for (int k = 1; k <= EXCURSIONS && !stuck; ++k) {
      level = 150.0f;
      mode = 1;
      await([&] { return counts.sets("Tank") >= k && counts.sets("Mode") >= k; });
      for (const char* name : {"Tank", "Mode"}) {  // the same alarms set by name meanwhile
        kest::IAlarmSession* s = nullptr;
        if (core->core().createAndSetNew(name, &s) == 0) {
          s->reset();
          s->acknowledge();
          s->release();
        }
      }
      level = 0.0f;
      mode = 0;
      await([&] { return counts.resets("Tank") >= k && counts.resets("Mode") >= k; });
    }
  });
  writer.join();
  stopReloads = true;
  stop = true;
  task.join();
  EXPECT_FALSE(stuck.load());
  EXPECT_TRUE(zr_com_wait_idle(60000));
  EXPECT_GT(reload.reloads.load(), 0);
  zr_com_set_threaded(FALSE);
  zr_com_pump_all(100);
  EXPECT_EQ(counts.sets("Tank"), EXCURSIONS);
  EXPECT_EQ(counts.sets("Mode"), EXCURSIONS);
  EXPECT_EQ(counts.resets("Tank"), EXCURSIONS);
  EXPECT_EQ(counts.resets("Mode"), EXCURSIONS);
  EXPECT_EQ(counts.setAgain(), 0);
  // How often a look-up met a reload and was tried again (it varies from run to run).
  RecordProperty("refused_lookups", static_cast<int>(zrtest::diagRecords(kest::KsAlarm::VigilStatus::RELOAD_BUSY).size()));

  vigiltest::eventService().unsubscribe(&counts);
  core.reset();
  monitoring = nullptr;
  zr_com_pump_all(100);
  EXPECT_EQ(AlarmSession::sessionsInUse(), sessionsBefore);
  EXPECT_EQ(SessionChangeEvent::eventsInUse(), eventsBefore);
}

}  // namespace
