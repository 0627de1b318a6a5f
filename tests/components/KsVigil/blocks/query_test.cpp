// KsVigilQuery through the loaded module, linked to the registry of a KsVigilHistory
// block whose query service runs the configured queries over "StoredAlarms": paging
// through 25 stored changes with Execute and Next into 10-row arrays, the commands'
// edges (Execute and Next in one cycle, Next before any run, Execute falling while the
// run is posted), a query that finds nothing, an unknown query, an absent Name, the
// query service lost and bound again, a run without the service, a dropped run that
// leaves Info as it was, and Enable falling while a run is posted. Also the faceplate.
#include <cstring>
#include <string>
#include <vector>
#include "blocks_fixture.hpp"
#include "history/HistoryList.hpp"
#include "service/QuerySource.hpp"
#include "zr/sim/pv.h"

namespace vigilblocks {
namespace {

using kest::KsAlarm::HistoryList;

constexpr int32_t kServiceMissing = static_cast<int32_t>(0xC09003E9u);
constexpr unsigned kRows = 10;  // the target arrays' rows

// "Page": every stored change, its instance and kind into 10-row arrays; "None": the
// changes of severity 100 and above, of which there are none.
const char* const kQueries =
    "[Line1/kest.Vigil.History]\n"
    "Memory/MemorySize : UDINT = 64\n"
    "[Line1/kest.Vigil.History.Queries]\n"
    "Page/Name : STRING = Page\n"
    "Page/Source : STRING = StoredAlarms\n"
    "Page/SELECT/C1/Column : STRING = InstanceID\n"
    "Page/SELECT/C1/PV : STRING = ids[]\n"
    "Page/SELECT/C2/Column : STRING = StateChange\n"
    "Page/SELECT/C2/PV : STRING = kinds[]\n"
    "None/Name : STRING = None\n"
    "None/Source : STRING = StoredAlarms\n"
    "None/SELECT/C1/Column : STRING = InstanceID\n"
    "None/SELECT/C1/PV : STRING = ids[]\n"
    "None/WHERE/W1/Column : STRING = Severity\n"
    "None/WHERE/W1/Operator : STRING = ge\n"
    "None/WHERE/W1/Value : STRING = 100\n";

// One row as the arrays hold it and as the history list holds it.
struct Row {
  UDINT id;
  DINT kind;
  bool operator==(const Row& o) const { return id == o.id && kind == o.kind; }
};

class Query : public Blocks {
 protected:
  void SetUp() override {
    Blocks::SetUp();
    if (HasFatalFailure()) return;
    fb_ = sym<void (*)(KsVigilQuery_typ*)>("KsVigilQuery");
    history_fn_ = sym<void (*)(KsVigilHistory_typ*)>("KsVigilHistory");
    ASSERT_TRUE(fb_ && history_fn_);
    ASSERT_EQ(zr_pv_declare("ids", ids_, zr_pv_array(zr_pv_basic(ZR_IEC_UDINT), 0, kRows - 1)), 0u);
    ASSERT_EQ(zr_pv_declare("kinds", kinds_, zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 0, kRows - 1)), 0u);
    ASSERT_EQ(zr_config_load_text(kQueries), 0);
    h_.KsLink = &link_;
    h_.Enable = 1;
    for (int i = 0; i < 10 && !h_.Active; ++i) cycle();
    ASSERT_TRUE(h_.Active) << h_.StatusID;
    b.KsLink = &link_;
    b.Name = name_;
  }
  void TearDown() override {
    b.Enable = 0;
    for (int i = 0; i < 10 && b.Internal[1] != 0; ++i) cycle();
    list_.filter().detach();
    core_->shutdown();
    core_.reset();
    h_.Enable = 0;
    for (int i = 0; i < 10 && h_.Internal[1] != 0; ++i) cycle();
    Blocks::TearDown();
  }
  // One task cycle of both blocks; the background context runs after it unless `pump`
  // is FALSE.
  void cycle(bool pump = true) {
    history_fn_(&h_);
    if (b.KsLink != nullptr) fb_(&b);
    if (pump) zr_com_pump_all(10);
  }
  void activate() {
    b.Enable = 1;
    for (int i = 0; i < 6 && !b.Active; ++i) cycle();
    ASSERT_TRUE(b.Active) << b.StatusID;
  }
  HistoryList& list() {
    Tavik::Pointer<KV::IAbstractService> found;
    line1_->find(found, "kest.Vigil.HistoryListHandler", 1);
    return *static_cast<HistoryList*>(kest::serviceCast<kest::KsAlarm::IAlarmHistoryListService>(found).get());
  }
  Tavik::Pointer<kest::IService> queryService() {
    Tavik::Pointer<KV::IAbstractService> found;
    line1_->find(found, "Vigil.Query", 1);
    return Tavik::Pointer<kest::IService>(static_cast<kest::IService*>(found.get()));
  }
  // Sets, acknowledges and resets A, B and C in turn until the history holds `n`
  // changes: every instance gives three rows of different kinds.
  void store(size_t n) {
    const char* names[] = {"A", "B", "C"};
    for (size_t i = 0; list().size() < n && i < 4 * n; ++i) {
      const char* alarm = names[(i / 3) % 3];
      switch (i % 3) {
        case 0: ASSERT_NE(c_.set(&link_, alarm), 0u); break;
        case 1: ASSERT_EQ(c_.acknowledge(&link_, alarm), 0); break;
        default: ASSERT_EQ(c_.reset(&link_, alarm), 0); break;
      }
      zr_com_pump_all(10);
    }
    ASSERT_EQ(list().size(), n);
  }
  // The rows the arrays hold / the history's rows from `first` on, `n` of them.
  std::vector<Row> written(unsigned n) const {
    std::vector<Row> rows;
    for (unsigned i = 0; i < n; ++i) rows.push_back({ids_[i], kinds_[i]});
    return rows;
  }
  std::vector<Row> stored(size_t first, unsigned n) {
    std::vector<Row> rows;
    for (size_t i = first; i < first + n; ++i)
      rows.push_back({list().entry(i).change.instanceId, static_cast<DINT>(list().entry(i).change.kind)});
    return rows;
  }
  // Raises the command input, runs until the command ends; the input stays TRUE.
  void command(BOOL KsVigilQuery_typ::*input) {
    b.*input = 1;
    cycle();
    for (int i = 0; i < 10 && b.CommandBusy; ++i) cycle();
  }
  void release(BOOL KsVigilQuery_typ::*input) {
    b.*input = 0;
    cycle();
  }

