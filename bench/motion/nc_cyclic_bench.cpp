// The NC manager's cyclic task: one cycle with nothing to do for 1, 16, 64 and 253 axes (one
// drive each, every drive with a new frame) against a hand-written cycle over the same
// drives with the same new frames (x_floor) that does the same work plainly: the bytes that
// the application and the motion library share with the manager in the axis structures,
// their state records and the module objects, at their places in records of the same size
// (one set per drive, as many cache lines as those bytes span), the manager's own state of
// a drive compact. Per cycle the cycle counter and the system tick, the newest trace time read
// under a host mutex and compared with the platform clock; per drive the frame's
// newness (else its missed frames counted against the allowed ones), the network's
// phase; per axis the network bytes of the real and virtual axis and the module object,
// the status word (traced when it changed) and the four positions and speeds, and,
// under a host mutex as the manager works under its global-variables section, the
// pending-command checks, the status and error bits of both axes, the movement decoding
// and stop waits, the checks for new commands (drive errors, network control, homing,
// the override against the one sent, the setup countdown) and the PLCopen state of
// both axes (the motion library's state word in the state record when it entered one);
// the counter
// "x_budget" is the cycle's share of the 400 us network cycle, "ns_per_axis" shows the
// growth with the axes, and the platform heap calls per cycle are counted. A write list
// of 50 entries over a drive that answers after 1 or 2 network cycles reports the
// manager cycles it takes against entries x latency ("x_entries_latency").
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>
#include "boot/nc_boot.h"
#include "cmd/nc_action.h"
#include "cmd/nc_par_list.h"
#include "cyc/nc_cyclic.h"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "nc_drive_fixture.hpp"
#include "nc_test_config.hpp"
#include "orv10/orv_atomic.h"
#include "zr/anchor.h"
#include "zr/rtk.h"
#include "zr/sim/reset.h"
#include "zr/sim/sm.h"

namespace {

constexpr double kNetworkCycleNs = 400'000.0;

// A list of `drives` POWERLINK drives with one axis each, all in normal operation with
// the network initialisation's defaults and the manager's sections.
struct Drives {
  TestConfig c;
  MC_NC_LIST* l = nullptr;
  std::vector<NC_MOD*> mods;
  explicit Drives(unsigned drives) {
    zr_platform_reset();
    NC_CFG_PLK_IF& r = c.plk[c.plk_n++];
    std::strncpy(r.name, "IF1", sizeof r.name - 1);
    for (unsigned i = 0; i < drives; ++i) r.nodes[i] = static_cast<uint16_t>(i + 1);
    r.node_count = static_cast<uint8_t>(drives);
    for (unsigned i = 0; i < drives; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "X%u", i + 1);
      c.object(name, NC_OBJ_AXIS, NC_IFTYP_PLK, 0, static_cast<uint16_t>(i + 1), 0);
    }
    l = nc_list_alloc(c.finish(), 0x5092, nullptr);
    RtkCreateCriticalSection("Orv10CmdSema", &l->cs_cmd);
    RtkCreateCriticalSection("Orv10GlVarCritS", &l->cs_glvar);
    RtkCreateCriticalSection("Orv10NetTrCritS", &l->cs_nettr);
    l->cycle_state = NC_CYC_STATE_RUN;
    for (NC_MOD* m = l->first_module; m; m = m->next) {
      m->task_class = l->cyc_task_class;
      m->net_phase = 90;
      m->drive_channels = 1;
      m->cyclic_active = 1;
      m->allowed_missed = 3;
      m->channel[0].present = 1;
      // the network initialisation's defaults (the full override taken as sent), so
      // that no command waits to start
      NetworkInit_InitNcManDefaultValues(m);
      mods.push_back(m);
    }
  }
  void new_frames() {
    for (NC_MOD* m : mods) ++m->frame_counter;
  }
};

