// Service interfaces: every object registered in a registry is a kest::IService;
// components mark an occupied registry with an IComponentService, a loaded library is
// represented by its ILibraryService.
//
// remove(): a service whose count is above 0 answers that count and stays; otherwise
// it is destroyed (registries and owners call remove when they let a service go).
#pragma once
#include "kest/platform/IAbstractService.hpp"
#include "kest/platform/Pointer.hpp"

namespace kest {

class IDataWriter;
class IRegistry;

class IService : public KV::IAbstractService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x3875EB8Cu};
  virtual void dumpInfo(IDataWriter& writer) = 0;
  virtual int32_t remove() = 0;
  virtual void onRegistration(const Tavik::Pointer<IRegistry>& registry) = 0;
  virtual void onUnregistration(const Tavik::Pointer<IRegistry>& registry) = 0;
};

class IComponentService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x871288B9u};
  virtual bool isActive() = 0;
};

class ILibraryService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xB90F1381u};
  virtual void gcovFlush() = 0;
};

}  // namespace kest