  void (*fb_)(KsVigilQuery_typ*) = nullptr;
  void (*history_fn_)(KsVigilHistory_typ*) = nullptr;
  KsVigilQuery_typ b{};
  KsVigilHistory_typ h_{};
  char name_[32] = "Page";
  UDINT ids_[kRows]{};
  DINT kinds_[kRows]{};
};

TEST_F(Query, PagesThroughTheStoredAlarmsWithExecuteAndNext) {
  store(25);
  activate();
  EXPECT_EQ(b.StatusID, 0);

  struct Step {
    BOOL KsVigilQuery_typ::*input;
    UDINT rows;
    BOOL more;
    size_t first;  // the history row the page starts at
  };
  const Step steps[] = {{&KsVigilQuery_typ::Execute, 10, 1, 0},
                        {&KsVigilQuery_typ::Next, 10, 1, 10},
                        {&KsVigilQuery_typ::Next, 5, 0, 20}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.first);
    b.*s.input = 1;
    cycle(false);
    EXPECT_TRUE(b.CommandBusy);
    EXPECT_FALSE(b.CommandDone);
    zr_com_pump_all(10);
    cycle();
    EXPECT_FALSE(b.CommandBusy);
    EXPECT_TRUE(b.CommandDone);
    EXPECT_EQ(b.StatusID, 0);
    EXPECT_EQ(b.Info.RowsRead, s.rows);
    EXPECT_EQ(b.Info.HasMoreRows, s.more);
    EXPECT_EQ(b.Info.AvailableSpace, kRows);
    EXPECT_EQ(written(s.rows), stored(s.first, s.rows));
    release(s.input);
    EXPECT_FALSE(b.CommandDone);
  }
  EXPECT_EQ(ids_[5], 0u);  // the elements behind the last page's rows are cleared

  // Held after completion: Done stays, no second run.
  command(&KsVigilQuery_typ::Execute);
  EXPECT_TRUE(b.CommandDone);
  for (int i = 0; i < 3; ++i) cycle(false);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.Info.RowsRead, 10u);

  // A change stored between two runs moves the older rows one further: the Next after
  // it starts one row earlier in the history and repeats the previous page's last row.
  release(&KsVigilQuery_typ::Execute);
  store(26);
  command(&KsVigilQuery_typ::Next);
  EXPECT_EQ(b.Info.RowsRead, 10u);
  EXPECT_EQ(written(10), stored(10, 10));
}

