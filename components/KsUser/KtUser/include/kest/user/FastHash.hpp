// The incremental 32-bit hash (MurmurHash3, x86 32-bit variant) of the user export's
// check values: bytes may be fed in pieces, and feeding them in several calls gives
// the result of feeding their concatenation at once.
#pragma once
#include <cstdint>

namespace KV {
namespace util {

class FastHash32 {
 public:
  explicit FastHash32(uint32_t seed = 0) : hash_(seed) {}

  void hash(const void* data, uint32_t size);
  // The finalised hash of everything fed so far; feeding may go on.
  uint32_t result() const;

 private:
  uint32_t hash_;
  uint32_t total_ = 0;
  uint32_t tail_ = 0;  // up to 3 bytes not yet mixed, low byte first
};

struct FastHash {
  // The text's bytes without the terminator; one zero byte for a null or empty text.
  static void addString(FastHash32& h, const char* text);
};

}  // namespace util
}  // namespace KV
