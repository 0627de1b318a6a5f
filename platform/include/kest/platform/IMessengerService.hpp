// A messaging service outside the component libraries (for example one that forwards
// texts to operators), found by its interface identifier when it is reported at a
// component's registry. Only its identifier is declared here; its operations are
// declared after the IService ones with their first caller.
#pragma once
#include "kest/platform/IService.hpp"

namespace kest {

class IMessengerService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x3C1336FAu};
};

}  // namespace kest
