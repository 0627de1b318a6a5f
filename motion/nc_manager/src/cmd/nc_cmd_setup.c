/* The axis setups (see nc_cmd_steps.h): the start of a drive identification or autotuning
 * (state 412) sends the setup's list and leaves the setup running; the cyclic task then
 * polls the drive's identification state (state 414) until the drive reports the end,
 * when the identified values are read back and the setup is closed; state 413 hands the
 * saving of the results to the idle task.
 *
 * Each setup subject has its own command word, done and error bytes and mode word in the
 * setup area, and the identifying setups (the motor setups and the ripple compensation)
 * a quality word, where the drive's quality (998) is kept for the motion library's setup
 * blocks to report. */
#include "cmd/nc_cmd_setup.h"
#include "cmd/nc_action.h"
#include "cmd/nc_axis_init.h"
#include "nc_errrec.h"
#include "nc_idle.h"
#include "net/nc_net.h"
#include "orv10/orv_atomic.h"
#include <string.h>

#define PARID_IDENT_STATE 1126u
#define PARID_QUALITY     998u
#define SETUP_STATE_RUNNING 0x1u
#define SETUP_STATE_FAILED  0x6u

typedef struct SetupKind {
  uint8_t subject;
  uint16_t cmd_word, done, error, mode_word, quality;  /* 0: none */
} SetupKind;

static const SetupKind kinds[] = {
    {1, 0, 812, 813, 0, 0},          {3, 1092, 1094, 1095, 1096, 0},   {105, 1016, 1018, 1019, 1020, 0},
    {141, 828, 830, 831, 836, 832},  {142, 916, 918, 919, 924, 920},   {143, 992, 994, 995, 1004, 0},
    {144, 1072, 1074, 1075, 1080, 1076},
};

static const SetupKind* kind_of(unsigned subject) {
  for (unsigned i = 0; i < sizeof kinds / sizeof kinds[0]; ++i)
    if (kinds[i].subject == subject) return &kinds[i];
  return NULL;
}

/* The bytes of the setup area that the motion library's setup blocks poll from their
 * tasks are stored by release, each after what it announces (the results before the
 * done flag, the flags before the area's end). */
static void set_u8(uint8_t* area, unsigned ofs, uint8_t v) { orv_atomic_release_u8(area + ofs, v); }
static void set_u16(uint8_t* area, unsigned ofs, uint16_t v) {
  orv_atomic_release_u16((uint16_t*)(void*)(area + ofs), v);
}

static uint8_t* area_of(NC_OBJ_ELE* ele) {
  uint8_t* a = (uint8_t*)(uintptr_t)nc_get32(nc_axis_state(ele), AS_SETUP_REF);
  return a ? a : (uint8_t*)ele->data;
}

static void cmd_word(uint8_t* area, const SetupKind* k, uint16_t v) {
  if (k && k->cmd_word) nc_put16(area, k->cmd_word, v);
}

/* A setup that failed before it ran: area state and command 0, its error byte set, its
 * command word 0. */
static void setup_failed(NC_OBJ_ELE* ele, uint8_t* area, const SetupKind* k) {
  uint8_t* as = nc_axis_state(ele);
  if (k) set_u8(area, k->error, 1);
  set_u8(area, AX_SETUP_STATE, 0);
  set_u16(area, AX_SETUP_CMD, 0);
  cmd_word(area, k, 0);
  as[AS_SETUP_SUBJECT] = 0;
  nc_put16(as, AS_SETUP_STATUS, 0);
}

static void running_mask_cleared(NC_OBJ_ELE* ele) { *nc_mask(ele, MASK_SETUP_RUNNING) &= (uint8_t)~ele->channel_bit; }

static void build_setup_list(uint8_t* area, unsigned subject, NC_CHAN_PAR_LIST* l) {
  switch (subject) {
    case 1: nc_init_add(l, 997, 2, 260); break;
    case 3: init_setup_bewegung_parameter(area, l); break;
    case 105: init_setup_regler_parameter(area, l); break;
    case 141: init_setup_motor_asynchron_parameter(area, l); break;
    case 142: init_setup_motor_synchron_parameter(area, l); break;
    case 143: init_setup_motor_phasing_parameters(area, l); break;
    case 144: init_setup_isq_ripple_parameter(area, l); break;
    default: break;
  }
}

