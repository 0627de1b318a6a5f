// The pooled change event (type 0x4090F020) that carries every change one public
// operation of a session made, in order, together with the session, which it holds
// alive until delivery. The event service stamps it (tick, source registry), delivers
// it, then calls finish (drops the session hold and the values) and dispose (back to
// the pool); a second finish changes nothing.
#pragma once
#include <cstdint>
#include "kest/platform/Event.hpp"
#include "session/KeyValueContainer.hpp"
#include "session/Ref.hpp"

namespace kest {
namespace KsAlarm {

class AlarmSession;

class SessionChangeEvent final : public Event {
 public:
  static constexpr uint32_t TYPE = EventType::ALARM_CHANGE;
  static constexpr uint32_t INLINE_CHANGES = 4;

  struct ChangeData {
    uint32_t kind = 0;
    bool finished = false;
    Ref<KeyValueContainer> values;
  };

  SessionChangeEvent() = default;
  ~SessionChangeEvent() override;
  SessionChangeEvent(const SessionChangeEvent&) = delete;
  SessionChangeEvent& operator=(const SessionChangeEvent&) = delete;

  // An event from the pool holding the session; null when the pool cannot grow.
  static SessionChangeEvent* create(AlarmSession& session);

  void dispose() override;
  bool isOfType(unsigned long type) override { return type == TYPE; }
  void getEventData(ISerializer&) override {}
  bool finish() override;

  // Appends one change; false when the list could not grow (the change is dropped).
  bool addChange(uint32_t kind, bool finished, KeyValueContainer* values);
  uint32_t changeCount() const { return count_; }
  const ChangeData& change(uint32_t i) const { return i < INLINE_CHANGES ? inline_[i] : heap_[i - INLINE_CHANGES]; }
  AlarmSession* session() const { return session_; }

  // Events of the pool in use (for leak checks).
  static uint32_t eventsInUse();

  SessionChangeEvent* next = nullptr;  // the event below this one on its session's stack

 private:
  void clearChanges_();

  ChangeData inline_[INLINE_CHANGES];
  ChangeData* heap_ = nullptr;
  uint32_t heapCapacity_ = 0;
  uint32_t count_ = 0;
  AlarmSession* session_ = nullptr;
};

}  // namespace KsAlarm
}  // namespace kest
