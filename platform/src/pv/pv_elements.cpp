// Extended element information over the process-variable table: the optional pvei*
// functions, entered into the symbol table's default set at start-up and reached
// only by name. zr_pv_set_extended removes them to model a controller without them.
#include "symbols.hpp"
#include "pv_internal.h"
#include "zr/sim/symbols.h"
#include "zr/sim/pv.h"
#include "guard.hpp"
#include <cstring>
#include <string>
#include <type_traits>

// An element lives only while its callback runs, because walk() builds it on the stack; a caller
// copies what it needs through the pvei getters and keeps no pointer.
struct PVELEM {
  std::string name;
  const zr_pv_type* type;
  zr::pv::Resolved at;
};

struct ENUMVAL {
  DINT value;
};

namespace {

using Kind = zr_pv_type::Kind;

struct Walk {
  PVEI_ELEMENT_CB cb;
  void* context;
  // Set when the callback answers false; each level of the recursion checks it, so the whole walk
  // unwinds and not just the innermost loop.
  bool stopped = false;
};

void walk(Walk& w, zr::pv::Resolved at, std::string& name, int depth);

// Walks the part of `at` at `offset` of `type`, named `name` + `suffix`.
void descend(Walk& w, const zr::pv::Resolved& at, UDINT offset, const zr_pv_type* type, std::string& name,
             const std::string& suffix, int depth) {
  zr::pv::Resolved next = at;
  // advance() also follows references, so walk() meets the target and never a reference type.
  // `next` is a copy because the siblings still need `at` unchanged.
  zr::pv::advance(next, offset, type);
  const size_t keep = name.size();
  name += suffix;
  walk(w, next, name, depth + 1);
  // One string serves the whole walk; cutting it back lets the next sibling append to the parent's
  // name again.
  name.resize(keep);
}

void walk(Walk& w, zr::pv::Resolved at, std::string& name, int depth) {
  // A structure can hold a reference to its own type, and only the depth limit ends the walk round
  // such a loop. A null type, left by too long a chain of references, is passed over without a
  // callback.
  if (w.stopped || !at.type || depth > 64) return;
  const zr_pv_type* t = at.type;
  if (t->kind == Kind::Struct) {
    for (auto& m : t->members) {
      descend(w, at, m.offset, m.type, name, "." + m.name, depth);
      if (w.stopped) return;
    }
  } else if (t->kind == Kind::Array) {
    const zr_pv_type* e = t->element;
    // The 64-bit counter lets the loop end even when `last` is the largest DINT.
    for (int64_t i = t->first; i <= t->last; ++i) {
      descend(w, at, static_cast<UDINT>(i - t->first) * e->size, e, name, "[" + std::to_string(i) + "]", depth);
      if (w.stopped) return;
    }
  } else {
    PVELEM element{name, t, at};
    if (!w.cb(&element, w.context)) w.stopped = true;
  }
}

// The callback gets names relative to `name`: for a structure with a member pos[0..1] they are
// .pos[0] and .pos[1], and for a plain variable the name is empty. The table lock is held through
// the callbacks; it is recursive, so a callback may look up names itself. The answer is also true
// when the callback ended the walk early.
bool pveiIterateElements(const char* name, PVEI_ELEMENT_CB cb, void* context) {
  if (!cb) return false;
  std::lock_guard<std::recursive_mutex> g(zr::pv::table_lock());
  zr::pv::Resolved at;
  if (zr::pv::resolve(name, at) != 0) return false;
  Walk w{cb, context};
  // The element names are built on the heap: out of host memory the walk ends and
  // answers false, as for a name that does not resolve.
  return zr::guarded(false, [&] {
    std::string element_name;
    walk(w, at, element_name, 0);
    return true;
  });
}

// Copies the whole name or nothing. `size` must include the NUL, so .pos[0] with its 7 characters
// needs 8 bytes.
bool pveiGetName(PVELEM* e, char* buffer, unsigned int size) {
  if (!e || !buffer || size < e->name.size() + 1) return false;
  std::memcpy(buffer, e->name.c_str(), e->name.size() + 1);
  return true;
}

UDINT pveiGetType(PVELEM* e) {
  return e && e->type->kind == Kind::Basic ? e->type->iec : 0;
}

// A subrange answers its base type's code here but 0 from pveiGetType.
UDINT pveiGetBaseType(PVELEM* e) {
  if (!e) return 0;
  return e->type->kind == Kind::Basic || e->type->kind == Kind::Subrange ? e->type->iec : 0;
}

UDINT pveiGetSize(PVELEM* e) { return e ? e->type->size : 0; }

UDINT pveiGetAddr(PVELEM* e) { return e ? static_cast<UDINT>(e->at.address) : 0; }

bool pveiIsEnum(PVELEM* e) { return e && e->type->kind == Kind::Enum; }

UINT pveiIterateEnumValues(PVELEM* e, PVEI_ENUM_CB cb, void* context) {
  if (!e || e->type->kind != Kind::Enum) return ZR_PV_ERR_NOT_ENUM;
  if (!cb) return ZR_PV_ERR_ARGUMENT;
  for (auto& v : e->type->values) {
    ENUMVAL value{v.second};
    if (!cb(&value, context)) break;
  }
  return 0;
}

DINT pveiEnumGetNumericValue(ENUMVAL* v) { return v ? v->value : 0; }

bool pveiHasSubrange(PVELEM* e) { return e && e->type->kind == Kind::Subrange; }

// Leaves both outputs untouched when the element is no subrange; either pointer may be null.
void pveiGetSubrangeLimits(PVELEM* e, int* low, int* high) {
  if (!pveiHasSubrange(e)) return;
  if (low) *low = e->type->first;
  if (high) *high = e->type->last;
}

// True for an element reached through a reference anywhere on its path, so also for a member of a
// referenced structure.
bool pveiIsReferenceTo(PVELEM* e) { return e && e->at.via_reference; }

// Answers where the reference is stored, not the address it holds: a reference at 0x1000 holding
// 0x2000, with the element 8 bytes further on, gives 0x1000 and offset 8. The answer is 0 without
// a reference, and also when an outer reference holds 0.
UDINT pveiGetBaseAddrAndOffset(PVELEM* e, unsigned int* offset) {
  if (!e || !e->at.via_reference) {
    if (offset) *offset = 0;
    return 0;
  }
  if (offset) *offset = e->at.reference_offset;
  return static_cast<UDINT>(e->at.reference_slot);
}

// The functions' entries, in the table's default set from start-up.
struct Entry {
  const char* name;
  // The void pointer drops the signature, which is why the static_asserts below compare each
  // function with the type its callers cast back to.
  void* address;
};
#define PVEI(f) Entry{#f, reinterpret_cast<void*>(&f)}
const Entry kEntries[] = {
    PVEI(pveiIterateElements), PVEI(pveiGetName),     PVEI(pveiGetType),
    PVEI(pveiGetBaseType),     PVEI(pveiGetSize),     PVEI(pveiGetAddr),
    PVEI(pveiIsEnum),          PVEI(pveiIterateEnumValues), PVEI(pveiEnumGetNumericValue),
    PVEI(pveiHasSubrange),     PVEI(pveiGetSubrangeLimits), PVEI(pveiIsReferenceTo),
    PVEI(pveiGetBaseAddrAndOffset),
};
#undef PVEI

// Signature checks against the pointer types that callers use.
static_assert(std::is_same_v<decltype(&pveiIterateElements), pveiIterateElements_t>);
static_assert(std::is_same_v<decltype(&pveiGetName), pveiGetName_t>);
static_assert(std::is_same_v<decltype(&pveiGetType), pveiGetType_t>);
static_assert(std::is_same_v<decltype(&pveiGetBaseType), pveiGetBaseType_t>);
static_assert(std::is_same_v<decltype(&pveiGetSize), pveiGetSize_t>);
static_assert(std::is_same_v<decltype(&pveiGetAddr), pveiGetAddr_t>);
static_assert(std::is_same_v<decltype(&pveiIsEnum), pveiIsEnum_t>);
static_assert(std::is_same_v<decltype(&pveiIterateEnumValues), pveiIterateEnumValues_t>);
static_assert(std::is_same_v<decltype(&pveiEnumGetNumericValue), pveiEnumGetNumericValue_t>);
static_assert(std::is_same_v<decltype(&pveiHasSubrange), pveiHasSubrange_t>);
static_assert(std::is_same_v<decltype(&pveiGetSubrangeLimits), pveiGetSubrangeLimits_t>);
static_assert(std::is_same_v<decltype(&pveiIsReferenceTo), pveiIsReferenceTo_t>);
static_assert(std::is_same_v<decltype(&pveiGetBaseAddrAndOffset), pveiGetBaseAddrAndOffset_t>);

// g_boot must stay below kEntries: objects of one source file are initialised in the order of
// their definition, and the constructor reads that array.
struct Boot {
  Boot() {
    for (const Entry& e : kEntries) zr_sym_register_default(e.name, e.address);
  }
} g_boot;

}  // namespace

extern "C" void zr_pv_set_extended(BOOL present) {
  for (const Entry& e : kEntries) {
    if (present) zr_sym_register(e.name, e.address);
    else zr_sym_remove(e.name);
  }
}
