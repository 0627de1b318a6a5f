/* The command link's axis commands (see nc_link.h): the exclusive mode on and off, with
 * or without a copy of the axis structure, and the tool's actions on an axis in exclusive
 * mode. Switching steps that wait (4.01 s without a copy, the cyclic task's exchange of
 * the data references with one) leave the link command set, so the link task serves the
 * axis again until the command is 0. */
#include "link/nc_link_axis.h"
#include "cmd/nc_action.h"
#include "config/nc_config.h"
#include "nc_obj_use.h"
#include "nc_util.h"
#include "net/nc_net_pdo.h"
#include "zr/anchor.h"
#include "zr/syslog.h"
#include <stdio.h>
#include <string.h>

static uint32_t now_ticks(void) {
  uint32_t t;
  memcpy(&t, (const uint8_t*)GetRpsAnchorAddress(0) + ZR_ANCHOR_OFS_TICK, 4);
  return t;
}
static void stamp(NC_OBJ_ELE* e) { nc_put32(e, LE_STAMP, now_ticks()); }
static int waited(const NC_OBJ_ELE* e) { return now_ticks() - nc_get32(e, LE_STAMP) >= NC_LINK_SWITCH_TICKS; }
static void answer(uint8_t* w, uint16_t status, uint16_t command) {
  nc_put16(w, LX_STATUS, status);
  nc_put16(w, LX_COMMAND, command);
}
static int moving(const uint8_t* w) { return nc_get16(w, offsetof(ORV10AXIS_typ, move_kind)) != 0; }

/* Copy slot of a structure, or -1 when it is none of the ten. */
static int slot_of(const NC_LINK_WORK* work, const uint8_t* w) {
  const uint8_t* s0 = &work->slot[0][0];
  if (w < s0 || w >= s0 + sizeof work->slot || (size_t)(w - s0) % NC_AXIS_SIZE) return -1;
  return (int)((size_t)(w - s0) / NC_AXIS_SIZE);
}

static void set_held(MC_NC_LIST* list, NC_OBJ_ELE* e, int held) {
  nc_cs_enter(list->cs_cmd);
  if (held) e->busy |= LE_HELD;
  else e->busy &= (uint8_t)~LE_HELD;
  nc_cs_leave(list->cs_cmd);
}
static void request_switch(MC_NC_LIST* list, NC_OBJ_ELE* e, uint8_t to) {
  nc_cs_enter(list->cs_glvar);
  e->link_switch = to;
  ++e->module->link_switches;
  nc_cs_leave(list->cs_glvar);
}

static void switch_on(MC_NC_LIST* list, NC_LINK_WORK* work, NC_OBJ_ELE* e, uint8_t* w) {
  if (!e->depl) set_nc_object_in_use_without_nc_mapping(list, e->module, e);
  if (w[LX_NO_COPY]) {
    if (nc_get16(w, LX_STATUS) != LX_STATUS_SWITCHING) {
      nc_put32(w, LX_WORKING, (uint32_t)(uintptr_t)w);
      nc_put16(w, LX_STATUS, LX_STATUS_SWITCHING);
      stamp(e);
    } else if (waited(e)) {
      answer(w, LX_STATUS_ON, 0);
    }
    return;
  }
  if (e->busy & LE_HELD) {
    /* On the copy already: refreshed from the held structure. */
    const uint8_t* held = (const uint8_t*)e->link_data;
    if (held && held != w) memcpy(w, held, NC_AXIS_SIZE);
    nc_put32(w, LX_WORKING, (uint32_t)(uintptr_t)w);
    answer(w, LX_STATUS_ON, 0);
    write_log_nc_test_exclusive_state(e->module, w, "ON");
    return;
  }
  unsigned k = 0;
  while (k < NC_LINK_SLOTS && work->slot_used[k]) ++k;
  if (k == NC_LINK_SLOTS) {
    answer(w, NC_LINK_ERR_NO_SLOT, 0xFFFFu);
    return;
  }
  work->slot_used[k] = 1;
  uint8_t* copy = work->slot[k];
  memcpy(copy, w, NC_AXIS_SIZE);
  nc_put16(copy, LX_STATUS, LX_STATUS_SWITCHING);
  nc_put32(copy, LX_WORKING, (uint32_t)(uintptr_t)copy);
  nc_put32(w, LX_WORKING, (uint32_t)(uintptr_t)copy);
  e->link_data = copy;
  set_held(list, e, 1);
  nc_put16(w, LX_STATUS, LX_STATUS_SWITCHING);
  request_switch(list, e, 1);
}

/* Without a copy: the stop, then 4.01 s and a standing axis (or one that keeps moving by
 * request) before the axis is off. */
static void switch_off_own(NC_OBJ_ELE* e, uint8_t* w) {
  const int keep = w[LX_KEEP_MOVING] != 0;
  if (nc_get16(w, LX_STATUS) != LX_STATUS_SWITCHING) {
    if (nc_test_off_move_abort(e, w[LX_KEEP_MOVING], moving(w)) != 0) return;
    nc_put16(w, LX_STATUS, LX_STATUS_SWITCHING);
    stamp(e);
    return;
  }
  if ((keep || !moving(w)) && waited(e)) answer(w, LX_STATUS_OFF, 0);
}

