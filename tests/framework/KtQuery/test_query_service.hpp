// Test doubles of what the query engine needs of the alarm query service and its row
// sources: a named source of rows (column -> value) with change listeners, the source
// visitor that feeds one run through a query's filter into its result writer, a query
// service that runs a manager's query by name, and the query handler that registers
// change notifications at the sources.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "kest/query/QueryManager.hpp"

namespace querytest {

using kest::IQueryFilter;
using kest::IQueryNotification;
using kest::QueryVariant;

constexpr int32_t kQueryNotFound = static_cast<int32_t>(0xC092E00Du);
constexpr int32_t kMoreRows = static_cast<int32_t>(0x4090134Eu);

struct Row : IQueryFilter::IGetValue {
  std::map<std::string, QueryVariant, std::less<>> cells;
  std::vector<std::string> texts;  // keeps the text cells' characters
  int reads = 0;
  QueryVariant getValue(llvm::StringRef column) override {
    ++reads;
    auto it = cells.find(column);
    return it == cells.end() ? QueryVariant() : it->second;
  }
};

// One run over a query's result writer: onStart at construction, onEnd at destruction.
class SourceVisitor {
 public:
  SourceVisitor(kest::IQueryVisitor& visitor, IQueryFilter* filter,
                const llvm::SmallVectorImpl<llvm::StringRef>& columns)
      : visitor_(visitor), filter_(filter), columns_(columns) {
    visitor_.onStart();
  }
  ~SourceVisitor() { visitor_.onEnd(); }
  // True: the source may offer the next row.
  bool visit(IQueryFilter::IGetValue& row, unsigned long id) {
    if (filter_ && !filter_->check(row)) return true;
    if (full_) {
      moreRows_ = true;
      return false;
    }
    if (!visitor_.onRowStart(id)) return false;
    for (llvm::StringRef c : columns_)
      if (!visitor_.onValue(c, row.getValue(c))) break;
    if (visitor_.onRowEnd()) return true;
    full_ = true;
    return true;
  }
  bool moreRows() const { return moreRows_; }

 private:
  kest::IQueryVisitor& visitor_;
  IQueryFilter* filter_;
  const llvm::SmallVectorImpl<llvm::StringRef>& columns_;
  bool full_ = false;
  bool moreRows_ = false;
};

class RowSource {
 public:
  Row& add(std::initializer_list<std::pair<const char*, QueryVariant>> cells) {
    rows_.emplace_back();
    for (auto& [name, value] : cells) rows_.back().cells[name] = value;
    return rows_.back();
  }
  std::vector<Row>& rows() { return rows_; }
  int32_t iterate(SourceVisitor& visitor, unsigned long first, unsigned long limit) {
    for (unsigned long i = first, n = 0; i < rows_.size() && n < limit; ++i, ++n)
      if (!visitor.visit(rows_[i], i)) break;
    return 0;
  }
  void addListener(IQueryNotification& n, IQueryFilter* f) { listeners_.emplace_back(&n, f); }
  void removeListener(IQueryNotification& n) {
    for (auto it = listeners_.begin(); it != listeners_.end();)
      it = it->first == &n ? listeners_.erase(it) : it + 1;
  }
  void notifyChange(unsigned long index, IQueryNotification::ChangeType type) {
    for (auto& [n, f] : listeners_)
      if (!f || f->check(rows_[index])) n->onChange(index, type);
  }
  size_t listenerCount() const { return listeners_.size(); }

 private:
  std::vector<Row> rows_;
  std::vector<std::pair<IQueryNotification*, IQueryFilter*>> listeners_;
};

struct RunResult {
  unsigned long lastRowId = 0, rowsWritten = 0, rowCapacity = 0;
};

class QueryService : public kest::IQueryHandler {
 public:
  std::map<std::string, RowSource*, std::less<>> sources;
  std::vector<std::string> added, removed;  // source names, in call order

  void addNotification(IQueryNotification& n, llvm::StringRef source, IQueryFilter* f) override {
    added.push_back(source.str());
    auto it = sources.find(source);
    if (it != sources.end()) it->second->addListener(n, f);
  }
  void removeNotification(IQueryNotification& n, llvm::StringRef source) override {
    removed.push_back(source.str());
    auto it = sources.find(source);
    if (it != sources.end()) it->second->removeListener(n);
  }

  int32_t runQuery(const kest::QueryManager& manager, llvm::StringRef name, RunResult* result = nullptr,
                   unsigned long first = 0, unsigned long limit = ~0ul) {
    Tavik::Pointer<kest::PvQuery> q = manager.getQuery(name);
    if (!q) return kQueryNotFound;
    auto it = sources.find(q->source());
    if (it == sources.end()) return kQueryNotFound;
    int32_t status;
    bool more;
    {
      SourceVisitor visitor(q->visitor(), q->runFilter(), q->visitor().columnNames());
      status = it->second->iterate(visitor, first, limit);
      more = visitor.moreRows();
    }
    if (status >= 0 && more) status = kMoreRows;
    if (result) *result = {q->visitor().lastRowId(), q->visitor().rowsWritten(), q->visitor().rowCapacity()};
    return status;
  }
};

}  // namespace querytest
