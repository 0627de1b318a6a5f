// The alarm query service "Vigil.Query" of a core or a history: runs the configured
// queries of its component's QueryManager by name over the row sources entered under
// their names ("PendingAlarms", "ConfiguredAlarms", "StoredAlarms"), with paging, and
// passes the queries' change notifications on to the sources. StdQueryHandler is the
// manager's way to the service: it holds the service weakly and does nothing once the
// service has left its registry.
//
// Order for an owning component: build the handler and the manager over it, create the
// service over the manager and register it, bind the handler to it, add the sources,
// then load the query section into the manager.
//
// A query whose source is not entered answers QUERY_NOT_FOUND and reaches no source;
// listener calls for a source that is not entered do nothing.
//
// Concurrency: runs, source changes and configuration loads all happen in the
// communication service's background context; the service has no lock of its own and
// each source guards its own rows while it is walked.
#pragma once
#include <map>
#include <string>
#include "kest/Service.hpp"
#include "kest/query/QueryManager.hpp"
#include "kest/text/TextSystem.hpp"
#include "lists/DisplaySettings.hpp"
#include "llvm/ADT/SmallString.h"
#include "service/QuerySource.hpp"

namespace kest {
namespace KsAlarm {

namespace QueryStatus {
constexpr int32_t MORE_ROWS = statusWord(0x4090134Eu);        // the arrays are full, more rows match
constexpr int32_t QUERY_NOT_FOUND = statusWord(0xC092E00Du);  // no such query (or its source is not entered)
}  // namespace QueryStatus

// The visitor of one run: lets the query's filter choose rows and writes the chosen
// columns through the query's result writer. onStart when built, onEnd when dropped.
// A full target stops the walk only at the next accepted row, which proves more rows.
class SourceVisitor final : public IQuerySourceVisitor {
 public:
  SourceVisitor(IQueryVisitor& visitor, IQueryFilter* filter, const llvm::SmallVectorImpl<llvm::StringRef>& columns);
  // A run of a configured query: the same rules, its filter and result writer called
  // directly (the writer takes each accepted row whole, QueryVisitor::writeRow), since
  // `columns` are the writer's own.
  SourceVisitor(QueryVisitor& visitor, QueryFilter* filter, const llvm::SmallVectorImpl<llvm::StringRef>& columns);
  ~SourceVisitor() override;
  SourceVisitor(const SourceVisitor&) = delete;
  SourceVisitor& operator=(const SourceVisitor&) = delete;

  bool visit(IQueryFilter::IGetValue& row, unsigned long rowId) override;
  bool full() const { return full_; }
  bool moreRows() const { return moreRows_; }

 private:
  IQueryVisitor& visitor_;
  IQueryFilter* filter_;
  const llvm::SmallVectorImpl<llvm::StringRef>& columns_;
  QueryVisitor* writer_ = nullptr;     // set by the second constructor: visitor_ itself
  QueryFilter* queryFilter_ = nullptr;  // set by the second constructor: filter_ itself
  bool full_ = false;
  bool moreRows_ = false;
};

class StdQueryService final : public ServiceBase<IQueryService> {
 public:
  explicit StdQueryService(QueryManager& manager);
  ~StdQueryService() override;

  Status runQuery(const char* query, const RunParameters* parameters, RunResult* result) override;
  // Gives the source the service's text system, then enters it (replacing one of that name).
  void addQuerySource(const char* name, IQuerySource* source) override;
  bool removeQuerySource(const char* name) override;
  void addSourceListener(IQueryNotification* notification, IQueryFilter* filter, const char* source) override;
  void removeSourceListener(IQueryNotification* notification, const char* source) override;

  IQuerySource* findSource(llvm::StringRef name) const;
  size_t sourceCount() const { return sources_.size(); }
  TextSystem& textSystem() { return texts_; }

 private:
  // Names are ordered by plain byte comparison: letter case counts.
  using Name = llvm::SmallString<16>;
  struct ByBytes {
    bool operator()(const Name& a, const Name& b) const { return a.str() < b.str(); }
  };

  QueryManager& manager_;
  std::map<Name, IQuerySource*, ByBytes> sources_;
  TextSystem texts_;
  DisplaySettings display_;
};

// The QueryManager's handler over the component's query service.
class StdQueryHandler final : public IQueryHandler {
 public:
  void addNotification(IQueryNotification& notification, llvm::StringRef source, IQueryFilter* filter) override;
  void removeNotification(IQueryNotification& notification, llvm::StringRef source) override;
  WeakServiceRef<IQueryService>& service() { return service_; }

 private:
  WeakServiceRef<IQueryService> service_;
};

}  // namespace KsAlarm
}  // namespace kest
