// What the alarm query sources share: the listeners of a source (a configured query's
// change notification and its filter, or none) in the order they were added, and the
// text system of the query service the source was added to, used to build the rows of
// change notifications. Each source adds its own rows and its walk (`iterate`).
//
// The listener list has no lock of its own: listeners come and go while configurations
// are loaded and components are built or shut down, in the communication service's
// background context; the source's owner tells changes from its own context.
#pragma once
#include "kest/query/QueryFilter.hpp"
#include "kest/query/QueryVisitor.hpp"
#include "kest/text/TextSystem.hpp"
#include "llvm/ADT/SmallVector.h"
#include "service/QuerySource.hpp"

namespace kest {
namespace KsAlarm {

class QuerySourceBase : public IQuerySource {
 public:
  struct CallBackInfo {
    IQueryNotification* notification;
    IQueryFilter* filter;  // none: every change is told
  };

  // The same notification may be added more than once; it is then told once per entry.
  void addListener(IQueryNotification* notification, IQueryFilter* filter) override;
  // Removes every entry of the notification; the others keep their order.
  void removeListener(IQueryNotification* notification) override;
  void setTextSystem(TextSystem* texts) override { texts_ = texts; }

  bool hasListeners() const { return !listeners_.empty(); }
  size_t listenerCount() const { return listeners_.size(); }
  TextSystem* textSystem() const { return texts_; }

 protected:
  ~QuerySourceBase() override = default;
  // onChange(rowId, type) of every entry whose filter is none or accepts the row.
  void notifyListeners_(IQueryFilter::IGetValue& row, unsigned long rowId, IQueryNotification::ChangeType type);

 private:
  llvm::SmallVector<CallBackInfo, 10> listeners_;
  TextSystem* texts_ = nullptr;
};

}  // namespace KsAlarm
}  // namespace kest
