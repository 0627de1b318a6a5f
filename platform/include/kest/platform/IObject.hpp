// The reference-counting root of every object that passes between components and
// the platform's communication service. Counts are signed 32-bit words; what happens
// when a count reaches 0 is the implementing class's business (services are never
// destroyed by release, see IService::remove).
#pragma once
#include <cstdint>

namespace Tavik {

class IObject {
 public:
  virtual int32_t acquire() = 0;  // returns the new count
  virtual int32_t release() = 0;  // returns the new count
  virtual ~IObject() {}
};

}  // namespace Tavik
