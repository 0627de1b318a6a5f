/* The builders of the seven parameter groups of an axis (see nc_axis_init.h): each sets
 * the group's bit and its target byte and appends the group's ParIDs in the order the
 * drive expects them. A virtual axis whose group sends nothing gets a finished list, so
 * that the executor only records the result. */
#include "cmd/nc_axis_init.h"
#include "cmd/nc_action.h"
#include <string.h>

/* Fills a channel's list with fixed-size entries, each holding a ParID, a length and either a
   value or the address an answer goes to. Values are copied when the list is built, so a later
   change of the axis data does not reach it. A group builder expects a cleared list and also
   records the group bit and, except for the two controller lists of a real axis, the status byte
   for the result. Entries are sent in the order of the calls; once the room is full, no more are
   added. */
static uint8_t* entry_at(NC_CHAN_PAR_LIST* l) {
  if (l->count >= NC_CHAN_LIST_ROOM) return NULL;
  return &l->room[(unsigned)l->count++ * NC_INIT_ENTRY_SIZE];
}

/* The result starts at 1 and the executor only lowers it, so an empty list ends as a success.
   Clearing the target keeps the result out of the status byte of the group before. */
void nc_init_list_clear(NC_CHAN_PAR_LIST* l) {
  l->count = 0;
  l->index = 0;
  l->state = NC_INIT_SEND;
  l->result = 1;
  l->group_bit = 0;
  l->target = 0;
}

void nc_init_add(NC_CHAN_PAR_LIST* l, uint16_t par_id, uint8_t len, uint32_t value) {
  uint8_t* e = entry_at(l);
  if (!e) return;
  /* Also clears the entry's copy mark, so the executor goes by the length. */
  memset(e, 0, NC_INIT_ENTRY_SIZE);
  nc_put32(e, NC_INIT_ENTRY_VALUE, value);
  nc_put16(e, NC_INIT_ENTRY_PARID, par_id);
  e[NC_INIT_ENTRY_LEN] = len;
}

void nc_init_add_ax(NC_CHAN_PAR_LIST* l, const uint8_t* ax, unsigned ofs, uint8_t len, uint16_t par_id) {
  uint32_t v = 0;
  /* At most 4 bytes are copied, so v is not overrun; for a shorter field the remaining bytes stay
     0. */
  memcpy(&v, ax + ofs, len <= 4 ? len : 4);
  nc_init_add(l, par_id, len, v);
}

/* The destination must stay valid until the answer has arrived, because the executor writes
   through the stored address. */
void nc_init_add_read(NC_CHAN_PAR_LIST* l, uint16_t par_id, uint8_t len, void* dest) {
  uint8_t* e = entry_at(l);
  if (!e) return;
  memset(e, 0, NC_INIT_ENTRY_SIZE);
  nc_put16(e, NC_INIT_ENTRY_PARID, par_id);
  e[NC_INIT_ENTRY_LEN] = len;
  nc_put32(e, NC_INIT_ENTRY_DEST, (uint32_t)(uintptr_t)dest);
}

static void group(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l, uint16_t bit, unsigned status_ofs) {
  l->group_bit = bit;
  l->target = (uint32_t)(uintptr_t)((uint8_t*)ele->data + status_ofs);
}

static int is_axis(const NC_OBJ_ELE* ele) { return ele->obj_type == NC_OBJ_AXIS; }

/* A run of 4-byte values at consecutive offsets. */
static void run4(NC_CHAN_PAR_LIST* l, const uint8_t* ax, unsigned ofs, const uint16_t* ids, unsigned n) {
  /* With offset 376 and the ten ids of the axis limits, ParID 119 takes offset 376, 120 takes 380
     and the last, 127, takes 412. */
  for (unsigned i = 0; i < n; ++i) nc_init_add_ax(l, ax, ofs + 4u * i, 4, ids[i]);
}

