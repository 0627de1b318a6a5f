// The background job that empties an alarm history: it holds the history service by
// reference count from its construction to its destruction and, when run, clears the
// storage, which tells every observer (the history list empties itself and notifies
// its listeners). Posted by the library's clear call, owned and deleted by the queue.
#pragma once
#include "history/AlarmHistoryService.hpp"
#include "kest/platform/IFunction.hpp"
#include "kest/platform/Pointer.hpp"

namespace kest {
namespace KsAlarm {

class HistoryClearProcess final : public IFunction {
 public:
  explicit HistoryClearProcess(const Tavik::Pointer<IAlarmHistoryService>& history) : history_(history) {}
  int32_t execute() override {
    if (history_) history_->clearHistory();
    return 0;
  }

 private:
  Tavik::Pointer<IAlarmHistoryService> history_;
};

}  // namespace KsAlarm
}  // namespace kest
