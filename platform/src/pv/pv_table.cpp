// The table of named process variables: type descriptions, declarations, resolution
// of names with members and array elements, and the look-up calls PV_xgetadr,
// PV_ninfo, PV_item and PVx_access. The extended element information is in
// pv_elements.cpp; the transfer service listens to changes of the table.
#include "pv_internal.h"
#include "zr/sim/reset.h"
#include "zr/sim/pv.h"
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include "copy_text.hpp"

namespace {

// Neither pointer is owned: the storage at `address` must outlive the entry, and `type` points
// into Table::types or at the static descriptions of zr_pv_basic().
struct Variable {
  uintptr_t address;
  const zr_pv_type* type;
};

struct Table {
  std::map<std::string, Variable, std::less<>> variables;
  // Held through unique_ptr so that a description keeps its address while the vector grows;
  // variables, members and callers hold raw pointers to it.
  std::vector<std::unique_ptr<zr_pv_type>> types;
};

Table& table() { static Table t; return t; }
zr::pv::ChangeListener g_listener = nullptr;

void notify(const std::string& name, bool refresh = false) {
  if (g_listener) g_listener(name, refresh);
}

UDINT basic_size(UDINT iec) {
  switch (iec) {
    case ZR_IEC_BOOL: case ZR_IEC_SINT: case ZR_IEC_USINT: case ZR_IEC_BYTE: case ZR_IEC_OCTET:
      return 1;
    case ZR_IEC_INT: case ZR_IEC_UINT: case ZR_IEC_WORD:
      return 2;
    case ZR_IEC_DINT: case ZR_IEC_UDINT: case ZR_IEC_REAL: case ZR_IEC_DATE_AND_TIME:
    case ZR_IEC_TIME: case ZR_IEC_DATE: case ZR_IEC_DT15: case ZR_IEC_TIME_OF_DAY:
    case ZR_IEC_DWORD:
      return 4;
    case ZR_IEC_ULINT: case ZR_IEC_LREAL: case ZR_IEC_LWORD: case ZR_IEC_LINT:
      return 8;
    default:
      return 0;  // INVALID, STRING, WSTRING and unknown codes have no natural size
  }
}

zr_pv_type* new_type(zr_pv_type::Kind kind) {
  std::lock_guard<std::recursive_mutex> g(zr::pv::table_lock());
  table().types.push_back(std::make_unique<zr_pv_type>());
  zr_pv_type* t = table().types.back().get();
  t->kind = kind;
  return t;
}

// resolve() splits a path at '.' and '[', so a name containing one could not be looked up.
bool valid_name(const char* name) {
  if (!name || !*name) return false;
  for (const char* p = name; *p; ++p)
    if (*p == '.' || *p == '[' || *p == ']' || std::isspace(static_cast<unsigned char>(*p)))
      return false;
  return true;
}

// A description is sound when every part of it is (references are not followed:
// their targets were checked when they were made or are declared on their own).
bool sound(const zr_pv_type* t, int depth = 0) {
  // The depth limit ends the recursion for a structure that contains itself and refuses it.
  if (!t || t->bad || depth > 32) return false;
  switch (t->kind) {
    case zr_pv_type::Kind::Array: return sound(t->element, depth + 1);
    case zr_pv_type::Kind::Struct:
      // Members are checked again although zr_pv_member() checked them: a nested structure can
      // turn bad after it was added, when a later member of its own is refused.
      for (auto& m : t->members)
        if (!sound(m.type, depth + 1) || m.offset + m.type->size > t->size) return false;
      return true;
    default: return t->size > 0;
  }
}

// Frees the descriptions made through new_type(), so pointers to them must not be used afterwards;
// the static ones of zr_pv_basic() stay valid.
void reset_table() {
  std::lock_guard<std::recursive_mutex> g(zr::pv::table_lock());
  table().variables.clear();
  table().types.clear();
}

struct Boot {
  Boot() { zr_platform_on_reset(&reset_table, 20); }
} g_boot;

}  // namespace

