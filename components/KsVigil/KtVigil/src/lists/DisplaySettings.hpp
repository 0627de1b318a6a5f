// The language setting of a screen, an export or a query ("language" or
// "language|units") applied to a text system: the language part becomes the text
// system's language, the unit part its measurement system, asked of the display
// service "kest.Com.Display" only when the unit part differs from the one applied
// last. Belongs to the block or job that owns the text system and is used only from
// its context.
//
// Without a display service a unit part cannot be applied: the measurement system and
// the stored unit part stay as they were (the next call asks again) while the language
// is still applied. An empty unit part needs no service: it means measurement system 0.
#pragma once
#include "kest/text/TextSystem.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace KsAlarm {

class DisplaySettings {
 public:
  explicit DisplaySettings(TextSystem& texts) : texts_(texts) {}

  // TRUE when the setting changed the text system's options.
  bool update(llvm::StringRef setting);
  llvm::StringRef unitSetting() const { return unitSetting_; }
  // TRUE when the setting given last took effect in full (its unit part too); FALSE while
  // a unit part waits for the display service and must be given again.
  bool settled() const { return settled_; }

 private:
  TextSystem& texts_;
  llvm::SmallString<16> unitSetting_;
  bool settled_ = false;
};

}  // namespace KsAlarm
}  // namespace kest
