// The parameter access of a started instance over arbitrary input (0 to 256 bytes of
// requests): each step's first byte picks the channel (cyclic or acyclic), the axis and
// how many cycles run; the rest is the request. Groups, data blocks and their segments,
// sequences and their runner are reached through their ParIDs, and so are the drive
// function blocks: a cyclic request whose service byte has bit 1 set is moved into the
// blocks' ParIDs (bit 2: instances 8 to 15), and with bit 3 also set it becomes the
// creation (777) of the block that ParID names, so that blocks are created, wired to
// arbitrary sources and targets and run in the following cycles. Every request must be
// answered (or, on the acyclic channel while an answer waits, left waiting) within its
// record, and nothing may crash or read outside the instance's data.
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
  uint8_t to[2][32]{}, from[2][40]{};
  uint32_t systime = 0;
  HxrInst inst;
  Rig() {
    cfg.cycle_us = 1000;
    cfg.systime_us = &systime;
    cfg.if_count = 1;
    cfg.ifs = &ifc;
    ifc.axis_count = 2;
    ifc.axes = axes;
    for (int i = 0; i < 2; ++i) {
      axes[i].node = static_cast<uint16_t>(i + 1);
      axes[i].cyc_par_request = &req[i];
      axes[i].cyc_par_response = &resp[i];
      axes[i].acyc_request = &acyc[i][0];
      axes[i].acyc_response = &acyc[i][1];
      axes[i].frame_to_len = 20;
      axes[i].frame_to = to[i];
      axes[i].frame_from_len = 20;
      axes[i].frame_from = from[i];
    }
    hxr_inst_init(&inst);
    if (hxr_start(&inst, &cfg, nullptr) != 0) __builtin_trap();
  }
};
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
  }
  return 0;
}
