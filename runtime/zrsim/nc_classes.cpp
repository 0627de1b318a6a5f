// The task classes of the NC configuration's device-controller interfaces (see
// nc_classes.hpp).
#include "nc_classes.hpp"
#include <cstring>
#include <vector>
#include "zr/module.h"

namespace zrsim {

namespace {
// Walks the packed tables of a configuration section by byte offset, where each table's start
// follows from the record counts before it. One function works on plain bytes; the other copies
// the installed module's section into a buffer and passes it on.
constexpr size_t kManagerClass = 6, kCanCount = 27, kCanRecord = 104, kPlkRecord = 544, kHxrRecord = 440;
constexpr size_t kTableGap = 3;    // spare bytes before a table's count
constexpr size_t kHxrClass = 35;
constexpr char kHxrPrefix[] = "HXR.";
}  // namespace

std::set<unsigned> deviceControllerClasses(const uint8_t* s, size_t len) {
  std::set<unsigned> out;
  if (s == nullptr || len <= kCanCount) return out;
  const unsigned manager = s[kManagerClass] ? s[kManagerClass] : 1u;
  const size_t plk_count = kCanCount + 1 + kCanRecord * s[kCanCount] + kTableGap;
  if (plk_count >= len) return out;
  const size_t plk = plk_count + 1;
  const size_t hxr_count = plk + kPlkRecord * s[plk_count] + kTableGap;
  if (hxr_count >= len) return out;
  const size_t hxr = hxr_count + 1;
  // The last table may end exactly at the section's end, hence > here, while each count byte must
  // lie inside it. With no CAN and one POWERLINK record the counts sit at 31 and 579, and this
  // table starts at 580.
  if (hxr + kHxrRecord * s[hxr_count] > len) return out;
  if (s[plk_count] > 0 && std::memcmp(s + plk, kHxrPrefix, sizeof kHxrPrefix - 1) == 0) out.insert(manager);
  for (size_t i = 0; i < s[hxr_count]; ++i) {
    const unsigned tc = s[hxr + kHxrRecord * i + kHxrClass];
    out.insert(tc ? tc : manager);
  }
  return out;
}

std::set<unsigned> installedDeviceControllerClasses() {
  UDINT handle = 0, offset = 0, length = 0;
  if (_moFindByName("orv10cfg", &handle) != 0 || _moOffset(handle, 2, &offset, &length) != 0) return {};
  std::vector<uint8_t> section(length);
  if (length == 0 || _moReadS(handle, 2, 0, section.data(), length) != 0) return {};
  return deviceControllerClasses(section.data(), section.size());
}

}  // namespace zrsim
