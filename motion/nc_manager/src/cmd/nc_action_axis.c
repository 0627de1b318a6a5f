/* Ordinary commands of axes and virtual axes: the axis table (initialisation of the
 * parameter groups, movements and homing, simulation, the parameter service, parameter
 * sequences and lists, network coupling), the data-block transfers handed to the
 * channel's module object, and the axis setups. Each row either stores its command
 * (state, mode, parameter) and answers NC_ACT_STARTED, or answers at once. */
#include "cmd/nc_action.h"
#include "nc_steps.h"
#include "nc_idle.h"
#include "nc_util.h"
#include <string.h>

/* Byte offsets, inside the axis structure, of one initialised flag per parameter group. A new
   group also needs its offset in the table of delete_init_status, or its flag would survive a full
   reset. */
#define FLAG_G2   372u
#define FLAG_G102 324u
#define FLAG_G103 356u
#define FLAG_G105 440u
#define FLAG_G261 652u
#define FLAG_G106 688u
#define FLAG_G130 744u

/* Built on the stack of nc_act_axis for one call. The helpers use ax and as unchecked because
   nc_act_axis first refuses an element without data or axis state; ele->par_record may still be
   NULL. */
typedef struct Cmd {
  NC_OBJ_ELE* ele;
  uint8_t* ax;   /* axis structure */
  uint8_t* as;   /* axis state record */
  int real;      /* real axis (not the virtual one) */
  unsigned flags;
  unsigned caller_class;
} Cmd;

/* The stored words are picked up later: NC_ACT_STARTED makes the dispatcher keep cmd_busy and call
   nc_act_start, which marks the command pending. On any other answer the dispatcher frees cmd_busy
   at once. */
static unsigned short start(Cmd* c, uint16_t state, uint16_t param, uint8_t mode) {
  c->ele->cmd_state = state;
  c->ele->cmd_param = param;
  c->ele->cmd_mode = mode;
  return NC_ACT_STARTED;
}

/* Withdraws the group's flag, its bit and the all-initialised flag before the steps run, so the
   group does not count as initialised meanwhile. The state does not follow from the bit's
   position: subject 103 pairs bit 0x04 with state 3, but subject 130 pairs bit 0x40 with state 5. */
static unsigned short init_group(Cmd* c, unsigned flag, uint16_t bit, uint16_t state) {
  c->ax[AX_ALL_INIT] = 0;
  c->ax[flag] = 0;
  c->as[AS_RESULT] = 0;
  c->ele->init_groups &= (uint16_t)~bit;
  return start(c, state, 0, 0);
}

/* The caller's parameter record is copied for the steps; answers the caller's data. */
static uint8_t* copy_par(Cmd* c) {
  /* Without a caller's record the old contents of par_copy stay as they are. A NULL answer can
     also mean that the record exists but its first word, the data address, is 0. */
  if (!c->ele->par_record) return NULL;
  if (c->ele->par_copy) memcpy(c->ele->par_copy, c->ele->par_record, 44);
  return (uint8_t*)(uintptr_t)nc_get32(c->ele->par_record, 0);
}

/* The mask word is shared by the channels, one bit each. The answer holds only as long as cs_glvar
   is held, so claim_motion calls this inside the section. */
static int motion_active(Cmd* c) { return (*nc_mask(c->ele, MASK_MOTION_ACTIVE) & c->ele->channel_bit) != 0; }

/* A movement's start: the channel's motion masks and the axis structure's movement words
 * are the cyclic task's too (its status step changes them under cs_glvar), so they are
 * tested and set under that section, as one step. NC_ACT_BUSY while a movement is
 * active; else the masks set, the movement words saved and set to `kind` (and `subject`
 * when with_subject), the byte at `detail` cleared. */
