// The module store (zr/module.h): loaded modules with their sections in one image,
// reached through the newer handle-based calls and the older table-based calls.
#include "zr/sim/module.h"
#include "zr/sim/symbols.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "../symbols.hpp"
#include "grow.hpp"
#include "guard.hpp"
#include "module/module_store.hpp"
#include "loader/missed_names.hpp"
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {
struct Module {
  UDINT handle = 0;
  std::string name;
  USINT type = 0, mem_type = 0, version = 0, revision = 0;
  UDINT hobrint_id = 0;
  std::unique_ptr<uint32_t[]> image;  // 4-byte aligned storage
  UDINT image_len = 0;
  std::vector<UDINT> sec_ofs, sec_len;
  uint8_t* placed = nullptr;          // or the module memory an installed image lies in
  uint8_t* base() const { return placed ? placed : reinterpret_cast<uint8_t*>(image.get()); }
};

struct Store {
  std::mutex lock;
  std::vector<std::unique_ptr<Module>> modules;  // install order
  std::vector<ZR_MO_TAB_ENTRY> table;            // older set's module table
  std::vector<std::unique_ptr<Module>> replaced; // kept until the reset: their images stay valid
  UDINT next_handle = 0x100;
  UDINT next_id = 1;
  DINT attach_balance = 0;
};
Store& store() { static Store s; return s; }

Module* by_handle(Store& s, UDINT h) {
  for (auto& m : s.modules) if (m->handle == h) return m.get();
  return nullptr;
}
// Install-order index of the module of that name; the module count when there is none.
size_t index_of(const Store& s, const char* name) {
  for (size_t i = 0; name && i < s.modules.size(); ++i)
    if (s.modules[i]->name == name) return i;
  return s.modules.size();
}
Module* by_name(Store& s, const char* name) {
  const size_t i = index_of(s, name);
  return i < s.modules.size() ? s.modules[i].get() : nullptr;
}
void rebuild_table(Store& s) {
  s.table.clear();
  for (auto& m : s.modules) {
    ZR_MO_TAB_ENTRY e{};
    e.adr = static_cast<UDINT>(reinterpret_cast<uintptr_t>(m->base()));
    e.type = m->type; e.version_hi = m->version; e.version_lo = m->revision;
    e.mem_type = m->mem_type;
    std::memset(e.name, ' ', sizeof e.name);
    std::memcpy(e.name, m->name.data(), m->name.size());
    e.length = m->image_len;
    s.table.push_back(e);
  }
}
UINT sec_info(const Module* m, UDINT section, UDINT* ofs, UDINT* len) {
  if (section >= m->sec_ofs.size()) return ZR_MO_ERR_SECTION;
  *ofs = m->sec_ofs[section]; *len = m->sec_len[section];
  return ZR_MO_OK;
}

void reset_store() { zr_mo_clear(); }
struct Init {
  Init() {
    zr_platform_on_reset(&reset_store, 10);
#define REG(f) zr_sym_register_default(#f, reinterpret_cast<void*>(&f))
    REG(_moFindByName); REG(_moGetFirst); REG(_moGetNext); REG(_moAttach); REG(_moDetach);
    REG(_moOffset); REG(_moReadS); REG(_moGetVersion); REG(_moGetRevision); REG(_moGetType);
    REG(_moGetMemType); REG(_moGetModulePtr); REG(_moGetNameRef); REG(_moHandleToHobrintId);
    REG(_SS_get_tab); REG(_MO_modul_search); REG(MO_read); REG(MEM_gettyp);
#undef REG
  }
} g_init;
}  // namespace

