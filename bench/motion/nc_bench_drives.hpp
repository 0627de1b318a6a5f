// Benchmark helper: an NC list over `n` simulated drives of one POWERLINK interface
// ("IF1" on bus 1, nodes 1 to n, an axis "X<node>" on channel 0 of each), with the
// critical sections the drive services take and each module's acyclic channel opened.
// `per_node` readies each simulated node before the list is built (its personality or
// behaviour); each module has one present channel and a 10 ms cycle. wire_frames gives
// the nodes their cyclic frames.
#pragma once
#include <cstdio>
#include <cstring>
#include <functional>
#include "startup/nc_alloc.h"
#include "startup/nc_list_init.h"
#include "startup/nc_startup.h"
#include "nc_test_config.hpp"
#include "net/nc_net.h"
#include "zr/plk.h"
#include "zr/rtk.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"

struct NcBenchDrives {
  static constexpr USINT kBus = 1;
  TestConfig c;
  MC_NC_LIST* l = nullptr;
  NC_PLK_FUNCT plk{&plConfig, &plCECreate, &plCEDelete, &plState, &plAction,
                   &plAcycOpen, &plAcycClose, &plAcycRead, &plAcycInvite, &plAcycWrite};

  NcBenchDrives(unsigned n, const std::function<void(USINT node)>& per_node) {
    zr_platform_reset();
    nc_slots_enter();  // the library's own steps in the slots, as the start-up enters them
    ZR_PLK_IF_CFG ifc{"IF1", kBus, 1000, 2, 1, 0};
    zr_plk_add_interface(&ifc);
    NC_CFG_PLK_IF& r = c.plk[c.plk_n++];
    std::strncpy(r.name, "IF1", sizeof r.name - 1);
    for (unsigned i = 0; i < n; ++i) {
      const USINT node = static_cast<USINT>(i + 1);
      zr_plk_add_node(kBus, node, FALSE);
      per_node(node);
      r.nodes[i] = node;
      char name[8];
      std::snprintf(name, sizeof name, "X%u", node);
      c.object(name, NC_OBJ_AXIS, NC_IFTYP_PLK, 0, node, 0);
    }
    r.node_count = static_cast<uint8_t>(n);
    l = nc_list_alloc(c.finish(), 0x5092, nullptr);
    RtkCreateCriticalSection("Orv10CmdSema", &l->cs_cmd);
    RtkCreateCriticalSection("Orv10GlVarCritS", &l->cs_glvar);
    RtkCreateCriticalSection("Orv10NetTrCritS", &l->cs_nettr);
    for (NC_MOD* m = l->first_module; m; m = m->next) {
      m->if_functions = &plk;
      m->bus = kBus;
      m->plk_ident = zr_plk_ident(kBus, static_cast<USINT>(m->node));
      m->cycle_us = 10000;
      m->cycles_100ms = 10;
      m->drive_channels = 1;
      m->channel[0].present = 1;
      char dev[24];
      std::snprintf(dev, sizeof dev, "PL%u/%u/253", kBus, m->node);
      uint32_t h = 0;
      plAcycOpen(dev, 2, &h);
      nc_acyc(m)->handle = h;
      nc_acyc(m)->timeout = 30;
    }
  }

  // The nodes' frames in the manager's task class: channel 0's parameter request out,
  // its answer, the frame counter and the status word in.
  void wire_frames() {
    for (NC_MOD* m = l->first_module; m; m = m->next) {
      char dev[24];
      uint32_t ce = 0;
      NC_CYC_PAR_REQ* req = nc_cyc_par(m, 0);
      std::snprintf(dev, sizeof dev, "%%QBPL%u.%u.0:SINT[12]", kBus, m->node);
      plCECreate(dev, req->req, l->cyc_task_class, &ce);
      std::snprintf(dev, sizeof dev, "%%IBPL%u.%u.0:SINT[12]", kBus, m->node);
      plCECreate(dev, req->resp, l->cyc_task_class, &ce);
      std::snprintf(dev, sizeof dev, "%%IDPL%u.%u.NETTIME", kBus, m->node);
      plCECreate(dev, &m->frame_counter, l->cyc_task_class, &ce);
      std::snprintf(dev, sizeof dev, "%%IBPL%u.%u.12:SINT[4]", kBus, m->node);
      plCECreate(dev, &m->cyc_par[0].drive_status, l->cyc_task_class, &ce);
    }
  }
};
