// The core block through the loaded module, cycle by cycle with the background pumped
// between the calls: what it registers, its counts, its configured queries over the
// pending alarms, a second core under one parent, missing sections, a basic alarm
// factory in its registry, configuration changes, and a start failing at each of its
// registrations, which leaves the registry as it was and lets a retry succeed.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "KsVigil.h"
#include "com_access.hpp"
#include "diag_records.hpp"
#include "kest/Service.hpp"
#include "kest/platform/IAlarmService.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "registry_link.hpp"
#include "service/QuerySource.hpp"
#include "vigil_module_fixture.hpp"
#include "zr/sim/com.h"
#include "zr/sim/datobj.h"
#include "zr/sim/loader.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"
#include "zr/sim/view.h"
#ifdef ZR_TEST_HTTP
#include "http_client.hpp"
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include "zr/sim/clock.h"
#endif

namespace {

using vigilmodule::makeRegistry;
using Registry = Tavik::Pointer<kest::IRegistry>;
using kest::KsAlarm::IQueryService;

constexpr int32_t kNotOpen = static_cast<int32_t>(0xC090133Au);
constexpr int32_t kBasicFactory = static_cast<int32_t>(0x8090133Fu);
constexpr int32_t kMoreRows = static_cast<int32_t>(0x4090134Eu);
const char* const kServices[] = {"kest.Vigil.Service", "kest.Vigil.Handler", "kest.Vigil.ListHandler",
                                 "kest.Vigil.Reaction", "Vigil.Query"};

// A stand-in for a basic alarm factory of the platform.
class BasicFactory final : public kest::ServiceBase<kest::IAlarmFactory> {
 public:
  BasicFactory() : ServiceBase("BasicAlarms") {}
  kest::IAlarmService* createAlarmService(kest::IRegistry*, uint32_t) override { return nullptr; }
};

class CoreBlock : public vigilmodule::VigilModule {
 protected:
  void SetUp() override {
    VigilModule::SetUp();
    if (HasFatalFailure()) return;
    core_ = sym<void (*)(KsVigilCore_typ*)>("KsVigilCore");
    set_ = c_.set;
    ASSERT_TRUE(core_);
    ASSERT_EQ(zr_pv_declare("names", names_, zr_pv_array(zr_pv_string(20), 0, 4)), 0u);
  }
  void TearDown() override {
    stop(a_);
    stop(b_);
    zr_com_pump_all(100);
    VigilModule::TearDown();
  }

  void load(const char* registry, const char* section, const std::string& lines) {
    ASSERT_EQ(zr_config_load_text(("[" + std::string(registry) + "/" + section + "]\n" + escaped(lines)).c_str()), 0);
  }
  void loadScenario() {
    load("Line1", "kest.Vigil.Core.Configuration",
         "[0]/Name : STRING = Temp\n[0]/Severity : UDINT = 2\n[0]/Code : UDINT = 100\n");
    load("Line1", "kest.Vigil.Core.Queries",
         "Q/Name : STRING = Q\nQ/Source : STRING = PendingAlarms\n"
         "Q/SELECT/C1/Column : STRING = Name\nQ/SELECT/C1/PV : STRING = names[]\n");
  }
  // The scenario's core running on "Line1" (the fixture's registry and link).
  void startScenario() {
    loadScenario();
    line1_ = makeRegistry("Line1");
    link_ = zrtest::linkTo(line1_.get());
    start(b_, link_);
    ASSERT_TRUE(b_.Active) << std::hex << b_.StatusID;
  }
  // One cycle of the block, then the background.
  void cycle(KsVigilCore_typ& b) {
    core_(&b);
    zr_com_pump_all(100);
  }
  void start(KsVigilCore_typ& b, KsComIdentType& link) {
    b.KsLink = &link;
    b.Enable = 1;
    for (int i = 0; i < 5 && !b.Active && b.StatusID >= 0; ++i) cycle(b);
    cycle(b);
  }
  void stop(KsVigilCore_typ& b) {
    if (b.KsLink == nullptr) return;
    b.Enable = 0;
    cycle(b);  // a block that failed sees Enable low as well
    for (int i = 0; i < 8 && b.Internal[1] != 0; ++i) cycle(b);
  }
  static std::vector<std::string> present(const Registry& r) {
    std::vector<std::string> out;
    for (const char* name : kServices) {
      Tavik::Pointer<KV::IAbstractService> s;
      r->find(s, name, 1);
      if (s) out.push_back(name);
    }
    return out;
  }
  Tavik::Pointer<IQueryService> queryService(const Registry& r) {
    Tavik::Pointer<KV::IAbstractService> s;
    r->find(s, "Vigil.Query", 1);
    return kest::serviceCast<IQueryService>(s);
  }

