// CRC-32 by slicing: table k gives the CRC contribution of a byte followed by k zero
// bytes, so sixteen bytes fold into the accumulator with sixteen independent look-ups
// per step (then eight, then byte by byte for the remainder).
#include "kest/storage/Crc32.hpp"

namespace kest {
namespace Storage {
namespace Internal {

namespace {

struct SliceTables {
  uint32_t t[16][256];
};

constexpr SliceTables makeTables() {
  SliceTables s{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    s.t[0][i] = c;
  }
  for (int k = 1; k < 16; ++k)
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t prev = s.t[k - 1][i];
      s.t[k][i] = (prev >> 8) ^ s.t[0][prev & 0xFFu];
    }
  return s;
}

constexpr SliceTables kTables = makeTables();
static_assert(kTables.t[0][1] == 0x77073096u, "standard CRC-32 table");

inline uint32_t load32le(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

const uint32_t CRC_TABLE[256] = {
#define ZR_CRC_ROW(i) kTables.t[0][i], kTables.t[0][i + 1], kTables.t[0][i + 2], kTables.t[0][i + 3], \
                      kTables.t[0][i + 4], kTables.t[0][i + 5], kTables.t[0][i + 6], kTables.t[0][i + 7]
    ZR_CRC_ROW(0),   ZR_CRC_ROW(8),   ZR_CRC_ROW(16),  ZR_CRC_ROW(24),  ZR_CRC_ROW(32),  ZR_CRC_ROW(40),
    ZR_CRC_ROW(48),  ZR_CRC_ROW(56),  ZR_CRC_ROW(64),  ZR_CRC_ROW(72),  ZR_CRC_ROW(80),  ZR_CRC_ROW(88),
    ZR_CRC_ROW(96),  ZR_CRC_ROW(104), ZR_CRC_ROW(112), ZR_CRC_ROW(120), ZR_CRC_ROW(128), ZR_CRC_ROW(136),
    ZR_CRC_ROW(144), ZR_CRC_ROW(152), ZR_CRC_ROW(160), ZR_CRC_ROW(168), ZR_CRC_ROW(176), ZR_CRC_ROW(184),
    ZR_CRC_ROW(192), ZR_CRC_ROW(200), ZR_CRC_ROW(208), ZR_CRC_ROW(216), ZR_CRC_ROW(224), ZR_CRC_ROW(232),
    ZR_CRC_ROW(240), ZR_CRC_ROW(248)
#undef ZR_CRC_ROW
};

void Crc32::calcData(const void* data, unsigned long length) {
  if (!data || length == 0) return;
  const auto* p = static_cast<const unsigned char*>(data);
  uint32_t crc = accumulator_;
  const auto& t = kTables.t;
  while (length >= 16) {
    const uint32_t a = load32le(p) ^ crc;
    const uint32_t b = load32le(p + 4);
    const uint32_t c = load32le(p + 8);
    const uint32_t d = load32le(p + 12);
    crc = t[15][a & 0xFFu] ^ t[14][(a >> 8) & 0xFFu] ^ t[13][(a >> 16) & 0xFFu] ^ t[12][a >> 24] ^
          t[11][b & 0xFFu] ^ t[10][(b >> 8) & 0xFFu] ^ t[9][(b >> 16) & 0xFFu] ^ t[8][b >> 24] ^
          t[7][c & 0xFFu] ^ t[6][(c >> 8) & 0xFFu] ^ t[5][(c >> 16) & 0xFFu] ^ t[4][c >> 24] ^
          t[3][d & 0xFFu] ^ t[2][(d >> 8) & 0xFFu] ^ t[1][(d >> 16) & 0xFFu] ^ t[0][d >> 24];
    p += 16;
    length -= 16;
  }
  if (length >= 8) {
    const uint32_t lo = load32le(p) ^ crc;
    const uint32_t hi = load32le(p + 4);
    crc = t[7][lo & 0xFFu] ^ t[6][(lo >> 8) & 0xFFu] ^ t[5][(lo >> 16) & 0xFFu] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFFu] ^ t[2][(hi >> 8) & 0xFFu] ^ t[1][(hi >> 16) & 0xFFu] ^ t[0][hi >> 24];
    p += 8;
    length -= 8;
  }
  while (length--) crc = t[0][(crc ^ *p++) & 0xFFu] ^ (crc >> 8);
  accumulator_ = crc;
}

}  // namespace Internal
}  // namespace Storage
}  // namespace kest
