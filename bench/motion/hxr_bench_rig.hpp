// Bench helper: the wiring of a device-controller instance the benchmarks start over
// plain buffers (one interface at 1 ms, its axes' parameter channels and frames), and a
// write on an axis's cyclic parameter channel answered at once. Each bench keeps its own
// buffers and what it configures on top.
#pragma once
#include <cstdint>
#include <cstring>
#include "hxr_msg.h"
#include "hxr_start.h"

// One interface of n axes at 1 ms; the system time read from systime.
inline void hxr_bench_if(HXR_NcCfg& cfg, HxrIfCfg& ifc, HxrAxisCfg* axes, unsigned n, uint32_t& systime) {
  cfg.cycle_us = 1000;
  cfg.systime_us = &systime;
  cfg.if_count = 1;
  cfg.ifs = &ifc;
  ifc.axis_count = static_cast<uint16_t>(n);
  ifc.axes = axes;
}

// An axis at node with its two parameter channels and frames of frame_len bytes each way.
inline void hxr_bench_axis(HxrAxisCfg& a, uint16_t node, HxrCycParRecord& req, HxrCycParRecord& resp,
                           HxrAcycBuffer (&acyc)[2], uint8_t* to, uint8_t* from, uint32_t frame_len) {
  std::memset(&a, 0, sizeof a);
  a.node = node;
  a.cyc_par_request = &req;
  a.cyc_par_response = &resp;
  a.acyc_request = &acyc[0];
  a.acyc_response = &acyc[1];
  a.frame_to_len = frame_len;
  a.frame_to = to;
  a.frame_from_len = frame_len;
  a.frame_from = from;
}

// One write request on the selected axis's cyclic channel, answered at once; true when accepted.
template <class Sel, class T>
bool hxr_bench_write(HxrInst* h, Sel* axis, HxrCycParRecord& req, HxrCycParRecord& resp, uint16_t par_id, T value) {
  hxr_select(h, axis);
  req.par_id = par_id;
  std::memset(req.data, 0, sizeof req.data);
  std::memcpy(req.data, &value, sizeof value);
  req.service = 1;
  ++req.sequence;
  orv_bsys_msg_cyc(h, &req, &resp);
  return resp.par_id == par_id;
}
