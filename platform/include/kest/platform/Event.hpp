// The event base shared by the event service and every event type: the head (pool
// link, post time stamp, counted source registry) and the virtual operations the
// event service calls. The event service stamps the head when an event is posted
// (the millisecond tick, clock_ms, and the registry given to the post), delivers it
// to every subscriber, then calls finish() once and dispose() once.
//
// ISerializer: what getEventData writes an event's record into; each call appends one
// named value in call order.
#pragma once
#include <cstdint>
#include "kest/platform/BaseNode.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/Pointer.hpp"

namespace kest {

class ISerializer {
 public:
  virtual void writeString(const char* key, const char* text, uint32_t length) = 0;
  virtual void writeText(const char* key, const char* text, uint32_t length, char marker) = 0;
  virtual void writeInt(const char* key, int32_t value) = 0;
  virtual void writeUint(const char* key, uint32_t value) = 0;
  virtual void writeDouble(const char* key, double value) = 0;
  virtual void writeBool(const char* key, bool value) = 0;
  virtual void writeQuantity(const char* key, double value, const char* unit, uint32_t length) = 0;
  virtual void writeTime(const char* key, uint32_t seconds, uint32_t nanoseconds, uint32_t a, uint32_t b) = 0;
  virtual ~ISerializer() {}
};

class EventHead {
 public:
  virtual ~EventHead() {}
  virtual void dispose() = 0;  // give the event back to its owner (normally its pool)

  BaseNode link;                       // the pool's queue link
  uint32_t postTime = 0;               // millisecond tick of the post
  Tavik::Pointer<IRegistry> registry;  // source registry of the post (may be empty)
};
static_assert(sizeof(EventHead) == 16, "event head: virtual table, link, time stamp, registry");

class Event : public EventHead {
 public:
  virtual bool isOfType(unsigned long type) = 0;
  virtual void getEventData(ISerializer& serializer) { (void)serializer; }
  virtual bool finish() { return true; }  // release what the event holds
};

class IEventSubscriber {
 public:
  virtual ~IEventSubscriber() {}
  virtual void executeEvent(Event& event) = 0;
};

// Event type words (facility 144).
namespace EventType {
constexpr uint32_t DIAGNOSTIC_LOG = 0x4090F001u;
constexpr uint32_t LOCAL_LOG = 0x4090F004u;
constexpr uint32_t ALARM_CHANGE = 0x4090F020u;
constexpr uint32_t ALARM_AUDIT = 0x4090F021u;
}  // namespace EventType

}  // namespace kest
