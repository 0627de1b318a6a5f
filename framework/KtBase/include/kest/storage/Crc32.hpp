// CRC-32 (reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF, final inversion:
// the CRC of IEEE 802.3 and zlib). The alarm history protects its sector headers and
// its master record with it; the CRC stream filters feed it. The accumulator is fed in
// steps of 64 bytes by carry-less multiplication where the processor has it, else in
// steps of sixteen and eight bytes (slicing tables), with the byte-wise table for the
// remainder; the result is exactly that of the byte-wise algorithm. Check value of "123456789": 0xCBF43926.
#pragma once
#include <cstdint>

namespace kest {
namespace Storage {
namespace Internal {

// The standard byte-wise table; entry 1 is 0x77073096.
extern const uint32_t CRC_TABLE[256];

// Whether runs of 64 bytes use carry-less multiplication (true when the processor has
// it). Tests and benchmarks switch it off to exercise the table path; returns the old
// setting. Not meant for concurrent use with running CRCs.
bool crc32UseCarrylessMultiply(bool on);

class Crc32 {
 public:
  Crc32() = default;
  // Feeds `length` bytes in order; a null pointer or a length of 0 changes nothing.
  void calcData(const void* data, unsigned long length);
  // The accumulator with all bits inverted; the accumulator is kept, more data may follow.
  uint32_t checksum() const { return ~accumulator_; }

 private:
  uint32_t accumulator_ = 0xFFFFFFFFu;
};
static_assert(sizeof(Crc32) == 4, "one 32-bit accumulator");

}  // namespace Internal
}  // namespace Storage
}  // namespace kest
