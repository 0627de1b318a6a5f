// The hexadecimal text filters and the string streams.
#include <algorithm>
#include <cstring>
#include "kest/storage/HexStream.hpp"
#include "kest/storage/StringStream.hpp"

namespace kest {
namespace Storage {

namespace {
// Values of the codes 32 to 127: digits, A-F/a-f 10 to 15, G/g 16, all else 0.
constexpr uint8_t kHexValue[96] = {
    0, 0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0,   // ' ' .. '/'
    0, 1,  2,  3,  4,  5,  6,  7, 8, 9, 0, 0, 0, 0, 0, 0,   // '0' .. '?'
    0, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0, 0, 0, 0, 0,  // '@' .. 'O'
    0, 0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0,   // 'P' .. '_'
    0, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0, 0, 0, 0, 0,  // '`' .. 'o'
    0, 0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0,   // 'p' .. DEL
};
}  // namespace

// The mask lets a caller pass a whole byte to get its low digit.
char getHexChar(unsigned value) { return "0123456789abcdef"[value & 0x0Fu]; }

// A character that is no hex digit gives a number too, mostly 0, so bad input is not reported. The
// cast to unsigned char keeps codes above 127 from turning negative.
uint8_t hexValue(char c) {
  unsigned u = static_cast<unsigned char>(c);
  return u >= 32 && u < 128 ? kHexValue[u - 32] : 0;
}

// ---- OutStreamHex ----

void OutStreamHex::write(const void* data, unsigned long length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (p == nullptr) return;
  while (length > 0) {
    // Room is counted in whole bytes of two digits each. text_ must have an even size: otherwise
    // count_ could never reach it and the loop would stop advancing.
    unsigned long room = (sizeof text_ - count_) / 2;
    unsigned long n = std::min(room, length);
    for (unsigned long i = 0; i < n; ++i) {
      // The high digit goes first: 0xA7 becomes "a7".
      text_[count_++] = getHexChar(p[i] >> 4);
      text_[count_++] = getHexChar(p[i]);
    }
    p += n;
    length -= n;
    if (count_ == sizeof text_) {
      target_.write(text_, sizeof text_);
      count_ = 0;
    }
  }
}

void OutStreamHex::flush() {
  // Text shorter than the buffer reaches the target only here, so a writer must flush after its
  // last write.
  target_.write(text_, count_);
  count_ = 0;
  target_.flush();
}

// ---- InStreamHex ----

void InStreamHex::decode_() {
  if (count_ == sizeof bytes_ || block_ == nullptr) return;
  // A first digit left over from the previous block is paired before anything else. Blocks "4" and
  // "1f" give 4 * 16 + 1 = 0x41, and the 'f' then waits in pending_.
  if (pending_ >= 0 && consumed_ < size_) {
    bytes_[count_++] = static_cast<uint8_t>(hexValue(static_cast<char>(pending_)) * 16 + hexValue(block_[consumed_++]));
    pending_ = -1;
  }
  while (count_ < sizeof bytes_ && size_ - consumed_ >= 2) {
    bytes_[count_++] = static_cast<uint8_t>(hexValue(block_[consumed_]) * 16 + hexValue(block_[consumed_ + 1]));
    consumed_ += 2;
  }
  // The lone digit is taken only while the buffer has room. Otherwise it stays in the block, and
  // read() sees from consumed_ < size_ that the block is not finished.
  if (count_ < sizeof bytes_ && size_ - consumed_ == 1) pending_ = static_cast<unsigned char>(block_[consumed_++]);
}

bool InStreamHex::read(const void** data, unsigned long* length) {
  bool handOut = false;
  if (block_ != nullptr && consumed_ < size_) {
    decode_();
    handOut = consumed_ < size_;  // the buffer is full
  }
  // The next blocks of the source, until one gives a byte: an empty block or a lone
  // first digit does not end the stream.
  while (!handOut && count_ == 0) {
    const void* next = nullptr;
    unsigned long size = 0;
    if (source_.read(&next, &size)) {
      block_ = nullptr;
      size_ = consumed_ = 0;
      break;
    }
    block_ = static_cast<const char*>(next);
    // A null block counts as empty whatever its size, so decode_ never follows a null pointer.
    size_ = next != nullptr ? size : 0;
    consumed_ = 0;
    decode_();
  }
  if (count_ > 0) {
    // The caller gets a pointer into bytes_, which the next read overwrites; resetting count_ only
    // marks the buffer as free.
    if (data) *data = bytes_;
    if (length) *length = count_;
    count_ = 0;
    return false;
  }
  if (data) *data = nullptr;
  if (length) *length = 0;
  return true;
}

// ---- string streams ----

void OutStreamString::write(const void* data, unsigned long length) {
  // The explicit length keeps zero bytes inside the text.
  if (data != nullptr && length > 0) text_.append(static_cast<const char*>(data), length);
}

bool InStreamString::read(const void** data, unsigned long* length) {
  if (handedOut_) {
    if (data) *data = nullptr;
    if (length) *length = 0;
    return true;
  }
  // The whole string goes out in one piece, and an empty one still gives one successful read of
  // length 0. The pointer refers to text_, so text_ must not change while it is in use.
  handedOut_ = true;
  if (data) *data = text_.data();
  if (length) *length = text_.size();
  return false;
}

}  // namespace Storage
}  // namespace kest
