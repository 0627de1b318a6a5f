// The NC manager's cyclic task: one cycle with nothing to do for 1, 16 and 64 axes (one
// drive each, every drive with a new frame) against a hand-written pass over the same
// drives with the same new frames (x_floor) that makes the checks a cycle must make for
// each axis: the drive's frame is new (else its missed frames are counted against the
// allowed ones), the network is in operation, no command step is busy, no cyclic
// parameter request is waiting, no error waits in the FIFO, and then copies the drive's
// status word and positions into its axis structure; the counter
// "x_budget" is the cycle's share of the 400 us network cycle, "ns_per_axis" shows the
// growth with the axes, and the platform heap calls per cycle are counted. A write list
// of 50 entries over a drive that answers after 1 or 2 network cycles reports the
// manager cycles it takes against entries x latency ("x_entries_latency").
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include "cmd/nc_action.h"
#include "cmd/nc_par_list.h"
#include "cyc/nc_cyclic.h"
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "nc_drive_fixture.hpp"
#include "nc_test_config.hpp"
#include "zr/sim/reset.h"
#include "zr/sim/sm.h"

namespace {

constexpr double kNetworkCycleNs = 400'000.0;

// A list of `drives` POWERLINK drives with one axis each, all in normal operation.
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
      mods.push_back(m);
    }
  }
  void new_frames() {
    for (NC_MOD* m : mods) ++m->frame_counter;
  }
};

void BM_CycleWithNothingToDo(benchmark::State& st) {
  const unsigned n = static_cast<unsigned>(st.range(0));
  Drives d(n);
  auto path = [&] {
    d.new_frames();
    nc_appl_task_TK_begin_funct(d.l);
  };
  std::vector<uint32_t> lastFrame(n, 0), missed(n, 0);
  auto floor = [&] {
    d.new_frames();
    unsigned work = 0;
    for (unsigned i = 0; i < n; ++i) {
      NC_MOD* m = d.mods[i];
      if (m->frame_counter == lastFrame[i]) {
        if (++missed[i] > m->allowed_missed) ++work;
        continue;
      }
      lastFrame[i] = m->frame_counter;
      missed[i] = 0;
      NC_OBJ_ELE& e = m->first_ele[0];
      if (m->net_phase != 90 || !m->cyclic_active) ++work;
      if (e.cmd_busy) ++work;
      if (nc_cyc_par(m, 0)->waiting) ++work;
      if (e.err_fifo.hdr.rd != e.err_fifo.hdr.wr) ++work;
      uint8_t* ax = static_cast<uint8_t*>(e.data);
      m->status_rec[0].status = m->cyc_par[0].drive_status;
      std::memcpy(ax + 1104, &m->cyc_par[0].pos_real, 8);
      benchmark::DoNotOptimize(ax);
    }
    benchmark::DoNotOptimize(work);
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
BENCHMARK(BM_CycleWithNothingToDo)->Arg(1)->Arg(16)->Arg(64);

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
