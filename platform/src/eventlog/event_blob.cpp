// The event blob builder: typed arguments serialized into the caller's buffer, which
// carries its own header (format, count, bytes used, capacity); and the reader that
// turns the arguments back into texts for descriptions.
#include "eventlog/event_blob.hpp"
#include <cstdio>
#include <cstring>
#include "zr/eventlog.h"

namespace {

// Serializes typed arguments into a caller's buffer and turns them back into texts. The handle is
// the buffer's address, and all state lives in its 8-byte header: format at byte 0, count at 1,
// bytes used at 2 and capacity at 4. evblobCreateToBuffer has to write that header before the add
// functions, which claim space through reserve and then fill it. Each argument is a kind byte
// followed by its data, numbers low byte first whatever the host's order.
constexpr UDINT kHeader = 8;
// These values are stored in the blob, so the add functions and argumentTexts must agree on them.
enum Kind : unsigned char { kInt32 = 1, kUInt32 = 2, kDouble = 3, kString = 4, kQuantity = 5 };

unsigned char* bytes(UDINT blob) { return reinterpret_cast<unsigned char*>(static_cast<uintptr_t>(blob)); }
UINT get16(const unsigned char* p) { return static_cast<UINT>(p[0] | p[1] << 8); }
void put16(unsigned char* p, UDINT v) { p[0] = static_cast<unsigned char>(v); p[1] = static_cast<unsigned char>(v >> 8); }
void put32(unsigned char* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i)); }
uint32_t get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void put64(unsigned char* p, double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
double get64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

bool valid(UDINT blob) {
  if (!blob) return false;
  const unsigned char* b = bytes(blob);
  // Ensures 8 <= used <= capacity, which reserve relies on for its unsigned subtraction.
  return b[0] == EVBLOB_FORMAT && get16(b + 2) >= kHeader && get16(b + 2) <= get16(b + 4);
}

// Reserves `n` bytes at the end of the blob, or null when they do not fit.
unsigned char* reserve(UDINT blob, UDINT n) {
  if (!valid(blob)) return nullptr;
  unsigned char* b = bytes(blob);
  const UDINT used = get16(b + 2), capacity = get16(b + 4);
  // The count is one byte, so a 256th argument is refused even when there is room. A refusal
  // leaves the header unchanged.
  if (n > capacity - used || b[1] == 255) return nullptr;
  put16(b + 2, used + n);
  b[1] = static_cast<unsigned char>(b[1] + 1);
  return b + used;
}

DINT addText(UDINT blob, unsigned char kind, const unsigned char* fixed, UDINT fixedLen, const char* text) {
  if (!valid(blob)) return EVLOG_ERR_PARAM;
  const UDINT len = text ? static_cast<UDINT>(std::strlen(text)) : 0;
  if (len > 0xFFFFu) return EVLOG_ERR_BLOB_FULL;
  // Kind byte, fixed part, 16-bit length, then the text without its terminating zero: "abc" as a
  // plain string takes 1 + 0 + 2 + 3 = 6 bytes. A null text is stored as an empty one.
  unsigned char* p = reserve(blob, 1 + fixedLen + 2 + len);
  if (!p) return EVLOG_ERR_BLOB_FULL;
  p[0] = kind;
  if (fixedLen) std::memcpy(p + 1, fixed, fixedLen);
  put16(p + 1 + fixedLen, len);
  if (len) std::memcpy(p + 3 + fixedLen, text, len);
  return 0;
}

std::string number(double d) {
  char buf[32];
  // %g keeps six significant digits, so 1234567 is shown as 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%g", d);
  return buf;
}

}  // namespace

