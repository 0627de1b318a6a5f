// The value of one named argument from the attached values.
#include "support/KeyValueTextArguments.hpp"

namespace kest {
namespace KsAlarm {

// Answers one named argument by looking its key up in the container and handing the value to the
// setter for its type. The switch must pair each type with its own getter, because the getters do
// not check the type. A null name or an unknown key sets no value.
void KeyValueTextArgumentProvider::onArgument(const char* name, uint32_t length, ITextArgument& argument) {
  Variant value;
  llvm::StringRef unit;
  if (name == nullptr || !container_.tryGet(llvm::StringRef(name, length), value, unit)) {
    argument.setNone();
    return;
  }
  const uint32_t unitLength = static_cast<uint32_t>(unit.size());
  switch (value.getType()) {
    case Variant::Int32: argument.setInt32(value.getInt32(), unit.data(), unitLength); break;
    case Variant::UInt32: argument.setUint32(value.getUInt32(), unit.data(), unitLength); break;
    case Variant::Float64: argument.setFloat64(value.getFloat64(), unit.data(), unitLength); break;
    // Truth values and texts are passed on without the unit; only the three number types carry it.
    case Variant::Boolean: argument.setBoolean(value.getBoolean()); break;
    case Variant::String: {
      const llvm::StringRef text = value.getString();
      argument.setText(text.data(), static_cast<uint32_t>(text.size()));
      break;
    }
    default: argument.setNone(); break;
  }
}

}  // namespace KsAlarm
}  // namespace kest
