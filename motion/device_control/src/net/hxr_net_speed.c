/* The network drive's speed-controller ParIDs (see hxr_net_speed.h): two handlers that
 * stand in the instance's table in place of the library's, and the front-group function
 * of the axis's cycle that takes the actual speed in motor revolutions. */
#include "hxr_net_speed.h"
#include "hxr_cycsys.h"
#include "hxr_msg.h"
#include "hxr_pctrl.h"
#include "hxr_resp.h"
#include "hxr_sgen.h"

#define FILTER_OFF 0u
#define FILTER_VELOCITY 8u
#define SOURCE_SET_POSITION 113u
#define SOURCE_ENCODER1 91u

static void filter_type(HxrInst* h, const HxrValue* v) {
  const uint16_t t = (uint16_t)v->slot[0];
  if (t != FILTER_OFF && t != FILTER_VELOCITY) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  *(uint16_t*)hxr_par_var(h, hxr_par_rec(h, 1032u)) = t;
}

static void position_source(HxrInst* h, const HxrValue* v) {
  const uint16_t id = (uint16_t)v->slot[0];
  if (check_wr_move_active(h)) return;
  if (id != SOURCE_SET_POSITION && id != SOURCE_ENCODER1) return pmod_write_error_resp(h, HXR_ERR_RANGE, NULL);
  hxr_pctrl_source(h->glax, id);
  h->glax->pv.p230 = id;
}

void hxr_net_speed_enter(HxrInst* h) {
  hxr_par_rec(h, 1032u)->handler = filter_type;
  hxr_par_rec(h, 230u)->handler = position_source;
}

static void take_actual_speed(HxrInst* h, AxisData* ax, void* obj) {
  (void)h;
  HxrNetSpeed* s = (HxrNetSpeed*)obj;
  const float units = (float)ax->pv.p673, revs = (float)ax->pv.p674;
  s->actual_speed = units > 0.0f && revs > 0.0f ? ax->pv.p92 * revs / units : ax->pv.p92;
}

void hxr_net_speed_start(AxisData* ax, HxrNetSpeed* s) { enter_cycsysfct_front(ax, &s->el, take_actual_speed, s); }