extern "C" {
UINT _moFindByName(const char* name, UDINT* handle) {
  if (!handle) return ZR_MO_ERR_PARAM;
  *handle = 0;
  if (zr_fault_hit("module.find")) return ZR_MO_ERR_NOTFOUND;
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  Module* m = by_name(s, name);
  if (!m) {
    zr::ld::note_missed(name);
    return ZR_MO_ERR_NOTFOUND;
  }
  *handle = m->handle;
  return ZR_MO_OK;
}
UINT _moGetFirst(UDINT* handle) {
  if (!handle) return ZR_MO_ERR_PARAM;
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  *handle = s.modules.empty() ? 0 : s.modules.front()->handle;
  return s.modules.empty() ? ZR_MO_ERR_END : ZR_MO_OK;
}
UINT _moGetNext(UDINT handle, UDINT* next) {
  if (!next) return ZR_MO_ERR_PARAM;
  *next = 0;
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  for (size_t i = 0; i < s.modules.size(); ++i) {
    if (s.modules[i]->handle != handle) continue;
    if (i + 1 >= s.modules.size()) return ZR_MO_ERR_END;
    *next = s.modules[i + 1]->handle;
    return ZR_MO_OK;
  }
  return ZR_MO_ERR_NOTFOUND;
}
UINT _moAttach(UDINT handle) {
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  if (!by_handle(s, handle)) return ZR_MO_ERR_NOTFOUND;
  ++s.attach_balance;
  return ZR_MO_OK;
}
UINT _moDetach(UDINT handle) {
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  if (!by_handle(s, handle)) return ZR_MO_ERR_NOTFOUND;
  --s.attach_balance;
  return ZR_MO_OK;
}
UINT _moOffset(UDINT handle, UDINT section, UDINT* offset, UDINT* length) {
  if (!offset || !length) return ZR_MO_ERR_PARAM;
  *offset = 0; *length = 0;
  if (zr_fault_hit("module.offset")) return ZR_MO_ERR_SECTION;
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  Module* m = by_handle(s, handle);
  if (!m) return ZR_MO_ERR_NOTFOUND;
  return sec_info(m, section, offset, length);
}
UINT _moReadS(UDINT handle, UDINT section, UDINT offset, void* dst, UDINT length) {
  if (!dst && length) return ZR_MO_ERR_PARAM;
  if (zr_fault_hit("module.read")) return ZR_MO_ERR_RANGE;
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  Module* m = by_handle(s, handle);
  if (!m) return ZR_MO_ERR_NOTFOUND;
  UDINT ofs, len;
  if (UINT st = sec_info(m, section, &ofs, &len)) return st;
  if (offset > len || length > len - offset) return ZR_MO_ERR_RANGE;
  if (length) std::memcpy(dst, m->base() + ofs + offset, length);
  return ZR_MO_OK;
}
#define MO_GETTER(fn, T, field)                                     \
  UINT fn(UDINT handle, T* out) {                                   \
    if (!out) return ZR_MO_ERR_PARAM;                               \
    Store& s = store(); std::lock_guard<std::mutex> g(s.lock);      \
    Module* m = by_handle(s, handle);                               \
    if (!m) return ZR_MO_ERR_NOTFOUND;                              \
    *out = m->field;                                                \
    return ZR_MO_OK;                                                \
  }
MO_GETTER(_moGetVersion, USINT, version)
MO_GETTER(_moGetRevision, USINT, revision)
MO_GETTER(_moGetType, USINT, type)
MO_GETTER(_moGetMemType, USINT, mem_type)
MO_GETTER(_moHandleToHobrintId, UDINT, hobrint_id)
#undef MO_GETTER
UINT _moGetModulePtr(UDINT handle, UDINT* address) {
  if (!address) return ZR_MO_ERR_PARAM;
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  Module* m = by_handle(s, handle);
  if (!m) { *address = 0; return ZR_MO_ERR_NOTFOUND; }
  *address = static_cast<UDINT>(reinterpret_cast<uintptr_t>(m->base()));
  return ZR_MO_OK;
}
UINT _moGetNameRef(UDINT handle, const char** name) {
  if (!name) return ZR_MO_ERR_PARAM;
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  Module* m = by_handle(s, handle);
  if (!m) { *name = nullptr; return ZR_MO_ERR_NOTFOUND; }
  *name = m->name.c_str();
  return ZR_MO_OK;
}

UINT _SS_get_tab(UDINT code, UDINT* table, UDINT* count, UDINT* entry_size) {
  if (!table || !count || !entry_size) return ZR_MO_ERR_PARAM;
  if (code != ZR_SS_TAB_MODULES) return ZR_MO_ERR_PARAM;
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  *table = static_cast<UDINT>(reinterpret_cast<uintptr_t>(s.table.data()));
  *count = static_cast<UDINT>(s.table.size());
  *entry_size = sizeof(ZR_MO_TAB_ENTRY);
  return ZR_MO_OK;
}
UINT _MO_modul_search(const char* name, UDINT* handle) {
  if (!handle) return ZR_MO_ERR_PARAM;
  *handle = 0;
  if (zr_fault_hit("module.find")) return ZR_MO_ERR_NOTFOUND;
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  const size_t i = index_of(s, name);
  if (i == s.modules.size()) {
    zr::ld::note_missed(name);
    return ZR_MO_ERR_NOTFOUND;
  }
  *handle = static_cast<UDINT>(reinterpret_cast<uintptr_t>(&s.table[i]));
  return ZR_MO_OK;
}
UINT MO_read(const char* name, UDINT section, UDINT* address, UDINT* length) {
  if (!address || !length) return ZR_MO_ERR_PARAM;
  *address = 0; *length = 0;
  if (zr_fault_hit("module.read")) return ZR_MO_ERR_RANGE;
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  Module* m = by_name(s, name);
  if (!m) return ZR_MO_ERR_NOTFOUND;
  UDINT ofs, len;
  if (UINT st = sec_info(m, section, &ofs, &len)) return st;
  *address = static_cast<UDINT>(reinterpret_cast<uintptr_t>(m->base() + ofs));
  *length = len;
  return ZR_MO_OK;
}
UINT MEM_gettyp(UDINT address, USINT* mem_type) {
  if (!mem_type) return ZR_MO_ERR_PARAM;
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  for (auto& m : s.modules) {
    UDINT b = static_cast<UDINT>(reinterpret_cast<uintptr_t>(m->base()));
    if (address >= b && address - b < (m->image_len ? m->image_len : 1)) {
      *mem_type = m->mem_type;
      return ZR_MO_OK;
    }
  }
  return ZR_MO_ERR_ADDRESS;
}

UINT MEM_range_in_section(UDINT address, UDINT length) {
  const uintptr_t a = address, n = length ? length : 1u;
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  for (auto& m : s.modules) {
    const uintptr_t b = reinterpret_cast<uintptr_t>(m->base());
    for (size_t i = 0; i < m->sec_ofs.size(); ++i) {
      const uintptr_t so = b + m->sec_ofs[i], sl = m->sec_len[i];
      if (a >= so && a - so < sl && n <= sl - (a - so)) return ZR_MO_OK;
    }
  }
  return ZR_MO_ERR_ADDRESS;
}

UINT zr_mo_install(const char* name, USINT type, USINT mem_type, USINT version, USINT revision,
                   const zr_mo_section* sections, UDINT count) {
  if (!name || !*name || std::strlen(name) > ZR_MO_NAME_MAX) return ZR_MO_ERR_PARAM;
  if (count && !sections) return ZR_MO_ERR_PARAM;
  return zr::guarded(static_cast<UINT>(ZR_MO_ERR_NO_MEMORY), [&]() -> UINT {
    auto m = std::make_unique<Module>();
    m->name = name; m->type = type; m->mem_type = mem_type;
    m->version = version; m->revision = revision;
    UDINT total = 0;
    for (UDINT i = 0; i < count; ++i) {
      total = (total + 3u) & ~3u;
      m->sec_ofs.push_back(total);
      m->sec_len.push_back(sections[i].length);
      if (sections[i].length && !sections[i].data) return ZR_MO_ERR_PARAM;
      total += sections[i].length;
    }
    m->image_len = total;
    m->image.reset(new uint32_t[(total + 3u) / 4u + 1u]());
    for (UDINT i = 0; i < count; ++i)
      if (sections[i].length) std::memcpy(m->base() + m->sec_ofs[i], sections[i].data, sections[i].length);
    Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
    if (by_name(s, name)) return ZR_MO_ERR_EXISTS;
    // Room first, so that nothing below can fail half-way.
    zr::reserve_one_more(s.modules);
    zr::reserve_at_least(s.table, s.modules.size() + 1);
    m->handle = s.next_handle += 0x10;
    m->hobrint_id = s.next_id++;
    s.modules.push_back(std::move(m));
    rebuild_table(s);
    return ZR_MO_OK;
  });
}
UINT zr_mo_install_placed(const char* name, USINT type, USINT mem_type, USINT version, USINT revision,
                          uint8_t* image, UDINT image_len, const UDINT* sec_ofs, const UDINT* sec_len,
                          UDINT count, UDINT* handle, UDINT* table_index) {
  if (!name || !*name || std::strlen(name) > ZR_MO_NAME_MAX || !image) return ZR_MO_ERR_PARAM;
  return zr::guarded(static_cast<UINT>(ZR_MO_ERR_NO_MEMORY), [&]() -> UINT {
    auto m = std::make_unique<Module>();
    m->name = name; m->type = type; m->mem_type = mem_type;
    m->version = version; m->revision = revision;
    m->placed = image;
    m->image_len = image_len;
    for (UDINT i = 0; i < count; ++i) {
      if (sec_ofs[i] > image_len || sec_len[i] > image_len - sec_ofs[i]) return ZR_MO_ERR_RANGE;
      m->sec_ofs.push_back(sec_ofs[i]);
      m->sec_len.push_back(sec_len[i]);
    }
    Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
    // Room first, so that nothing below can fail half-way.
    zr::reserve_one_more(s.modules);
    zr::reserve_at_least(s.table, s.modules.size() + 1);
    zr::reserve_one_more(s.replaced);
    const size_t old = index_of(s, name);
    if (old < s.modules.size()) {
      s.replaced.push_back(std::move(s.modules[old]));
      s.modules.erase(s.modules.begin() + static_cast<std::ptrdiff_t>(old));
    }
    m->handle = s.next_handle += 0x10;
    m->hobrint_id = s.next_id++;
    if (handle) *handle = m->handle;
    if (table_index) *table_index = static_cast<UDINT>(s.modules.size());
    s.modules.push_back(std::move(m));
    rebuild_table(s);
    return ZR_MO_OK;
  });
}
BOOL zr_mo_image_installed(const uint8_t* image) {
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  for (auto& m : s.modules)
    if (m->placed == image) return TRUE;
  return FALSE;
}
UINT zr_mo_data_of_id(UDINT id, uint8_t** data, UDINT* length) {
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  for (auto& m : s.modules) {
    if (m->hobrint_id != id) continue;
    if (m->sec_ofs.size() < 3) return ZR_MO_ERR_SECTION;
    *data = m->base() + m->sec_ofs[2];
    *length = m->sec_len[2];
    return ZR_MO_OK;
  }
  return ZR_MO_ERR_NOTFOUND;
}
UINT zr_mo_nc_data_ident(USINT nc_type, const char* name, UDINT* id) {
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  const Module* m = by_name(s, name);
  if (!m) return ZR_MO_ERR_NOTFOUND;
  // An NC data module: a data module whose section 0 holds the NC type record at +28,
  // with a data section 2.
  if (m->type != ZR_MO_TYPE_DATA || m->sec_ofs.size() < 3 || m->sec_len[0] < 29) return ZR_MO_ERR_SECTION;
  if (m->base()[m->sec_ofs[0] + 28] != nc_type) return ZR_MO_ERR_NOTFOUND;
  *id = m->hobrint_id;
  return ZR_MO_OK;
}
UINT zr_mo_remove(const char* name) {
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  const size_t i = index_of(s, name);
  if (i == s.modules.size()) return ZR_MO_ERR_NOTFOUND;
  s.modules.erase(s.modules.begin() + static_cast<std::ptrdiff_t>(i));
  rebuild_table(s);
  return ZR_MO_OK;
}
void zr_mo_clear(void) {
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  s.modules.clear(); s.table.clear(); s.replaced.clear();
  s.next_handle = 0x100; s.next_id = 1; s.attach_balance = 0;
}
UDINT zr_mo_count(void) {
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  return static_cast<UDINT>(s.modules.size());
}
DINT zr_mo_attach_balance(void) {
  Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
  return s.attach_balance;
}
}

