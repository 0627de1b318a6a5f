// Benchmark of the application's cyclic reads on 64 POWERLINK drive channels wired by
// hand (one real axis each, the channel's cyclic data configured and running, the NC
// manager's action entry a stand-in that takes every list and reports a 4-byte ParID):
// - BM_McCyclicRead: one frame's calls of MC_KV_CyclicRead for 8 ParIDs on each of the 64
//   channels (512 enabled blocks in their reading state, each copying its slot's value
//   from the channel's read image into its variable). x_floor: the same reads written
//   plainly over a record per block (its axis, channel, slot and variable): the Enable
//   and busy tests, the axis's network byte (read the way the blocks' network check
//   reads it while they are busy), the axis against the stored one, the channel's
//   running state, the slot's ParID, size and place checked, the slot's bytes copied by
//   its size into the variable and the outputs (Valid, Busy, Error, ErrorID) written;
// - heap_allocs_per_op: platform heap calls per block call (none).
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_cycdata.h"
#include "mc_globals.h"
#include "mc_tables.h"
#include "orv10/mc/mc_cycuser.h"

namespace {

constexpr unsigned kChannels = 64;
constexpr unsigned kParIds = 8;

unsigned short answer(NC_OBJ_ELE* ele, unsigned short s, unsigned short a, unsigned short) {
  auto* ax = static_cast<ORV10AXIS_typ*>(ele->data);
  if (s == 165 && a == 268) {
    ax->par_type = 8;
    ax->par_type2 = 4;
  } else if (s == 567) {
    auto* h = static_cast<MC_PAR_LIST_HDR*>(ax->par_pointer);
    h->transferred = h->length / 20u;  // the drive takes the list at once
    h->rejected = h->aborted = 0;
    h->accepted = 1;
  }
  return 0;
}

struct Channels {
  Channels()
      : axes(kChannels, std::vector<uint8_t>(NC_AXIS_SIZE)), eles(kChannels), states(kChannels), objs(kChannels),
        mcmods(kChannels), nodes(kChannels) {
    p_nc_list = &nc;
    list.pMcObjs = objs.data();
    p_mc_list = &list;
    mod.action_slot = reinterpret_cast<void*>(&answer);
    for (unsigned i = 0; i < kChannels; ++i) {
      auto* a = ax(i);
      NC_OBJ_ELE& e = eles[i];
      std::memset(&e, 0, sizeof e);
      a->element = &e;
      a->size = NC_AXIS_SIZE;
      a->obj_type = NC_OBJ_AXIS;
      a->if_kind = 1;
      axes[i][NC_AX_NET_INIT] = axes[i][NC_AX_NET_UP] = 1;
      e.data = a;
      e.self = &e;
      e.mark = NC_ELE_MARK;
      e.active = e.ready = 1;
      e.obj_type = NC_OBJ_AXIS;
      e.module = &mod;
      e.axis_state = &states[i];
      MC_MOD& m = mcmods[i];
      std::memset(&m, 0, sizeof m);
      m.cyc.readCap = 18;
      m.cyc.writeCap = 10;
      m.cyc.cycConfigured = 1;
      m.cyc.divReload = m.cyc.divCount = 1;
      m.cycCfgState = 9;
      m.cycRunning = 1;
      MC_NODE& n = nodes[i];
      n.pNcModule = &mod;
      n.pMcMod = &m;
      n.pCycLimits = &mc_cyc_limits[MC_CYC_ROW_PLK];
      MC_OBJ& o = objs[i];
      std::memset(&o, 0, sizeof o);
      o.pMcList = &list;
      o.pMcMod = &m;
      o.pNode = &n;
      o.pObjEle = &e;
      o.pParIdTab = mc_parid_real;
      o.initState = 18;
      o.initDoneFlag = 1;
      o.parList.hdr.transferred = 1;
      m.pMcObjReal = &o;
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
  std::vector<MC_NODE> nodes;
};

void BM_McCyclicRead(benchmark::State& state) {
  Channels x;
  std::vector<MC_KV_CyclicRead_typ> blocks(kChannels * kParIds);
  std::vector<uint32_t> vars(blocks.size()), hand_vars(blocks.size());
  for (unsigned c = 0; c < kChannels; ++c)
    for (unsigned k = 0; k < kParIds; ++k) {  // each block set up to its reading state
      MC_KV_CyclicRead_typ& b = blocks[c * kParIds + k];
      b.Axis = x.ax(c);
      b.ParID = static_cast<uint16_t>(1000 + k);
      b.DataAddress = &vars[c * kParIds + k];
      b.DataType = 0xFFFF;
      b.Enable = 1;
      MC_CYC_SECTION& s = x.mcmods[c].cyc;
      for (int i = 0; i < 4 && b.state != 10; ++i) {
        MC_KV_CyclicRead(&b);
        s.counterReceived = s.rotationTarget;
      }
      for (unsigned p = 0; p < MC_CYC_IMAGE; ++p) s.image[p] = static_cast<uint8_t>(c + p);
    }
  for (const auto& b : blocks)
    if (b.state != 10 || !b.Valid) {
      state.SkipWithError("the blocks do not read");
      return;
    }
  auto path = [&] {
    for (auto& b : blocks) MC_KV_CyclicRead(&b);
    benchmark::DoNotOptimize(vars.data());
  };
  struct PlainRead {
    const ORV10AXIS_typ* axis;
    const ORV10AXIS_typ* stored;
    const MC_MOD* channel;
    unsigned slot;
    uint16_t parId;
    int16_t imgPos;
    void* variable;
    uint8_t enable, busy = 1, valid = 0, error = 0;
    uint16_t errorId = 0;
  };
  const MC_CYC_LIMITS& lim = mc_cyc_limits[MC_CYC_ROW_PLK];
  std::vector<PlainRead> plain;
  for (unsigned i = 0; i < blocks.size(); ++i) {
    const MC_KV_CyclicRead_typ& b = blocks[i];
    plain.push_back(PlainRead{b.Axis, b.Axis, &x.mcmods[i / kParIds], static_cast<unsigned>(b.area * lim.v[MC_LIM_SLOTS] + b.index), b.ParID,
                              b.imgPos, &hand_vars[i], 1});
  }
  auto hand = [&] {
    for (PlainRead& r : plain) {
      if (!r.enable && !r.busy) continue;
      if (r.busy && reinterpret_cast<const uint8_t*>(r.axis)[NC_AX_NET_UP] == 0) {
        r.busy = r.valid = 0;
        r.error = 1;
        continue;
      }
      r.valid = 0;
      if (r.axis != r.stored) {
        r.error = 1;
        continue;
      }
      r.busy = 1;
      if (r.channel->cycCfgState == 9u && r.slot < MC_CYC_READ_SLOTS) {
        const MC_CYC_SECTION& c = r.channel->cyc;
        const MC_CYC_READ_SLOT& slot = c.read[r.slot];
        r.valid = 1;
        if (slot.key == static_cast<int16_t>(r.parId) && r.imgPos >= 0 && r.imgPos + slot.size <= int{MC_CYC_IMAGE} &&
            slot.size <= 4)
          std::memcpy(r.variable, &c.image[r.imgPos], slot.size);
      }
      r.errorId = 0;
    }
    benchmark::DoNotOptimize(plain.data());
    benchmark::DoNotOptimize(hand_vars.data());
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  state.counters["heap_allocs_per_op"] = benchmark::Counter(state.counters["heap_allocs_per_op"] / blocks.size());
  hand();
  if (hand_vars != vars) state.SkipWithError("the blocks copied other bytes");
  zrbench::reportFloor(state, path, hand);
}
BENCHMARK(BM_McCyclicRead);

}  // namespace

