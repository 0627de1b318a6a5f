// The history's little-endian reader over an input stream's blocks.
#include "history/CodedInputStream.hpp"
#include <cstring>

namespace kest {
namespace KsAlarm {

// Skips blocks of length zero, so a true result promises at least one readable byte and callers
// may dereference next_ at once. It replaces next_ and end_, so it must run only when the current
// block is used up. Once the stream's read reports an end or failure, ended_ stays set and both
// pointers are null, so later calls return false without asking the stream again.
bool CodedInputStream::refresh_() {
  for (;;) {
    const void* data = nullptr;
    unsigned long length = 0;
    if (ended_ || stream_.read(&data, &length)) {
      ended_ = true;
      next_ = end_ = nullptr;
      return false;
    }
    if (length == 0 || data == nullptr) continue;
    next_ = static_cast<const uint8_t*>(data);
    end_ = next_ + length;
    return true;
  }
}

uint32_t CodedInputStream::readRaw(void* destination, uint32_t count) {
  auto* out = static_cast<uint8_t*>(destination);
  uint32_t done = 0;
  while (done < count) {
    // A value split over two blocks is joined here: with 4 bytes wanted and 1 left, the first pass
    // copies 1, the refresh loads the next block and the second pass copies 3.
    if (next_ == end_ && !refresh_()) break;
    const uint32_t n = std::min<uint32_t>(count - done, static_cast<uint32_t>(end_ - next_));
    std::memcpy(out + done, next_, n);
    next_ += n;
    done += n;
  }
  return done;
}

uint32_t CodedInputStream::skip(uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    if (next_ == end_ && !refresh_()) break;
    const uint32_t n = std::min<uint32_t>(count - done, static_cast<uint32_t>(end_ - next_));
    next_ += n;
    done += n;
  }
  return done;
}

void CodedInputStream::readUInt8(uint8_t& value) {
  if (next_ == end_ && !refresh_()) return;
  value = *next_++;
}

void CodedInputStream::readUInt32(uint32_t& value) {
  uint8_t b[4];
  if (end_ - next_ >= 4) {
    std::memcpy(b, next_, 4);
    next_ += 4;
  } else if (readRaw(b, 4) != 4) {
    // The bytes that were there are consumed all the same; only the target keeps its old value.
    return;
  }
  value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
          static_cast<uint32_t>(b[3]) << 24;
}

void CodedInputStream::readInt32(int32_t& value) {
  // Seeding with the current value makes a failed read write the same value back.
  uint32_t v = static_cast<uint32_t>(value);
  readUInt32(v);
  value = static_cast<int32_t>(v);
}

void CodedInputStream::readUInt64(uint64_t& value) {
  uint8_t b[8];
  if (readRaw(b, 8) != 8) return;
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
  value = v;
}

void CodedInputStream::readInt64(int64_t& value) {
  uint64_t v = static_cast<uint64_t>(value);
  readUInt64(v);
  value = static_cast<int64_t>(v);
}

void CodedInputStream::readString(std::vector<char>& text, uint32_t count) {
  if (count == 0) return;
  text.resize(count);
  // A short read cuts the text to the bytes received.
  text.resize(readRaw(text.data(), count));
}

void CodedInputStream::readString(std::string& text, uint32_t count) {
  if (count == 0) return;
  text.resize(count);
  text.resize(readRaw(&text[0], count));
}

void CodedInputStream::readZeroTerminatedString(std::string& text) {
  for (;;) {
    if (next_ == end_ && !refresh_()) return;
    const void* nul = std::memchr(next_, 0, static_cast<size_t>(end_ - next_));
    const uint8_t* stop = nul != nullptr ? static_cast<const uint8_t*>(nul) : end_;
    text.append(reinterpret_cast<const char*>(next_), static_cast<size_t>(stop - next_));
    // Stops on the NUL, so a second call would append nothing; skip(1) passes over it.
    next_ = stop;
    if (nul != nullptr) return;
  }
}

}  // namespace KsAlarm
}  // namespace kest