static void switch_off(MC_NC_LIST* list, NC_LINK_WORK* work, NC_OBJ_ELE* e, uint8_t* w) {
  if (w[LX_NO_COPY]) {
    switch_off_own(e, w);
    return;
  }
  if (nc_get32(w, LX_WORKING) == (uint32_t)(uintptr_t)w) {
    /* On the copy: stopped, its slot freed, the status handed back. */
    if (nc_test_off_move_abort(e, w[LX_KEEP_MOVING], moving(w)) != 0) return;
    const int k = slot_of(work, w);
    if (k < 0 || !work->slot_used[k] || !e->link_data) {
      answer(w, NC_LINK_ERR_NO_COPY, 0xFFFFu);
      return;
    }
    work->slot_used[k] = 0;
    copy_ax_status((uint8_t*)e->link_data, w);
    request_switch(list, e, 2);
    return;
  }
  if (e->busy & LE_HELD) {
    set_held(list, e, 0);
    answer(w, LX_STATUS_OFF, 0);
    write_log_nc_test_exclusive_state(e->module, w, "OFF");
    return;
  }
  answer(w, LX_STATUS_OFF, 0);  /* not in exclusive mode: nothing to hand back */
}

static void actions(NC_OBJ_ELE* e, uint8_t* w) {
  if (nc_get16(w, LX_REQUEST) == 0) return;
  const int exclusive = (e->busy & LE_HELD) || (w[LX_NO_COPY] && nc_get16(w, LX_STATUS) == LX_STATUS_ON);
  if (!exclusive) {
    nc_put16(w, LX_RESULT, NC_LINK_ERR_NOT_EXCL);
    nc_put16(w, LX_REQUEST, 0);
    return;
  }
  nclink_pass_action(e, w, LX_REQUEST, LX_SUBJECT, LX_ACTION, LX_RESULT);
}

/* The link command; during the basis initialisation without the actions, and the off
 * command only without a copy. */
static void serve_axis(MC_NC_LIST* list, NC_LINK_WORK* work, int basis_init) {
  NC_OBJ_ELE* e = work->serving;
  uint8_t* w = (uint8_t*)e->data;
  if (!w) return;
  const uint16_t cmd = nc_get16(w, LX_COMMAND);
  if (cmd == 1u) switch_on(list, work, e, w);
  else if (cmd == 2u && !basis_init) switch_off(list, work, e, w);
  else if (cmd == 2u && w[LX_NO_COPY]) switch_off_own(e, w);
  if (!basis_init && e->link_switch == 0) actions(e, (uint8_t*)e->data);
}

/* A request of the tool (an axis's, a module object's or a trace object's): the action
 * entry's answer is kept, and the request word tells the tool to wait (busy) or that it
 * is done. */
void nclink_pass_action(NC_OBJ_ELE* e, uint8_t* rec, unsigned request, unsigned subject, unsigned action,
                        unsigned result) {
  const unsigned short a = MotionComp_ncaction_hw(e, nc_get16(rec, subject), nc_get16(rec, action));
  nc_put16(rec, result, a);
  nc_put16(rec, request, a == 1u ? 0xFFFFu : 0u);
}

void exec_ax_cmd(MC_NC_LIST* list, NC_LINK_WORK* work) { serve_axis(list, work, 0); }
void exec_ax_cmd_during_BasisInit(MC_NC_LIST* list, NC_LINK_WORK* work) { serve_axis(list, work, 1); }

unsigned short nc_test_off_move_abort(NC_OBJ_ELE* ele, uint8_t keep_moving, int is_moving) {
  if (!is_moving || keep_moving) return 0;
  return MotionComp_ncaction_hw(ele, 3u, 261u);
}

/* {offset, length} of the fields that the off command hands back. */
static const struct { uint16_t ofs, len; } status_fields[] = {
    {148, 1}, {324, 1}, {356, 1}, {372, 1}, {440, 1}, {652, 1}, {688, 1}, {744, 1},  /* initialised flags */
    {784, 1}, {172, 5}, {178, 1}, {94, 1}, {328, 8}, {442, 1},
    {648, 4},   /* move status pair */
    {748, 2}, {692, 1}, {696, 4},
    {1116, 48}, /* error display record */
    {804, 10}, {828, 8}, {916, 8}, {992, 12}, {1016, 2}, {1072, 8},  /* setup area */
    {1168, 48}, /* the link's words */
};

void copy_ax_status(uint8_t* application, const uint8_t* copy) {
  for (size_t i = 0; i < sizeof status_fields / sizeof status_fields[0]; ++i)
    memcpy(application + status_fields[i].ofs, copy + status_fields[i].ofs, status_fields[i].len);
}

void write_log_nc_test_exclusive_state(NC_MOD* mod, const uint8_t* axis, const char* mode) {
  const ORV10AXIS_typ* a = (const ORV10AXIS_typ*)axis;
  char name[sizeof a->name + 16];
  if (a->name[0]) {
    memcpy(name, a->name, sizeof a->name);
    name[sizeof a->name] = 0;
  } else {
    char node[sizeof a->name];
    nc_net_node_name(mod->list, mod, node, sizeof node);
    snprintf(name, sizeof name, "%s_%s%u", node, a->obj_type == NC_OBJ_V_AXIS ? "VAxis" : "Axis", (unsigned)a->index + 1u);
  }
  char text[128];
  snprintf(text, sizeof text, "%s: NC Test Exclusive Mode %s", name, mode);
  ER_write_string(NC_LOG_WARN, 0, 3, text);
}
