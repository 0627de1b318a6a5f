// Data modules made at run time (zr/kvm.h): module memory handed out and tracked, the
// packed name, the check sums behind an image, the installation of a built image into
// the module store where it lies, and the write into an installed module's data.
#include "zr/kvm.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "module/module_store.hpp"
#include "../symbols.hpp"
#include "guard.hpp"
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {
struct Block { UDINT size; USINT mem_type; };
std::mutex g_lock;
std::map<uintptr_t, Block>& blocks() { static std::map<uintptr_t, Block> b; return b; }

uint8_t* ptr(UDINT a) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(a)); }
UDINT rd_be32(const uint8_t* p) {
  return static_cast<UDINT>(p[0]) << 24 | static_cast<UDINT>(p[1]) << 16 | static_cast<UDINT>(p[2]) << 8 | p[3];
}

// The block that starts at the address, or null.
const Block* block_at(UDINT a) {
  auto it = blocks().find(static_cast<uintptr_t>(a));
  return it == blocks().end() ? nullptr : &it->second;
}

int code_of(char c) {
  if (c >= '0' && c <= '9') return 1 + (c - '0');
  if (c >= 'A' && c <= 'Z') return 11 + (c - 'A');
  if (c >= 'a' && c <= 'z') return 37 + (c - 'a');
  return c == '_' ? 63 : -1;
}
char char_of(unsigned v) {
  if (v >= 1 && v <= 10) return static_cast<char>('0' + v - 1);
  if (v >= 11 && v <= 36) return static_cast<char>('A' + v - 11);
  if (v >= 37 && v <= 62) return static_cast<char>('a' + v - 37);
  return '_';
}
bool unpack(const uint8_t* p, char out[ZR_KVM_NAME_MAX + 1]) {
  uint64_t w = 0;
  for (int i = 0; i < 8; ++i) w = w << 8 | p[i];
  size_t n = 0;
  for (unsigned i = 0; i < ZR_KVM_NAME_MAX; ++i) {
    const unsigned v = static_cast<unsigned>(w >> (58 - 6 * i)) & 63u;
    if (v == 0) break;
    out[n++] = char_of(v);
  }
  out[n] = '\0';
  return n > 0;
}

// The sums behind the end offset: one u32 per started 508 bytes of the image.
UDINT sum_count(UDINT end) { return end ? (end - 1) / 508 + 1 : 0; }
void sums(const uint8_t* img, UDINT end, uint8_t* out) {
  for (UDINT b = 0; b < sum_count(end); ++b) {
    UDINT s = 0;
    for (UDINT i = b * 508; i < end && i < (b + 1) * 508; ++i) s = s * 31u + img[i];
    std::memcpy(out + 4 * b, &s, 4);
  }
}

// Checks a built image and enters it into the module store.
UINT install(UDINT module, UDINT* handle, UDINT* index) {
  if (zr_fault_hit("kvm.install")) return ZR_KVM_ERR_REFUSED;
  Block blk{};
  {
    std::lock_guard<std::mutex> g(g_lock);
    const Block* b = block_at(module);
    if (!b) return ZR_KVM_ERR_ADDRESS;
    blk = *b;
  }
  const uint8_t* img = ptr(module);
  if (blk.size < 88 || img[0] != 0x2B || img[1] != 0x97) return ZR_KVM_ERR_PARAM;
  const UDINT total = rd_be32(img + 14), s0 = rd_be32(img + 32), s1 = rd_be32(img + 36),
              s2 = rd_be32(img + 40), end = rd_be32(img + 44);
  if (total > blk.size || !(s0 <= s1 && s1 <= s2 && s2 <= end) || end + 4 * sum_count(end) > total)
    return ZR_KVM_ERR_PARAM;
  for (UDINT b = 0; b < sum_count(end); ++b) {
    uint8_t sum[4];
    UDINT v = 0;
    for (UDINT i = b * 508; i < end && i < (b + 1) * 508; ++i) v = v * 31u + img[i];
    std::memcpy(sum, &v, 4);
    if (std::memcmp(sum, img + end + 4 * b, 4) != 0) return ZR_KVM_ERR_CHECKSUM;
  }
  char name[ZR_KVM_NAME_MAX + 1];
  if (!unpack(img + 4, name)) return ZR_KVM_ERR_NAME;
  const UDINT ofs[3] = {s0, s1, s2}, len[3] = {s1 - s0, s2 - s1, end - s2};
  const UINT r = zr_mo_install_placed(name, img[2], blk.mem_type, img[48], img[54], ptr(module), total, ofs,
                                      len, 3, handle, index);
  if (r == ZR_MO_ERR_NO_MEMORY) return ZR_KVM_ERR_MEMORY;
  return r == ZR_MO_OK ? 0 : ZR_KVM_ERR_PARAM;
}

void reset_memory() {
  std::lock_guard<std::mutex> g(g_lock);
  for (auto& b : blocks()) std::free(reinterpret_cast<void*>(b.first));
  blocks().clear();
}

struct Init {
  Init() {
    zr_platform_on_reset(&reset_memory, 11);  // behind the store, which forgets the images first
#define REG(f) zr_sym_register_default(#f, reinterpret_cast<void*>(&f))
    REG(KvmAllocModuleMemory); REG(KvmFlushModuleMemory); REG(KvmFreeModuleMemory); REG(MO_chk_checksum);
    REG(conv_asc2kvstr); REG(_KV_installEx); REG(_KV_install); REG(ncda_wr);
    REG(ncda_id); REG(ncda_inf);
#undef REG
  }
} g_init;
}  // namespace

