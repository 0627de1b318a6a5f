// Benchmarks of the motion library's move blocks on 64 real axes wired by hand (one
// drive channel each, both locks free, the NC manager's action entry a stand-in that
// takes every list):
// - BM_McMoveSupervise: one application cycle of 64 MC_MoveAbsolute blocks supervising
//   their running moves (state 5: ownership, ErrorStop and completion checks). x_floor:
//   the same work written plainly by hand (per axis the instance copied field by field
//   into a record and back, the ownership, state-code and drive-command tests and the
//   outputs), without the library's checks and dispatch; x_idle: against the cycle
//   without blocks (a pass over the 64 instances);
// - BM_McMoveStart: the start of one move (start checks, the eight-entry list,
//   hand-over) against filling the same eight entries by hand and calling the action
//   entry directly (x_floor);
// - heap_allocs_per_op: platform heap calls per block call (none).
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_axis_state.h"
#include "mc_basis_move.h"
#include "mc_globals.h"
#include "mc_tables.h"
#include "orv10/mc/mc_move.h"

namespace {

constexpr unsigned kAxes = 64;

unsigned short take_list(NC_OBJ_ELE* ele, unsigned short, unsigned short, unsigned short) {
  auto* ax = static_cast<ORV10AXIS_typ*>(ele->data);
  auto* h = static_cast<MC_PAR_LIST_HDR*>(ax->par_pointer);
  h->transferred = 0;
  h->accepted = h->rejected = h->aborted = 0;
  return 0;
}

struct Axes {
  Axes() : axes(kAxes, std::vector<uint8_t>(NC_AXIS_SIZE)), eles(kAxes), states(kAxes), objs(kAxes), mcmods(kAxes) {
    p_nc_list = &nc;
    list.pMcObjs = objs.data();
    p_mc_list = &list;
    mod.action_slot = reinterpret_cast<void*>(&take_list);
    for (unsigned i = 0; i < kAxes; ++i) {
      auto* a = ax(i);
      NC_OBJ_ELE& e = eles[i];
      std::memset(&e, 0, sizeof e);
      a->element = &e;
      a->size = NC_AXIS_SIZE;
      a->obj_type = NC_OBJ_AXIS;
      a->if_kind = 1;
      axes[i][NC_AX_NET_INIT] = axes[i][NC_AX_NET_UP] = 1;
      axes[i][NC_AX_CONTROLLER_ON] = axes[i][NC_AX_HOMING_OK] = 1;
      const uint16_t moving = 0x4000;
      std::memcpy(axes[i].data() + NC_AX_DRIVE_CMD, &moving, 2);
      e.data = a;
      e.self = &e;
      e.mark = NC_ELE_MARK;
      e.active = e.ready = 1;
      e.obj_type = NC_OBJ_AXIS;
      e.module = &mod;
      e.axis_state = &states[i];
      MC_OBJ& o = objs[i];
      std::memset(&o, 0, sizeof o);
      std::memset(&mcmods[i], 0, sizeof mcmods[i]);
      o.pMcList = &list;
      o.pMcMod = &mcmods[i];
      o.pObjEle = &e;
      o.pParIdTab = mc_parid_real;
      o.factor = 100;
      o.invFactor = 0.01f;
      o.halfInvFactor = 0.005f;
      o.period = 36000;
      o.initState = 18;
      o.initDoneFlag = 1;
      o.axisReady = 1;
      o.plcState = mcAXIS_STANDSTILL;
      o.speedLimitPos = o.speedLimitNeg = 1.0e6f;
      o.parList.hdr.transferred = 1;
      e.mc_obj = &o;
    }
  }
  ORV10AXIS_typ* ax(unsigned i) { return reinterpret_cast<ORV10AXIS_typ*>(axes[i].data()); }
  MC_NC_LIST nc{};
  MC_LIST list{};
  NC_MOD mod{};
  std::vector<std::vector<uint8_t>> axes;
  std::vector<NC_OBJ_ELE> eles;
  std::vector<NC_AXIS_STATE> states;
  std::vector<MC_OBJ> objs;
  std::vector<MC_MOD> mcmods;
};

MC_MoveAbsolute_typ start_inputs(ORV10AXIS_typ* a) {
  MC_MoveAbsolute_typ m{};
  m.Axis = a;
  m.Position = 359.9f;
  m.Velocity = 10.0f;
  m.Acceleration = m.Deceleration = 100.0f;
  m.Direction = 3;
  m.Execute = 1;
  return m;
}

// 64 blocks brought to the supervision of a running move.
std::vector<MC_MoveAbsolute_typ> supervising(Axes& x) {
  std::vector<MC_MoveAbsolute_typ> b(kAxes);
  for (unsigned i = 0; i < kAxes; ++i) {
    b[i] = start_inputs(x.ax(i));
    MC_MoveAbsolute(&b[i]);
    x.objs[i].parList.hdr.accepted = 1;
    MC_MoveAbsolute(&b[i]);
    MC_MoveAbsolute(&b[i]);
    const uint16_t pid = 1417;
    std::memcpy(x.axes[i].data() + NC_AX_SVC_ANSWER, &pid, 2);
    MC_MoveAbsolute(&b[i]);
  }
  return b;
}

// The supervising pass written by hand: the copies by type, the tests and the outputs.
void hand_supervise(Axes& x, std::vector<MC_MoveAbsolute_typ>& b) {
  for (unsigned i = 0; i < kAxes; ++i) {
    MC_MoveAbsolute_typ& m = b[i];
    BasisMoveData r;
    std::memset(&r, 0, sizeof r);
    r.Axis = m.Axis, r.Position = m.Position, r.Velocity = m.Velocity, r.Acceleration = m.Acceleration;
    r.Deceleration = m.Deceleration, r.Direction = m.Direction, r.Execute = m.Execute;
    r.ErrorID = m.ErrorID, r.lastAxis = m.lastAxis, r.internalError = m.internalError, r.state = m.state;
    r.listTicket = m.listTicket, r.ticket = m.ticket, r.Busy = m.Busy, r.Error = m.Error;
    r.executeMem = m.executeMem, r.errorFlag = m.errorFlag, r.CommandAborted = m.CommandAborted;
    r.abortLatch = m.abortLatch, r.startPending = m.startPending, r.velDrv = m.velDrv, r.accDrv = m.accDrv;
    r.decDrv = m.decDrv, r.dirCode = m.dirCode, r.posDrv = m.posDrv, r.targetBase = m.targetBase;
    r.prevTicket = m.prevTicket, r.Done = m.Done, r.doneLatch = m.doneLatch;
    const MC_OBJ& o = x.objs[i];
    uint16_t cmd;
    std::memcpy(&cmd, x.axes[i].data() + NC_AX_DRIVE_CMD, 2);
    r.Busy = 1;
    r.Done = 0;
    if (o.activeFbId != 32 || o.activeTicket != r.ticket) r.CommandAborted = 1;
    else if (o.plcState == mcAXIS_ERRORSTOP) r.errorFlag = 1;
    else if (cmd == 0 && x.axes[i][NC_AX_MOVE_FINISHED] == 1) r.Done = 1;
    r.ErrorID = r.internalError;
    r.Error = r.errorFlag;
    m.ErrorID = r.ErrorID, m.lastAxis = r.lastAxis, m.internalError = r.internalError, m.state = r.state;
    m.listTicket = r.listTicket, m.ticket = r.ticket, m.Busy = r.Busy, m.Error = r.Error;
    m.executeMem = r.executeMem, m.errorFlag = r.errorFlag, m.CommandAborted = r.CommandAborted;
    m.abortLatch = r.abortLatch, m.startPending = r.startPending, m.velDrv = r.velDrv, m.accDrv = r.accDrv;
    m.decDrv = r.decDrv, m.dirCode = r.dirCode, m.posDrv = r.posDrv, m.targetBase = r.targetBase;
    m.prevTicket = r.prevTicket, m.Done = r.Done, m.doneLatch = r.doneLatch;
  }
  benchmark::DoNotOptimize(b.data());
}

void BM_McMoveSupervise(benchmark::State& state) {
  Axes x;
  auto blocks = supervising(x);
  auto hand = blocks;
  auto path = [&] {
    for (auto& m : blocks) MC_MoveAbsolute(&m);
    benchmark::DoNotOptimize(blocks.data());
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  state.counters["heap_allocs_per_op"] = benchmark::Counter(state.counters["heap_allocs_per_op"] / kAxes);
  if (blocks[0].state != 5 || !blocks[0].Busy) state.SkipWithError("the blocks do not supervise");
  zrbench::reportFloor(state, path, [&] { hand_supervise(x, hand); });
  auto idle = [&] {
    unsigned n = 0;
    for (auto& m : blocks) n += m.Execute;
    benchmark::DoNotOptimize(n);
  };
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, idle));
}
BENCHMARK(BM_McMoveSupervise);

