// "kest.Com.Diag": log events from a pool of fixed-size events (a status, who entered
// it, up to ZR_DIAG_MAX_ARGS arguments, a parent). sendEvent enters the event into the
// logbook "$kest" (the status as event id, its arguments as the binary data, the
// parent's record id as origin; the logbook's record number becomes the event's record
// id), records a copy of the event for tests and forwards the event itself through
// "kest.Com.Event" (type 0x4090F001); the event service's dispose gives the forwarding
// count back. An event sent again keeps its record and is not entered again. Out of host
// memory, createEvent and sendEvent answer ZR_COM_ERR_REFUSED and change nothing.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>
#include "com/com_internal.hpp"
#include "com/model.hpp"
#include "com/recorded_calls.hpp"
#include "com/platform_service.hpp"
#include "eventlog/event_log.hpp"
#include "kest/platform/IDiagnosticService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/race_marks.h"
#include "copy_text.hpp"
#include "guard.hpp"

namespace zr::com {

namespace {

std::atomic<int32_t> g_liveEvents{0};

class DiagEvent;
void recycle(DiagEvent* e);

class DiagEvent final : public kest::IDiagnosticService::LogEvent {
 public:
  void start(int32_t status, const Tavik::Pointer<kest::IRegistry>& reg, const char* source) {
    status_ = status;
    registry = reg;
    copyText(source_, sizeof source_, reg ? reg->getInstanceName() : source);
    argc_ = 0;
    recordId_ = 0;
    parent_.reset();
  }

  // kest::Event
  void dispose() override { release(); }
  bool isOfType(unsigned long type) override { return type == kest::EventType::DIAGNOSTIC_LOG; }
  void getEventData(kest::ISerializer& s) override {
    s.writeInt("id", status_);
    s.writeString("src", source_, static_cast<uint32_t>(std::strlen(source_)));
    char text[ZR_DIAG_TEXT];
    uint32_t n = getText(text, sizeof text, nullptr);
    s.writeString("text", text, n);
  }

  // LogEvent
  void attach(long value) override {
    if (zr_diag_arg* a = next(ZR_DIAG_ARG_INT)) a->i = static_cast<int32_t>(value);
  }
  void attach(unsigned long value) override {
    if (zr_diag_arg* a = next(ZR_DIAG_ARG_UINT)) a->u = static_cast<uint32_t>(value);
  }
  void attach(double value) override {
    if (zr_diag_arg* a = next(ZR_DIAG_ARG_DOUBLE)) a->d = value;
  }
  void attach(const char* text) override {
    if (zr_diag_arg* a = next(ZR_DIAG_ARG_TEXT)) copyText(a->text, sizeof a->text, text);
  }
  void attachQuantity(double value, long unitCode, const char* unitText) override {
    if (zr_diag_arg* a = next(ZR_DIAG_ARG_QUANTITY)) {
      a->d = value;
      a->i = static_cast<int32_t>(unitCode);
      copyText(a->text, sizeof a->text, unitText);
    }
  }
  void linkParent(Tavik::Pointer<LogEvent>& parent) override {
    if (parent.get() != static_cast<LogEvent*>(this)) parent_ = parent;
  }
  int32_t eventId() const override { return status_; }
  const char* enteredBy() const override { return source_; }
  // The arguments in order, separated by blanks.
  uint32_t getText(char* buf, unsigned long size, const char*) const override {
    char text[1024];
    size_t len = 0;
    text[0] = '\0';
    for (uint32_t i = 0; i < argc_ && i < ZR_DIAG_MAX_ARGS; ++i) {
      const zr_diag_arg& a = args_[i];
      int n = 0;
      const char* sep = len ? " " : "";
      switch (a.kind) {
        case ZR_DIAG_ARG_INT: n = std::snprintf(text + len, sizeof text - len, "%s%d", sep, static_cast<int>(a.i)); break;
        case ZR_DIAG_ARG_UINT: n = std::snprintf(text + len, sizeof text - len, "%s%u", sep, static_cast<unsigned>(a.u)); break;
        case ZR_DIAG_ARG_DOUBLE: n = std::snprintf(text + len, sizeof text - len, "%s%g", sep, a.d); break;
        case ZR_DIAG_ARG_TEXT: n = std::snprintf(text + len, sizeof text - len, "%s%s", sep, a.text); break;
        case ZR_DIAG_ARG_QUANTITY: n = std::snprintf(text + len, sizeof text - len, "%s%g %s", sep, a.d, a.text); break;
      }
      if (n < 0) break;
      len = std::min(sizeof text - 1, len + static_cast<size_t>(n));
    }
    if (buf == nullptr || size == 0) return static_cast<uint32_t>(len);
    copyText(buf, size, std::string_view(text, len));
    return static_cast<uint32_t>(std::min(len, static_cast<size_t>(size - 1)));
  }
  uint32_t recordId() const override { return recordId_; }
  Tavik::Pointer<LogEvent> parent() const override { return parent_; }
  int32_t acquire() override { return count_.fetch_add(1) + 1; }
  int32_t release() override {
    zr_race_before(&count_);  // the holders' last accesses, before the last one recycles
    int32_t n = count_.fetch_sub(1) - 1;
    if (n == 0) {
      zr_race_after(&count_);
      recycle(this);
    }
    return n;
  }

