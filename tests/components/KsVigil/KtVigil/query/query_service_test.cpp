// The query service over a core's pending alarms: configured queries run by name with
// paging and the more-rows status, the source table, the handler that attaches update
// counters to the sources, and the pending source's columns and change notices.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "../lists/list_fixture.hpp"
#include "kest/Config.hpp"
#include "query/PendingQuerySource.hpp"
#include "query/StdQueryService.hpp"
#include "zr/sim/pv.h"

namespace {

using kest::IQueryFilter;
using kest::QueryVariant;
using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::IQueryService;
using kest::KsAlarm::PendingQuerySource;
using kest::KsAlarm::ProjectionRenderState;
using kest::KsAlarm::Ref;
using kest::KsAlarm::StdQueryHandler;
using kest::KsAlarm::StdQueryService;
namespace QS = kest::KsAlarm::QueryStatus;
namespace Ack = kest::KsAlarm::Acknowledge;

// Used for the section header, the reader and onData alike; the three must agree for the queries
// to be found.
constexpr const char* kSection = "kest.Vigil.Core.Queries";

// "Q": names of the pending alarms of severity 3 or more, counted into HotCnt.
const char* kQ =
    "Q/Name : STRING = Q\n"
    "Q/Source : STRING = PendingAlarms\n"
    "Q/Update : STRING = HotCnt\n"
    "Q/SELECT/C1/Column : STRING = Name\n"
    "Q/SELECT/C1/PV : STRING = names[]\n"
    "Q/WHERE/W1/Column : STRING = Severity\n"
    "Q/WHERE/W1/Operator : STRING = ge\n"
    "Q/WHERE/W1/Value : STRING = 3\n"
    "All/Name : STRING = All\n"
    "All/Source : STRING = PendingAlarms\n"
    "All/SELECT/C1/Column : STRING = Name\n"
    "All/SELECT/C1/PV : STRING = names[]\n"
    "Lost/Name : STRING = Lost\n"
    "Lost/Source : STRING = StoredAlarms\n"
    "Lost/Update : STRING = LostCnt\n"
    "Lost/SELECT/C1/Column : STRING = Name\n"
    "Lost/SELECT/C1/PV : STRING = names[]\n";

// Connects the whole chain: the list reports to source_, the service knows source_ by name, and
// manager_ attaches its queries through handler_, which reaches the service. Tests load queries
// with read(), raise alarms and look at names_ and the counters.
class QueryServiceTest : public vigillists::ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    if (HasFatalFailure()) return;
    // Elements 0 to 4 of 20 characters match names_[5][21], whose extra byte holds the terminator.
    // These five elements are the row capacity that the runs report.
    ASSERT_EQ(zr_pv_declare("names", names_, zr_pv_array(zr_pv_string(20), 0, 4)), 0u);
    ASSERT_EQ(zr_pv_declare_basic("HotCnt", &hotCnt_, ZR_IEC_UDINT), 0u);
    ASSERT_EQ(zr_pv_declare_basic("LostCnt", &lostCnt_, ZR_IEC_UDINT), 0u);
    // Without the observer the source could still be walked, but its listeners would get no change
    // notices.
    list.setObserver(&source_);
    manager_.reset(new kest::QueryManager(handler_));
    service_ = new StdQueryService(*manager_);
    ASSERT_GE(line1->registerService(Tavik::Pointer<kest::IService>(service_), nullptr), 0);
    // The handler works only while it holds the service; with an empty holder it neither attaches
    // nor withdraws counters.
    handler_.service().assign(service_);
    // Entered before any test calls read(), because a query read while its source is not entered
    // gets no listener. The name must equal the Source value of the queries to the letter.
    service_->addQuerySource("PendingAlarms", &source_);
  }
  // The order matters: the manager's queries are attached to source_ through the handler and the
  // service, so it goes while all three still exist. The list then forgets source_ before the base
  // fixture is taken down.
  void TearDown() override {
    manager_.reset();
    list.setObserver(nullptr);
    ListFixture::TearDown();
  }

  // Reads the query section of the configuration (loaded with the lines first).
  void read(const std::string& lines, const char* configuration = "Line1") {
    std::string text = std::string("[") + configuration + "/" + kSection + "]\n" + lines;
    ASSERT_EQ(zr_config_load_text(text.c_str()), 0) << text;
    kest::ConfigReader reader(configuration, kSection);
    ASSERT_NE(reader.reader(), nullptr);
    manager_->onData("Line1", kSection, *reader.reader());
  }
  // Raises `n` alarms "A0".. of the severity, newest first in the list.
  void raise(int n, uint32_t severity) {
    for (int i = 0; i < n; ++i) {
      props_.push_back(vigiltest::properties(Ack::REQUIRED));
      props_.back()->severity = severity;
      make(("A" + std::to_string(sessions.size())).c_str(), *props_.back()).activate();
    }
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& n : names_) out.emplace_back(n);
    return out;
  }

  char names_[5][21]{};
  UDINT hotCnt_ = 0, lostCnt_ = 0;
  // make() takes the property set by reference, so the sets are held here until the fixture ends.
  std::vector<Ref<kest::KsAlarm::PropertySet>> props_;
  StdQueryHandler handler_;
  // Declared before source_, so it would be destroyed after it; TearDown therefore resets it by
  // hand.
  std::unique_ptr<kest::QueryManager> manager_;
  PendingQuerySource source_{list};
  StdQueryService* service_ = nullptr;
};

