// The hardware tree of the drive network library: the places of nodes (plAction 25) and
// the modules plugged below them (plAction 23: drives, their cards and motors), kept as
// copies of what the caller handed over, the simulation's readers of it (zr/sim/plk.h)
// and its text form (zr/hwtree.h).
#include "plk/plk_net.hpp"
#include "file/file_stream.hpp"
#include "symbols.hpp"
#include "zr/cfile.h"
#include "zr/hwtree.h"
#include <algorithm>
#include <cstring>
#include <string>

namespace zr::plk {
namespace {
// Read by memcpy, since the caller's block need not be aligned for 32-bit access.
uint32_t u32_at(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
// Copies a caller's text (a 32-bit address) into room of n bytes, cut and zero-ended.
void copy_text(char* dst, size_t n, uint32_t address) {
  const char* s = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
  size_t i = 0;
  // The room is tested before the character is read, so no more than n - 1 bytes of the source are
  // copied: with n = 4, "ABCDEF" becomes "ABC". A null address gives an empty text.
  for (; s && i + 1 < n && s[i]; ++i) dst[i] = s[i];
  dst[i] = 0;
}
}  // namespace

// Runs under the network's lock, which plAction holds. A node must be readied first, and readying
// it again changes nothing; modules for any other identifier get PL_ERR_HANDLE.
UINT hwtree_action(UDINT ident, bool is_node, UDINT code, const void* data, UDINT length) {
  auto& nodes = net().hwtree_nodes;
  const bool readied = std::find(nodes.begin(), nodes.end(), ident) != nodes.end();
  if (code == PL_ACT_HWTREE_NODE) {
    if (!is_node) return PL_ERR_HANDLE;
    if (!readied) nodes.push_back(ident);
    return PL_OK;
  }
  if (!readied) return PL_ERR_HANDLE;
  // The block's words from byte 4 on are the code, the family text's address, the position and the
  // attribute list's address, 20 bytes in all.
  if (!data || length < 20) return PL_ERR_PARAM;
  const auto* b = static_cast<const uint8_t*>(data);
  ZR_PLK_HW_ENTRY e{};
  e.ident = ident;
  e.code = u32_at(b + 4);
  copy_text(e.family, sizeof e.family, u32_at(b + 8));
  e.position = u32_at(b + 12);
  const auto* list = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(u32_at(b + 16)));
  // Each list record has 12 bytes: name address, value, text address. A zero name address ends the
  // list, and attributes beyond ZR_PLK_HW_ATTRS are dropped without an error.
  for (; list && u32_at(list) != 0 && e.attr_count < ZR_PLK_HW_ATTRS; list += 12) {
    ZR_PLK_HW_ATTR& a = e.attr[e.attr_count++];
    copy_text(a.name, sizeof a.name, u32_at(list));
    a.value = u32_at(list + 4);
    a.has_text = u32_at(list + 8) != 0;
    copy_text(a.text, sizeof a.text, u32_at(list + 8));
  }
  net().hwtree.push_back(e);
  return PL_OK;
}

namespace {
struct Boot {
  Boot() { zr_sym_register_default("_hwtreeShowEx", reinterpret_cast<void*>(&_hwtreeShowEx)); }
} g_boot;

// The tree's text (zr/hwtree.h), taken under the lock.
std::string tree_text(UDINT what, UDINT from) {
  std::string out = "Hardware tree\n";
  char line[128];
  for (UDINT ident : net().hwtree_nodes) {
    // A from of 0 lists every readied node, in the order they were readied.
    if (from && ident != from) continue;
    if (what & HWTREE_SHOW_NODES) {
      // Undoes the identifier's make-up: kIdentBase + 773 is bus 3, node 5, printed as the
      // interface's name and ".ST5".
      const UDINT bus = (ident - kIdentBase) / 256u, nd = (ident - kIdentBase) % 256u;
      auto it = net().ifs.find(static_cast<USINT>(bus));
      if (it != net().ifs.end())
        std::snprintf(line, sizeof line, "%s.ST%u\n", it->second.name.c_str(), static_cast<unsigned>(nd));
      else
        std::snprintf(line, sizeof line, "node %08X\n", static_cast<unsigned>(ident));
      out += line;
    }
    if (!(what & HWTREE_SHOW_MODULES)) continue;
    for (const ZR_PLK_HW_ENTRY& e : net().hwtree) {
      if (e.ident != ident) continue;
      std::snprintf(line, sizeof line, "  %u: %s code %u\n", static_cast<unsigned>(e.position),
                    e.family[0] ? e.family : "-", static_cast<unsigned>(e.code));
      out += line;
      // Attributes hang below their module's line, so they appear only when the modules flag is
      // set as well.
      if (!(what & HWTREE_SHOW_ATTRS)) continue;
      for (UDINT i = 0; i < e.attr_count; ++i) {
        const ZR_PLK_HW_ATTR& a = e.attr[i];
        if (a.has_text)
          std::snprintf(line, sizeof line, "    %s = \"%s\"\n", a.name, a.text);
        else
          std::snprintf(line, sizeof line, "    %s = %u\n", a.name, static_cast<unsigned>(a.value));
        out += line;
      }
    }
  }
  return out;
}
}  // namespace
}  // namespace zr::plk

using namespace zr::plk;

extern "C" {
UDINT _hwtreeShowEx(void* file, UDINT what, UDINT from, UDINT close) {
  std::FILE* f = zr::file::host_stream(file);
  if (!f) return HWTREE_ERR_FILE;
  std::string text;
  {
    // The lock covers just the building of the text; the write below may be slow and must not hold
    // up the network's cycle.
    std::lock_guard<zr::plk::NetLock> g(lock());
    text = tree_text(what, from);
  }
  // The flush brings out errors that buffered output would otherwise report only later.
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
  if (close) _fclose(file);
  return written ? 0u : HWTREE_ERR_WRITE;
}

UDINT zr_plk_hwtree_count(void) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  return static_cast<UDINT>(net().hwtree.size());
}

// The whole entry is copied out under the lock, so the caller's copy stays valid when the tree
// changes later.
BOOL zr_plk_hwtree_get(UDINT index, ZR_PLK_HW_ENTRY* entry) {
  std::lock_guard<zr::plk::NetLock> g(lock());
  if (!entry || index >= net().hwtree.size()) return 0;
  *entry = net().hwtree[index];
  return 1;
}

}
