// Diagnostic logging: every component reports what happens to it as log events (a
// status, the registry or source name on whose behalf, attached arguments) sent to
// the platform's diagnostic service "kest.Com.Diag", or to a local logbook installed
// with Log::redirect before the library's first log call.
//
// Pattern: one of the event forms -> attach calls on the returned event (test it for
// empty first) -> send() -> the reference goes. Logging never fails loudly: without a
// diagnostic service the forms return empty references; when the service cannot even
// be watched, platform warning 50000 is raised once and every later call does nothing.
#pragma once
#include <cstdint>
#include "kest/platform/IDiagnosticService.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/Service.hpp"
#include "kest/Status.hpp"

namespace kest {

class LocalLog;  // the local logbook (installed with Log::redirect)

namespace Log {

using LogEvent = IDiagnosticService::LogEvent;

// A counted reference to one log event; may be empty.
class EventRef {
 public:
  EventRef() = default;
  explicit EventRef(Tavik::Pointer<LogEvent> event) : event_(static_cast<Tavik::Pointer<LogEvent>&&>(event)) {}

  explicit operator bool() const { return static_cast<bool>(event_); }
  bool empty() const { return event_.empty(); }
  LogEvent* operator->() const { return event_.get(); }
  LogEvent* get() const { return event_.get(); }
  const Tavik::Pointer<LogEvent>& pointer() const { return event_; }

  // Sends the event (to the local logbook when installed, else to the diagnostic
  // service); an empty reference does nothing. The reference stays valid.
  void send() const;

 private:
  Tavik::Pointer<LogEvent> event_;
};

// A status with the event that reported it, so that a follow-up failure can be logged
// as a child of the first.
class Result {
 public:
  Result() = default;
  Result(Status status, EventRef event = EventRef()) : status_(status), event_(event) {}  // NOLINT

  Status status() const { return status_; }
  const EventRef& event() const { return event_; }

  // A follow-up event for `status`: with the held event as parent (on behalf of its
  // registry, else its source), or the first form with the empty source.
  EventRef log(long status) const;
  // A new result with `status` and a new event: the held one as parent, or the origin
  // form with the old status as origin.
  Result replaceWith(long status) const;

 private:
  Status status_ = 0;
  EventRef event_;
};

// The status on behalf of a source name; attaches "-".
EventRef event(long status, const char* source);
// The same on behalf of a registry; attaches "-".
EventRef event(long status, Tavik::Pointer<IRegistry> registry);
// The status, with the causing status attached (only its low 16 bits when its facility
// is 0).
EventRef event(long origin, long status, const char* source);
EventRef event(long origin, long status, Tavik::Pointer<IRegistry> registry);
// The status, with the parent's status attached and the parent linked; an empty parent
// makes it the first (or second) form.
EventRef event(const EventRef& parent, long status, const char* source);
EventRef event(const EventRef& parent, long status, Tavik::Pointer<IRegistry> registry);

// Create, attach the printf-style text (at most 255 characters) as the only argument,
// and send at once. The severity is the status's own; the three do the same.
void info(Tavik::Pointer<IRegistry> registry, const char* source, long status, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void warning(Tavik::Pointer<IRegistry> registry, const char* source, long status, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void error(Tavik::Pointer<IRegistry> registry, const char* source, long status, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The same with status 0x409003E7, no registry, and the empty source when null.
void debug(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Installs a local logbook for this library; effective only before the first log call,
// and cannot be undone.
void redirect(LocalLog& log);

}  // namespace Log

namespace Internal {

// The library's logger: binds the diagnostic service on first use (or uses the local
// logbook installed before). Created on the first log call, destroyed by the module's
// exit list (and created afresh should the library log again afterwards).
class LoggerImplementation {
 public:
  LoggerImplementation();
  ~LoggerImplementation();
  LoggerImplementation(const LoggerImplementation&) = delete;
  LoggerImplementation& operator=(const LoggerImplementation&) = delete;

  Log::EventRef create(long status, const Tavik::Pointer<IRegistry>& registry, const char* source);
  void send(const Log::EventRef& event);

 private:
  WeakServiceRef<IDiagnosticService, StdUnregister> diagnostic_;
  LocalLog* local_ = nullptr;
};

LoggerImplementation& instance();

// Platform warning 50000 with the status as information word.
void fatalWarning(const char* text, long status);

// How the logger reaches an installed local logbook; defined beside kest::LocalLog
// (forwarding to its create and send). Weak, so a library without the local log links
// without it.
Tavik::Pointer<Log::LogEvent> localLogCreate(LocalLog& log, long status, const Tavik::Pointer<IRegistry>& registry,
                                             const char* source) __attribute__((weak));
void localLogSend(LocalLog& log, const Tavik::Pointer<Log::LogEvent>& event) __attribute__((weak));

}  // namespace Internal
}  // namespace kest
