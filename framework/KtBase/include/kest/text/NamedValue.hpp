// Named values of the web views: a name and a tagged value of three words, whose third
// word tells its kind (the views define the kinds; 0 is the empty value), and the two
// look-ups by name.
#pragma once
#include <cstdint>
#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace View {

struct TaggedValue {
  uint32_t words[3] = {0, 0, 0};
  uint32_t kind() const { return words[2]; }
};
static_assert(sizeof(TaggedValue) == 12, "three words");

struct NamedValue {
  llvm::StringRef name;
  TaggedValue value;
};

// Whether a named value of that name is in the list (byte for byte, equal lengths).
bool hasArgument(llvm::ArrayRef<NamedValue> values, llvm::StringRef name);
// The value of the first named value with that name, else a static empty value.
const TaggedValue& getArgument(llvm::ArrayRef<NamedValue> values, llvm::StringRef name);

}  // namespace View
}  // namespace kest