namespace zr::pv {

// Recursive because calls nest on one thread: pveiIterateElements holds it while it calls
// resolve(), which takes it again.
std::recursive_mutex& table_lock() { static std::recursive_mutex m; return m; }

void set_change_listener(ChangeListener listener) { g_listener = listener; }

namespace {
// Each round replaces the position by the address the reference holds and records where that
// reference is stored. The last round overwrites the earlier ones, so the innermost reference is
// the one reported.
void follow_references(Resolved& r) {
  for (int guard = 0; r.type && r.type->kind == zr_pv_type::Kind::Reference; ++guard) {
    // Up to nine references in a row are followed; at a tenth the type becomes null, which
    // resolve() reports as not found.
    if (guard > 8) { r.type = nullptr; return; }
    r.via_reference = true;
    r.reference_slot = r.null_reference ? 0 : r.address;
    r.reference_offset = 0;
    // Behind a null reference nothing is read: the address stays 0 and only the type moves on, so
    // that PV_ninfo can still describe the target.
    if (!r.null_reference) {
      UDINT target = 0;
      std::memcpy(&target, reinterpret_cast<const void*>(r.address), sizeof target);
      r.address = target;
      if (target == 0) r.null_reference = true;
    }
    r.type = r.type->element;
  }
}
}  // namespace

void advance(Resolved& r, UDINT offset, const zr_pv_type* type) {
  if (!r.null_reference) r.address += offset;
  // Added before the references are followed, because a part that is itself a reference starts the
  // offset again at 0. From a reference to a structure at 0x2000, a member at 4 and within it one
  // at 8 give offset 12 and address 0x200C.
  r.reference_offset += offset;
  r.type = type;
  follow_references(r);
}

// Looks up the variable name up to the first '.' or '[', then moves through the rest one part at a
// time with advance(). After a failure `out` may hold a position part-way along the path, so it
// counts only when the status is 0.
UINT resolve(const char* name, Resolved& out) {
  out = Resolved{};
  if (!name) return ZR_PV_ERR_ARGUMENT;
  const char* p = name;
  while (*p && *p != '.' && *p != '[') ++p;
  std::lock_guard<std::recursive_mutex> g(table_lock());
  auto it = table().variables.find(std::string_view(name, static_cast<size_t>(p - name)));
  if (it == table().variables.end()) return ZR_PV_ERR_NOT_FOUND;
  out.type = it->second.type;
  out.address = it->second.address;
  follow_references(out);
  while (*p) {
    if (!out.type) return ZR_PV_ERR_NOT_FOUND;
    if (*p == '.') {
      const char* b = ++p;
      while (*p && *p != '.' && *p != '[') ++p;
      std::string_view member(b, static_cast<size_t>(p - b));
      if (out.type->kind != zr_pv_type::Kind::Struct || member.empty()) return ZR_PV_ERR_NOT_FOUND;
      const std::vector<zr_pv_type::Member>& ms = out.type->members;
      // Asked for members a, b and c in turn, it finds a at hint 0, b one place after the hint,
      // and c likewise. The name is compared each time, so a hint left by another look-up costs
      // time but cannot give the wrong member; the bounds checks cover a structure without
      // members.
      size_t place = out.type->member_hint;
      if (place >= ms.size() || ms[place].name != member) {
        if (++place >= ms.size() || ms[place].name != member) {
          auto at = out.type->member_index.find(member);
          if (at == out.type->member_index.end()) return ZR_PV_ERR_NOT_FOUND;
          place = at->second;
        }
      }
      out.type->member_hint = place;
      const zr_pv_type::Member& found = ms[place];
      advance(out, found.offset, found.type);
    } else if (*p == '[') {
      ++p;
      bool negative = *p == '-';
      if (negative) ++p;
      if (!std::isdigit(static_cast<unsigned char>(*p))) return ZR_PV_ERR_NOT_FOUND;
      int64_t index = 0;
      while (std::isdigit(static_cast<unsigned char>(*p))) {
        index = index * 10 + (*p++ - '0');
        // Checked after each digit, so that a long run of digits is refused before the 64-bit
        // value can overflow.
        if (index > 0x7FFFFFFF) return ZR_PV_ERR_NOT_FOUND;
      }
      if (*p++ != ']') return ZR_PV_ERR_NOT_FOUND;
      if (negative) index = -index;
      if (out.type->kind != zr_pv_type::Kind::Array || index < out.type->first ||
          index > out.type->last)
        return ZR_PV_ERR_NOT_FOUND;
      const zr_pv_type* e = out.type->element;
      // The offset counts from the lower bound: in an array 2..5 of 4-byte elements, [4] lies at
      // (4 - 2) * 4 = 8.
      advance(out, static_cast<UDINT>(index - out.type->first) * e->size, e);
    } else {
      // Reached when something other than '.' or '[' follows an index, as in a[3]x.
      return ZR_PV_ERR_NOT_FOUND;
    }
  }
  return out.type ? 0 : ZR_PV_ERR_NOT_FOUND;
}

// Compares start addresses only, so an address inside a variable finds nothing.
bool find_by_address(uintptr_t address, std::string& name) {
  std::lock_guard<std::recursive_mutex> g(table_lock());
  for (auto& [n, v] : table().variables)
    if (v.address == address) {
      name = n;
      return true;
    }
  return false;
}

// For nested arrays the code comes from the innermost element but the dimension from the outermost
// array: 3 rows of 4 INT give the code of INT, length 24 and dimension 3.
void describe(const zr_pv_type* t, UDINT& iec, UDINT& length, UDINT& dimension) {
  length = t->size;
  switch (t->kind) {
    case zr_pv_type::Kind::Basic: case zr_pv_type::Kind::Subrange:
      iec = t->iec; dimension = 1; return;
    case zr_pv_type::Kind::Enum:
      iec = 0; dimension = 1; return;
    case zr_pv_type::Kind::Struct:
      iec = 0; dimension = static_cast<UDINT>(t->members.size()); return;
    case zr_pv_type::Kind::Array: {
      const zr_pv_type* e = t->element;
      while (e->kind == zr_pv_type::Kind::Array) e = e->element;
      iec = (e->kind == zr_pv_type::Kind::Basic || e->kind == zr_pv_type::Kind::Subrange) ? e->iec : 0;
      dimension = static_cast<UDINT>(t->last - t->first) + 1;
      return;
    }
    case zr_pv_type::Kind::Reference:
      iec = 0; dimension = 1; return;  // not reached: resolution follows references
  }
}

}  // namespace zr::pv