TEST_F(QueryServiceTest, RunsFillTheArraysAndTellWhetherMoreRowsMatch) {
  read(kQ);
  // In p the two flags switch the first and the last index on: {false, true, 0, 2} walks rows 0 to
  // 2. It writes 3 rows and returns 0 although 6 match, because rows outside the bounds do not
  // count as more rows.
  struct Case {
    const char* what;
    int matching, rejected;
    IQueryService::RunParameters p;
    int32_t status;
    uint32_t rows;
  } cases[] = {
      {"5 matches into 5 rows", 5, 0, {}, 0, 5},
      {"6 matches into 5 rows", 6, 0, {}, QS::MORE_ROWS, 5},
      {"5 matches behind rejected rows", 5, 3, {}, 0, 5},
      {"the last index bounds the walk", 6, 0, {false, true, 0, 2, nullptr}, 0, 3},
      {"first index past the end", 3, 0, {true, false, 7, 0, nullptr}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The alarms require acknowledgement, so both calls are needed before they leave the list. The
    // check below makes sure that no row of the previous case is counted in this one.
    for (auto& s : sessions) s->reset(), s->acknowledge();
    sessions.clear();
    ASSERT_TRUE(list.rows().empty());
    raise(c.rejected, 1);  // oldest: at the end of the list
    raise(c.matching, 3);
    // Old content must not pass for a result: the run has to clear the elements behind the last
    // row as well, since they are expected to be empty.
    std::memset(names_, 'x', sizeof names_);
    IQueryService::RunResult r{99, 99, 99};
    EXPECT_EQ(service_->runQuery("Q", &c.p, &r), c.status);
    EXPECT_EQ(r.rowsWritten, c.rows);
    EXPECT_EQ(r.rowCapacity, 5u);
    std::vector<std::string> got = names();
    // With 3 rejected and 5 matching alarms row 0 is "A7" and row 4 is "A3". With 6 matching and
    // none rejected the rows are "A5" to "A1", and "A0" is the one that did not fit.
    for (uint32_t i = 0; i < 5; ++i) {
      // Newest first: row i is the alarm raised (matching - 1 - i) after the rejected ones.
      std::string want = i < c.rows ? "A" + std::to_string(c.rejected + c.matching - 1 - i) : "";
      EXPECT_EQ(got[i], want) << i;
    }
  }
}

TEST_F(QueryServiceTest, UnknownQueriesAndSourcesReachNothing) {
  read(kQ);
  raise(2, 3);
  // The sevens show that a refused run leaves the caller's record untouched.
  IQueryService::RunResult r{7, 7, 7};
  EXPECT_EQ(service_->runQuery("Nope", nullptr, &r), QS::QUERY_NOT_FOUND);
  EXPECT_EQ(service_->runQuery("q", nullptr, &r), QS::QUERY_NOT_FOUND);  // names are exact
  EXPECT_EQ(service_->runQuery("Lost", nullptr, &r), QS::QUERY_NOT_FOUND);  // source not entered
  EXPECT_EQ(r.rowsWritten, 7u);
  EXPECT_STREQ(names_[0], "");
  EXPECT_EQ(service_->runQuery("All", nullptr, nullptr), 0);  // no result record: fine
  EXPECT_STREQ(names_[0], "A1");
}

TEST_F(QueryServiceTest, TheSourceTableIsCaseSensitiveAndReplaces) {
  PendingQuerySource other(list);
  EXPECT_EQ(other.textSystem(), nullptr);
  service_->addQuerySource("pendingalarms", &other);
  EXPECT_EQ(other.textSystem(), &service_->textSystem());  // given on entry
  EXPECT_EQ(service_->findSource("PendingAlarms"), &source_);
  EXPECT_EQ(service_->findSource("pendingalarms"), &other);
  // Entering a known name replaces its source, so the count stays at 2 while both names lead to
  // the same object.
  service_->addQuerySource("PendingAlarms", &other);
  EXPECT_EQ(service_->findSource("PendingAlarms"), &other);
  EXPECT_EQ(service_->sourceCount(), 2u);
  EXPECT_TRUE(service_->removeQuerySource("pendingalarms"));
  EXPECT_FALSE(service_->removeQuerySource("pendingalarms"));
  EXPECT_FALSE(service_->removeQuerySource("StoredAlarms"));
  // other is a local object: the table must point to source_ again before it goes out of scope.
  service_->addQuerySource("PendingAlarms", &source_);
}

TEST_F(QueryServiceTest, UpdateCountersFollowTheListThroughTheHandler) {
  read(kQ);
  EXPECT_EQ(source_.listenerCount(), 1u);  // "Q" only; "Lost" found no source
  raise(1, 1);  // rejected by Q's filter
  EXPECT_EQ(hotCnt_, 0u);
  // Each step below adds one to the counter: the new row gives 1, the acknowledgement 2 and the
  // removal 3.
  raise(1, 4);
  EXPECT_EQ(hotCnt_, 1u);
  sessions.back()->acknowledge();  // an update (type 2), counted by default
  EXPECT_EQ(hotCnt_, 2u);
  // The alarm is already acknowledged, so the reset is what takes it off the list.
  sessions.back()->reset();  // removed
  EXPECT_EQ(hotCnt_, 3u);
  EXPECT_EQ(lostCnt_, 0u);
  read("", "None");  // dropping the queries withdraws their notifications
  EXPECT_EQ(source_.listenerCount(), 0u);
  // Once the service has left the registry the handler does nothing.
  read(kQ);
  EXPECT_EQ(source_.listenerCount(), 1u);
  // The address is taken while "Q" still exists; after the next read it serves only to find the
  // entry.
  kest::IQueryNotification* left = &manager_->getQuery("Q")->notification();
  // Passing the service that the handler holds makes it let go of it.
  handler_.service().onService(service_);
  EXPECT_TRUE(handler_.service().empty());
  // The query goes, but the handler can no longer withdraw its notification, so the source keeps
  // the entry. No alarm may change until it is removed below, or the notice would go to a
  // destroyed object.
  read("", "None");
  EXPECT_EQ(source_.listenerCount(), 1u);
  source_.removeListener(left);  // by address only: the query is gone
}

TEST_F(QueryServiceTest, PendingRowsShowTheirSessionsColumns) {
  auto p = vigiltest::properties(Ack::REQUIRED);
  p->severity = 2;
  p->code = 100;
  p->message = "Temp high";
  p->additionalInformation1 = "ai one";
  p->additionalInformation2 = "ai two";
  AlarmSession& s = make("Temp", *p);
  s.activate();
  ASSERT_EQ(list.rows().size(), 1u);
  // A copy, so that the time can be set to a known value without changing the list's own row.
  ProjectionRenderState entry = list.rows()[0];
  // 1700000000 s plus 1500 ms: the whole second carries over, so the row must show 1700000001 s
  // and 500 ms.
  entry.time = kest::KsAlarm::AlarmTimePoint(kest::KsAlarm::Milliseconds(int64_t(1700000000) * 1000 + 1500));
  char scope[256];
  s.copyContextPath(scope, sizeof scope);
  PendingQuerySource::Row row(entry, &service_->textSystem());
  struct Text {
    const char* column;
    std::string value;
  } texts[] = {{"Name", "Temp"},
               {"Scope", scope},
               {"Message", "Temp high"},
               {"AdditionalInformation1", "ai one"},
               {"AdditionalInformation2", "ai two"}};
  for (const Text& t : texts) {
    QueryVariant v = row.getValue(t.column);
    ASSERT_EQ(v.kind(), QueryVariant::KIND_TEXT) << t.column;
    EXPECT_EQ(std::string(v.getStringPtr()), t.value) << t.column;
  }
  struct Number {
    const char* column;
    uint32_t value;
  } numbers[] = {{"InstanceID", s.getId()}, {"Code", 100}, {"Severity", 2}, {"StateActive", 1},
                 {"StateAcknowledged", 0}};
  for (const Number& n : numbers) {
    QueryVariant v = row.getValue(n.column);
    EXPECT_EQ(v.kind(), QueryVariant::KIND_UNSIGNED) << n.column;
    EXPECT_EQ(v.asUnsigned(), n.value) << n.column;
  }
  QueryVariant t = row.getValue("TimeStamp");
  EXPECT_EQ(t.kind(), QueryVariant::KIND_TIMESTAMP);
  EXPECT_EQ(t.seconds(), 1700000001u);
  EXPECT_EQ(t.milliseconds(), 500);
  // Column names are matched exactly: another case or a trailing blank gives an empty value, as an
  // unknown column does.
  for (const char* none : {"Category", "StateChange", "name", "", "TimeStamp "})
    EXPECT_EQ(row.getValue(none).kind(), QueryVariant::KIND_EMPTY) << none;
  // The states read 0 or 1 whatever else the state word holds.
  s.acknowledge();
  // The row was built before the acknowledgement, so the state is read from the session at each
  // call and not kept from the start.
  EXPECT_EQ(row.getValue("StateAcknowledged").asUnsigned(), 1u);
  s.reset();
  EXPECT_EQ(row.getValue("StateActive").asUnsigned(), 0u);
}

// Notices reach listeners per entry, filtered; removing a notification added twice
// removes both entries and keeps the others in order.
class Notes final : public kest::IQueryNotification {
 public:
  explicit Notes(std::vector<std::string>& log, const char* name) : log_(log), name_(name) {}
  void onChange(unsigned long rowId, ChangeType type) override {
    log_.push_back(name_ + ":" + std::to_string(rowId) + ":" + std::to_string(type));
  }

 private:
  // Shared by the listeners of a test, so that the order of notices between them can be checked
  // too.
  std::vector<std::string>& log_;
  std::string name_;
};
class SeverityAtLeast3 final : public IQueryFilter {
 public:
  bool check(IGetValue& row) override { return row.getValue("Severity").asUnsigned() >= 3; }
};

TEST_F(QueryServiceTest, NoticesGoToEachEntryThatItsFilterLets) {
  std::vector<std::string> log;
  Notes a(log, "a"), b(log, "b");
  SeverityAtLeast3 hot;
  // Entries are kept in the order of adding, and the same notification may be entered twice: a,
  // then b with its filter, then a again.
  service_->addSourceListener(&a, nullptr, "PendingAlarms");
  service_->addSourceListener(&b, &hot, "PendingAlarms");
  service_->addSourceListener(&a, nullptr, "PendingAlarms");
  service_->addSourceListener(&a, nullptr, "StoredAlarms");  // not entered: nothing
  EXPECT_EQ(source_.listenerCount(), 3u);
  raise(1, 1);
  const std::string id1 = std::to_string(sessions.back()->getId());
  raise(1, 5);
  const std::string id2 = std::to_string(sessions.back()->getId());
  // The alarm of severity 1 reaches only the two entries of a. The one of severity 5 passes b's
  // filter as well and gives a, b, a in the order of entry.
  EXPECT_EQ(log, (std::vector<std::string>{"a:" + id1 + ":0", "a:" + id1 + ":0", "a:" + id2 + ":0",
                                           "b:" + id2 + ":0", "a:" + id2 + ":0"}));
  log.clear();
  // One call removes both entries of a, which leaves only b.
  service_->removeSourceListener(&a, "PendingAlarms");
  service_->removeSourceListener(&b, "StoredAlarms");  // not entered: nothing
  EXPECT_EQ(source_.listenerCount(), 1u);
  sessions.back()->acknowledge();
  EXPECT_EQ(log, (std::vector<std::string>{"b:" + id2 + ":2"}));
  // b lives on this test's stack while source_ belongs to the fixture, so it has to leave the
  // source before the test returns.
  source_.removeListener(&b);
}

}  // namespace
