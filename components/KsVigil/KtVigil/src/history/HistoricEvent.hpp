// One entry of the history list: the change's transaction id in the history storage and
// a copy of the recorded change (texts copied, attached values shared by count).
#pragma once
#include <cstdint>
#include <string>
#include "history/SerializedChange.hpp"
#include "kest/text/TextSystem.hpp"

namespace kest {
namespace KsAlarm {

struct HistoricEvent {
  HistoricEvent(uint32_t id, const SerializedChange& recorded) : transactionId(id), change(recorded) {}
  // The change's message formatted with the text system (with the attached values as
  // arguments); the raw message when formatting fails.
  void updateMessage(TextSystem& texts, std::string& message) const;

  uint32_t transactionId;
  SerializedChange change;
};

}  // namespace KsAlarm
}  // namespace kest