extern "C" {
UINT KvmAllocModuleMemory(UDINT size, USINT mem_type, UDINT* address) {
  if (!address) return ZR_KVM_ERR_PARAM;
  *address = 0;
  if (size == 0) return ZR_KVM_ERR_PARAM;
  if (zr_fault_hit("kvm.alloc")) return ZR_KVM_ERR_MEMORY;
  void* p = std::malloc((size + 3u) & ~3u);
  if (!p) return ZR_KVM_ERR_MEMORY;
  const UINT r = zr::guarded(static_cast<UINT>(ZR_KVM_ERR_MEMORY), [&]() -> UINT {
    std::lock_guard<std::mutex> g(g_lock);
    blocks()[reinterpret_cast<uintptr_t>(p)] = {size, mem_type};
    return 0;
  });
  if (r != 0) {
    std::free(p);
    return r;
  }
  *address = static_cast<UDINT>(reinterpret_cast<uintptr_t>(p));
  return 0;
}

UINT KvmFlushModuleMemory(UDINT address) {
  if (zr_fault_hit("kvm.flush")) return ZR_KVM_ERR_REFUSED;
  std::lock_guard<std::mutex> g(g_lock);
  return block_at(address) ? 0 : ZR_KVM_ERR_ADDRESS;
}

UINT KvmFreeModuleMemory(UDINT address) {
  if (zr_fault_hit("kvm.free")) return ZR_KVM_ERR_REFUSED;
  if (zr_mo_image_installed(ptr(address))) return ZR_KVM_ERR_BUSY;
  std::lock_guard<std::mutex> g(g_lock);
  auto it = blocks().find(static_cast<uintptr_t>(address));
  if (it == blocks().end()) return ZR_KVM_ERR_ADDRESS;
  std::free(reinterpret_cast<void*>(it->first));
  blocks().erase(it);
  return 0;
}

UINT MO_chk_checksum(UDINT module, USINT mode, USINT* status) {
  if (status) *status = 0;
  if (!status) return ZR_KVM_ERR_PARAM;
  if (zr_fault_hit("kvm.checksum")) return ZR_KVM_ERR_REFUSED;
  UDINT size = 0;
  {
    std::lock_guard<std::mutex> g(g_lock);
    const Block* b = block_at(module);
    if (!b) return ZR_KVM_ERR_ADDRESS;
    size = b->size;
  }
  uint8_t* img = ptr(module);
  if (size < 88) return ZR_KVM_ERR_PARAM;
  const UDINT end = rd_be32(img + 44);
  if (end > size || end + 4 * sum_count(end) > size) return ZR_KVM_ERR_PARAM;
  if (mode == 1) sums(img, end, img + end);
  return 0;
}

UINT conv_asc2kvstr(const char* name, USINT packed[8]) {
  if (!name || !packed) return ZR_KVM_ERR_PARAM;
  if (zr_fault_hit("kvm.name")) return ZR_KVM_ERR_REFUSED;
  const size_t n = std::strlen(name);
  if (n == 0 || n > ZR_KVM_NAME_MAX) return ZR_KVM_ERR_NAME;
  uint64_t w = 0;
  for (size_t i = 0; i < n; ++i) {
    const int c = code_of(name[i]);
    if (c < 0) return ZR_KVM_ERR_NAME;
    w |= static_cast<uint64_t>(c) << (58 - 6 * i);
  }
  for (int i = 7; i >= 0; --i, w >>= 8) packed[i] = static_cast<USINT>(w & 0xFF);
  return 0;
}

UINT _KV_installEx(UDINT module, UDINT, UDINT, UDINT* handle) {
  if (!handle) return ZR_KVM_ERR_PARAM;
  *handle = 0;
  return install(module, handle, nullptr);
}

UINT _KV_install(UDINT module, UDINT, UINT* index, UDINT* reserved_out) {
  if (!index) return ZR_KVM_ERR_PARAM;
  *index = 0;
  if (reserved_out) *reserved_out = 0;
  UDINT i = 0;
  const UINT r = install(module, nullptr, &i);
  if (r == 0) *index = static_cast<UINT>(i);
  return r;
}

UINT ncda_wr(UDINT ident, UDINT offset, const void* data, UDINT length) {
  if (!data && length) return ZR_KVM_ERR_PARAM;
  if (zr_fault_hit("kvm.write")) return ZR_KVM_ERR_REFUSED;
  uint8_t* d = nullptr;
  UDINT n = 0;
  if (zr_mo_data_of_id(ident, &d, &n) != ZR_MO_OK) return ZR_KVM_ERR_IDENT;
  if (offset > n || length > n - offset) return ZR_KVM_ERR_RANGE;
  if (length) std::memcpy(d + offset, data, length);
  return 0;
}
}

extern "C" {
UINT ncda_id(USINT type, const char* name, UDINT* ident) {
  if (!name || !ident) return ZR_KVM_ERR_PARAM;
  *ident = 0;
  if (zr_fault_hit("module.ncda")) return ZR_KVM_ERR_REFUSED;
  return zr_mo_nc_data_ident(type, name, ident) == ZR_MO_OK ? 0 : ZR_KVM_ERR_IDENT;
}

UINT ncda_inf(UDINT ident, UDINT* address, UDINT* length, UDINT* info) {
  if (!address || !length) return ZR_KVM_ERR_PARAM;
  *address = *length = 0;
  if (info) *info = 0;
  if (zr_fault_hit("module.ncda")) return ZR_KVM_ERR_REFUSED;
  uint8_t* d = nullptr;
  UDINT n = 0;
  if (zr_mo_data_of_id(ident, &d, &n) != ZR_MO_OK) return ZR_KVM_ERR_IDENT;
  *address = static_cast<UDINT>(reinterpret_cast<uintptr_t>(d));
  *length = n;
  return 0;
}
}
