// A messaging service outside the component libraries (for example one that forwards
// texts to operators), found by its interface identifier when it is reported at a
// component's registry. Where its texts go, and what its reference word and flag
// select, is the service's own business.
//
// Slot order: the IService operations, then send, two reserved slots, language.
#pragma once
#include <cstdint>
#include "kest/platform/IService.hpp"

namespace kest {

class IMessengerService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x3C1336FAu};

  // Sends a NUL-terminated text under a reference word with a flag; negative on failure.
  virtual int32_t send(uint32_t reference, const char* text, uint32_t flag) = 0;
  // Slots the alarm core does not call; a messenger answers them with 0.
  virtual int32_t reservedSlot2() = 0;
  virtual int32_t reservedSlot3() = 0;
  // The language of its texts, NUL-terminated.
  virtual const char* language() = 0;
};

}  // namespace kest
