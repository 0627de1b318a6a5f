// The platform's NC allocation call and access by name: they find the NC manager's
// element in the anchor's element chain and call the entry it entered there.
#include "zr/nc.h"
#include "zr/sim/symbols.h"
#include "zr/sim/anchor.h"
#include "zr/sim/nc.h"
#include "zr/sim/reset.h"
#include "published_word.hpp"
#include "symbols.hpp"
#include <atomic>
#include <cstdint>
#include <cstring>

namespace {
constexpr int kMaxChain = 256;  // a chain longer than this is taken as broken

// A word of the element, published by the manager (see published_word.hpp).
UDINT rd32(UDINT adr, int ofs) {
  return zr::published_word_load(reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(adr)) + ofs);
}
// The manager element whose entry at `ofs` is set, or 0.
UDINT manager_element(int ofs) {
  UDINT e = zr_anchor_first_element();
  for (int n = 0; e != 0 && n < kMaxChain; ++n) {
    const auto* p = reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(e));
    if (p[1] == ZR_NC_ELE_TYPE_MANAGER && rd32(e, ofs) != 0) return e;  // the load pairs with the manager's entry
    e = rd32(e, ZR_ANCHOR_ELE_OFS_NEXT);
  }
  return 0;
}
void* as_ptr(UDINT a) { return reinterpret_cast<void*>(static_cast<uintptr_t>(a)); }

// The first name asked for while no manager was there (zr/sim/nc.h): set once, by the
// caller that wins `g_unanswered_set`, and published by `g_unanswered_ready`.
char g_unanswered[64];
std::atomic<bool> g_unanswered_set{false}, g_unanswered_ready{false};
void note_unanswered(const char* name) {
  if (name == nullptr || g_unanswered_set.exchange(true)) return;
  std::strncpy(g_unanswered, name, sizeof g_unanswered - 1);
  g_unanswered[sizeof g_unanswered - 1] = '\0';
  g_unanswered_ready.store(true, std::memory_order_release);
}
void reset_unanswered() {
  g_unanswered_ready.store(false);
  g_unanswered_set.store(false);
}

struct Boot {
  Boot() {
    zr_sym_register_default("ncalloc", reinterpret_cast<void*>(&ncalloc));
    zr_sym_register_default("ncaccess", reinterpret_cast<void*>(&ncaccess));
    zr_platform_on_reset(&reset_unanswered, 0);
  }
} g_boot;
}  // namespace

extern "C" {
UINT ncalloc(UINT module, UINT channel, UINT type, UINT index, UDINT* address) {
  if (address) *address = 0;
  UDINT e = manager_element(ZR_NC_ELE_OFS_ALLOC);
  if (!e) return NC_ERR_NO_MANAGER;
  auto fn = reinterpret_cast<NC_ALLOC_HW_FN>(as_ptr(rd32(e, ZR_NC_ELE_OFS_ALLOC)));
  return fn(module & 0xFFFFu, channel & 0xFFFFu, type & 0xFFFFu, index & 0xFFFFu, address,
            as_ptr(rd32(e, ZR_NC_ELE_OFS_LIST)));
}
UINT ncaccess(UINT mode, const char* name, UDINT* address) {
  if (address) *address = 0;
  UDINT e = manager_element(ZR_NC_ELE_OFS_ACCESS);
  if (!e) {
    note_unanswered(name);
    return NC_ERR_NO_MANAGER;
  }
  auto fn = reinterpret_cast<NC_ACCESS_HW_FN>(as_ptr(rd32(e, ZR_NC_ELE_OFS_ACCESS)));
  return fn(mode & 0xFFFFu, name, address, as_ptr(rd32(e, ZR_NC_ELE_OFS_LIST)));
}
}

extern "C" const char* zr_nc_unanswered(void) {
  return g_unanswered_ready.load(std::memory_order_acquire) ? g_unanswered : nullptr;
}