void axlim_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l) {
  const uint8_t* ax = ele->data;
  group(ele, l, 0x01u, AX_G1_STATUS);
  if (!is_axis(ele)) {
    /* The same offset goes to a real axis as ParID 125, the seventh of its first run. */
    nc_init_add_ax(l, ax, 400, 4, 415);
    return;
  }
  static const uint16_t a[] = {119, 120, 121, 122, 123, 124, 125, 150, 126, 127};
  run4(l, ax, 376, a, 10);
  static const uint16_t b[] = {99, 98, 635, 1150, 1163};  /* 416 is not sent */
  run4(l, ax, 420, b, 5);
}

void controller_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l) {
  const uint8_t* ax = ele->data;
  if (!is_axis(ele)) {
    group(ele, l, 0x02u, AX_G2_STATUS);
    l->state = NC_INIT_DONE;
    return;
  }
  l->group_bit = 0x02u;
  /* No target, since this is only the first of two lists: the group is accepted in general_status,
     after the second list and the drive's status bits. */
  l->target = 0;
  const uint8_t mode = ax[AX_CTRL_MODE];
  /* Sent only when it differs from the mode noted in the axis state, which the executor updates
     once the drive has answered 328 without an error. */
  if (mode != nc_axis_state(ele)[AS_CTRL_MODE]) nc_init_add_ax(l, ax, AX_CTRL_MODE, 1, 328);
  static const uint16_t pos[] = {100, 101, 102, 103, 104, 105};
  run4(l, ax, 444, pos, 6);
  static const uint16_t speed[] = {253, 255, 283};
  run4(l, ax, 468, speed, 3);
  if (mode == 7) {
    nc_init_add_ax(l, ax, 564, 1, 653);
    nc_init_add_ax(l, ax, 565, 1, 654);
    /* Only these three values depend on byte 565; 957 follows in mode 7 either way. */
    if (ax[565] == 0) {
      static const uint16_t uf[] = {655, 656, 657};
      run4(l, ax, 568, uf, 3);
    }
    nc_init_add_ax(l, ax, 580, 4, 957);
  }
  static const uint16_t ff[] = {746, 87, 89, 24, 301, 747};
  run4(l, ax, 588, ff, 6);
}

void isq_filter_par_init(NC_CHAN_PAR_LIST* l, const uint8_t* f, unsigned i) {
  if (nc_get16(f, 0) != 0) {
    static const uint16_t base[] = {1033, 1036, 1039, 1042, 1045};
    /* The bases lie 3 apart, one ParID for each of the three filters: k = 2 and i = 1 sends offset
       12 as ParID 1040. */
    for (unsigned k = 0; k < 5; ++k) nc_init_add_ax(l, f, 4u + 4u * k, 4, (uint16_t)(base[k] + i));
    nc_init_add_ax(l, f, 24, 2, (uint16_t)(824u + i));
    nc_init_add_ax(l, f, 26, 2, (uint16_t)(827u + i));
  }
  nc_init_add_ax(l, f, 0, 2, (uint16_t)(1030u + i));  /* the type last: it activates the filter */
}

/* Built by cmd_init only after the first controller list has ended with result 1. */
void controller2_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l) {
  const uint8_t* ax = ele->data;
  l->group_bit = 0x02u;
  l->target = 0;
  /* The filter blocks are 28 bytes long and start at 480, 508 and 536. */
  for (unsigned i = 0; i < 3; ++i) isq_filter_par_init(l, ax + 480u + 28u * i, i);
  /* Leaves out the two mode ParIDs at the end as well, so the list holds the filters alone. */
  if (ax[AX_DRIVE_TYPE] == NC_DRIVE_TYPE_NO_MODEL) return;
  const uint16_t ff_mode = nc_get16(ax, 584), fb_mode = nc_get16(ax, 612);
  if (ff_mode == 3 || fb_mode == 3) {
    static const uint16_t model[] = {1600, 1626, 1601, 1627, 1602, 1603};
    run4(l, ax, 624, model, 6);
  }
  if (fb_mode == 3) {
    nc_init_add_ax(l, ax, 616, 4, 1628);
    nc_init_add_ax(l, ax, 620, 4, 1585);
  }
  /* The modes follow the model values, so a mode of 3 reaches the drive after the data it works
     with. */
  nc_init_add_ax(l, ax, 584, 2, 1393);
  nc_init_add_ax(l, ax, 612, 2, 1630);
}

