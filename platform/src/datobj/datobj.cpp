// Data objects (zr/datobj.h) as modules of type 0x41 in the module store: one section
// holds the payload, the module's handle is the object's ident, and the payload's
// address is the module address plus the section's offset. A restart
// (zr/sim/datobj.h) saves every data object, boots the platform and installs them again.
#include "zr/sim/datobj.h"
#include "zr/sim/fault.h"
#include "zr/sim/module.h"
#include "zr/sim/reset.h"
#include <cstring>
#include "guard.hpp"
#include "module/module_store.hpp"
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {
// Attach calls not yet matched by Detach, per ident.
std::mutex g_attach_lock;
std::map<UDINT, DINT> g_attached;
// The creation option of each data object, by name (kept over a restart).
std::mutex g_options_lock;
std::map<std::string, UDINT> g_options;
// The option's place for `name`, made when missing (which may run out of memory); answers
// whether it was made, so that a creation that fails afterwards can take it away again.
bool reserve_option(const std::string& name) {
  std::lock_guard<std::mutex> g(g_options_lock);
  return g_options.try_emplace(name, 0u).second;
}
void set_option(const std::string& name, UDINT option) {  // after reserve_option: allocates nothing
  std::lock_guard<std::mutex> g(g_options_lock);
  g_options.find(name)->second = option;
}
void drop_option(const std::string& name) {
  std::lock_guard<std::mutex> g(g_options_lock);
  g_options.erase(name);
}
UDINT option_of(const std::string& name) {
  std::lock_guard<std::mutex> g(g_options_lock);
  auto it = g_options.find(name);
  return it == g_options.end() ? 0u : it->second;
}
bool g_restarting = false;

void reset_datobj() {
  {
    std::lock_guard<std::mutex> g(g_attach_lock);
    g_attached.clear();
  }
  if (g_restarting) return;
  std::lock_guard<std::mutex> g(g_options_lock);
  g_options.clear();
}
struct Init {
  Init() { zr_platform_on_reset(&reset_datobj, 11); }
} g_init;

bool valid_name(const char* name) {
  if (name == nullptr) return false;
  const size_t n = std::strlen(name);
  return n >= 1 && n <= DATOBJ_NAME_MAX;
}
bool valid_mem_type(USINT t) {
  return t == DATOBJ_MEM_USRRAM || t == DATOBJ_MEM_USRROM || t == DATOBJ_MEM_DRAM;
}
bool is_datobj(UDINT handle) {
  USINT type = 0;
  return handle != 0 && _moGetType(handle, &type) == ZR_MO_OK && type == DATOBJ_MODULE_TYPE;
}
// The handle of the module of that name (any type), 0 when none.
UDINT find_module(const char* name) {
  UDINT h = 0;
  if (_moGetFirst(&h) != ZR_MO_OK) return 0;
  for (;;) {
    const char* n = nullptr;
    if (_moGetNameRef(h, &n) == ZR_MO_OK && n != nullptr && std::strcmp(n, name) == 0) return h;
    UDINT next = 0;
    if (_moGetNext(h, &next) != ZR_MO_OK) return 0;
    h = next;
  }
}
// Address and length of a data object's payload.
bool payload(UDINT handle, uint8_t** data, UDINT* length) {
  UDINT base = 0, offset = 0;
  if (!is_datobj(handle) || _moGetModulePtr(handle, &base) != ZR_MO_OK ||
      _moOffset(handle, 0, &offset, length) != ZR_MO_OK)
    return false;
  *data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(base) + offset);
  return true;
}
UDINT address_of(const void* p) { return static_cast<UDINT>(reinterpret_cast<uintptr_t>(p)); }
void* pointer_of(UDINT word) { return reinterpret_cast<void*>(static_cast<uintptr_t>(word)); }

UINT install(const char* name, USINT mem_type, const void* bytes, UDINT len, UDINT* ident, UDINT* address) {
  const zr_mo_section section{bytes, len};
  const UINT st = zr_mo_install(name, DATOBJ_MODULE_TYPE, mem_type, 0, 0, &section, 1);
  if (st == ZR_MO_ERR_NO_MEMORY) return DATOBJ_ERR_NO_MEMORY;
  if (st != ZR_MO_OK) return DATOBJ_ERR_EXISTS;
  *ident = find_module(name);
  uint8_t* data = nullptr;
  UDINT length = 0;
  payload(*ident, &data, &length);
  *address = address_of(data);
  return 0;
}

// Read (into `other`) or write (from `other`) of len bytes at offset in the payload.
UINT transfer(BOOL enable, const char* point, UDINT ident, UDINT offset, UDINT len, UDINT other, bool write) {
  if (!enable) return DATOBJ_ERR_DISABLED;
  if (zr_fault_hit(point)) return DATOBJ_ERR_IO;
  uint8_t* data = nullptr;
  UDINT length = 0;
  if (!payload(ident, &data, &length)) return DATOBJ_ERR_NOT_FOUND;
  if (other == 0 && len != 0) return DATOBJ_ERR_PARAM;
  if (offset > length || len > length - offset) return DATOBJ_ERR_RANGE;
  if (len == 0) return 0;
  if (write) std::memmove(data + offset, pointer_of(other), len);
  else std::memcpy(pointer_of(other), data + offset, len);
  return 0;
}

