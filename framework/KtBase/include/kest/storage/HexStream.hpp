// Hexadecimal text filters of the storage streams: OutStreamHex writes every byte as
// two lower-case hex digits to a target stream, InStreamHex reads hex text from a
// source stream and hands out the bytes. A pair split between two source blocks gives
// the byte of the unsplit pair. Reading does not validate: digits 0-9, A-F and a-f give
// their values, G and g give 16, every other character 0. Fixed buffers (32 digits out,
// 16 bytes in), no allocation.
#pragma once
#include <cstdint>
#include "kest/storage/Stream.hpp"

namespace kest {
namespace Storage {

// The lower-case digit of a value 0 to 15.
char getHexChar(unsigned value);
// The value of a hex digit as InStreamHex reads it.
uint8_t hexValue(char c);

class OutStreamHex : public IOutStream {
 public:
  explicit OutStreamHex(IOutStream& target) : target_(target) {}
  ~OutStreamHex() override { flush(); }
  OutStreamHex(const OutStreamHex&) = delete;
  OutStreamHex& operator=(const OutStreamHex&) = delete;
  // Encodes the bytes; every full buffer goes to the target as one write of 32 digits.
  void write(const void* data, unsigned long length) override;
  // Writes what is buffered (a write of 0 digits when nothing is), then flushes the
  // target.
  void flush() override;

 private:
  char text_[32];
  uint32_t count_ = 0;
  IOutStream& target_;
};

class InStreamHex : public IInStream {
 public:
  explicit InStreamHex(IInStream& source) : source_(source) {}
  InStreamHex(const InStreamHex&) = delete;
  InStreamHex& operator=(const InStreamHex&) = delete;
  // Hands out up to 16 decoded bytes (false), or a null block at the end (true).
  bool read(const void** data, unsigned long* length) override;

 private:
  void decode_();
  uint8_t bytes_[16];
  int pending_ = -1;  // the first digit of a pair whose second is still to come
  const char* block_ = nullptr;
  unsigned long size_ = 0;
  unsigned long consumed_ = 0;
  uint32_t count_ = 0;
  IInStream& source_;
};

}  // namespace Storage
}  // namespace kest
