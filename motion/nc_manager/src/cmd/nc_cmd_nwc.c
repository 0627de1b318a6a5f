/* Network coupling of an axis (state 415) and the broadcast data point of an axis (state
 * 416), see nc_cmd_steps.h. Both work on the caller's record that the dispatcher
 * referenced in the axis state record's network-coupling area; its first three bytes are
 * done, error and result.
 *
 * The coupling record (actions 352 send, 353 receive), as this manager reads it:
 *   +3 u8 master number (1 to 5), +4 u16 ParID the drive sends (352),
 *   +6 u16 data type of the receive data point (353, extended coupling data),
 *   +8 address of the sending axis's structure (353), +12 u8 the sender's send channel
 *   (1 to 3, 0 none), +13 u8 interpolation mode of the receive data point (353).
 * The broadcast data-point record (action 354): +3 u8 1 once it has its entry in the
 *   broadcast area, +4 address of the 8 bytes broadcast, +8 u16 the entry's byte offset in
 *   the frame, +12 u8 the caller's task class; written here: +14 u16 data type (64, or
 *   65 time-stamped in an area with extended coupling data whose records are stamped,
 *   whose 4 bytes behind the 8 travel too), +16 u32 the area's cycle [us], +20 address of
 *   the area's time stamp for a time-stamped point (the caller writes it behind its
 *   value), else 0.
 *
 * Where the Parts leave values open: a send channel n is configured on the drive when
 * its drive-to-drive data point n (from drive 5 to 7) is mapped; the receive
 * configuration ParID carries what the drive's receive channel takes as its source: on
 * the sender's own interface {u16 the sender's node, u16 the ParID of its send channel
 * (484, 485, 494)}, through the broadcast channel {u16 0, u16 922}, written after the
 * data point's settings; an interpolation mode of 255 leaves the drive's mode; a copy
 * record moves the sender's position and speed (8 bytes) into the receiver's broadcast
 * entry. */
#include "cmd/nc_cmd_nwc.h"
#include "orv10/orv_atomic.h"
#include "cmd/nc_action.h"
#include "cmd/nc_axis_init.h"
#include "net/nc_net.h"
#include "net/nc_net_ce.h"
#include "net/nc_net_cycdata.h"
#include "net/nc_net_if.h"
#include "net/nc_net_pdo.h"
#include "nc_errrec.h"
#include <string.h>

#define ACT_SEND     352u
#define ACT_RECEIVE  353u
#define DATA_TYPE_64 64u
#define DATA_TYPE_STAMPED 65u
#define INTERPOL_KEEP 255u   /* the record leaves the drive's interpolation mode */
#define RECV_DATA_POINT 922u /* the receive source is the data point of 922 and 923 */

#define REC_DONE      0u
#define REC_ERROR     1u
#define REC_RESULT    2u
#define REC_MASTER    3u
#define REC_SEND_PAR  4u
#define REC_DATA_TYPE 6u
#define REC_SENDER    8u
#define REC_SEND_CH   12u
#define REC_INTERPOL  13u
#define BRC_HAS_POINT 3u
#define BRC_DATA      4u
#define BRC_OFFSET    8u
#define BRC_CLASS     12u
#define BRC_TYPE      14u
#define BRC_CYCLE     16u
#define BRC_STAMP     20u

static uint8_t* caller_record(NC_OBJ_ELE* ele) {
  return (uint8_t*)(uintptr_t)nc_get32(nc_axis_state(ele), AS_NWC_AREA);
}

static unsigned enter(NC_MOD* mod, NC_OBJ_ELE* ele, uint16_t number, uint32_t info) {
  mod->channel[ele->index].cmd_err.Info = info;
  write_err_rec_cmd(mod, ele, number, 0);
  return 0;
}
static unsigned failed(NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* rec, uint16_t number, uint32_t info) {
  orv_atomic_release_u8(&rec[REC_ERROR], 1);  /* the caller's block reads it in its thread */
  return enter(mod, ele, number, info);
}

/* The send channel's configuration ParID of a master number (1 to 3). */
static uint16_t send_channel_parid(unsigned n) {
  switch (n) {
    case 1: return 484u;
    case 2: return 485u;
    case 3: return 494u;
    default: return 0;
  }
}

