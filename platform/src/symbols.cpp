// Symbol look-up by name over a table that the platform fills and tests may edit.
#include "zr/sim/symbols.h"
#include "symbols.hpp"
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace {
// Keeps three name-to-address maps under one mutex: the live table that look-ups read, the
// defaults it is restored from, and the diagnostic exits. Both search calls share find(). Tests'
// registrations and removals change only the live table, so zr_sym_reset can undo them.
std::mutex g_lock;
// Built on first use, since registrations may arrive from other sources' static initialisers
// before this one's have run.
std::map<std::string, void*, std::less<>>& table() { static std::map<std::string, void*, std::less<>> t; return t; }
std::map<std::string, void*, std::less<>>& defaults() { static std::map<std::string, void*, std::less<>> t; return t; }
std::map<std::string, void*, std::less<>>& diag_exits() { static std::map<std::string, void*, std::less<>> t; return t; }

UINT find(const char* name, UDINT* address) {
  if (address) *address = 0;
  if (!name) return 1;
  std::lock_guard<std::mutex> g(g_lock);
  auto it = table().find(name);
  // A name entered with a null address counts as not found, so registering null hides a default
  // until the reset.
  if (it == table().end() || !it->second) return 1;
  if (address) *address = static_cast<UDINT>(reinterpret_cast<uintptr_t>(it->second));
  return 0;
}
}  // namespace

// Platform sources enter their optional functions through this hook at static init.
void zr_sym_register_default(const char* name, void* address) {
  std::lock_guard<std::mutex> g(g_lock);
  defaults()[name] = address;
  table()[name] = address;
}

extern "C" {
UINT SystemGotSearch(const char* name, UDINT* address, UDINT* info, UDINT) {
  if (info) *info = 0;
  return find(name, address);
}
UINT sysSymFindByName(const char* name, UDINT* address, USINT* type) {
  if (type) *type = 0;
  return find(name, address);
}
UINT sysSymRegisterDiagExit(const char* name, void* function) {
  if (!name || !*name || !function) return 1;
  std::lock_guard<std::mutex> g(g_lock);
  diag_exits()[name] = function;
  return 0;
}
// Returns 0 for a registered exit and 1 otherwise; the map is keyed by name, so an address needs a
// scan.
UINT sysSymIsDiagExit(UDINT address) {
  if (!address) return 1;
  std::lock_guard<std::mutex> g(g_lock);
  for (const auto& e : diag_exits())
    if (static_cast<UDINT>(reinterpret_cast<uintptr_t>(e.second)) == address) return 0;
  return 1;
}
void zr_sym_register(const char* name, void* address) {
  std::lock_guard<std::mutex> g(g_lock);
  table()[name] = address;
}
void zr_sym_remove(const char* name) {
  std::lock_guard<std::mutex> g(g_lock);
  table().erase(name);
}
void zr_sym_reset(void) {
  std::lock_guard<std::mutex> g(g_lock);
  table() = defaults();
  diag_exits().clear();
}
}
