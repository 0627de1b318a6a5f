// Benchmarks of the motion library's network blocks on one real axis wired by hand (its
// drive channel's send channel 1 already sending the actual position, the drive's send
// data a buffer of the benchmark):
// - BM_McReadCyclicPosition: one call of MC_KV_ReadCyclicPosition following a sent
//   position on a period of 1000 drive units, the raw value stepping by 70 each call so
//   that the block's own period base moves up every few calls. x_floor: the same work
//   written plainly by hand over a plain record of the block (its Enable, the axis
//   against the stored one, the send channel's index and active mark, the send data's
//   presence, the modulo mark read with acquire, the 8 bytes copied from the send data,
//   one base correction, the conversion into user units and the fraction, the outputs
//   Valid, Busy, Error and ErrorID);
// - heap_allocs_per_op: platform heap calls per block call (none).
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_globals.h"
#include "mc_tables.h"
#include "orv10/mc/mc_net.h"

namespace {

unsigned short take_all(NC_OBJ_ELE*, unsigned short, unsigned short, unsigned short) { return 0; }

struct Axis {
  Axis() : data(NC_AXIS_SIZE) {
    p_nc_list = &nc;
    list.pMcObjs = &obj;
    p_mc_list = &list;
    mod.action_slot = reinterpret_cast<void*>(&take_all);
    mod.cyc_data[0].send_present = 1;
    mod.cyc_data[0].send_data = send;
    auto* a = ax();
    a->element = &ele;
    a->size = NC_AXIS_SIZE;
    a->obj_type = NC_OBJ_AXIS;
    a->if_kind = 1;
    data[NC_AX_NET_INIT] = data[NC_AX_NET_UP] = 1;
    ele.data = a;
    ele.self = &ele;
    ele.mark = NC_ELE_MARK;
    ele.active = ele.ready = 1;
    ele.obj_type = NC_OBJ_AXIS;
    ele.module = &mod;
    ele.axis_state = &state;
    std::memset(&obj, 0, sizeof obj);
    std::memset(&mcmod, 0, sizeof mcmod);
    obj.pMcList = &list;
    obj.pMcMod = &mcmod;
    obj.pObjEle = &ele;
    obj.pParIdTab = mc_parid_real;
    obj.factor = 10;
    obj.invFactorD = 0.1;
    obj.period = 1000;
    obj.initState = 18;
    obj.initDoneFlag = 1;
    obj.parList.hdr.transferred = 1;
    mcmod.sendChannels[0] = {mc_parid_real[0], 1, 0};
    ele.mc_obj = &obj;
  }
  ORV10AXIS_typ* ax() { return reinterpret_cast<ORV10AXIS_typ*>(data.data()); }
  void sends(int32_t raw) { std::memcpy(send, &raw, 4); }
  MC_NC_LIST nc{};
  MC_LIST list{};
  NC_MOD mod{};
  std::vector<uint8_t> data;
  NC_OBJ_ELE ele{};
  NC_AXIS_STATE state{};
  MC_OBJ obj;
  MC_MOD mcmod;
  uint8_t send[24] = {};
};

void BM_McReadCyclicPosition(benchmark::State& state) {
  Axis x;
  MC_KV_ReadCyclicPosition_typ b{};
  b.Axis = x.ax();
  b.Enable = 1;
  for (int i = 0; i < 5 && b.state != 9; ++i) MC_KV_ReadCyclicPosition(&b);
  if (b.state != 9) {
    state.SkipWithError("the block does not read");
    return;
  }
  int32_t raw = 0;
  auto path = [&] {
    raw += 70;
    x.sends(raw);
    MC_KV_ReadCyclicPosition(&b);
    benchmark::DoNotOptimize(b.Position);
  };
  int32_t hand_base = 0, hand_raw = 0, hand_pos = 0;
  float hand_frac = 0;
  struct PlainBlock {
    uint8_t enable = 1, valid = 0, busy = 1, error = 0;
    uint16_t errorId = 0;
    const ORV10AXIS_typ* stored;
    unsigned channel;
  } plain{1, 0, 1, 0, 0, b.lastAxis, b.setup.sendIndex};
  const NC_CYC_DATA_REC& sendRec = x.mod.cyc_data[x.ele.index];
  auto hand = [&] {
    hand_raw += 70;
    x.sends(hand_raw);
    if (!plain.enable) return;
    plain.valid = 0;
    if (x.ax() != plain.stored || plain.channel >= MC_SEND_CHANNELS || !x.mcmod.sendChannels[plain.channel].active) {
      plain.error = 1;
      return;
    }
    plain.busy = 1;
    if (__atomic_load_n(&x.obj.moduloPending, __ATOMIC_ACQUIRE) || !sendRec.send_present || !sendRec.send_data) return;
    int32_t r;
    float f;
    std::memcpy(&r, sendRec.send_data + NC_CYC_SEND_SIZE * plain.channel, 4);
    std::memcpy(&f, sendRec.send_data + NC_CYC_SEND_SIZE * plain.channel + 4, 4);
    double v = static_cast<double>(static_cast<float>(r - hand_base) + f);
    if (v >= 1000.0) hand_base += 1000, v -= 1000.0;
    else if (v < 0.0) hand_base -= 1000, v += 1000.0;
    const double u = v * 0.1;
    hand_pos = static_cast<int32_t>(u);
    hand_frac = static_cast<float>(u - hand_pos);
    plain.valid = 1;
    plain.error = 0;
    plain.errorId = 0;
    benchmark::DoNotOptimize(plain);
    benchmark::DoNotOptimize(hand_pos);
    benchmark::DoNotOptimize(hand_frac);
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  if (!b.Valid) state.SkipWithError("the block lost its value");
  zrbench::reportFloor(state, path, hand);
}
BENCHMARK(BM_McReadCyclicPosition);

}  // namespace