extern "C" {

// The descriptions are filled once, on the first call. A code without a natural size, or one of 24
// and above, gets a description marked bad instead of a null pointer, and zr_pv_declare() then
// refuses it.
const zr_pv_type* zr_pv_basic(UDINT iec_type) {
  static zr_pv_type basics[24];
  static zr_pv_type invalid;
  static bool made = [] {
    for (UDINT i = 0; i < 24; ++i) {
      basics[i].iec = i;
      basics[i].size = basic_size(i);
      basics[i].bad = basics[i].size == 0;
    }
    invalid.bad = true;
    return true;
  }();
  (void)made;
  return iec_type < 24 ? &basics[iec_type] : &invalid;
}

// `chars` leaves out the terminating NUL: 80 characters take 81 bytes here and 162 in
// zr_pv_wstring().
const zr_pv_type* zr_pv_string(UDINT chars) {
  zr_pv_type* t = new_type(zr_pv_type::Kind::Basic);
  t->iec = ZR_IEC_STRING;
  t->size = chars + 1;
  t->bad = chars > 0xFFFF;
  return t;
}

const zr_pv_type* zr_pv_wstring(UDINT chars) {
  zr_pv_type* t = new_type(zr_pv_type::Kind::Basic);
  t->iec = ZR_IEC_WSTRING;
  t->size = 2 * (chars + 1);
  t->bad = chars > 0xFFFF;
  return t;
}

// The count is taken in 64 bits because last - first can exceed a DINT. A refused array is still
// returned, marked bad and with size 0. The null test on `element` must stay first, since the
// later terms read through it.
const zr_pv_type* zr_pv_array(const zr_pv_type* element, DINT first, DINT last) {
  zr_pv_type* t = new_type(zr_pv_type::Kind::Array);
  t->element = element;
  t->first = first;
  t->last = last;
  int64_t count = static_cast<int64_t>(last) - first + 1;
  t->bad = !element || element->bad || count < 1 || count > (1 << 24) ||
           static_cast<uint64_t>(count) * element->size > 0x7FFFFFFFu;
  if (!t->bad) t->size = static_cast<UDINT>(count) * element->size;
  return t;
}

zr_pv_type* zr_pv_struct(const char* type_name, UDINT size) {
  zr_pv_type* t = new_type(zr_pv_type::Kind::Struct);
  t->name = type_name ? type_name : "";
  t->size = size;
  t->bad = size == 0;
  return t;
}

// There is no status: a refused member marks the whole structure bad, and zr_pv_declare() then
// refuses it. In a structure of 12 bytes, a 4-byte member fits at offset 8 but not at 9. The sum
// is taken in 64 bits so that a large offset cannot wrap round and pass.
void zr_pv_member(zr_pv_type* structure, const char* name, UDINT offset, const zr_pv_type* type) {
  if (!structure || structure->kind != zr_pv_type::Kind::Struct) return;
  std::lock_guard<std::recursive_mutex> g(zr::pv::table_lock());
  if (!valid_name(name) || !type || type->bad ||
      static_cast<uint64_t>(offset) + type->size > structure->size) {
    structure->bad = true;
    return;
  }
  // The index stores the place the member is about to take, so this must come before the
  // push_back. A name used twice fails here and leaves `members` unchanged.
  if (!structure->member_index.emplace(name, structure->members.size()).second) {
    structure->bad = true;
    return;
  }
  structure->members.push_back({name, offset, type});
}

// The names are copied, so the caller's arrays need not outlive the call.
const zr_pv_type* zr_pv_enum(UDINT count, const char* const* names, const DINT* values) {
  zr_pv_type* t = new_type(zr_pv_type::Kind::Enum);
  t->size = 4;
  t->bad = count == 0 || !names || !values;
  for (UDINT i = 0; !t->bad && i < count; ++i) {
    if (!names[i]) { t->bad = true; break; }
    t->values.emplace_back(names[i], values[i]);
  }
  return t;
}

const zr_pv_type* zr_pv_subrange(UDINT base_type, DINT low, DINT high) {
  zr_pv_type* t = new_type(zr_pv_type::Kind::Subrange);
  t->iec = base_type;
  t->size = basic_size(base_type);
  t->first = low;
  t->last = high;
  // Types without a natural size, such as strings, fall out through size 0; the floating types
  // have a size and are refused by their codes.
  t->bad = t->size == 0 || low > high || base_type == ZR_IEC_REAL || base_type == ZR_IEC_LREAL;
  return t;
}

// The target may be a structure that is still being filled, which lets a structure hold a
// reference to its own type.
const zr_pv_type* zr_pv_reference(const zr_pv_type* target) {
  zr_pv_type* t = new_type(zr_pv_type::Kind::Reference);
  t->element = target;
  t->size = 4;
  t->bad = !target || target->bad;
  return t;
}

// sound() runs under the lock because zr_pv_member() changes structures under it. A name already
// in use is refused, not replaced.
UINT zr_pv_declare(const char* name, void* address, const zr_pv_type* type) {
  if (!valid_name(name) || !address) return ZR_PV_ERR_ARGUMENT;
  {
    std::lock_guard<std::recursive_mutex> g(zr::pv::table_lock());
    if (!sound(type)) return ZR_PV_ERR_ARGUMENT;
    auto& vars = table().variables;
    if (vars.count(std::string_view(name))) return ZR_PV_ERR_EXISTS;
    vars.emplace(name, Variable{reinterpret_cast<uintptr_t>(address), type});
  }
  // Placed after the block, so that the lock taken there is released before the listener runs.
  notify(name);
  return 0;
}

UINT zr_pv_declare_basic(const char* name, void* address, UDINT iec_type) {
  return zr_pv_declare(name, address, zr_pv_basic(iec_type));
}

// The type description stays until the table is cleared, since other variables may share it.
UINT zr_pv_undeclare(const char* name) {
  if (!name) return ZR_PV_ERR_ARGUMENT;
  {
    std::lock_guard<std::recursive_mutex> g(zr::pv::table_lock());
    auto it = table().variables.find(std::string_view(name));
    if (it == table().variables.end()) return ZR_PV_ERR_NOT_FOUND;
    table().variables.erase(it);
  }
  notify(name);
  return 0;
}

void zr_pv_clear(void) {
  reset_table();
  notify("");
}

// Leaves the table unchanged and does not check that the name is declared; null stands for all
// variables.
void zr_pv_refresh(const char* name) { notify(name ? name : "", true); }

namespace {
const zr_pv_type* innermost_element(const zr_pv_type* array) {
  const zr_pv_type* e = array->element;
  while (e->kind == zr_pv_type::Kind::Array) e = e->element;
  return e;
}
}  // namespace

UINT PV_xgetadr(const char* name, UDINT* address, UDINT* length) {
  if (!address || !length) return ZR_PV_ERR_ARGUMENT;
  zr::pv::Resolved r;
  if (UINT s = zr::pv::resolve(name, r)) return s;
  if (r.null_reference) return ZR_PV_ERR_REFERENCE;
  *address = static_cast<UDINT>(r.address);
  *length = r.type->size;
  return 0;
}

// A null reference on the path is no error here, unlike in PV_xgetadr and PVx_access: the type and
// size are known without an address.
UINT PV_ninfo(const char* name, UDINT* type, UDINT* length, UINT* dimension) {
  if (!type || !length || !dimension) return ZR_PV_ERR_ARGUMENT;
  zr::pv::Resolved r;
  if (UINT s = zr::pv::resolve(name, r)) return s;
  // describe() counts in a UDINT and the caller's UINT gets at most 0xFFFF, so an array of 100000
  // elements answers 65535.
  UDINT dim = 0;
  zr::pv::describe(r.type, *type, *length, dim);
  // An array of structures (the innermost element of nested arrays decides) answers
  // its own type code, so that a walk over the tree can tell it from a structure.
  if (r.type->kind == zr_pv_type::Kind::Array &&
      innermost_element(r.type)->kind == zr_pv_type::Kind::Struct)
    *type = ZR_IEC_DT15;
  *dimension = static_cast<UINT>(dim > 0xFFFF ? 0xFFFF : dim);
  return 0;
}

// Items count from 0. An array of structures answers ZR_PV_ERR_ITEM at once; its members are
// listed under the name of one element, such as a[0].
UINT PV_item(const char* name, UINT index, char* buffer) {
  if (!buffer) return ZR_PV_ERR_ARGUMENT;
  zr::pv::Resolved r;
  if (UINT s = zr::pv::resolve(name, r)) return s;
  // An enumeration, or an array of them, names no members: item 0 tells it apart.
  const zr_pv_type* inner = r.type->kind == zr_pv_type::Kind::Array ? innermost_element(r.type) : r.type;
  if (inner->kind == zr_pv_type::Kind::Enum)
    return index == 0 ? ZR_PV_ENUM_ITEM : ZR_PV_ERR_ITEM;
  if (r.type->kind != zr_pv_type::Kind::Struct || index >= r.type->members.size())
    return ZR_PV_ERR_ITEM;
  // 32 characters and the NUL; a longer name is refused rather than cut into another's.
  const std::string& member = r.type->members[index].name;
  if (member.size() > 32) return ZR_PV_ERR_ITEM_NAME;
  zr::copyText(buffer, 33, member);
  return 0;
}

// `length` covers the whole variable and `elements` only the outermost array: 10 elements of 4
// bytes give 40 and 10. The outputs are written only on success.
UINT PVx_access(const char* name, UDINT* address, UDINT* length, UDINT* elements) {
  if (!address || !length || !elements) return ZR_PV_ERR_ARGUMENT;
  zr::pv::Resolved r;
  if (UINT s = zr::pv::resolve(name, r)) return s;
  if (r.null_reference) return ZR_PV_ERR_REFERENCE;
  *address = static_cast<UDINT>(r.address);
  *length = r.type->size;
  *elements = r.type->kind == zr_pv_type::Kind::Array
                  ? static_cast<UDINT>(r.type->last - r.type->first) + 1
                  : 1;
  return 0;
}

}  // extern "C"
