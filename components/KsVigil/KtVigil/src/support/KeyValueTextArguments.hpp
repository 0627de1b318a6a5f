// Named text arguments ("{&name}" in a message text) answered from an alarm's attached
// values: the text service asks for each argument the text refers to, and the entry of
// that key gives the value, numbers with the unit text stored beside them (for process
// values the variable's name). A key the container does not hold has no value. The
// provider only reads the container, which its caller keeps alive.
#pragma once
#include "kest/platform/ITextService.hpp"
#include "session/KeyValueContainer.hpp"

namespace kest {
namespace KsAlarm {

class KeyValueTextArgumentProvider final : public ITextArgumentProvider {
 public:
  explicit KeyValueTextArgumentProvider(const KeyValueContainer& container) : container_(container) {}
  void onArgument(const char* name, uint32_t length, ITextArgument& argument) override;

 private:
  const KeyValueContainer& container_;
};

}  // namespace KsAlarm
}  // namespace kest
