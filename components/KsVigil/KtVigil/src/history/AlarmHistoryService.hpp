// The alarm history as its readers see it: the registry service "kest.Vigil.History"
// (IAlarmHistoryService) to which the history list, the audit records and the export
// subscribe as observers, to be told every recorded change with its transaction id
// and the id of the oldest stored entry, and every clearing of the history.
//
// Slot order (part of the contract with separately built libraries): the IService
// operations, then subscribe, unsubscribe, clearHistory.
#pragma once
#include <cstdint>
#include "kest/platform/IService.hpp"

namespace kest {
namespace KsAlarm {

class SerializedChange;

class IHistoryObserver {
 public:
  virtual ~IHistoryObserver() = default;
  // A replayed entry carries oldest id 0.
  virtual void onNewTransaction(uint32_t transactionId, const SerializedChange& change, uint32_t oldestId) = 0;
  virtual void onClearHistory() = 0;
};

namespace HistorySubscriptionKind {
enum Enum : uint32_t { REPLAY_AND_LIVE = 0, REPLAY_ONLY = 1, LIVE_ONLY = 2 };
}

class IAlarmHistoryService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xF9BF8391u};

  // Observers are called with the history's lock held: they must not call back.
  virtual int32_t subscribe(IHistoryObserver& observer, HistorySubscriptionKind::Enum kind) = 0;
  virtual int32_t unsubscribe(IHistoryObserver& observer) = 0;
  virtual void clearHistory() = 0;
};

}  // namespace KsAlarm
}  // namespace kest