  void (*core_)(KsVigilCore_typ*) = nullptr;
  UDINT (*set_)(KsComIdentType*, const char*) = nullptr;
  char names_[5][21]{};
  // The blocks of a test (instance memory of the application, living as long as it).
  KsVigilCore_typ a_{}, b_{};
};

TEST_F(CoreBlock, RunsTheAlarmSystemOfItsRegistry) {
  loadScenario();
  Registry line1 = makeRegistry("Line1");
  KsComIdentType link = zrtest::linkTo(line1.get());
  KsVigilCore_typ& b = b_;
  start(b, link);
  ASSERT_TRUE(b.Active) << std::hex << b.StatusID;
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_EQ(present(line1), std::vector<std::string>(std::begin(kServices), std::end(kServices)));
  EXPECT_EQ(b.ActiveAlarms, 0u);

  ASSERT_NE(set_(&link, "Temp"), 0u);
  cycle(b);
  EXPECT_EQ(b.ActiveAlarms, 1u);
  EXPECT_EQ(b.PendingAlarms, 1u);

  Tavik::Pointer<IQueryService> q = queryService(line1);
  ASSERT_TRUE(q);
  IQueryService::RunResult r{};
  EXPECT_EQ(q->runQuery("Q", nullptr, &r), 0);
  EXPECT_EQ(r.rowsWritten, 1u);
  EXPECT_STREQ(names_[0], "Temp");
  for (const char* n : {"B1", "B2", "B3", "B4", "B5"}) ASSERT_NE(set_(&link, n), 0u);
  cycle(b);
  EXPECT_EQ(b.PendingAlarms, 6u);
  EXPECT_EQ(q->runQuery("Q", nullptr, &r), kMoreRows);
  EXPECT_EQ(r.rowsWritten, 5u);
  EXPECT_STREQ(names_[0], "B5");  // newest first
  q.reset();

  // When Enable falls the counts go to 0 before Active and the status clear.
  b.Enable = 0;
  for (int i = 0; i < 8 && b.Internal[1] != 0; ++i) {
    cycle(b);
    if (!b.Active) {
      EXPECT_EQ(b.ActiveAlarms + b.PendingAlarms, 0u);
    }
  }
  EXPECT_FALSE(b.Active);
  EXPECT_EQ(b.PendingAlarms, 0u);
  EXPECT_TRUE(present(line1).empty());
}

TEST_F(CoreBlock, ASecondCoreUnderTheSameParentRegistersNothing) {
  Registry plant = makeRegistry("Plant");
  Registry line1 = makeRegistry("Line1", plant), line2 = makeRegistry("Line2", plant);
  KsComIdentType l1 = zrtest::linkTo(line1.get()), l2 = zrtest::linkTo(line2.get());
  KsVigilCore_typ& a = a_;
  KsVigilCore_typ& b = b_;
  start(a, l1);
  ASSERT_TRUE(a.Active);
  start(b, l2);
  EXPECT_EQ(b.StatusID, ksVIGIL_ERR_CORE_INST_EXISTS);
  EXPECT_TRUE(b.Error);
  EXPECT_FALSE(b.Active);
  EXPECT_TRUE(present(line2).empty());
  // Once the first core has stopped, a core starts under that parent again, on the same
  // link: its failed start left the link's registry as a clean stop does.
  stop(a);
  stop(b);
  start(b, l2);
  EXPECT_TRUE(b.Active) << std::hex << b.StatusID;
  EXPECT_EQ(present(line2).size(), 5u);
}

// Every section of the core is optional: a registry without any logs nothing about
// them, only the basic alarm factory it holds is warned of.
TEST_F(CoreBlock, MissingSectionsAreNotLoggedAndABasicFactoryIsWarnedOf) {
  Registry line1 = makeRegistry("Line1");
  // Registered without a count of the test's: it leaves with the registry.
  ASSERT_GE(line1->registerService(Tavik::Pointer<kest::IService>(new BasicFactory()), nullptr), 0);
  KsComIdentType link = zrtest::linkTo(line1.get());
  KsVigilCore_typ& b = b_;
  start(b, link);
  ASSERT_TRUE(b.Active);
  EXPECT_EQ(zrtest::diagRecords(kNotOpen).size(), 0u);
  EXPECT_EQ(zrtest::diagRecords(kBasicFactory).size(), 1u);
  // The default definitions: any alarm can be set and counts.
  ASSERT_NE(set_(&link, "Anything"), 0u);
  cycle(b);
  EXPECT_EQ(b.ActiveAlarms, 1u);
}

TEST_F(CoreBlock, FollowsItsSectionsAndIgnoresOthers) {
  loadScenario();
  load("Line1", "kest.Vigil.Core.Categories", "[0]/Name : STRING = Old\n[0]/Min : UDINT = 0\n[0]/Max : UDINT = 9\n");
  Registry line1 = makeRegistry("Line1");
  KsComIdentType link = zrtest::linkTo(line1.get());
  KsVigilCore_typ& b = b_;
  start(b, link);
  ASSERT_TRUE(b.Active);
  auto config = zrtest::findAs<kest::IConfigService>("kest.Com.Config");
  auto rewrite = [&](const char* section, const char* group, const char* key, const char* value) {
    config->createSection("Line1", section);
    kest::IConfigAccessor* w = config->openForWriting("Line1", section, 0);
    ASSERT_NE(w, nullptr);
    w->createGroup(group);
    w->setProperty(key, value, kest::IConfigReader::STRING);
    w->leaveGroup();
    config->closeSection(w);
  };
  // A new definition is found after the definitions' section changed.
  rewrite("kest.Vigil.Core.Configuration", "[1]", "Name", "Valve");
  rewrite("kest.Vigil.Core.Unrelated", "[0]", "Name", "X");
  rewrite("kest.Vigil.Core.Categories", "[0]", "Name", "New");
  const uint32_t notConfigured = zrtest::diagRecords(static_cast<int32_t>(0x8090133Eu)).size();
  ASSERT_NE(set_(&link, "Valve"), 0u);
  cycle(b);
  EXPECT_EQ(zrtest::diagRecords(static_cast<int32_t>(0x8090133Eu)).size(), notConfigured);
  EXPECT_EQ(b.ActiveAlarms, 1u);
  EXPECT_TRUE(b.Active);
}

// A stand-in that takes a service's name in the registry, so that the core's
// registration under that name is refused.
class NameTaker final : public kest::ServiceBase<kest::IService> {
 public:
  NameTaker(const char* name, bool* destroyed) : ServiceBase(name), destroyed_(destroyed) {}
  ~NameTaker() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

// Each of the five registrations refused in turn: the start answers 0xC0910001 and
// unregisters what it had registered before; the link's registry, the application's,
// stays as a clean stop leaves it (emptied of its services, the name taker's among
// them), and the next start on the same link succeeds, not refused as a second core
// by a handler left over from the failed one.
TEST_F(CoreBlock, ARefusedRegistrationLeavesTheLinkEmptiedAndARetryOnItSucceeds) {
  loadScenario();
  Registry plant = makeRegistry("Plant");
  for (size_t refused = 0; refused < 5; ++refused) {
    SCOPED_TRACE(kServices[refused]);
    Registry line = makeRegistry("Line1", plant);
    KsComIdentType link = zrtest::linkTo(line.get());
    bool takerGone = false;
    ASSERT_GE(line->registerService(Tavik::Pointer<kest::IService>(new NameTaker(kServices[refused], &takerGone)),
                                    nullptr),
              0);
    start(b_, link);
    EXPECT_EQ(b_.StatusID, ksVIGIL_ERR_ACTIVATION);
    EXPECT_FALSE(b_.Active);
    EXPECT_TRUE(present(line).empty()) << present(line).size();
    stop(b_);
    EXPECT_TRUE(takerGone);  // emptied as a clean stop empties it
    Registry found;
    plant->child(found, "Line1");
    EXPECT_EQ(found.get(), line.get()) << "the link's registry is still there, below its parent";
    start(b_, link);
    EXPECT_TRUE(b_.Active) << std::hex << b_.StatusID;
    EXPECT_EQ(present(line).size(), 5u);
    stop(b_);
    EXPECT_TRUE(present(line).empty());  // a clean stop empties the registry and leaves it
    EXPECT_EQ(line->remove(), 0);        // the application's to remove
  }
}

// A restart of the simulated controller while a core and a persistent history run is a
// power cycle: the application's blocks never stop, the module goes with the old
// process image, and the controller comes up again with the history's data object; a
// core and a history started anew on it run on the kept object.
TEST_F(CoreBlock, APowerCycleWithACoreAndAHistoryRunning) {
  const char* history =
      "[Line1History/kest.Vigil.History]\n"
      "Memory/MemoryType : DINT = 1\nMemory/MemorySize : UDINT = 16\nScope/Type : DINT = 1\n";
  ASSERT_EQ(zr_config_load_text(history), 0);
  startScenario();
  auto historyBlock = sym<void (*)(KsVigilHistory_typ*)>("KsVigilHistory");
  ASSERT_NE(historyBlock, nullptr);
  Registry line1History = makeRegistry("Line1History");
  KsComIdentType historyLink = zrtest::linkTo(line1History.get());
  char device[8] = "USER";
  KsVigilHistory_typ h{};
  auto startHistory = [&]() {
    h.KsLink = &historyLink;
    h.DeviceName = device;
    h.Enable = 1;
    for (int i = 0; i < 10 && !h.Active && !h.Error; ++i) {
      historyBlock(&h);
      cycle(b_);
    }
  };
  startHistory();
  ASSERT_TRUE(h.Active) << std::hex << h.StatusID;
  ASSERT_NE(set_(&link_, "Temp"), 0u);
  historyBlock(&h);
  cycle(b_);
  const UDINT objects = zr_datobj_count();
  ASSERT_GE(objects, 1u);

  zr_sim_restart();

  // The application's memory starts from zero on the restarted controller.
  b_ = KsVigilCore_typ{};
  h = KsVigilHistory_typ{};
  line1_.reset();
  line1History.reset();
  EXPECT_EQ(zr_datobj_count(), objects);
  ASSERT_EQ(zr_module_load(KSVIGIL_MODULE, "KsVigil", &module_), ZR_LD_OK) << zr_loader_error();
  zr_loader_boot();
  core_ = sym<void (*)(KsVigilCore_typ*)>("KsVigilCore");
  historyBlock = sym<void (*)(KsVigilHistory_typ*)>("KsVigilHistory");
  set_ = c_.set = sym<decltype(c_.set)>("KsVigilSet");
  ASSERT_TRUE(core_ && historyBlock && set_);
  ASSERT_EQ(zr_config_load_text(history), 0);
  startScenario();
  line1History = makeRegistry("Line1History");
  historyLink = zrtest::linkTo(line1History.get());
  startHistory();
  EXPECT_TRUE(h.Active) << std::hex << h.StatusID;
  EXPECT_EQ(zr_datobj_count(), objects) << "the kept object is used again";
  h.Enable = 0;
  for (int i = 0; i < 10 && h.Internal[1] != 0; ++i) {
    historyBlock(&h);
    zr_com_pump_all(100);
  }
  EXPECT_EQ(h.Internal[1], 0u);
}

}  // namespace

#ifdef ZR_TEST_HTTP
// The scenario over the web server's loopback listener: the core's view methods in
// order, the alarm list's record keys in order and an acknowledgement through HTTP.
TEST_F(CoreBlock, AnswersItsViewOverHttp) {
  startScenario();
  KsVigilCore_typ& b = b_;
  KsComIdentType& link = link_;
  char names[160];
  EXPECT_EQ(zr_view_methods("Line1", names, sizeof names), 5u);
  EXPECT_STREQ(names, "GetUpdateCount,GetAlarmList,GetCategoryList,SetAcknowledge,SetAcknowledgeAll");
  ASSERT_NE(set_(&link, "Temp"), 0u);
  cycle(b);
  uint16_t port = 0;
  ASSERT_EQ(zr_view_listen(0, &port), 0);
  httplib::Client c = zrtest::loopbackClient(port);
  auto count = c.Get("/view/Line1/GetUpdateCount");
  ASSERT_TRUE(count);
  EXPECT_EQ(nlohmann::json::parse(count->body)["data"][0], 1);
  auto list = c.Get("/view/Line1/GetAlarmList");
  ASSERT_TRUE(list);
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(list->body);
  ASSERT_EQ(j["data"][0].size(), 1u) << list->body;
  const auto& row = j["data"][0][0];
  std::vector<std::string> keys;
  for (auto it = row.begin(); it != row.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"ins", "nam", "sco", "mes", "cod", "sev", "ad1", "ad2", "sta", "tim",
                                            "cat"}));
  EXPECT_EQ(row["nam"], "Temp");
  EXPECT_EQ(row["cod"], 100);
  EXPECT_EQ(row["sev"], 2);
  EXPECT_EQ(row["sta"], 1);
  auto ack = c.Post("/view/Line1/SetAcknowledge", "{\"ins\":" + std::to_string(row["ins"].get<uint32_t>()) + "}",
                    "application/json");
  ASSERT_TRUE(ack);
  EXPECT_EQ(nlohmann::json::parse(ack->body)["status"], 0) << ack->body;
  cycle(b);
  auto after = c.Get("/view/Line1/GetAlarmList");
  ASSERT_TRUE(after);
  EXPECT_EQ(nlohmann::json::parse(after->body)["data"][0][0]["sta"], 2) << after->body;
  zr_view_stop();
}