unsigned cmd_ax_setup(NC_MOD* mod, NC_OBJ_ELE* ele) {
  uint8_t* as = nc_axis_state(ele);
  uint8_t* area = area_of(ele);
  const uint16_t subject = ele->cmd_param;
  const SetupKind* k = kind_of(subject);
  NC_CHAN_PAR_LIST* l = nc_chan_par_list(mod, ele->index);
  ErrorRecord* err = &mod->channel[ele->index].cmd_err;
  if (ele->cmd_end == 0) {
    if (as[AS_SETUP_ACTIVE] || as[AS_SETUP_SAVE]) {
      write_err_rec_cmd(mod, ele, NC_ERR_SETUP_ACTIVE, 0);
      const uint8_t running = as[AS_SETUP_SUBJECT];
      set_u8(area, AX_SETUP_STATE, 1);
      set_u16(area, AX_SETUP_CMD, running);
      if (running != subject) {
        if (k) set_u8(area, k->error, 1);
        cmd_word(area, k, 0);
      } else {
        cmd_word(area, k, nc_get16(as, AS_SETUP_STATUS));
      }
      running_mask_cleared(ele);
      return 0;
    }
    if (!k || (k->mode_word && nc_get16(area, k->mode_word) == 0)) {
      write_err_rec_cmd(mod, ele, NC_ERR_SETUP_MODE_ZERO, 0);
      setup_failed(ele, area, k);
      running_mask_cleared(ele);
      return 0;
    }
    nc_init_list_clear(l);
    memset(l->room, 0, sizeof l->room);
    ele->cmd_end = 2;
    if (ele->cmd_mode == 255u) {
      memset((uint8_t*)ele + ELE_OWN_ERROR, 0, sizeof(ErrorRecord));
      const unsigned st = nc_idle_post(mod->list, NC_IDLE_CODE_SETUP_MODULE, (uint32_t)(uintptr_t)ele,
                                       (uint32_t)(uintptr_t)area, (uint32_t)(uintptr_t)l);
      if (st != 0) {
        err->ParID = 0;
        err->Number = NC_ERR_IDLE_SEND;
        err->Info = st;
        write_and_clear_ncobj_cmd_err_rec(mod, ele);
        setup_failed(ele, area, k);
        running_mask_cleared(ele);
        return 0;
      }
      ele->cmd_end = 1;
      return 1;
    }
  }
  if (ele->cmd_end == 1) {
    /* the idle task fills the list from the module and moves the progress on */
    ErrorRecord* own = (ErrorRecord*)((uint8_t*)ele + ELE_OWN_ERROR);
    if (own->Number != 0) {
      write_err_rec(ele, own);
      memset(own, 0, sizeof *own);
      setup_failed(ele, area, k);
      running_mask_cleared(ele);
      return 0;
    }
    return 1;
  }
  if (ele->cmd_end == 2) {
    build_setup_list(area, subject, l);
    as[AS_SETUP_SUBJECT] = (uint8_t)subject;
    nc_put16(as, AS_SETUP_INTERVAL, mod->cycles_100ms);
    if (k && k->mode_word) nc_put16(as, AS_SETUP_SUBMODE, nc_get16(area, k->mode_word));
    ele->cmd_end = 3;
  }
  if (ele->cmd_end != 3) return 0;
  if (par_init_execute(mod, ele, l, NC_INIT_MODE_STOP) == 1) return 1;
  const uint8_t bit = ele->channel_bit;
  if (l->result == 1 || !(*nc_mask(ele, MASK_SETUP_RUNNING) & bit)) {
    as[AS_SETUP_ACTIVE] = 1;
    nc_put16(as, AS_SETUP_COUNTDOWN, nc_get16(as, AS_SETUP_INTERVAL));
    nc_put16(as, AS_SETUP_STATUS, nc_get16(area, k && k->cmd_word ? k->cmd_word : AX_SETUP_CMD));
    if (subject == 105u && nc_get32(as, AS_OVERRIDE_SENT) == 0xFFFFFFFFu) as[AS_OVERRIDE_FLAGS] |= 0x02u;
    set_u8(area, AX_SETUP_RUNNING, 1);
  } else {
    setup_failed(ele, area, k);
  }
  running_mask_cleared(ele);
  return 0;
}

unsigned cmd_ax_setup_save(NC_MOD* mod, NC_OBJ_ELE* ele) {
  uint8_t* as = nc_axis_state(ele);
  uint8_t* area = area_of(ele);
  if (!as[AS_SETUP_ACTIVE] && !as[AS_SETUP_SAVE]) {
    uint8_t* mo = (uint8_t*)mod->first_ele[ele->index + 6u].data;
    if (mo) nc_put16(mo, MO_REQUEST, (uint16_t)(nc_get16(mo, MO_REQUEST) | 0x1000u));
    as[AS_SETUP_SAVE] = 1;
    as[AS_SETUP_SUBJECT] = (uint8_t)nc_get16(area, AX_SETUP_CMD);
    as[AS_SETUP_SAVE_REQ] = (uint8_t)ele->cmd_param;
    return 0;
  }
  write_err_rec_cmd(mod, ele, NC_ERR_SETUP_ACTIVE, 0);
  set_u8(area, AX_SETUP_STATE, (uint8_t)((as[AS_SETUP_ACTIVE] ? 1u : 0u) | (as[AS_SETUP_SAVE] ? 2u : 0u)));
  set_u16(area, AX_SETUP_CMD, as[AS_SETUP_SUBJECT]);
  set_u8(area, AX_SETUP_ERR_SAVE, 1);
  return 0;
}

