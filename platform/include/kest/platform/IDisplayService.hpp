// The display service "kest.Com.Display": the measurement system that a unit-setting
// text stands for (the unit part of a screen's language setting, for example "metric").
//
// Slot order: the IService operations, then measurementSystem.
#pragma once
#include <cstdint>
#include "kest/platform/IService.hpp"

namespace kest {

class IDisplayService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x11016B9Au};
  // The measurement-system number of the NUL-terminated unit-setting text; 0 for a
  // text the service does not know (and for null).
  virtual uint32_t measurementSystem(const char* unitSetting) = 0;
};

}  // namespace kest
