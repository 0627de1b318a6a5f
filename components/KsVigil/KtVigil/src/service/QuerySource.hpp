// The interfaces of the alarm query service "Vigil.Query" and of its named row
// sources, as the alarm core offers its configured alarms to them: a core alarm
// service hands its source "ConfiguredAlarms" to a query service that appears in its
// registry. The query service itself and the other sources belong to the alarm
// history and lists.
//
// Slot orders are part of the contract with separately built libraries:
// - IQueryService: the IService operations, then runQuery, addQuerySource,
//   removeQuerySource, addSourceListener, removeSourceListener.
// - IQuerySource: the two destructor slots, then iterate, addListener,
//   removeListener, setTextSystem.
#pragma once
#include <cstdint>
#include "kest/Status.hpp"
#include "kest/platform/IService.hpp"
#include "kest/query/QueryFilter.hpp"
#include "kest/query/QueryVisitor.hpp"
#include "kest/text/TextSystem.hpp"
#include "llvm/ADT/SmallVector.h"

namespace kest {
namespace KsAlarm {

// What a source offers each row to during one query run; false: no further rows.
class SourceVisitor {
 public:
  virtual bool visit(IQueryFilter::IGetValue& row, unsigned long rowId) = 0;

 protected:
  ~SourceVisitor() = default;
};

class IQuerySource {
 public:
  virtual ~IQuerySource() {}
  // Offers the rows from `first` up to `last` (inclusive) in the source's order.
  virtual Status iterate(SourceVisitor& visitor, unsigned long first, unsigned long last, TextSystem* texts) = 0;
  virtual void addListener(IQueryNotification* notification, IQueryFilter* filter) = 0;
  virtual void removeListener(IQueryNotification* notification) = 0;
  virtual void setTextSystem(TextSystem* texts) = 0;
};

class IQueryService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xDD4B4BFBu};
  struct RunResult {
    uint32_t lastRowId;
    uint32_t rowsWritten;
    uint32_t rowCapacity;
  };
  struct RunParameters;

  virtual Status runQuery(const char* query, const RunParameters* parameters, RunResult* result) = 0;
  virtual void addQuerySource(const char* name, IQuerySource* source) = 0;
  virtual void removeQuerySource(const char* name) = 0;
  virtual void addSourceListener(IQueryNotification* notification, IQueryFilter* filter, const char* source) = 0;
  virtual void removeSourceListener(IQueryNotification* notification, const char* source) = 0;
};

// The listener list of a source: (notification, filter or none) in the order added.
class QuerySourceListeners {
 public:
  struct CallBackInfo {
    IQueryNotification* notification;
    IQueryFilter* filter;
  };
  void add(IQueryNotification* notification, IQueryFilter* filter) {
    if (notification != nullptr) entries_.push_back(CallBackInfo{notification, filter});
  }
  void remove(IQueryNotification* notification);
  bool empty() const { return entries_.empty(); }
  // onChange(rowId, type) for every entry whose filter is none or accepts the row.
  void notify(IQueryFilter::IGetValue& row, unsigned long rowId, IQueryNotification::ChangeType type);

 private:
  llvm::SmallVector<CallBackInfo, 10> entries_;
};

}  // namespace KsAlarm
}  // namespace kest
