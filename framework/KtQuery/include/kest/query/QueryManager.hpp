// The configured queries of one alarm core or history. The owning adapter hands the
// manager its query section once at start and registers it as the section's callback;
// every reading replaces all queries. A query takes the rows of one source, keeps
// those its WHERE part accepts and writes chosen columns into the application's arrays
// (SELECT); with an "Update" variable it counts its rows' changes there.
//
// Section layout (names exact): one group per query with "Name", "Source", "Update",
// "UpdateMode"; inside it a "SELECT" group with one group per column ("Column", "PV",
// where "[]" in the path marks the row index) and a "WHERE" group with "Connect" and
// one group per condition ("Column", "Operator", "Value" or "PV"). Faulty queries are
// dropped and reported (source "KsQuery"): 0xC0900402 with the query's and the
// registry's name, its origin 0xC0900403 (condition), 0xC0900404 (column), 0xC0900405
// (logic text) or 0xC0900406 ("Update" is no UDINT).
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/platform/IConfig.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/Status.hpp"
#include "kest/query/QueryFilter.hpp"
#include "kest/query/QueryPvReference.hpp"
#include "kest/query/QueryVisitor.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {

namespace QueryCode {
constexpr int32_t QUERY_FAULTY = statusWord(0xC0900402u);
constexpr int32_t CONDITION_FAULTY = statusWord(0xC0900403u);
constexpr int32_t COLUMN_FAULTY = statusWord(0xC0900404u);
constexpr int32_t LOGIC_FAULTY = statusWord(0xC0900405u);
constexpr int32_t UPDATE_NOT_UDINT = statusWord(0xC0900406u);
}  // namespace QueryCode

// Where a manager registers its queries' change notifications (the row sources).
class IQueryHandler {
 public:
  virtual ~IQueryHandler() {}
  virtual void addNotification(IQueryNotification& notification, llvm::StringRef source,
                               IQueryFilter* filter) = 0;
  virtual void removeNotification(IQueryNotification& notification, llvm::StringRef source) = 0;
};

// One configured query; it is its own filter.
class PvQuery : public QueryFilter {
 public:
  QueryNotification& notification() { return notification_; }
  QueryVisitor& visitor() { return visitor_; }
  llvm::StringRef source() const { return source_.str(); }
  void setSource(llvm::StringRef source) { source_ = source; }
  // The filter to run with: none when the program is empty.
  QueryFilter* runFilter() { return program().empty() ? nullptr : this; }

  int32_t acquire() { return useCount_.fetch_add(1, std::memory_order_acq_rel) + 1; }
  // Lowers the use count; the query is destroyed when it reaches 0 or less.
  int32_t release();
  int32_t useCount() const { return useCount_.load(std::memory_order_acquire); }

 private:
  QueryNotification notification_;
  QueryVisitor visitor_;
  llvm::SmallString<10> source_;
  std::atomic<int32_t> useCount_{0};
};

class QueryManager : public IConfigCallback {
 public:
  struct QueryInfo {
    llvm::SmallString<40> name;
    Tavik::Pointer<PvQuery> query;
  };

  explicit QueryManager(IQueryHandler& handler);
  ~QueryManager() override;  // withdraws every query, then drops the references
  QueryManager(const QueryManager&) = delete;
  QueryManager& operator=(const QueryManager&) = delete;

  // Replaces all queries by those of the section.
  void onData(const char* registry, const char* section, IConfigReader& reader) override;
  // The first query of that name (exact), counted for the caller; empty when none.
  Tavik::Pointer<PvQuery> getQuery(llvm::StringRef name) const;

  size_t queryCount() const { return queries_.size(); }
  QueryPvReferenceServer& referenceServer() { return server_; }

 private:
  void withdraw_(llvm::SmallVectorImpl<QueryInfo>& queries);

  IQueryHandler& handler_;
  llvm::SmallVector<QueryInfo, 4> queries_;
  QueryPvReferenceServer server_;

};

}  // namespace kest
