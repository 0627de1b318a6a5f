// The web server "kest.Server": the view methods of a registry. Only the identifiers are
// declared: this platform does not offer the server, and its operations are declared
// after the IService ones with their first caller. A server answers for both forms.
#pragma once
#include "kest/platform/IService.hpp"

namespace kest {

class IViewService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x472FA4C2u};
};

// The earlier interface of the same service.
class IViewServiceV1 : public IViewService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x472FA4C1u};
};

}  // namespace kest