// The floor's cycle: the same per-cycle, per-drive and per-axis work written plainly. What
// the application and the motion library read of an axis lies where their records put it:
// the floor writes and reads those bytes in records of the same layout and size (the axis
// structure with its state record behind it, the module object), one set per drive; the
// manager's own state of a drive and its axes is kept compact, as a plain cycle would keep
// it.
class PlainCycle {
 public:
  explicit PlainCycle(Drives& d) : d_(d), drives_(d.mods.size()), records_(d.mods.size()) {
    for (size_t i = 0; i < drives_.size(); ++i) {
      Records& r = records_[i];
      drives_[i].real = reinterpret_cast<ORV10AXIS_typ*>(r.real);
      drives_[i].virt = reinterpret_cast<ORV10AXIS_typ*>(r.virt);
      drives_[i].realAs = reinterpret_cast<NC_AXIS_STATE*>(r.real + NC_AXIS_SIZE);
      drives_[i].virtAs = reinterpret_cast<NC_AXIS_STATE*>(r.virt + NC_AXIS_SIZE);
      drives_[i].module = r.module;
      for (ORV10AXIS_typ* a : {drives_[i].real, drives_[i].virt}) {
        a->plcopen_mode = 1;
        a->override_v = a->override_a = 10000;  // as sent
      }
    }
  }

  void cycle() {
    ++counter_;
    std::memcpy(&tick_, static_cast<const uint8_t*>(GetRpsAnchorAddress(0)) + ZR_ANCHOR_OFS_TICK, 4);
    uint32_t newest;
    {
      std::lock_guard<std::mutex> g(traceLock_);
      newest = traceNewest_;
    }
    if (RtkReadUsecCounter() - newest > 0x7F000000u) traceNewest_ = RtkReadUsecCounter();
    if (orv_atomic_acquire_u8(&d_.l->cycle_state) != NC_CYC_STATE_RUN) return;
    for (size_t i = 0; i < drives_.size(); ++i) drive(d_.mods[i], drives_[i]);
  }

 private:
  // The application's bytes of an axis that have no name in its structure.
  static constexpr unsigned kInputs = 328, kErrFlag0 = 1112, kErrFlag1 = 1113, kBit18 = 1114, kHomingOk = 692;
  static constexpr unsigned kModCyclicActive = 92, kModPhaseAbove0 = 93;
  // One drive's records as the manager lays them out: axis structure and state record in
  // a row, the module object's area.
  struct Records {
    alignas(64) uint8_t real[NC_AXIS_SIZE + NC_AXIS_STATE_SIZE] = {};
    alignas(64) uint8_t virt[NC_AXIS_SIZE + NC_AXIS_STATE_SIZE] = {};
    alignas(64) uint8_t module[NC_MODOBJ_AREA_SIZE] = {};
  };
  struct AxisState {  // the manager's own record of an axis
    uint8_t homing, stopWait, stopFlag, overrideOff, setupActive, noDriveErrors;
    uint16_t stopCount, setupCountdown, overrideSent[2] = {10000, 10000}, overrideCount;
  };
  struct Drive {
    uint32_t lastFrame = 0, status = 0, prevStatus = 0;
    uint8_t missed = 0, newData = 0, pending = 0, pendingHp = 0;
    AxisState realState{}, virtState{};
    uint8_t motionMasks[4] = {};
    ORV10AXIS_typ* real = nullptr;
    ORV10AXIS_typ* virt = nullptr;
    NC_AXIS_STATE* realAs = nullptr;
    NC_AXIS_STATE* virtAs = nullptr;
    uint8_t* module = nullptr;
  };

  static uint8_t bit(uint32_t w, unsigned n) { return static_cast<uint8_t>((w >> n) & 1u); }
  static uint8_t* bytes(ORV10AXIS_typ* a) { return reinterpret_cast<uint8_t*>(a); }

  static void movement(ORV10AXIS_typ* a, uint32_t w, unsigned b10, unsigned b11, unsigned b12) {
    a->move_status = bit(w, b10);
    if (!bit(w, b11) && !bit(w, b12)) {
      a->move_kind = 0;
      a->move_subject = 0;
    } else if (bit(w, b12)) {
      a->move_kind = 261;
      a->move_subject = 136;
    } else if (a->move_kind == 0) {
      a->move_kind = 1;
      a->move_subject = 0;
    }
  }
  static void stopWait(AxisState& s, uint32_t w, unsigned stopBit) {
    if (!s.stopWait) return;
    if (s.stopCount > 0) --s.stopCount;
    if (s.stopCount == 0) {
      s.stopFlag = 0;
      if (bit(w, stopBit)) s.stopWait = 0;
    }
  }
  static void plcState(ORV10AXIS_typ* a, const NC_AXIS_STATE* as) {
    if (a->plcopen_mode != 1) return;
    const uint8_t* word = static_cast<const uint8_t*>(as->plc_state_word);
    uint16_t code;
    if (word) code = word[1];
    else if (bytes(a)[kErrFlag0]) code = 10;
    else if (!a->vaxis_controller) code = 1;
    else if (a->move_kind == 0) code = 2;
    else if (a->move_kind == 106) code = 3;
    else if (a->move_kind == 261) code = a->move_subject == 261 ? 5 : 4;
    else code = 9;
    a->plc_state = code;
  }
  void command(Drive& x) { ++x.pending; }  // a command started (not in a cycle with nothing to do)

