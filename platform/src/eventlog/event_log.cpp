// Event logbooks: named logbooks with numbered entries (record numbers per logbook),
// time-stamped from the simulated calendar; the system logbook always exists. Records
// are read back by their number; binary data beyond the entry's first 256 bytes is kept
// beside it. A logbook keeps its newest EVLOG_KEEP entries, as a controller's ring of records
// does: the oldest goes when a new one would pass that count, its number is not reused.
#include "eventlog/event_log.hpp"
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>
#include "guard.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/eventlog.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "clock.hpp"

namespace {

struct Stored {
  zr_eventlog_entry entry;
  std::vector<unsigned char> data;  // the whole binary data when it is longer than entry.blob
  const unsigned char* bytes() const { return data.empty() ? entry.blob : data.data(); }
};

constexpr size_t kKeep = EVLOG_KEEP;

// Entry i has record number first + i: entries leave only at the front (the oldest when
// the logbook is full), by a reset, or the newest taken back at once.
struct Logbook {
  std::string name;
  std::deque<Stored> entries;
  UDINT first = 1;
};

std::mutex g_lock;
std::vector<Logbook>& books() { static std::vector<Logbook> b; return b; }  // handle = index + 1

// The handle of the logbook of that name, 0 when there is none.
UDINT handleOf(const char* name) {
  for (size_t i = 0; i < books().size(); ++i)
    if (books()[i].name == name) return static_cast<UDINT>(i + 1);
  return 0;
}

Logbook* byName(const char* name) {
  const UDINT h = handleOf(name);
  return h ? &books()[h - 1] : nullptr;
}

UDINT createLocked(const char* name) {
  if (UDINT h = handleOf(name)) return h;
  books().push_back(Logbook{name, {}, 1});
  return static_cast<UDINT>(books().size());
}

// The record of a logbook by handle and number, null when either is unknown.
const Stored* recordLocked(UDINT handle, UDINT recordId, DINT& error) {
  if (handle == 0 || handle > books().size()) {
    error = EVLOG_ERR_HANDLE;
    return nullptr;
  }
  const Logbook& book = books()[handle - 1];
  if (recordId < book.first || recordId - book.first >= book.entries.size()) {
    error = EVLOG_ERR_RECORD;
    return nullptr;
  }
  return &book.entries[recordId - book.first];
}

// Appends the record; 0 when the host has no memory for it (the logbook unchanged).
UDINT appendLocked(Logbook& book, const zr_eventlog_record& r) {
  return zr::guarded(UDINT{0}, [&] {
    Stored s{};
    zr_eventlog_entry& e = s.entry;
    e.recordId = book.first + static_cast<UDINT>(book.entries.size());
    e.eventId = r.eventId;
    e.originRecordId = r.originRecordId;
    const uint64_t now = zr_clock_now_us();
    e.seconds = zr_clock_calendar_seconds(now);
    e.milliseconds = static_cast<UINT>(now / 1000u % 1000u);
    if (r.enteredBy) std::strncpy(e.enteredBy, r.enteredBy, EVLOG_ENTERED_BY_MAX);
    e.blobSize = r.size;
    e.format = r.format;
    e.errorNumber = r.errorNumber;
    e.flags = r.flags;
    if (r.size) {
      const auto* bytes = static_cast<const unsigned char*>(r.data);
      std::memcpy(e.blob, bytes, r.size < sizeof e.blob ? r.size : sizeof e.blob);
      if (r.size > sizeof e.blob) s.data.assign(bytes, bytes + r.size);
    }
    const UDINT id = e.recordId;
    book.entries.push_back(std::move(s));
    if (book.entries.size() > kKeep) {
      book.entries.pop_front();
      ++book.first;
    }
    return id;
  });
}

void resetLogbooks() {
  std::lock_guard<std::mutex> g(g_lock);
  books().clear();
  createLocked(EVLOG_SYSTEM_LOGBOOK);
}

struct RegisterReset {
  RegisterReset() {
    zr_platform_on_reset(&resetLogbooks, 50);
    resetLogbooks();
  }
} g_registerReset;

}  // namespace

