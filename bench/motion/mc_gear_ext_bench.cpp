// Benchmark of the enable-type coupling blocks on 16 slave axes, wired by hand (the slave
// the real axis of its drive channel, its master the channel's virtual axis): each slave
// coupled by its MC_KV_GearIn in the coupled state with the automat in its gear state,
// and an MC_KV_OffsetVelocity beside it running, writing a new velocity into its cyclic
// write slot every cycle (the shift function at speed, its status and output read from
// the channel's cyclic image).
// - BM_McGearExtCycle: one application cycle of the 32 blocks. x_floor: the same work
//   written plainly by hand (per slave the coupled block's checks of its axes, the
//   fresh-data rule and the owner and automat-state read under the record lock; the
//   velocity block's input checks, the slave's state and factor under the record lock,
//   the status read, the acceleration compare, the velocity scaled into the write slot
//   with its change rule, and the outputs with the current shift), without the library's
//   checks and dispatch; x_idle: against the empty cycle (every block returning at once);
// - heap_allocs_per_op: platform heap calls per block call (none).
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_axis_fields.h"
#include "mc_coupling.h"
#include "mc_locks.h"
#include "mc_slave_axes.hpp"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_gear_ext.h"

namespace {

constexpr unsigned kSlaves = 16;

struct Pair {
  MC_KV_GearIn_typ gear;
  MC_KV_OffsetVelocity_typ vel;
};

// Each slave coupled and its offset velocity running: the states the blocks reach.
std::vector<Pair> coupled(zrbench::SlaveAxes& x) {
  std::vector<Pair> p(kSlaves);
  for (unsigned i = 0; i < kSlaves; ++i) {
    ORV10AXIS_typ* sl = x.slave(i);
    MC_OBJ* o = mc_obj_of(sl);
    o->activeFbId = o->cmdFbId = mcFB_KV_GEAR_IN;
    o->activeTicket = o->ticketCounter = 7;
    o->plcState = mcAXIS_SYNC_GEAR;
    MC_CYC_SECTION& c = o->pMcMod->cyc;
    c.areasInRotation = 1;
    c.image[0] = 3;  // the shift function at speed
    c.image[8] = 2;  // the automat in its gear state
    MC_KV_GearIn_typ& g = p[i].gear;
    g.Master = g.lastMaster = x.master(i);
    g.Slave = g.lastSlave = sl;
    g.RatioNumerator = 2;
    g.RatioDenominator = 1;
    g.masterFactor = 1;
    g.slaveFactor = 2;
    g.Enable = 1;
    g.cmdTicket = 7;
    g.state = 14;
    g.stateImgPos = 8;
    g.activeLatch = g.inGearLatch = g.busyLatch = 1;
    g.Active = g.InGear = g.Busy = 1;
    MC_KV_OffsetVelocity_typ& v = p[i].vel;
    v.Slave = v.lastSlave = sl;
    v.Velocity = 1.0f;
    v.Acceleration = 10.0f;
    v.accDrv = 10000.0f;
    v.Enable = 1;
    v.state = 20;
    v.started = 1;
    v.statusImgPos = 0;
    v.valueImgPos = 4;
    v.writeSlot = 0;
    v.couplingState = mcAXIS_SYNC_GEAR;
    v.validLatch = v.busyLatch = 1;
    v.Valid = v.Busy = 1;
  }
  return p;
}

bool axis_ready(const ORV10AXIS_typ* a) {
  const MC_OBJ* o = mc_obj_of(a);
  return mc_u8(a, NC_AX_NET_UP) != 0 && o->initState == 18;
}

// The cycle written by hand: per slave the same tests, locks, reads, copies and outputs.
void hand_cycle(std::vector<Pair>& p) {
  for (Pair& q : p) {
    MC_KV_GearIn_typ& g = q.gear;
    ORV10AXIS_typ* sl = g.lastSlave;
    MC_OBJ* o = mc_obj_of(sl);
    MC_CYC_SECTION& c = o->pMcMod->cyc;
    g.Active = g.Busy = g.CommandAborted = g.Error = g.UpdateDone = g.InGear = 0;
    const bool same = g.lastMaster == g.Master && g.lastSlave == g.Slave && g.acceptedParID == g.MasterParID;
    if (same && g.Enable && axis_ready(sl) && axis_ready(g.lastMaster) && mc_u8(sl, NC_AX_CONTROLLER_ON) &&
        mc_u8(sl, NC_AX_HOMING_OK)) {
      const uint8_t rec = c.counterReceived;
      if (g.waitFresh && static_cast<int8_t>(static_cast<uint8_t>(rec - (c.areasInRotation + g.counterSnapshot))) >= 0)
        g.waitFresh = 0;
      if (lockMcObj(sl)) {
        if (o->activeFbId == mcFB_KV_GEAR_IN && o->activeTicket == g.cmdTicket && o->plcState != mcAXIS_ERRORSTOP &&
            !g.waitFresh && c.image[g.stateImgPos] == 2)
          g.inGearLatch = 1;
        unlockMcObj(sl);
      }
      if (!g.Update) g.updateMem = g.updateDoneLatch = 0;
    }
    g.Active = g.activeLatch;
    g.InGear = g.inGearLatch;
    g.Busy = g.busyLatch;
    g.ErrorID = g.internalError;

    MC_KV_OffsetVelocity_typ& v = q.vel;
    v.Busy = v.Valid = v.Error = v.InVelocity = 0;
    v.ActualShift = 0.0f;
    if (v.lastSlave == v.Slave && v.velocityParID == v.VelocityParID && axis_ready(sl) && lockMcObj(sl)) {
      const uint16_t s = o->plcState;
      const float f = static_cast<float>(o->factor);
      unlockMcObj(sl);
      const uint8_t status = c.image[v.statusImgPos];
      if (s >= 2049 && s <= 2051) {
        v.couplingState = s;
        v.validLatch = 1;
        if (v.fresh &&
            static_cast<int8_t>(static_cast<uint8_t>(c.counterReceived - (c.areasInRotation + v.counterTarget))) >= 0)
          v.fresh = 0;
        v.inVelocityLatch = status == 3 && !v.fresh;
      }
      const float acc = v.Acceleration * f;
      if (std::fabs(acc - v.accDrv) <= 1.0f / 8388608.0f) {
        const float vel = v.Velocity * f;
        std::memcpy(c.write[v.writeSlot].own, &vel, 4);
        if (std::fabs(vel - v.lastVelocity) > 1.0f / 8388608.0f) {
          v.inVelocityLatch = 0;
          v.fresh = 1;
          v.counterTarget = static_cast<uint8_t>(c.counterSent + 1);
          v.lastVelocity = vel;
        }
      }
    }
    v.Valid = v.validLatch;
    v.Busy = v.busyLatch;
    v.InVelocity = v.inVelocityLatch;
    v.ErrorID = v.internalError;
    if (v.Valid) {
      int32_t d;
      std::memcpy(&d, &c.image[v.valueImgPos], 4);
      v.ActualShift = static_cast<float>(d) * o->invFactor;
    }
  }
  benchmark::DoNotOptimize(p.data());
}

void BM_McGearExtCycle(benchmark::State& state) {
  zrbench::SlaveAxes x(kSlaves);
  auto pairs = coupled(x);
  auto hand = pairs;
  unsigned n = 0;
  // a velocity written each cycle: it changes every call
  auto path = [&] {
    const float v = 1.0f + static_cast<float>(++n & 1u) * 0.5f;
    for (auto& p : pairs) {
      p.vel.Velocity = v;
      MC_KV_GearIn(&p.gear);
      MC_KV_OffsetVelocity(&p.vel);
    }
    benchmark::DoNotOptimize(pairs.data());
  };
  unsigned m = 0;
  auto by_hand = [&] {
    const float v = 1.0f + static_cast<float>(++m & 1u) * 0.5f;
    for (auto& p : hand) p.vel.Velocity = v;
    hand_cycle(hand);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  state.counters["heap_allocs_per_op"] = benchmark::Counter(state.counters["heap_allocs_per_op"] / (2 * kSlaves));
  if (pairs[0].gear.state != 14 || !pairs[0].gear.InGear) state.SkipWithError("the gear block is not in gear");
  if (pairs[0].vel.state != 20 || !pairs[0].vel.Valid) state.SkipWithError("the offset velocity does not run");
  if (x.mcmods[0].cyc.write[0].own[3] == 0) state.SkipWithError("no velocity written");
  zrbench::reportFloor(state, path, by_hand);
  std::vector<Pair> idle(kSlaves);
  auto empty = [&] {
    for (auto& p : idle) {
      MC_KV_GearIn(&p.gear);
      MC_KV_OffsetVelocity(&p.vel);
    }
    benchmark::DoNotOptimize(idle.data());
  };
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, empty));
}
BENCHMARK(BM_McGearExtCycle);

}  // namespace