static unsigned short claim_motion(Cmd* c, uint16_t kind, int with_subject, uint16_t subject, unsigned detail) {
  const RTK_HANDLE cs = c->ele->module ? c->ele->module->list->cs_glvar : 0;
  nc_cs_enter(cs);
  if (motion_active(c)) {
    nc_cs_leave(cs);
    return NC_ACT_BUSY;
  }
  *nc_mask(c->ele, MASK_MOTION_START) |= c->ele->channel_bit;
  *nc_mask(c->ele, MASK_MOTION_ACTIVE) |= c->ele->channel_bit;
  /* The old movement words must be saved before the next lines overwrite them. */
  nc_put16(c->as, AS_MOVE_SAVED, nc_live_get16(c->ax, AX_MOVE_KIND));
  nc_put16(c->as, AS_MOVE_SAVED + 2, nc_live_get16(c->ax, AX_MOVE_SUBJECT));
  nc_live_put16(c->ax, AX_MOVE_KIND, kind);
  if (with_subject) nc_live_put16(c->ax, AX_MOVE_SUBJECT, subject);
  nc_live_put8(c->ax, detail, 0);
  nc_cs_leave(cs);
  return NC_ACT_OK;
}

static void clear_initpar_request(Cmd* c) {
  if (c->ele->initpar_req) memset(c->ele->initpar_req, 0, 8);
}

static void delete_init_status(Cmd* c) {
  static const unsigned flags[] = {FLAG_G102, FLAG_G103, FLAG_G2, FLAG_G105, FLAG_G261, FLAG_G106, FLAG_G130};
  c->ax[AX_ALL_INIT] = 0;
  for (unsigned i = 0; i < sizeof flags / sizeof flags[0]; ++i) c->ax[flags[i]] = 0;
  /* 0x7F is the union of the seven group bits 0x01 to 0x40 that init_group clears one at a time. */
  c->ele->init_groups &= (uint16_t)~0x7Fu;
}

static NC_OBJ_ELE* element_ref(Cmd* c) {
  return (NC_OBJ_ELE*)(uintptr_t)nc_get32(c->ax, (c->flags & NC_ACT_FLAG_SECOND) ? AX_ELE_REF2 : AX_ELE_REF1);
}
/* Chooses the structure that transfers and setups work on: the data of the referenced element, or
   the axis's own structure when the reference is empty or its element has no data. */
static uint8_t* ref_axis(Cmd* c) {
  NC_OBJ_ELE* ref = element_ref(c);
  return (ref && ref->data) ? (uint8_t*)ref->data : c->ax;
}

