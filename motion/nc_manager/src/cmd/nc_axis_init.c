/* The executors of the channel's write and read lists, the group initialisation and the
 * global init and save commands (see nc_axis_init.h).
 *
 * Before each entry the request's six data bytes are cleared, so an entry whose length
 * is not 1, 2 or 4 sends zeros and never a byte left over from an earlier request. */
#include "cmd/nc_axis_init.h"
#include "cmd/nc_action.h"
#include "net/nc_net.h"
#include "nc_errrec.h"
#include "nc_idle.h"
#include <string.h>

/* Works through a channel's parameter list one request at a time; a return of 1 asks for another
   call, 0 means the end. A write list leaves its result in the target byte and, on success, the
   group bit; a read list copies the answers to their destinations. cmd_init builds and sends one
   group this way, and cmd_global_init runs the groups in a fixed order by lending cmd_init each
   group number through cmd_state. Between calls the list keeps its own index and state, cmd_end
   the sub-step and cmd_mode the group step. */
#define PARID_CTRL_MODE    328u
#define PARID_GENERAL_BITS 178u
#define GENERAL_AGAIN      0x100u
#define GENERAL_FAILED     0x200u

static uint8_t* entry(NC_CHAN_PAR_LIST* l) { return &l->room[(unsigned)(l->index & 0xFFu) * NC_INIT_ENTRY_SIZE]; }

static uint16_t complete_mask(const NC_OBJ_ELE* ele) {
  return ele->obj_type == NC_OBJ_AXIS ? NC_GROUPS_AXIS : NC_GROUPS_VAXIS;
}

/* The group's bit into the mask; the all-initialised byte once every group is in. */
static void group_accepted(NC_OBJ_ELE* ele, uint16_t bit) {
  /* Bits are only added here, so a group that fails on a later run does not lose its bit or the
     all-initialised byte through this path. */
  ele->init_groups |= bit;
  const uint16_t all = complete_mask(ele);
  if ((ele->init_groups & all) == all) ((uint8_t*)ele->data)[AX_ALL_INIT] = 1;
}

/* State 2: the result into the target, the group bit on success. */
static unsigned finished(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l) {
  l->state = NC_INIT_DONE;
  /* Without a target the result stays in the list for the caller and no group bit is set, which
     the controller lists of a real axis rely on. */
  if (!l->target) return 0;
  orv_atomic_release_u8((uint8_t*)(uintptr_t)l->target, l->result);  /* polled by the caller */
  if (l->result == 1) group_accepted(ele, l->group_bit);
  return 0;
}

/* A pending high-priority command: 0 when it aborts the list (finished, result 0), 1 when
 * the list holds back this cycle. */
static unsigned held_back(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l, NC_CHANNEL_CMD* chan, int write) {
  /* The list sends nothing in this call, so the channel's step is marked as not taken. */
  chan->step_taken = 0;
  if (!write) return 1;
  const uint8_t bit = ele->channel_bit;
  uint8_t* stop = nc_mask(ele, MASK_STOP_REQUEST);
  uint8_t* started = nc_mask(ele, MASK_MOTION_START);
  uint8_t* setup_stop = nc_mask(ele, MASK_SETUP_STOP);
  uint8_t* setup_running = nc_mask(ele, MASK_SETUP_RUNNING);
  /* A stop that meets a motion start, or either kind of stop that meets a running setup, withdraws
     that bit and aborts the list. Otherwise the list waits with its index unchanged and goes on
     once pending_hp is back to 0. */
  if ((*stop & bit) && (*started & bit)) {
    *started &= (uint8_t)~bit;
  } else if (((*stop & bit) || (*setup_stop & bit)) && (*setup_running & bit)) {
    *setup_running &= (uint8_t)~bit;
  } else {
    return 1;
  }
  l->result = 0;
  return finished(ele, l);
}

/* The response of the current entry failed: 1 when the list goes on with the next
 * entry, 0 when it is finished. */
