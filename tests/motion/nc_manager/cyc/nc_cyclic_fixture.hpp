// The drive fixture with its module in normal operation and the cyclic task's cycle
// run in every cycle of the manager's task class (until the start-up installs it).
#pragma once
#include <cstring>
#include "cyc/nc_cyclic.h"
#include "nc_drive_fixture.hpp"

struct NcCyclicFixture : NcDriveFixture {
  void build_cyclic(uint16_t allowed_missed, bool second_node = false) {
    build(false, second_node);
    allocate_axis();
    nc_cyc_entries = NC_CYC_ENTRIES{};
    m->task_class = l->cyc_task_class;
    m->net_phase = 90;
    m->drive_channels = 1;
    m->cyclic_active = 1;
    m->allowed_missed = allowed_missed;
    l->cycle_state = NC_CYC_STATE_RUN;
    // The axes' override counts as sent, so that no command starts to send it.
    for (NC_OBJ_ELE* e : {ax_ele, vax_ele}) {
      uint16_t v;
      std::memcpy(&v, static_cast<uint8_t*>(e->data) + 752, 2);
      std::memcpy(static_cast<uint8_t*>(e->axis_state) + 28, &v, 2);
    }
    on_cycle = [this] { nc_appl_task_TK_begin_funct(l); };
  }
};
