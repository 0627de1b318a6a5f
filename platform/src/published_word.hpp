// The words of the anchor's element chain that another thread publishes: the links of
// the chain and an element's entries. They lie at fixed offsets that need not be aligned,
// so they are no atomic objects: the writer (the NC manager) stores one after a release
// fence once everything it leads to is written, and the reader loads it here before an
// acquire fence, then reads what it leads to. Helgrind sees neither fence: this load is
// named as its false positive (scripts/helgrind.supp) and marks the order the fences
// make (zr/race_marks.h), so the data behind the word is still checked.
#ifndef ZR_PLATFORM_PUBLISHED_WORD_HPP
#define ZR_PLATFORM_PUBLISHED_WORD_HPP

#include <atomic>
#include <cstring>
#include "zr/race_marks.h"
#include "zr/types.h"

namespace zr {

inline UDINT published_word_load(const unsigned char* at) {
  UDINT v;
  std::memcpy(&v, at, sizeof v);
  std::atomic_thread_fence(std::memory_order_acquire);
  zr_race_after(at);
  return v;
}

}  // namespace zr

#endif  // ZR_PLATFORM_PUBLISHED_WORD_HPP
