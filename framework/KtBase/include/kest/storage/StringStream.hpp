// String streams of the storage layer: OutStreamString collects what is written into a
// string whose room is reserved once, at construction; InStreamString hands out a
// string (not owned) as one block.
#pragma once
#include <string>
#include "kest/storage/Stream.hpp"

namespace kest {
namespace Storage {

class OutStreamString : public IOutStream {
 public:
  explicit OutStreamString(unsigned long capacity) { text_.reserve(capacity); }
  void write(const void* data, unsigned long length) override;
  void flush() override {}
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

class InStreamString : public IInStream {
 public:
  explicit InStreamString(const std::string& text) : text_(text) {}
  // The first read hands out the whole string (even an empty one) and answers false;
  // every later one a null block and true.
  bool read(const void** data, unsigned long* length) override;

 private:
  const std::string& text_;
  bool handedOut_ = false;
};

}  // namespace Storage
}  // namespace kest