  void drive(NC_MOD* m, Drive& x) {
    if (!m->task_class || m->net_phase != 90) return;
    x.newData = m->frame_counter != x.lastFrame;
    if (x.newData) {
      x.lastFrame = m->frame_counter;
      x.missed = 0;
    } else if (x.missed < 0xFF && ++x.missed > m->allowed_missed && m->cyclic_active) {
      m->net_phase = 0;  // the cyclic time-out
      return;
    }
    ORV10AXIS_typ* real = x.real;
    ORV10AXIS_typ* virt = x.virt;
    real->net_init = virt->net_init = m->cyclic_active;
    real->net_init_started = virt->net_init_started = m->net_phase_above0;
    x.module[kModCyclicActive] = m->cyclic_active;
    x.module[kModPhaseAbove0] = m->net_phase_above0;
    real->net_up = m->drive_answered;
    const NC_CYC_PAR_CHANNEL& cp = m->cyc_par[0];
    if (x.newData) {
      x.status = cp.drive_status;
      if (x.status != x.prevStatus) {
        x.prevStatus = x.status;
        std::lock_guard<std::mutex> g(traceLock_);
        traceNewest_ = RtkReadUsecCounter();
      }
      real->position = cp.pos_real;
      real->speed = cp.speed_real;
      virt->position = cp.pos_virtual;
      virt->speed = cp.speed_virtual;
    }
    std::lock_guard<std::mutex> g(glvarLock_);
    if (x.pending || x.pendingHp) return;  // a command step would run here
    const uint32_t w = x.status;
    if (x.newData) {
      for (unsigned b = 0; b < 6; ++b) bytes(real)[kInputs + b] = bit(w, b);
      real->vaxis_controller = bit(w, 8);
      real->vaxis_mark = bit(w, 19);
      real->sim_on = bit(w, 25);
      bytes(real)[kBit18] = bit(w, 18);
    }
    bytes(real)[kErrFlag0] = bit(w, 16) || real->err.counts[0];
    bytes(real)[kErrFlag1] = bit(w, 17) || real->err.counts[1];
    bytes(virt)[kErrFlag0] = bit(w, 14) || virt->err.counts[0];
    bytes(virt)[kErrFlag1] = bit(w, 15) || virt->err.counts[1];
    if (x.newData) {
      if (!bit(w, 9)) bytes(real)[kHomingOk] = 0;
      else if (x.realState.homing == 0) bytes(real)[kHomingOk] = 1;
      else if (x.realState.homing == 20) x.realState.homing = 1;
      uint8_t* f = x.motionMasks;
      if (!(f[0] & 0x80u)) movement(real, w, 10, 11, 12);
      if (!(f[0] & 0x40u)) movement(virt, w, 22, 23, 24);
      for (uint8_t k = 0x80u; k >= 0x40u; k >>= 1)
        if ((f[0] & k) && (f[1] & k) && !(f[3] & k) && !(f[2] & k)) f[0] = f[1] = static_cast<uint8_t>(f[0] & ~k);
      stopWait(x.realState, w, 13);
      stopWait(x.virtState, w, 7);
    }
    if (m->cyclic_active) {
      if ((bit(w, 16) || bit(w, 17)) && !x.realState.noDriveErrors) command(x);
      if ((bit(w, 14) || bit(w, 15)) && !x.virtState.noDriveErrors) command(x);
      if (m->netctrl_request) command(x);
      if (x.realState.homing == 1) command(x);
      ORV10AXIS_typ* axes[2] = {real, virt};
      AxisState* states[2] = {&x.realState, &x.virtState};
      for (unsigned i = 0; i < 2; ++i) {
        AxisState& s = *states[i];
        if (axes[i]->override_v != s.overrideSent[0] && !s.overrideOff &&
            (s.overrideCount == 0 || --s.overrideCount == 0))
          command(x);
      }
      if (x.realState.setupActive && (x.realState.setupCountdown == 0 || --x.realState.setupCountdown == 0))
        command(x);
    }
    plcState(real, x.realAs);
    plcState(virt, x.virtAs);
    benchmark::DoNotOptimize(x);
  }

