// The library's logger and the log event forms.
#include "kest/Log.hpp"
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <new>
#include "kest/ExitList.hpp"
#include "zr/syslog.h"
#include "kv/Mutex.hpp"

namespace kest {
namespace Internal {
namespace {
// Creates log events and passes them on, either to a LocalLog set by redirect() or to the
// diagnostic service found through the communication service. The event() overloads and the
// formatted functions go through the one logger from instance(), which chooses between the two
// when it is built. Without a target the event comes back empty, and the callers here test for
// that before attaching anything. The event() overloads return an unsent event, while the
// formatted functions send theirs at once.
constexpr unsigned kLogWarning = 50000;
const char kNoLogger[] = "Log: No diagnostic logger service found. All subsequent logging will be skipped.";

LocalLog* g_redirected = nullptr;  // read only when the logger is created

// The logger lives in static storage and is destroyed by the module's exit list, not
// by the host's: the library's unload decides its end.
alignas(LoggerImplementation) unsigned char g_storage[sizeof(LoggerImplementation)];
std::atomic<LoggerImplementation*> g_logger{nullptr};
KV::Core::Mutex g_guard{"kest.Log"};

void destroyLogger() {
  KV::Core::MutexLock lock(g_guard);
  // Cleared before the destructor runs, so a later load in instance() does not pick up a logger
  // that is being taken apart. The storage is static, hence a destructor call and no delete.
  LoggerImplementation* l = g_logger.exchange(nullptr);
  if (l != nullptr) l->~LoggerImplementation();
}
}  // namespace

LoggerImplementation& instance() {
  LoggerImplementation* l = g_logger.load(std::memory_order_acquire);
  if (l != nullptr) return *l;
  KV::Core::MutexLock lock(g_guard);
  // Loaded again under the lock, because another thread may have built the logger since the first
  // load.
  l = g_logger.load(std::memory_order_relaxed);
  if (l == nullptr) {
    l = new (g_storage) LoggerImplementation();
    // Published after construction and paired with the acquire load above: a thread that sees the
    // pointer also sees the finished object.
    g_logger.store(l, std::memory_order_release);
    kest_atexit(&destroyLogger);
  }
  return *l;
}

void fatalWarning(const char* text, long status) {
  ERRxwarning(kLogWarning, static_cast<UDINT>(status), text);
}

LoggerImplementation::LoggerImplementation() : local_(g_redirected) {
  if (local_ != nullptr) return;
  IComService* com = kestCom::tryGet();
  long st = com != nullptr ? com->watch("kest.Com.Diag", KV::kServiceKind, &diagnostic_)
                           : static_cast<long>(Code::COM_NOT_AVAILABLE);
  // The logger is still built after this; events made without the service come back empty.
  if (st < 0) fatalWarning(kNoLogger, st);
}

LoggerImplementation::~LoggerImplementation() = default;  // the weak reference untracks itself

Log::EventRef LoggerImplementation::create(long status, const Tavik::Pointer<IRegistry>& registry,
                                           const char* source) {
  if (local_ != nullptr) {
    if (localLogCreate == nullptr) return Log::EventRef();
    return Log::EventRef(localLogCreate(*local_, status, registry, source));
  }
  // Locked anew for each event, since the service may have gone since the last one; the local
  // pointer holds it during the call.
  Tavik::Pointer<IDiagnosticService> service = diagnostic_.lock();
  if (!service) return Log::EventRef();
  Tavik::Pointer<Log::LogEvent> event;
  service->createEvent(event, static_cast<int32_t>(status), registry, source);
  return Log::EventRef(event);
}

void LoggerImplementation::send(const Log::EventRef& event) {
  if (!event) return;
  if (local_ != nullptr) {
    if (localLogSend != nullptr) localLogSend(*local_, event.pointer());
    return;
  }
  Tavik::Pointer<IDiagnosticService> service = diagnostic_.lock();
  if (service) service->sendEvent(event.pointer());
}

}  // namespace Internal

namespace Log {
namespace {
const Tavik::Pointer<IRegistry> kNoRegistry;

long reducedOrigin(long origin) {
  uint32_t w = static_cast<uint32_t>(origin);
  // When bits 16 to 27 are all zero, just the low 16 bits are kept: 0xC0001234 becomes 0x1234,
  // that is 4660. 0xC0911234 has bits set there and comes back unchanged.
  return (w & 0x0FFF0000u) == 0 ? static_cast<long>(w & 0xFFFFu) : origin;
}

EventRef plain(long status, const Tavik::Pointer<IRegistry>& registry, const char* source) {
  EventRef e = Internal::instance().create(status, registry, source);
  if (e) e->attach("-");
  return e;
}

EventRef withOrigin(long origin, long status, const Tavik::Pointer<IRegistry>& registry, const char* source) {
  EventRef e = Internal::instance().create(status, registry, source);
  if (e) e->attach(reducedOrigin(origin));
  return e;
}

EventRef withParent(const EventRef& parent, long status, const Tavik::Pointer<IRegistry>& registry,
                    const char* source) {
  // An empty parent still gives an event, marked "-" like one with no origin.
  if (!parent) return plain(status, registry, source);
  EventRef e = Internal::instance().create(status, registry, source);
  if (e) {
    e->attach(static_cast<long>(parent->eventId()));
    Tavik::Pointer<LogEvent> p = parent.pointer();
    e->linkParent(p);
  }
  return e;
}

void formatted(const Tavik::Pointer<IRegistry>& registry, const char* source, long status, const char* format,
               va_list args) {
  EventRef e = Internal::instance().create(status, registry, source);
  if (!e) return;
  char text[256];
  // A longer text is cut to 255 characters and the NUL.
  std::vsnprintf(text, sizeof text, format, args);
  text[sizeof text - 1] = '\0';
  e->attach(static_cast<const char*>(text));
  e.send();
}
}  // namespace

void EventRef::send() const { Internal::instance().send(*this); }

EventRef Result::log(long status) const {
  if (!event_) return Log::event(status, "");
  // The new event goes under the parent's registry when it has one, otherwise under what
  // enteredBy() gives.
  if (event_->registry) return Log::event(event_, status, event_->registry);
  return Log::event(event_, status, event_->enteredBy());
}

Result Result::replaceWith(long status) const {
  if (event_) return Result(static_cast<int32_t>(status), log(status));
  // With no event to link to, the old status is attached as the origin, so the cause is kept in
  // the new event.
  return Result(static_cast<int32_t>(status), Log::event(static_cast<long>(status_.word()), status, ""));
}

EventRef event(long status, const char* source) { return plain(status, kNoRegistry, source); }
EventRef event(long status, Tavik::Pointer<IRegistry> registry) { return plain(status, registry, nullptr); }
EventRef event(long origin, long status, const char* source) {
  return withOrigin(origin, status, kNoRegistry, source);
}
EventRef event(long origin, long status, Tavik::Pointer<IRegistry> registry) {
  return withOrigin(origin, status, registry, nullptr);
}
EventRef event(const EventRef& parent, long status, const char* source) {
  return withParent(parent, status, kNoRegistry, source);
}
EventRef event(const EventRef& parent, long status, Tavik::Pointer<IRegistry> registry) {
  return withParent(parent, status, registry, nullptr);
}

// Usable just in functions whose last named parameter is called format, since va_start names it.
#define KEST_LOG_FORMATTED(registry, source, status)   \
  va_list args;                                        \
  va_start(args, format);                              \
  formatted(registry, source, status, format, args);   \
  va_end(args)

// info, warning and error run the same code; the severity is whatever the caller's status carries.
void info(Tavik::Pointer<IRegistry> registry, const char* source, long status, const char* format, ...) {
  KEST_LOG_FORMATTED(registry, source, status);
}
void warning(Tavik::Pointer<IRegistry> registry, const char* source, long status, const char* format, ...) {
  KEST_LOG_FORMATTED(registry, source, status);
}
void error(Tavik::Pointer<IRegistry> registry, const char* source, long status, const char* format, ...) {
  KEST_LOG_FORMATTED(registry, source, status);
}
void debug(const char* source, const char* format, ...) {
  KEST_LOG_FORMATTED(kNoRegistry, source ? source : "", Code::DEBUG_TEXT);
}
#undef KEST_LOG_FORMATTED

// The logger keeps this address and uses it when creating and sending, so log must outlive the
// logger.
void redirect(LocalLog& log) {
  // Read only when the logger is created: a logger that exists keeps its binding.
  Internal::g_redirected = &log;
}

}  // namespace Log
}  // namespace kest