/* ---- data-block transfers --------------------------------------------------------- */
static unsigned short transfer(Cmd* c, uint16_t subject, uint16_t action) {
  uint8_t* as = c->as;
  /* A transfer outlives this call, and cmd_busy is freed on return, so the non-zero mode byte is
     what keeps a second transfer out. */
  if (as[AS_XFER_MODE] != 0) return NC_ACT_BUSY;
  nc_put32(as, AS_XFER_SETUP_REF, 0);
  nc_put16(as, AS_XFER_WORD94, 0);
  /* Bit 0x800 of the action is a permission, not part of the action: 2387 sets the permit byte and
     is then handled as 339. Without the bit, the module's reserved_parid_ok decides. */
  as[AS_XFER_PERMIT] = ((action & 0x800u) || c->ele->module->reserved_parid_ok) ? 1u : 0u;
  action &= (uint16_t)~0x800u;
  uint8_t mode;
  /* Starts from the stored word, so the rows that assign no value of their own keep it. */
  uint16_t word92 = nc_get16(as, AS_XFER_WORD92);
  if (subject == 162u && action == 339u) mode = 1;
  else if (subject == 162u && action == 338u) mode = 6;
  else if (subject == 162u && action == 265u) mode = 7;
  else if (subject == 282u && action == 339u) { mode = 1; word92 = 500; }
  else if ((subject == 563u || subject == 566u) && action == 339u) mode = 4;
  else if ((subject == 563u || subject == 566u) && action == 338u) { mode = 5; as[AS_XFER_PERMIT] = 1; }
  else if (subject == 565u && action == 339u) { mode = 1; word92 = 750; }
  else if (subject == 565u && action == 851u) {
    /* The busy byte is shared with sequence(), so this action and a parameter sequence (565, 512)
       exclude each other. It is set below only if the caller supplied a record address. */
    if (as[AS_SEQ_BUSY]) return NC_ACT_BUSY;
    as[AS_SEQ_DONE] = 0;
    const uint32_t seq = c->ele->par_record ? nc_get32(c->ele->par_record, 0) : 0;
    nc_put32(as, AS_SEQ_RECORD, seq);
    if (seq) as[AS_SEQ_BUSY] = 1;
    nc_put16(as, AS_XFER_WORD94, c->real ? 752u : 636u);
    mode = 1;
    word92 = 750;
  } else {
    return NC_ACT_ACTION;
  }
  nc_put16(as, AS_XFER_WORD92, word92);
  /* Two kinds of target: these subjects work on an axis structure, the others on the caller's
     record. AS_XFER_SETUP_REF was zeroed above and stays 0 for the second kind. */
  if (subject == 162u || subject == 563u) {
    uint8_t* ref = ref_axis(c);
    nc_put32(as, AS_XFER_SETUP_REF, (uint32_t)(uintptr_t)ref);
    ref[224] = ref[225] = 0;
    memset(ref + 228, 0, 12);
  } else {
    uint8_t* rec = copy_par(c);
    nc_put32(as, AS_XFER_RECORD, (uint32_t)(uintptr_t)rec);
    if (rec) {
      nc_put32(rec, 0, 0);
      rec[4] = rec[5] = rec[6] = 0;
      nc_put32(rec, 8, 0);
      if (subject == 282u && action == 339u && rec[20] == 0) {
        NC_MOD* mod = c->ele->module;
        if (mod->hxr_task_class || mod->list->cam_option) as[AS_XFER_PARALLEL] = 1;
      }
    }
  }
  /* Set only after the last refusal and once the other transfer fields are filled, because from
     here on the area counts as occupied. Its address is also what the module object receives
     below. */
  as[AS_XFER_MODE] = mode;

  /* Hand-over to the channel's module object. */
  NC_MOD* mod = c->ele->module;
  MC_NC_LIST* list = mod->list;
  /* Elements whose index differs by a multiple of NC_AXIS_CHANNELS share one module object, so its
     hp_busy has to be won first. A remainder of 2 selects first_ele[8]. */
  NC_OBJ_ELE* mo = &mod->first_ele[(c->ele->index % NC_AXIS_CHANNELS) + 6u];
  nc_cs_enter(list->cs_glvar);
  if (sem_alloc(&mo->hp_busy, list->cs_cmd)) {
    if (mo->data) {
      nc_put32(mo->data, MO_XFER, (uint32_t)(uintptr_t)(as + AS_XFER_MODE));
      nc_put32(mo->data, MO_XFER_ELE, (uint32_t)(uintptr_t)c->ele);
    }
    mo->hp_state = 606u;
    mo->hp_end = 0;
    mo->hp_pending |= 1u;
    /* A caller in the cyclic task's class runs the first step right here, still inside cs_glvar.
       For other callers the pending bit is all that is left behind. */
    if (c->caller_class == list->cyc_task_class && nc_step_entries.mod_command_step)
      nc_step_entries.mod_command_step(mod, mo);
  } else if (mo->data) {
    /* The module object is occupied, so the transfer is noted as a request bit. Real and virtual
       axes have separate bits, and the OR keeps a request that is already noted. */
    nc_put16(mo->data, MO_REQUEST, (uint16_t)(nc_get16(mo->data, MO_REQUEST) | (c->real ? 0x100u : 0x200u)));
  }
  nc_cs_leave(list->cs_glvar);
  return NC_ACT_OK;  /* the element's busy flag is released by the caller */
}

