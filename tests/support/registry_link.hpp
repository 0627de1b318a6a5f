// The link an application block holds to a registry, built as the link blocks build it:
// the registry's address and that address XOR the link integrity constant. For test
// programs and benchmarks that see the framework's link record (kest/KsComIdentType.h).
#pragma once
#include <cstdint>
#include "kest/platform/IRegistry.hpp"
#include "kest/KsComIdentType.h"

namespace zrtest {

// An address as a 32-bit word (the controller's addresses are 32 bits).
inline uint32_t wordOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

inline KsComIdentType linkTo(const kest::IRegistry* registry) {
  const uint32_t word = wordOf(registry);
  return KsComIdentType{{word, word ^ kest::IRegistry::kLinkIntegrity}};
}

}  // namespace zrtest
