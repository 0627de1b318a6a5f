// The two small stream interfaces through which the alarm history reads and writes its
// sectors: an output stream takes blocks of bytes, an input stream hands out its blocks
// by pointer and length without copying.
#pragma once

namespace kest {
namespace Storage {

class IOutStream {
 public:
  virtual ~IOutStream() = default;
  virtual void write(const void* data, unsigned long length) = 0;
  virtual void flush() = 0;
};

class IInStream {
 public:
  virtual ~IInStream() = default;
  // Hands out the next block; returns true when the stream is exhausted (then *data is
  // null and *length 0), false when a block was handed out.
  virtual bool read(const void** data, unsigned long* length) = 0;
};

}  // namespace Storage
}  // namespace kest
