// ncalloc_hw by request kind (service code, NC list, axis of the last module, network
// globals, refusal) over a list of 32 drives, and EnterErrorRecord into an object whose
// FIFO is kept from filling, with and without the global-variables critical section.
#include <benchmark/benchmark.h>
#include "startup/nc_alloc.h"
#include "nc_errrec.h"
#include "startup/nc_list_init.h"
#include "nc_test_config.hpp"
#include "nc_util.h"
#include "zr/sim/rtk.h"
#include "zr/sim/reset.h"

namespace {
struct Fixture {
  TestConfig c;
  MC_NC_LIST* l = nullptr;
  Fixture() {
    zr_platform_reset();
    std::initializer_list<uint16_t> nodes = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                             12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                             23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    c.plk_if("IF1", nodes);
    c.object("X32", NC_OBJ_AXIS, NC_IFTYP_PLK, 0, 32, 0);
    l = nc_list_alloc(c.finish(10000), 0x5092, nullptr);
  }
};

Fixture& fx() {
  static Fixture f;
  return f;
}

void BM_ncalloc(benchmark::State& st, uint16_t mod, uint16_t ch, uint16_t type, uint16_t idx) {
  MC_NC_LIST* l = fx().l;
  uint32_t adr = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(ncalloc_hw(mod, ch, type, idx, &adr, l));
    benchmark::DoNotOptimize(adr);
  }
}
BENCHMARK_CAPTURE(BM_ncalloc, service_EnterErrorRecord, 0x8000, 0xFFFF, 0xFFFF, 0xFFF5);
BENCHMARK_CAPTURE(BM_ncalloc, nc_list, 0x8000, 0xFFFF, 0xFFFF, 0xFFFF);
BENCHMARK_CAPTURE(BM_ncalloc, net_globals, 0x8000, 1, 12, 1);
BENCHMARK_CAPTURE(BM_ncalloc, axis_of_node_32, 0x8001, 32, 1, 1);
BENCHMARK_CAPTURE(BM_ncalloc, frame_counter_node_32, 0x8001, 32, 272, 0);
BENCHMARK_CAPTURE(BM_ncalloc, refused_no_module, 0x8001, 200, 1, 1);

void BM_EnterErrorRecord(benchmark::State& st) {
  MC_NC_LIST* l = fx().l;
  const bool locked = st.range(0) != 0;
  if (locked && !l->cs_glvar) RtkCreateCriticalSection("Orv10GlVarCritS", &l->cs_glvar);
  NC_MOD* m = l->first_module;
  while (m->next) m = m->next;
  NC_OBJ_ELE* e = &m->first_ele[0];
  auto* ax = static_cast<ORV10AXIS_typ*>(e->data);
  const ErrorRecord rec{0, 29210, 1};
  unsigned n = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(EnterErrorRecord(l, ax, &rec));
    if (++n == 16) {  // acknowledge everything, outside the measurement
      st.PauseTiming();
      nc_fifo_init(&e->err_fifo.hdr, NC_ERR_FIFO_ENTRY_SIZE, NC_ERR_FIFO_ENTRIES);
      std::memset(ax->err.counts, 0, sizeof ax->err.counts);
      n = 0;
      st.ResumeTiming();
    }
  }
}
BENCHMARK(BM_EnterErrorRecord)->Arg(0)->Arg(1)->ArgName("critical_section");
}  // namespace