/* ---- axis setups ----------------------------------------------------------------- */
static unsigned short setup(Cmd* c, uint16_t subject, uint16_t action) {
  /* Removes the offset 16384: subject 16525 becomes setup 141 and 16528 becomes 144. */
  const uint16_t setup_subject = subject == 16384u ? 0u : subject == 16387u ? 3u : subject == 16489u ? 105u
                                                                                                  : (uint16_t)(subject - 16384u);
  if (action != 260u && action != 282u && action != 341u) return NC_ACT_ACTION;
  /* Not refused directly: the caller gets NC_ACT_STARTED, and the error number travels as the
     parameter of state 404. */
  if (!c->real) return start(c, 404u, NC_ERR_NOT_FOR_TYPE, 0);
  uint8_t* a = ref_axis(c);
  nc_put32(c->as, AS_SETUP_REF, (uint32_t)(uintptr_t)a);
  uint16_t param = setup_subject;
  if (action == 341u) {
    a[812] = a[813] = 0;
    nc_put32(a, 808, 0);
    a[AX_SETUP_STATE] = 1;
    nc_put16(a, AX_SETUP_CMD, 341u);
    /* Subject 16384 gives 0 here, which is replaced by 1, the same parameter that action 260
       stores for it. */
    if (param == 0) param = 1;
    return start(c, 413u, param, 0);
  }
  if (action == 282u) {
    if (subject != 16489u) return NC_ACT_ACTION;
    /* Action 282 needs setup 105 to be the current one and both status bits, 0x20 and 0x04, to be
       set; a status of 0x04 alone is refused. The test reads the commanded axis's state record,
       not the referenced structure. */
    if (c->as[AS_SETUP_SUBJECT] != 105u || (nc_get16(c->as, AS_SETUP_STATUS) & 0x24u) != 0x24u) return NC_ACT_SETUP_STATE;
    nc_put16(a, 1016, 282u);
    return start(c, 417u, param, 0);
  }
  uint8_t mode = 0;
  /* Each case resets the setup's own fields. Except for setup 0, it also loads a word from
     elsewhere in the structure, for example 1020 into 1016, the word that action 282 overwrites
     with 282. */
  switch (setup_subject) {
    case 0: param = 1; mode = 255; a[812] = a[813] = 0; nc_put32(a, 808, 0); break;
    case 3: a[1094] = a[1095] = 0; nc_put16(a, 1092, nc_get16(a, 1096)); break;
    case 105: a[1018] = a[1019] = 0; nc_put16(a, 1016, nc_get16(a, 1020)); break;
    case 141: a[830] = a[831] = 0; nc_put16(a, 828, nc_get16(a, 836)); nc_put32(a, 832, 0); break;
    case 142: a[918] = a[919] = 0; nc_put16(a, 916, nc_get16(a, 924)); nc_put32(a, 920, 0); break;
    case 143: a[994] = a[995] = 0; nc_put16(a, 992, nc_get16(a, 1004)); nc_put32(a, 996, 0); nc_put32(a, 1000, 0); break;
    case 144: a[1074] = a[1075] = 0; nc_put32(a, 1076, 0); nc_put16(a, 1072, nc_get16(a, 1080)); break;
    /* The subjects that nc_act_axis passes on all have a case above; a new one must be added in
       both places. Returning here leaves the setup state and the running mask untouched. */
    default: return NC_ACT_SUBJECT;
  }
  a[AX_SETUP_STATE] = 1;
  a[AX_SETUP_RUNNING] = 0;
  nc_put16(a, AX_SETUP_CMD, param);
  *nc_mask(c->ele, MASK_SETUP_RUNNING) |= c->ele->channel_bit;
  return start(c, 412u, param, mode);
}

/* ---- the axis table ---------------------------------------------------------------- */
static int is_movement(uint16_t s) {
  /* The higher numbers are 131 to 134 with added bits: 8323 is 0x2000 + 131, and 12419 is 0x3000 +
     131. movement() tests bit 0x2000, so a virtual axis accepts just 131 to 134. */
  return (s >= 131u && s <= 134u) || (s >= 8323u && s <= 8326u) || s == 12419u || s == 12420u;
}

