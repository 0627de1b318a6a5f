// The little-endian reader of every stored layout of the alarm history: change
// records, the storage's master record and sector headers, and the data objects'
// headers. It reads through an input stream's blocks without copying them, so a value
// may straddle two blocks; at the end of the stream reads stop and leave their target
// as far as it was filled.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "kest/storage/Stream.hpp"

namespace kest {
namespace KsAlarm {

class CodedInputStream {
 public:
  explicit CodedInputStream(Storage::IInStream& stream) : stream_(stream) {}

  // Copies up to `count` bytes; returns how many were there.
  uint32_t readRaw(void* destination, uint32_t count);
  // Passes over up to `count` bytes; returns how many were there.
  uint32_t skip(uint32_t count);
  void readUInt8(uint8_t& value);
  void readInt32(int32_t& value);
  void readUInt32(uint32_t& value);
  void readInt64(int64_t& value);
  void readUInt64(uint64_t& value);
  // `count` bytes replace the text; 0 leaves it untouched.
  void readString(std::vector<char>& text, uint32_t count);
  void readString(std::string& text, uint32_t count);
  // Appends the bytes up to the first NUL (not consumed) or the end of the stream.
  void readZeroTerminatedString(std::string& text);
  template <class T>
  void readUInt32As(T& value) {
    uint32_t v = 0;
    readUInt32(v);
    value = static_cast<T>(v);
  }
  bool atEnd() const { return ended_ && next_ == end_; }

  // Fetches the next block when the current one is used up; false at the end.
  bool refresh_();

 private:
  Storage::IInStream& stream_;
  bool ended_ = false;
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
};

}  // namespace KsAlarm
}  // namespace kest
