// The platform's process-variable checks and the IEC type names of recipe files.
#include "kest/KsRecipe/PvAccess/PvSystem.hpp"
#include <cstring>
#include "zr/pv.h"

namespace kest {
namespace KsRecipe {

// The position in the table is the type code, so the order is fixed: "BOOL" is 1 and "LINT" is 23.
const char* const PvSystem::iecTypeNames[kTypeCount] = {
    "OTHER", "BOOL", "SINT", "INT", "DINT", "USINT", "UINT", "UDINT",
    "REAL", "STRING", "ULINT", "DATE_AND_TIME", "TIME", "DATE", "LREAL", "ARRAY_OF_STRUCT",
    "TIME_OF_DAY", "BYTE", "WORD", "DWORD", "LWORD", "WSTRING", "UNKNOWN", "LINT"};

bool PvSystem::isPvNameValid(const char* name) {
  UDINT type = 0, length = 0;
  UINT dimension = 0;
  return name != nullptr && PV_ninfo(name, &type, &length, &dimension) == 0;
}

Status PvSystem::getPvItemName(const char* name, UDINT index, char* buffer) {
  // The platform call takes a 16-bit index; without this test 65536 would wrap to 0 and return the
  // wrong member.
  if (index > 65535) return Code::NULL_ARGUMENT;
  UINT s = PV_item(name, static_cast<UINT>(index), buffer);
  return s == 0 ? Status(0) : Status(statusWord(0xC0000000u | s));
}

// Only the status of asking for item 0 matters; the text in the buffer is not used.
bool PvSystem::isPvEnum(const char* name) {
  char buffer[33];
  return PV_item(name, 0, buffer) == ZR_PV_ENUM_ITEM;
}

// Exact, case-sensitive match; null or an unknown name gives -1.
int32_t PvSystem::getTypeFromName(const char* text) {
  if (text == nullptr) return -1;
  for (unsigned i = 0; i < kTypeCount; ++i)
    if (std::strcmp(iecTypeNames[i], text) == 0) return static_cast<int32_t>(i);
  return -1;
}

// Codes beyond the table yield "OTHER", the same text as code 0, so such a code cannot be
// recovered from its name.
const char* PvSystem::getNameForType(UDINT code) { return code < kTypeCount ? iecTypeNames[code] : iecTypeNames[0]; }

}  // namespace KsRecipe
}  // namespace kest
