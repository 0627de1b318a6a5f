// Configured queries: reading the query section (faulty parts and queries and their
// events, value typing, result paths, update counters), runs through the test query
// service, and the "Hot" scenario over the pending alarms.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "kest/Config.hpp"
#include "kest/query/QueryManager.hpp"
#include "pv_rows_fixture.hpp"
#include "test_query_service.hpp"
#include "zr/sim/com.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using kest::QueryVariant;
using querytest::Data;
using querytest::Item;
using querytest::QueryService;
using querytest::RowSource;
using querytest::RunResult;
namespace QC = kest::QueryCode;

constexpr const char* kSection = "kest.Vigil.Core.Queries";

// Each test creates its manager as a local, so the manager is gone before the service, the row
// source and the variables' storage held here.
class Queries : public querytest::PvRows {
 protected:
  void SetUp() override {
    PvRows::SetUp();
    // A failed ASSERT inside the base SetUp returns only from that function, so it has to be asked
    // for here before the declarations go on.
    if (HasFatalFailure()) return;
    // The bounds 0 and 3 are inclusive and match the four elements of alarms_.
    ASSERT_EQ(zr_pv_declare("Alarms", alarms_, zr_pv_array(itemType_, 0, 3)), 0u);
    ASSERT_EQ(zr_pv_declare_basic("HotCnt", &hotCnt_, ZR_IEC_UDINT), 0u);
    ASSERT_EQ(zr_pv_declare_basic("Signed", &signed_, ZR_IEC_DINT), 0u);
    ASSERT_EQ(zr_pv_declare_basic("Limit", &limit_, ZR_IEC_UDINT), 0u);
    service_.sources["PendingAlarms"] = &pending_;
    // Drops what the setup may have logged, so that the tests can count events from zero.
    zr_diag_clear();
  }

  // Loads the section text (lines "Group/.../Name : TYPE = value") and reads it.
  void read(kest::QueryManager& m, const std::string& lines, const char* section = kSection) {
    std::string text = std::string("[Core/") + section + "]\n" + lines;
    // An ASSERT in this helper ends only the helper; the calling test records the failure and
    // carries on.
    ASSERT_EQ(zr_config_load_text(text.c_str()), 0) << text;
    kest::ConfigReader reader("Core", section);
    ASSERT_EQ(reader.status(), 0);
    ASSERT_NE(reader.reader(), nullptr);
    // The manager is called directly, as if the registry had delivered the section. The first
    // argument returns as an argument of the event for a faulty query.
    m.onData("CoreRegistry", section, *reader.reader());
  }

  // Copies the records, so the result stays as it is when more events are logged or the log is
  // cleared.
  static std::vector<zr_diag_record> events() {
    std::vector<zr_diag_record> out(zr_diag_count());
    for (uint32_t i = 0; i < out.size(); ++i) zr_diag_get(i, &out[i]);
    return out;
  }

  QueryService service_;
  RowSource pending_;
  // These members are the memory behind the declared process variables: the manager writes results
  // and counters into them, and the tests read them directly.
  Item alarms_[4]{};
  UDINT hotCnt_ = 0;
  DINT signed_ = 0;
  UDINT limit_ = 0;
};

// Rows with a severity of at least 3 put their name and time into Names and Times, and HotCnt
// counts the changes of such rows. UpdateMode is left out here, so the default applies until a
// test appends it.
const char* kHot =
    "Hot/Name : STRING = Hot\n"
    "Hot/Source : STRING = PendingAlarms\n"
    "Hot/Update : STRING = HotCnt\n"
    "Hot/SELECT/C1/Column : STRING = Name\n"
    "Hot/SELECT/C1/PV : STRING = Names[]\n"
    "Hot/SELECT/C2/Column : STRING = TimeStamp\n"
    "Hot/SELECT/C2/PV : STRING = Times[]\n"
    "Hot/WHERE/W1/Column : STRING = Severity\n"
    "Hot/WHERE/W1/Operator : STRING = ge\n"
    "Hot/WHERE/W1/Value : STRING = 3\n";

