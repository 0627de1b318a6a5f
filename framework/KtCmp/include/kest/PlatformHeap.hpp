// Objects of the component framework that live on the module's heap: adapters and the
// jobs that blocks post. Their allocation goes through the module's allocation
// functions (the platform heap), so it is counted like every allocation on the
// controller, and a refused allocation makes the new-expression yield null instead
// of throwing (the framework reports a status, it does not throw).
#pragma once
#include <cstddef>
#include "kest/Memory.hpp"

namespace kest {
namespace Internal {

struct PlatformHeapObject {
  static void* operator new(std::size_t size) noexcept { return kest_malloc(size); }
  static void operator delete(void* p) noexcept { kest_free(p); }
};

}  // namespace Internal
}  // namespace kest
