// The matcher keeps a name and a pattern position and remembers the last star it
// passed (the pattern position behind it and the name position it was met at). On a
// mismatch the star takes the name character; at the end of the name an unfinished
// pattern restarts from the remembered star with one more name character given to it.
#include "session/Wildcard.hpp"

namespace kest {
namespace KsAlarm {

bool isWildcardPattern(llvm::StringRef text) { return text.find('*') != llvm::StringRef::npos; }

bool isWildcardMatch(const char* name, size_t nameLength, const char* pattern, size_t patternLength) {
  // A pattern position at or beyond the end holds no character: it equals nothing.
  auto at = [&](size_t p) { return p < patternLength ? static_cast<int>(static_cast<unsigned char>(pattern[p])) : -1; };
  size_t n = 0, p = 0;
  bool remembered = false;
  size_t star = 0, starName = 0;
  for (;;) {
    if (n < nameLength) {
      const int c = static_cast<unsigned char>(name[n]);
      if (at(p) == c) {
        ++n;
        ++p;
      } else if (at(p) == '*') {
        ++p;
        if (p >= patternLength) return true;
        remembered = true;
        star = p;
        starName = n;
      } else if (!remembered) {
        return false;
      } else {
        if (p != star) {
          p = star;
          if (at(star) == c) ++p;
        }
        ++n;
      }
      continue;
    }
    while (p < patternLength && pattern[p] == '*') ++p;
    if (p >= patternLength) return true;
    if (!remembered || starName >= nameLength) return false;
    ++starName;
    n = starName;
    p = star;
  }
}

}  // namespace KsAlarm
}  // namespace kest
