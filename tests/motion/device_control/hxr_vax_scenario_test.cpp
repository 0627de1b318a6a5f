// The virtual axis as the master of the real axis's cam automat on a simulated POWERLINK
// node whose behaviour is the loaded library, under the loaded NC manager, one axis at
// 1 ms with the controller on and 128 = 1: cam 1 downloaded (master period 1000, slave
// period 500, a1 = 0.5), and the virtual axis's movement and the automat's configuration
// sent as parameter lists through the manager, 502 = 260 the last entry. The real axis's
// set position follows the cam from the next start-interval position of the virtual
// position on; signal 1 leads at the cam's end through a seven-section compensation
// (mode 30) into state 2, with position and slope kept at both ends; a slave speed limit
// below what the compensation needs gives 5101 once.
#include <cmath>
#include <cstring>
#include <vector>
#include "cmd/nc_action.h"
#include "cmd/nc_par_list.h"
#include "hxr_motion_rig.hpp"
#include "nc_util.h"

namespace {

class HxrVaxScenario : public HxrMotionRig {
 protected:
  // A format-2 list through the manager's parameter-list command; the cycles it took.
  int send_list(const std::vector<std::pair<uint16_t, uint32_t>>& v) {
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
    EXPECT_EQ(r, 0u) << "the list command is taken";
    while (!record[NC_LIST_REC_ACCEPTED] && !record[NC_LIST_REC_REJECTED] && n < 2000) step(), ++n;
    EXPECT_EQ(record[NC_LIST_REC_ACCEPTED], 1u) << "the list is accepted, entries done " << nc_get32(record, NC_LIST_REC_COUNT);
    return n;
  }
  // The drive errors the manager entered into the axis: its current one, then its FIFO.
  std::vector<uint16_t> nc_errors() const {
    const NC_OBJ_ELE* el = &m->first_ele[0];
    std::vector<uint16_t> v;
    const NC_ERR_DISPLAY* d = el->err_display;
    if (d->counts[0] || d->counts[1] || d->counts[2]) v.push_back(d->current.Number);
    const NC_FIFO_HDR& f = el->err_fifo.hdr;
    for (uint16_t p = f.rd; p != f.wr; p = static_cast<uint16_t>(p + f.entry_size >= f.end ? NC_FIFO_HDR_SIZE : p + f.entry_size))
      v.push_back(el->err_fifo.entry[(p - NC_FIFO_HDR_SIZE) / f.entry_size].rec.Number);
    return v;
  }
  static uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
  }
  // The real axis's output (set) position: 428 with its fraction 1049.
  static double out_pos() { return read<int32_t>(428) + static_cast<double>(read<float>(1049)); }
  static double vax_pos() { return read<int32_t>(412); }
  // The cam downloaded to index 1 by 432 = {501 = 1, 500} with the data in the same frame.
  static void download_cam() {
    std::vector<uint8_t> f(12 + 48, 0);
    f[0] = 1;  // 501
    const uint32_t len = 48;
    std::memcpy(&f[2], &len, 4);
    const int32_t mp = 1000, sp = 500;
    const uint32_t n = 1;
    const float a1 = 0.5f, xe = 1000.0f;
    std::memcpy(&f[12], &mp, 4), std::memcpy(&f[16], &sp, 4), std::memcpy(&f[20], &n, 4);
    std::memcpy(&f[28], &a1, 4), std::memcpy(&f[52], &xe, 4);
    const auto a = acyc(432, true, f.data(), f.size());
    ASSERT_GE(a.size(), 4u);
    ASSERT_EQ(a[2] | a[3] << 8, 432) << "432 refused: " << (a.size() >= 6 ? (a[4] | a[5] << 8) : 0);
  }
};

// The scenario, with state 2's slave speed limit in compensation (764) when `limit` is
// not 0; the errors the manager's axis shows afterwards.
struct Seen {
  int first = -1;          // master position where the cam began
  int comp_from = -1, comp_to = -1;
  int errors = 0;
  uint16_t error = 0;
};