namespace zr::evblob {
bool argumentTexts(const void* blob, UDINT size, std::vector<std::string>& out) {
  out.clear();
  // No blob means no arguments, which is not an error.
  if (!blob || size == 0) return true;
  const auto* b = static_cast<const unsigned char*>(blob);
  if (size < kHeader || b[0] != EVBLOB_FORMAT || get16(b + 2) > size) return false;
  const UDINT end = get16(b + 2);
  UDINT at = kHeader;
  for (unsigned i = 0; i < b[1]; ++i) {
    if (at >= end) return false;
    const unsigned char kind = b[at++];
    // at never passes end: it is below end before the kind byte is taken, and each later advance
    // is checked here first, so the subtraction cannot wrap.
    auto need = [&](UDINT n) { return n <= end - at; };
    switch (kind) {
      case kInt32: if (!need(4)) return false; out.push_back(std::to_string(static_cast<int32_t>(get32(b + at)))); at += 4; break;
      case kUInt32: if (!need(4)) return false; out.push_back(std::to_string(get32(b + at))); at += 4; break;
      case kDouble: if (!need(8)) return false; out.push_back(number(get64(b + at))); at += 8; break;
      case kString: {
        if (!need(2)) return false;
        const UDINT len = get16(b + at);
        at += 2;
        if (!need(len)) return false;
        out.emplace_back(reinterpret_cast<const char*>(b + at), len);
        at += len;
        break;
      }
      case kQuantity: {
        // 8 bytes of value, 4 of unit code and 2 of text length. The unit code is skipped; the
        // text shows the value and the unit text.
        if (!need(14)) return false;
        const double v = get64(b + at);
        const UDINT len = get16(b + at + 12);
        at += 14;
        if (!need(len)) return false;
        std::string unit(reinterpret_cast<const char*>(b + at), len);
        out.push_back(unit.empty() ? number(v) : number(v) + " " + unit);
        at += len;
        break;
      }
      default: return false;
    }
  }
  return true;
}
}  // namespace zr::evblob

extern "C" {

UDINT evblobCreateToBuffer(void* buffer, UDINT size, UDINT format) {
  if (!buffer || size < kHeader || format != EVBLOB_FORMAT) return 0;
  auto* b = static_cast<unsigned char*>(buffer);
  b[0] = static_cast<unsigned char>(format);
  b[1] = 0;
  put16(b + 2, kHeader);
  // Capacity has 16 bits, so a larger buffer is used up to 65535 bytes.
  put16(b + 4, size > 0xFFFFu ? 0xFFFFu : size);
  put16(b + 6, 0);
  return static_cast<UDINT>(reinterpret_cast<uintptr_t>(buffer));
}

DINT evblobAddInt32(UDINT blob, DINT value) {
  // Checked ahead of reserve, whose null would otherwise report a bad handle as a full blob.
  if (!valid(blob)) return EVLOG_ERR_PARAM;
  unsigned char* p = reserve(blob, 5);
  if (!p) return EVLOG_ERR_BLOB_FULL;
  p[0] = kInt32;
  put32(p + 1, static_cast<uint32_t>(value));
  return 0;
}

DINT evblobAddUInt32(UDINT blob, UDINT value) {
  if (!valid(blob)) return EVLOG_ERR_PARAM;
  unsigned char* p = reserve(blob, 5);
  if (!p) return EVLOG_ERR_BLOB_FULL;
  p[0] = kUInt32;
  put32(p + 1, value);
  return 0;
}

DINT evblobAddDouble(UDINT blob, LREAL value) {
  if (!valid(blob)) return EVLOG_ERR_PARAM;
  unsigned char* p = reserve(blob, 9);
  if (!p) return EVLOG_ERR_BLOB_FULL;
  p[0] = kDouble;
  put64(p + 1, value);
  return 0;
}

DINT evblobAddString(UDINT blob, const char* text) { return addText(blob, kString, nullptr, 0, text); }

DINT evblobAddQuantity(UDINT blob, LREAL value, DINT unitCode, const char* unitText) {
  unsigned char fixed[12];
  put64(fixed, value);
  put32(fixed + 8, static_cast<uint32_t>(unitCode));
  return addText(blob, kQuantity, fixed, sizeof fixed, unitText);
}

UDINT evblobGetSize(UDINT blob) { return valid(blob) ? get16(bytes(blob) + 2) : 0; }
UDINT evblobGetCount(UDINT blob) { return valid(blob) ? bytes(blob)[1] : 0; }

}  // extern "C"
