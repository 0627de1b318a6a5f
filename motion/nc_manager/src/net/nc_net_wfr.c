/* The safety frames' places of a drive node's channels (see nc_net_wfr.h). */
#include "net/nc_net_wfr.h"
#include "net/nc_net.h"
#include "net/nc_net_cycdata.h"
#include "net/nc_net_open.h"
#include "zr/plk.h"
#include <stdio.h>
#include <string.h>

/* Asks the drive library where the safety parts lie in the node's frames and stores the result per
   channel: status, kind and length in blocks A and B, kind letters and offsets in the map. The
   shared data point is tried first, and one answered part is enough to use it for the whole node;
   otherwise each present channel is queried under its own name. The function table must be bound
   and the channels' present flags settled before. A failed query is no error of the module but a
   status in the block. */
NC_SAFETY_MAP* nc_safety_map(NC_MOD* mod, unsigned channel) {
  return (NC_SAFETY_MAP*)(void*)((uint8_t*)&mod->cyc_par[channel] + NC_SAFETY_MAP_OFS);
}

typedef struct Point {
  uint16_t status;
  uint32_t direction, offset, length;  /* offset and length in bytes */
} Point;

/* When the library reports a failure, direction, offset and length stay 0, so callers can go on
   calculating with them and decide by the status. */
static Point query(NC_MOD* mod, const char* name, const char* part) {
  uint8_t q[36];
  memset(q, 0, sizeof q);
  const uint32_t n = (uint32_t)(uintptr_t)name, p = (uint32_t)(uintptr_t)part;
  memcpy(q, &n, 4);
  memcpy(q + 4, &p, 4);
  Point r = {0, 0, 0, 0};
  r.status = ((const NC_PLK_FUNCT*)mod->if_functions)->plAction(0, PL_ACT_DATAPOINT_INFO, q, sizeof q);
  if (r.status) return r;
  uint32_t bits;
  memcpy(&r.direction, q + 8, 4);
  memcpy(&bits, q + 12, 4);
  r.offset = bits / 8u;
  memcpy(&bits, q + 16, 4);
  r.length = bits / 8u;
  return r;
}

/* A block with a status other than 0 has length 0, whatever length was passed. The data bytes are
   left as they are. */
static void set_a(NC_SAFETY_BLOCK_A* a, uint16_t status, uint8_t kind, uint16_t length) {
  a->valid = 0;
  a->status = status;
  a->kind = kind;
  a->length = status ? 0 : length;
}
static void set_b(NC_SAFETY_BLOCK_B* b, uint16_t status, uint8_t kind, uint16_t length) {
  b->valid = 0;
  b->status = status;
  b->kind = kind;
  b->length = status ? 0 : length;
}

/* Clearing the whole field first leaves no rest of a longer earlier name behind the new one. */
static void keep_name(NC_MOD* mod, unsigned ch, const char* name) {
  uint8_t* f = nc_safety_name(mod, ch);
  memset(f, 0, NC_SAFETY_NAME_SIZE);
  snprintf((char*)f, NC_SAFETY_NAME_SIZE, "%s", name);
}

/* The shared point: AegisOUT 4 bytes a channel; AegisIN 10 (kind 2) or 12 (kind 3). The
 * AegisOUT part takes the frame kind of the AegisIN part (2 when that one failed). */
static void shared(NC_MOD* mod, const Point* out, const Point* in) {
  uint16_t in_status = in->status, in_share = 0;
  uint8_t in_kind = 2;
  char in_letter = 'I';
  if (!in_status) {
    /* The payload has to divide evenly: 20 gives two shares of 10, 24 two shares of 12. A payload
       of 60 fits both and counts as shares of 10, because that is tested first. */
    const uint32_t p = nc_safety_payload(in->length);
    if (in->direction != 1u) in_status = NC_SAFETY_DIRECTION, in_letter = '-';
    else if (p == 0) in_status = NC_SAFETY_NOT_MAPPED;
    else if (p % 10u == 0) in_share = 10;
    else if (p % 12u == 0) in_share = 12, in_kind = 3;
    else in_status = NC_ERR_SAFETY_PAYLOAD;
  }
  const unsigned in_channels = in_share ? nc_safety_payload(in->length) / in_share : 0;
  uint16_t out_status = out->status;
  unsigned out_channels = 0;
  char out_letter = out->direction == 2u ? 'R' : out->direction == 3u ? 'I' : '-';
  if (!out_status) {
    if (out_letter == '-') out_status = NC_SAFETY_DIRECTION;
    else out_channels = nc_safety_out_channels(out->length, &out_status);
  }
  /* Counts present channels only, so the shares are handed out without gaps: with channels 0 and 2
     present, channel 2 takes the second share. */
  unsigned i = 0;
  for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch) {
    if (!mod->channel[ch].present) continue;
    NC_SAFETY_MAP* m = nc_safety_map(mod, ch);
    m->out_kind = out_letter;
    m->in_kind = in_letter;
    /* The first share starts 4 bytes into the point. The second lies at +8 for AegisOUT and, with
       shares of 12, at +16 for AegisIN. */
    m->out_offset = (uint16_t)(out->offset + 4u + 4u * i);
    m->in_offset = (uint16_t)(in->offset + 4u + in_share * i);
    /* A status of the whole part goes to every present channel; otherwise channels beyond the
       number of shares are marked as not mapped. */
    set_a(nc_safety_a(mod, ch), out_status ? out_status : i < out_channels ? 0 : NC_SAFETY_NOT_MAPPED, in_kind, 4);
    set_b(nc_safety_b(mod, ch), in_status ? in_status : i < in_channels ? 0 : NC_SAFETY_NOT_MAPPED, in_kind, in_share);
    ++i;
  }
}