class HxrVaxCamScenario : public HxrVaxScenario {
 protected:
  void run(float limit, Seen& r) {
    prepare();
    if (HasFatalFailure()) return;
    const size_t before = nc_errors().size();  // what the boot left (ParIDs the library has not)
    download_cam();
    if (HasFatalFailure()) return;
    send_list({{770, 1}});
    std::vector<std::pair<uint16_t, uint32_t>> cfg = {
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
    send_list(cfg);
    const int first = 1000 * static_cast<int>(std::ceil((vax_pos() + 1.0) / 1000.0));
    r.first = first;
    const int e = first + 2000;  // the second cam's end, after the signal
    double y_prev = out_pos(), v_prev = 0.0;
    bool signalled = false;
    for (int k = 0; k < 5000; ++k) {
      if (!signalled && vax_pos() >= first + 1300) {
        send_list({{516, 1}});
        signalled = true;
      }
      step();
      const int ma = static_cast<int>(vax_pos());
      const double y = out_pos();
      const double dy = y - y_prev;
      const uint8_t st = read<uint8_t>(517), kind = read<uint8_t>(529);
      if (ma < first) {
        EXPECT_EQ(st, 0u) << ma;
        EXPECT_NEAR(y, 0.0, 1e-9) << ma;
      } else if (ma < e) {
        // the cam: 0.5 slave units per master unit, repeated at each end
        ASSERT_EQ(st, 1u) << ma;
        ASSERT_NEAR(y, 0.5 * (ma - first), 1e-4) << ma;
        ASSERT_EQ(read<int32_t>(619), first + 1000 * ((ma - first) / 1000)) << ma;
        ASSERT_EQ(read<uint16_t>(633), 1u);
        ASSERT_NEAR(read<int32_t>(111), y, 1.0) << "the encoder position follows, " << ma;
      } else if (ma < e + 400) {
        // the compensation: no jump in position or speed, the acceleration within the
        // axis's limit (200000 units/s^2: 0.2 per cycle^2)
        if (r.comp_from < 0) r.comp_from = ma;
        ASSERT_EQ(kind, 1u) << ma;
        ASSERT_EQ(st, 2u) << ma;
        ASSERT_LE(std::fabs(dy - v_prev), 0.2 * 1.001) << ma;
      } else {
        if (r.comp_to < 0) r.comp_to = ma;
        ASSERT_EQ(kind, 0u) << ma;
        ASSERT_NEAR(y, 1000.0 + 300.0 + 0.5 * (ma - e - 400), 1e-4) << ma;
      }
      if (ma == e + 1) {
        EXPECT_NEAR(dy, 0.5, 1e-3) << "the slope at the compensation's start (within its first cycle's jerk)";
      }
      if (ma == e + 401) {
        EXPECT_NEAR(dy, 0.5, 1e-4) << "the slope after its end";
      }
      if (ma == e) {
        EXPECT_NEAR(y, 1000.0, 1e-4) << "position at its start";
      }
      if (ma == e + 400) {
        EXPECT_NEAR(y, 1300.0, 1e-4) << "position at its end";
      }
      y_prev = y, v_prev = dy;
      if (ma > e + 1500) break;
    }
    EXPECT_GE(read<uint32_t>(627), 3u) << "state changes counted";
    const std::vector<uint16_t> all = nc_errors();
    r.errors = static_cast<int>(all.size() - before);
    r.error = r.errors > 0 ? all[before] : 0;
    return;
  }
};

TEST_F(HxrVaxCamScenario, VirtualMasterCamAndCompensationThroughTheManager) {
  Seen r;
  run(0.0f, r);
  EXPECT_EQ(r.first, 1000);
  EXPECT_EQ(r.comp_from, 3000);
  EXPECT_EQ(r.comp_to, 3400);
  EXPECT_EQ(r.errors, 0) << "inside the limits";
}

TEST_F(HxrVaxCamScenario, CompensationBeyondItsSpeedLimitIsReportedOnce) {
  // 300 slave units over 400 master units at 1000 units/s need more than 600 units/s
  Seen r;
  run(600.0f, r);
  EXPECT_EQ(r.comp_from, 3000);
  EXPECT_EQ(r.errors, 1);
  EXPECT_EQ(r.error, 5101u);
}

}  // namespace
