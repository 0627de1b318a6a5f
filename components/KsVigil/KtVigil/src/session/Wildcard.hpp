// Alarm names against patterns in mapping rules and snippet definitions. Only "*" is
// special: it stands for any run of characters, also an empty one; matching is
// case-sensitive. Texts are given by pointer and length and need no NUL.
//
// A "*" inside the name is first matched literally by a "*" of the pattern, so a
// pattern can fail where the plain rule would match (the name "a*b" against "a*").
#pragma once
#include <cstddef>
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsAlarm {

// True when the text holds at least one "*" (false for the empty text).
bool isWildcardPattern(llvm::StringRef text);
bool isWildcardMatch(const char* name, size_t nameLength, const char* pattern, size_t patternLength);
inline bool isWildcardMatch(llvm::StringRef name, llvm::StringRef pattern) {
  return isWildcardMatch(name.data(), name.size(), pattern.data(), pattern.size());
}

}  // namespace KsAlarm
}  // namespace kest
