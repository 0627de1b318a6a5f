// The byte area under a circular storage: RAM, or the payload of a data object written
// directly or through a buffer object (history/MemoryAreas.hpp). The storage reaches
// it only in whole sectors at sector offsets, never beyond size().
#pragma once
#include <cstdint>
#include "kest/Status.hpp"

namespace kest {
namespace KsAlarm {

class IRandomAccessArea {
 public:
  virtual ~IRandomAccessArea() = default;
  virtual uint32_t size() const = 0;
  virtual Status write(const void* bytes, uint32_t length, uint32_t offset) = 0;
  virtual Status read(void* destination, uint32_t length, uint32_t offset) = 0;
};

}  // namespace KsAlarm
}  // namespace kest
