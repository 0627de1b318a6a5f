// The parameter access of a started instance over arbitrary input (0 to 256 bytes of
// requests): each step's first byte picks the channel (cyclic or acyclic), the axis and
// how many cycles run; the rest is the request. Groups, data blocks and their segments,
// sequences and their runner are reached through their ParIDs, and so are the drive
// function blocks: a cyclic request whose service byte has bit 1 set is moved into the
// blocks' ParIDs (bit 2: instances 8 to 15), and with bit 3 also set it becomes the
// creation (777) of the block that ParID names, so that blocks are created, wired to
// arbitrary sources and targets and run in the following cycles. With service bit 4 the
// ParID becomes one of the cyclic-data and network-coupling configurations (lists to and
// from the drive, monitors, send and receive channels, data points), written with the
// request's value; with bit 5 the step's bytes behind the request also become a frame to
// the drive with a new sequence and then bytes of the broadcast area. With bit 6 the
// ParID becomes one of the set-value generator's (movements, limits, overrides, stops,
// sources, periods) or of the movement stop and the homing procedure, and bit 7 takes the axis's controller as on (clear: off), so that
// movements start with arbitrary values (NaN, infinities, denormals included) and run
// in the following cycles: the set and profile positions and speeds must stay finite.
// The frames and the
// area are allocated at their exact sizes, so that a value read or written past them is
// caught. Every request must be answered (or, on the acyclic channel while an answer
// waits, left waiting) within its record, and nothing may crash or read outside the
// instance's data.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include "hxr_start.h"
#include "hxr_types.h"