// Execute and Next rising in one cycle run from the first row; a Next before any run
// starts at row 1; Execute falling while the run is posted shows Done for one cycle.
TEST_F(Query, CommandEdges) {
  store(25);
  activate();
  b.Execute = 1;
  b.Next = 1;
  cycle();
  cycle();
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(written(10), stored(0, 10));
  b.Execute = 0;
  cycle();
  EXPECT_FALSE(b.CommandDone);  // the falling Execute resets; Next stays high and waits
  b.Next = 0;
  cycle();
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
}

TEST_F(Query, NextBeforeAnyRunStartsAtRowOne) {
  store(25);
  activate();
  command(&KsVigilQuery_typ::Next);
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.Info.RowsRead, 10u);
  EXPECT_TRUE(b.Info.HasMoreRows);
  EXPECT_EQ(written(10), stored(1, 10));
}

TEST_F(Query, ExecuteFallingWhileTheRunIsPostedShowsDoneForOneCycle) {
  store(3);
  activate();
  b.Execute = 1;
  cycle(false);
  b.Execute = 0;
  cycle(false);
  EXPECT_TRUE(b.CommandBusy);
  zr_com_pump_all(10);
  cycle(false);
  EXPECT_FALSE(b.CommandBusy);
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.Info.RowsRead, 3u);
  cycle(false);
  EXPECT_FALSE(b.CommandDone);
  EXPECT_EQ(b.StatusID, 0);
}

// What a run that ends without rows or fails shows; Info keeps the previous run's values
// unless the run wrote rows.
TEST_F(Query, StatusesOfARun) {
  store(5);
  activate();
  struct Case {
    const char* name;  // nullptr: Name absent
    int32_t status;
    bool done;
    UDINT rows;  // Info.RowsRead afterwards
  };
  const Case cases[] = {
      {"Unknown", ksVIGIL_ERR_QUERY_NOT_FOUND, false, 5},  // Info unchanged
      {nullptr, ksVIGIL_ERR_NAME_NULL, false, 5},          // no command started
      {"page", ksVIGIL_ERR_QUERY_NOT_FOUND, false, 5},     // names are case-sensitive
      {"None", ksVIGIL_INF_QUERY_NO_DATA, true, 0},        // found nothing: done, not an error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name != nullptr ? c.name : "absent");
    b.Name = std::strcpy(name_, "Page");
    command(&KsVigilQuery_typ::Execute);
    ASSERT_EQ(b.Info.RowsRead, 5u);
    release(&KsVigilQuery_typ::Execute);
    b.Name = c.name != nullptr ? std::strcpy(name_, c.name) : nullptr;
    b.Execute = 1;
    cycle();
    cycle();
    EXPECT_FALSE(b.CommandBusy);
    EXPECT_EQ(b.StatusID, c.status);
    EXPECT_EQ(b.CommandDone, c.done);
    EXPECT_EQ(b.Error, !c.done);
    EXPECT_EQ(b.Info.Diag.StatusID.ID, c.status);
    EXPECT_EQ(b.Info.RowsRead, c.rows);
    EXPECT_EQ(b.Info.HasMoreRows, 0);
    EXPECT_EQ(zr_com_pending_jobs(), 0u);
    // The status stays after the input falls (NoAutoReset) until ErrorReset rises
    // (the runner then clears Info with it).
    release(&KsVigilQuery_typ::Execute);
    EXPECT_EQ(b.StatusID, c.status);
    b.ErrorReset = 1;
    cycle();
    EXPECT_EQ(b.StatusID, 0);
    EXPECT_FALSE(b.Error);
    b.ErrorReset = 0;
    cycle();
  }
  // A later success does not clear a status the block set: only ErrorReset does.
  b.Name = std::strcpy(name_, "None");
  command(&KsVigilQuery_typ::Execute);
  release(&KsVigilQuery_typ::Execute);
  b.Name = std::strcpy(name_, "Page");
  command(&KsVigilQuery_typ::Execute);
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.Info.RowsRead, 5u);
  EXPECT_EQ(b.StatusID, ksVIGIL_INF_QUERY_NO_DATA);
}

