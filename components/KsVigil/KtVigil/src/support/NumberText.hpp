// Numbers as the alarm core's configuration texts write them (category ranges, mapping
// severities): decimal digits, or hexadecimal after "0x", binary after "0b", octal
// after "0o" or a leading "0" (prefix letters in either case). No sign, no spaces.
#pragma once
#include <cstdint>
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsAlarm {

// The magnitude of the text; false when it is empty, holds another character, or
// exceeds `limit`.
bool parseMagnitude(llvm::StringRef text, uint64_t limit, uint64_t& magnitude);

}  // namespace KsAlarm
}  // namespace kest
