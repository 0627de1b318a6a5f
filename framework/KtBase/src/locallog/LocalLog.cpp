// The local log and its pooled events: the event blob is built in each event's own
// 200-byte argument buffer, entries are written with eventLogWrite, descriptions come
// from the platform's description provider.
#include "kest/locallog/LocalLog.hpp"
#include <atomic>
#include <cstring>
#include "kest/ExitList.hpp"
#include "kest/Log.hpp"
#include "kest/PopQueue.hpp"
#include "kest/String.hpp"
#include "zr/eventlog.h"

namespace kest {

namespace {

constexpr unsigned long kArgumentBytes = 200;
constexpr unsigned kEnteredBy = 35;
constexpr char kTextNotFound[] = "Text not found";

class LocalLogEvent;

struct Pool {
  explicit Pool(LocalLogEvent* head);
  LocalLogEvent* head;
  PopQueue queue;
};
std::atomic<Pool*> g_pool{nullptr};
std::atomic<uint32_t> g_systemHandle{0};

LocalLogEvent* fromNode(BaseNode* n) {
  return reinterpret_cast<LocalLogEvent*>(reinterpret_cast<char*>(n) - sizeof(void*));
}

class LocalLogEvent : public IDiagnosticService::LogEvent {
 public:
  LocalLogEvent() { static_assert(sizeof(void*) == 4, "the link follows the virtual table"); }

  void prepare(int32_t status, const char* enteredBy, uint32_t recordId) {
    copyCString(enteredBy_, enteredBy ? enteredBy : "");
    eventId_ = status;
    recordId_ = recordId;
    blob_ = 0;
    count_ = 0;
    parent_.reset();
  }

  // Event base.
  void dispose() override {}
  bool isOfType(unsigned long type) override { return type == EventType::LOCAL_LOG; }

  // LogEvent.
  void attach(long value) override {
    if (ensureBlob_()) evblobAddInt32(blob_, static_cast<DINT>(value));
  }
  void attach(unsigned long value) override {
    if (ensureBlob_()) evblobAddUInt32(blob_, static_cast<UDINT>(value));
  }
  void attach(double value) override {
    if (ensureBlob_()) evblobAddDouble(blob_, value);
  }
  void attach(const char* text) override {
    if (ensureBlob_()) evblobAddString(blob_, text ? text : "");
  }
  void attachQuantity(double value, long unitCode, const char* unitText) override {
    if (ensureBlob_()) evblobAddQuantity(blob_, value, static_cast<DINT>(unitCode), unitText ? unitText : "");
  }
  void linkParent(Tavik::Pointer<LogEvent>& parent) override {
    if (parent.get() != parent_.get()) parent_ = parent;
  }
  int32_t eventId() const override { return eventId_; }
  const char* enteredBy() const override { return enteredBy_; }
  uint32_t getText(char* buf, unsigned long size, const char* language) const override {
    if (!buf || size == 0) return 0;
    const UDINT provider = evdescInitializeProvider(&textSysFetchText);
    const DINT r = evdescGetFromEventId(provider, buf, static_cast<UDINT>(size), eventId_, language,
                                        argBuffer_, blobSize(), EVBLOB_FORMAT);
    evdescDeInitializeProvider(provider);
    // The answer is the description's full length; the buffer holds it cut to size.
    if (r < 0) copyCString(buf, kTextNotFound, static_cast<unsigned int>(size));
    return static_cast<uint32_t>(std::strlen(buf));
  }
  uint32_t recordId() const override { return recordId_; }
  Tavik::Pointer<LogEvent> parent() const override { return parent_; }
  int32_t acquire() override { return ++count_; }
  int32_t release() override {
    const int32_t left = --count_;
    if (left == 0) {
      parent_.reset();
      blob_ = 0;
      Pool* pool = g_pool.load(std::memory_order_acquire);
      if (pool) pool->queue.push(link);
      else delete this;  // the library's pool has gone already
    }
    return left;
  }

  UDINT blobSize() const { return blob_ ? evblobGetSize(blob_) : 0; }
  const unsigned char* arguments() const { return argBuffer_; }
  uint32_t* recordIdSlot() { return &recordId_; }