struct Saved {
  std::string name;
  USINT mem_type;
  std::vector<uint8_t> bytes;
};
}  // namespace

extern "C" {
void DatObjCreate(DatObjCreate_typ* fb) {
  if (fb == nullptr) return;
  fb->ident = 0; fb->pDatObjMem = 0;
  if (!fb->enable) { fb->status = DATOBJ_ERR_DISABLED; return; }
  if (zr_fault_hit("datobj.create")) { fb->status = DATOBJ_ERR_IO; return; }
  if (!valid_name(fb->pName)) { fb->status = DATOBJ_ERR_NAME; return; }
  if (!valid_mem_type(fb->MemType)) { fb->status = DATOBJ_ERR_MEMTYPE; return; }
  if (fb->len == 0) { fb->status = DATOBJ_ERR_LENGTH; return; }
  if (fb->len > DATOBJ_LEN_MAX) { fb->status = DATOBJ_ERR_NO_MEMORY; return; }
  if (find_module(fb->pName) != 0) { fb->status = DATOBJ_ERR_EXISTS; return; }
  fb->status = zr::guarded(static_cast<UINT>(DATOBJ_ERR_NO_MEMORY), [&]() -> UINT {
    const std::string name(fb->pName);
    std::vector<uint8_t> zeros;
    const void* src = pointer_of(fb->pCpyData);
    if (src == nullptr) { zeros.assign(fb->len, 0); src = zeros.data(); }
    const bool made = reserve_option(name);
    const UINT st = install(fb->pName, fb->MemType, src, fb->len, &fb->ident, &fb->pDatObjMem);
    if (st == 0) set_option(name, fb->Option);
    else if (made) drop_option(name);
    return st;
  });
}

void DatObjInfo(DatObjInfo_typ* fb) {
  if (fb == nullptr) return;
  fb->ident = 0; fb->pDatObjMem = 0; fb->len = 0; fb->MemType = 0; fb->Option = 0;
  if (!fb->enable) { fb->status = DATOBJ_ERR_DISABLED; return; }
  if (zr_fault_hit("datobj.info")) { fb->status = DATOBJ_ERR_IO; return; }
  if (!valid_name(fb->pName)) { fb->status = DATOBJ_ERR_NAME; return; }
  const UDINT h = find_module(fb->pName);
  uint8_t* data = nullptr;
  UDINT length = 0;
  if (!payload(h, &data, &length)) { fb->status = DATOBJ_ERR_NOT_FOUND; return; }
  USINT mem = 0;
  _moGetMemType(h, &mem);
  fb->ident = h; fb->pDatObjMem = address_of(data); fb->len = length; fb->MemType = mem;
  fb->Option = option_of(fb->pName);
  fb->status = 0;
}

void DatObjAttach(DatObjAttach_typ* fb) {
  if (fb == nullptr) return;
  fb->pDatObjMem = 0;
  if (!fb->enable) { fb->status = DATOBJ_ERR_DISABLED; return; }
  if (zr_fault_hit("datobj.attach")) { fb->status = DATOBJ_ERR_IO; return; }
  uint8_t* data = nullptr;
  UDINT length = 0;
  if (!payload(fb->ident, &data, &length)) { fb->status = DATOBJ_ERR_NOT_FOUND; return; }
  {
    std::lock_guard<std::mutex> g(g_attach_lock);
    if (!zr::guarded(false, [&] { return ++g_attached[fb->ident] > 0; })) {
      fb->status = DATOBJ_ERR_NO_MEMORY;
      return;
    }
  }
  _moAttach(fb->ident);
  fb->pDatObjMem = address_of(data);
  fb->status = 0;
}

void DatObjDetach(DatObjDetach_typ* fb) {
  if (fb == nullptr) return;
  if (!fb->enable) { fb->status = DATOBJ_ERR_DISABLED; return; }
  if (!is_datobj(fb->ident)) { fb->status = DATOBJ_ERR_NOT_FOUND; return; }
  {
    std::lock_guard<std::mutex> g(g_attach_lock);
    auto it = g_attached.find(fb->ident);
    if (it == g_attached.end()) { fb->status = DATOBJ_ERR_NOT_ATTACHED; return; }
    if (--it->second == 0) g_attached.erase(it);
  }
  _moDetach(fb->ident);
  fb->status = 0;
}

void DatObjRead(DatObjRead_typ* fb) {
  if (fb != nullptr) fb->status = transfer(fb->enable, "datobj.read", fb->ident, fb->Offset, fb->len, fb->pDestination, false);
}

void DatObjWrite(DatObjWrite_typ* fb) {
  if (fb != nullptr) fb->status = transfer(fb->enable, "datobj.write", fb->ident, fb->Offset, fb->len, fb->pSource, true);
}

void DatObjMove(DatObjMove_typ* fb) {
  if (fb == nullptr) return;
  fb->identNew = 0; fb->pDatObjMem = 0;
  if (!fb->enable) { fb->status = DATOBJ_ERR_DISABLED; return; }
  if (zr_fault_hit("datobj.move")) { fb->status = DATOBJ_ERR_IO; return; }
  if (!valid_mem_type(fb->MemType)) { fb->status = DATOBJ_ERR_MEMTYPE; return; }
  uint8_t* data = nullptr;
  UDINT length = 0;
  const char* name = nullptr;
  if (!payload(fb->ident, &data, &length) || _moGetNameRef(fb->ident, &name) != ZR_MO_OK) {
    fb->status = DATOBJ_ERR_NOT_FOUND;
    return;
  }
  // One step in the module store: the object is never gone half-way, even when the host
  // runs out of memory for the copy.
  const UINT st = zr::mo::move_to(fb->ident, fb->MemType, &fb->identNew);
  if (st != ZR_MO_OK) {
    fb->identNew = 0;
    fb->status = st == ZR_MO_ERR_NO_MEMORY ? DATOBJ_ERR_NO_MEMORY : DATOBJ_ERR_NOT_FOUND;
    return;
  }
  payload(fb->identNew, &data, &length);
  fb->pDatObjMem = address_of(data);
  fb->status = 0;
}

void DatObjDelete(DatObjDelete_typ* fb) {
  if (fb == nullptr) return;
  if (!fb->enable) { fb->status = DATOBJ_ERR_DISABLED; return; }
  if (zr_fault_hit("datobj.delete")) { fb->status = DATOBJ_ERR_IO; return; }
  const char* name = nullptr;
  if (!is_datobj(fb->ident) || _moGetNameRef(fb->ident, &name) != ZR_MO_OK) {
    fb->status = DATOBJ_ERR_NOT_FOUND;
    return;
  }
  char kept[ZR_MO_NAME_MAX + 1] = {};
  std::strncpy(kept, name, ZR_MO_NAME_MAX);
  zr_mo_remove(kept);
  fb->status = 0;
}

UINT MO_list(UINT prev_index, UINT* index, MO_List_typ* entry) {
  if (index == nullptr || entry == nullptr) return ZR_MO_ERR_PARAM;
  const UINT wanted = prev_index == 0xFFFFu ? 0u : static_cast<UINT>(prev_index + 1u);
  UDINT h = 0;
  if (_moGetFirst(&h) != ZR_MO_OK) return ZR_MO_ERR_END;
  for (UINT i = 0; i < wanted; ++i) {
    UDINT next = 0;
    if (_moGetNext(h, &next) != ZR_MO_OK) return ZR_MO_ERR_END;
    h = next;
  }
  std::memset(entry, 0, sizeof *entry);
  const char* name = nullptr;
  if (_moGetNameRef(h, &name) == ZR_MO_OK && name != nullptr)
    std::strncpy(entry->name, name, sizeof entry->name - 1);
  _moGetVersion(h, &entry->version);
  _moGetRevision(h, &entry->revision);
  _moGetMemType(h, &entry->mem_type);
  _moGetType(h, &entry->type);
  _moGetModulePtr(h, &entry->adr);
  *index = wanted;
  return ZR_MO_OK;
}

void zr_sim_restart(void) {
  std::vector<Saved> saved;
  UDINT h = 0;
  for (UINT st = _moGetFirst(&h); st == ZR_MO_OK;) {
    uint8_t* data = nullptr;
    UDINT length = 0;
    const char* name = nullptr;
    if (payload(h, &data, &length) && _moGetNameRef(h, &name) == ZR_MO_OK) {
      Saved s{name, 0, std::vector<uint8_t>(data, data + length)};
      _moGetMemType(h, &s.mem_type);
      saved.push_back(std::move(s));
    }
    UDINT next = 0;
    st = _moGetNext(h, &next);
    h = next;
  }
  g_restarting = true;
  zr_platform_reset();
  g_restarting = false;
  for (const Saved& s : saved) {
    UDINT ident = 0, address = 0;
    install(s.name.c_str(), s.mem_type, s.bytes.data(), static_cast<UDINT>(s.bytes.size()), &ident, &address);
  }
}

UDINT zr_datobj_count(void) {
  UDINT n = 0, h = 0;
  for (UINT st = _moGetFirst(&h); st == ZR_MO_OK;) {
    if (is_datobj(h)) ++n;
    UDINT next = 0;
    st = _moGetNext(h, &next);
    h = next;
  }
  return n;
}

DINT zr_datobj_attach_balance(void) {
  std::lock_guard<std::mutex> g(g_attach_lock);
  DINT n = 0;
  for (const auto& a : g_attached) n += a.second;
  return n;
}
}  // extern "C"