static unsigned short movement(Cmd* c, uint16_t subject, uint16_t action) {
  /* Both refusals must come before claim_motion: once it succeeds the channel's motion masks are
     set, and nothing in this function takes them back. */
  if (action != 260u && action != 772u) return NC_ACT_ACTION;
  if (!c->real && (subject & 0x2000u)) return NC_ACT_SUBJECT;
  if (claim_motion(c, 130u, 1, subject, AX_MOVE_DETAIL) != NC_ACT_OK) return NC_ACT_BUSY;
  uint8_t mode = 0;
  /* 772 is 260 + 512: the movement is combined with an initialisation, so the group's flag is
     withdrawn as for action 512 and mode 1 is passed to the steps. */
  if (action == 772u) {
    mode = 1;
    c->ax[AX_ALL_INIT] = 0;
    c->ax[FLAG_G130] = 0;
    if (c->real && (subject & 0x2000u)) c->ax[AX_STOP_TRIGGER] = 0;
  }
  return start(c, 301u, subject, mode);
}

static unsigned short homing(Cmd* c, uint16_t action) {
  if (action == 512u) return init_group(c, FLAG_G106, 0x20u, 7u);
  if (action != 260u && action != 772u) return NC_ACT_ACTION;
  if (claim_motion(c, 106u, 0, 0, AX_HOMING_DETAIL) != NC_ACT_OK) return NC_ACT_BUSY;
  /* Written after the claim, so that a homing refused as busy does not disturb the phase of the
     movement in progress. */
  c->as[34] = 10;  /* homing phase */
  uint8_t mode = 0;
  if (action == 772u) {
    mode = 1;
    c->ax[AX_ALL_INIT] = 0;
    c->ax[FLAG_G106] = 0;
  }
  return start(c, 300u, 0, mode);
}

static unsigned short controller(Cmd* c, uint16_t action) {
  switch (action) {
    case 258u:
    case 259u:
      /* A virtual axis is switched at once by one byte and answers NC_ACT_OK; a real axis needs
         the steps of state 101, with the action as parameter. */
      if (!c->real) {
        nc_live_put8(c->ax, AX_VCTRL_ON, action == 258u);
        return NC_ACT_OK;
      }
      return start(c, 101u, action, 0);
    case 279u: return c->real ? start(c, 101u, 279u, 0) : NC_ACT_ACTION;
    case 512u:
    case 770u:
      if (c->real) return init_group(c, FLAG_G105, 0x02u, action == 512u ? 2u : 411u);
      c->as[AS_RESULT] = 0;
      if (action == 770u) nc_live_put8(c->ax, AX_VCTRL_ON, 1);
      c->ax[FLAG_G105] = 1;
      c->ele->init_groups |= 0x02u;
      /* 0x51 combines the bits of groups 2 (0x01), 261 (0x10) and 130 (0x40). With init_groups at
         0x53 the virtual axis becomes fully initialised; with 0x43 the flag stays as it was, since
         0x10 is missing. */
      if ((c->ele->init_groups & 0x51u) == 0x51u) c->ax[AX_ALL_INIT] = 1;
      return NC_ACT_OK;
    default: return NC_ACT_ACTION;
  }
}

static unsigned short par_service(Cmd* c, uint16_t action) {
  uint16_t state, param;
  switch (action) {
    case 264u: case 2312u: case 2313u: state = 400u; param = action; break;
    /* The steps receive these actions with 0x800 added: 265 becomes 2313. The next rows subtract
       1024, so 1288 becomes 264 under state 401, while 1289 is mapped straight to 2313. */
    case 265u: case 33033u: state = 400u; param = (uint16_t)(action + 2048u); break;
    case 1288u: case 3336u: case 3337u: state = 401u; param = (uint16_t)(action - 1024u); break;
    case 1289u: state = 401u; param = 2313u; break;
    case 322u: {
      uint8_t* data = c->ele->par_record ? (uint8_t*)(uintptr_t)nc_get32(c->ele->par_record, 0) : NULL;
      if (!data) return NC_ACT_NO_DATA;
      memcpy(data, (uint8_t*)c->ele->module + NC_MOD_DRIVE_INFO, NC_MOD_DRIVE_INFO_SIZE);
      /* Must follow the copy, which would otherwise overwrite this byte. */
      data[0] = 1;
      return NC_ACT_OK;
    }
    default: return NC_ACT_ACTION;
  }
  if (!c->ele->par_record) return NC_ACT_NO_DATA;
  copy_par(c);
  /* Cleared in the caller's record only after copy_par, so the copy keeps the word as the caller
     passed it. */
  nc_put16(c->ele->par_record, 40, 0);
  return start(c, state, param, 0);
}

