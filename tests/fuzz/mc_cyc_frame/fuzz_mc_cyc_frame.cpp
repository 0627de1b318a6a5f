// Fuzzes a drive channel's cyclic data: the input fills the channel's section (slot
// tables, areas, ring, counters, capacities and size map as they come), chooses the
// limits row and the frame lengths, the frames' bytes, and a few allocations and releases
// between frames. Frames, destinations and sources are blocks of exactly their size, so
// the address sanitizer finds any byte read or written outside them or the section.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include "mc_cycdata.h"
#include "mc_tables.h"

namespace {
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  void fill(void* d, size_t k) {
    const size_t m = k < n ? k : n;
    std::memcpy(d, p, m);
    std::memset(static_cast<uint8_t*>(d) + m, 0, k - m);
    p += m;
    n -= m;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
  Reader r{in, size};
  auto c = std::make_unique<MC_CYC_SECTION>();
  r.fill(c.get(), sizeof *c);
  const MC_CYC_LIMITS* lim = &mc_cyc_limits[r.byte() % 3u];
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  for (MC_CYC_READ_SLOT& s : c->read) {  // destinations are the blocks' own variables
    if (r.byte() & 1u) {
      blocks.emplace_back(new uint8_t[4]);
      s.dest = blocks.back().get();
    } else {
      s.dest = nullptr;
    }
  }
  for (MC_CYC_WRITE_SLOT& w : c->write) {
    if (r.byte() & 1u) {
      blocks.emplace_back(new uint8_t[4]());
      w.source = blocks.back().get();
    } else {
      w.source = nullptr;
    }
  }
  const uint16_t to_len = r.byte(), from_len = r.byte();
  std::unique_ptr<uint8_t[]> to(to_len ? new uint8_t[to_len]() : nullptr);
  std::unique_ptr<uint8_t[]> from(from_len ? new uint8_t[from_len]() : nullptr);
  NC_CYC_DATA_REC f{};
  f.to_present = to_len != 0;
  f.to_frame = to.get();
  f.to_length = to_len;
  f.from_present = from_len != 0;
  f.from_frame = from.get();
  f.from_length = from_len;
  for (int frame = 0; frame < 24 && r.n; ++frame) {
    const uint8_t op = r.byte();
    if (from) r.fill(from.get(), from_len);
    int16_t img;
    uint8_t area, index, valid, slot;
    const int16_t key = static_cast<int16_t>(r.byte() % 8u + 1u);
    const uint8_t sz = r.byte() % 5u;
    switch (op % 6u) {
      case 0: mc_cyc_read_alloc(c.get(), lim, key, sz, nullptr, &img, &area, &index, &valid, op >> 7); break;
      case 1: mc_cyc_read_dealloc(c.get(), lim, key, op >> 7); break;
      case 2: mc_cyc_read_valid(c.get(), lim, key, op >> 7); break;
      case 3: mc_cyc_write_alloc(c.get(), lim, op >> 7, key, sz, nullptr, &slot, &valid); break;
      case 4: mc_cyc_write_dealloc(c.get(), lim, key); break;
      default: mc_cyc_write_valid(c.get(), lim, key); break;
    }
    mc_cyc_frame(c.get(), lim, &f);
  }
  return 0;
}
