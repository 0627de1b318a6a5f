// The builder service "kest.Builder": a library asks it to build the configuration of
// a given type from a configuration path at load (the user-management library asks for
// "kswarden" from "Application/kest/Config"). Slot order: the IService operations,
// then build. The simulation records each request and answers 0 (fault
// "builder.build": refused).
#pragma once
#include <cstdint>
#include "kest/platform/IService.hpp"

namespace kest {

class IBuilderService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x5B0D3A47u};

  // The request's four words (type, path, two words) and two further arguments.
  virtual int32_t build(const char* type, const char* path, uint32_t word2, uint32_t word3, uint32_t arg5,
                        uint32_t arg6) = 0;
};

}  // namespace kest
