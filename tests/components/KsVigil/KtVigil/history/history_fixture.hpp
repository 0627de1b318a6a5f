// What the history tests share: a RAM area whose writes can be made to fail from the
// n-th on, hex text of byte ranges, an output stream that collects bytes, change
// records built in one line, and an observer that keeps what it is told.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "history/RandomAccessArea.hpp"
#include "history/SerializedChange.hpp"
#include "kest/storage/MemoryStream.hpp"

namespace historytest {

using namespace kest::KsAlarm;

inline std::string hex(const uint8_t* p, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i == 0 ? "%02X" : " %02X", p[i]);
    s += b;
  }
  return s;
}
inline std::string hex(const std::vector<uint8_t>& v) { return hex(v.data(), v.size()); }

class BytesOut final : public kest::Storage::IOutStream {
 public:
  void write(const void* data, unsigned long length) override {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + length);
  }
  void flush() override {}
  std::vector<uint8_t> bytes;
};

// Hands out its bytes in blocks of `block` bytes, so values straddle blocks.
class ChoppedIn final : public kest::Storage::IInStream {
 public:
  ChoppedIn(const std::vector<uint8_t>& bytes, size_t block) : bytes_(bytes), block_(block) {}
  bool read(const void** data, unsigned long* length) override {
    if (at_ >= bytes_.size()) { *data = nullptr; *length = 0; return true; }
    const size_t n = std::min(block_, bytes_.size() - at_);
    *data = bytes_.data() + at_;
    *length = static_cast<unsigned long>(n);
    at_ += n;
    return false;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t block_;
  size_t at_ = 0;
};

// A RAM area whose writes fail from the `failFrom`-th on (1 the next; 0 never).
class FaultyArea final : public IRandomAccessArea {
 public:
  explicit FaultyArea(uint32_t size) : bytes(size, 0) {}
  uint32_t size() const override { return static_cast<uint32_t>(bytes.size()); }
  kest::Status write(const void* p, uint32_t n, uint32_t offset) override {
    ++writes;
    if (failFrom != 0 && writes >= failFrom) return failure;
    std::memcpy(bytes.data() + offset, p, n);
    return 0;
  }
  kest::Status read(void* p, uint32_t n, uint32_t offset) override {
    std::memcpy(p, bytes.data() + offset, n);
    return 0;
  }
  void failAfter(uint32_t n) { failFrom = writes + n + 1; }
  std::vector<uint8_t> bytes;
  uint32_t writes = 0;
  uint32_t failFrom = 0;
  kest::Status failure = kest::statusWord(0xC0005099u);
};

inline SerializedChange change(const std::string& name, uint32_t kind, int64_t time = 0) {
  SerializedChange c;
  c.name = name;
  c.kind = kind;
  c.time = time;
  return c;
}

}  // namespace historytest
