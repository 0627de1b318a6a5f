// The raw logbooks of zr/zrlog.h: named rings of fixed-size records, "$safety" from boot
// on, read by entry index.
#include "zr/sim/zrlog.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "symbols.hpp"
#include "guard.hpp"
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace {
using Record = std::array<unsigned char, ZR_LOG_ENTRY_SIZE>;
// The held entries have consecutive indices ending at newest, so a record's index follows from its
// place in the deque and is not stored. g_lock guards each access to the books.
struct Book {
  std::deque<Record> entries;  // the newest ZR_LOG_CAPACITY
  UDINT newest = 0;            // index of the last entry written
};
std::mutex g_lock;
std::map<std::string, Book>& books() { static std::map<std::string, Book> b; return b; }

// Runs at start-up and again as a reset hook. It drops each book, including created ones, so
// indices start over at 1.
void boot() {
  std::lock_guard<std::mutex> g(g_lock);
  books().clear();
  books()[ZR_LOG_SAFETY];
}

UINT append(const char* logbook, const Record& r) {
  return zr::guarded(static_cast<UINT>(ZR_LOG_ERR_MEMORY), [&]() -> UINT {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = books().find(logbook);
    if (it == books().end()) return ZR_LOG_ERR_NOTFOUND;
    Book& b = it->second;
    b.entries.push_back(r);
    if (b.entries.size() > ZR_LOG_CAPACITY) b.entries.pop_front();
    // Counted up only after the record is stored, so a push_back that throws leaves the index
    // matching the entries.
    ++b.newest;
    return 0;
  });
}

void put32(Record& r, size_t ofs, UDINT v) { std::memcpy(r.data() + ofs, &v, 4); }

struct Init {
  Init() {
    boot();
    zr_platform_on_reset(&boot, -70);
    zr_sym_register_default("_ZrLogGetInfo", reinterpret_cast<void*>(&_ZrLogGetInfo));
    zr_sym_register_default("_ZrLogRead", reinterpret_cast<void*>(&_ZrLogRead));
    zr_sym_register_default("_ZrLogWrite", reinterpret_cast<void*>(&_ZrLogWrite));
  }
} g_init;
}  // namespace

extern "C" {
// The result is cleared before the checks, so a failed call leaves 0 there. Success with 0 means
// that nothing has been written yet.
UINT _ZrLogGetInfo(const char* logbook, UDINT* newest_index) {
  if (newest_index) *newest_index = 0;
  if (!logbook || !newest_index) return ZR_LOG_ERR_PARAM;
  std::lock_guard<std::mutex> g(g_lock);
  auto it = books().find(logbook);
  if (it == books().end()) return ZR_LOG_ERR_NOTFOUND;
  *newest_index = it->second.newest;
  return 0;
}

UINT _ZrLogRead(const char* logbook, UDINT index, void* buffer, UDINT size) {
  if (!logbook || !buffer) return ZR_LOG_ERR_PARAM;
  if (zr_fault_hit("zrlog.read")) return ZR_LOG_ERR_READ;
  std::lock_guard<std::mutex> g(g_lock);
  auto it = books().find(logbook);
  if (it == books().end()) return ZR_LOG_ERR_NOTFOUND;
  const Book& b = it->second;
  // With newest 5 and 3 entries held, oldest is 3 and index 4 reads entries[1]. An empty new book
  // gives oldest 1 and newest 0, so no index passes the check below.
  const UDINT oldest = b.newest - static_cast<UDINT>(b.entries.size()) + 1;
  if (index == 0 || index > b.newest || index < oldest) return ZR_LOG_ERR_INDEX;
  // A short buffer gets only the start of the record; in a longer one the bytes past the record
  // stay untouched.
  std::memcpy(buffer, b.entries[index - oldest].data(), size < ZR_LOG_ENTRY_SIZE ? size : ZR_LOG_ENTRY_SIZE);
  return 0;
}

UINT _ZrLogWrite(const char* logbook, const void* entry, UDINT length) {
  if (!logbook || !entry || length == 0 || length > ZR_LOG_ENTRY_SIZE) return ZR_LOG_ERR_PARAM;
  // Zero-filled, so an entry shorter than a record ends in zeros.
  Record r{};
  std::memcpy(r.data(), entry, length);
  return append(logbook, r);
}

UINT zr_zrlog_create(const char* logbook) {
  if (!logbook || !*logbook) return ZR_LOG_ERR_PARAM;
  return zr::guarded(static_cast<UINT>(ZR_LOG_ERR_MEMORY), [&]() -> UINT {
    std::lock_guard<std::mutex> g(g_lock);
    // Creating a book that already exists succeeds and keeps its entries and index.
    books()[logbook];
    return 0;
  });
}

UINT zr_zrlog_remove(const char* logbook) {
  if (!logbook) return ZR_LOG_ERR_PARAM;
  std::lock_guard<std::mutex> g(g_lock);
  return books().erase(logbook) ? 0 : ZR_LOG_ERR_NOTFOUND;
}

UINT zr_zrlog_write_event(const char* logbook, UDINT event_id, const void* data, UDINT data_len,
                          const char* text) {
  const size_t tlen = text ? std::strlen(text) : 0;
  if (!logbook || (data_len && !data) || ZR_LOG_OFS_DATA + data_len + tlen > ZR_LOG_ENTRY_SIZE)
    return ZR_LOG_ERR_PARAM;
  Record r{};
  // The text directly follows the data, and its offset counts from the start of the data area.
  // With 8 data bytes and "abc", offset 8 and length 3 are stored, without a closing NUL.
  put32(r, ZR_LOG_OFS_TEXT_OFS, data_len);
  put32(r, ZR_LOG_OFS_TEXT_LEN, static_cast<UDINT>(tlen));
  put32(r, ZR_LOG_OFS_EVENT, event_id);
  if (data_len) std::memcpy(r.data() + ZR_LOG_OFS_DATA, data, data_len);
  if (tlen) std::memcpy(r.data() + ZR_LOG_OFS_DATA + data_len, text, tlen);
  return append(logbook, r);
}
}
