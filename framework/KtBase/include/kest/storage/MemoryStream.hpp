// Memory-backed streams: an output stream into a fixed buffer that counts what did not
// fit, and an input stream that hands out one block once.
#pragma once
#include "kest/storage/Stream.hpp"

namespace kest {
namespace Storage {

class OutStreamMemory : public IOutStream {
 public:
  OutStreamMemory(void* buffer, unsigned long capacity);
  // Copies what still fits; the rest is added to the overflow count.
  void write(const void* data, unsigned long length) override;
  void flush() override {}
  void reset() { written_ = 0; overflow_ = 0; }

  unsigned long written() const { return written_; }
  unsigned long overflow() const { return overflow_; }
  unsigned long capacity() const { return capacity_; }
  void* buffer() const { return buffer_; }

 private:
  unsigned char* buffer_;
  unsigned long capacity_;
  unsigned long written_ = 0;
  unsigned long overflow_ = 0;
};

class InStreamMemory : public IInStream {
 public:
  InStreamMemory(const void* data, unsigned long length);
  // The first read hands out the whole block and returns false; later ones return true.
  bool read(const void** data, unsigned long* length) override;
  // Makes the block available again.
  void reset() { consumed_ = false; }

 private:
  const void* data_;
  unsigned long length_;
  bool consumed_ = false;
};

}  // namespace Storage
}  // namespace kest
