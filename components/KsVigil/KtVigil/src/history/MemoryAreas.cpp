// RAM, data-object and buffered data-object areas of the history storage.
#include "history/MemoryAreas.hpp"
#include <cstring>
#include <new>

namespace kest {
namespace KsAlarm {
namespace {
// Subtracts instead of adding offset and length, whose 32-bit sum could wrap: offset 2 with length
// 0xFFFFFFFF would add up to 1 and seem to fit. The first test keeps size - offset from going
// below zero. A zero length at the very end is accepted.
bool inside(uint32_t size, uint32_t length, uint32_t offset) { return offset <= size && length <= size - offset; }
// Fixed little-endian order, whatever the processor's own: bytes 02 01 00 00 read as 258. put32
// writes the same order.
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

// Size 0 still allocates one byte, so a null pointer means only that the heap failed. The bounds
// check then refuses any non-empty access, as size_ is 0 in both cases.
InMemoryArea::InMemoryArea(uint32_t size) : bytes_(new (std::nothrow) uint8_t[size == 0 ? 1 : size]()), size_(size) {
  if (!bytes_) size_ = 0;
}

Status InMemoryArea::write(const void* bytes, uint32_t length, uint32_t offset) {
  if (!inside(size_, length, offset)) return Code::INVALID_STATE;
  std::memcpy(bytes_.get() + offset, bytes, length);
  return 0;
}

Status InMemoryArea::read(void* destination, uint32_t length, uint32_t offset) {
  if (!inside(size_, length, offset)) return Code::INVALID_STATE;
  std::memcpy(destination, bytes_.get() + offset, length);
  return 0;
}

// Area offsets count from behind the header: a 4096-byte object with a 64-byte header has a
// payload of 4032 bytes, and offset 0 is its byte 64. An object no longer than its header gets
// payload 0 instead of a wrapped difference.
DataObjectMemoryArea::DataObjectMemoryArea(const DataObject& object, uint32_t headerSize)
    : object_(object), payloadSize_(object.size() > headerSize ? object.size() - headerSize : 0),
      headerSize_(headerSize) {}

Status DataObjectMemoryArea::write(const void* bytes, uint32_t length, uint32_t offset) {
  if (!inside(payloadSize_, length, offset)) return Code::INVALID_STATE;
  return object_.write(bytes, length, headerSize_ + offset);
}

Status DataObjectMemoryArea::read(void* destination, uint32_t length, uint32_t offset) {
  if (!inside(payloadSize_, length, offset)) return Code::INVALID_STATE;
  // The access must live until the copy is done, since the memory pointer comes from it.
  DataObjectAccess access(&object_);
  if (access.status().failed()) return access.status();
  std::memcpy(destination, access.memory() + headerSize_ + offset, length);
  return 0;
}

// The buffer object stays open through bufferAccess_ for the area's whole life, because buffered_
// points into its memory. A failure here is kept in status_ and returned by each later read and
// write, while size() still reports the payload.
BufferedObjectMemoryArea::BufferedObjectMemoryArea(const DataObject& object, const DataObject& buffer,
                                                   uint32_t headerSize)
    : object_(object), buffer_(buffer), bufferAccess_(&buffer_),
      payloadSize_(object.size() > headerSize ? object.size() - headerSize : 0), headerSize_(headerSize) {
  status_ = bufferAccess_.status();
  if (status_.failed()) return;
  const uint32_t bufferPayload = buffer_.size() > headerSize ? buffer_.size() - headerSize : 0;
  if (bufferPayload < INFO_SIZE) {
    status_ = Code::INVALID_STATE;
    return;
  }
  buffered_ = bufferAccess_.memory() + headerSize + INFO_SIZE;
  // With a 64-byte header, a 1096-byte buffer object has a payload of 1032 bytes and holds 1024
  // buffered ones.
  capacity_ = bufferPayload - INFO_SIZE;
  uint8_t info[INFO_SIZE];
  status_ = buffer_.read(info, INFO_SIZE, headerSize_);
  if (status_.failed()) return;
  first_ = get32(info);
  count_ = get32(info + 4);
  // Info that cannot describe this buffer and area holds nothing.
  if (count_ > capacity_ || !inside(payloadSize_, count_, first_)) first_ = count_ = 0;
}

Status BufferedObjectMemoryArea::storeInfo_() {
  uint8_t info[INFO_SIZE];
  put32(info, first_);
  put32(info + 4, count_);
  return buffer_.write(info, INFO_SIZE, headerSize_);
}

Status BufferedObjectMemoryArea::write(const void* bytes, uint32_t length, uint32_t offset) {
  if (status_.failed()) return status_;
  if (!inside(payloadSize_, length, offset)) return Code::INVALID_STATE;
  // Flushes when the new bytes don't continue the buffered run or don't fit behind it. With first_
  // 512, count_ 512 and capacity 1024, 256 bytes at offset 1024 are appended, but at offset 0 they
  // force a flush.
  if (count_ != 0 && (offset != first_ + count_ || length > capacity_ - count_)) {
    const Status st = object_.write(buffered_, count_, headerSize_ + first_);
    if (st.failed()) return st;
    // The count is cleared only after the object has taken the bytes; a failed flush leaves them
    // buffered and readable.
    count_ = 0;
    const Status info = storeInfo_();
    if (info.failed()) return info;
  }
  // Nothing is buffered at this point: a length above the capacity also exceeds the room left, so
  // the flush above has run.
  if (length > capacity_) return object_.write(bytes, length, headerSize_ + offset);
  // The bytes first, then the info that makes them valid.
  const uint32_t first = count_ == 0 ? offset : first_;
  std::memcpy(buffered_ + (offset - first), bytes, length);
  const uint32_t before = first_, beforeCount = count_;
  first_ = first;
  count_ += length;
  const Status st = storeInfo_();
  // Going back to the old range is enough: the bytes just copied lie outside it and count as not
  // written.
  if (st.failed()) {
    first_ = before;
    count_ = beforeCount;
  }
  return st;
}

Status BufferedObjectMemoryArea::read(void* destination, uint32_t length, uint32_t offset) {
  if (status_.failed()) return status_;
  if (!inside(payloadSize_, length, offset)) return Code::INVALID_STATE;
  auto* out = static_cast<uint8_t*>(destination);
  {
    // The object may hold older bytes than the buffer, so it is read first and the buffered part
    // is laid over it.
    DataObjectAccess access(&object_);
    if (access.status().failed()) return access.status();
    std::memcpy(out, access.memory() + headerSize_ + offset, length);
  }
  // Overlap of the requested and the buffered range. With 512 bytes buffered from 512, reading 512
  // bytes at 256 gives lo 512 and hi 768: 256 bytes go from the buffer's start to out + 256.
  // Ranges that don't meet give lo >= hi.
  const uint32_t lo = offset > first_ ? offset : first_;
  const uint32_t hi = offset + length < first_ + count_ ? offset + length : first_ + count_;
  if (count_ != 0 && lo < hi) std::memcpy(out + (lo - offset), buffered_ + (lo - first_), hi - lo);
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
