// Runs of configured queries over the entered sources, and the manager's handler.
#include "query/StdQueryService.hpp"

namespace kest {
namespace KsAlarm {

// Runs a named query by having its row source push rows into a SourceVisitor, which filters them
// and passes the accepted ones to the query's result writer. The visitor spans one run: building
// it calls onStart and destroying it calls onEnd, so runQuery reads the row counters while it
// still lives. The service keeps plain pointers to sources it does not own, so a source has to be
// removed before it is destroyed. The handler holds a counted pointer to the service for the
// length of each call.
SourceVisitor::SourceVisitor(IQueryVisitor& visitor, IQueryFilter* filter,
                             const llvm::SmallVectorImpl<llvm::StringRef>& columns)
    : visitor_(visitor), filter_(filter), columns_(columns) {
  visitor_.onStart();
}

SourceVisitor::SourceVisitor(QueryVisitor& visitor, QueryFilter* filter,
                             const llvm::SmallVectorImpl<llvm::StringRef>& columns)
    : SourceVisitor(static_cast<IQueryVisitor&>(visitor), static_cast<IQueryFilter*>(filter), columns) {
  // The address is compared, not the contents: writeRow takes no column list, so the direct path
  // is right only when the caller passed the writer's own list. With another list writer_ stays
  // null and visit() goes column by column.
  if (&columns == &visitor.columnNames()) {
    writer_ = &visitor;
    queryFilter_ = filter;
  }
}

SourceVisitor::~SourceVisitor() { visitor_.onEnd(); }

bool SourceVisitor::visit(IQueryFilter::IGetValue& row, unsigned long rowId) {
  if (writer_ != nullptr) {  // the same steps as below, without a virtual call of their own
    if (queryFilter_ != nullptr && !queryFilter_->check(row)) return true;
    // The filter comes first, so rejected rows after the last free place do not count as more.
    // With room for 3 rows and 4 matches, the third sets full_ and the fourth sets moreRows_; with
    // exactly 3 matches moreRows_ stays false.
    if (full_) {
      moreRows_ = true;
      return false;
    }
    const QueryVisitor::RowResult written = writer_->writeRow(row, rowId);
    if (written == QueryVisitor::ROW_NO_ROOM) {
      full_ = true;
      return false;
    }
    if (written == QueryVisitor::ROW_FULL) full_ = true;  // go on: the next accepted row proves more rows
    return true;
  }
  if (filter_ != nullptr && !filter_->check(row)) return true;
  if (full_) {
    moreRows_ = true;
    return false;
  }
  if (!visitor_.onRowStart(rowId)) {
    full_ = true;
    return false;
  }
  // A refused value ends only this row's columns; onRowEnd still closes the row.
  for (llvm::StringRef column : columns_)
    if (!visitor_.onValue(column, row.getValue(column))) break;
  if (!visitor_.onRowEnd()) full_ = true;  // go on: the next accepted row proves more rows
  return true;
}

StdQueryService::StdQueryService(QueryManager& manager)
    : ServiceBase("Vigil.Query"), manager_(manager), display_(texts_) {}

StdQueryService::~StdQueryService() = default;

IQuerySource* StdQueryService::findSource(llvm::StringRef name) const {
  auto it = sources_.find(Name(name));
  return it == sources_.end() ? nullptr : it->second;
}

Status StdQueryService::runQuery(const char* query, const RunParameters* parameters, RunResult* result) {
  // A null name is looked up as the empty name.
  Tavik::Pointer<PvQuery> q = manager_.getQuery(query != nullptr ? llvm::StringRef(query) : llvm::StringRef());
  if (!q) return QueryStatus::QUERY_NOT_FOUND;
  IQuerySource* source = findSource(q->source());
  if (source == nullptr) return QueryStatus::QUERY_NOT_FOUND;
  const RunParameters defaults;
  const RunParameters& p = parameters != nullptr ? *parameters : defaults;
  display_.update(p.locale != nullptr ? llvm::StringRef(p.locale) : llvm::StringRef());
  Status st;
  {
    SourceVisitor visitor(q->visitor(), q->runFilter(), q->visitor().columnNames());
    st = source->iterate(visitor, p.useFrom ? p.from : 0u, p.useLast ? p.last : 0xFFFFFFFFu, &texts_);
    // A failed walk leaves result untouched; when more rows match, MORE_ROWS replaces the source's
    // own success status.
    if (st >= 0) {
      if (visitor.moreRows()) st = QueryStatus::MORE_ROWS;
      if (result != nullptr) {
        result->lastRowId = static_cast<uint32_t>(q->visitor().lastRowId());
        result->rowsWritten = static_cast<uint32_t>(q->visitor().rowsWritten());
        result->rowCapacity = static_cast<uint32_t>(q->visitor().rowCapacity());
      }
    }
  }
  return st;
}

void StdQueryService::addQuerySource(const char* name, IQuerySource* source) {
  if (name == nullptr || source == nullptr) return;
  source->setTextSystem(&texts_);
  sources_[Name(name)] = source;
}

// Only the entry goes; the source keeps its listeners and its text system.
bool StdQueryService::removeQuerySource(const char* name) {
  if (name == nullptr) return false;
  return sources_.erase(Name(name)) != 0;
}

void StdQueryService::addSourceListener(IQueryNotification* notification, IQueryFilter* filter, const char* source) {
  IQuerySource* s = source != nullptr ? findSource(source) : nullptr;
  if (s != nullptr && notification != nullptr) s->addListener(notification, filter);
}

void StdQueryService::removeSourceListener(IQueryNotification* notification, const char* source) {
  IQuerySource* s = source != nullptr ? findSource(source) : nullptr;
  if (s != nullptr && notification != nullptr) s->removeListener(notification);
}

void StdQueryHandler::addNotification(IQueryNotification& notification, llvm::StringRef source,
                                      IQueryFilter* filter) {
  Tavik::Pointer<IQueryService> service = service_.lock();
  if (!service) return;
  // The service takes a C string and a StringRef need not end in NUL, so the name is copied; 40 is
  // only the inline size.
  llvm::SmallString<40> name(source);
  service->addSourceListener(&notification, filter, name.c_str());
}

void StdQueryHandler::removeNotification(IQueryNotification& notification, llvm::StringRef source) {
  Tavik::Pointer<IQueryService> service = service_.lock();
  if (!service) return;
  llvm::SmallString<40> name(source);
  service->removeSourceListener(&notification, name.c_str());
}

}  // namespace KsAlarm
}  // namespace kest