/* The outcome words of the caller's list record (the count, accepted, rejected, aborted)
 * cleared for the new list: other application tasks poll them with no lock (whether the
 * axis's list is free), so each is cleared by an atomic store. */
static void clear_outcome(uint8_t* hdr) {
  orv_atomic_relaxed_store_u32((uint32_t*)(void*)hdr, 0u);
  for (unsigned i = 4; i < 8; ++i) orv_atomic_relaxed_store_u8(hdr + i, 0u);
}

static unsigned short par_list(Cmd* c, uint16_t action) {
  uint8_t* hdr;
  switch (action) {
    case 265u:
    case 2313u:
      hdr = copy_par(c);
      if (hdr) clear_outcome(hdr);
      return start(c, 408u, 2313u, 0);
    case 512u:
    case 2560u:
      hdr = copy_par(c);
      if (hdr && (nc_get16(hdr, 34) & 0x4000u)) {  /* the list header's marker word */
        /* A marked list occupies the channel like a movement. The claim comes before
           clear_outcome, so a list refused as busy leaves the outcome words that other tasks poll
           unchanged. */
        if (claim_motion(c, 16384u, 1, 0, AX_MOVE_DETAIL) != NC_ACT_OK) return NC_ACT_BUSY;
      }
      if (hdr) clear_outcome(hdr);
      return start(c, 406u, action, 0);
    default: return NC_ACT_ACTION;
  }
}

static unsigned short coupling(Cmd* c, uint16_t action) {
  if (action != 352u && action != 353u && action != 354u) return NC_ACT_ACTION;
  uint8_t* area = c->as + AS_NWC_AREA;
  uint8_t* rec = copy_par(c);
  memset(area, 0, 32);
  /* The record's address goes in after the memset, which would wipe it. */
  nc_put32(area, 0, (uint32_t)(uintptr_t)rec);
  if (action != 354u) {
    if (rec) rec[0] = rec[1] = rec[2] = 0;
    return start(c, 415u, action, 0);
  }
  /* The record is both input and output: bytes 3 and 12 and the words at 4 and 8 are saved, the
     first 24 bytes cleared, and the inputs put back. A zero in byte 12 is replaced by the caller's
     task class, so class 4 stores 4, while a non-zero value is kept. */
  if (rec) {
    const uint8_t b3 = rec[3], tc = rec[12];
    const uint32_t w4 = nc_get32(rec, 4);
    const uint16_t w8 = nc_get16(rec, 8);
    memset(rec, 0, 24);
    rec[3] = b3;
    nc_put32(rec, 4, w4);
    nc_put16(rec, 8, w8);
    rec[12] = tc ? tc : (uint8_t)c->caller_class;
  }
  return start(c, 416u, 354u, 0);
}

static unsigned short sequence(Cmd* c) {
  uint8_t* as = c->as;
  if (as[AS_SEQ_BUSY]) return NC_ACT_BUSY;
  as[AS_SEQ_DONE_WAIT] = 0;
  uint8_t* seq = copy_par(c);
  nc_put32(as, AS_SEQ_RECORD, (uint32_t)(uintptr_t)seq);
  /* Without a record the command still starts, but the busy byte stays 0 and does not block the
     next sequence. */
  if (seq) {
    seq[4] = 0;
    uint8_t* last = (uint8_t*)(uintptr_t)nc_get32(as, AS_XFER_RECORD);
    if (last) last[6] = 0;
    as[AS_SEQ_BUSY] = 1;
  }
  return start(c, 405u, 0, 0);
}

/* Expects cmd_busy to be held by the caller, as ordinary() does; the command words are written
   without any other lock. */