/* One point a channel: AegisOUT at most 4 bytes, AegisIN at most 12; exactly that many
 * give frame kind 3, fewer kind 0. */
static void per_channel(NC_MOD* mod, unsigned ch, const char* node) {
  char name[NC_SAFETY_NAME_SIZE];
  snprintf(name, sizeof name, "%.26s.SS%u", node, ch + 1u);
  keep_name(mod, ch, name);
  NC_SAFETY_MAP* m = nc_safety_map(mod, ch);
  const Point out = query(mod, name, "AegisOUT"), in = query(mod, name, "AegisIN");
  const uint32_t po = nc_safety_payload(out.length), pi = nc_safety_payload(in.length);
  m->out_kind = out.direction == 2u ? 'R' : out.direction == 3u ? 'I' : '-';
  m->in_kind = in.direction == 1u ? 'I' : '-';
  m->out_offset = (uint16_t)(out.offset + 4u);
  m->in_offset = (uint16_t)(in.offset + 4u);
  uint16_t so = out.status, si = in.status;
  /* The library's status comes first, then the direction, then the size: an AegisOUT payload of 3
     is accepted with kind 0, 4 with kind 3, and 5 gives the payload error. */
  if (!so) so = m->out_kind == '-' ? NC_SAFETY_DIRECTION : po == 0 ? NC_SAFETY_NOT_MAPPED : po > 4u ? NC_ERR_SAFETY_PAYLOAD : 0;
  if (!si) si = m->in_kind == '-' ? NC_SAFETY_DIRECTION : pi == 0 ? NC_SAFETY_NOT_MAPPED : pi > 12u ? NC_ERR_SAFETY_PAYLOAD : 0;
  set_a(nc_safety_a(mod, ch), so, po == 4u ? 3 : 0, (uint16_t)po);
  set_b(nc_safety_b(mod, ch), si, pi == 12u ? 3 : 0, (uint16_t)pi);
}

unsigned nc_net_Init_WFR_PDO_Mapping(MC_NC_LIST* list, NC_MOD* mod, ErrorRecord* err) {
  (void)err;
  if (mod->node_kind != 0 || !mod->if_functions || (list->ctrl_bits & NC_CTRL_NO_PDO_MAP)) return 0;
  char node[40], name[NC_SAFETY_NAME_SIZE];
  nc_net_node_name(list, mod, node, sizeof node);
  /* Channels that the process data mapping has just switched off are marked here too. */
  for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch) {
    if (mod->channel[ch].present) continue;
    set_a(nc_safety_a(mod, ch), NC_SAFETY_NO_CHANNEL, 0, 0);
    set_b(nc_safety_b(mod, ch), NC_SAFETY_NO_CHANNEL, 0, 0);
  }
  /* 22 characters of the node's name, the 13 of the suffix and the terminator fill the 36 bytes
     exactly. */
  snprintf(name, sizeof name, "%.22s.AegisMOTION1", node);
  const Point out = query(mod, name, "AegisOUT"), in = query(mod, name, "AegisIN");
  if (out.status == 0 || in.status == 0) {
    shared(mod, &out, &in);
    nc_net_list(list)->safety_data = 1;
    for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch)
      if (mod->channel[ch].present) keep_name(mod, ch, name);
    return 0;
  }
  for (unsigned ch = 0; ch < NC_AXIS_CHANNELS; ++ch)
    if (mod->channel[ch].present) per_channel(mod, ch, node);
  return 0;
}