/* The element that an axis structure names, when it is an axis or virtual axis of the
 * NC list (its self reference matching); else NULL. */
static NC_OBJ_ELE* listed_axis(MC_NC_LIST* l, const void* axis) {
  if (!axis) return NULL;
  NC_OBJ_ELE* named = *(NC_OBJ_ELE* const*)axis;
  for (NC_MOD* m = l->first_module; m; m = m->next)
    for (unsigned i = 0; i < NC_ELE_PER_MODULE; ++i) {
      NC_OBJ_ELE* e = &m->first_ele[i];
      if (e == named && e->self == e && e->data == axis &&
          (e->obj_type == NC_OBJ_AXIS || e->obj_type == NC_OBJ_V_AXIS))
        return e;
    }
  return NULL;
}

static unsigned module_class(const NC_MOD* m) {
  return m->node_kind == 1 && m->hxr_task_class ? m->hxr_task_class : m->list->cyc_task_class;
}

/* The half of the area for task class `cls`: the manager's, or HXR record 2's. */
static NC_NWC_HALF* half_of(NC_NWC_REC* rec, unsigned cls) {
  if (rec->half1.task_class && rec->half1.task_class == cls) return &rec->half1;
  return &rec->half0;
}

/* A configuration error that the area keeps, or 32274 when it is not set up. */
static ErrorRecord area_error(const NC_NWC_REC* rec, const NC_NWC_HALF* h, int coupling) {
  ErrorRecord e = coupling ? h->nwc_err : h->brc_err;
  if (!e.Number && (!rec->configured || !h->entry_size)) e = (ErrorRecord){0, NC_ERR_BCAST_NONE, 0};
  return e;
}

/* Sender and receiver on different interfaces: a copy record of the sender's position
 * into a new entry of the receiver's broadcast area. 0, or the error. */
static unsigned couple_through_broadcast(NC_MOD* mod, NC_OBJ_ELE* sender, uint8_t* rec, ErrorRecord* err,
                                         NC_NWC_REC** area, NC_NWC_HALF** half) {
  MC_NC_LIST* l = mod->list;
  NC_MOD* sm = sender->module;
  NC_NWC_REC* r = nc_nwc_of_module(mod);
  NC_NWC_REC* sr = nc_nwc_of_module(sm);
  if ((mod->node_kind || sm->node_kind) && module_class(mod) != module_class(sm))
    return err->Number = NC_ERR_NWC_CLASSES, err->Info = module_class(sm), 1;
  if (!r) return err->Number = NC_ERR_BCAST_NONE, 1;
  NC_NWC_HALF* h = half_of(r, module_class(mod));
  *area = r;
  *half = h;
  const ErrorRecord kept = area_error(r, h, 1);
  if (kept.Number) return *err = kept, 1;
  const uint32_t mine = r->cycle_us, theirs = sr ? sr->cycle_us : mine, own = l->cycle_us;
  if (!nc_net_cycles_integral(mine, theirs) || !nc_net_cycles_integral(mine, own) ||
      !nc_net_cycles_integral(theirs, own))
    return err->Number = NC_ERR_NWC_CYCLES, err->Info = r->ext, 1;
  unsigned slot = 0;
  if (nc_nwc_take_slot(r, &slot)) return err->Number = NC_ERR_NWC_NO_ROOM, 1;
  const unsigned ch = sender->index;
  const int virt = sender->obj_type == NC_OBJ_V_AXIS;
  void* src = virt ? (void*)&sm->cyc_par[ch].pos_virtual : (void*)&sm->cyc_par[ch].pos_real;
  if (sr && mine != theirs && sm->node_kind == 0) {
    /* other time bases: the sender's position is read again in the receiver's class,
     * into the slot's own copy place */
    NC_PDO_MAP* map = nc_pdo_map(sm, ch);
    uint8_t* dst = nc_nwc_slot_buffer(r, h, slot);
    uint32_t handle = 0;
    if (nc_CECreate(sm, err, sm->bus, sm->node, h->task_class ? h->task_class : l->cyc_task_class, 'I',
                    map->from[2].offset + (virt ? 8u : 0u), dst, 0, 8, &handle)) {
      nc_nwc_give_back_slot(r, slot);
      return 1;
    }
    src = NULL;
  }
  if (mod->node_kind == 0 &&
      nc_nwc_output_point(mod, r, h, slot, h->task_class ? h->task_class : l->cyc_task_class, err)) {
    nc_nwc_give_back_slot(r, slot);
    return 1;
  }
  if (src && nc_nwc_count_in(l, r, h, src, nc_nwc_slot_buffer(r, h, slot), NULL, NULL)) {
    nc_nwc_give_back_slot(r, slot);
    return err->Number = NC_ERR_NWC_NO_ROOM, 1;
  }
  l->nwc_ctrl[NC_NWC_CTRL_SELECT] |= (uint8_t)(1u << (mod->node_kind > 2 ? 2 : mod->node_kind));
  (void)rec;
  return 0;
}