namespace zr::eventlog {

UDINT enter(const char* logbook, const zr_eventlog_record& record) {
  if (!logbook || !*logbook || (record.size && !record.data)) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  const UDINT h = zr::guarded(UDINT{0}, [&] { return createLocked(logbook); });
  return h ? appendLocked(books()[h - 1], record) : 0;
}

void dropNewest(const char* logbook, UDINT recordId) {
  if (!logbook) return;
  std::lock_guard<std::mutex> g(g_lock);
  Logbook* b = byName(logbook);
  if (b && !b->entries.empty() && b->entries.back().entry.recordId == recordId) b->entries.pop_back();
}

}  // namespace zr::eventlog

extern "C" {

UDINT eventLogHandleGet(const char* name) {
  if (!name) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  return handleOf(name);
}

DINT eventLogWrite(UDINT handle, DINT eventId, UDINT originRecordId, UDINT reserved, UDINT format, UDINT blobSize,
                   const void* blob, const char* enteredBy, UDINT* recordId) {
  if (reserved != 0 || (blobSize && (!blob || format != EVBLOB_FORMAT))) return EVLOG_ERR_PARAM;
  std::lock_guard<std::mutex> g(g_lock);
  if (handle == 0 || handle > books().size()) return EVLOG_ERR_HANDLE;
  if (zr_fault_hit("eventlog.write")) return EVLOG_ERR_WRITE;
  const zr_eventlog_record r{eventId, originRecordId, static_cast<USINT>(format), blob, blobSize, 0,
                             EVLOG_FLAG_EVENT_ID, enteredBy};
  // A logbook the host has no memory left for refuses the entry, as a full one would.
  const UDINT id = appendLocked(books()[handle - 1], r);
  if (id == 0) return EVLOG_ERR_WRITE;
  if (recordId) *recordId = id;
  return 0;
}

DINT eventLogRead(UDINT handle, UDINT recordId, DINT* eventId, UDINT* originRecordId, DATE_AND_TIME* seconds,
                  USINT* format, UDINT* binaryDataSize, UDINT* objectIdSize, UDINT* errorNumber, UINT* milliseconds,
                  UDINT* flags) {
  std::lock_guard<std::mutex> g(g_lock);
  DINT error = 0;
  const Stored* s = recordLocked(handle, recordId, error);
  if (!s) return error;
  const zr_eventlog_entry& e = s->entry;
  if (eventId) *eventId = e.eventId;
  if (originRecordId) *originRecordId = e.originRecordId;
  if (seconds) *seconds = e.seconds;
  if (format) *format = e.format;
  if (binaryDataSize) *binaryDataSize = e.blobSize;
  if (objectIdSize) *objectIdSize = 0;
  if (errorNumber) *errorNumber = e.errorNumber;
  if (milliseconds) *milliseconds = e.milliseconds;
  if (flags) *flags = e.flags;
  return 0;
}

DINT eventLogBinaryDataRead(UDINT handle, UDINT recordId, UDINT size, void* buffer, UDINT* copied) {
  if (size && !buffer) return EVLOG_ERR_PARAM;
  std::lock_guard<std::mutex> g(g_lock);
  DINT error = 0;
  const Stored* s = recordLocked(handle, recordId, error);
  if (!s) return error;
  const UDINT n = s->entry.blobSize < size ? s->entry.blobSize : size;
  if (n) std::memcpy(buffer, s->bytes(), n);
  if (copied) *copied = n;
  return 0;
}

UDINT zr_eventlog_create(const char* name) {
  if (!name || !*name) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  return createLocked(name);
}

UDINT zr_eventlog_count(const char* name) {
  if (!name) return 0;
  std::lock_guard<std::mutex> g(g_lock);
  Logbook* b = byName(name);
  return b ? static_cast<UDINT>(b->entries.size()) : 0;
}

BOOL zr_eventlog_get(const char* name, UDINT index, zr_eventlog_entry* out) {
  if (!name || !out) return FALSE;
  std::lock_guard<std::mutex> g(g_lock);
  Logbook* b = byName(name);
  if (!b || index >= b->entries.size()) return FALSE;
  *out = b->entries[index].entry;
  return TRUE;
}

UDINT zr_eventlog_write_record(const char* name, const zr_eventlog_record* record) {
  return record ? zr::eventlog::enter(name, *record) : 0;
}

}  // extern "C"
