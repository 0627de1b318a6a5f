// Test and benchmark helper: an NC manager with one POWERLINK drive (interface "IF1" on
// bus 1, node 1, an axis X1 and its virtual axis V1 on channel 0) over the simulated
// drive network, with what the manager's start-up would make until it is built: the
// critical sections, the message queue and the idle task, the interface's function
// table, the opened acyclic and broadcast channels, the time-outs, and the cyclic
// entries of channel 0's parameter channel. A stand-in for the cyclic task runs in the
// manager's task class: each cycle it counts the manager cycle and calls `on_cycle`.
// The drive's ParID store knows every ParID of the manager's descriptor source table,
// each with the length its descriptor gives.
#pragma once
#include "nc_steps.h"
#include "startup/nc_alloc.h"
#include "nc_anchor.h"
#include "startup/nc_idle_task.h"
#include "startup/nc_list_init.h"
#include "nc_test_config.hpp"
#include "nc_util.h"
#include "net/nc_net.h"
#include "config/nc_msg_text.h"
#include "nc_par_desc.h"
#include "zr/plk.h"
#include "zr/rtk.h"
#include "zr/symbols.h"
#include "zr/sim/clock.h"
#include "zr/sim/drive.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"
#include "zr/sim/task.h"
#include "zr/task.h"
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

struct NcDriveFixture {
  static constexpr USINT kBus = 1, kNode = 1;
  static constexpr uint32_t kAcycTimeoutTicks = 30;
  static constexpr uint16_t kCycTimeout = 3;

  TestConfig c;
  MC_NC_LIST* l = nullptr;
  NC_MOD* m = nullptr;
  NC_OBJ_ELE* ax_ele = nullptr;   // X1
  NC_OBJ_ELE* vax_ele = nullptr;  // V1
  ORV10AXIS_typ* ax = nullptr;
  NC_PLK_FUNCT plk{};
  uint32_t bcast = 0;
  RTK_HANDLE idle = 0, cyc = 0;
  std::function<void()> on_cycle;
  // false before build(): channel 0's parameter frames get no cyclic entries of the
  // manager's task class (a test that carries them in images of its own maps them).
  bool channel0_par_frames = true;

  // Builds the list; `with_idle` also starts the idle task; `second_node` adds node 2
  // (a second module, no objects named).
  void build(bool with_idle = true, bool second_node = false) {
    zr_platform_reset();
    nc_step_entries = NC_STEP_ENTRIES{};
    ZR_PLK_IF_CFG ifc{"IF1", kBus, 1000, 2, 1, 0};
    zr_plk_add_interface(&ifc);
    zr_plk_add_node(kBus, kNode, FALSE);
    if (second_node) zr_plk_add_node(kBus, 2, FALSE);
    static const std::vector<ZR_DRIVE_PARID_DESC> pars = catalogue_parids();
    zr_drive_set_parids(kBus, kNode, pars.data(), static_cast<UDINT>(pars.size()));

    if (second_node) c.plk_if("IF1", {kNode, 2});
    else c.plk_if("IF1", {kNode});
    c.object("X1", NC_OBJ_AXIS, NC_IFTYP_PLK, 0, kNode, 0);
    c.object("V1", NC_OBJ_V_AXIS, NC_IFTYP_PLK, 0, kNode, 0);
    l = nc_list_alloc(c.finish(), 0x5092, nullptr);
    m = l->first_module;
    for (unsigned i = 0; i < NC_ELE_PER_MODULE; ++i) {
      NC_OBJ_ELE* e = &m->first_ele[i];
      if (e->obj_type == NC_OBJ_AXIS && e->index == 0) ax_ele = e;
      if (e->obj_type == NC_OBJ_V_AXIS && e->index == 0) vax_ele = e;
    }
    ax = static_cast<ORV10AXIS_typ*>(ax_ele->data);
    RtkCreateCriticalSection("Orv10CmdSema", &l->cs_cmd);
    RtkCreateCriticalSection("Orv10NwcCritS", &l->cs_nwc);
    RtkCreateCriticalSection("Orv10NetTrCritS", &l->cs_nettr);
    RtkCreateCriticalSection("Orv10GlVarCritS", &l->cs_glvar);
    RtkCreateFifo("Orv10MsgFifo", l->module_count * 160u, &l->msg_fifo);
    UDINT a = 0;
    if (SystemGotSearch("_TcGetCurrentProgramId", &a, nullptr, 0) == 0)
      l->zr_funct.pTcGetCurrentProgramId = reinterpret_cast<void*>(static_cast<uintptr_t>(a));
    if (SystemGotSearch("_cypGetTcNo", &a, nullptr, 0) == 0)
      l->zr_funct.pCypGetTcNo = reinterpret_cast<void*>(static_cast<uintptr_t>(a));

    plk = NC_PLK_FUNCT{&plConfig, &plCECreate, &plCEDelete, &plState, &plAction,
                       &plAcycOpen, &plAcycClose, &plAcycRead, &plAcycInvite, &plAcycWrite};
    m->if_functions = &plk;
    m->bus = kBus;
    m->plk_ident = zr_plk_ident(kBus, kNode);
    m->cycle_us = 10000;
    NC_ACYC_CHANNEL* ch = nc_acyc(m);
    uint32_t h = 0;
    plAcycOpen("PL1/1/253", 2, &h);
    ch->handle = h;
    plAcycOpen("PL1/255/253", 1, &bcast);
    ch->timeout = kAcycTimeoutTicks;
    *nc_mod_cyc_timeout(m) = kCycTimeout;
    m->channel[0].present = 1;
    NC_CYC_PAR_REQ* r = nc_cyc_par(m, 0);
    uint32_t ce = 0;
    if (channel0_par_frames) {
      plCECreate("%QBPL1.1.0:SINT[12]", r->req, l->cyc_task_class, &ce);
      plCECreate("%IBPL1.1.0:SINT[12]", r->resp, l->cyc_task_class, &ce);
    }
    plCECreate("%IDPL1.1.NETTIME", &m->frame_counter, l->cyc_task_class, &ce);
    // The drive's status word and positions of channel 0 (the node's points 2 and 3).
    plCECreate("%IBPL1.1.12:SINT[4]", &m->cyc_par[0].drive_status, l->cyc_task_class, &ce);
    plCECreate("%IBPL1.1.16:SINT[16]", &m->cyc_par[0].pos_real, l->cyc_task_class, &ce);
    if (l->trace_short) l->trace_short->on = 1;
    nc_etx_register_builtin_list(l);
    m->trace_on = 1;

    chain_manager_element(l, reinterpret_cast<void*>(&ncalloc_hw), reinterpret_cast<void*>(&ncaccess_hw));
    if (with_idle) RtkCreateTask("Orv10NcIdleTask", 10, 0x4000, nc_man, l, &idle);
    RtkCreateTask("Orv10NcCyclic", 255 - l->cyc_task_class, 0x4000, &cyclic_body, this, &cyc);
    UINT prio = 0;
    SubscribeTaskclassZrEvent(l->cyc_task_class, 1, cyc, 0, &prio);
    zr_task_run_for(0);
  }

