// Applying a language setting to a text system, with the measurement system of its
// unit part from the display service.
#include "lists/DisplaySettings.hpp"
#include "kest/ComLookup.hpp"
#include "kest/platform/IDisplayService.hpp"

namespace kest {
namespace KsAlarm {

bool DisplaySettings::update(llvm::StringRef setting) {
  const size_t bar = setting.find('|');
  const llvm::StringRef language = setting.substr(0, bar);
  const llvm::StringRef units = bar == llvm::StringRef::npos ? llvm::StringRef() : setting.substr(bar + 1);

  TextOptions options = texts_.options();
  bool changed = false;
  if (options.getLanguage() != language) {
    options.setLanguage(language);
    changed = true;
  }
  if (units != unitSetting_.str()) {
    if (units.empty()) {
      options.setMeasSystem(0);
      unitSetting_.clear();
      changed = true;
    } else {
      Tavik::Pointer<IDisplayService> display =
          Internal::findComService<IDisplayService>(kestCom::tryGetSafe(), "kest.Com.Display");
      if (display) {
        llvm::SmallString<16> text(units);  // NUL-terminated for the service
        options.setMeasSystem(display->measurementSystem(text.c_str()));
        unitSetting_ = units;
        changed = true;
      }
    }
  }
  settled_ = units == unitSetting_.str();
  if (!changed) return false;
  texts_.setOptions(options);
  return true;
}

}  // namespace KsAlarm
}  // namespace kest
