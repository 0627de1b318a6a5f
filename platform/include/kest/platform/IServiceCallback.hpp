// Callbacks of the service model: a registry's listener and the communication
// service's watch and track reports (onService), and the weak reference that the
// communication service assigns a watched service to.
#pragma once
#include "kest/platform/IAbstractService.hpp"

namespace kest {

class IServiceCallback {
 public:
  virtual ~IServiceCallback() {}
  virtual void onService(KV::IAbstractService* service) = 0;
};

class IServiceRef : public IServiceCallback {
 public:
  virtual void assign(KV::IAbstractService* service) = 0;
};

}  // namespace kest
