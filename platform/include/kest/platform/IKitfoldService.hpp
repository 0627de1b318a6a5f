// The package-version service "kest.Kitfold": libraries report their package version
// at load and their unloading. Slot order: the IService operations, then
// versionEvent, registerLibrary, libraryUnloaded (fault "kitfold.registerLibrary"; each
// answers ZR_COM_ERR_REFUSED when the host has no memory left to take the call).
#pragma once
#include "kest/platform/IService.hpp"

namespace kest {

class IKitfoldService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x77E7B3BDu};

  virtual int32_t versionEvent(const char* package, const char* version, uint32_t eventId,
                               const char* origin) = 0;
  virtual int32_t registerLibrary(const char* package, const char* library, const char* version) = 0;
  virtual int32_t libraryUnloaded(const char* library) = 0;
};

// The earlier interface of the same service; the service answers for both.
class IKitfoldServiceV1 : public IKitfoldService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x77E7B3BCu};
};

}  // namespace kest
