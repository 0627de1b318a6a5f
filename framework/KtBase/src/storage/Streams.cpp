// Memory streams and the CRC-32 stream filters.
#include <cstring>
#include "kest/storage/Crc32Stream.hpp"
#include "kest/storage/MemoryStream.hpp"

namespace kest {
namespace Storage {

// Moves bytes between memory and streams, with CRC-32 filters that can sit in between. The memory
// writer fills a fixed buffer and counts what does not fit; the memory reader hands out its whole
// range once, without a copy, so that memory must outlive the use of the pointer. The CRC filters
// update crc_ from each block and pass it on unchanged.
OutStreamMemory::OutStreamMemory(void* buffer, unsigned long capacity)
    : buffer_(static_cast<unsigned char*>(buffer)), capacity_(buffer ? capacity : 0) {}

void OutStreamMemory::write(const void* data, unsigned long length) {
  if (!data || length == 0) return;
  // With capacity 10 and 8 written, 5 more bytes give 2 copied and 3 added to overflow_. A null
  // buffer has capacity 0, so memcpy is not reached.
  const unsigned long room = capacity_ - written_;
  const unsigned long copied = length < room ? length : room;
  if (copied) std::memcpy(buffer_ + written_, data, copied);
  written_ += copied;
  overflow_ += length - copied;
}

InStreamMemory::InStreamMemory(const void* data, unsigned long length) : data_(data), length_(length) {}

bool InStreamMemory::read(const void** data, unsigned long* length) {
  if (consumed_) {
    if (data) *data = nullptr;
    if (length) *length = 0;
    return true;
  }
  consumed_ = true;
  if (data) *data = data_;
  if (length) *length = length_;
  return false;
}

void OutStreamCrc32::write(const void* data, unsigned long length) {
  crc_.calcData(data, length);
  if (next_) next_->write(data, length);
}

void OutStreamCrc32::flush() {
  if (next_) next_->flush();
}

bool InStreamCrc32::read(const void** data, unsigned long* length) {
  const void* block = nullptr;
  unsigned long size = 0;
  const bool exhausted = source_.read(&block, &size);
  crc_.calcData(block, size);
  if (data) *data = block;
  if (length) *length = size;
  return exhausted;
}

}  // namespace Storage
}  // namespace kest