TEST_F(Queries, HotScenarioWritesTheMatchingRowsAndCountsChanges) {
  kest::QueryManager manager(service_);
  read(manager, kHot);
  ASSERT_EQ(manager.queryCount(), 1u);
  EXPECT_TRUE(events().empty());
  // The severities 5, 1 and 3 against the limit 3 let the rows 0 and 2 through; row 2 lies exactly
  // on the limit.
  pending_.add({{"Name", QueryVariant::fromText("A")}, {"Severity", QueryVariant::fromUnsigned(5)},
                {"TimeStamp", QueryVariant::fromTimeStamp(1700000000u, 100, 0, false)}});
  pending_.add({{"Name", QueryVariant::fromText("B")}, {"Severity", QueryVariant::fromUnsigned(1)},
                {"TimeStamp", QueryVariant::fromTimeStamp(1700000001u, 200, 0, false)}});
  pending_.add({{"Name", QueryVariant::fromText("C")}, {"Severity", QueryVariant::fromUnsigned(3)},
                {"TimeStamp", QueryVariant::fromTimeStamp(1700000002u, 300, 0, false)}});
  // Old contents in every element make it visible whether the run clears the elements it does not
  // fill.
  for (auto& n : names_) std::strcpy(n, "old");
  for (auto& t : times_) t = {1, 1, 1};

  RunResult r;
  EXPECT_EQ(service_.runQuery(manager, "Hot", &r), 0);
  EXPECT_EQ(r.rowsWritten, 2u);
  EXPECT_EQ(r.rowCapacity, 10u);
  // The index of the last row in the source, not in the result: row 2 is the second one written.
  EXPECT_EQ(r.lastRowId, 2u);
  EXPECT_STREQ(names_[0], "A");
  // Matching rows are packed without gaps, so the source's row 2 lands in element 1.
  EXPECT_STREQ(names_[1], "C");
  EXPECT_EQ(times_[0].epoch, 1700000000u);
  EXPECT_EQ(times_[1].epoch, 1700000002u);
  EXPECT_EQ(times_[1].msOffset, 300);
  for (int i = 2; i < 10; ++i) {
    EXPECT_STREQ(names_[i], "") << i;
    EXPECT_EQ(times_[i].epoch, 0u) << i;
  }

  ASSERT_EQ(pending_.listenerCount(), 1u);
  // A change counts only if the row passes the query's filter; row 0 has severity 5.
  pending_.notifyChange(0, kest::IQueryNotification::CHANGE_ADDED);
  EXPECT_EQ(hotCnt_, 1u);
  pending_.notifyChange(1, kest::IQueryNotification::CHANGE_ADDED);  // filtered out
  EXPECT_EQ(hotCnt_, 1u);
  pending_.notifyChange(0, kest::IQueryNotification::CHANGE_UPDATED);  // UpdateMode 0 counts it
  EXPECT_EQ(hotCnt_, 2u);

  // The counter is not reset by reading the section again and goes on from 2.
  read(manager, std::string(kHot) + "Hot/UpdateMode : DINT = 1\n");
  ASSERT_EQ(pending_.listenerCount(), 1u);  // the old query withdrew its notification
  // Row 2 passes the filter, so it is UpdateMode 1 that keeps this update from being counted; the
  // added row below still counts.
  pending_.notifyChange(2, kest::IQueryNotification::CHANGE_UPDATED);
  EXPECT_EQ(hotCnt_, 2u);
  pending_.notifyChange(2, kest::IQueryNotification::CHANGE_ADDED);
  EXPECT_EQ(hotCnt_, 3u);
}

TEST_F(Queries, FullWriterAndUnknownQueries) {
  // Twelve matching rows against ten array elements, so the run has to stop with two rows left
  // over.
  for (int i = 0; i < 12; ++i)
    pending_.add({{"Name", QueryVariant::fromText("X")}, {"Severity", QueryVariant::fromUnsigned(4)}});
  kest::QueryManager manager(service_);
  read(manager, kHot);
  RunResult r;
  EXPECT_EQ(service_.runQuery(manager, "Hot", &r), querytest::kMoreRows);
  EXPECT_EQ(r.rowsWritten, 10u);
  EXPECT_EQ(service_.runQuery(manager, "hot"), querytest::kQueryNotFound);  // case matters
  // Starting at row 5 with at most three rows, the run takes 5, 6 and 7. Reaching the caller's own
  // limit gives 0 and not kMoreRows, although more rows would match.
  EXPECT_EQ(service_.runQuery(manager, "Hot", &r, 5, 3), 0);
  EXPECT_EQ(r.rowsWritten, 3u);
  EXPECT_EQ(r.lastRowId, 7u);
}

