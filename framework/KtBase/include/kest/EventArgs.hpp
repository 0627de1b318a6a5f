// What code that logs on behalf of registries shares: sending an event with up to two
// text arguments, and a registry's instance name as an argument (the component
// framework's activation and configuration jobs, and the component libraries).
#pragma once
#include "kest/platform/IRegistry.hpp"
#include "kest/Log.hpp"

namespace kest {
namespace Internal {

// Attaches the non-null arguments in order and sends; an empty event does nothing.
inline void sendWith(const Log::EventRef& ev, const char* arg1 = nullptr, const char* arg2 = nullptr) {
  if (!ev) return;
  if (arg1 != nullptr) ev->attach(arg1);
  if (arg2 != nullptr) ev->attach(arg2);
  ev.send();
}

// The registry's instance name; "" without a registry or a name.
inline const char* nameOf(IRegistry* registry) {
  const char* n = registry ? registry->getInstanceName() : nullptr;
  return n ? n : "";
}

}  // namespace Internal
}  // namespace kest
