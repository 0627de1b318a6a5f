// The options of a text system: the language of its texts and, when set, the
// measurement system passed on to unit formatting.
#pragma once
#include <cstdint>
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"

namespace kest {

class TextOptions {
 public:
  TextOptions() = default;
  void setLanguage(llvm::StringRef language) { language_ = language; }
  llvm::StringRef getLanguage() const { return language_; }
  void setMeasSystem(unsigned int system) {
    measSystem_ = system;
    measSystemSet_ = true;
  }
  unsigned int getMeasSystem() const { return measSystem_; }
  bool measSystemUsed() const { return measSystemSet_; }

 private:
  llvm::SmallString<8> language_;
  uint32_t measSystem_ = 0;
  bool measSystemSet_ = false;
};

}  // namespace kest
