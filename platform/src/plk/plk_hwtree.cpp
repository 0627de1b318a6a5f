// The hardware tree of the drive network library: the places of nodes (plAction 25) and
// the modules plugged below them (plAction 23: drives, their cards and motors), kept as
// copies of what the caller handed over, and the simulation's readers of it (zr/sim/plk.h).
#include "plk/plk_net.hpp"
#include <algorithm>
#include <cstring>

namespace zr::plk {
namespace {
uint32_t u32_at(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
// Copies a caller's text (a 32-bit address) into room of n bytes, cut and zero-ended.
void copy_text(char* dst, size_t n, uint32_t address) {
  const char* s = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
  size_t i = 0;
  for (; s && i + 1 < n && s[i]; ++i) dst[i] = s[i];
  dst[i] = 0;
}
}  // namespace

UINT hwtree_action(UDINT ident, bool is_node, UDINT code, const void* data, UDINT length) {
  auto& nodes = net().hwtree_nodes;
  const bool readied = std::find(nodes.begin(), nodes.end(), ident) != nodes.end();
  if (code == PL_ACT_HWTREE_NODE) {
    if (!is_node) return PL_ERR_HANDLE;
    if (!readied) nodes.push_back(ident);
    return PL_OK;
  }
  if (!readied) return PL_ERR_HANDLE;
  if (!data || length < 20) return PL_ERR_PARAM;
  const auto* b = static_cast<const uint8_t*>(data);
  ZR_PLK_HW_ENTRY e{};
  e.ident = ident;
  e.code = u32_at(b + 4);
  copy_text(e.family, sizeof e.family, u32_at(b + 8));
  e.position = u32_at(b + 12);
  const auto* list = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(u32_at(b + 16)));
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
}  // namespace zr::plk

using namespace zr::plk;

extern "C" {
UDINT zr_plk_hwtree_count(void) {
  std::lock_guard<std::mutex> g(lock());
  return static_cast<UDINT>(net().hwtree.size());
}

BOOL zr_plk_hwtree_get(UDINT index, ZR_PLK_HW_ENTRY* entry) {
  std::lock_guard<std::mutex> g(lock());
  if (!entry || index >= net().hwtree.size()) return 0;
  *entry = net().hwtree[index];
  return 1;
}

}