// The start of a move: a fresh instance and a free list each time.
void BM_McMoveStart(benchmark::State& state) {
  Axes x;
  ORV10AXIS_typ* a = x.ax(0);
  MC_OBJ& o = x.objs[0];
  MC_MoveAbsolute_typ m{};
  auto path = [&] {
    m = start_inputs(a);
    o.parList.hdr.transferred = 1;
    o.parListLock = MC_LOCK_PAIR{};
    std::memset(o.listShadows, 0, 64);
    MC_MoveAbsolute(&m);
    benchmark::DoNotOptimize(&m);
  };
  auto hand = [&] {
    m = start_inputs(a);
    o.parList.hdr.transferred = 1;
    o.parListLock = MC_LOCK_PAIR{};
    std::memset(o.listShadows, 0, 64);
    const float f = static_cast<float>(o.factor);
    const float v = m.Velocity * f, acc = m.Acceleration * f, dec = m.Deceleration * f;
    const int32_t t = static_cast<int32_t>((m.Position + o.halfInvFactor) * f);
    const struct { uint16_t id; const void* v; uint8_t len; } e[8] = {
        {161, &v, 4}, {162, &v, 4}, {163, &acc, 4}, {164, &dec, 4}, {165, &acc, 4}, {166, &dec, 4},
        {930, &m.Direction, 1}, {931, &t, 5}};
    for (unsigned k = 0; k < 8; ++k) {
      MC_PAR_ENTRY& en = o.parList.entry[k];
      std::memset(&en, 0, sizeof en);
      en.ParID = e[k].id;
      std::memcpy(en.Value, e[k].v, e[k].len < 5 ? e[k].len : 4);
      en.ValueLength = e[k].len;
    }
    o.parList.hdr.length = 160;
    o.parList.hdr.pEntries = o.parList.entry;
    o.parList.hdr.listMode = MC_LIST_MODE_MOVE;
    o.parList.hdr.entryFormat = MC_ENTRY_SHADOWED;
    a->par_pointer = &o.parList.hdr;
    take_list(&x.eles[0], 567, 512, 32);
    benchmark::DoNotOptimize(&o.parList);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  if (m.state != 2) state.SkipWithError("the move was not handed over");
  zrbench::reportFloor(state, path, hand);
}
BENCHMARK(BM_McMoveStart);

}  // namespace