TEST_F(Query, WaitsForTheQueryServiceAndSuspendsWhileItIsGone) {
  store(5);
  Tavik::Pointer<kest::IService> service = queryService();
  ASSERT_TRUE(service);
  ASSERT_GE(line1_->unregisterService(service), 0);
  zr_com_pump_all(10);
  b.Enable = 1;
  b.Execute = 1;  // already TRUE before the service is there
  for (int i = 0; i < 4; ++i) cycle();
  EXPECT_FALSE(b.Active);
  EXPECT_EQ(b.StatusID, ksVIGIL_INF_WAIT_CORE_FB);
  EXPECT_FALSE(b.Error);

  ASSERT_GE(line1_->registerService(service, nullptr), 0);
  zr_com_pump_all(10);
  for (int i = 0; i < 4 && !b.Active; ++i) cycle(false);
  ASSERT_TRUE(b.Active);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_TRUE(b.CommandBusy);  // started in the first active cycle
  zr_com_pump_all(10);
  cycle();
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.Info.RowsRead, 5u);
  release(&KsVigilQuery_typ::Execute);

  // Lost: the status once, Info kept, commands suspended.
  ASSERT_GE(line1_->unregisterService(service), 0);
  zr_com_pump_all(10);
  cycle();
  EXPECT_EQ(b.StatusID, ksVIGIL_INF_WAIT_CORE_FB);
  EXPECT_TRUE(b.Active);
  EXPECT_EQ(b.Info.RowsRead, 5u);
  b.Next = 1;  // rises while lost
  cycle();
  EXPECT_FALSE(b.CommandBusy);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);

  // Bound again: cleared, and the held Next starts in the first connected cycle.
  ASSERT_GE(line1_->registerService(service, nullptr), 0);
  zr_com_pump_all(10);
  cycle(false);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_TRUE(b.CommandBusy);
  zr_com_pump_all(10);
  cycle();
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.Info.RowsRead, 0u);  // from row 5, behind the 5 rows read: nothing left
  EXPECT_EQ(b.StatusID, ksVIGIL_INF_QUERY_NO_DATA);
}

// A run without the service fails with the framework's missing-service status; a run
// that the background context dropped did nothing and ends with the abort status. Both
// leave Info as the previous run left it.
TEST_F(Query, ARunThatDidNotHappenLeavesInfoAsItWas) {
  store(25);
  activate();
  command(&KsVigilQuery_typ::Execute);
  ASSERT_EQ(b.Info.RowsRead, 10u);
  release(&KsVigilQuery_typ::Execute);
  const std::vector<Row> page = written(10);

  Tavik::Pointer<kest::IService> service = queryService();
  b.Next = 1;
  cycle(false);
  ASSERT_GE(line1_->unregisterService(service), 0);
  zr_com_pump_all(10);  // the run finds no service
  cycle();
  EXPECT_TRUE(b.CommandBusy);  // collected only once the service is back
  ASSERT_GE(line1_->registerService(service, nullptr), 0);
  zr_com_pump_all(10);
  cycle();
  EXPECT_EQ(b.StatusID, kServiceMissing);
  EXPECT_TRUE(b.Error);
  EXPECT_FALSE(b.CommandDone);
  EXPECT_EQ(b.Info.RowsRead, 10u);
  EXPECT_TRUE(b.Info.HasMoreRows);
  release(&KsVigilQuery_typ::Next);
  b.ErrorReset = 1;
  cycle();
  b.ErrorReset = 0;
  cycle();
  ASSERT_EQ(b.StatusID, 0);
  command(&KsVigilQuery_typ::Execute);  // the status went back to 0 and the runner cleared Info
  ASSERT_EQ(b.Info.RowsRead, 10u);
  release(&KsVigilQuery_typ::Execute);

  zr_fault_arm("com.abort", 1);
  b.Next = 1;
  cycle();
  cycle();
  zr_fault_clear_all();
  EXPECT_FALSE(b.CommandBusy);
  EXPECT_EQ(b.StatusID, ksVIGIL_ERR_JOB_DROPPED);
  EXPECT_TRUE(b.Error);  // the run did not happen: never shown as done
  EXPECT_FALSE(b.CommandDone);
  EXPECT_EQ(b.Info.RowsRead, 10u);
  EXPECT_TRUE(b.Info.HasMoreRows);
  EXPECT_EQ(written(10), page);

  // The page behind the last successful run is still the next one.
  release(&KsVigilQuery_typ::Next);
  b.ErrorReset = 1;
  cycle();
  b.ErrorReset = 0;
  cycle();
  command(&KsVigilQuery_typ::Next);
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.Info.RowsRead, 10u);
  EXPECT_EQ(written(10), stored(10, 10));
}

