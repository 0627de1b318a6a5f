// A data module installed the way a library saves one at run time: its image built in
// module memory of the given memory type (header, section 0 and section 2 of `m`, the
// check sums behind them) and installed from there, as the NC manager installs its
// saved cams, INIT parameters and setups.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include "modbuild/modbuild.hpp"
#include "zr/kvm.h"

namespace zrtest {

// Installs `m`'s sections 0 and 2 as a module image in module memory of `mem_type`; the
// image's address in `address`.
inline void installKvImage(const zr::modbuild::Module& m, uint8_t mem_type, UDINT* address = nullptr) {
  ASSERT_GE(m.sections.size(), 3u);
  const std::vector<uint8_t>& s0 = m.sections[0].b;
  const std::vector<uint8_t>& s2 = m.sections[2].b;
  const UDINT at0 = 48, at2 = at0 + static_cast<UDINT>((s0.size() + 3u) & ~3u);
  const UDINT end = at2 + static_cast<UDINT>(s2.size());
  const UDINT total = end + 4 * ((end + 507) / 508);
  UDINT adr = 0;
  ASSERT_EQ(KvmAllocModuleMemory(total, mem_type, &adr), 0u);
  uint8_t* img = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(adr));
  std::memset(img, 0, total);
  img[0] = 0x2B;
  img[1] = 0x97;
  img[2] = 'F';
  ASSERT_EQ(conv_asc2kvstr(m.name.c_str(), img + 4), 0u);
  const auto be32 = [&](UDINT ofs, UDINT v) {
    for (int i = 0; i < 4; ++i) img[ofs + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  be32(14, total);
  be32(32, at0);
  be32(36, at2);
  be32(40, at2);
  be32(44, end);
  std::memcpy(img + at0, s0.data(), s0.size());
  std::memcpy(img + at2, s2.data(), s2.size());
  USINT st = 0;
  ASSERT_EQ(MO_chk_checksum(adr, 1, &st), 0u);
  UDINT handle = 0;
  ASSERT_EQ(_KV_installEx(adr, 0, 0, &handle), 0u);
  if (address) *address = adr;
}

}  // namespace zrtest
