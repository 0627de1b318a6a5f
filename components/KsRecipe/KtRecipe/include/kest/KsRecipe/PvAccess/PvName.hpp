// The parts of a process-variable name: a.b[3].c has the parts a, b, [3] and c (a '.'
// separator is dropped, a '[' kept). PvNameIterator reads them from a name it does not
// own; PvNameInterpreter owns one full name (base name and an element name joined) and
// compares it with the previous element's, which is how the element walk knows which
// structure levels to close and to open.
#pragma once
#include <cstddef>
#include <cstdint>
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsRecipe {

class PvNameIterator {
 public:
  PvNameIterator() = default;
  explicit PvNameIterator(llvm::StringRef name) { assign(name); }
  void assign(llvm::StringRef name);

  // 0 for an empty name, else 1 + the '.' and '[' after the first character.
  int size() const { return static_cast<int>(starts_.size()); }
  llvm::StringRef operator[](int i) const;
  llvm::StringRef front() const { return (*this)[0]; }
  llvm::StringRef back() const { return size() ? (*this)[size() - 1] : llvm::StringRef(); }
  llvm::StringRef fullName() const { return name_; }
  // The name cut before the separator that begins part i + 1.
  llvm::StringRef fullName(int i) const;

 private:
  llvm::StringRef name_;
  llvm::SmallVector<uint32_t, 8> starts_;  // position of each part's separator (0 for the first)
};

class PvNameInterpreter {
 public:
  PvNameInterpreter() = default;
  PvNameInterpreter(const PvNameInterpreter&) = delete;
  PvNameInterpreter& operator=(const PvNameInterpreter&) = delete;

  // The base name, "." unless the element name is empty or starts with '[' or '.', then
  // the element name.
  void load(llvm::StringRef base, llvm::StringRef element);
  bool empty() const { return full_.empty(); }
  int size() const { return parts_.size(); }

  // The highest i, from min(parts) - 1 down, at which both fullName(i) agree; -1 when none.
  int compare(const PvNameInterpreter& other) const;

  // Each text is valid until the next call of the same kind (or the next load).
  const char* fullName() const { return full_.data(); }  // kept terminated by load and assign
  const char* fullName(int i);
  const char* name(int i);
  const char* leafName();

 private:
  llvm::SmallString<256> full_;
  PvNameIterator parts_;
  llvm::SmallString<256> cut_;
  llvm::SmallString<64> part_;
};

}  // namespace KsRecipe
}  // namespace kest