/* ---- state 414: the drive's identification state ---- */

static unsigned close_setup(NC_OBJ_ELE* ele, uint8_t* area, const SetupKind* k) {
  uint8_t* as = nc_axis_state(ele);
  cmd_word(area, k, 0);
  set_u8(area, AX_SETUP_STATE, 0);
  set_u8(area, AX_SETUP_RUNNING, 0);
  set_u16(area, AX_SETUP_CMD, 0);
  as[AS_SETUP_SUBJECT] = 0;
  nc_put16(as, AS_SETUP_STATUS, 0);
  nc_put32(as, AS_IDENT_WORD, 0xFFFFFFFFu);
  nc_put32(as, AS_SETUP_REF, 0);
  as[AS_OVERRIDE_FLAGS] &= (uint8_t)~0x02u;
  as[AS_SETUP_ACTIVE] = 0;
  return 0;
}

static void build_read_back(uint8_t* area, uint8_t* as, unsigned subject, NC_CHAN_PAR_LIST* l) {
  switch (subject) {
    case 3: init_setup_bewegung_read_parameter(area, l); break;
    case 105: init_setup_regler_read_parameter(area, l, nc_get16(as, AS_SETUP_SUBMODE)); break;
    case 143: init_setup_motor_phasing_read_parameter(area, l); break;
    default: break;
  }
}

unsigned cmd_read_pident_state(NC_MOD* mod, NC_OBJ_ELE* ele) {
  uint8_t* as = nc_axis_state(ele);
  uint8_t* area = area_of(ele);
  const unsigned subject = as[AS_SETUP_SUBJECT];
  const SetupKind* k = kind_of(subject);
  NC_CHAN_PAR_LIST* l = nc_chan_par_list(mod, ele->index);
  int ok;
  if (ele->cmd_end <= 1) {
    if (ele->cmd_end == 0) nc_cyc_par(mod, ele->index)->trace_on_error = 1;
    if (nc_step_exchange(mod, ele, &ele->cmd_end, 0, PARID_IDENT_STATE, NULL, 0, &ok) == 1) return 1;
    if (!ok) return close_setup(ele, area, k);
    const uint8_t* a = nc_step_answer(mod, ele);
    memcpy(as + AS_IDENT_BYTES, a, 4);
    const uint32_t word = nc_get32(a, 0);
    if (word != nc_get32(as, AS_IDENT_WORD)) {
      nc_put32(as, AS_IDENT_WORD, word);
      write_last_requ_resp_net_trace(mod, 0, (uint8_t)ele->obj_type, (uint8_t)ele->index);
    }
    if (word & SETUP_STATE_RUNNING) {
      nc_put16(as, AS_SETUP_COUNTDOWN, nc_get16(as, AS_SETUP_INTERVAL));
      ele->cmd_end = 0;
      return 0;
    }
    if (word & SETUP_STATE_FAILED) {
      if (k) set_u8(area, k->error, 1);
      return close_setup(ele, area, k);
    }
    ele->cmd_end = 2;
  }
  if (ele->cmd_end == 2 || ele->cmd_end == 3) {
    uint8_t marker = (uint8_t)(ele->cmd_end - 2u);
    const unsigned r = nc_step_exchange(mod, ele, &marker, 0, PARID_QUALITY, NULL, 0, &ok);
    ele->cmd_end = (uint8_t)(marker + 2u);
    if (r == 1) return 1;
    if (!ok) return close_setup(ele, area, k);
    float quality;
    memcpy(&quality, nc_step_answer(mod, ele), 4);
    if (k && k->quality) memcpy(area + k->quality, &quality, 4);
    if (quality == 0.0f) {
      as[AS_IDENT_BYTES] |= 0x02u;
      if (k) set_u8(area, k->error, 1);
      return close_setup(ele, area, k);
    }
    nc_init_list_clear(l);
    build_read_back(area, as, subject, l);
    ele->cmd_end = 4;
  }
  if (ele->cmd_end != 4) return 0;
  if (par_read_execute(mod, ele, l, 0) == 1) return 1;
  if (k) set_u8(area, l->result == 1 ? k->done : k->error, 1);
  if (subject == 105u) as[AS_CTRL_MODE] = area[AX_CTRL_MODE];
  return close_setup(ele, area, k);
}
