// The virtual axis as the master of the real axis's cam automat through the loaded
// modules (orv10man, orv10hxr; one axis at 1 ms, the controller on, 128 = 1), on an HXR
// interface (every step a ParID write over the manager's cyclic parameter channel, the
// values seen through the cyclic data from the drive) and on a simulated POWERLINK node
// whose behaviour is the library (the steps as parameter lists through the manager, the
// values read at the node): cam 1 downloaded (master period 1000, slave period 500,
// a1 = 0.5), the virtual axis at 1000 units/s, 503 = 412, 502 = 260. The real axis's set
// position follows the cam from the next start-interval position of the virtual position
// on; signal 1 leads at the cam's end through a seven-section compensation (mode 30)
// into state 2, with position and slope kept at both ends; a slave speed limit below
// what the compensation needs gives 5101 once, which the manager enters into the axis.
#include <cmath>
#include <cstring>
#include <vector>
#include "cmd/nc_action.h"
#include "cmd/nc_par_list.h"
#include "hxr_loaded_rig.hpp"
#include "hxr_motion_rig.hpp"
#include "net/nc_hxr.h"
#include "net/nc_net.h"
#include "nc_util.h"

namespace {

using Entries = std::vector<std::pair<uint16_t, uint32_t>>;

uint32_t bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// What the scenario sees of the axis after a cycle.
struct Sample {
  int32_t master = 0;   // 412
  double y = 0.0;       // the real axis's output position: 428 + its fraction 1049
  // 111, 619, 627, each with whether this cycle brought it (an HXR interface brings one a
  // cycle, over the cyclic parameter channel)
  int32_t act = 0;
  int32_t ma_off = 0;
  uint32_t count = 0;
  bool has_act = true, has_off = true, has_count = true;
  int32_t at = 0;       // the master position these three belong to (the channel answers
                        // at the cycle's start, before the automat's step)
  uint16_t cam = 0;     // 633
  uint8_t state = 0;    // 517
  uint8_t kind = 0;     // 529
};

// The two ways to the drive.
struct Drive {
  virtual ~Drive() = default;
  virtual void prepare() = 0;  // controller on, 128 = 1, limits 20000 units/s, 200000 units/s^2
  virtual void download_cam(const std::vector<uint8_t>& cam) = 0;
  virtual void send(const Entries& e) = 0;
  virtual void step() = 0;
  virtual Sample sample() = 0;
  // Whether the cycles also read over the channel that the manager uses itself (for the
  // drive's error record): off once they are not needed.
  virtual void observe(bool on) { (void)on; }
  // One cycle of the scenario and what it saw.
  virtual Sample cycle() {
    step();
    return sample();
  }
  virtual std::vector<uint16_t> nc_errors() = 0;
};

// The drive errors the manager entered into its axis: the current one, then its FIFO.
std::vector<uint16_t> errors_of(const NC_OBJ_ELE* el) {
  std::vector<uint16_t> v;
  const NC_ERR_DISPLAY* d = el->err_display;
  if (d->counts[0] || d->counts[1] || d->counts[2]) v.push_back(d->current.Number);
  const NC_FIFO_HDR& f = el->err_fifo.hdr;
  for (uint16_t p = f.rd; p != f.wr; p = static_cast<uint16_t>(p + f.entry_size >= f.end ? NC_FIFO_HDR_SIZE : p + f.entry_size))
    v.push_back(el->err_fifo.entry[(p - NC_FIFO_HDR_SIZE) / f.entry_size].rec.Number);
  return v;
}

std::vector<uint8_t> cam1() {
  std::vector<uint8_t> b(48, 0);
  const int32_t mp = 1000, sp = 500;
  const uint32_t n = 1;
  const float a1 = 0.5f, xe = 1000.0f;
  std::memcpy(&b[0], &mp, 4), std::memcpy(&b[4], &sp, 4), std::memcpy(&b[8], &n, 4);
  std::memcpy(&b[16], &a1, 4), std::memcpy(&b[40], &xe, 4);
  return b;
}

struct Seen {
  int first = -1;  // master position where the cam began
  int comp_from = -1, comp_to = -1;
  int errors = 0;
  uint16_t error = 0;
};

// The scenario, with state 2's slave speed limit in compensation (764) when `limit` is
// not 0.
void run_scenario(Drive& d, float limit, Seen& r) {
  d.prepare();
  if (::testing::Test::HasFatalFailure()) return;
  const size_t before = d.nc_errors().size();  // what the boot left
  d.download_cam(cam1());
  if (::testing::Test::HasFatalFailure()) return;
  d.send({{770, 1}});
  Entries cfg = {
      // the virtual axis at 1000 units/s, 1 unit per cycle from its first cycle on
      {406, bits(1.0e6f)}, {402, bits(1000.0f)},
      {503, 412}, {505, 1000}, {506, bits(1000.0f)},
      // state 0: event 0 the start interval (type 10) into state 1
      {507, 0}, {508, 0}, {513, 10}, {515, 1},
      // state 1: cam 1 at 1:1; event 0 signal 1 (91) at the cam's end (attribute 12)
      // into state 2; event 1 the cam's end (12, attribute 12) into itself. At the cam's
      // end the first slot whose event is set fires, so the signal comes first.
      {507, 1}, {509, 1}, {519, 1}, {520, 1}, {508, 0}, {513, 91}, {514, 12}, {515, 2},
      {508, 1}, {513, 12}, {514, 12}, {515, 1},
      // state 2: cam 1 after a seven-section compensation (30) over 400 master and 300
      // slave units
      {507, 2}, {509, 1}, {519, 1}, {520, 1}, {510, 30}, {511, 400}, {512, 300}};
  if (limit > 0.0f) cfg.push_back({764, bits(limit)});
  cfg.push_back({502, 260});
  d.send(cfg);
  if (::testing::Test::HasFatalFailure()) return;
  Sample s = d.sample();
  const int first = 1000 * (s.master / 1000 + 1);
  r.first = first;
  const int e = first + 2000;  // the second cam's end, after the signal
  double y_prev = s.y, v_prev = 0.0;
  bool signalled = false;
  for (int k = 0; k < 5000; ++k) {
    if (!signalled && s.master >= first + 1300) {
      d.send({{516, 1}});
      signalled = true;
    }
    if (s.master >= e - 10) d.observe(false);
    s = d.cycle();
    const int ma = s.master;
    const double y = s.y, dy = y - y_prev;
    if (ma < first) {
      ASSERT_EQ(s.state, 0u) << ma;
      ASSERT_NEAR(y, 0.0, 1e-9) << ma;
    } else if (ma < e) {
      // the cam: 0.5 slave units per master unit, repeated at each end
      ASSERT_EQ(s.state, 1u) << ma;
      ASSERT_NEAR(y, 0.5 * (ma - first), 1e-4) << ma;
      if (s.has_off && s.at >= first) {
        ASSERT_EQ(s.ma_off, first + 1000 * ((s.at - first) / 1000)) << s.at;
      }
      if (s.has_count && s.at >= first) {
        ASSERT_EQ(s.count, static_cast<uint32_t>(1 + (s.at - first) / 1000)) << s.at;
      }
      ASSERT_EQ(s.cam, 1u);
      if (s.has_act) {
        ASSERT_NEAR(s.act, 0.5 * (s.at - first), 1.0) << "the encoder position follows, " << s.at;
      }
    } else if (ma < e + 400) {
      // the compensation: no jump in position or speed, the acceleration within the
      // axis's limit (200000 units/s^2: 0.2 per cycle^2)
      if (r.comp_from < 0) r.comp_from = ma;
      ASSERT_EQ(s.kind, 1u) << ma;
      ASSERT_EQ(s.state, 2u) << ma;
      ASSERT_LE(std::fabs(dy - v_prev), 0.2 * 1.001) << ma;
    } else {
      if (r.comp_to < 0) r.comp_to = ma;
      ASSERT_EQ(s.kind, 0u) << ma;
      ASSERT_NEAR(y, 1000.0 + 300.0 + 0.5 * (ma - e - 400), 1e-4) << ma;
    }
    if (ma == e) {
      EXPECT_NEAR(y, 1000.0, 1e-4) << "position at the compensation's start";
      EXPECT_NEAR(dy, 0.5, 1e-4) << "the cam's slope up to it";
    }
    if (ma == e + 1) {
      EXPECT_NEAR(dy, 0.5, 1e-3) << "the slope at its start (within its first cycle's jerk)";
    }
    if (ma == e + 400) {
      EXPECT_NEAR(y, 1300.0, 1e-4) << "position at its end";
    }
    if (ma == e + 401) {
      EXPECT_NEAR(dy, 0.5, 1e-4) << "the slope after its end";
    }
    y_prev = y, v_prev = dy;
    if (ma > e + 1500) break;
  }
  d.observe(true);
  s = d.cycle();
  for (int k = 0; k < 3 && !s.has_count; ++k) s = d.cycle();
  EXPECT_EQ(s.count, 3u) << "two cam repetitions and the change into state 2";
  const std::vector<uint16_t> all = d.nc_errors();
  r.errors = static_cast<int>(all.size() - before);
  r.error = r.errors > 0 ? all[before] : 0;
}

// ---- on a simulated network node whose behaviour is the library ----
class HxrVaxCamNet : public HxrMotionRig, public Drive {
 protected:
  void prepare() override { HxrMotionRig::prepare(); }
  void step() override { HxrMotionRig::step(); }
  // 432 = {501 = 1, 500} with the data in the same acyclic frame.
  void download_cam(const std::vector<uint8_t>& cam) override {
    std::vector<uint8_t> f(12, 0);
    f[0] = 1;
    const uint32_t len = static_cast<uint32_t>(cam.size());
    std::memcpy(&f[2], &len, 4);
    f.insert(f.end(), cam.begin(), cam.end());
    const auto a = acyc(432, true, f.data(), f.size());
    ASSERT_GE(a.size(), 4u);
    ASSERT_EQ(a[2] | a[3] << 8, 432) << "432 refused: " << (a.size() >= 6 ? (a[4] | a[5] << 8) : 0);
  }
  // A format-2 list through the manager's parameter-list command.
  void send(const Entries& v) override {
    std::vector<uint8_t> e;
    for (const auto& p : v) {
      uint8_t x[12] = {};
      nc_put16(x, 0, p.first);
      nc_put32(x, 4, p.second);
      e.insert(e.end(), x, x + 12);
    }
    uint8_t record[40] = {};
    nc_put32(record, NC_LIST_REC_LENGTH, static_cast<uint32_t>(e.size()));
    nc_put32(record, NC_LIST_REC_ENTRIES, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e.data())));
    nc_put16(record, NC_LIST_REC_FORMAT, 2);
    NC_OBJ_ELE* el = &m->first_ele[0];
    uint8_t* par = static_cast<uint8_t*>(el->par_record);
    std::memset(par, 0, 44);
    nc_put32(par, 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)));
    int n = 0;
    unsigned short r;
    while ((r = action()(el, 567, 512)) == 1 && n < 100) step(), ++n;
    ASSERT_EQ(r, 0u) << "the list command is taken";
    while (!record[NC_LIST_REC_ACCEPTED] && !record[NC_LIST_REC_REJECTED] && n < 2000) step(), ++n;
    ASSERT_EQ(record[NC_LIST_REC_ACCEPTED], 1u) << "accepted; entries done " << nc_get32(record, NC_LIST_REC_COUNT);
  }
  Sample sample() override {
    Sample s;
    s.master = s.at = read<int32_t>(412);
    s.y = read<int32_t>(428) + static_cast<double>(read<float>(1049));
    s.act = read<int32_t>(111);
    s.ma_off = read<int32_t>(619);
    s.count = read<uint32_t>(627);
    s.cam = read<uint16_t>(633);
    s.state = read<uint8_t>(517);
    s.kind = read<uint8_t>(529);
    return s;
  }
  std::vector<uint16_t> nc_errors() override { return errors_of(&m->first_ele[0]); }
};