  // Enters the event into "$kest" unless it has its record already; false when the host
  // has no memory for the entry. `entered` receives the new record id (0 when none).
  bool enter(uint32_t& entered) {
    entered = 0;
    if (recordId_ != 0) return true;
    unsigned char blob[512];
    const UDINT b = evblobCreateToBuffer(blob, sizeof blob, EVBLOB_FORMAT);
    for (uint32_t i = 0; i < argc_ && i < ZR_DIAG_MAX_ARGS; ++i) {
      const zr_diag_arg& a = args_[i];
      switch (a.kind) {
        case ZR_DIAG_ARG_INT: evblobAddInt32(b, a.i); break;
        case ZR_DIAG_ARG_UINT: evblobAddUInt32(b, a.u); break;
        case ZR_DIAG_ARG_DOUBLE: evblobAddDouble(b, a.d); break;
        case ZR_DIAG_ARG_TEXT: evblobAddString(b, a.text); break;
        case ZR_DIAG_ARG_QUANTITY: evblobAddQuantity(b, a.d, a.i, a.text); break;
      }
    }
    const UDINT size = argc_ ? evblobGetSize(b) : 0;
    const zr_eventlog_record r{status_, parent_ ? parent_->recordId() : 0u, static_cast<USINT>(size ? EVBLOB_FORMAT : 0),
                               size ? blob : nullptr, size, 0, EVLOG_FLAG_EVENT_ID, source_};
    entered = zr::eventlog::enter(kLogbook, r);
    return entered != 0;
  }
  static constexpr const char* kLogbook = "$kest";

  void record(zr_diag_record& r, uint32_t id) {
    if (recordId_ == 0) recordId_ = id;
    std::memset(&r, 0, sizeof r);
    r.status = status_;
    copyText(r.source, sizeof r.source, source_);
    copyText(r.registry, sizeof r.registry, registry ? registry->getInstanceName() : "");
    r.registry_word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(registry.get()));
    r.record_id = recordId_;
    if (parent_) {
      r.parent_record_id = parent_->recordId();
      r.parent_status = parent_->eventId();
    }
    r.arg_count = argc_;
    for (uint32_t i = 0; i < argc_ && i < ZR_DIAG_MAX_ARGS; ++i) r.args[i] = args_[i];
  }
  void clear() {
    parent_.reset();
    registry.reset();
  }

 private:
  zr_diag_arg* next(zr_diag_arg_kind kind) {
    uint32_t i = argc_++;
    if (i >= ZR_DIAG_MAX_ARGS) return nullptr;
    std::memset(&args_[i], 0, sizeof args_[i]);
    args_[i].kind = kind;
    return &args_[i];
  }

