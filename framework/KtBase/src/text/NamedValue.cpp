// Look-ups of named values by name for the web views.
#include "kest/text/NamedValue.hpp"
#include <cstring>

namespace kest {
namespace View {

namespace {
const TaggedValue kEmpty{};
}

bool hasArgument(llvm::ArrayRef<NamedValue> values, llvm::StringRef name) {
  for (const NamedValue& v : values)
    if (v.name.size() == name.size() && std::memcmp(v.name.data(), name.data(), name.size()) == 0) return true;
  return false;
}

const TaggedValue& getArgument(llvm::ArrayRef<NamedValue> values, llvm::StringRef name) {
  for (const NamedValue& v : values)
    if (v.name.size() == name.size() && std::memcmp(v.name.data(), name.data(), name.size()) == 0) return v.value;
  return kEmpty;
}

}  // namespace View
}  // namespace kest
