// A text of a session (its alarm name, its context path): up to Inline characters
// held inside the object, longer ones on the module's heap. Always NUL-terminated.
#pragma once
#include <cstdint>
#include <cstring>
#include "kest/Memory.hpp"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsAlarm {

template <uint32_t Inline>
class InlineText {
 public:
  InlineText() { inline_[0] = '\0'; }
  ~InlineText() { clear(); }
  InlineText(const InlineText&) = delete;
  InlineText& operator=(const InlineText&) = delete;

  // False when a long text found no room on the heap (the text is then empty).
  bool assign(llvm::StringRef text) {
    clear();
    char* to = inline_;
    if (text.size() > Inline) {
      to = static_cast<char*>(kest_malloc(text.size() + 1));
      if (to == nullptr) return false;
      heap_ = to;
    }
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    to[text.size()] = '\0';
    length_ = static_cast<uint32_t>(text.size());
    return true;
  }
  void clear() {
    if (heap_ != nullptr) kest_free(heap_);
    heap_ = nullptr;
    inline_[0] = '\0';
    length_ = 0;
  }
  const char* c_str() const { return heap_ != nullptr ? heap_ : inline_; }
  uint32_t size() const { return length_; }
  llvm::StringRef ref() const { return llvm::StringRef(c_str(), length_); }

 private:
  char* heap_ = nullptr;
  uint32_t length_ = 0;
  char inline_[Inline + 1];
};

}  // namespace KsAlarm
}  // namespace kest