TEST_F(Queries, FaultyWherePartDropsOnlyThatQuery) {
  // The first text writes the operator word in upper case; the second has a logic text that names
  // #2 while W1 is the only condition.
  for (const char* where : {"Bad/WHERE/W1/Column : STRING = Severity\nBad/WHERE/W1/Operator : STRING = GE\n",
                            "Bad/WHERE/Connect : STRING = #1 AND #2\n"
                            "Bad/WHERE/W1/Column : STRING = Severity\nBad/WHERE/W1/Operator : STRING = ge\n"}) {
    SCOPED_TRACE(where);
    // events() returns everything in the log, so without this the second pass would also count the
    // events of the first.
    zr_diag_clear();
    kest::QueryManager manager(service_);
    read(manager, std::string("Good/Name : STRING = Good\nGood/Source : STRING = PendingAlarms\n") +
                      "Bad/Name : STRING = Bad\nBad/Source : STRING = PendingAlarms\n" + where +
                      "Bad/SELECT/C1/Column : STRING = Name\nBad/SELECT/C1/PV : STRING = Names[]\n");
    EXPECT_TRUE(manager.getQuery("Good"));
    EXPECT_FALSE(manager.getQuery("Bad"));
    auto e = events();
    ASSERT_EQ(e.size(), 2u);
    // Either status is accepted for both texts; what matters is that the cause comes first and the
    // event for the whole query points to it as its parent.
    EXPECT_TRUE(e[0].status == QC::CONDITION_FAULTY || e[0].status == QC::LOGIC_FAULTY);
    EXPECT_STREQ(e[0].source, "KsQuery");
    EXPECT_EQ(e[1].status, QC::QUERY_FAULTY);
    EXPECT_EQ(e[1].parent_record_id, e[0].record_id);
    // Must hold before args[1] and args[2] are read.
    ASSERT_GE(e[1].arg_count, 3u);
    EXPECT_STREQ(e[1].args[1].text, "Bad");
    EXPECT_STREQ(e[1].args[2].text, "CoreRegistry");
  }
}

TEST_F(Queries, FaultyQueryIsDroppedAlsoWithoutDiagnosticLogger) {
  // Withdrawn before the manager is created, so neither its construction nor the reading finds the
  // service.
  ASSERT_TRUE(zr_com_withdraw("kest.Com.Diag"));
  kest::QueryManager manager(service_);
  read(manager,
       "Q/Name : STRING = Q\nQ/Source : STRING = PendingAlarms\n"
       "Q/SELECT/A/Column : STRING = Name\nQ/SELECT/A/PV : STRING = Nope[]\n"
       "R/Name : STRING = R\nR/Source : STRING = PendingAlarms\n");
  // Q fails on the undeclared variable Nope, and dropping it must not depend on an event being
  // logged; R from the same section stays.
  EXPECT_FALSE(manager.getQuery("Q"));
  EXPECT_TRUE(manager.getQuery("R"));
  EXPECT_TRUE(events().empty());
  // Puts the service back for whatever runs next. The checks above are EXPECTs, so a failure there
  // does not skip this line.
  zr_com_republish("kest.Com.Diag");
}

TEST_F(Queries, UpdateVariableMustBeUdint) {
  kest::QueryManager manager(service_);
  // Q1 names a DINT and Q4 a variable that does not exist; both are refused with the same status.
  // Q3 has no counter at all, which is allowed.
  read(manager,
       "Q1/Name : STRING = Q1\nQ1/Source : STRING = PendingAlarms\nQ1/Update : STRING = Signed\n"
       "Q2/Name : STRING = Q2\nQ2/Source : STRING = PendingAlarms\nQ2/Update : STRING = HotCnt\n"
       "Q3/Name : STRING = Q3\nQ3/Source : STRING = PendingAlarms\n"
       "Q4/Name : STRING = Q4\nQ4/Source : STRING = PendingAlarms\nQ4/Update : STRING = Nope\n");
  EXPECT_FALSE(manager.getQuery("Q1"));
  EXPECT_TRUE(manager.getQuery("Q2"));
  EXPECT_TRUE(manager.getQuery("Q3"));
  EXPECT_FALSE(manager.getQuery("Q4"));
  // Q3 is valid but has nothing to count, so it registers no notification, and the refused queries
  // leave none behind.
  EXPECT_EQ(service_.added, std::vector<std::string>{"PendingAlarms"});  // Q2 only
  auto e = events();
  // Two events for each refused query, the cause and then the query itself: first Q1, then Q4.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].status, QC::UPDATE_NOT_UDINT);
  EXPECT_STREQ(e[0].args[1].text, "Signed");
  EXPECT_EQ(e[1].status, QC::QUERY_FAULTY);
  EXPECT_EQ(e[2].status, QC::UPDATE_NOT_UDINT);
  EXPECT_EQ(e[3].status, QC::QUERY_FAULTY);
}

