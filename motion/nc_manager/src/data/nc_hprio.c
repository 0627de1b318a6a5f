/* The high-priority FIFO emptied by the idle task (see nc_hprio.h). */
#include "data/nc_hprio.h"
#include "cmd/nc_action.h"
#include "data/nc_dat_block.h"
#include "data/nc_setup_save.h"
#include "data/nc_xml_table.h"
#include "link/nc_modcmd.h"
#include "nc_idle.h"
#include "nc_util.h"
#include "zr/rtk.h"
#include "zr/task.h"
#include <string.h>

ORV10_STATIC_ASSERT(NC_IDLE_CODE_HPRIO_FIFO == NC_IDLE_CODE_HPRIO, "the high-priority FIFO's idle message");

#define WAIT_US 10000u  /* one tick of the idle task */

void nc_hprio_job(MC_NC_LIST* l, NC_MOD* mod, NC_OBJ_ELE* mo, uint8_t* data) {
  if (!mod || !mo || !data) return;
  ErrorRecord* err = (ErrorRecord*)(void*)(data + NC_MO_HP_ERR);
  NC_OBJ_ELE* req = (NC_OBJ_ELE*)(uintptr_t)nc_get32(data, MO_XFER_ELE);
  uint8_t* xfer = (uint8_t*)(uintptr_t)nc_get32(data, MO_XFER);
  if (mo->hp_state == NC_STATE_SETUP_SAVE) {
    rzt_save_setup_parameters(l, mod, req, err);
  } else if (mo->hp_state == NC_STATE_DATABLOCK && xfer) {
    switch (xfer[0]) {
      case 4: rzt_cmd_xml_orv_par_download(l, mod, req, xfer, err); break;
      case 5: rzt_cmd_xml_orv_par_upload(l, mod, req, xfer, err); break;
      case 1: rzt_cmd_dat_block_download(l, mod, req, xfer, err); break;
      default: break;
    }
  }
  __atomic_store_n(&mo->hp_end, (uint8_t)NC_HP_END_ENDED, __ATOMIC_RELEASE);
}

static int cam_running(const MC_NC_LIST* l, const NC_MOD* mod) {
  const uint16_t n = mod->kind == NC_MOD_KIND_HXR ? __atomic_load_n(&mod->cam_running, __ATOMIC_ACQUIRE)
                                                   : __atomic_load_n(&l->cam_running[1], __ATOMIC_ACQUIRE);
  return n != 0;
}

void rzt_hprio_command_execute(MC_NC_LIST* l, NC_MOD* mod) {
  NC_FIFO_HDR* f = l ? l->idle_fifo : NULL;
  if (!f) return;
  for (;;) {
    if (mod)
      while (cam_running(l, mod)) RtkSleepTaskUsec(WAIT_US);
    void* slot = NULL;
    uint16_t next = 0;
    NC_IDLE_MSG m;
    nc_cs_enter(l->cs_glvar);
    const unsigned empty = nc_fifo_get_p_rd_data(f, &slot, &next);
    if (!empty) memcpy(&m, slot, sizeof m);
    nc_cs_leave(l->cs_glvar);
    if (empty) return;
    nc_hprio_job(l, (NC_MOD*)(uintptr_t)m.arg1, (NC_OBJ_ELE*)(uintptr_t)m.arg2, (uint8_t*)(uintptr_t)m.arg3);
    nc_cs_enter(l->cs_glvar);
    f->rd = next;
    f->flags = 0;
    nc_cs_leave(l->cs_glvar);
  }
}

void nc_idle_hprio(MC_NC_LIST* l) {
  if (!l) return;
  __atomic_store_n(&l->hprio_posted, (uint8_t)0, __ATOMIC_RELEASE);
  rzt_hprio_command_execute(l, NULL);
}
