// CRC-32 filters: everything written to or read through them is fed into a CRC-32.
// The output filter passes the blocks on to a next stream when there is one; the input
// filter reads from its source and returns the source's answer.
#pragma once
#include "kest/storage/Crc32.hpp"
#include "kest/storage/Stream.hpp"

namespace kest {
namespace Storage {

class OutStreamCrc32 : public IOutStream {
 public:
  explicit OutStreamCrc32(IOutStream* next) : next_(next) {}
  void write(const void* data, unsigned long length) override;
  void flush() override;
  uint32_t checksum() const { return crc_.checksum(); }
  Internal::Crc32& crc() { return crc_; }

 private:
  Internal::Crc32 crc_;
  IOutStream* next_;
};

class InStreamCrc32 : public IInStream {
 public:
  explicit InStreamCrc32(IInStream& source) : source_(source) {}
  bool read(const void** data, unsigned long* length) override;
  uint32_t checksum() const { return crc_.checksum(); }
  Internal::Crc32& crc() { return crc_; }

 private:
  Internal::Crc32 crc_;
  IInStream& source_;
};

}  // namespace Storage
}  // namespace kest