/* `apnwc_init_receive_data`: the receive configuration of the record's master. */
static unsigned receive_list(NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* rec, NC_CHAN_PAR_LIST* list, ErrorRecord* err) {
  static const uint16_t receive_par[5] = {593, 594, 595, 904, 905};
  static const uint16_t interpol_par[5] = {602, 603, 604, 906, 907};
  const unsigned master = rec[REC_MASTER];
  if (master < 1u || master > 5u) return err->Number = NC_ERR_NWC_MASTER, err->Info = master, 1;
  NC_OBJ_ELE* sender = listed_axis(mod->list, (const void*)(uintptr_t)nc_get32(rec, REC_SENDER));
  if (!sender) return err->Number = NC_ERR_NWC_SENDER, 1;
  const unsigned send_ch = rec[REC_SEND_CH];
  if (send_ch && !send_channel_parid(send_ch)) return err->Number = NC_ERR_NWC_TX_NR, err->Info = send_ch, 1;
  NC_MOD* sm = sender->module;
  const int apart = sm->node_kind != mod->node_kind || sm->if_index != mod->if_index;
  NC_NWC_REC* area = NULL;
  NC_NWC_HALF* half = NULL;
  if (apart && couple_through_broadcast(mod, sender, rec, err, &area, &half)) return 1;
  const unsigned mode = rec[REC_INTERPOL];
  if (apart) {
    const unsigned slot = area->used - 1u;
    if (area->ext) {
      nc_init_add(list, 1183, 4, half->cycle_us);
      nc_init_add(list, 923, 2, nc_get16(rec, REC_DATA_TYPE));
    } else {
      nc_init_add(list, 923, 2, DATA_TYPE_64);
    }
    nc_init_add(list, 922, 2, nc_nwc_slot_offset(area, half, slot) * 8u);
    if (mode != INTERPOL_KEEP) nc_init_add(list, interpol_par[master - 1u], 1, mode);
    /* last: the drive takes the data point's settings when the station is configured */
    nc_init_add(list, receive_par[master - 1u], 4, (uint32_t)RECV_DATA_POINT << 16);
  } else {
    if (mode != INTERPOL_KEEP) nc_init_add(list, interpol_par[master - 1u], 1, mode);
    /* the sender's station and the ParID that names its send channel */
    nc_init_add(list, receive_par[master - 1u], 4, (uint32_t)sm->node | (uint32_t)send_channel_parid(send_ch) << 16);
  }
  (void)ele;
  return 0;
}

/* `apnwc_init_send_data`: the drive's send channel of the record's master number. */
static unsigned send_list(NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* rec, NC_CHAN_PAR_LIST* list, ErrorRecord* err) {
  const uint16_t par = nc_get16(rec, REC_SEND_PAR);
  if (!par) return err->Number = NC_ERR_NWC_ZERO_PARID, 1;
  const unsigned n = rec[REC_MASTER];
  const uint16_t channel_par = send_channel_parid(n);
  if (!channel_par) return err->Number = NC_ERR_NWC_TX_NR, err->Info = n, 1;
  if (nc_pdo_map(mod, ele->index)->from[4u + (n - 1u)].length == 0)
    return err->Number = NC_ERR_NWC_NO_TX_DATA, err->Info = n, 1;
  nc_init_add(list, channel_par, 2, par);
  return 0;
}

