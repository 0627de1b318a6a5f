// The history block through the loaded module, cycle by cycle: the scenario (an alarm
// set, acknowledged and reset on the core's registry gives audit records, a history
// list entry per change and a CSV export, numbered when the name is taken), the export
// command's statuses (an empty DeviceName, a refused job), Enable falling while an
// export is queued, a creation that fails after the list was registered, an export in
// threaded mode beside a recording task, and the view over the web server's listener.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "diag_records.hpp"
#include "event_records.hpp"
#include "support/VigilStatus.hpp"
#include "kest/platform/IViewService.hpp"
#include "history/HistoryList.hpp"
#include "vigil_module_fixture.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/file.h"
#ifdef ZR_TEST_HTTP
#include "http_client.hpp"
#include <nlohmann/json.hpp>
#include "zr/sim/view.h"
#endif
#include <atomic>
#include <thread>

namespace vigilmodule {
namespace {

using kest::KsAlarm::HistoryList;

// A web server that keeps the query methods registered for each registry.
class Server final : public kest::ServiceBase<kest::IViewService> {
 public:
  Server() : ServiceBase("kest.Server") {}
  int32_t addGetMethod(kest::IRegistry* r, const char* name, kest::View::IGetMethod* m, uint32_t) override {
    methods.emplace_back(std::string(r->getInstanceName()) + ":" + name, m);
    return 0;
  }
  int32_t addSetMethod(kest::IRegistry*, const char*, kest::View::ISetMethod*) override { return 0; }
  int32_t removeMethods(kest::IRegistry* r) override {
    removed.push_back(r->getInstanceName());
    methods.clear();
    return 0;
  }
  kest::View::IGetMethod* find(const std::string& name) const {
    for (auto& m : methods)
      if (m.first == name) return m.second;
    return nullptr;
  }
  std::vector<std::pair<std::string, kest::View::IGetMethod*>> methods;
  std::vector<std::string> removed;
};

// The single unsigned value a method answers.
class Count final : public kest::View::IDataSet {
 public:
  void beginList() override {}
  void endList() override {}
  void beginRecord() override {}
  void endRecord() override {}
  IDataSet& member(const char*) override { return *this; }
  void setValue(const kest::View::Value& v) override { value = v.u; }
  void setText(const char*) override {}
  void setText(const char*, kest::ITextArgumentProvider&) override {}
  void setTime(uint32_t, uint32_t, uint32_t) override {}
  uint32_t value = 0xFFFFFFFFu;
};
class NoArguments final : public kest::View::IDataGet {
 public:
  void begin() override {}
  bool argument(const char*, kest::View::Value&) override { return false; }
};

class HistoryBlock : public VigilModule {
 protected:
  void SetUp() override {
    // The history block shares "Line1" with the core, which a core block would occupy.
    testCore_ = true;
    VigilModule::SetUp();
    block_fn_ = sym<void (*)(KsVigilHistory_typ*)>("KsVigilHistory");
    ASSERT_NE(block_fn_, nullptr);
    char pattern[] = "/tmp/vigil_history_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(zr_file_device_set("USER", dir_.c_str()), 0u);
    zr_clock_set_us(0);
    zr_clock_set_epoch(1709634030u);  // 2024-03-05 10:20:30
  }
  void TearDown() override {
    stopCore();
    fb_.Enable = 0;
    cycle(5);
    VigilModule::TearDown();
    ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
  }
  // The core goes before the block: the block's recycling takes the registry's
  // services with it.
  void stopCore() {
    if (!core_) return;
    list_.filter().detach();
    core_->shutdown();
  }
  void cycle(int n = 1) {
    for (int i = 0; i < n; ++i) {
      block_fn_(&fb_);
      zr_com_pump_all(20);
    }
  }
  void enable(KsComIdentType* link = nullptr) {
    fb_.KsLink = link != nullptr ? link : &link_;
    fb_.DeviceName = device_;
    fb_.Enable = 1;
    for (int i = 0; i < 10 && !fb_.Active && !fb_.Error; ++i) cycle();
  }
  HistoryList* list(Registry in = Registry()) {
    Tavik::Pointer<KV::IAbstractService> found;
    (in ? in : line1_)->find(found, "kest.Vigil.HistoryListHandler", 1);
    return static_cast<HistoryList*>(kest::serviceCast<kest::KsAlarm::IAlarmHistoryListService>(found).get());
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // "Temp" set, acknowledged and reset, a cycle after each: three changes.
  void setAcknowledgeReset() {
    ASSERT_NE(c_.set(&link_, "Temp"), 0u);
    cycle();
    EXPECT_EQ(c_.acknowledge(&link_, "Temp"), 0);
    cycle();
    EXPECT_EQ(c_.reset(&link_, "Temp"), 0);
    cycle(2);
  }
  // Export pulsed: the rising edge, then the cycles until the command ends.
  void exportOnce() {
    fb_.Export = 1;
    cycle();
    for (int i = 0; i < 20 && fb_.CommandBusy; ++i) cycle();
  }

  void (*block_fn_)(KsVigilHistory_typ*) = nullptr;
  KsVigilHistory_typ fb_{};
  KsComIdentType otherLink_{};  // a link to a registry of a test's own
  char device_[8] = "USER";
  std::string dir_;
};

TEST_F(HistoryBlock, AnAlarmsChangesAreAuditedListedAndExported) {
  ASSERT_EQ(zr_config_load_text("[Line1/kest.Vigil.History]\nAuditing/AuditType : DINT = 1\n"), 0);
  startCore();
  zrtest::EventRecorder audits({0x4090F021u});
  ASSERT_TRUE(zr_com_withdraw("kest.Server"));  // the recording server stands in for the platform's
  Server* server = new Server();
  ASSERT_GE(zrtest::com()->registerService(Tavik::Pointer<kest::IService>(server), nullptr), 0);
  enable();
  ASSERT_TRUE(fb_.Active) << fb_.StatusID;
  ASSERT_NE(list(), nullptr);
  ASSERT_NE(server->find("Line1:GetAlarmHistory"), nullptr);
  ASSERT_NE(server->find("Line1:GetCategoryList"), nullptr);
  kest::View::IGetMethod* updateCount = server->find("Line1:GetUpdateCount");
  ASSERT_NE(updateCount, nullptr);

  setAcknowledgeReset();
  auto records = audits.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["desc"], "Alarm state changed");
  EXPECT_EQ(records[0]["stold"], "Inactive");
  EXPECT_EQ(records[0]["stnew"], "Active");
  ASSERT_EQ(list()->size(), 3u);
  Count count;
  NoArguments none;
  updateCount->onRequest(none, count);
  EXPECT_EQ(count.value, list()->entry(0).transactionId);

