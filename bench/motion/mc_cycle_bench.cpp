// Benchmarks of the motion library's cycle: one NC cycle of the cycle hook for 1, 16 and
// 64 drive channels (both axes initialised, 8 read slots of 4 bytes per channel, valid
// with destinations, over two areas; the test drive echoes each frame's counter), and an
// application cycle of 64 MC_ReadStatus plus MC_ReadActualPosition calls.
// - x_floor: against the same work written plainly by hand (per axis the velocity in
//   user units and the position in the period; per channel the echoed area's slots copied
//   by size into the image and their destinations, the selector and counter written),
//   without the library's checks, states and dispatch;
// - x_idle: the hook cycle against the same records' cycle with no channel served (the
//   cycle without the library's channel work), and the blocks against one hook cycle of
//   the 64 channels;
// - ns_per_channel: time per channel (the 64-to-16 ratio shows the growth);
// - heap_allocs_per_op: platform heap calls per cycle or per block call (none).
#include <benchmark/benchmark.h>
#include <array>
#include <cstring>
#include <memory>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_axis_state.h"
#include "mc_cycdata.h"
#include "mc_globals.h"
#include "mc_hooks.h"
#include "mc_tables.h"
#include "orv10/mc/mc_admin.h"

namespace {

constexpr unsigned kSlots = 8;

// N drive modules of one channel each, wired by hand as the binding lays them out.
struct Channels {
  explicit Channels(unsigned n) : n(n), mods(n), nodes(n), mcmods(n), objs(2 * n), eles(2 * n), states(2 * n),
                                  axes(2 * n, std::vector<uint8_t>(NC_AXIS_SIZE)) {
    list.nodeCount = static_cast<uint16_t>(n);
    list.channelCount = static_cast<uint16_t>(n);
    list.pNodes = nodes.data();
    list.pMcMods = mcmods.data();
    list.pMcObjs = objs.data();
    for (unsigned c = 0; c < n; ++c) {
      NC_MOD& m = mods[c];
      std::memset(&m, 0, sizeof m);
      m.used_channels = 1;
      m.plcopen_cyclic = 1;
      NC_CYC_DATA_REC& cd = m.cyc_data[0];
      cd.to_present = cd.from_present = 1;
      cd.to_frame = to[c].data();
      cd.to_length = 12;
      cd.from_frame = from[c].data();
      cd.from_length = 20;
      for (unsigned b = 2; b < 20; ++b) from[c][b] = static_cast<uint8_t>(b);
      MC_NODE& node = nodes[c];
      node = MC_NODE{};
      node.pMcList = &list;
      node.pNcModule = &m;
      node.pMcMod = &mcmods[c];
      node.pCycLimits = &mc_cyc_limits[MC_CYC_ROW_PLK];
      MC_MOD& mm = mcmods[c];
      std::memset(&mm, 0, sizeof mm);
      mm.pMcObjReal = &objs[2 * c];
      mm.cycCfgState = 9;
      mm.cycRunning = 1;
      MC_CYC_SECTION& s = mm.cyc;
      s.readCap = 18;
      s.writeCap = 10;
      s.cycConfigured = 1;
      s.divReload = s.divCount = 1;
      uint8_t slot, valid;
      mc_cyc_write_alloc(&s, node.pCycLimits, 1, MC_CYC_SELECTOR_KEY, 1, &s.areaSelector, &s.selSlot, &valid);
      for (unsigned k = 0; k < kSlots; ++k) {
        int16_t img;
        uint8_t area, index;
        mc_cyc_read_alloc(&s, node.pCycLimits, static_cast<int16_t>(100 + k), 4, &dest[c][k], &img, &area, &index,
                          &valid, 0);
        mc_cyc_read_valid(&s, node.pCycLimits, static_cast<int16_t>(100 + k), 0);
      }
      (void)slot;
      for (unsigned k = 0; k < 2; ++k) {
        const unsigned i = 2 * c + k;
        auto* ax = reinterpret_cast<ORV10AXIS_typ*>(axes[i].data());
        NC_OBJ_ELE& e = eles[i];
        std::memset(&e, 0, sizeof e);
        ax->element = &e;
        ax->size = NC_AXIS_SIZE;
        ax->obj_type = static_cast<uint16_t>(k ? NC_OBJ_V_AXIS : NC_OBJ_AXIS);
        ax->if_kind = 1;
        axes[i][NC_AX_NET_INIT] = 1;
        axes[i][NC_AX_NET_UP] = 1;
        const float speed = 250.0f;
        std::memcpy(axes[i].data() + NC_AX_SPEED, &speed, 4);
        e.data = ax;
        e.self = &e;
        e.mark = NC_ELE_MARK;
        e.active = e.ready = 1;
        e.cyclic = e.monitor = 1;
        e.obj_type = ax->obj_type;
        e.module = &m;
        e.axis_state = &states[i];
        MC_OBJ& o = objs[i];
        std::memset(&o, 0, sizeof o);
        o.pMcList = &list;
        o.pNode = &node;
        o.pMcMod = &mm;
        o.pObjEle = &e;
        o.factor = 1000;
        o.invFactor = 0.001f;
        o.halfInvFactor = 0.0005f;
        o.initState = 18;
        o.initDoneFlag = 1;
        o.plcState = k ? mcAXIS_STANDSTILL : mcAXIS_DISABLED;
        o.parList.hdr.transferred = 1;
        e.mc_obj = &o;
      }
    }
  }
  ORV10AXIS_typ* ax(unsigned i) { return reinterpret_cast<ORV10AXIS_typ*>(axes[i].data()); }
  // the drive's answer: the counter it saw last, its values in the area's data
  void echo() {
    for (unsigned c = 0; c < n; ++c) from[c][0] = to[c][0];
  }
  unsigned n;
  MC_LIST list{};
  std::vector<NC_MOD> mods;
  std::vector<MC_NODE> nodes;
  std::vector<MC_MOD> mcmods;
  std::vector<MC_OBJ> objs;
  std::vector<NC_OBJ_ELE> eles;
  std::vector<NC_AXIS_STATE> states;
  std::vector<std::vector<uint8_t>> axes;
  std::vector<std::array<uint8_t, 12>> to = std::vector<std::array<uint8_t, 12>>(n);
  std::vector<std::array<uint8_t, 20>> from = std::vector<std::array<uint8_t, 20>>(n);
  std::vector<std::array<int32_t, kSlots>> dest = std::vector<std::array<int32_t, kSlots>>(n);
};

// The hook's work written plainly: the same fields and copies, no states or checks.
struct HandCycle {
  explicit HandCycle(Channels& ch) : ch(ch) {}
  void operator()() {
    for (unsigned i = 0; i < 2 * ch.n; ++i) {
      MC_OBJ& o = ch.objs[i];
      float speed;
      int32_t raw;
      std::memcpy(&speed, ch.axes[i].data() + NC_AX_SPEED, 4);
      std::memcpy(&raw, ch.axes[i].data() + 1104u, 4);
      o.actVelocityUnits = speed * o.invFactor;
      if (speed != 0.0f) o.lastSpeed = speed;
      o.periodPos = raw;
      o.periodPosUnits = static_cast<float>(raw) * o.invFactor;
    }
    for (unsigned c = 0; c < ch.n; ++c) {
      MC_CYC_SECTION& s = ch.mcmods[c].cyc;
      uint8_t* to = ch.to[c].data();
      const uint8_t* from = ch.from[c].data();
      if (from[0] == s.counterSent) {
        const unsigned a = s.ring[s.ringWrite].area, first = a * 6u;
        for (unsigned k = 0; k < 4; ++k) {
          const MC_CYC_READ_SLOT& r = s.read[first + k];
          std::memcpy(&s.image[r.imgPos], from + 2 + r.frameOfs, 4);
          std::memcpy(r.dest, from + 2 + r.frameOfs, 4);
        }
      }
      s.areaSelector = static_cast<uint8_t>((s.areaSelector + 1u) % 2u);
      to[2] = s.areaSelector;
      ++to[0];
      s.ringWrite = static_cast<uint16_t>((s.ringWrite + 1u) % 16u);
      s.ring[s.ringWrite] = {to[0], s.areaSelector, 0};
      s.counterSent = to[0];
      s.counterReceived = from[0];
    }
  }
  Channels& ch;
};

void BM_McCycle(benchmark::State& state) {
  const unsigned n = static_cast<unsigned>(state.range(0));
  Channels ch(n);
  auto path = [&] {
    cyclicBeginFunction(&ch.list);
    ch.echo();
  };
  for (int i = 0; i < 4; ++i) path();
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  state.counters["ns_per_channel"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  Channels hand_records(n);
  HandCycle hand(hand_records);
  zrbench::reportFloor(state, path, [&] {
    hand();
    hand_records.echo();
  });
  // the same records with no channel served: the cycle without the library's work
  Channels idle(n);
  idle.list.nodeCount = 0;
  idle.list.channelCount = 0;
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, [&] { cyclicBeginFunction(&idle.list); }));
  if (ch.dest[0][0] == 0 || ch.mcmods[0].cyc.counterSent == 0) state.SkipWithError("the cycle did not run");
}
BENCHMARK(BM_McCycle)->Arg(1)->Arg(16)->Arg(64);

