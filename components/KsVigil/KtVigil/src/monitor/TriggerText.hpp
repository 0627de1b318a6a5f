// Reading a trigger text of the discrete monitor by the monitored variable's type.
// BOOL: "1" or "true" (any case) is TRUE, "0" or "false" (any case) FALSE, the whole
// text compared. The integer types: split at the first ".."; an empty part after it
// makes a single value, else an inclusive range. Each number has, for the signed types
// only, an optional "-", then a radix prefix ("0x" hexadecimal, "0b" binary, "0o"
// octal, else a leading "0" octal and any other start decimal) and at least one digit
// below the radix (0-9, then a-z in either case); nothing else, and it must fit in 32
// bits (signed or unsigned by the type).
#pragma once
#include <cstdint>
#include <string>
#include "kest/Status.hpp"
#include "llvm/ADT/StringRef.h"
#include "zr/pv.h"

namespace kest {
namespace KsAlarm {

struct Trigger {
  // The values as 32 bits: signed for SINT, INT and DINT, unsigned for USINT, UINT
  // and UDINT, 0 or 1 for BOOL.
  uint32_t lower = 0;
  uint32_t upper = 0;
  bool range = false;
};

// 0 and the trigger, or the warning that refuses the text (BOOL_TRIGGER_INVALID,
// TRIGGER_INVALID, or PV_TYPE_INVALID for a type that takes no triggers) with the text
// that the warning attaches.
Status parseTrigger(IEC_TYPE type, llvm::StringRef text, Trigger& trigger, std::string& shown);

// One number of an integer trigger; false when it does not parse or fit.
bool parseTriggerNumber(llvm::StringRef text, bool isSigned, uint32_t& value);

}  // namespace KsAlarm
}  // namespace kest
