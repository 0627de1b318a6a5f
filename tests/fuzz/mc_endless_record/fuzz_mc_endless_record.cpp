// Fuzzes the check and repair of an endless-position record: the first byte chooses the
// axis's 40-byte record or an external encoder's 64-byte record, the rest fills it (in a
// block of exactly its size). Afterwards, by a bitwise CRC-32 of its own: when copy A was
// sealed both copies are A; else when B was sealed both are B; else nothing changed and
// the record counts as invalid. Then the record sealed anew passes the check unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include "mc_crc.h"

namespace {
uint32_t crc_bitwise(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}
bool sealed(const uint8_t* copy, size_t size) {
  uint32_t crc;
  std::memcpy(&crc, copy + size - 4, 4);
  return crc_bitwise(copy, size - 4) == crc;
}
void fail() { __builtin_trap(); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  if (n < 1) return 0;
  const bool ext = in[0] & 1u;
  const size_t copy = ext ? sizeof(MC_EXT_ENDLESS_COPY) : sizeof(MC_ENDLESS_COPY);
  std::unique_ptr<uint8_t[]> rec(new uint8_t[2 * copy]());
  std::memcpy(rec.get(), in + 1, n - 1 < 2 * copy ? n - 1 : 2 * copy);
  std::unique_ptr<uint8_t[]> before(new uint8_t[2 * copy]);
  std::memcpy(before.get(), rec.get(), 2 * copy);
  const bool a_ok = sealed(before.get(), copy), b_ok = sealed(before.get() + copy, copy);
  int valid;
  MC_EXT_ENC holder{};
  if (ext) {
    holder.pRecord = reinterpret_cast<MC_EXT_ENDLESS_COPY*>(rec.get());
    ValidateChecksumEndlessPosExtEnc(&holder);
    valid = holder.valid;
  } else {
    valid = ValidateChecksumEndlessPos(reinterpret_cast<MC_ENDLESS_COPY*>(rec.get()));
  }
  if (valid != (a_ok || b_ok)) fail();
  const uint8_t* good = a_ok ? before.get() : b_ok ? before.get() + copy : nullptr;
  if (good) {
    if (std::memcmp(rec.get(), good, copy) != 0 || std::memcmp(rec.get() + copy, good, copy) != 0) fail();
  } else if (std::memcmp(rec.get(), before.get(), 2 * copy) != 0) {
    fail();
  }
  // sealed anew, the record passes unchanged
  if (ext) {
    CalculateChecksumEndlessPosExtEnc(&holder);
    std::memcpy(before.get(), rec.get(), 2 * copy);
    ValidateChecksumEndlessPosExtEnc(&holder);
    if (!holder.valid) fail();
  } else {
    CalculateChecksumEndlessPos(reinterpret_cast<MC_ENDLESS_COPY*>(rec.get()));
    std::memcpy(before.get(), rec.get(), 2 * copy);
    if (!ValidateChecksumEndlessPos(reinterpret_cast<MC_ENDLESS_COPY*>(rec.get()))) fail();
  }
  if (std::memcmp(rec.get(), before.get(), 2 * copy) != 0 || !sealed(rec.get(), copy)) fail();
  return 0;
}
