// Test helper: one instance of the device-controller library started on an HXR_NcCfg
// built in memory (one interface, its axes with their request and response records,
// acyclic buffers and frames, as the NC manager lays them out), and requests on either
// channel answered by running the instance's cycle, as the NC manager's task would.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "hxr_start.h"
#include "hxr_types.h"
#include "zr/sim/reset.h"
#include "zr/sim/syslog.h"

struct HxrAnswer {
  uint16_t par_id = 0;
  std::vector<uint8_t> data;
  // An error answer carries ParID 0xFFFF in place of the requested one. Test this before calling
  // number() or info(), because in a good answer the same bytes hold the parameter's value.
  bool error() const { return par_id == 0xFFFFu; }
  // Low byte first: the bytes 0x8B, 0x13 give 0x138B = 5003.
  uint16_t number() const { return static_cast<uint16_t>(data[0] | data[1] << 8); }
  uint32_t info() const { return u32(2); }
  // The caller keeps at + 4 within data. cyc() fills 8 bytes and acyc() 252, but a
  // default-constructed answer has none.
  uint32_t u32(size_t at = 0) const {
    uint32_t v = 0;
    std::memcpy(&v, data.data() + at, 4);
    return v;
  }
};

class HxrRig : public ::testing::Test {
 protected:
  static constexpr unsigned kMaxAxes = 4;
  struct AxisBuffers {
    HxrCycParRecord req{}, resp{};
    HxrAcycBuffer acyc[2]{};
    uint8_t frame_to[32]{}, frame_from[40]{};
  };
  void SetUp() override { zr_platform_reset(); }
  void TearDown() override { zr_platform_reset(); }

  // The record of `axes` axes with nodes 1, 2, ... (or `nodes`).
  void layout(unsigned axes, std::vector<uint16_t> nodes = {}) {
    // Room for kMaxAxes is taken whatever `axes` says, so `axes` must not exceed 4, the size of
    // axis_cfg too.
    buffers.reset(new AxisBuffers[kMaxAxes]);
    std::memset(&cfg, 0, sizeof cfg);
    std::memset(&ifc, 0, sizeof ifc);
    std::memset(axis_cfg, 0, sizeof axis_cfg);
    cfg.task_class = 1;
    cfg.cycle_us = 1000;
    // The time is handed over by address, so cycle() only has to advance systime.
    cfg.systime_us = &systime;
    cfg.if_count = 1;
    cfg.ifs = &ifc;
    ifc.axis_count = static_cast<uint16_t>(axes);
    ifc.axes = axis_cfg;
    for (unsigned i = 0; i < axes; ++i) {
      HxrAxisCfg& a = axis_cfg[i];
      a.node = nodes.size() > i ? nodes[i] : static_cast<uint16_t>(i + 1);
      AxisBuffers& b = buffers[i];
      a.cyc_par_request = &b.req;
      a.cyc_par_response = &b.resp;
      a.acyc_request = &b.acyc[0];
      a.acyc_response = &b.acyc[1];
      a.frame_to_len = 20;
      a.frame_to = b.frame_to;
      a.frame_from_len = 20;
      a.frame_from = b.frame_from;
    }
  }
  // Only its address is used here, as the start's function argument; cycle() calls hxr_cyclic_inst
  // directly.
  static void no_cycle() {}
  uint32_t start(unsigned axes = 2) {
    // After a layout() the argument has no effect. A second start in the same test keeps cfg and
    // buffers and replaces only the instance, so pointers got from ax() must be fetched again.
    if (!buffers) layout(axes);
    inst.reset(new HxrInst);
    hxr_inst_init(inst.get());
    return hxr_start(inst.get(), &cfg, reinterpret_cast<void*>(&no_cycle));
  }
  void cycle(unsigned n = 1) {
    for (unsigned i = 0; i < n; ++i) {
      // Time advances before the cycle runs, so with 1000 us the first cycle sees 1000, not 0.
      systime += cfg.cycle_us;
      hxr_cyclic_inst(inst.get());
    }
  }
  AxisData* ax(unsigned i = 0) { return &inst->hxr_if_cfg.ifs[0].data[i]; }

