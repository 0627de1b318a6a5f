// Benchmark of the coupling blocks on 32 slave axes in gear, wired by hand: each slave a
// real axis with its master the virtual axis of the same drive channel (no position
// transfer), the slave owned by its MC_GearIn in its in-gear state and an enabled
// MC_KV_Phasing beside it in its operating state with no shift running (the shift
// function idle at its target, read from the channel's cyclic image).
// - BM_McGearCycle: one application cycle of the 64 blocks. x_floor: the same work
//   written plainly by hand (per slave the in-gear block's checks of its axes and of the
//   slave's owner under the record lock, the operating shift's input and state-code
//   checks under the record lock, the unit factor of the coupling master, the status and
//   current shift read from the image and the outputs), without the library's checks and
//   dispatch; x_idle: against the empty cycle (a pass over the 64 instances, every block
//   returning at once);
// - heap_allocs_per_op: platform heap calls per block call (none).
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "floor_ratio.hpp"
#include "mc_slave_axes.hpp"
#include "heap_counter.hpp"
#include "mc_axis_state.h"
#include "mc_coupling.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_tables.h"
#include "orv10/mc/mc_couple.h"
#include "orv10/mc/mc_errors.h"

namespace {

constexpr unsigned kSlaves = 32;

struct Axes : zrbench::SlaveAxes {
  Axes() : SlaveAxes(kSlaves) {}
};

struct Pair {
  MC_GearIn_typ gear;
  MC_KV_Phasing_typ shift;
};

// The slaves in gear, each with its phasing operating: the states a coupling reaches.
std::vector<Pair> in_gear(Axes& x) {
  std::vector<Pair> p(kSlaves);
  for (unsigned i = 0; i < kSlaves; ++i) {
    MC_OBJ* o = mc_obj_of(x.slave(i));
    o->activeFbId = o->cmdFbId = mcFB_GEAR_IN;
    o->activeTicket = o->ticketCounter = 7;
    o->plcState = mcAXIS_SYNC_GEAR;
    McCouplingMaster* cm = mc_coupling_master(o);
    cm->axis = x.master(i);
    cm->posParId = 412;
    cm->velocity = 10000.0f;
    MC_GearIn_typ& g = p[i].gear;
    g.Master = g.lastMaster = x.master(i);
    g.Slave = g.lastSlave = x.slave(i);
    g.RatioNumerator = 2;
    g.RatioDenominator = 1;
    g.Execute = g.executeMem = 1;
    g.cmdTicket = 7;
    g.state = 100;
    g.inGearLatch = g.InGear = g.Busy = 1;
    MC_KV_Phasing_typ& s = p[i].shift;
    s.Slave = s.lastSlave = x.slave(i);
    s.PhaseShift = 1.0f;
    s.ProfileMode = s.profileMode = 1;
    s.profileHigh = 256;
    s.Enable = 1;
    s.state = 10;
    s.phase = 1;
    s.statusImgPos = 0;
    s.valueImgPos = 4;
    s.busyLatch = s.validLatch = s.Busy = s.Valid = 1;
    s.unitFactor = 1000.0f;
    o->pMcMod->cyc.image[0] = 1;  // idle at its target
  }
  return p;
}

// The cycle written by hand: per slave the same tests, locks, reads and outputs.
void hand_cycle(Axes& x, std::vector<Pair>& p) {
  for (unsigned i = 0; i < kSlaves; ++i) {
    MC_GearIn_typ& g = p[i].gear;
    ORV10AXIS_typ* sl = g.lastSlave;
    MC_OBJ* o = mc_obj_of(sl);
    g.Busy = 1;
    g.InGear = g.CommandAborted = 0;
    const bool same = g.lastMaster == g.Master && g.lastSlave == g.Slave && g.acceptedParID == g.MasterParID;
    const bool net = reinterpret_cast<const uint8_t*>(sl)[NC_AX_NET_UP] != 0;
    if (same && net && lockMcObj(sl)) {
      if (o->activeFbId == mcFB_GEAR_IN && o->activeTicket == g.cmdTicket && o->plcState != mcAXIS_ERRORSTOP)
        g.inGearLatch = g.Execute;
      unlockMcObj(sl);
    }
    g.InGear = g.inGearLatch && g.Execute;
    g.Error = g.errorLatch;
    g.ErrorID = g.internalError;

    MC_KV_Phasing_typ& s = p[i].shift;
    s.Valid = s.Busy = s.Error = s.ShiftDone = s.ShiftStarted = 0;
    const bool inputs = s.lastSlave == s.Slave && s.shiftParID == s.ShiftParID && s.profileMode == s.ProfileMode &&
                        s.shiftMode == s.ShiftMode;
    if (inputs && s.Enable && lockMcObj(sl)) {
      const uint16_t st = o->plcState;
      if (st >= 2049 && st <= 2051) {
        const McCouplingMaster* cm = mc_coupling_master(o);
        const MC_OBJ* mo = mc_obj_of(cm->axis);
        s.unitFactor = static_cast<float>(mo->factor);
        s.rounding = mo->halfInvFactor;
      }
      unlockMcObj(sl);
      const uint8_t status = o->pMcMod->cyc.image[s.statusImgPos];
      int32_t v;
      std::memcpy(&v, &o->pMcMod->cyc.image[s.valueImgPos], 4);
      if (status == 1 && !s.StartShift) s.startLatch = s.startedLatch = 0;
      s.Valid = s.validLatch;
      s.Busy = s.busyLatch;
      s.ActualShift = static_cast<float>(v) / s.unitFactor;
    }
    (void)x;
  }
  benchmark::DoNotOptimize(p.data());
}

void BM_McGearCycle(benchmark::State& state) {
  Axes x;
  auto pairs = in_gear(x);
  auto hand = pairs;
  auto path = [&] {
    for (auto& p : pairs) {
      MC_GearIn(&p.gear);
      MC_KV_Phasing(&p.shift);
    }
    benchmark::DoNotOptimize(pairs.data());
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  state.counters["heap_allocs_per_op"] = benchmark::Counter(state.counters["heap_allocs_per_op"] / (2 * kSlaves));
  if (pairs[0].gear.state != 100 || !pairs[0].gear.InGear) state.SkipWithError("the gear block is not in gear");
  if (pairs[0].shift.state != 10 || !pairs[0].shift.Valid) state.SkipWithError("the phasing does not operate");
  zrbench::reportFloor(state, path, [&] { hand_cycle(x, hand); });
  // the empty cycle: every block returns at once (Execute, Enable and outputs FALSE)
  std::vector<Pair> idle(kSlaves);
  auto empty = [&] {
    for (auto& p : idle) {
      MC_GearIn(&p.gear);
      MC_KV_Phasing(&p.shift);
    }
    benchmark::DoNotOptimize(idle.data());
  };
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, empty));
}
BENCHMARK(BM_McGearCycle);

}  // namespace
