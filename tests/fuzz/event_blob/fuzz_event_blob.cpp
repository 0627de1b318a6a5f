// Fuzzes the event blob. First byte even: the rest is a program of blob additions
// (kind byte, then its value bytes) into a buffer whose capacity the second byte sets;
// the blob's header always tells the bytes used within its capacity and the elements
// added, and an element that does not fit is refused whole. First byte odd: the rest is
// taken as a blob (any bytes, any claimed size and format) and an event's description
// with "{1}" to "{9}" is made from it into a small buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "zr/eventlog.h"
#include "zr/sim/eventlog.h"
#include "zr/sim/reset.h"

namespace {

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static bool booted = false;
  if (!booted) {
    zr_platform_reset();
    zr_text_set("$event", "0x00000007", "en", "{1} {2} {3} {4} {5} {6} {7} {8} {9} {{ {0} {10} {x");
    booted = true;
  }
  if ((data[0] & 1) == 0) {
    const size_t capacity = data[1];
    std::vector<uint8_t> buffer(capacity ? capacity : 1);
    const UDINT blob = evblobCreateToBuffer(buffer.data(), static_cast<UDINT>(capacity), EVBLOB_FORMAT);
    if (capacity < 8) {
      if (blob != 0) std::abort();
      return 0;
    }
    if (blob == 0) std::abort();
    UDINT count = 0;
    size_t i = 2;
    while (i < size) {
      const uint8_t kind = data[i++] % 5;
      const UDINT before = evblobGetSize(blob);
      DINT st = 0;
      uint8_t v[8] = {};
      const size_t n = size - i < 8 ? size - i : 8;
      std::memcpy(v, data + i, n);
      double d;
      std::memcpy(&d, v, 8);
      int32_t s32;
      std::memcpy(&s32, v, 4);
      switch (kind) {
        case 0: st = evblobAddInt32(blob, s32); i += 4; break;
        case 1: st = evblobAddUInt32(blob, static_cast<UDINT>(s32)); i += 4; break;
        case 2: st = evblobAddDouble(blob, d); i += 8; break;
        case 3: {
          const size_t len = i < size ? data[i] % 64 : 0;
          std::string text(len, 'a');
          for (size_t k = 0; k < len && i + 1 + k < size; ++k) text[k] = static_cast<char>(data[i + 1 + k] | 1);
          st = evblobAddString(blob, text.c_str());
          i += 1 + len;
          break;
        }
        default: st = evblobAddQuantity(blob, d, s32, "bar"); i += 8; break;
      }
      const UDINT after = evblobGetSize(blob);
      if (st == 0) ++count;
      else if (st != EVLOG_ERR_BLOB_FULL || after != before) std::abort();  // dropped whole
      if (after > capacity || evblobGetCount(blob) != count) std::abort();
      if (u16(buffer.data() + 2) != after || u16(buffer.data() + 4) != capacity) std::abort();
    }
    return 0;
  }
  // Any bytes as a blob, with the claimed size and format from the input.
  std::vector<uint8_t> raw(data + 2, data + size);
  const UDINT claimed = static_cast<UDINT>(raw.size()) - (data[1] & 1 ? 0 : (raw.empty() ? 0 : 1));
  const UDINT format = data[1] & 2 ? EVBLOB_FORMAT : data[1];
  static const UDINT provider = evdescInitializeProvider(nullptr);
  char out[48];
  evdescGetFromEventId(provider, out, sizeof out, 7, "en", raw.empty() ? nullptr : raw.data(), claimed, format);
  if (std::memchr(out, '\0', sizeof out) == nullptr) std::abort();
  return 0;
}