unsigned cmd_orv_par_nw_coupl(NC_MOD* mod, NC_OBJ_ELE* ele) {
  uint8_t* rec = caller_record(ele);
  if (!rec) return enter(mod, ele, NC_ERR_NWC_NO_RECORD, 0);
  NC_CHAN_PAR_LIST* list = nc_chan_par_list(mod, ele->index);
  if (ele->cmd_end == 0) {
    nc_init_list_clear(list);
    ErrorRecord err = {0, 0, 0};
    const unsigned bad = ele->cmd_param == ACT_SEND ? send_list(mod, ele, rec, list, &err)
                                                    : receive_list(mod, ele, rec, list, &err);
    if (bad) return failed(mod, ele, rec, err.Number, err.Info);
    ele->cmd_end = 1;
  }
  if (par_init_execute(mod, ele, list, 0) == 1) return 1;
  if (list->result == 1) {
    rec[REC_RESULT] = 1;
    orv_atomic_release_u8(&rec[REC_DONE], 1);
  } else {
    orv_atomic_release_u8(&rec[REC_ERROR], 1);
  }
  return 0;
}

/* `apnwc_init_brc_dp64`: a 64-bit data point in the broadcast area of the module's
 * interface for the caller's record. 0, or the error. */
static unsigned brc_dp64(NC_MOD* mod, uint8_t* rec, ErrorRecord* err) {
  MC_NC_LIST* l = mod->list;
  const unsigned need = module_class(mod);
  if (rec[BRC_CLASS] != need)
    return err->Number = mod->node_kind == 1 ? NC_ERR_BRC_CLASS_HXR : NC_ERR_BRC_CLASS, err->Info = rec[BRC_CLASS], 1;
  NC_NWC_REC* r = nc_nwc_of_module(mod);
  if (!r) return err->Number = NC_ERR_BCAST_NONE, 1;
  NC_NWC_HALF* h = half_of(r, need);
  const ErrorRecord kept = area_error(r, h, 0);
  if (kept.Number) return *err = kept, 1;
  /* an area with extended coupling data whose records the manager stamps carries a time
   * stamp behind each value: the point is time-stamped, its stamp the 4 bytes behind
   * the caller's 8 */
  const int stamped = r->ext && (l->nwc_ctrl[NC_NWC_CTRL_STAMP] & 1u);
  nc_put16(rec, BRC_TYPE, stamped ? DATA_TYPE_STAMPED : DATA_TYPE_64);
  nc_put32(rec, BRC_CYCLE, h->cycle_us);
  nc_put32(rec, BRC_STAMP, stamped ? (uint32_t)(uintptr_t)&h->time_stamp : 0u);
  if (rec[BRC_HAS_POINT]) return 0;
  unsigned slot = 0;
  if (nc_nwc_take_slot(r, &slot)) return err->Number = NC_ERR_NWC_NO_ROOM, 1;
  if (mod->node_kind == 0 && nc_nwc_output_point(mod, r, h, slot, need, err)) {
    nc_nwc_give_back_slot(r, slot);
    return 1;
  }
  uint8_t* data = (uint8_t*)(uintptr_t)nc_get32(rec, BRC_DATA);
  if (data && nc_nwc_count_in(l, r, h, data, nc_nwc_slot_buffer(r, h, slot), stamped ? data + 8 : NULL, NULL)) {
    nc_nwc_give_back_slot(r, slot);
    return err->Number = NC_ERR_NWC_NO_ROOM, 1;
  }
  /* the copy function serves this kind of node's interfaces from now on */
  if (data) l->nwc_ctrl[NC_NWC_CTRL_SELECT] |= (uint8_t)(1u << (mod->node_kind > 2 ? 2 : mod->node_kind));
  rec[BRC_HAS_POINT] = 1;
  nc_put16(rec, BRC_OFFSET, (uint16_t)nc_nwc_slot_offset(r, h, slot));
  return 0;
}

unsigned cmd_orv_par_brc_dp(NC_MOD* mod, NC_OBJ_ELE* ele) {
  uint8_t* rec = caller_record(ele);
  if (!rec) return enter(mod, ele, NC_ERR_NWC_NO_RECORD, 0);
  ErrorRecord err = {0, 0, 0};
  if (brc_dp64(mod, rec, &err)) return failed(mod, ele, rec, err.Number, err.Info);
  orv_atomic_release_u8(&rec[REC_DONE], 1);
  return 0;
}
