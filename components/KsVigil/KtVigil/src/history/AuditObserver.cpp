// The audit observer, the audit event, its pool and the record it delivers.
#include "history/AuditObserver.hpp"
#include <string>

namespace kest {
namespace KsAlarm {

namespace {
// create takes events from here, onNewTransaction hands them to the event service and dispose puts
// them back; an event that is never disposed is lost to the pool.
SessionAuditEvent::Pool auditEvents;

void text(ISerializer& s, const char* key, const std::string& value) {
  s.writeString(key, value.data(), static_cast<uint32_t>(value.size()));
}
// The value must not be null, since its length is counted up to the terminator.
void text(ISerializer& s, const char* key, const char* value) {
  s.writeString(key, value, static_cast<uint32_t>(std::char_traits<char>::length(value)));
}

// The '&' keeps an attached value apart from the record's fixed keys: one named "code" is written
// as "&code". With a unit, a number goes out as a double, which holds every 32-bit integer
// exactly.
void attachedValue(ISerializer& s, const KeyValueContainer::Entry& e) {
  std::string key = "&";
  key.append(e.key, e.keyLength);
  const Variant& v = e.value;
  if (e.unitLength != 0) {
    double number;
    switch (v.getType()) {
      case Variant::Int32: number = v.getInt32(); break;
      case Variant::UInt32: number = v.getUInt32(); break;
      case Variant::Float64: number = v.getFloat64(); break;
      default: return;  // a Boolean or text with a unit is not written
    }
    s.writeQuantity(key.c_str(), number, e.unit, e.unitLength);
    return;
  }
  switch (v.getType()) {
    case Variant::Int32: s.writeInt(key.c_str(), v.getInt32()); break;
    case Variant::UInt32: s.writeUint(key.c_str(), v.getUInt32()); break;
    case Variant::Float64: s.writeDouble(key.c_str(), v.getFloat64()); break;
    case Variant::Boolean: s.writeBool(key.c_str(), v.getBoolean()); break;
    case Variant::String: {
      llvm::StringRef t = v.getString();
      s.writeString(key.c_str(), t.data(), static_cast<uint32_t>(t.size()));
      break;
    }
    default: break;
  }
}
}  // namespace

// The kind is the table's row: 2 gives Inactive to Active, 3 the reverse. Row 1 only keeps the
// later rows in place; it and kinds above 6 leave both outputs untouched.
bool auditStateTexts(uint32_t kind, const char*& oldText, const char*& newText) {
  static const char* const kTexts[][2] = {{"Unknown", "Unknown"},       {nullptr, nullptr},
                                          {"Inactive", "Active"},       {"Active", "Inactive"},
                                          {"Unacknowledged", "Acknowledged"},
                                          {"Acknowledged", "Unacknowledged"}, {"Active", "Active"}};
  if (kind > 6 || kind == 1) return false;
  oldText = kTexts[kind][0];
  newText = kTexts[kind][1];
  return true;
}

SessionAuditEvent::Pool& SessionAuditEvent::pool() { return auditEvents; }

// The fields are copied one by one into a recycled event, so a field added to SerializedChange
// needs a line here to reach the record.
SessionAuditEvent* SessionAuditEvent::create(const SerializedChange& change) {
  SessionAuditEvent* e = auditEvents.get();
  if (e == nullptr) return nullptr;
  SerializedChange& c = e->change;
  c.time = change.time;
  c.kind = change.kind;
  c.severity = change.severity;
  c.code = change.code;
  c.instanceId = change.instanceId;
  c.name = change.name;
  c.message = change.message;
  c.category = change.category;
  c.additionalInformation1 = change.additionalInformation1;
  c.additionalInformation2 = change.additionalInformation2;
  c.values = change.values;
  return e;
}

// The values and the registry are let go before the push, because an idle event would otherwise
// keep them alive.
void SessionAuditEvent::dispose() {
  change.values = Ref<KeyValueContainer>();
  registry.reset();
  auditEvents.push(*this);
}

void SessionAuditEvent::getEventData(ISerializer& s) {
  text(s, "desc", "Alarm state changed");
  text(s, "map", registry ? registry->getInstanceName() : "");
  text(s, "name", change.name);
  s.writeText("msg", change.message.data(), static_cast<uint32_t>(change.message.size()), '&');
  s.writeUint("code", change.code);
  s.writeUint("sev", change.severity);
  const char* oldText = nullptr;
  const char* newText = nullptr;
  if (auditStateTexts(change.kind, oldText, newText)) {
    text(s, "stold", oldText);
    text(s, "stnew", newText);
  }
  const uint64_t ms = static_cast<uint64_t>(change.time);
  // 12345 ms is written as 12 s and 345000000 ns; the largest rest, 999 ms, still fits 32 bits.
  s.writeTime("time", static_cast<uint32_t>(ms / 1000u), static_cast<uint32_t>(ms % 1000u) * 1000000u, 0, 0);
  if (change.values)
    for (const KeyValueContainer::Entry* e = change.values->first(); e != nullptr; e = e->next) attachedValue(s, *e);
}

void AuditObserver::attachTo(IEventService& service) { events_.assign(&service); }

void AuditObserver::onNewTransaction(uint32_t, const SerializedChange& change, uint32_t) {
  if (!enabled_) return;
  Tavik::Pointer<IEventService> service = events_.lock();
  if (!service) return;
  SessionAuditEvent* event = SessionAuditEvent::create(change);
  if (event == nullptr) return;
  // After a refused post the event is still ours and has to go back to the pool; after an accepted
  // one it must not be touched here.
  if (service->post(event, Tavik::Pointer<IRegistry>()) < 0) event->dispose();
}

}  // namespace KsAlarm
}  // namespace kest