static int response_failed(NC_MOD* mod, NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l, unsigned mode) {
  /* The number and the timeout are read first, because the error record is cleared before they are
     used. */
  const uint16_t number = mod->channel[ele->index].cmd_err.Number;
  const int timed_out = nc_cyc_par(mod, ele->index)->resp_par_id == 0;
  write_and_clear_ncobj_cmd_err_rec(mod, ele);
  if (timed_out || (mode & NC_INIT_MODE_STOP)) {
    l->result = 0;
    return 0;
  }
  /* Number 0x8001 leaves the result as it is and 0x0001 sets it to 0. The list goes on in both
     cases, and no later success raises the result again. */
  if (!(number & 0x8000u)) l->result = 0;  /* warnings leave the result alone */
  return 1;
}

static unsigned execute(NC_MOD* mod, NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l, unsigned mode, int write) {
  if (!mod || !ele || !l || ele->index >= NC_AXIS_CHANNELS) return 0;
  NC_CHANNEL_CMD* chan = &mod->channel[ele->index];
  NC_CYC_PAR_REQ* cp = nc_cyc_par(mod, ele->index);
  ErrorRecord* err = &chan->cmd_err;
  /* An answer and the request after it can be handled in one call, but a request that was accepted
     ends the call, so no more than one goes out each time. */
  for (;;) {
    /* A builder may hand over a write list that is already done; its result still has to be
       recorded here. */
    if (l->state == NC_INIT_DONE) return write ? finished(ele, l) : 0;
    if (l->state == NC_INIT_SEND) {
      if (l->index >= l->count) {
        if (write) return finished(ele, l);
        l->state = NC_INIT_AWAIT;
        return 0;
      }
      if (chan->pending_hp != 0) return held_back(ele, l, chan, write);
      uint8_t* e = entry(l);
      cp->par_id = nc_get16(e, NC_INIT_ENTRY_PARID);
      memset(cp->req + 2, 0, 6);
      if (write) {
        const uint8_t len = e[NC_INIT_ENTRY_LEN];
        /* A marked entry is copied whatever its length, cut to 4 bytes, and the mark is removed so
           that this happens once. */
        if (e[NC_INIT_ENTRY_COPY]) {
          memcpy(cp->req + 2, e + NC_INIT_ENTRY_VALUE, len <= 4 ? len : 4);
          e[NC_INIT_ENTRY_COPY] = 0;
        } else if (len == 1 || len == 2 || len == 4) {
          memcpy(cp->req + 2, e + NC_INIT_ENTRY_VALUE, len);
        }
      }
      if (cyc_par_requ(mod, err, write ? 1u : 0u, (uint8_t)ele->obj_type, (uint8_t)ele->index) != 0) {
        /* While the error cannot be entered yet, the state stays at SEND and the next call tries
           the same entry again. */
        if (write_and_clear_ncobj_cmd_err_rec(mod, ele)) return 1;
        l->result = 0;
        if (write) return finished(ele, l);
        l->state = NC_INIT_AWAIT;
        return 0;
      }
      l->state = NC_INIT_AWAIT;
      return 1;
    }
    /* awaiting the response */
    if (cyc_par_resp(mod, err, (uint8_t)ele->index) == 1) return 1;
    uint8_t* e = entry(l);
    const uint16_t pid = nc_get16(e, NC_INIT_ENTRY_PARID);
    if (err->Number != 0) {
      if (!response_failed(mod, ele, l, mode)) {
        if (write) return finished(ele, l);
        return 0;
      }
    } else if (write) {
      /* Noted only after an answer without error, so a failed mode is sent again by the next
         controller initialisation. cmd_global_init passes this test too, since it sets state 2 for
         this group. */
      if (pid == PARID_CTRL_MODE && ele->obj_type == NC_OBJ_AXIS && ele->cmd_state == 2u)
        nc_axis_state(ele)[AS_CTRL_MODE] = ((uint8_t*)ele->data)[AX_CTRL_MODE];
    } else {
      uint8_t* dest = (uint8_t*)(uintptr_t)nc_get32(e, NC_INIT_ENTRY_DEST);
      const uint8_t len = e[NC_INIT_ENTRY_LEN];
      if (dest && (len == 1 || len == 2 || len == 4)) memcpy(dest, cp->resp + 2, len);
    }
    /* Reached after a good answer and after an error the list may pass over. */
    ++l->index;
    if (l->index >= l->count) {
      if (write) return finished(ele, l);
      return 0;  /* a read list ends in state 1 */
    }
    l->state = NC_INIT_SEND;
  }
}

unsigned par_init_execute(NC_MOD* mod, NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l, unsigned mode) {
  return execute(mod, ele, l, mode, 1);
}

