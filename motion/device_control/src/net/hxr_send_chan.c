/* The send channels (see hxr_send_chan.h). */
#include "hxr_send_chan.h"
#include "hxr_fifo.h"
#include "hxr_idptr.h"
#include "hxr_msg.h"
#include <string.h>

/* Publishes positions of an axis in its cyclic response record, where receive channels of other
   axes read them. A ParID write resolves the position source once into pointers kept in the
   channel; the cycle function then only reads through them. The ParID shown to the outside and the
   channel's own copy change together, and 0 in both means off. */
static uint16_t* parid_of(AxisData* ax, unsigned c) {
  switch (c) {
    case 0: return &ax->pv.p484;
    case 1: return &ax->pv.p485;
    default: return &ax->pv.p494;
  }
}

/* Leaves `error` alone, so each caller decides whether the channel went off cleanly or on a fault. */
static void channel_off(AxisData* ax, unsigned c) {
  HxrSendChan* s = &ax->send[c];
  s->par_id = 0;
  s->i = &dummy_zero;
  s->i_width = HXR_SRC_32;
  s->f = &dummy_r4_zero;
  s->err = &dummy_zero;
  *parid_of(ax, c) = 0;
}

void hxr_send_channels_defaults(AxisData* ax) {
  for (unsigned c = 0; c < HXR_SEND_CHANNELS; ++c) {
    channel_off(ax, c);
    ax->send[c].error = 0;
  }
}

static void configure(HxrInst* h, unsigned c, const HxrValue* v) {
  AxisData* ax = h->glax;
  const uint16_t id = (uint16_t)v->slot[0];
  if (!id) {
    channel_off(ax, c);
    ax->send[c].error = 0;
    return;
  }
  HxrPosSrc p;
  /* A refused ParID returns before anything is stored, so the channel keeps sending its previous
     source. */
  if (get_ax_pos_ptr_loc(h, &p, id, 1)) return;
  HxrSendChan* s = &ax->send[c];
  s->par_id = id;
  s->i = p.i.p;
  s->i_width = p.i.width;
  s->f = p.f;
  s->err = p.err;
  s->error = 0;
  *parid_of(ax, c) = id;
}
void pmod_wr_ma1_cyclic_send(HxrInst* h, const HxrValue* v) { configure(h, 0, v); }
void pmod_wr_ma2_cyclic_send(HxrInst* h, const HxrValue* v) { configure(h, 1, v); }
void pmod_wr_ma3_cyclic_send(HxrInst* h, const HxrValue* v) { configure(h, 2, v); }

void hxr_send_channels(HxrInst* h, AxisData* ax, HxrCycParRecord* resp) {
  for (unsigned c = 0; c < HXR_SEND_CHANNELS; ++c) {
    HxrSendChan* s = &ax->send[c];
    if (!s->par_id) continue;
    /* Tested before the copy: on an encoder error the record keeps the last position sent. */
    if (*s->err) {
      const uint32_t info = c + 1u; /* the channel number, 1 to 3 */
      pmod_write_error_fifo(h, HXR_ERR_MASTER_ENCODER, &info);
      channel_off(ax, c);
      /* Stays 1 until the channel's ParID is next written successfully or the defaults are set;
         receivers copy it as their master error. */
      s->error = 1;
      continue;
    }
    const HxrSrc i = {s->i, s->i_width};
    const int32_t pos = hxr_src_i32(&i);
    memcpy(&resp->send[c][0], &pos, 4);
    memcpy(&resp->send[c][1], s->f, 4);
  }
}
