// The first service level above the counted object: classification, instance name
// and the interface test by identifier, through which every typed cast goes.
#pragma once
#include "kest/platform/IObject.hpp"
#include "kest/platform/IfIdentifier.hpp"

namespace KV {

class IAbstractService : public Tavik::IObject {
 public:
  virtual uint32_t getClassification() const = 0;
  virtual const char* getInstanceName() const = 0;
  virtual bool hasInterface(const IfIdentifierType& id) const = 0;
};

}  // namespace KV