  // A request on the cyclic parameter channel, answered in the next cycle.
  HxrAnswer cyc(uint16_t par_id, bool write, const void* data = nullptr, size_t n = 0, unsigned axis = 0) {
    AxisBuffers& b = buffers[axis];
    b.req.par_id = par_id;
    std::memset(b.req.data, 0, sizeof b.req.data);
    // Data beyond 8 bytes is cut; shorter data leaves the zeros set above.
    if (data) std::memcpy(b.req.data, data, n < 8 ? n : 8);
    b.req.service = write ? 1 : 0;
    // One past the last answered sequence, so the request differs from the one before it; 255
    // wraps to 0.
    b.req.sequence = static_cast<uint8_t>(b.resp.sequence + 1);
    cycle();
    HxrAnswer a;
    a.par_id = b.resp.par_id;
    // A copy, so the answer outlives the next request on the same record.
    a.data.assign(b.resp.data, b.resp.data + 8);
    return a;
  }
  // T decides how many bytes are sent, so callers name it explicitly where a literal would give
  // another width.
  template <class T> HxrAnswer cyc_write(uint16_t par_id, T value, unsigned axis = 0) {
    return cyc(par_id, true, &value, sizeof value, axis);
  }
  HxrAnswer cyc_read(uint16_t par_id, unsigned axis = 0) { return cyc(par_id, false, nullptr, 0, axis); }

  // A request on the acyclic channel; its answer is collected as the NC manager does.
  HxrAnswer acyc(uint16_t par_id, bool write, const std::vector<uint8_t>& data = {}, unsigned axis = 0,
                 uint32_t* length = nullptr) {
    AxisBuffers& b = buffers[axis];
    uint8_t* f = b.acyc[0].frame;
    std::memset(f, 0, sizeof b.acyc[0].frame);
    f[0] = ++acyc_seq;
    f[1] = write ? 1 : 0;
    f[2] = static_cast<uint8_t>(par_id);
    f[3] = static_cast<uint8_t>(par_id >> 8);
    // 252 is the 256-byte frame less its header of sequence, service and ParID.
    if (!data.empty()) std::memcpy(f + 4, data.data(), data.size() < 252 ? data.size() : 252);
    b.acyc[0].length = static_cast<uint32_t>(4 + data.size());
    // The flag hands the request over, so it is set after frame and length are complete.
    b.acyc[0].flag = 1;
    cycle();
    HxrAnswer a;
    EXPECT_EQ(b.acyc[1].flag, 1u) << "answered in the cycle";
    EXPECT_EQ(b.acyc[0].flag, 0u);
    EXPECT_EQ(b.acyc[1].frame[0], f[0]) << "the sequence is kept";
    a.par_id = static_cast<uint16_t>(b.acyc[1].frame[2] | b.acyc[1].frame[3] << 8);
    // The whole data area is copied whatever the answer's size; `length` gives the real frame
    // length, header included.
    a.data.assign(b.acyc[1].frame + 4, b.acyc[1].frame + 256);
    if (length) *length = b.acyc[1].length;
    // Gives the response buffer back, so the next answer finds its flag at 0.
    b.acyc[1].flag = 0;
    return a;
  }

  static std::vector<std::string> logged() {
    std::vector<std::string> v;
    for (uint32_t i = 0; i < zr_syslog_count(); ++i) {
      zr_syslog_entry e{};
      zr_syslog_get(i, &e);
      v.push_back(e.text);
    }
    return v;
  }
  static bool logged_with(const std::string& text, uint32_t info) {
    for (uint32_t i = 0; i < zr_syslog_count(); ++i) {
      zr_syslog_entry e{};
      zr_syslog_get(i, &e);
      // Text and information must match in the same entry, and the text must match in full.
      if (text == e.text && e.info == info) return true;
    }
    return false;
  }

  HXR_NcCfg cfg{};
  HxrIfCfg ifc{};
  HxrAxisCfg axis_cfg[kMaxAxes]{};
  // Null until layout() has run, which is how start() knows whether it must lay out the axes
  // itself.
  std::unique_ptr<AxisBuffers[]> buffers;
  uint32_t systime = 0;
  uint8_t acyc_seq = 0;
  // Declared last and so destroyed first, while the configuration and buffers it was started on
  // still exist.
  std::unique_ptr<HxrInst> inst;
};