TEST_F(Query, EnableFallingWhileARunIsPostedShutsDownAfterIt) {
  store(25);
  activate();
  command(&KsVigilQuery_typ::Execute);
  release(&KsVigilQuery_typ::Execute);
  b.Next = 1;
  cycle(false);
  EXPECT_EQ(zr_com_pending_jobs(), 1u);
  b.Enable = 0;
  for (int i = 0; i < 10 && b.Internal[1] != 0; ++i) cycle();
  EXPECT_EQ(b.Internal[1], 0u);
  EXPECT_FALSE(b.Active);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
  EXPECT_EQ(written(10), stored(10, 10));  // the run ended before the block went
  EXPECT_EQ(b.Info.RowsRead, 0u);
  EXPECT_EQ(b.Info.AvailableSpace, 0u);
  EXPECT_FALSE(b.Info.HasMoreRows);
}

TEST_F(Query, FaceplateConnectedUnderThePartsName) {
  activate();
  std::string name;
  FaceplateHandler handler = connectedFaceplate(&b, name);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(name, "Line1.KsVigilQuery");
  {
    const std::string text = faceplateAnswer(handler, "FBinit", 0);
    EXPECT_EQ(zrtest::topIds(text),
              (std::vector<std::string>{"KsVigilQuery", "KsComIdentType", "KsVigilQueryModeEnum",
                                        "KsVigilQueryInfoType", "KsVigilDiagType", "KsVigilStatusIDType",
                                        "KsVigilErrorEnum", "KsComSeveritiesEnum"}));
    EXPECT_NE(text.find("(Member ID=Mode DT=KsVigilQueryModeEnum Kind=cmd Flag=0 Text=)"), std::string::npos);
    EXPECT_NE(text.find("(Member ID=Next DT=BOOL Kind=cmd Flag=0 Text=)"), std::string::npos);
    EXPECT_NE(text.find("(Field ID=HasMoreRows DT=BOOL Default= Text=)"), std::string::npos);
  }
  {
    b.Info.AvailableSpace = 10;
    b.Info.RowsRead = 7;
    b.Language = nullptr;
    const std::string text = faceplateAnswer(handler, "FBcyclic", zrtest::wordOf(&b));
    for (const char* value : {"(Value ID=Language Absent=1)(Value ID=Mode V=0)(Value ID=Name V=Page)",
                              "(Value ID=AvailableSpace V=10)(Value ID=RowsRead V=7)(Value ID=HasMoreRows V=0)"})
      EXPECT_NE(text.find(value), std::string::npos) << value << " in " << text;
    EXPECT_NE(text.find("pFB->Info.Diag.StatusID"), std::string::npos);
    EXPECT_NE(text.find("struc_0->Internal"), std::string::npos);
  }
}

}  // namespace
}  // namespace vigilblocks

namespace vigilblocks {
namespace {

// Threaded: query pages run on the background thread while a task thread raises and
// resets alarms, whose changes the history records as their events arrive on their
// own thread; every command ends, and once the task stopped and everything arrived a
// last page reads the newest rows.
TEST_F(Query, PagesOnTheBackgroundThreadWhileATaskRaisesAndResets) {
  store(12);
  activate();
  zr_com_set_threaded(TRUE);
  const int started = callBesideATask(fb_, b, [this](int i) {
    const int phase = (i / 2) % 4;  // Execute, idle, Next, idle
    b.Execute = phase == 0 ? 1 : 0;
    b.Next = phase == 2 ? 1 : 0;
  });
  EXPECT_GT(started, 0);
  endCommandsThenRunOne(fb_, b, {&KsVigilQuery_typ::Execute, &KsVigilQuery_typ::Next});
  // The last page is read with the threads stopped and everything delivered, so that no
  // change arriving late moves the rows between the run and the comparison.
  zr_com_set_threaded(FALSE);
  zr_com_pump_all(100);
  command(&KsVigilQuery_typ::Execute);
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.Info.RowsRead, kRows);
  EXPECT_TRUE(b.Info.HasMoreRows);
  EXPECT_EQ(written(kRows), stored(0, kRows));
}

}  // namespace
}  // namespace vigilblocks