TEST_F(Queries, ConditionValuesAreTypedFromTheirText) {
  struct Case { const char* text; QueryVariant::Kind kind; };
  // Whole numbers become unsigned, or signed when negative, as long as they fit into 32 bits.
  // 4294967296 and -2147483649 each lie one beyond the range and become reals. Hexadecimal
  // notation is not read as a number and stays text.
  const Case cases[] = {
      {"12", QueryVariant::KIND_UNSIGNED}, {" -12 ", QueryVariant::KIND_SIGNED},
      {"4294967296", QueryVariant::KIND_REAL}, {"1.5", QueryVariant::KIND_REAL},
      {"abc", QueryVariant::KIND_TEXT}, {"0x10", QueryVariant::KIND_TEXT},
      {"-2147483649", QueryVariant::KIND_REAL},
  };
  std::string lines = "Q/Name : STRING = Q\nQ/Source : STRING = PendingAlarms\n";
  int n = 0;
  for (const Case& c : cases) {
    std::string g = "Q/WHERE/W" + std::to_string(n++) + "/";
    lines += g + "Column : STRING = Severity\n" + g + "Operator : STRING = eq\n" + g + "Value : STRING = " +
             c.text + "\n";
  }
  kest::QueryManager manager(service_);
  read(manager, lines);
  auto q = manager.getQuery("Q");
  ASSERT_TRUE(q);
  // Ends the test on a wrong count, as the loop below indexes the conditions by the table.
  ASSERT_EQ(q->conditionCount(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(q->condition(i).value.kind(), cases[i].kind) << cases[i].text;
  EXPECT_EQ(q->condition(0).value.asUnsigned(), 12u);
  EXPECT_EQ(q->condition(1).value.asSigned(), -12);
  EXPECT_EQ(q->condition(2).value.asReal(), 4294967296.0);
  EXPECT_STREQ(q->condition(5).value.getStringPtr(), "0x10");
  // One byte for each of the seven conditions and one for each of the six operators between them,
  // 13 in all.
  EXPECT_EQ(q->program().size(), 2 * std::size(cases) - 1);  // all joined with AND
}

TEST_F(Queries, ResultPathsNameBaseArrayAndTarget) {
  kest::QueryManager manager(service_);
  // The brackets mark the array that the rows run through. What stands before them gives the base
  // and what follows is the target within one element. R's path with a second pair of brackets is
  // refused.
  read(manager,
       "Q/Name : STRING = Q\nQ/Source : STRING = PendingAlarms\n"
       "Q/SELECT/A/Column : STRING = Code\nQ/SELECT/A/PV : STRING = Alarms[].code\n"
       "Q/SELECT/B/Column : STRING = Code\nQ/SELECT/B/PV : STRING = Data.list[].code\n"
       "Q/SELECT/C/Column : STRING = Name\nQ/SELECT/C/PV : STRING = Names[]\n"
       "R/Name : STRING = R\nR/Source : STRING = PendingAlarms\n"
       "R/SELECT/A/Column : STRING = Code\nR/SELECT/A/PV : STRING = Alarms[].text[]\n"
       "R/SELECT/B/Column : STRING = Code\nR/SELECT/B/PV : STRING = Names[]\n");
  auto q = manager.getQuery("Q");
  ASSERT_TRUE(q);
  auto& cols = q->visitor().columns();
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(cols[0].reference->nameRef(), "Alarms");
  // The step from row to row is the whole structure, even though only its code member is written.
  EXPECT_EQ(cols[0].elementSize, sizeof(Item));
  EXPECT_EQ(cols[1].reference->nameRef(), "Data");
  // For an array inside a structure the reference is to the outer variable, and the offset leads
  // to the array.
  EXPECT_EQ(cols[1].base.offset, offsetof(Data, list));
  EXPECT_EQ(cols[2].base.type, ZR_IEC_STRING);
  // Names has ten elements but Alarms only four, so the shorter array limits the rows of the whole
  // query.
  EXPECT_EQ(q->visitor().rowCapacity(), 4u);
  EXPECT_FALSE(manager.getQuery("R"));
  auto e = events();
  // Only the faulty column A and the query are reported; R's column B adds no event.
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].status, QC::COLUMN_FAULTY);
  EXPECT_STREQ(e[0].args[1].text, "A");
  // One reference per name for both queries: Alarms, Data, Names (the refused path
  // got none).
  EXPECT_EQ(manager.referenceServer().size(), 3u);

  // The column delivers the text "7" while the targets hold numbers, so writing includes a
  // conversion. One column may also feed several targets.
  pending_.add({{"Code", QueryVariant::fromText("7")}, {"Name", QueryVariant::fromText("N")}});
  EXPECT_EQ(service_.runQuery(manager, "Q"), 0);
  EXPECT_EQ(alarms_[0].code, 7u);
  EXPECT_EQ(data_.list[0].code, 7u);
  EXPECT_STREQ(names_[0], "N");
}

