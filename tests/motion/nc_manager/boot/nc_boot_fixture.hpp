// Test helper: the drive fixture's POWERLINK drive with a boot loader and an operating
// system in front of its ParID store, and readers of what the boot left behind: the
// module's traced phases, the requests the drive received and the errors of an object.
#pragma once
#include "boot/nc_boot.h"
#include "boot/nc_supervisor.h"
#include "nc_drive_fixture.hpp"
#include "zr/sim/drive_boot.h"
#include <vector>

struct NcBootFixture : NcDriveFixture {
  ZR_DRIVE_BOOT_CFG boot{};

  // The cyclic parameter channels of axis channels 1 and 2 of a node (channel 0's are
  // there), for the drives that have three channels.
  void wire_channels(NC_MOD* x, unsigned node) {
    uint32_t ce = 0;
    char name[32];
    for (unsigned k = 1; k < NC_AXIS_CHANNELS; ++k) {
      std::snprintf(name, sizeof name, "%%QBPL1.%u.%u:SINT[12]", node, 32 * k);
      plCECreate(name, nc_cyc_par(x, k)->req, l->cyc_task_class, &ce);
      std::snprintf(name, sizeof name, "%%IBPL1.%u.%u:SINT[12]", node, 76 * k);
      plCECreate(name, nc_cyc_par(x, k)->resp, l->cyc_task_class, &ce);
    }
  }

  // Builds the fixture; `cfg` adjusts the drive before it is switched on.
  template <class F> void build_boot(F cfg) {
    zr_drive_boot_defaults(&boot);
    cfg(boot);
    build();
    zr_drive_boot_on(kBus, kNode, &boot);
    m->drive_channels = 1;
    m->cycles_100ms = 10;
    wire_channels(m, kNode);
    zr_task_run_for(50'000);
  }
  void build_boot() { build_boot([](ZR_DRIVE_BOOT_CFG&) {}); }

  // Two drives (nodes 1 and 2, the second without objects), both with the boot personality;
  // the second module gets its acyclic channel and cyclic entries as the first has them.
  NC_MOD* m2 = nullptr;
  void build_two() {
    zr_drive_boot_defaults(&boot);
    build(true, true);
    zr_drive_boot_on(kBus, kNode, &boot);
    zr_drive_boot_on(kBus, 2, &boot);
    m2 = m->next;
    for (NC_MOD* x : {m, m2}) {
      x->drive_channels = 1;
      x->cycles_100ms = 10;
    }
    m2->if_functions = &plk;
    m2->plk_ident = zr_plk_ident(kBus, 2);
    m2->cycle_us = m->cycle_us;
    uint32_t h = 0;
    plAcycOpen("PL1/2/253", 2, &h);
    nc_acyc(m2)->handle = h;
    nc_acyc(m2)->timeout = kAcycTimeoutTicks;
    m2->channel[0].present = 1;
    uint32_t ce = 0;
    plCECreate("%IDPL1.2.NETTIME", &m2->frame_counter, l->cyc_task_class, &ce);
    plCECreate("%IBPL1.2.12:SINT[4]", &m2->cyc_par[0].drive_status, l->cyc_task_class, &ce);
    plCECreate("%QBPL1.2.0:SINT[12]", nc_cyc_par(m2, 0)->req, l->cyc_task_class, &ce);
    plCECreate("%IBPL1.2.0:SINT[12]", nc_cyc_par(m2, 0)->resp, l->cyc_task_class, &ce);
    *nc_mod_cyc_timeout(m2) = kCycTimeout;
    wire_channels(m, kNode);
    wire_channels(m2, 2);
    zr_task_run_for(50'000);
  }
  // The supervisor and the prologue of a run of kind `kind`, cycle by cycle, until every
  // module has stopped its commands.
  void prologue(uint8_t kind) {
    for (int i = 0; i < 1000; ++i) {
      unsigned busy = 0;
      for (NC_MOD* x = l->first_module; x; x = x->next) busy |= BasisInitPrologue(l, x, kind);
      if (!busy) return;
      for (NC_MOD* x = l->first_module; x; x = x->next)
        if (x->net_phase <= 1) TcNetInitFunction(l, x);
    }
  }

  // Runs fn in a task of the idle task's priority, with up to `seconds` of simulated time,
  // the manager's task class stepped cycle by cycle meanwhile (its cyclic parameter
  // channels carry the boot parameter lists).
  void idle(std::function<void()> fn, uint64_t seconds = 400) {
    struct Job { std::function<void()> fn; bool done = false; } job{std::move(fn)};
    RTK_HANDLE t = 0;
    RtkCreateTask("idle", 10, 0x4000, [](void* a) { auto* j = static_cast<Job*>(a); j->fn(); j->done = true; },
                  &job, &t);
    const uint64_t end = zr_clock_now_us() + seconds * 1'000'000;
    while (!job.done && zr_clock_now_us() < end) cycle();
  }

  // Events of the module's trace: the data byte after the event number, per entry.
  std::vector<uint8_t> events(uint16_t event) const {
    std::vector<uint8_t> v;
    for (uint32_t i = 0; i < trace_count(); ++i) {
      const NET_TRACE_ENTRY& e = trace(i);
      if (e.service == 0 && (e.data[0] | e.data[1] << 8) == event) v.push_back(e.data[2]);
    }
    return v;
  }
  // ParIDs the drive received, oldest first (acyclic requests).
  std::vector<uint16_t> requests(USINT service) const {
    std::vector<uint16_t> v;
    for (UDINT i = 0; i < zr_drive_log_count(kBus, kNode); ++i) {
      ZR_DRIVE_LOG g{};
      if (zr_drive_log_get(kBus, kNode, i, &g) && g.transport == ZR_DRIVE_ACYCLIC && g.service == service)
        v.push_back(g.par_id);
    }
    return v;
  }
  // The object's errors: the current one, then those waiting in its FIFO.
  static std::vector<ErrorRecord> errors(const NC_OBJ_ELE* e) {
    std::vector<ErrorRecord> v;
    const NC_ERR_DISPLAY* d = e->err_display;
    if (d && (d->counts[0] || d->counts[1] || d->counts[2])) v.push_back(d->current);  // the current one
    const NC_FIFO_HDR& h = e->err_fifo.hdr;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&h);
    for (uint16_t p = h.rd; p != h.wr;) {
      v.push_back(reinterpret_cast<const NC_ERR_FIFO_ENTRY*>(base + p)->rec);
      p = static_cast<uint16_t>(p + h.entry_size);
      if (p >= h.end) p = NC_FIFO_HDR_SIZE;
    }
    return v;
  }
  static bool has(const std::vector<uint16_t>& v, uint16_t id) {
    return std::find(v.begin(), v.end(), id) != v.end();
  }
  static long index_of(const std::vector<uint16_t>& v, uint16_t id) {
    auto it = std::find(v.begin(), v.end(), id);
    return it == v.end() ? -1 : static_cast<long>(it - v.begin());
  }
};