unsigned par_read_execute(NC_MOD* mod, NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l, unsigned mode) {
  /* A null list goes on to execute, which answers it with 0. */
  if (l && l->count == 0) return 0;
  return execute(mod, ele, l, mode, 0);
}

/* ---- the group initialisation ---- */

static void build(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l) {
  switch (ele->cmd_state) {
    case 1: axlim_par_init(ele, l); break;
    case 2: controller_par_init(ele, l); break;
    case 3: encoder_if_par_init(ele, l); break;
    case 4: dig_in_par_init(ele, l); break;
    case 5: basis_move_par_init(ele, l); break;
    case 6: stop_conf_par_init(ele, l); break;
    case 7: homing_par_init(ele, l); break;
    /* An unknown state gives a finished list with result 0; the target is still clear, so no
       status byte is written. */
    default: l->state = NC_INIT_DONE; l->result = 0; break;
  }
}

/* Sub-steps 4 and 5: the drive's general status bits after the controller lists. */
static unsigned general_status(NC_MOD* mod, NC_OBJ_ELE* ele) {
  NC_CYC_PAR_REQ* cp = nc_cyc_par(mod, ele->index);
  ErrorRecord* err = &mod->channel[ele->index].cmd_err;
  /* Sub-step 4 sends the read request and 5 waits for its answer. */
  if (ele->cmd_end == 4) {
    cp->par_id = PARID_GENERAL_BITS;
    memset(cp->req + 2, 0, 6);
    if (cyc_par_requ(mod, err, 0, (uint8_t)ele->obj_type, (uint8_t)ele->index) != 0)
      return write_and_clear_ncobj_cmd_err_rec(mod, ele) ? 1u : 0u;
    ele->cmd_end = 5;
    return 1;
  }
  if (cyc_par_resp(mod, err, (uint8_t)ele->index) == 1) return 1;
  if (err->Number != 0) return write_and_clear_ncobj_cmd_err_rec(mod, ele) ? 1u : 0u;
  const uint32_t bits = nc_get32(cp->resp, 2);
  uint8_t* as = nc_axis_state(ele);
  /* Traced only on a change, so repeated reads of the same bits do not fill the trace. */
  if (bits != nc_get32(as, AS_GENERAL_BITS)) {
    nc_put32(as, AS_GENERAL_BITS, bits);
    write_last_requ_resp_net_trace(mod, 0, (uint8_t)ele->obj_type, (uint8_t)ele->index);
  }
  /* Tested before the failure bit: 0x300 sends the request again, while 0x200 ends the command
     without accepting the group. */
  if (bits & GENERAL_AGAIN) {
    ele->cmd_end = 4;
    return 1;
  }
  if (bits & GENERAL_FAILED) return 0;
  ((uint8_t*)ele->data)[AX_G2_STATUS] = 1;
  group_accepted(ele, 0x02u);
  return 0;
}

/* Sub-step 0 builds a list and 1 sends it. The controller group of a real axis goes on through 2
   and 3 for its second list and 4 and 5 for the status bits. */
unsigned cmd_init(NC_MOD* mod, NC_OBJ_ELE* ele, unsigned mode) {
  if (!mod || !ele || !ele->data || !ele->axis_state || ele->index >= NC_AXIS_CHANNELS) return 0;
  if (mod->plcopen_state_mode) mode = 3;
  NC_CHAN_PAR_LIST* l = nc_chan_par_list(mod, ele->index);
  const int two_lists = ele->cmd_state == 2u && ele->obj_type == NC_OBJ_AXIS;
  switch (ele->cmd_end) {
    case 0:
      nc_init_list_clear(l);
      build(ele, l);
      ele->cmd_end = 1;
      break;
    case 2:
      nc_init_list_clear(l);
      controller2_par_init(ele, l);
      ele->cmd_end = 3;
      break;
    /* The list is built already and is resumed; clearing it here would start it again from the
       first entry. */
    case 1: case 3: break;
    case 4: case 5: return general_status(mod, ele);
    default: return 0;
  }
  if (par_init_execute(mod, ele, l, mode) == 1) return 1;
  if (l->result == 1) {
    if (!two_lists) return 0;
    ele->cmd_end = ele->cmd_end == 1 ? 2 : 4;
    return 1;
  }
  /* cmd_global_init reads this byte to stop after a failed group. */
  if (mod->plcopen_state_mode) nc_axis_state(ele)[AS_CMD_ERROR] = 1;
  return 0;
}