 private:
  bool ensureBlob_() {
    if (!blob_) blob_ = evblobCreateToBuffer(argBuffer_, kArgumentBytes, EVBLOB_FORMAT);
    return blob_ != 0;
  }

  Tavik::Pointer<LogEvent> parent_;
  char enteredBy_[kEnteredBy] = {};
  unsigned char argBuffer_[kArgumentBytes] = {};
  UDINT blob_ = 0;
  int32_t eventId_ = 0;
  uint32_t recordId_ = 0;
  int32_t count_ = 0;
};

Pool::Pool(LocalLogEvent* h) : head(h), queue(h->link) {}

void destroyPool() {
  Pool* pool = g_pool.exchange(nullptr, std::memory_order_acq_rel);
  if (!pool) return;
  while (BaseNode* n = pool->queue.dispose()) delete fromNode(n);
  delete pool;
}

Pool& pool() {
  Pool* p = g_pool.load(std::memory_order_acquire);
  if (p) return *p;
  Pool* fresh = new Pool(new LocalLogEvent());
  if (g_pool.compare_exchange_strong(p, fresh, std::memory_order_acq_rel)) {
    kest_atexit(&destroyPool);
    return *fresh;
  }
  delete fresh->head;
  delete fresh;
  return *p;
}

LocalLogEvent* take() {
  if (BaseNode* n = pool().queue.pop()) return fromNode(n);
  return new LocalLogEvent();
}

uint32_t systemHandle() {
  uint32_t h = g_systemHandle.load(std::memory_order_relaxed);
  if (h == 0) {
    h = eventLogHandleGet(EVLOG_SYSTEM_LOGBOOK);
    g_systemHandle.store(h, std::memory_order_relaxed);
  }
  return h;
}

}  // namespace

LocalLog::LocalLog(const char* logbookName, unsigned long count) : name_(logbookName) {
  Pool& p = pool();
  for (unsigned long i = 1; i < count; ++i) p.queue.push((new LocalLogEvent())->link);
}

LocalLog::~LocalLog() {
  Pool* p = g_pool.load(std::memory_order_acquire);
  if (!p) return;
  while (BaseNode* n = p->queue.pop()) delete fromNode(n);
}

Tavik::Pointer<IDiagnosticService::LogEvent> LocalLog::create(long status, Tavik::Pointer<IRegistry> registry,
                                                              const char* source) {
  LocalLogEvent* e = take();
  e->prepare(static_cast<int32_t>(status), registry ? registry->getInstanceName() : source, 0);
  return Tavik::Pointer<IDiagnosticService::LogEvent>(e);
}

Tavik::Pointer<IDiagnosticService::LogEvent> LocalLog::createReference(unsigned long recordId) {
  LocalLogEvent* e = take();
  e->prepare(0, "", static_cast<uint32_t>(recordId));
  return Tavik::Pointer<IDiagnosticService::LogEvent>(e);
}

void LocalLog::send(Tavik::Pointer<IDiagnosticService::LogEvent> event) {
  if (!event || !event->isOfType(EventType::LOCAL_LOG)) return;
  auto* e = static_cast<LocalLogEvent*>(event.get());
  if (e->recordId() != 0) return;
  if (handle_ == 0) handle_ = eventLogHandleGet(name_);
  const uint32_t handle = handle_ != 0 ? handle_ : systemHandle();
  Tavik::Pointer<IDiagnosticService::LogEvent> parent = e->parent();
  const uint32_t origin = parent ? parent->recordId() : 0;
  eventLogWrite(handle, e->eventId(), origin, 0, EVBLOB_FORMAT, e->blobSize(), e->arguments(), e->enteredBy(),
                e->recordIdSlot());
}

namespace Internal {

Tavik::Pointer<Log::LogEvent> localLogCreate(LocalLog& log, long status, const Tavik::Pointer<IRegistry>& registry,
                                             const char* source) {
  return log.create(status, registry, source);
}

void localLogSend(LocalLog& log, const Tavik::Pointer<Log::LogEvent>& event) { log.send(event); }

}  // namespace Internal
}  // namespace kest
