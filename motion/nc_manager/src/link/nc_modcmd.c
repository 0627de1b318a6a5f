/* The high-priority hand-over of module-object jobs to the idle task (see nc_modcmd.h). */
#include "link/nc_modcmd.h"
#include "cmd/nc_action.h"
#include "nc_idle.h"
#include "nc_util.h"
#include "zr/task.h"
#include <string.h>

static void ended(uint8_t* data, NC_OBJ_ELE* ele, uint16_t number, uint32_t info) {
  ErrorRecord* e = (ErrorRecord*)(void*)(data + NC_MO_HP_ERR);
  e->Number = number;
  e->Info = info;
  ele->hp_end = NC_HP_END_ENDED;
}

void transfer_hprio_mod_cmd_to_nc_idle_task(MC_NC_LIST* l, NC_MOD* m, NC_OBJ_ELE* ele, uint8_t* data) {
  const uint32_t am = (uint32_t)(uintptr_t)m, ae = (uint32_t)(uintptr_t)ele, ad = (uint32_t)(uintptr_t)data;
  const uint8_t* xfer = (const uint8_t*)(uintptr_t)nc_get32(data, MO_XFER);
  const uint8_t mode = xfer ? xfer[0] : 0;
  if (ele->hp_state == NC_STATE_DATABLOCK && (mode == 6 || mode == 7)) {
    const unsigned s = nc_idle_post(l, NC_IDLE_CODE_UPLOAD, am, ae, ad);
    if (s != RTK_OK) ended(data, ele, NC_ERR_IDLE_SEND, s);
    else ele->hp_end = NC_HP_END_HANDED;
    return;
  }
  void* slot = NULL;
  uint16_t next = 0;
  nc_cs_enter(l->cs_glvar);
  const unsigned full = !l->idle_fifo || nc_fifo_get_p_wr_data(l->idle_fifo, &slot, &next);
  if (!full) {
    const NC_IDLE_MSG msg = {NC_IDLE_CODE_HPRIO, am, ae, ad};
    memcpy(slot, &msg, sizeof msg);
    l->idle_fifo->wr = next;
  }
  nc_cs_leave(l->cs_glvar);
  if (full) {
    ended(data, ele, NC_ERR_HPRIO_FIFO_FULL, 0);
    return;
  }
  ele->hp_end = NC_HP_END_HANDED;
  if (l->hprio_posted) return;
  l->hprio_posted = 1;
  const unsigned s = nc_idle_post(l, NC_IDLE_CODE_HPRIO, 0, 0, 0);
  if (s != RTK_OK) {
    l->hprio_posted = 0;
    ended(data, ele, NC_ERR_IDLE_SEND, s);
  }
}