TEST_F(Queries, ConditionsOnProcessVariables) {
  kest::QueryManager manager(service_);
  // Q's condition has both a PV and a Value, and the variable wins: severity 5 exceeds the limit
  // 4, but would fail against 100.
  read(manager,
       "Q/Name : STRING = Q\nQ/Source : STRING = PendingAlarms\n"
       "Q/SELECT/C/Column : STRING = Name\nQ/SELECT/C/PV : STRING = Names[]\n"
       "Q/WHERE/W/Column : STRING = Severity\nQ/WHERE/W/Operator : STRING = gt\nQ/WHERE/W/PV : STRING = Limit\n"
       "Q/WHERE/W/Value : STRING = 100\n"
       "R/Name : STRING = R\nR/Source : STRING = PendingAlarms\n"
       "R/WHERE/W/Column : STRING = Severity\nR/WHERE/W/Operator : STRING = gt\nR/WHERE/W/PV : STRING = Nope\n");
  // A filter given an invalid reference accepts every row, so the manager has to refuse the
  // unknown variable while reading.
  EXPECT_FALSE(manager.getQuery("R"));
  pending_.add({{"Name", QueryVariant::fromText("A")}, {"Severity", QueryVariant::fromUnsigned(5)}});
  RunResult r;
  limit_ = 4;
  EXPECT_EQ(service_.runQuery(manager, "Q", &r), 0);
  EXPECT_EQ(r.rowsWritten, 1u);
  // 5 > 5 is false, so the new limit takes effect in the next run without reading the section
  // again.
  limit_ = 5;
  EXPECT_EQ(service_.runQuery(manager, "Q", &r), 0);
  EXPECT_EQ(r.rowsWritten, 0u);
  // A run without matches still clears the name left by the run before.
  EXPECT_STREQ(names_[0], "");
}

TEST_F(Queries, ReReadingReplacesQueriesWhileARunKeepsItsOwn) {
  kest::QueryManager manager(service_);
  read(manager, kHot);
  Tavik::Pointer<kest::PvQuery> running = manager.getQuery("Hot");
  ASSERT_TRUE(running);
  // One count for the manager and one for this pointer, which stands for a run in progress.
  EXPECT_EQ(running->useCount(), 2);
  read(manager, kHot);
  Tavik::Pointer<kest::PvQuery> fresh = manager.getQuery("Hot");
  // Both objects are alive here, so different addresses do prove that a new query was built.
  EXPECT_NE(fresh.get(), running.get());
  EXPECT_EQ(running->useCount(), 1);  // only the run holds it now
  // The notification of the replaced query is withdrawn at once, although the query itself is
  // still held.
  EXPECT_EQ(service_.removed.size(), 1u);
  EXPECT_EQ(running->visitor().rowCapacity(), 10u);  // still complete
  pending_.add({{"Name", QueryVariant::fromText("Z")}, {"Severity", QueryVariant::fromUnsigned(9)}});
  {
    // The manager no longer hands out the old query, so the run is put together by hand from its
    // writer, filter and column names.
    querytest::SourceVisitor v(running->visitor(), running->runFilter(), running->visitor().columnNames());
    pending_.iterate(v, 0, 10);
  }
  EXPECT_STREQ(names_[0], "Z");
  read(manager, "", "kest.Vigil.History.Queries");  // an empty section withdraws everything
  EXPECT_EQ(manager.queryCount(), 0u);
  // The pointer fresh still holds its query, so the withdrawal does not wait for the last owner to
  // let go.
  EXPECT_EQ(pending_.listenerCount(), 0u);
}

TEST_F(Queries, NamelessQueryIsDroppedSilentlyAndDuplicatesAreKept) {
  kest::QueryManager manager(service_);
  // C names a source the service does not have and is still kept: with no counter to register,
  // reading does not need the source.
  read(manager,
       "A/Source : STRING = PendingAlarms\n"
       "B/Name : STRING = Same\nB/Source : STRING = PendingAlarms\n"
       "C/Name : STRING = Same\nC/Source : STRING = Other\n");
  EXPECT_EQ(manager.queryCount(), 2u);
  // Of two queries with the same name the lookup finds the one that stands first in the section.
  EXPECT_EQ(manager.getQuery("Same")->source(), "PendingAlarms");
  EXPECT_TRUE(events().empty());
}

}  // namespace
