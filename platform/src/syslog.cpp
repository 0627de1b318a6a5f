// The system logger: entries are recorded in order for tests, optionally echoed.
#include "zr/sim/syslog.h"
#include "guard.hpp"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// Collects warnings, strings and fatal errors in one list, oldest first, to be read back by index.
// The reporting calls all go through record(), which appends the entry and may print it; a fatal
// one then aborts the process. One mutex guards the list and the echo flag.
std::mutex g_lock;
std::vector<zr_syslog_entry>& entries() { static std::vector<zr_syslog_entry> e; return e; }
bool g_echo = false;

void record(zr_syslog_kind kind, UINT nr, UDINT info, UINT cls, const char* text) {
  zr_syslog_entry e{};
  e.kind = kind; e.number = nr; e.info = info; e.cls = cls;
  // The entry starts zeroed and its last byte is never written, so overlong text is cut but still
  // terminated; null text stays empty.
  if (text) { std::strncpy(e.text, text, sizeof e.text - 1); }
  std::lock_guard<std::mutex> g(g_lock);
  // The host out of memory drops the entry (it still reaches stderr when echoed).
  zr::guarded(false, [&] { entries().push_back(e); return true; });
  // Fatal entries are printed even with echo off, because the abort that follows takes the list
  // with it.
  if (g_echo || kind == ZR_LOG_FATAL)
    std::fprintf(stderr, "[syslog] %s %u info=%u: %s\n",
                 kind == ZR_LOG_FATAL ? "FATAL" : kind == ZR_LOG_WARNING ? "warning" : "entry",
                 static_cast<unsigned>(nr), static_cast<unsigned>(info), e.text);
}
}  // namespace

extern "C" {
UINT ERRxwarning(UINT nr, UDINT info, const char* text) { record(ZR_LOG_WARNING, nr, info, 0, text); return 0; }
UINT ERR_warning(UINT nr, UDINT info) { record(ZR_LOG_WARNING, nr, info, 0, ""); return 0; }
void ERRxfatal(UINT nr, UDINT info, const char* text) {
  record(ZR_LOG_FATAL, nr, info, 0, text);
  std::fflush(stderr);
  std::abort();
}
UINT ER_write_string(UINT loggernr, UDINT info, UINT cls, const char* text) {
  record(ZR_LOG_STRING, loggernr, info, cls, text); return 0;
}
uint32_t zr_syslog_count(void) { std::lock_guard<std::mutex> g(g_lock); return entries().size(); }
// Copies the entry out under the lock, so the caller's copy outlives a later clear.
BOOL zr_syslog_get(uint32_t i, zr_syslog_entry* out) {
  std::lock_guard<std::mutex> g(g_lock);
  if (!out || i >= entries().size()) return FALSE;
  *out = entries()[i];
  return TRUE;
}
void zr_syslog_clear(void) { std::lock_guard<std::mutex> g(g_lock); entries().clear(); }
void zr_syslog_set_echo(BOOL on) { std::lock_guard<std::mutex> g(g_lock); g_echo = on != 0; }
}
