// MurmurHash3 (x86, 32-bit) fed in pieces: a pending tail of up to 3 bytes is completed
// and mixed first, whole 4-byte blocks are mixed, the rest waits as the new tail.
#include "kest/user/FastHash.hpp"
#include <cstring>

namespace KV {
namespace util {

namespace {
constexpr uint32_t c1 = 0xcc9e2d51u, c2 = 0x1b873593u;
inline uint32_t rotl(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }
inline uint32_t scramble(uint32_t k) {
  k *= c1;
  k = rotl(k, 15);
  return k * c2;
}
inline uint32_t mix(uint32_t h, uint32_t k) {
  h ^= scramble(k);
  h = rotl(h, 13);
  return h * 5 + 0xe6546b64u;
}
}  // namespace

void FastHash32::hash(const void* data, uint32_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  uint32_t pending = total_ & 3u;
  total_ += size;
  while (pending != 0 && size > 0) {
    tail_ |= static_cast<uint32_t>(*p++) << (8 * pending);
    --size;
    if (++pending == 4) {
      hash_ = mix(hash_, tail_);
      tail_ = 0;
      pending = 0;
    }
  }
  while (size >= 4) {
    uint32_t k = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    hash_ = mix(hash_, k);
    p += 4;
    size -= 4;
  }
  for (uint32_t i = 0; i < size; ++i) tail_ |= static_cast<uint32_t>(p[i]) << (8 * i);
}

uint32_t FastHash32::result() const {
  uint32_t h = hash_;
  if ((total_ & 3u) != 0) h ^= scramble(tail_);
  h ^= total_;
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

void FastHash::addString(FastHash32& h, const char* text) {
  if (text == nullptr || text[0] == '\0') {
    const unsigned char zero = 0;
    h.hash(&zero, 1);
    return;
  }
  h.hash(text, static_cast<uint32_t>(std::strlen(text)));
}

}  // namespace util
}  // namespace KV
