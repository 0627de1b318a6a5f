// The platform's process-variable checks that the walks and the value writer use, the
// IEC type names written into recipe files (code = the platform's IEC type code), and
// the blanks trimmed from both ends of a registered name.
#pragma once
#include "kest/Status.hpp"
#include "llvm/ADT/StringRef.h"
#include "zr/types.h"

namespace kest {
namespace KsRecipe {

constexpr const char* kNameBlanks = " \t\n\v\f\r";
inline llvm::StringRef trimName(const char* name) { return llvm::StringRef(name ? name : "").trim(kNameBlanks); }

class PvSystem {
 public:
  static constexpr unsigned kTypeCount = 24;
  static const char* const iecTypeNames[kTypeCount];

  // PV_ninfo knows the name.
  static bool isPvNameValid(const char* name);
  // The name of member `index` into a buffer of 33 bytes; 0xC09003EF for an index above
  // 65535, 0xC0000000 | the platform's status when PV_item refuses.
  static Status getPvItemName(const char* name, UDINT index, char* buffer);
  // PV_item answers 14713 for item 0: an enumeration (or an array of them).
  static bool isPvEnum(const char* name);
  // The code whose name equals the text exactly, -1 when none does.
  static int32_t getTypeFromName(const char* text);
  // The code's name; "OTHER" above 23.
  static const char* getNameForType(UDINT code);
};

}  // namespace KsRecipe
}  // namespace kest