  // Allocates the axis as the motion library does (its commands become enabled).
  void allocate_axis() {
    uint32_t adr = 0;
    ncalloc_hw(m->kind, static_cast<unsigned short>(m->if_index << 8 | m->node), NC_OBJ_AXIS, 1, &adr, l);
  }

  // One cycle of the manager's task class.
  void cycle() { zr_taskclass_step(l->cyc_task_class); }

  // Runs fn in a simulated task of priority prio until it returns (or `limit_us` passes).
  void in_task(std::function<void()> fn, UINT prio = 10, uint64_t limit_us = 60'000'000) {
    struct Job { std::function<void()> fn; bool done = false; } job{std::move(fn)};
    RTK_HANDLE t = 0;
    RtkCreateTask("test", prio, 0x4000, [](void* a) { auto* j = static_cast<Job*>(a); j->fn(); j->done = true; },
                  &job, &t);
    const uint64_t end = zr_clock_now_us() + limit_us;
    while (!job.done && zr_clock_now_us() < end) zr_task_run_for(10'000);
  }

  // {ParID, length} of every ParID of the descriptor source table, the lengths read
  // from the descriptor table laid out from it (a data block by its 4-byte length).
  static std::vector<ZR_DRIVE_PARID_DESC> catalogue_parids() {
    std::vector<uint8_t> desc(NC_PAR_DESC_SIZE);
    nc_par_desc_build(desc.data());
    std::vector<ZR_DRIVE_PARID_DESC> pars;
    for (uint32_t i = 0; i < nc_par_src_count; ++i) {
      const uint32_t n = nc_pd_len(desc.data(), nc_par_src[i].par_id);
      if (n != NC_PAR_NO_DESC && n > 0 && n <= ZR_DRIVE_DATA_MAX) pars.push_back({nc_par_src[i].par_id, static_cast<UINT>(n)});
    }
    return pars;
  }

  uint32_t trace_count() const { return l->trace_short->wr; }
  const NET_TRACE_ENTRY& trace(uint32_t i) const { return m->trace_ring[i]; }

 private:
  static void cyclic_body(void* arg) {
    auto* f = static_cast<NcDriveFixture*>(arg);
    for (;;) {
      UDINT ev = 0;
      RtkWaitTaskEvents(1, RTK_WAIT_FOREVER, &ev);
      ++f->l->cycle_counter;
      if (f->on_cycle) f->on_cycle();
    }
  }
};
