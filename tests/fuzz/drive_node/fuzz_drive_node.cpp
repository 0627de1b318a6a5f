// The drive node's dispatcher over arbitrary input (0 to 256 bytes): the first byte picks
// the transport. An acyclic frame is parsed, dispatched and answered, or dropped when it
// is malformed; cyclic requests are written into the node's to-drive image and taken by
// its frame. Every answer must fit its transport; nothing may crash.
#include "plk/drive_node.hpp"
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
zr::drive::Node& node() {
  static zr::drive::Node* n = [] {
    auto* k = new zr::drive::Node;
    const ZR_DRIVE_PARID_DESC pars[] = {{1052, 4}, {110, 2}, {1060, 6}, {1070, 252}, {129, 1}};
    k->store.set_table(pars, sizeof pars / sizeof pars[0]);
    return k;
  }();
  return *n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 257) return 0;
  zr::drive::Node& n = node();
  const uint8_t mode = data[0];
  ++data;
  --size;
  static uint64_t now = 0;
  now += 1000;
  if (mode & 1u) {
    zr::drive::Request r;
    if (zr::drive::parse_acyclic(data, size, r)) {
      zr::drive::Answer a;
      n.dispatch(r, a, ZR_DRIVE_ACYCLIC, now);
      uint8_t out[4 + ZR_DRIVE_DATA_MAX];
      if (zr::drive::build_acyclic(a, out, sizeof out) > sizeof out) std::abort();
    }
    n.acyclic_request(data, size, now);
    UDINT got = 0;
    uint8_t buf[300];
    if (n.acyclic_answer(now, buf, sizeof buf, &got) == 0 && got > 4 + ZR_DRIVE_DATA_MAX) std::abort();
  } else {
    // Cyclic: the bytes fill the to-drive image from an offset, then the node frames.
    const size_t ofs = size ? data[0] : 0;
    const size_t n_copy = size > 1 ? std::min(size - 1, zr::drive::kImage - std::min<size_t>(ofs, zr::drive::kImage)) : 0;
    if (n_copy) std::memcpy(n.to_image + ofs, data + 1, n_copy);
    n.latency_cycles = mode >> 5;
    n.frame(now);
  }
  return 0;
}