  exportOnce();
  EXPECT_TRUE(fb_.CommandDone);
  EXPECT_EQ(fb_.StatusID, 0);
  fb_.Export = 0;
  cycle();
  EXPECT_FALSE(fb_.CommandDone);
  const std::string file = read("Alarms_2024_03_05_10_20_30.csv");
  EXPECT_EQ(file.rfind("Time, Instance, Name, Code, Severity, AdditionalInformation1, AdditionalInformation2, "
                       "Change, Message\r\n", 0),
            0u)
      << file;
  const size_t active = file.find("Inactive -> Active");
  const size_t acknowledged = file.find("Unacknowledged -> Acknowledged");
  const size_t inactive = file.find("Active -> Inactive");
  EXPECT_TRUE(active < acknowledged && acknowledged < inactive && inactive != std::string::npos) << file;
  EXPECT_NE(file.back(), '\n');

  exportOnce();  // the same second: a numbered name
  EXPECT_TRUE(fb_.CommandDone);
  fb_.Export = 0;
  cycle();
  EXPECT_EQ(read("Alarms_2024_03_05_10_20_30_1.csv"), file);

  // Clearing: the list empties once the job ran and its listeners, the view among
  // them, are told 0; shutting down takes the view's methods off the server.
  auto clear = sym<DINT (*)(KsComIdentType*)>("KsVigilClearHistory");
  EXPECT_EQ(clear(&link_), 0);
  cycle();
  EXPECT_EQ(list()->size(), 0u);
  updateCount->onRequest(none, count);
  EXPECT_EQ(count.value, 0u);
  stopCore();
  fb_.Enable = 0;
  cycle(5);
  EXPECT_EQ(server->removed, std::vector<std::string>{"Line1"});
  zrtest::com()->unregisterService(Tavik::Pointer<kest::IService>(server));
  server->remove();
}

TEST_F(HistoryBlock, ExportStatuses) {
  startCore();
  zr_diag_clear();
  enable();
  ASSERT_TRUE(fb_.Active) << fb_.StatusID;
  // No history section: the defaults; no query section: none configured, nothing logged.
  EXPECT_EQ(zrtest::diagRecords(kest::KsAlarm::VigilStatus::NOT_OPEN_FOR_READING).size(), 0u);

  fb_.DeviceName[0] = '\0';
  fb_.Export = 1;
  cycle();
  EXPECT_EQ(fb_.StatusID, ksVIGIL_ERR_INVALID_FILE_DEV);
  EXPECT_FALSE(fb_.CommandBusy);
  EXPECT_FALSE(fb_.CommandDone);
  EXPECT_EQ(read("Alarms_2024_03_05_10_20_30.csv"), "<missing>");
  fb_.Export = 0;
  cycle();
  EXPECT_EQ(fb_.StatusID, 0);

  // A refused job fails the command with the refusal; the next edge starts normally.
  std::strcpy(device_, "USER");
  zr_fault_arm("com.post", 1);
  fb_.Export = 1;
  cycle();
  EXPECT_LT(fb_.StatusID, 0);
  EXPECT_FALSE(fb_.CommandBusy);
  fb_.Export = 0;
  cycle();
  exportOnce();
  EXPECT_TRUE(fb_.CommandDone);
  EXPECT_EQ(fb_.StatusID, 0);
  fb_.Export = 0;
  cycle();

  // An export the queue drops (before or while it runs) fails with an error, never
  // done, and the next edge starts anew.
  zr_fault_arm("com.abort", 1);
  exportOnce();
  EXPECT_FALSE(fb_.CommandBusy);
  EXPECT_EQ(fb_.StatusID, ksVIGIL_ERR_JOB_DROPPED);
  EXPECT_TRUE(fb_.Error);
  EXPECT_FALSE(fb_.CommandDone);
  fb_.Export = 0;
  cycle();
  exportOnce();
  EXPECT_TRUE(fb_.CommandDone);
  fb_.Export = 0;
  cycle();

  // A device that cannot be written: the job's failure through the command.
  std::strcpy(device_, "NONE");
  exportOnce();
  EXPECT_EQ(fb_.StatusID, ksVIGIL_ERR_WRITE_EXPORT_FILE);
  EXPECT_FALSE(fb_.CommandDone);
  fb_.Export = 0;
  cycle();
}

// A history on a registry below the core's: the core's alarms are outside its own
// registry's access, but inside the branch below its parent with scope type 1.
class HistoryScope : public HistoryBlock, public ::testing::WithParamInterface<int> {};

TEST_P(HistoryScope, DecidesWhetherTheCoresAlarmsAreRecorded) {
  const int scope = GetParam();
  const std::string section = "[Cell/kest.Vigil.History]\nScope/Type : DINT = " + std::to_string(scope) + "\n";
  ASSERT_EQ(zr_config_load_text(section.c_str()), 0);
  startCore();
  Registry cell = makeRegistry("Cell", line1_);
  otherLink_ = zrtest::linkTo(cell.get());
  enable(&otherLink_);
  ASSERT_TRUE(fb_.Active) << fb_.StatusID;
  ASSERT_NE(c_.set(&link_, "Temp"), 0u);
  cycle(2);
  ASSERT_NE(list(cell), nullptr);
  EXPECT_EQ(list(cell)->size(), scope == 1 ? 1u : 0u);
}
INSTANTIATE_TEST_SUITE_P(ComponentAndBranch, HistoryScope, ::testing::Values(0, 1));

TEST_F(HistoryBlock, EnableFallingWhileAnExportIsQueuedWaitsForIt) {
  startCore();
  enable();
  ASSERT_TRUE(fb_.Active);
  fb_.Export = 1;
  block_fn_(&fb_);  // posted, not yet run
  EXPECT_TRUE(fb_.CommandBusy);
  stopCore();
  fb_.Enable = 0;
  block_fn_(&fb_);
  cycle(10);
  EXPECT_FALSE(fb_.Active);
  EXPECT_EQ(fb_.Internal[0], 0u);
  EXPECT_NE(read("Alarms_2024_03_05_10_20_30.csv"), "<missing>");
}

TEST_F(HistoryBlock, AFailedCreationLeavesNothingRegistered) {
  ASSERT_EQ(zr_config_load_text("[Line1/kest.Vigil.History]\nMemory/MemorySize : UDINT = 0\n"), 0);
  line1_ = makeRegistry("Line1");
  link_ = zrtest::linkTo(line1_.get());
  enable();
  EXPECT_TRUE(fb_.Error);
  EXPECT_EQ(fb_.StatusID, ksVIGIL_ERR_MEMORY_INIT);
  EXPECT_EQ(list(), nullptr);
  Tavik::Pointer<KV::IAbstractService> query;
  line1_->find(query, "Vigil.Query", 1);
  EXPECT_FALSE(query);
}

// The export in the communication service's threaded mode: the job runs on the
// background thread while a task thread sets and resets alarms, whose changes the event
// thread records. The file holds the entries stored when the export took the history,
// whole and in order (the first entries of the history, at least those stored before
// the command), and recording goes on beside and after it.
TEST_F(HistoryBlock, AThreadedExportHoldsTheEntriesStoredWhenItStarted) {
  ASSERT_EQ(zr_config_load_text("[Line1/kest.Vigil.History]\nMemory/MemorySize : UDINT = 200\n"
                                "Export/FileNamePattern : STRING = T.csv\n"),
            0);
  std::string definitions;
  for (int i = 0; i < 100; ++i) definitions += "[" + std::to_string(i) + "]/Name : STRING = A" + std::to_string(i) + "\n";
  startCore(definitions);
  enable();
  ASSERT_TRUE(fb_.Active) << fb_.StatusID;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "A" + std::to_string(i);
    ASSERT_NE(c_.set(&link_, name.c_str()), 0u);
    ASSERT_EQ(c_.reset(&link_, name.c_str()), 0);
  }
  cycle(2);
  ASSERT_EQ(list()->size(), 20u);

