// The diagnostic service "kest.Com.Diag": creates log events (a status, the registry
// or source name on whose behalf, attached arguments) and sends them. Every sent
// event is recorded (see zr/com.h for the test accessors) and forwarded through
// "kest.Com.Event" as an event of type 0x4090F001. createEvent and sendEvent answer
// ZR_COM_ERR_REFUSED when the host has no memory left for the event or its record
// (fault "diag.createEvent" refuses createEvent too); nothing is sent then.
//
// LogEvent slot order after the event base's: attach(long), attach(unsigned long),
// attach(double), attach(char const*), attachQuantity, linkParent, eventId,
// enteredBy, getText, recordId, parent, acquire, release. A log event counts itself
// (acquire/release), not through Tavik::IObject.
#pragma once
#include "kest/platform/Event.hpp"
#include "kest/platform/IService.hpp"

namespace kest {

class IDiagnosticService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x31B0B51Eu};

  class LogEvent : public Event {
   public:
    virtual void attach(long value) = 0;
    virtual void attach(unsigned long value) = 0;
    virtual void attach(double value) = 0;
    virtual void attach(const char* text) = 0;
    virtual void attachQuantity(double value, long unitCode, const char* unitText) = 0;
    virtual void linkParent(Tavik::Pointer<LogEvent>& parent) = 0;
    virtual int32_t eventId() const = 0;
    virtual const char* enteredBy() const = 0;
    // The description text into buf (cut to size, always terminated); its length.
    virtual uint32_t getText(char* buf, unsigned long size, const char* language) const = 0;
    virtual uint32_t recordId() const = 0;  // 0 until sent
    virtual Tavik::Pointer<LogEvent> parent() const = 0;
    virtual int32_t acquire() = 0;
    virtual int32_t release() = 0;
  };

  // out: a new event with one count, or empty (fault "diag.createEvent"). The source
  // name is the registry's instance name when a registry is given.
  virtual int32_t createEvent(Tavik::Pointer<LogEvent>& out, int32_t status,
                              const Tavik::Pointer<IRegistry>& registry, const char* source) = 0;
  virtual int32_t sendEvent(const Tavik::Pointer<LogEvent>& event) = 0;
};

}  // namespace kest
