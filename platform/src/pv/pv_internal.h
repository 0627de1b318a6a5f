// Platform-internal view of the process-variable table, shared with the transfer
// service: resolution of a name to its type and address, and change listeners.
#pragma once
#include "zr/sim/pv.h"
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A type description. Immutable once its variable is declared.
struct zr_pv_type {
  enum class Kind { Basic, Array, Struct, Enum, Subrange, Reference };
  struct Member {
    std::string name;
    UDINT offset;
    const zr_pv_type* type;
  };
  Kind kind = Kind::Basic;
  UDINT iec = 0;   // Basic: its code; Subrange: the base type's code
  UDINT size = 0;  // bytes
  bool bad = false;
  const zr_pv_type* element = nullptr;  // Array: element type; Reference: target
  DINT first = 0, last = 0;             // Array bounds; Subrange limits
  std::string name;                     // Struct: type name
  std::vector<Member> members;          // Struct
  // Struct: the place of each member in `members` by name, so that a member is found
  // without a walk of those before it.
  std::map<std::string, size_t, std::less<>> member_index;
  // Struct: the member the last look-up found (read and written under the table's lock).
  // A walk over the members asks for each one in turn, so the next look-up tries that
  // member and the one after it before the index: a walk's look-ups then cost the same
  // at every member count instead of growing with the index's depth.
  mutable size_t member_hint = 0;
  std::vector<std::pair<std::string, DINT>> values;  // Enum
};

namespace zr::pv {

// What a name resolves to.
struct Resolved {
  const zr_pv_type* type = nullptr;  // never a reference: references are followed
  uintptr_t address = 0;             // 0 when a reference on the path holds 0
  bool null_reference = false;
  // The innermost reference on the path: where it is stored (0 when an outer
  // reference holds 0) and the offset behind the address it holds.
  bool via_reference = false;
  uintptr_t reference_slot = 0;
  UDINT reference_offset = 0;
};

// Moves to the part of `type` at `offset` from the current position and follows the
// references there (at most a few levels deep).
void advance(Resolved& r, UDINT offset, const zr_pv_type* type);

// Guards the table; held while a look-up or an iteration runs.
std::recursive_mutex& table_lock();

// 0 and the resolution, or a ZR_PV_ERR_* status.
UINT resolve(const char* name, Resolved& out);
// True and the name of a declared variable that starts at `address` (the first in
// name order when several do).
bool find_by_address(uintptr_t address, std::string& name);

// Type code, length and dimension as PV_ninfo reports them.
void describe(const zr_pv_type* type, UDINT& iec, UDINT& length, UDINT& dimension);

// Called after every change of the table with the variable's name ("" after a clear
// or for all); refresh is true for zr_pv_refresh (the references are suspended first).
using ChangeListener = void (*)(const std::string& name, bool refresh);
void set_change_listener(ChangeListener listener);

}  // namespace zr::pv
