// CRC-32 by slicing: table k gives the CRC contribution of a byte followed by k zero
// bytes, so sixteen bytes fold into the accumulator with sixteen independent look-ups
// per step (then eight, then byte by byte for the remainder).
//
// On processors with carry-less multiplication (checked once at run time) runs of 64
// bytes and more are folded 64 bytes per step instead: four 128-bit lanes are each
// multiplied by x^(512) and x^(576) mod P and added to the next data, then folded into
// one lane, reduced to 64 and to 32 bits (Barrett) in the bit-reflected domain. The
// tables handle what is left; both paths give the same CRC. Other processors (the ARM
// target) use the tables only.
#include "kest/storage/Crc32.hpp"
#if defined(__i386__) || defined(__x86_64__)
#define ZR_CRC_CLMUL 1
#include <immintrin.h>
#else
#define ZR_CRC_CLMUL 0
#endif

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

#if ZR_CRC_CLMUL
// Folding constants of the reflected polynomial: x^(4*128+64), x^(4*128) (four lanes),
// x^(128+64), x^128 (one lane), x^64 (to 64 bits), and the Barrett constants
// floor(x^64 / P) and P itself.
alignas(16) const uint64_t kFold4[2] = {0x0154442bd4ull, 0x01c6e41596ull};
alignas(16) const uint64_t kFold1[2] = {0x01751997d0ull, 0x00ccaa009eull};
alignas(16) const uint64_t kFold64[2] = {0x0163cd6124ull, 0};
alignas(16) const uint64_t kBarrett[2] = {0x01db710641ull, 0x01f7011641ull};

#define KEST_CLMUL __attribute__((target("pclmul,sse4.1")))

KEST_CLMUL inline __m128i load(const unsigned char* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); }

// One lane moved forward by the distance that `k` stands for, plus the next data.
KEST_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// `length` is at least 64 and a multiple of 16; returns the new accumulator.
KEST_CLMUL uint32_t foldClmul(const unsigned char* p, unsigned long length, uint32_t crc) {
  __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
  p += 64;
  length -= 64;
  const __m128i k4 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
  while (length >= 64) {
    x1 = fold(x1, k4, load(p));
    x2 = fold(x2, k4, load(p + 16));
    x3 = fold(x3, k4, load(p + 32));
    x4 = fold(x4, k4, load(p + 48));
    p += 64;
    length -= 64;
  }
  const __m128i k1 = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
  x1 = fold(x1, k1, x2);
  x1 = fold(x1, k1, x3);
  x1 = fold(x1, k1, x4);
  while (length >= 16) {
    x1 = fold(x1, k1, load(p));
    p += 16;
    length -= 16;
  }
  // 128 -> 64 bits.
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k1, 0x10));
  const __m128i k64 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k64, 0x00), _mm_srli_si128(x1, 4));
  // Barrett reduction to 32 bits.
  const __m128i kb = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
  __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), kb, 0x10), low32);
  x1 = _mm_xor_si128(x1, _mm_clmulepi64_si128(t, kb, 0x00));
  return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

#undef KEST_CLMUL

bool detectClmul() {
  __builtin_cpu_init();  // static initialisers may run before the run-time library's own
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}
const bool kHaveClmul = detectClmul();
#else
const bool kHaveClmul = false;
#endif
bool g_useClmul = kHaveClmul;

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

bool crc32UseCarrylessMultiply(bool on) {
  const bool old = g_useClmul;
  g_useClmul = on && kHaveClmul;
  return old;
}

void Crc32::calcData(const void* data, unsigned long length) {
  if (!data || length == 0) return;
  const auto* p = static_cast<const unsigned char*>(data);
  uint32_t crc = accumulator_;
  const auto& t = kTables.t;
#if ZR_CRC_CLMUL
  if (length >= 64 && g_useClmul) {
    const unsigned long bulk = length & ~15ul;
    crc = foldClmul(p, bulk, crc);
    p += bulk;
    length -= bulk;
  }
#endif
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
