// A drive for the parameter service and lists: a descriptor table of the test's own in
// the list and the drive's ParID store sized from it; the module initialised, so the
// cyclic parameter channel carries the requests; `step` runs in each manager cycle.
#pragma once
#include <cstring>
#include <functional>
#include <utility>
#include <vector>
#include "cmd/nc_action.h"
#include "nc_drive_fixture.hpp"

namespace nc_par_test {

// Descriptors of the test: record numbers are positions (0 unused).
struct Rec { uint16_t id; uint8_t type, arg; };
inline std::vector<uint8_t> descriptors() {
  const std::vector<Rec> recs = {{1, 0, 0},     {20, 3, 0},    {40, 5, 0},    {50, 6, 0},     {70, 8, 0},
                                 {80, 9, 0},    {90, 10, 10},  {95, 10, 40},  {100, 12, 0},   {1060, 10, 6},
                                 {1061, 10, 6}, {1070, 10, 6}, {1071, 10, 6}, {0x8400, 7, 0}};
  const uint32_t n = 32;
  std::vector<uint8_t> d{static_cast<uint8_t>(n), 0};
  for (uint32_t i = 0; i < n; ++i) {
    Rec r = i < recs.size() ? recs[i] : Rec{0xFFFF, 0, 0};
    d.insert(d.end(), {static_cast<uint8_t>(r.id), static_cast<uint8_t>(r.id >> 8), r.type, r.arg});
  }
  d.insert(d.end(), {3, 0, 4, 0, 0, 0, 0, 0});  // structure 0: {UI2 50, REAL 70}
  return d;
}

// Format-2 list entries {ParID, 2 bytes, value (8)}.
inline std::vector<uint8_t> format2(const std::vector<std::pair<uint16_t, uint32_t>>& values) {
  std::vector<uint8_t> e;
  for (auto& v : values) {
    uint8_t x[12] = {};
    nc_put16(x, 0, v.first);
    nc_put32(x, 4, v.second);
    e.insert(e.end(), x, x + 12);
  }
  return e;
}

struct NcParFixture : NcDriveFixture {
  std::vector<uint8_t> desc;
  bool running = false;
  std::function<unsigned()> step;

  void build_par() {
    build(false);
    allocate_axis();
    desc = descriptors();
    l->tables[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(desc.data()));
    static const ZR_DRIVE_PARID_DESC pars[] = {{20, 2}, {40, 1}, {50, 2}, {70, 4}, {80, 5}, {90, 6}, {95, 6},
                                               {100, 6}, {1060, 6}, {1061, 6}, {1070, 6}, {1071, 6},
                                               {0x8400, 4}, {0x83FF, 2}, {0xF7FF, 2}, {0xF800, 2}};
    zr_drive_set_parids(kBus, kNode, pars, sizeof pars / sizeof pars[0]);
    *nc_mod_initialised(m) = 1;
    on_cycle = [this] {
      if (running) running = step() == 1;
    };
  }
  void end_par() {
    l->tables[0] = 0;
    zr_platform_reset();
  }
  uint8_t* rec() { return static_cast<uint8_t*>(ax_ele->par_record); }
  // Runs the stored command's steps until it ends (at most `limit` cycles).
  void run(int limit = 40) {
    zr_drive_log_clear(kBus, kNode);
    running = true;
    for (int i = 0; i < limit && running; ++i) cycle();
  }
  std::vector<uint16_t> requested() {
    std::vector<uint16_t> ids;
    for (UDINT i = 0; i < zr_drive_log_count(kBus, kNode); ++i) {
      ZR_DRIVE_LOG e{};
      zr_drive_log_get(kBus, kNode, i, &e);
      ids.push_back(e.par_id);
    }
    return ids;
  }
  std::vector<uint8_t> stored(uint16_t id, unsigned n) {
    std::vector<uint8_t> v(n);
    zr_drive_store_get(kBus, kNode, 0, id, v.data(), static_cast<UINT>(n));
    return v;
  }
  ErrorRecord current_error() { return ax_ele->err_display->current; }
};

}  // namespace nc_par_test