void BM_McStatusAndPositionBlocks64(benchmark::State& state) {
  Channels ch(32);  // 64 axes
  std::vector<MC_ReadStatus_typ> rs(64);
  std::vector<MC_ReadActualPosition_typ> rp(64);
  const MC_NC_LIST* saved = p_nc_list;
  static MC_NC_LIST nc{};
  p_nc_list = &nc;
  for (unsigned i = 0; i < 64; ++i) {
    rs[i].Axis = rp[i].Axis = ch.ax(i);
    rs[i].Enable = rp[i].Enable = 1;
  }
  auto path = [&] {
    for (unsigned i = 0; i < 64; ++i) {
      MC_ReadStatus(&rs[i]);
      MC_ReadActualPosition(&rp[i]);
    }
  };
  path();
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  state.counters["heap_allocs_per_op"] = benchmark::Counter(state.counters["heap_allocs_per_op"] / 128.0);
  // by hand: the state code's high byte as the eight Booleans, the period position
  std::vector<MC_ReadStatus_typ> hs(64);
  std::vector<MC_ReadActualPosition_typ> hp(64);
  auto floor = [&] {
    for (unsigned i = 0; i < 64; ++i) {
      const MC_OBJ& o = ch.objs[i];
      const unsigned high = o.plcState >> 8;
      MC_ReadStatus_typ& s = hs[i];
      s.Disabled = high == 1;
      s.StandStill = high == 2;
      s.Homing = high == 3;
      s.ErrorStop = high == 4;
      s.Stopping = high == 5;
      s.DiscreteMotion = high == 6;
      s.ContinuousMotion = high == 7;
      s.SynchronizedMotion = high == 8;
      s.Valid = s.Busy = high <= 8;
      hp[i].Position = o.periodPosUnits;
      hp[i].Valid = hp[i].Busy = o.moduloPending == 0;
    }
    benchmark::DoNotOptimize(hs.data());
    benchmark::DoNotOptimize(hp.data());
  };
  zrbench::reportFloor(state, path, floor);
  state.counters["x_idle"] = benchmark::Counter(zrbench::floorRatio(path, [&] { cyclicBeginFunction(&ch.list); }));
  if (!rs[0].Valid || !rs[0].Disabled || !rp[1].Valid) state.SkipWithError("the blocks did not report");
  p_nc_list = const_cast<MC_NC_LIST*>(saved);
}
BENCHMARK(BM_McStatusAndPositionBlocks64);

}  // namespace


