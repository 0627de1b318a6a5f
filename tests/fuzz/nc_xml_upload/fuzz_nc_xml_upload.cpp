// Fuzzes the XML upload's copier over a small NC list. The input's first two bytes give
// the length of the table that follows (in a block of exactly that size, so that a read
// past it shows), the third the drive's version; the rest answers the drive's requests in
// turn: a status byte (below 0xF0 a good answer, 0xF0 to 0xF7 an error, from 0xF8 a
// warning) and, for a good answer, 6 value bytes or 252 segment bytes. Once the answers
// are spent every request fails. A copy must lie within the block it holds, and every
// block is given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "data/nc_xml_table.h"
#include "nc_mini_list.hpp"
#include "zr/kvm.h"
#include "zr/sim/reset.h"

namespace {

struct Answers {
  const uint8_t* p;
  size_t n;
  // 0 with `want` bytes into out (zeros past the input), else 1 with the error.
  unsigned next(uint8_t* out, size_t want, ErrorRecord* err) {
    std::memset(out, 0, want);
    if (n == 0) return err->Number = 5, 1;
    const uint8_t s = *p++;
    --n;
    if (s >= 0xF8) return err->Number = static_cast<uint16_t>(32768u + s), 1;
    if (s >= 0xF0) return err->Number = static_cast<uint16_t>(s - 0xF0u + 1u), 1;
    const size_t k = want < n ? want : n;
    std::memcpy(out, p, k);
    p += k;
    n -= k;
    return 0;
  }
  static unsigned read(void* ctx, uint16_t, uint8_t out[6], ErrorRecord* err) {
    return static_cast<Answers*>(ctx)->next(out, 6, err);
  }
  static unsigned write(void* ctx, uint16_t, const uint8_t*, uint32_t length, ErrorRecord* err) {
    if (length > 6) std::abort();
    uint8_t ignored[1];
    return static_cast<Answers*>(ctx)->next(ignored, 0, err);
  }
  static unsigned segment(void* ctx, int, uint8_t out[252], ErrorRecord* err) {
    return static_cast<Answers*>(ctx)->next(out, 252, err);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  static bool booted = false;
  if (!booted) {
    zr_platform_reset();
    booted = true;
  }
  if (n < 3) return 0;
  size_t len = static_cast<size_t>(in[0]) | static_cast<size_t>(in[1]) << 8;
  const uint16_t version = static_cast<uint16_t>(in[2]) << 4;
  in += 3;
  n -= 3;
  if (len > n) len = n;
  char* table = static_cast<char*>(std::malloc(len ? len : 1));
  if (!table) return 0;
  if (len) std::memcpy(table, in, len);
  Answers a{in + len, n - len};
  zrtest::NcMiniList nl;
  const NC_XML_DRIVE d{&a, version, static_cast<uint8_t>(version & 0x10), &Answers::read, &Answers::write,
                       &Answers::segment};
  NC_XML_COPY copy{};
  ErrorRecord err{};
  if (rzt_cmd_xml_orv_par_upload_execute(&nl.list, table, static_cast<uint32_t>(len), &d, &copy, &err) == 0) {
    if (!copy.address || copy.length > copy.size) std::abort();
    if (KvmFreeModuleMemory(copy.address) != 0) std::abort();
  } else if (copy.address || err.Number == 0) {
    std::abort();  // a failure holds nothing and names its error
  }
  std::free(table);
  return 0;
}