/* ---- global init and save ---- */

static const uint8_t order_axis[] = {1, 2, 3, 4, 6, 7, 5};
/* Leaves out groups 2, 3, 4 and 7, which send nothing for a virtual axis; group 5 comes last in
   both orders. */
static const uint8_t order_vaxis[] = {1, 6, 5};

/* An error of the command record ends the command: entered, the status record's error
 * byte set. */
static unsigned error_end(NC_MOD* mod, NC_OBJ_ELE* ele) {
  ErrorRecord* err = &mod->channel[ele->index].cmd_err;
  /* Until the error is entered the record is kept and the caller has to call again; only then is
     it emptied. */
  if (write_err_rec(ele, err) != 0) return 1;
  ((uint8_t*)ele->data)[AX_INITPAR_ERROR] = 1;
  *err = mod->empty_err;
  return 0;
}

/* Sub-steps of an idle-task job: 0 post it, 1 wait, 2 done. 1 busy, 0 the job ended
 * well (*ok), or the error end ran. */
static unsigned idle_job(NC_MOD* mod, NC_OBJ_ELE* ele, uint32_t code, int* ok) {
  *ok = 0;
  ErrorRecord* err = &mod->channel[ele->index].cmd_err;
  if (ele->cmd_end == 0) {
    const unsigned st = nc_idle_post(mod->list, code, (uint32_t)(uintptr_t)mod, (uint32_t)(uintptr_t)ele, 0);
    if (st == 0) {
      ele->cmd_end = 1;
      return 1;
    }
    err->ParID = 0;
    err->Number = NC_ERR_IDLE_SEND;
    err->Info = st;
    return error_end(mod, ele);
  }
  /* Nothing in this function moves cmd_end on from 1, so the command stays busy until that is done
     from outside. */
  if (ele->cmd_end == 1) return 1;
  if (err->Number != 0) return error_end(mod, ele);
  ((uint8_t*)ele->data)[AX_INITPAR_DONE] = 1;
  *ok = 1;
  return 0;
}

unsigned cmd_global_init(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!mod || !ele || !ele->data || !ele->axis_state || ele->index >= NC_AXIS_CHANNELS) return 0;
  if (ele->cmd_mode == 255u) {
    int ok;
    if (idle_job(mod, ele, NC_IDLE_CODE_INITPAR_LOAD, &ok) == 1) return 1;
    /* Without bit 0x200 the command ends after the load; with it the first group starts in this
       same call. */
    if (!ok || !(ele->cmd_param & 0x200u)) {
      ele->cmd_mode = 0;
      return 0;
    }
    ele->cmd_mode = 1;
    /* The idle job leaves its own sub-step behind, and cmd_init builds a list only from 0. */
    ele->cmd_end = 0;
  }
  const int axis = ele->obj_type == NC_OBJ_AXIS;
  const uint8_t* order = axis ? order_axis : order_vaxis;
  const unsigned groups = axis ? sizeof order_axis : sizeof order_vaxis;
  const unsigned step = ele->cmd_mode;
  if (step == 0 || step > groups) return 0;
  /* cmd_init picks the group by cmd_state, so the number is lent for this one call and 402 put
     back before any return. Step 5 of a real axis runs group 6. */
  ele->cmd_state = order[step - 1];
  const unsigned r = cmd_init(mod, ele, 0);
  ele->cmd_state = 402u;
  if (r == 1) return 1;
  /* Only in this mode does a failed group end the run; otherwise the next group follows. */
  if (mod->plcopen_state_mode && nc_axis_state(ele)[AS_CMD_ERROR]) return 0;
  if (step == groups) return 0;
  ele->cmd_end = 0;
  ele->cmd_mode = (uint8_t)(step + 1u);
  return 1;
}

unsigned cmd_global_save(NC_MOD* mod, NC_OBJ_ELE* ele) {
  if (!mod || !ele || !ele->data || ele->index >= NC_AXIS_CHANNELS) return 0;
  int ok;
  /* Nothing follows the save, so ok is not looked at. */
  return idle_job(mod, ele, NC_IDLE_CODE_INITPAR_SAVE, &ok);
}