  std::atomic<int32_t> count_{0};
  int32_t status_ = 0;
  uint32_t recordId_ = 0;
  uint32_t argc_ = 0;
  char source_[ZR_DIAG_TEXT] = {};
  zr_diag_arg args_[ZR_DIAG_MAX_ARGS] = {};
  Tavik::Pointer<LogEvent> parent_;
};

std::mutex& diagLock() { static auto* m = new std::mutex; return *m; }
// The pool lives as long as the process (never destroyed, so the events stay reachable).
std::vector<DiagEvent*>& freeEvents() { static auto* v = new std::vector<DiagEvent*>; return *v; }
// Every event this service made, by its LogEvent address (events are never freed).
std::unordered_map<const kest::IDiagnosticService::LogEvent*, DiagEvent*>& ours() {
  static auto* m = new std::unordered_map<const kest::IDiagnosticService::LogEvent*, DiagEvent*>;
  return *m;
}
// Every sent event, the newest ZR_DIAG_KEEP kept.
RecordedCalls<zr_diag_record>& records() {
  static auto* r = new RecordedCalls<zr_diag_record>(diagLock(), ZR_DIAG_KEEP);
  return *r;
}

void recycle(DiagEvent* e) {
  e->clear();
  --g_liveEvents;
  std::lock_guard<std::mutex> g(diagLock());
  freeEvents().push_back(e);
}

class DiagService final : public PlatformService<kest::IDiagnosticService> {
 public:
  DiagService() : PlatformService("kest.Com.Diag") {}

  int32_t createEvent(Tavik::Pointer<LogEvent>& out, int32_t status, const Tavik::Pointer<kest::IRegistry>& registry,
                      const char* source) override {
    out.reset();
    if (zr_fault_hit("diag.createEvent")) return ZR_COM_ERR_REFUSED;
    DiagEvent* e = nullptr;
    {
      std::lock_guard<std::mutex> g(diagLock());
      if (!freeEvents().empty()) {
        e = freeEvents().back();
        freeEvents().pop_back();
      }
    }
    if (e == nullptr) {
      e = zr::guarded(static_cast<DiagEvent*>(nullptr), [] {
        auto made = std::make_unique<DiagEvent>();
        std::lock_guard<std::mutex> g(diagLock());
        ours().emplace(made.get(), made.get());
        return made.release();
      });
      if (e == nullptr) return ZR_COM_ERR_REFUSED;
    }
    ++g_liveEvents;
    e->start(status, registry, source);
    out = e;
    return 0;
  }

  int32_t sendEvent(const Tavik::Pointer<LogEvent>& event) override {
    if (!event) return ZR_COM_ERR_NULL;
    DiagEvent* e;
    {
      std::lock_guard<std::mutex> g(diagLock());
      auto it = ours().find(event.get());
      if (it == ours().end()) return ZR_COM_ERR_STATE;  // not one of this service's events
      e = it->second;
      uint32_t entered = 0;
      if (!e->enter(entered)) return ZR_COM_ERR_REFUSED;
      zr_diag_record* r = zr::guarded(static_cast<zr_diag_record*>(nullptr), [] { return &records().addLocked(); });
      if (r == nullptr) {
        zr::eventlog::dropNewest(DiagEvent::kLogbook, entered);
        return ZR_COM_ERR_REFUSED;
      }
      e->record(*r, entered);
    }
    bool published;
    {
      std::lock_guard<std::recursive_mutex> g(modelLock());
      published = mainRegistry().serviceNamed("kest.Com.Event") == &eventService();
    }
    if (published) {
      e->acquire();  // given back by the event service's dispose
      if (eventService().post(e, e->registry) < 0) e->release();
    }
    return 0;
  }
};

DiagService& diag() { static DiagService* s = new DiagService; return *s; }
void resetDiag() {
  std::lock_guard<std::mutex> g(diagLock());
  records().clearLocked();
}
const bool g_published = publish(&diag(), resetDiag, 40);

}  // namespace

}  // namespace zr::com

using namespace zr::com;

extern "C" {
uint32_t zr_diag_count(void) { return records().count(); }
BOOL zr_diag_get(uint32_t i, zr_diag_record* out) { return records().get(i, out); }
void zr_diag_clear(void) { records().clear(); }
uint32_t zr_diag_live_events(void) { return static_cast<uint32_t>(g_liveEvents.load()); }
}
