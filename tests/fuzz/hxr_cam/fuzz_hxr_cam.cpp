// The cams of a started instance over arbitrary input. The input's first bytes give a
// cam data index (1 to 20) and a block of 48 to 4624 bytes, downloaded through 432 (the
// announcement) and its segments, or through 500 when the index byte's top bit is set;
// the block is then checked (770). The rest are steps of 6 bytes: a selector and a
// 4-byte value for one of the cam automat's ParIDs or a CURVE block's parameters (the
// block created at the first step), with one cycle per step; the automat is started on a
// master the steps move (ParID 126), so that the downloaded cam, the compensations and
// the CURVE block are evaluated in the cycles. Every request must be answered within its
// record, the axis's positions must stay finite, and nothing may crash or read outside
// the instance's data.
#include <cmath>
#include <cstdint>
#include <cstring>
#include "hxr_start.h"
#include "hxr_types.h"

namespace {
struct Rig {
  HXR_NcCfg cfg{};
  HxrIfCfg ifc{};
  HxrAxisCfg axes[1]{};
  HxrCycParRecord req{}, resp{};
  HxrAcycBuffer acyc[2]{};
  uint8_t to[20]{}, from[20]{};
  uint32_t systime = 0;
  HxrInst inst;
  Rig() {
    cfg.cycle_us = 1000;
    cfg.systime_us = &systime;
    cfg.if_count = 1;
    cfg.ifs = &ifc;
    ifc.axis_count = 1;
    ifc.axes = axes;
    axes[0].node = 1;
    axes[0].cyc_par_request = &req;
    axes[0].cyc_par_response = &resp;
    axes[0].acyc_request = &acyc[0];
    axes[0].acyc_response = &acyc[1];
    axes[0].frame_to_len = sizeof to;
    axes[0].frame_to = to;
    axes[0].frame_from_len = sizeof from;
    axes[0].frame_from = from;
    hxr_inst_init(&inst);
    if (hxr_start(&inst, &cfg, nullptr) != 0) __builtin_trap();
  }
  AxisData* ax() { return &inst.hxr_if_cfg.ifs[0].data[0]; }
  void cycle() {
    systime += 1000;
    hxr_cyclic_inst(&inst);
  }
  // One request on the cyclic channel, answered in the cycle.
  void cyc(uint16_t par_id, const void* data, size_t n, uint8_t service = 1) {
    req.par_id = par_id;
    std::memset(req.data, 0, sizeof req.data);
    std::memcpy(req.data, data, n < 8 ? n : 8);
    req.service = service;
    req.sequence = static_cast<uint8_t>(resp.sequence + 1);
    cycle();
    if (resp.sequence != req.sequence) __builtin_trap();
  }
  template <class T> void put(uint16_t par_id, T v) { cyc(par_id, &v, sizeof v); }
};

// The automat's ParIDs and the CURVE block's parameters (type 16, instance 0) the steps
// write, and the virtual axis's movements and automat.
constexpr uint16_t kAut[] = {194, 495, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512, 513, 514,
                             515, 516, 518, 519, 520, 521, 522, 523, 527, 528, 549, 579, 581, 588, 589,
                             605, 607, 609, 611, 613, 637, 639, 764, 766, 768, 770, 772, 795, 798, 920,
                             926, 936, 937, 1077, 1204, 1205, 501,
                             /* the virtual axis and its automat */
                             400, 401, 402, 403, 404, 406, 407, 799, 1027, 1029, 551, 552, 555, 556,
                             557, 558, 559, 560, 562, 563, 564, 565, 567, 568, 569, 573, 921};
constexpr uint16_t kCurve = 16 * 512;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 6000) return 0;
  static Rig* rp = new Rig;
  Rig& r = *rp;
  AxisData* ax = r.ax();
  r.put<uint8_t>(128, 1);
  ax->ctrl_state = 5;
  const uint8_t sel = data[0];
  const uint16_t index = static_cast<uint16_t>(1 + (sel & 0x7Fu) % 20u);
  size_t len = 48 + (static_cast<size_t>(data[1]) << 8 | data[2]) % (4624 - 48 + 1);
  size_t at = 3;
  if (len > size - at) len = size - at;
  if (len >= 48) {
    uint8_t head[6] = {static_cast<uint8_t>(index), 0};
    const uint32_t n = static_cast<uint32_t>(len);
    std::memcpy(head + 2, &n, 4);
    if (sel & 0x80u) {
      r.put<uint16_t>(501, index);
      r.cyc(500, &n, 4);
    } else {
      r.cyc(432, head, 6);
    }
    for (size_t k = 0; k < len; k += 6) r.cyc(len - k <= 6 ? 1071 : 1070, data + at + k, len - k < 6 ? len - k : 6);
    r.put<uint16_t>(770, index);
    at += len;
  }
  // the automat on the master 126, a CURVE block on the cam
  const uint16_t type = 16;
  r.cyc(777, &type, 2);
  r.put<uint16_t>(503, 126);
  while (at + 6 <= size) {
    const uint8_t s = data[at];
    uint32_t v;
    std::memcpy(&v, data + at + 1, 4);
    const uint8_t dm = data[at + 5];
    at += 6;
    ax->pv.p126 += static_cast<int8_t>(dm);
    if (s & 0x80u) {
      r.cyc(static_cast<uint16_t>(kCurve + (s & 0x1Fu) % 26u * 8u), &v, 4);
    } else {
      r.cyc(kAut[s % (sizeof kAut / sizeof kAut[0])], &v, 4);
    }
    for (unsigned c = 0; c < (dm & 3u); ++c) r.cycle();
    const SpfState& p = ax->spf;
    if (!std::isfinite(p.out_pos.f) || !std::isfinite(p.prof_pos.f) || !std::isfinite(p.out_v)) __builtin_trap();
  }
  r.put<uint16_t>(502, 261);
  return 0;
}
