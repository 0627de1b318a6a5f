// Event logbooks: named logbooks with numbered entries (record numbers per logbook),
// time-stamped from the simulated calendar; the system logbook always exists.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "zr/clock.h"
#include "zr/eventlog.h"
#include "zr/fault.h"
#include "zr/sim.h"

namespace {

struct Entry {
  zr_eventlog_entry head;
};
struct Logbook {
  std::string name;
  UDINT nextRecord = 1;
  std::vector<Entry> entries;
};

std::mutex g_lock;
std::vector<Logbook>& books() { static std::vector<Logbook> b; return b; }  // handle = index + 1

Logbook* byName(const char* name) {
  for (auto& b : books())
    if (b.name == name) return &b;
  return nullptr;
}

UDINT createLocked(const char* name) {
  for (size_t i = 0; i < books().size(); ++i)
    if (books()[i].name == name) return static_cast<UDINT>(i + 1);
  books().push_back(Logbook{name, 1, {}});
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
  for (size_t i = 0; i < books().size(); ++i)
    if (books()[i].name == name) return static_cast<UDINT>(i + 1);
  return 0;
}

DINT eventLogWrite(UDINT handle, DINT eventId, UDINT originRecordId, UDINT reserved, UDINT format, UDINT blobSize,
                   const void* blob, const char* enteredBy, UDINT* recordId) {
  if (reserved != 0 || (blobSize && (!blob || format != EVBLOB_FORMAT))) return EVLOG_ERR_PARAM;
  std::lock_guard<std::mutex> g(g_lock);
  if (handle == 0 || handle > books().size()) return EVLOG_ERR_HANDLE;
  if (zr_fault_hit("eventlog.write")) return EVLOG_ERR_WRITE;
  Logbook& book = books()[handle - 1];
  Entry e{};
  e.head.recordId = book.nextRecord++;
  e.head.eventId = eventId;
  e.head.originRecordId = originRecordId;
  const uint64_t now = zr_clock_now_us();
  e.head.seconds = static_cast<DATE_AND_TIME>(zr_clock_epoch() + now / 1000000u);
  e.head.milliseconds = static_cast<UINT>(now / 1000u % 1000u);
  if (enteredBy) std::strncpy(e.head.enteredBy, enteredBy, EVLOG_ENTERED_BY_MAX);
  e.head.blobSize = blobSize;
  if (blobSize) std::memcpy(e.head.blob, blob, blobSize < sizeof e.head.blob ? blobSize : sizeof e.head.blob);
  book.entries.push_back(e);
  if (recordId) *recordId = e.head.recordId;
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
  *out = b->entries[index].head;
  return TRUE;
}

}  // extern "C"