  zr_com_set_threaded(TRUE);
  std::atomic<bool> go{false};
  std::thread task([&] {
    while (!go.load()) std::this_thread::yield();
    for (int i = 10; i < 100; ++i) {
      const std::string name = "A" + std::to_string(i);
      c_.set(&link_, name.c_str());
      c_.reset(&link_, name.c_str());
    }
  });
  fb_.Export = 1;
  go = true;
  block_fn_(&fb_);  // posted: the background thread runs it
  for (int i = 0; i < 100000 && fb_.CommandBusy; ++i) {
    std::this_thread::yield();
    block_fn_(&fb_);
  }
  task.join();
  ASSERT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  EXPECT_TRUE(fb_.CommandDone) << fb_.StatusID;
  fb_.Export = 0;
  cycle();

  // Every change is in the history: 20 before, 180 beside the export.
  ASSERT_EQ(list()->size(), 200u);
  std::vector<std::string> stored;  // oldest first: "instance, name"
  for (size_t i = list()->size(); i-- > 0;) {
    const auto& c = list()->entry(i).change;
    stored.push_back(std::to_string(c.instanceId) + ", " + c.name);
  }
  const std::string file = read("T.csv");
  std::vector<std::string> exported;
  size_t at = file.find("\r\n");
  while (at != std::string::npos) {
    const size_t next = file.find("\r\n", at + 2);
    const std::string line = file.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
    const size_t first = line.find(", ");
    const size_t third = line.find(", ", line.find(", ", first + 2) + 2);
    exported.push_back(line.substr(first + 2, third - first - 2));
    at = next;
  }
  ASSERT_GE(exported.size(), 20u);
  ASSERT_LE(exported.size(), stored.size());
  EXPECT_EQ(exported, std::vector<std::string>(stored.begin(), stored.begin() + exported.size()));
  ASSERT_NE(c_.set(&link_, "A0"), 0u);  // recording goes on
  cycle(2);
  EXPECT_EQ(list()->size(), 201u);
}

#ifdef ZR_TEST_HTTP
// The scenario's view over the web server's loopback listener: GetUpdateCount answers
// the newest transaction id, GetAlarmHistory the entries newest first with their keys in
// order and the states before and after each change.
TEST_F(HistoryBlock, AnswersItsViewOverHttp) {
  startCore();
  enable();
  ASSERT_TRUE(fb_.Active) << fb_.StatusID;
  setAcknowledgeReset();
  ASSERT_EQ(list()->size(), 3u);
  char names[160];
  EXPECT_EQ(zr_view_methods("Line1", names, sizeof names), 3u);
  EXPECT_STREQ(names, "GetUpdateCount,GetAlarmHistory,GetCategoryList");
  uint16_t port = 0;
  ASSERT_EQ(zr_view_listen(0, &port), 0);
  httplib::Client c = zrtest::loopbackClient(port);
  auto count = c.Get("/view/Line1/GetUpdateCount");
  ASSERT_TRUE(count);
  EXPECT_EQ(nlohmann::json::parse(count->body)["data"][0], list()->entry(0).transactionId) << count->body;
  auto history = c.Get("/view/Line1/GetAlarmHistory?FromRecordIndex=4294967295&ToRecordIndex=0");
  ASSERT_TRUE(history);
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(history->body);
  ASSERT_EQ(j["data"][0].size(), 3u) << history->body;
  const auto& newest = j["data"][0][0];
  std::vector<std::string> keys;
  for (auto it = newest.begin(); it != newest.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"RecordIndex", "ins", "nam", "sco", "sev", "cod", "mes", "ad1", "ad2",
                                            "sto", "stn", "tim", "cat"}));
  EXPECT_EQ(newest["RecordIndex"], list()->entry(0).transactionId);
  EXPECT_EQ(newest["nam"], "Temp");
  EXPECT_EQ(newest["sto"], ksVIGIL_STATE_ACTIVE);
  EXPECT_EQ(newest["stn"], ksVIGIL_STATE_INACTIVE);
  EXPECT_EQ(j["data"][0][2]["sto"], ksVIGIL_STATE_INACTIVE);
  EXPECT_EQ(j["data"][0][2]["stn"], ksVIGIL_STATE_ACTIVE);
  EXPECT_EQ(newest["tim"], "2024-03-05T10:20:30.000Z");
  zr_view_stop();
}
#endif

}  // namespace
}  // namespace vigilmodule
