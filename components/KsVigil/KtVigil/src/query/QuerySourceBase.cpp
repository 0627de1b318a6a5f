// The listener list of an alarm query source.
#include "query/QuerySourceBase.hpp"
#include <algorithm>

namespace kest {
namespace KsAlarm {

void QuerySourceBase::addListener(IQueryNotification* notification, IQueryFilter* filter) {
  if (notification != nullptr) listeners_.push_back(CallBackInfo{notification, filter});
}

void QuerySourceBase::removeListener(IQueryNotification* notification) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [&](const CallBackInfo& e) { return e.notification == notification; }),
                   listeners_.end());
}

void QuerySourceBase::notifyListeners_(IQueryFilter::IGetValue& row, unsigned long rowId,
                                       IQueryNotification::ChangeType type) {
  for (const CallBackInfo& e : listeners_)
    if (e.filter == nullptr || e.filter->check(row)) e.notification->onChange(rowId, type);
}

}  // namespace KsAlarm
}  // namespace kest
