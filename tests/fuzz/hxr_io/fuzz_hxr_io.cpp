// The controller I/O of an axis over arbitrary input. The first 18 bytes describe
// AX_HwPv: per interface a type (a byte choosing one of the known types, or with bit 7
// two raw bytes) and a name (one of the declared I/O variables, a name that does not
// exist, or raw bytes without a terminating NUL); the start must answer 0 or 2 and log
// its messages. Then, per cycle, the next bytes overwrite the six I/O variables (each
// allocated at its exact size, so that a read past one is caught), a byte may switch
// the controller on or off or move the set position, and the instance cycles.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include "hxr_start.h"
#include "hxr_types.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {
constexpr uint16_t kTypes[] = {0, 100, 101, 1000, 110, 111, 112, 113, 120, 130, 131, 140, 7, 65535};
constexpr const char* kNames[] = {"F_E16", "F_E32", "F_DRV", "F_TR8", "F_TR4", "F_DIO"};
constexpr unsigned kSizes[] = {12, 16, 12, 8, 4, 12};
constexpr unsigned kNameAt[] = {12, 46, 80, 114, 148, 182};

struct Rig {
  HXR_NcCfg cfg{};
  HxrIfCfg ifc{};
  HxrAxisCfg axis{};
  HxrCycParRecord req{}, resp{};
  uint32_t systime = 0;
  std::unique_ptr<uint8_t[]> var[6];
  std::unique_ptr<uint8_t[]> hw;
  std::unique_ptr<HxrInst> inst;
};
void no_cycle() {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 18 || size > 4096) return 0;
  zr_platform_reset();
  zr_pv_clear();
  Rig r;
  for (unsigned k = 0; k < 6; ++k) {
    r.var[k].reset(new uint8_t[kSizes[k]]());
    zr_pv_declare(kNames[k], r.var[k].get(), zr_pv_struct(kNames[k], kSizes[k]));
  }
  r.hw.reset(new uint8_t[256]());
  size_t at = 0;
  for (unsigned k = 0; k < 6; ++k) {
    const uint8_t t = data[at++], n = data[at++], extra = data[at++];
    uint16_t type = kTypes[t % (sizeof kTypes / sizeof kTypes[0])];
    if (t & 0x80u) type = static_cast<uint16_t>(n | extra << 8);
    std::memcpy(r.hw.get() + 2 * k, &type, 2);
    char* name = reinterpret_cast<char*>(r.hw.get() + kNameAt[k]);
    const unsigned room = k < 5 ? 34 : 74;
    if (n % 8 < 6) std::snprintf(name, room, "%s", kNames[n % 8]);
    else if (n % 8 == 6) std::snprintf(name, room, "NoSuchVariable");
    else std::memset(name, 'A' + extra % 26, room);  // no NUL within the member
  }
  zr_pv_declare("F_HW", r.hw.get(), zr_pv_struct("F_HW", 256));
  r.cfg.cycle_us = 1000;
  r.cfg.systime_us = &r.systime;
  r.cfg.if_count = 1;
  r.cfg.ifs = &r.ifc;
  r.ifc.axis_count = 1;
  r.ifc.axes = &r.axis;
  r.axis.node = 1;
  r.axis.cyc_par_request = &r.req;
  r.axis.cyc_par_response = &r.resp;
  std::snprintf(r.axis.hw_pv, sizeof r.axis.hw_pv, "F_HW");
  r.inst.reset(new HxrInst);
  hxr_inst_init(r.inst.get());
  const uint32_t st = hxr_start(r.inst.get(), &r.cfg, reinterpret_cast<void*>(&no_cycle));
  if (st != 0 && st != HXR_START_INTERFACE) __builtin_trap();
  if (st != 0) return zr_platform_reset(), 0;
  AxisData* ax = &r.inst->hxr_if_cfg.ifs[0].data[0];
  ax->pv.p98 = 1e6f;
  while (at < size) {
    const uint8_t cmd = data[at++];
    for (unsigned k = 0; k < 6 && at < size; ++k) {
      const size_t n = std::min<size_t>(kSizes[k], size - at);
      std::memcpy(r.var[k].get(), data + at, n);
      at += n;
    }
    if ((cmd & 3u) == 1u || (cmd & 3u) == 2u) {  // controller on or off
      const uint16_t c = (cmd & 3u) == 1u ? 258 : 259;
      r.req.par_id = 93;
      std::memcpy(r.req.data, &c, 2);
      r.req.service = 1;
      r.req.sequence = static_cast<uint8_t>(r.resp.sequence + 1);
    } else if ((cmd & 3u) == 3u) {
      ax->spf.out_pos.i += static_cast<int8_t>(cmd);
    }
    r.systime += (cmd & 0x80u) ? 40000u : 1000u;
    hxr_cyclic_inst(r.inst.get());
  }
  zr_platform_reset();  // the kernel's memory of this start goes back
  return 0;
}
