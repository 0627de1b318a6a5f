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

namespace kest {
namespace KsAlarm {

// What a source offers each row to during one query run, with the row's index in the
// source; false: no further rows.
class IQuerySourceVisitor {
 public:
  virtual ~IQuerySourceVisitor() {}
  virtual bool visit(IQueryFilter::IGetValue& row, unsigned long rowId) = 0;
};

class IQuerySource {
 public:
  virtual ~IQuerySource() {}
  // Offers the rows from `first` up to `last` (inclusive) in the source's order.
  virtual Status iterate(IQuerySourceVisitor& visitor, unsigned long first, unsigned long last, TextSystem* texts) = 0;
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
  // The paging and language of one run: rows from `from` (when useFrom, else 0) up to
  // `last` inclusive (when useLast, else no limit); the locale goes to the service's
  // display settings ("language" or "language|units", may be empty).
  struct RunParameters {
    bool useFrom = false;
    bool useLast = false;
    uint32_t from = 0;
    uint32_t last = 0xFFFFFFFFu;
    const char* locale = nullptr;
  };

  virtual Status runQuery(const char* query, const RunParameters* parameters, RunResult* result) = 0;
  virtual void addQuerySource(const char* name, IQuerySource* source) = 0;
  virtual bool removeQuerySource(const char* name) = 0;  // true: it was entered
  virtual void addSourceListener(IQueryNotification* notification, IQueryFilter* filter, const char* source) = 0;
  virtual void removeSourceListener(IQueryNotification* notification, const char* source) = 0;
};

}  // namespace KsAlarm
}  // namespace kest