void encoder_if_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l) {
  const uint8_t* ax = ele->data;
  group(ele, l, 0x04u, AX_G3_STATUS);
  if (!is_axis(ele)) { l->state = NC_INIT_DONE; return; }
  nc_init_add_ax(l, ax, 360, 1, 672);
  nc_init_add_ax(l, ax, 364, 4, 673);
  nc_init_add_ax(l, ax, 368, 4, 674);
}

void dig_in_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l) {
  const uint8_t* ax = ele->data;
  group(ele, l, 0x08u, AX_G4_STATUS);
  if (!is_axis(ele)) { l->state = NC_INIT_DONE; return; }
  uint8_t level = 0, force = 0, quick = 0;
  for (unsigned n = 0; n < 5; ++n) {
    /* One word per input becomes bit n in three masks. Force needs both bits of 0x0120. Words
       0x0001 and 0x0122 with the rest 0 give level 0x01, force 0x02 and quick 0x02. */
    const uint16_t w = nc_get16(ax, 336u + 2u * n);
    if (w & 0x0001u) level |= (uint8_t)(1u << n);
    if ((w & 0x0120u) == 0x0120u) force |= (uint8_t)(1u << n);
    if (w & 0x0002u) quick |= (uint8_t)(1u << n);
  }
  nc_init_add(l, 186, 1, level);
  nc_init_add(l, 184, 1, force);
  nc_init_add(l, 583, 1, quick);
}

void basis_move_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l) {
  group(ele, l, 0x40u, AX_G5_STATUS);
  /* Both kinds of axis send offsets 760 to 780, a real one as ParIDs 161 to 166, a virtual one as
     404 to 409. */
  const uint16_t first = is_axis(ele) ? 161u : 404u;
  for (unsigned i = 0; i < 6; ++i) nc_init_add_ax(l, ele->data, 760u + 4u * i, 4, (uint16_t)(first + i));
}

void stop_conf_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l) {
  const uint8_t* ax = ele->data;
  group(ele, l, 0x10u, AX_G6_STATUS);
  for (unsigned i = 0; i < 4; ++i) {
    if (is_axis(ele)) {
      /* The index goes ahead of the values it belongs to, so this order must stay: i = 2 sends 173
         with value 2, then offsets 668 and 669 as 174 and 175. */
      nc_init_add(l, 173, 1, i);
      nc_init_add_ax(l, ax, 660u + 4u * i, 1, 174);
      nc_init_add_ax(l, ax, 661u + 4u * i, 1, 175);
    } else {
      nc_init_add(l, 624, 1, i);
      nc_init_add_ax(l, ax, 660u + 4u * i, 1, 625);
    }
  }
  if (!is_axis(ele)) return;
  nc_init_add_ax(l, ax, 676, 1, 1193);
  nc_init_add_ax(l, ax, 680, 4, 1618);
  nc_init_add_ax(l, ax, 684, 1, 197);
}

void homing_par_init(NC_OBJ_ELE* ele, NC_CHAN_PAR_LIST* l) {
  const uint8_t* ax = ele->data;
  group(ele, l, 0x20u, AX_G7_STATUS);
  if (!is_axis(ele)) { l->state = NC_INIT_DONE; return; }
  nc_init_add_ax(l, ax, 708, 4, 153);
  nc_init_add_ax(l, ax, 712, 4, 154);
  nc_init_add_ax(l, ax, 716, 4, 155);
  nc_init_add_ax(l, ax, 728, 4, 158);
  if (ax[AX_DRIVE_TYPE] != NC_DRIVE_TYPE_NO_MODEL) nc_init_add_ax(l, ax, 732, 4, 1189);
  nc_init_add_ax(l, ax, 736, 4, 1188);
  nc_init_add_ax(l, ax, 740, 4, 1182);
}
