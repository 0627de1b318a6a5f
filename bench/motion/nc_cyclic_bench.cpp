// The NC manager's cyclic task: one cycle with nothing to do for 1, 16, 64 and 253 axes (one
// drive each, every drive with a new frame) against a hand-written cycle over the same
// drives with the same new frames (x_floor) that does the same work plainly on its own
// records: per cycle the cycle counter and the system tick, the newest trace time read
// under a host mutex and compared with the platform clock; per drive the frame's
// newness (else its missed frames counted against the allowed ones), the network's
// phase; per axis the network bytes of the real and virtual axis and the module object,
// the status word (traced when it changed) and the four positions and speeds, and,
// under a host mutex as the manager works under its global-variables section, the
// pending-command checks, the status and error bits of both axes, the movement decoding
// and stop waits, the checks for new commands (drive errors, network control, homing,
// the override against the one sent, the setup countdown) and the PLCopen state of
// both axes; the counter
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

// The floor's cycle: the same per-cycle, per-drive and per-axis work over plain records.
class PlainCycle {
 public:
  explicit PlainCycle(Drives& d) : d_(d), drives_(d.mods.size()) {}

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
  struct Axis {  // what the application reads of an axis
    uint8_t cyclicActive, phaseAbove0, answered;
    uint8_t inputs[6], controller, simulation, bit18, bit19;
    uint8_t errorFlag[2], moveDetail, plcMode = 1, plcState;
    uint16_t moveKind, moveSubject, override, overrideSent, overrideCount;
    int32_t position, speed;
  };
  struct AxisState {  // the manager's own record of an axis
    uint8_t homing, stopWait, stopFlag, overrideOff, setupActive, noDriveErrors;
    uint16_t stopCount, setupCountdown;
  };
  struct Drive {
    uint32_t lastFrame = 0, status = 0, prevStatus = 0;
    uint8_t missed = 0, newData = 0, pending = 0, pendingHp = 0;
    Axis real{}, virt{}, module{};
    AxisState realState{}, virtState{};
    uint8_t errorCounts[2][2] = {};
    uint8_t motionMasks[4] = {};
  };

  static uint8_t bit(uint32_t w, unsigned n) { return static_cast<uint8_t>((w >> n) & 1u); }

  static void movement(Axis& a, uint32_t w, unsigned b10, unsigned b11, unsigned b12) {
    a.moveDetail = bit(w, b10);
    if (!bit(w, b11) && !bit(w, b12)) {
      a.moveKind = a.moveSubject = 0;
    } else if (bit(w, b12)) {
      a.moveKind = 261;
      a.moveSubject = 136;
    } else if (a.moveKind == 0) {
      a.moveKind = 1;
      a.moveSubject = 0;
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
  static uint8_t plcState(const Axis& a) {
    if (a.plcMode != 1) return 1;
    if (a.errorFlag[0]) return 10;
    if (!a.controller) return 1;
    if (a.moveKind == 0) return 2;
    if (a.moveKind == 106) return 3;
    if (a.moveKind == 261) return a.moveSubject == 261 ? 5 : 4;
    return 9;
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
    for (Axis* a : {&x.real, &x.virt, &x.module}) {
      a->cyclicActive = m->cyclic_active;
      a->phaseAbove0 = m->net_phase_above0;
    }
    x.real.answered = m->drive_answered;
    const NC_CYC_PAR_CHANNEL& cp = m->cyc_par[0];
    if (x.newData) {
      x.status = cp.drive_status;
      if (x.status != x.prevStatus) {
        x.prevStatus = x.status;
        std::lock_guard<std::mutex> g(traceLock_);
        traceNewest_ = RtkReadUsecCounter();
      }
      std::memcpy(&x.real.position, &cp.pos_real, 4);
      std::memcpy(&x.real.speed, &cp.speed_real, 4);
      std::memcpy(&x.virt.position, &cp.pos_virtual, 4);
      std::memcpy(&x.virt.speed, &cp.speed_virtual, 4);
    }
    std::lock_guard<std::mutex> g(glvarLock_);
    if (x.pending || x.pendingHp) return;  // a command step would run here
    const uint32_t w = x.status;
    if (x.newData) {
      for (unsigned b = 0; b < 6; ++b) x.real.inputs[b] = bit(w, b);
      x.real.controller = bit(w, 8);
      x.real.bit19 = bit(w, 19);
      x.real.simulation = bit(w, 25);
      x.real.bit18 = bit(w, 18);
    }
    x.real.errorFlag[0] = bit(w, 16) || x.errorCounts[0][0];
    x.real.errorFlag[1] = bit(w, 17) || x.errorCounts[0][1];
    x.virt.errorFlag[0] = bit(w, 14) || x.errorCounts[1][0];
    x.virt.errorFlag[1] = bit(w, 15) || x.errorCounts[1][1];
    if (x.newData) {
      if (bit(w, 9) && x.realState.homing == 20) x.realState.homing = 1;
      uint8_t* f = x.motionMasks;
      if (!(f[0] & 0x80u)) movement(x.real, w, 10, 11, 12);
      if (!(f[0] & 0x40u)) movement(x.virt, w, 22, 23, 24);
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
      for (Axis* a : {&x.real, &x.virt})
        if (a->override != a->overrideSent && !x.realState.overrideOff &&
            (a->overrideCount == 0 || --a->overrideCount == 0))
          command(x);
      if (x.realState.setupActive && (x.realState.setupCountdown == 0 || --x.realState.setupCountdown == 0))
        command(x);
    }
    x.real.plcState = plcState(x.real);
    x.virt.plcState = plcState(x.virt);
    benchmark::DoNotOptimize(x);
  }

  Drives& d_;
  std::vector<Drive> drives_;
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