unsigned short nc_act_axis(NC_OBJ_ELE* ele, uint16_t subject, uint16_t action, unsigned flags,
                           unsigned caller_class) {
  if (!ele->data || !ele->axis_state) return NC_ACT_NO_DATA;
  Cmd c = {ele, ele->data, ele->axis_state, ele->obj_type == NC_OBJ_AXIS, flags, caller_class};
  if (is_movement(subject)) return movement(&c, subject, action);
  switch (subject) {
    case 0:
      if (action != 258u && action != 259u) return NC_ACT_ACTION;
      /* Nothing is started on the element: the status of the post is itself the answer. */
      return (unsigned short)nc_idle_post(ele->module->list, NC_IDLE_CODE_TEST_FLAG, (uint32_t)(uintptr_t)ele, action, 0);
    case 1:
      /* Other actions of subject 1 do not arrive through the dispatcher, which hands them to
         nc_act_errors first. */
      if (action != 281u) return NC_ACT_ACTION;
      c.ax[AX_CMD_ERR_FLAG1] = c.ax[AX_CMD_ERR_FLAG2] = 0;
      return start(&c, 106u, nc_get16(c.ax, AX_CMD_ERR_NUMBER), 0);
    case 2: return action == 512u ? init_group(&c, FLAG_G2, 0x01u, 1u) : NC_ACT_ACTION;
    case 3: return NC_ACT_ACTION;  /* only 261, a high-priority command */
    case 4:
      switch (action) {
        case 276u: clear_initpar_request(&c); return start(&c, 402u, 276u, 255u);
        case 512u: delete_init_status(&c); c.as[AS_RESULT] = 0; return start(&c, 402u, 512u, 1u);
        /* 788 is 276 + 512 and does the work of both: the initialisation status is deleted and the
           request record cleared. Plain 512 leaves the request record alone and passes mode 1
           instead of 255. */
        case 788u: delete_init_status(&c); c.as[AS_RESULT] = 0; clear_initpar_request(&c); return start(&c, 402u, 788u, 255u);
        case 341u: clear_initpar_request(&c); return start(&c, 407u, 0, 0);
        default: return NC_ACT_ACTION;
      }
    case 102:
      if (action == 288u) return c.real ? start(&c, 102u, 288u, 0) : NC_ACT_ACTION;
      return action == 512u ? init_group(&c, FLAG_G102, 0x08u, 4u) : NC_ACT_ACTION;
    case 103: return action == 512u ? init_group(&c, FLAG_G103, 0x04u, 3u) : NC_ACT_ACTION;
    case 105: return controller(&c, action);
    case 106: return homing(&c, action);
    case 130: return action == 512u ? init_group(&c, FLAG_G130, 0x40u, 5u) : NC_ACT_ACTION;
    case 137:
      if (action != 512u) return NC_ACT_ACTION;
      if (!c.real) return NC_ACT_SUBJECT;
      c.ax[AX_STOP_TRIGGER] = 0;
      c.as[AS_RESULT] = 0;
      return start(&c, 105u, 0, 0);
    case 150:
      if (action == 258u || action == 259u || action == 1282u) {
        c.as[AS_CMD_ERROR] = c.as[AS_CMD_DONE] = 0;
        return start(&c, 100u, action, 0);
      }
      if (action == 265u || action == 512u || action == 770u) {
        if (!c.real) return NC_ACT_ACTION;
        /* Both bytes are reset before the command starts, so an outcome left by an earlier command
           cannot be taken for this one's. */
        c.as[AS_CMD_ERROR] = c.as[AS_CMD_DONE] = 0;
        c.ax[AX_SIM_INIT] = 0;
        return start(&c, 8u, action, 0);
      }
      return NC_ACT_ACTION;
    case 162: case 282: case 563: case 566: return transfer(&c, subject, action);
    case 165: return par_service(&c, action);
    case 261: return action == 512u ? init_group(&c, FLAG_G261, 0x10u, 6u) : NC_ACT_ACTION;
    case 565:
      if (action == 512u) return sequence(&c);
      return transfer(&c, subject, action);
    case 567: return par_list(&c, action);
    case 568: return coupling(&c, action);
    case 16384: case 16387: case 16489: case 16525: case 16526: case 16527: case 16528:
      return setup(&c, subject, action);
    default: return NC_ACT_SUBJECT;
  }
}
