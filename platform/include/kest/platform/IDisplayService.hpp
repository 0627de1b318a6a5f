// The display service "kest.Com.Display": the measurement system that a unit-setting
// text stands for. Only its identifier is declared: this platform does not offer the
// service, and its operations are declared after the IService ones with their first
// caller.
#pragma once
#include "kest/platform/IService.hpp"

namespace kest {

class IDisplayService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x11016B9Au};
};

}  // namespace kest