// Threaded mode: an HTTP client thread asks for the alarm list and acknowledges all
// while the application task raises and resets alarms, cycles the core block, and the
// events reach the pending list on the event thread. Every answer is whole (a status 0
// and rows with all their keys, each row's state one of the four codes; 0 is a row whose
// acknowledged reset is still on its way to the list), no call blocks, and once
// everything is delivered the list and the block's count agree.
TEST_F(CoreBlock, AnswersOverHttpWhileATaskRaisesAndEventsArriveOnTheirThread) {
  startScenario();
  KsVigilCore_typ& b = b_;
  KsComIdentType& link = link_;
  auto reset = c_.reset;
  uint16_t port = 0;
  ASSERT_EQ(zr_view_listen(0, &port), 0);
  zr_com_set_threaded(TRUE);

  constexpr int kRounds = 40;
  // The task runs kCyclesPerRound cycles while each round of the client's calls is on
  // its way, then waits for the round's end: it works beside every call without
  // spinning through cycles while the client thread waits for its turn (under the race
  // checker all threads share one processor).
  constexpr uint32_t kCyclesPerRound = 25;
  std::mutex roundLock;
  std::condition_variable roundEnded;
  uint32_t roundsDone = 0;  // under roundLock
  std::atomic<bool> clientDone{false};
  std::atomic<int> faults{0}, rowsSeen{0};
  std::string firstFault;  // written by the client only, read after the join
  auto fault = [&](const std::string& what) {
    if (faults++ == 0) firstFault = what;
  };
  std::thread client([&] {
    httplib::Client c = zrtest::loopbackClient(port);
    const std::vector<std::string> keys{"ins", "nam", "sco", "mes", "cod", "sev", "ad1", "ad2", "sta", "tim", "cat"};
    for (int round = 0; round < kRounds; ++round) {
      auto list = c.Get("/view/Line1/GetAlarmList");
      if (!list || list->status != 200) {
        fault("GetAlarmList not answered");
        continue;
      }
      nlohmann::ordered_json j = nlohmann::ordered_json::parse(list->body, nullptr, false);
      if (j.is_discarded() || j["status"] != 0 || !j["data"][0].is_array()) {
        fault(list->body);
        continue;
      }
      for (const auto& row : j["data"][0]) {
        std::vector<std::string> got;
        for (auto it = row.begin(); it != row.end(); ++it) got.push_back(it.key());
        const int sta = row.value("sta", -1);
        if (got != keys || sta < 0 || sta > 3) fault(row.dump());
        ++rowsSeen;
      }
      auto all = c.Post("/view/Line1/SetAcknowledgeAll", "{}", "application/json");
      if (!all || all->status != 200 || nlohmann::json::parse(all->body, nullptr, false)["status"] != 0)
        fault(all ? all->body : std::string("SetAcknowledgeAll not answered"));
      std::lock_guard<std::mutex> g(roundLock);
      ++roundsDone;
      roundEnded.notify_all();
    }
    std::lock_guard<std::mutex> g(roundLock);
    clientDone = true;
    roundEnded.notify_all();
  });
  // The task: a cycle of 10 ms each, raising one alarm and resetting the one raised
  // five cycles before, until the client has made all its calls.
  uint32_t cycles = 0;
  for (; !clientDone.load(); ++cycles) {
    if (cycles % kCyclesPerRound == 0 && cycles != 0) {
      std::unique_lock<std::mutex> g(roundLock);
      roundEnded.wait(g, [&] { return clientDone.load() || roundsDone >= cycles / kCyclesPerRound; });
      if (clientDone.load()) break;
    }
    const std::string raise = "T" + std::to_string(cycles % 10);
    const std::string drop = "T" + std::to_string((cycles + 5) % 10);
    set_(&link, raise.c_str());
    reset(&link, drop.c_str());
    core_(&b);
    zr_clock_advance_us(10000);
  }
  client.join();
  ASSERT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  EXPECT_EQ(faults.load(), 0) << firstFault;
  EXPECT_TRUE(clientDone.load());
  EXPECT_GT(cycles, 0u);
  cycle(b);
  EXPECT_TRUE(b.Active);
  httplib::Client c = zrtest::loopbackClient(port);
  auto last = c.Get("/view/Line1/GetAlarmList");
  ASSERT_TRUE(last);
  EXPECT_EQ(nlohmann::json::parse(last->body)["data"][0].size(), b.PendingAlarms);
  zr_view_stop();
}
#endif
