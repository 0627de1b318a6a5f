// Audit records of the alarm history: the observer that turns every change the history
// records (live only, as the history block subscribes it) into a pooled audit event of
// type 0x4090F021 and posts it to the event service "kest.Com.Event", where the
// platform's audit-trail consumers serialise it. Auditing is switched on or off from
// the history's "AuditType" setting; without a bound event service nothing is posted.
//
// The events come from one pool per library (32 built with it, further ones in blocks
// of 10); dispose gives an event back to the pool. The record written by getEventData:
// "desc", "map" (the owner registry's name, "" without one), "name", "msg" (the raw
// message with argument marker '&'), "code", "sev", for kinds 0 and 2 to 6 "stold" and
// "stnew", "time" (seconds, nanoseconds, 0, 0), then "&<key>" for each attached value.
#pragma once
#include <cstdint>
#include "history/AlarmHistoryService.hpp"
#include "history/HistoryConfiguration.hpp"
#include "history/SerializedChange.hpp"
#include "kest/EventPool.hpp"
#include "kest/Service.hpp"
#include "kest/platform/Event.hpp"
#include "kest/platform/IEventService.hpp"

namespace kest {
namespace KsAlarm {

class SessionAuditEvent final : public Event {
 public:
  static constexpr uint32_t TYPE = EventType::ALARM_AUDIT;
  using Pool = EventPool<SessionAuditEvent, 32, 10>;

  // An event from the pool holding a copy of the change (its values shared); null
  // when the pool cannot grow.
  static SessionAuditEvent* create(const SerializedChange& change);
  static Pool& pool();

  void dispose() override;
  bool isOfType(unsigned long type) override { return type == TYPE; }
  void getEventData(ISerializer& serializer) override;

  SerializedChange change;
};

// The texts of "stold" and "stnew" for a change kind; false for a kind without them.
bool auditStateTexts(uint32_t kind, const char*& oldText, const char*& newText);

class AuditObserver final : public IHistoryObserver {
 public:
  AuditObserver() = default;
  AuditObserver(const AuditObserver&) = delete;
  AuditObserver& operator=(const AuditObserver&) = delete;

  void initialize(const HistoryConfiguration& configuration) { enabled_ = configuration.audit; }
  // Binds the event service (a service without its interface leaves the observer unbound).
  void attachTo(IEventService& service);
  bool enabled() const { return enabled_; }
  bool bound() const { return !events_.empty(); }

  void onNewTransaction(uint32_t transactionId, const SerializedChange& change, uint32_t oldestId) override;
  void onClearHistory() override {}

 private:
  WeakServiceRef<IEventService> events_;
  bool enabled_ = false;
};

}  // namespace KsAlarm
}  // namespace kest
