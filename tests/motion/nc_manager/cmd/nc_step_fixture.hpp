// The cyclic task over one drive with the motion behaviour on and the command steps in
// their slots: a test issues an action and drives the manager's cycles until the
// command ends, then reads what reached the drive from its request log.
#pragma once
#include <cstring>
#include <functional>
#include <vector>
#include "../cyc/nc_cyclic_fixture.hpp"
#include "cmd/nc_action.h"
#include "cmd/nc_axis_init.h"
#include "cmd/nc_cmd_steps.h"
#include "zr/sim/drive_motion.h"

struct NcStepFixture : NcCyclicFixture {
  // Gives the node another behaviour behind the motion behaviour (called in build_steps).
  std::function<void()> behind_motion;
  void build_steps(ZR_DRIVE_MOTION_CFG cfg = {3, 3, 2}, bool second_node = false) {
    build_cyclic(3, second_node);
    *nc_mod_initialised(m) = 1;
    if (behind_motion) behind_motion();
    zr_drive_motion_on(kBus, kNode, &cfg);
    nc_step_entries.command_execute = command_execute;
    nc_step_entries.hprio_command_execute = hprio_command_execute;
    // the first command's live-sign time counts as sent
    m->net_err_to_objects = 1;
    m->cycles_100ms = 10;
    cycle();
    zr_drive_log_clear(kBus, kNode);
  }

  static bool pending(const NC_OBJ_ELE* e) { return (e->cmd_pending & 1u) || (e->hp_pending & 1u); }
  // Cycles until the element has no command pending; the cycles it took, -1 past limit.
  int run(NC_OBJ_ELE* e, int limit = 300) {
    for (int i = 0; i < limit; ++i) {
      if (!pending(e)) return i;
      cycle();
    }
    return pending(e) ? -1 : limit;
  }
  // Issues the action and runs its command to its end.
  int act(NC_OBJ_ELE* e, uint16_t subject, uint16_t action) {
    const unsigned short r = ncaction_hw(e, subject, action);
    EXPECT_EQ(r, 0u) << "(" << subject << ", " << action << ")";
    return run(e);
  }

  std::vector<ZR_DRIVE_LOG> log() {
    std::vector<ZR_DRIVE_LOG> v;
    for (UDINT i = 0; i < zr_drive_log_count(kBus, kNode); ++i) {
      ZR_DRIVE_LOG e{};
      zr_drive_log_get(kBus, kNode, i, &e);
      v.push_back(e);
    }
    return v;
  }
  // The ParIDs written (service 1) or read (service 0), in order.
  std::vector<uint16_t> sent(USINT service = 1) {
    std::vector<uint16_t> ids;
    for (const ZR_DRIVE_LOG& e : log())
      if (e.service == service) ids.push_back(static_cast<uint16_t>(e.par_id));
    return ids;
  }
  // The data bytes of the last write of par_id (empty when none).
  std::vector<uint8_t> data_of(uint16_t par_id) {
    std::vector<uint8_t> d;
    for (const ZR_DRIVE_LOG& e : log())
      if (e.service == 1 && e.par_id == par_id) d.assign(e.data, e.data + 6);
    return d;
  }
  uint8_t* axb() { return reinterpret_cast<uint8_t*>(ax); }
  uint8_t* vxb() { return static_cast<uint8_t*>(vax_ele->data); }
  uint8_t* as(NC_OBJ_ELE* e) { return static_cast<uint8_t*>(e->axis_state); }
  uint8_t mask(unsigned which) { return m->status_rec[0].trace[which]; }
  // Errors entered into the object (its display record's class counts).
  unsigned errors(NC_OBJ_ELE* e) {
    const uint8_t* c = e->err_display->counts;
    return c[0] + c[1] + c[2];
  }
  uint16_t current_error(NC_OBJ_ELE* e) { return e->err_display->current.Number; }
  template <class T> void put(uint8_t* base, unsigned ofs, T v) { std::memcpy(base + ofs, &v, sizeof v); }
};
