// Test and benchmark helper: images of drive system modules as the data modules "orv10bsl"
// and "orv10sys" carry them (big-endian module header; type 'O' an NC system module with
// its NC system header as section 0, 'A' a wrapper of one, a container of sub-modules),
// and their installation as the data module's section 0.
#pragma once
#include "zr/module.h"
#include "zr/sim/module.h"
#include <cstdint>
#include <vector>

namespace zrtest {

struct SysMod {
  uint16_t version = 0x5092;
  uint32_t length = 600;      // of the whole image, header included
  uint16_t par_id = 1001;
  uint8_t ids = 0x0F;         // byte 29: drive IDs 0 to 15 (255: only `single_id`)
  uint8_t hw = 0x0F;          // byte 32: NC hardware versions 0 to 15
  uint8_t single_id = 0;
  uint8_t stamp[5] = {25, 3, 14, 9, 0};
};

constexpr uint32_t kSysModHeader = 64;   // section 0 (the NC system header) starts here
constexpr uint32_t kSysModBody = 104;    // the module's own bytes start behind section 0

inline void put_be32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x >> 24);
  v[at + 1] = static_cast<uint8_t>(x >> 16);
  v[at + 2] = static_cast<uint8_t>(x >> 8);
  v[at + 3] = static_cast<uint8_t>(x);
}

// An NC system module of `m.length` bytes; its body is a pattern of the offset and `seed`.
inline std::vector<uint8_t> sysmod_image(const SysMod& m, uint8_t seed = 0) {
  std::vector<uint8_t> v(m.length < kSysModBody ? kSysModBody : m.length, 0);
  v[2] = 0x4F;
  put_be32(v, 14, static_cast<uint32_t>(v.size()));
  put_be32(v, 32, kSysModHeader);
  uint8_t* s = &v[kSysModHeader];
  s[0] = static_cast<uint8_t>(m.version >> 8);
  s[6] = static_cast<uint8_t>(m.version);
  for (int i = 0; i < 5; ++i) s[7 + i] = m.stamp[i];
  s[29] = m.ids;
  s[30] = static_cast<uint8_t>(m.par_id >> 8);
  s[31] = static_cast<uint8_t>(m.par_id);
  s[32] = m.hw;
  s[33] = m.single_id;
  for (size_t i = kSysModBody; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7 + 3 + seed);
  return v;
}

// A wrapper whose section 1 holds `inner`.
inline std::vector<uint8_t> sysmod_wrapper(const std::vector<uint8_t>& inner) {
  std::vector<uint8_t> v(kSysModHeader, 0);
  v[2] = 0x41;
  put_be32(v, 14, static_cast<uint32_t>(kSysModHeader + inner.size()));
  put_be32(v, 32, 40);
  put_be32(v, 36, kSysModHeader);
  v.insert(v.end(), inner.begin(), inner.end());
  return v;
}

// A container of `subs`, which follow one another from its section 1.
inline std::vector<uint8_t> sysmod_container(const std::vector<std::vector<uint8_t>>& subs, uint16_t version) {
  SysMod head;
  head.version = version;
  head.length = kSysModBody;
  head.ids = 254;
  std::vector<uint8_t> v = sysmod_image(head);
  v[13] = static_cast<uint8_t>(subs.size() + 1);
  put_be32(v, 36, kSysModBody);
  for (const auto& s : subs) v.insert(v.end(), s.begin(), s.end());
  put_be32(v, 14, static_cast<uint32_t>(v.size()));
  return v;
}

inline UINT install_sysmod(const char* name, const std::vector<uint8_t>& image) {
  const zr_mo_section sec{image.data(), static_cast<UDINT>(image.size())};
  return zr_mo_install(name, ZR_MO_TYPE_DATA, ZR_MEM_USERROM, 1, 0, &sec, 1);
}

}  // namespace zrtest