TEST_F(HxrVaxCamNet, VirtualMasterCamAndCompensation) {
  Seen r;
  run_scenario(*this, 0.0f, r);
  EXPECT_EQ(r.first, 1000);
  EXPECT_EQ(r.comp_from, 3000);
  EXPECT_EQ(r.comp_to, 3400);
  EXPECT_EQ(r.errors, 0) << "inside the limits";
}

TEST_F(HxrVaxCamNet, CompensationBeyondItsSpeedLimitIsReportedOnce) {
  // 300 slave units over 400 master units at 1000 units/s need more than 600 units/s
  Seen r;
  run_scenario(*this, 600.0f, r);
  EXPECT_EQ(r.comp_from, 3000);
  EXPECT_EQ(r.errors, 1);
  EXPECT_EQ(r.error, 5101u);
}

// ---- on an HXR interface ----
class HxrVaxCamLoaded : public HxrLoadedRig, public Drive {
 protected:
  void SetUp() override {
    HxrLoadedRig::SetUp();
    ASSERT_EQ(zr_taskclass_configure(1, 1000, 0), 0u);
    boot_hxr(hxr_axis("X1", 1), l);
    if (HasFatalFailure()) return;
    m = l->first_module;
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 20000 && m->net_phase != 90; ++i) zr_taskclass_step(l->cyc_task_class);
    ASSERT_EQ(m->net_phase, 90u) << logText();
  }
  HxrAxisCfg* node() const { return nc_hxr_link(m, 0)->node; }
  // A cycle of the manager's task with a new sequence in the frame to the drive, which
  // the drive answers with its cyclic data.
  void step() override {
    ++static_cast<uint8_t*>(node()->frame_to)[0];
    zr_taskclass_step(l->cyc_task_class);
  }
  // One request of the cyclic parameter channel, answered in the cycle: the answer's ParID.
  uint16_t cyc(uint16_t par_id, const void* data, size_t n) {
    auto* req = static_cast<uint8_t*>(node()->cyc_par_request);
    auto* resp = static_cast<uint8_t*>(node()->cyc_par_response);
    std::memset(req, 0, 12);
    req[0] = static_cast<uint8_t>(par_id);
    req[1] = static_cast<uint8_t>(par_id >> 8);
    std::memcpy(req + 2, data, n);
    req[10] = 1;
    req[11] = static_cast<uint8_t>(resp[11] + 1);
    step();
    EXPECT_EQ(resp[11], req[11]) << "answered in one cycle";
    return static_cast<uint16_t>(resp[0] | resp[1] << 8);
  }
  void wr(uint16_t par_id, uint32_t v, size_t n = 4) {
    const auto* resp = static_cast<const uint8_t*>(node()->cyc_par_response);
    ASSERT_EQ(cyc(par_id, &v, n), par_id) << "write " << par_id << " = " << v << ": error " << (resp[2] | resp[3] << 8)
                                          << " info " << (resp[4] | resp[5] << 8);
  }
  void prepare() override {
    for (uint16_t id : {119, 120}) wr(id, bits(20000.0f));
    for (uint16_t id : {121, 122, 123, 124}) wr(id, bits(200000.0f));
    wr(128, 1, 1);
    wr(93, 258, 2);  // controller on
    // the cyclic data from the drive, record 0: what the scenario samples
    wr(234, 0, 1);
    const uint16_t ids[] = {412, 428, 1049, 633, 517, 529};
    for (unsigned k = 0; k < sizeof ids / sizeof ids[0]; ++k) wr(235, k, 1), wr(236, ids[k], 2);
    for (int i = 0; i < 5; ++i) step();
    ASSERT_EQ(sample().state, 255u) << "no automat state before its start, seen in the cyclic data";
  }
  // 432 = {501 = 1, 500}, then the cam in 6-byte segments.
  void download_cam(const std::vector<uint8_t>& cam) override {
    uint8_t head[6] = {1, 0};
    const uint32_t len = static_cast<uint32_t>(cam.size());
    std::memcpy(head + 2, &len, 4);
    ASSERT_EQ(cyc(432, head, 6), 432u);
    for (size_t at = 0; at < cam.size(); at += 6) {
      const uint16_t id = cam.size() - at <= 6 ? 1071 : 1070;
      ASSERT_EQ(cyc(id, &cam[at], 6), id) << at;
    }
  }
  // Each entry a write of its own, one per cycle; the byte types by their ParIDs.
  void send(const Entries& v) override {
    for (const auto& p : v) {
      const uint16_t id = p.first;
      const bool byte = (id >= 507 && id <= 516) || id == 770 ? id != 509 && id != 511 && id != 512 : false;
      const bool word = id == 502 || id == 503 || id == 509 || id == 770;
      wr(id, p.second, byte && !word ? 1 : word ? 2 : 4);
    }
  }
  // The cyclic data from the drive behind the sequence byte: 412, 428, 1049 (4 bytes
  // each), 633 (2), 517, 529 (1); what the channel answered last.
  Sample sample() override {
    const uint8_t* f = static_cast<const uint8_t*>(node()->frame_from) + 2;
    Sample s = last;
    float frac;
    int32_t yi;
    std::memcpy(&s.master, f, 4);
    std::memcpy(&yi, f + 4, 4), std::memcpy(&frac, f + 8, 4);
    s.y = yi + static_cast<double>(frac);
    std::memcpy(&s.cam, f + 12, 2);
    s.state = f[14], s.kind = f[15];
    s.has_act = s.has_off = s.has_count = false;
    return s;
  }
  void observe(bool on) override { observing = on; }
  // A cycle with a read of 111, 619 or 627 by turns over the channel.
  Sample cycle() override {
    if (!observing) {
      step();
      return last = sample();
    }
    static const uint16_t ids[3] = {111, 619, 627};
    const uint16_t id = ids[turn++ % 3];
    auto* req = static_cast<uint8_t*>(node()->cyc_par_request);
    const auto* resp = static_cast<const uint8_t*>(node()->cyc_par_response);
    std::memset(req, 0, 12);
    req[0] = static_cast<uint8_t>(id), req[1] = static_cast<uint8_t>(id >> 8);
    req[11] = static_cast<uint8_t>(resp[11] + 1);
    const int32_t before = last.master;
    step();
    Sample s = sample();
    s.at = before;
    if ((resp[0] | resp[1] << 8) == id) {
      int32_t v;
      std::memcpy(&v, resp + 2, 4);
      if (id == 111) s.act = v, s.has_act = true;
      if (id == 619) s.ma_off = v, s.has_off = true;
      if (id == 627) s.count = static_cast<uint32_t>(v), s.has_count = true;
    }
    last = s;
    return s;
  }
  std::vector<uint16_t> nc_errors() override { return errors_of(&m->first_ele[0]); }
  MC_NC_LIST* l = nullptr;
  NC_MOD* m = nullptr;
  Sample last;
  unsigned turn = 0;
  bool observing = true;
};

TEST_F(HxrVaxCamLoaded, VirtualMasterCamAndCompensation) {
  Seen r;
  run_scenario(*this, 0.0f, r);
  EXPECT_EQ(r.comp_to - r.comp_from, 400);
  EXPECT_EQ(r.errors, 0) << "inside the limits";
}

TEST_F(HxrVaxCamLoaded, CompensationBeyondItsSpeedLimitIsReportedOnce) {
  Seen r;
  run_scenario(*this, 600.0f, r);
  EXPECT_EQ(r.errors, 1);
  EXPECT_EQ(r.error, 5101u);
}

}  // namespace