namespace {
struct Rig {
  HXR_NcCfg cfg{};
  HxrIfCfg ifc{};
  HxrAxisCfg axes[2]{};
  HxrCycParRecord req[2]{}, resp[2]{};
  HxrAcycBuffer acyc[2][2]{};
  static constexpr uint32_t kFrame = 20, kArea = 96;
  std::unique_ptr<uint8_t[]> to[2], from[2], area;
  uint32_t systime = 0;
  HxrInst inst;
  Rig() {
    cfg.cycle_us = 1000;
    cfg.systime_us = &systime;
    cfg.if_count = 1;
    cfg.ifs = &ifc;
    ifc.axis_count = 2;
    ifc.axes = axes;
    area.reset(new uint8_t[kArea]());
    ifc.bcast = area.get();
    ifc.bcast_size = kArea;
    for (int i = 0; i < 2; ++i) {
      axes[i].node = static_cast<uint16_t>(i + 1);
      axes[i].cyc_par_request = &req[i];
      axes[i].cyc_par_response = &resp[i];
      axes[i].acyc_request = &acyc[i][0];
      axes[i].acyc_response = &acyc[i][1];
      to[i].reset(new uint8_t[kFrame]());
      from[i].reset(new uint8_t[kFrame]());
      axes[i].frame_to_len = kFrame;
      axes[i].frame_to = to[i].get();
      axes[i].frame_from_len = kFrame;
      axes[i].frame_from = from[i].get();
    }
    hxr_inst_init(&inst);
    if (hxr_start(&inst, &cfg, nullptr) != 0) __builtin_trap();
  }
};
// The cyclic-data and network-coupling configurations that service bit 4 picks from.
constexpr uint16_t kCycConfig[] = {232, 207, 234, 235, 236, 787, 788, 484, 485, 494, 593, 594, 595,
                                   904, 905, 602, 603, 604, 906, 907, 922, 923, 1183, 626, 198, 189};
// The set-value generator's ParIDs that service bit 6 picks from.
constexpr uint16_t kSgen[] = {115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 146, 147,
                              150, 161, 162, 163, 164, 165, 166, 168, 169, 170, 191, 416, 459, 600, 601, 623,
                              635, 641, 643, 778, 780, 910, 911, 912, 913, 914, 915, 916, 917, 925, 928, 929,
                              930, 931, 1009, 1015, 1016, 1017, 1018, 1019, 1028, 1185, 1199, 584, 586,
                              /* movement stop and homing */
                              153, 154, 155, 158, 167, 173, 174, 175, 176, 197, 524, 800, 1065, 1073, 1182,
                              1188, 1193, 1501, 1618};
Rig& rig() {
  static Rig* r = new Rig;
  return *r;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  Rig& r = rig();
  size_t at = 0;
  while (at < size) {
    const uint8_t mode = data[at++];
    const unsigned axis = mode & 1u;
    const size_t n = std::min<size_t>(size - at, (mode & 0x40u) ? 12u : static_cast<size_t>(mode >> 1 & 0x1Fu) * 8u + 4u);
    if (mode & 0x80u) {  // acyclic
      HxrAcycBuffer& q = r.acyc[axis][0];
      if (!q.flag) {
        std::memset(q.frame, 0, sizeof q.frame);
        std::memcpy(q.frame, data + at, std::min<size_t>(n, sizeof q.frame));
        q.length = static_cast<uint32_t>(n);
        q.flag = 1;
      }
    } else {  // cyclic: ParID, 8 data bytes, service; a new sequence
      HxrCycParRecord& q = r.req[axis];
      uint8_t b[11] = {};
      std::memcpy(b, data + at, std::min<size_t>(n, sizeof b));
      std::memcpy(&q.par_id, b, 2);
      std::memcpy(q.data, b + 2, 8);
      q.service = b[10];
      if (b[10] & 0x2u) {  // a block ParID: types 6 to 29
        uint16_t id = static_cast<uint16_t>(3072u + q.par_id % 12288u);
        if (b[10] & 0x4u) id = static_cast<uint16_t>(id + 30720u);
        q.par_id = id;
        if (b[10] & 0x8u) {  // create it
          std::memcpy(q.data, &id, 2);
          q.par_id = 777;
          q.service = 1;
        }
      }
      if (b[10] & 0x10u) {  // a cyclic-data or coupling configuration
        q.par_id = kCycConfig[q.par_id % (sizeof kCycConfig / sizeof kCycConfig[0])];
        q.service = 1;
      }
      if ((b[10] & 0x20u) && n > sizeof b) {  // then a frame to the drive and broadcast bytes
        const uint8_t* rest = data + at + sizeof b;
        const size_t m = n - sizeof b;
        const size_t k = std::min<size_t>(m, Rig::kFrame - 2);
        std::memcpy(r.to[axis].get() + 2, rest, k);
        ++r.to[axis][0];
        if (m > k) std::memcpy(r.area.get(), rest + k, std::min<size_t>(m - k, Rig::kArea));
      }
      if (b[10] & 0x40u) {  // a set-value generator ParID, the controller on or off
        q.par_id = kSgen[q.par_id % (sizeof kSgen / sizeof kSgen[0])];
        q.service = 1;
        r.inst.hxr_if_cfg.ifs[0].data[axis].ctrl_state = (b[10] & 0x80u) ? 5 : 0;
      }
      q.sequence = static_cast<uint8_t>(r.resp[axis].sequence + 1);
    }
    at += n;
    const unsigned cycles = 1u + (mode >> 6 & 1u);
    for (unsigned c = 0; c < cycles; ++c) {
      r.systime += 1000;
      hxr_cyclic_inst(&r.inst);
    }
    if ((mode & 0x80u) && r.acyc[axis][1].flag) {
      if (r.acyc[axis][1].length > 256u) __builtin_trap();
      r.acyc[axis][1].flag = 0;
    }
    if (!(mode & 0x80u) && r.resp[axis].sequence != r.req[axis].sequence) __builtin_trap();
    for (int i = 0; i < 2; ++i) {
      const SpfState& p = r.inst.hxr_if_cfg.ifs[0].data[i].spf;
      if (!std::isfinite(p.out_pos.f) || !std::isfinite(p.prof_pos.f) || !std::isfinite(p.prof_v) ||
          !std::isfinite(p.out_v))
        __builtin_trap();
    }
  }
  return 0;
}