  Drives& d_;
  std::vector<Drive> drives_;
  std::vector<Records> records_;
  std::mutex traceLock_, glvarLock_;
  uint32_t counter_ = 0, tick_ = 0, traceNewest_ = 0;
};

void BM_CycleWithNothingToDo(benchmark::State& st) {
  const unsigned n = static_cast<unsigned>(st.range(0));
  Drives d(n);
  auto path = [&] {
    d.new_frames();
    nc_appl_task_TK_begin_funct(d.l);
  };
  PlainCycle plain(d);
  auto floor = [&] {
    d.new_frames();
    plain.cycle();
  };
  zrbench::HeapCounter heap;
  for (auto _ : st) path();
  heap.report(st);
  const double ns = zrbench::timeCalls(path, 2000) / 2000 * 1e9;
  st.counters["x_budget"] = ns / kNetworkCycleNs;
  st.counters["ns_per_axis"] = ns / n;
  zrbench::reportFloor(st, path, floor);
  zr_platform_reset();
}
BENCHMARK(BM_CycleWithNothingToDo)->Arg(1)->Arg(16)->Arg(64)->Arg(253);

// A write list of 50 UI2 entries (format 2) run by its command step in each manager cycle.
struct ListBench : NcDriveFixture {
  std::vector<uint8_t> desc, entries;
  uint8_t record[40] = {};
  bool running = false;
  ListBench() {
    build(false);
    allocate_axis();
    desc.assign(2 + 4 * 8, 0);
    desc[0] = 8;
    const uint8_t rec[] = {50, 0, 6, 0};  // ParID 50, UI2 (record 0)
    std::memcpy(desc.data() + 2, rec, 4);
    for (unsigned i = 1; i < 8; ++i) desc[2 + 4 * i] = desc[3 + 4 * i] = 0xFF;
    l->tables[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(desc.data()));
    static const ZR_DRIVE_PARID_DESC pars[] = {{50, 2}};
    zr_drive_set_parids(kBus, kNode, pars, 1);
    *nc_mod_initialised(m) = 1;
    entries.assign(50 * 12, 0);
    for (unsigned i = 0; i < 50; ++i) {
      nc_put16(entries.data(), 12 * i, 50);
      nc_put16(entries.data(), 12 * i + 4, static_cast<uint16_t>(i));
    }
    nc_put32(record, NC_LIST_REC_LENGTH, static_cast<uint32_t>(entries.size()));
    nc_put32(record, NC_LIST_REC_ENTRIES, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entries.data())));
    nc_put16(record, NC_LIST_REC_FORMAT, 2);
    on_cycle = [this] {
      if (running) running = cmd_par_list_init(m, ax_ele) == 1;
    };
  }
  // Manager cycles until the list is accepted.
  unsigned run() {
    ax_ele->cmd_busy = 0;
    std::memset(ax_ele->par_record, 0, 44);
    nc_put32(ax_ele->par_record, 0, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record)));
    ncaction_hw(ax_ele, 567, 512);
    running = true;
    unsigned cycles = 0;
    while (running && cycles < 1000) {
      cycle();
      ++cycles;
    }
    return cycles;
  }
};

void BM_FiftyEntryList(benchmark::State& st) {
  const UDINT latency = static_cast<UDINT>(st.range(0));
  ListBench b;
  zr_drive_set_latency(NcDriveFixture::kBus, NcDriveFixture::kNode, 0, latency);
  unsigned cycles = 0;
  zrbench::HeapCounter heap;
  for (auto _ : st) cycles = b.run();
  heap.report(st);
  if (b.record[NC_LIST_REC_ACCEPTED] != 1) st.SkipWithError("the list was not accepted");
  st.counters["cycles"] = cycles;
  st.counters["x_entries_latency"] = static_cast<double>(cycles) / (50.0 * latency);
  // The floor: stepping the manager's class as many cycles with nothing to do.
  auto path = [&] { b.run(); };
  auto floor = [&] {
    for (unsigned i = 0; i < cycles; ++i) b.cycle();
  };
  zrbench::reportFloor(st, path, floor);
  b.l->tables[0] = 0;
  zr_platform_reset();
}
BENCHMARK(BM_FiftyEntryList)->Arg(1)->Arg(2)->Iterations(20);

}  // namespace
