// The three areas a history's circular storage can lie in: RAM (lost at a restart),
// the payload of one data object, and the payload of one data object written through
// a buffer object. The buffer object's payload starts with the buffer info {first
// buffered area offset, buffered count} and holds consecutive writes until they no
// longer continue or fit; then they go to the object in one write. The buffered bytes
// are copied before the info that makes them valid is stored, so bytes cut off by a
// power loss are never taken for buffered data; they stay in the buffer over a
// restart and are read from there.
#pragma once
#include <cstdint>
#include <memory>
#include "history/DataObject.hpp"
#include "history/RandomAccessArea.hpp"

namespace kest {
namespace KsAlarm {

class InMemoryArea final : public IRandomAccessArea {
 public:
  // Zero-filled; an area the heap cannot supply has size 0.
  explicit InMemoryArea(uint32_t size);
  uint32_t size() const override { return size_; }
  Status write(const void* bytes, uint32_t length, uint32_t offset) override;
  Status read(void* destination, uint32_t length, uint32_t offset) override;
  uint8_t* data() { return bytes_.get(); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  uint32_t size_;
};

class DataObjectMemoryArea final : public IRandomAccessArea {
 public:
  DataObjectMemoryArea(const DataObject& object, uint32_t headerSize);
  uint32_t size() const override { return payloadSize_; }
  Status write(const void* bytes, uint32_t length, uint32_t offset) override;
  Status read(void* destination, uint32_t length, uint32_t offset) override;

 private:
  DataObject object_;
  uint32_t payloadSize_;
  uint32_t headerSize_;
};

class BufferedObjectMemoryArea final : public IRandomAccessArea {
 public:
  static constexpr uint32_t INFO_SIZE = 8;

  BufferedObjectMemoryArea(const DataObject& object, const DataObject& buffer, uint32_t headerSize);
  uint32_t size() const override { return payloadSize_; }
  Status write(const void* bytes, uint32_t length, uint32_t offset) override;
  Status read(void* destination, uint32_t length, uint32_t offset) override;

  uint32_t bufferedOffset() const { return first_; }
  uint32_t bufferedCount() const { return count_; }
  uint32_t bufferCapacity() const { return capacity_; }

 private:
  Status storeInfo_();

  DataObject object_;
  DataObject buffer_;
  DataObjectAccess bufferAccess_;
  uint32_t payloadSize_;
  uint32_t headerSize_;
  uint8_t* buffered_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t first_ = 0;
  uint32_t count_ = 0;
  Status status_ = 0;
};

}  // namespace KsAlarm
}  // namespace kest
