// Benchmarks of the motion library's core services: CRC-32 over an endless-position
// copy's 16 bytes and over 1 KiB against zlib's crc32 (same results checked), filling
// and handing over a 20-entry parameter list against writing the same entries and
// calling the action entry by hand (both "x_floor"), and a binding with its unbinding
// on a hand-made NC list (TMP_alloc calls and platform heap calls per binding) against
// the same work written plainly (x_floor): the NC list and the six NC manager services
// asked of ncalloc, a block of the binding's size taken with TMP_alloc (which clears it),
// each channel's two axis elements looked up and linked to an object of the block, then
// unlinked and the block given back.
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <cstring>
#include <vector>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "mc_axis_rig.hpp"
#include "mc_binding.h"
#include "mc_command.h"
#include "mc_crc.h"
#include "mc_globals.h"
#include "mc_hand_list.hpp"
#include "zr/nc.h"
#include "zr/sim/sm.h"
#include "zr/sm.h"

namespace {

uint32_t zlibCrc(const unsigned char* p, size_t n) {
  return static_cast<uint32_t>(crc32(0L, p, static_cast<uInt>(n)));
}

void crcBench(benchmark::State& state, size_t n) {
  std::vector<unsigned char> data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<unsigned char>(i * 37u + 11u);
  if (CalculateChecksum(data.data(), static_cast<uint32_t>(n)) != zlibCrc(data.data(), n)) {
    state.SkipWithError("CRC-32 differs from zlib's");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(CalculateChecksum(data.data(), static_cast<uint32_t>(n)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
  zrbench::reportFloor(state, [&] { benchmark::DoNotOptimize(CalculateChecksum(data.data(), static_cast<uint32_t>(n))); },
                       [&] { benchmark::DoNotOptimize(zlibCrc(data.data(), n)); });
}
void BM_Crc32_EndlessCopy(benchmark::State& state) { crcBench(state, 16); }
void BM_Crc32_1KiB(benchmark::State& state) { crcBench(state, 1024); }
BENCHMARK(BM_Crc32_EndlessCopy);
BENCHMARK(BM_Crc32_1KiB);

constexpr uint16_t kEntries = 20;

void BM_ParList20_FillAndHandOver(benchmark::State& state) {
  mctest::AxisRig rig(1);
  ORV10AXIS_typ* x = rig.ax(0);
  MC_OBJ* o = rig.obj(0);
  uint32_t values[kEntries], shadows[kEntries];
  for (uint16_t i = 0; i < kEntries; ++i) {
    values[i] = 1000u + i;
    shadows[i] = 0;
  }
  auto path = [&] {
    uint16_t n = 0;
    for (uint16_t i = 0; i < kEntries; ++i)
      enterNewParamValueToParList(x, &n, &values[i], &shadows[i], 4, static_cast<uint16_t>(119 + i));
    benchmark::DoNotOptimize(McParListHandOver(x, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, 53));
  };
  // the same entries written plainly and the action entry called by hand
  auto floor = [&] {
    MC_PAR_LIST& l = o->parList;
    for (uint16_t i = 0; i < kEntries; ++i) {
      MC_PAR_ENTRY& e = l.entry[i];
      if (values[i] == shadows[i]) continue;
      std::memset(&e, 0, sizeof e);
      e.ParID = static_cast<uint16_t>(119 + i);
      std::memcpy(e.Value, &values[i], 4);
      e.pShadow = &shadows[i];
      e.ValueLength = 4;
    }
    l.hdr.length = 20u * kEntries;
    l.hdr.pEntries = l.entry;
    l.hdr.listMode = MC_LIST_MODE_PAR;
    l.hdr.entryFormat = MC_ENTRY_SHADOWED;
    x->par_pointer = &l.hdr;
    auto fn = reinterpret_cast<NC_ACTION_FN>(x->element->module->action_slot);
    benchmark::DoNotOptimize(fn(x->element, MC_SUBJECT_PAR_LIST, MC_ACTION_WRITE, 53));
  };
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  rig.calls.clear();
  rig.calls.reserve(1 << 22);
  zrbench::reportFloor(state, [&] { path(); rig.calls.clear(); }, [&] { floor(); rig.calls.clear(); });
}
BENCHMARK(BM_ParList20_FillAndHandOver);

void BM_BindAndUnbind(benchmark::State& state) {
  zr_platform_reset();
  mctest::HandList h;
  for (int i = 0; i < 4; ++i) h.add(NC_MOD_KIND_PLK, 0, 3);
  h.install();
  Init(1);
  const UDINT size = p_mc_list ? p_mc_list->blockSize : 0;
  exitMCLibrary(1);
  if (size == 0) {
    state.SkipWithError("the binding failed");
    return;
  }
  auto path = [] {
    Init(1);
    exitMCLibrary(1);
  };
  const UDINT calls_before = zr_sm_tmp_alloc_calls();
  zrbench::HeapCounter heap;
  for (auto _ : state) path();
  heap.report(state);
  state.counters["tmp_alloc_per_bind"] =
      benchmark::Counter(static_cast<double>(zr_sm_tmp_alloc_calls() - calls_before) / static_cast<double>(state.iterations()));
  constexpr uint16_t NC_SERVICE = 0x8000u, NC_ANY = 0xFFFFu;  // the binding's request words
  auto floor = [size] {
    UDINT a = 0;
    ncalloc(NC_SERVICE, NC_ANY, NC_ANY, NC_ANY, &a);
    auto* nc = reinterpret_cast<MC_NC_LIST*>(static_cast<uintptr_t>(a));
    const uint16_t services[6][3] = {{1, NC_OBJ_NET_GLOBAL, 1}, {NC_ANY, NC_ANY, 0xFFF8u}, {1, NC_OBJ_MULTI_TRACE, 1},
                                     {NC_ANY, NC_ANY, 0xFFF7u}, {NC_ANY, NC_ANY, 0xFFFCu}, {NC_ANY, NC_ANY, 0xFFF5u}};
    for (const auto& s : services) ncalloc(NC_SERVICE, s[0], s[1], s[2], &a);
    void* block = nullptr;
    if (TMP_alloc(size, &block) != 0 || !block) return;  // cleared, as the binding takes it
    auto* objs = static_cast<MC_OBJ*>(block);
    unsigned n = 0;
    for (int pass = 0; pass < 2; ++pass) {  // linked, then unlinked
      NC_MOD* mod = nc->first_module;
      for (unsigned i = 0; mod && i < nc->module_count; ++i, mod = mod->next)
        for (uint16_t c = 0; c < mod->used_channels; ++c)
          for (uint16_t type : {NC_OBJ_AXIS, NC_OBJ_V_AXIS})
            if (NC_OBJ_ELE* e = getP_ObjEle(mod, type, c)) e->mc_obj = pass ? nullptr : &objs[n++ % 64];
    }
    benchmark::DoNotOptimize(n);
    TMP_free(size, block);
  };
  zrbench::reportFloor(state, path, floor);
  zr_platform_reset();
}
BENCHMARK(BM_BindAndUnbind);

}  // namespace
