// Event logbooks: named logbooks with numbered entries (record numbers per logbook),
// time-stamped from the simulated calendar; the system logbook always exists.
#include <cstring>
#include <map>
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

// Entries are never removed but by a reset, so entry i has record number i + 1.
struct Logbook {
  std::string name;
  std::vector<zr_eventlog_entry> entries;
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
  books().push_back(Logbook{name, {}});
  return static_cast<UDINT>(books().size());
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
  Logbook& book = books()[handle - 1];
  zr_eventlog_entry e{};
  e.recordId = static_cast<UDINT>(book.entries.size() + 1);
  e.eventId = eventId;
  e.originRecordId = originRecordId;
  const uint64_t now = zr_clock_now_us();
  e.seconds = zr_clock_calendar_seconds(now);
  e.milliseconds = static_cast<UINT>(now / 1000u % 1000u);
  if (enteredBy) std::strncpy(e.enteredBy, enteredBy, EVLOG_ENTERED_BY_MAX);
  e.blobSize = blobSize;
  if (blobSize) std::memcpy(e.blob, blob, blobSize < sizeof e.blob ? blobSize : sizeof e.blob);
  // A logbook the host has no memory left for refuses the entry, as a full one would.
  if (!zr::guarded(false, [&] { book.entries.push_back(e); return true; })) return EVLOG_ERR_WRITE;
  if (recordId) *recordId = e.recordId;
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
  *out = b->entries[index];
  return TRUE;
}

}  // extern "C"
