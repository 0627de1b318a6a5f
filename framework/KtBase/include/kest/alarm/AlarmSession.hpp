// The public faces of the alarm core that other components hold: an alarm session
// (one occurrence of a configured alarm, counted by addRef/release) and an alarm
// builder (a counted collection of attached values that, once filled, sets its new
// session with them). The alarm library implements both; the component alarm adapter
// of the framework and the alarm services' callers use them only through these slots.
//
// Slot orders are part of the contract with separately built libraries:
// - IAlarmSession: activate, reset, acknowledge, getId, getState, addRef, release,
//   then the two destructor slots.
// - IAlarmBuilder: the two destructor slots, addRef, release, set, linkLogEvent,
//   attachString, attachInt32, attachUInt32, attachBoolean, attachFloat64, then
//   attachUnitValue for a real, a signed and an unsigned value.
// Neither is deleted by its holders: the last release frees the object.
#pragma once
#include <cstdint>
#include "kest/Log.hpp"

namespace kest {

class IAlarmSession {
 public:
  // Sets the alarm; true when this call activated it or withdrew an acknowledgement.
  virtual bool activate() = 0;
  // Resets the alarm; false when it was not active or is closed.
  virtual bool reset() = 0;
  // Acknowledges the alarm; true when it became acknowledged.
  virtual bool acknowledge() = 0;
  // The instance id: unique per session within the process, the first being 1.
  virtual uint32_t getId() const = 0;
  // The state word: bit 0 closed, bit 1 active, bit 2 acknowledged.
  virtual uint32_t getState() const = 0;
  virtual void addRef() = 0;
  virtual void release() = 0;

 protected:
  virtual ~IAlarmSession() {}
};

class IAlarmBuilder {
 public:
  virtual ~IAlarmBuilder() {}

  virtual void addRef() = 0;
  virtual void release() = 0;
  // Sets the session the builder is bound to, with the values attached so far; the
  // session's activate result, false when the builder is bound to no session.
  virtual bool set() = 0;
  // Keeps a counted reference to the log event that reported the alarm's cause.
  virtual void linkLogEvent(const Log::EventRef& event) = 0;
  // Each appends one named value; the texts are copied. A value that finds no room
  // (the heap refuses a block) is dropped and the builder stays as it was.
  virtual void attachString(const char* key, const char* text) = 0;
  virtual void attachInt32(const char* key, int32_t value) = 0;
  virtual void attachUInt32(const char* key, uint32_t value) = 0;
  virtual void attachBoolean(const char* key, bool value) = 0;
  virtual void attachFloat64(const char* key, double value) = 0;
  virtual void attachUnitValue(const char* key, double value, const char* unit) = 0;
  virtual void attachUnitValue(const char* key, long value, const char* unit) = 0;
  virtual void attachUnitValue(const char* key, unsigned long value, const char* unit) = 0;
};

}  // namespace kest