namespace zr::mo {
UINT move_to(UDINT handle, USINT mem_type, UDINT* new_handle) {
  return zr::guarded(static_cast<UINT>(ZR_MO_ERR_NO_MEMORY), [&]() -> UINT {
    Store& s = store(); std::lock_guard<std::mutex> g(s.lock);
    Module* old = by_handle(s, handle);
    if (!old) return ZR_MO_ERR_NOTFOUND;
    // The copy is made whole before the old module goes; the store keeps its size, so
    // putting the copy in its place needs no memory.
    auto m = std::make_unique<Module>(Module{0, old->name, old->type, mem_type, old->version, old->revision, 0,
                                             nullptr, old->image_len, old->sec_ofs, old->sec_len});
    const size_t words = (old->image_len + 3u) / 4u + 1u;
    m->image.reset(new uint32_t[words]());
    std::memcpy(m->image.get(), old->base(), old->image_len);
    m->handle = s.next_handle += 0x10;
    m->hobrint_id = s.next_id++;
    const size_t i = index_of(s, old->name.c_str());
    s.modules.erase(s.modules.begin() + static_cast<std::ptrdiff_t>(i));
    s.modules.push_back(std::move(m));
    rebuild_table(s);
    *new_handle = s.modules.back()->handle;
    return ZR_MO_OK;
  });
}
}  // namespace zr::mo
