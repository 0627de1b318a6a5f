/* The cam automat's compensation changes (see hxr_camaut_comp.h). A compensation's slave
 * values are relative to the slave offset at its start and in slave units; its master
 * coordinate runs from the point of change. The seven-section and three-section modes
 * build the compensation cam once at the change; the online matching steps the slave's
 * speed per cycle towards the new cam's and describes the motion so far as a two-section
 * cam, so that a later change can start from it. Errors of the limits are reported once
 * per start and never stop the automat; a compensation that cannot be computed at all (no
 * finite curve, lengths beyond the position counter) is never run: its change reports the
 * limit error and the cycle ends the coupling with the set position held. */
#include "hxr_camaut_comp.h"
#include "hxr_pair.h"
#include <float.h>
#include <math.h>
#include <stddef.h>

#define EPS (1.0f / 8388608.0f)
#define ONL_LEN ((double)2147483647 + (double)FLT_MAX)

static const CamAutIn no_in;
static const CamAutIn* inputs(const CamAutomat* a) { return a->in ? a->in : &no_in; }

void camaut_write_error_once(CamAutomat* a, uint16_t err, uint16_t bit) {
  if (!(a->report & bit)) return;
  if (!(a->status & 2u) && !(a->msg_mode & 1u)) return;
  a->report &= (uint16_t)~bit;
  if (a->err) a->err(a, err, (uint32_t)a->act);
}

static int is_line(const CamProfileData* cam) { return cam == &one_mod || cam == &zero_mod; }

double camaut_cam_val(const CamAutomat* a, const CamProfileData* cam, double u) {
  if (is_line(cam)) return (u < 0.0 && !(a->fmode & CAM_FMODE_NEG)) ? 0.0 : u;
  return poly_function(a->fmode, u, cam);
}

float camaut_cam_slope(const CamAutomat* a, const CamProfileData* cam, double u) {
  if (is_line(cam)) return 1.0f;
  float k;
  (void)diff_poly_func(a->fmode, (float)u, cam, &k);
  return k;
}

static const CamProfileData* comp_cam(const CamAutomat* a) { return (const CamProfileData*)(const void*)&a->comp; }
static CamPos add_d(CamPos p, double d) { return camaut_pos_norm(p.i, (double)p.f + d); }
static double val(CamPos p) { return (double)p.i + (double)p.f; }

CamPos camaut_entry_master(const CamAutomat* a, uint32_t e) {
  const CamPos* p = e == 0 ? a->master_src : a->msrc[e - 1];
  return camaut_pos_add(p ? *p : (CamPos){0, 0.0f}, inputs(a)->add_ma);
}

int camaut_switch_master(CamAutomat* a, CamAutCtx* c) {
  const uint8_t e = a->st[a->act].ma_entry;
  if (e == a->ma_use || e > 3) return 0;
  const double t_old = camaut_pos_diff(a->master, a->prev_master);
  const CamPos nm = camaut_entry_master(a, e);
  const double t_new = camaut_pos_diff(nm, a->mlast[e]);
  c->ma_v1_ta = t_old, c->ma_v2_ta = t_new;
  a->ma_off = camaut_switch_offset(a->master, a->ma_off, nm, t_old, t_new);
  a->master = nm;
  a->prev_master = a->mlast[e];
  a->ma_use = e;
  return 1;
}

CamPos camaut_event_pos(const CamAutomat* a, const CamAutCtx* c) {
  CamAutLatchIn in;
  in.type = c->o_st.type;
  in.and_mask = a->st[c->o_st.index].ev.and_mask;
  in.latch1 = a->ma_latch[0], in.latch2 = a->ma_latch[1];
  in.base = a->base;
  for (uint32_t i = 0; i < 4; ++i) in.rel_pos[i] = a->mpos[i + 1].pos;
  in.s0_master_in_use = a->st[0].ma_entry == a->ma_use;
  in.master = a->master;
  return get_ma_latchpos(&in);
}

/* Value and slope (slave per master, factors included) of the old segment at x. */
static void old_curve(const CamAutomat* a, const CamAutCtx* c, double x, double* l, float* k) {
  if (c->o_st.kind == 1) {
    *l = poly_function_cam(CAM_FMODE_NEG, x, comp_cam(a));
    (void)diff_poly_modp(CAM_FMODE_NEG, (float)x, comp_cam(a), k);
    return;
  }
  const double u = x * (double)c->o_st.inv_k1;
  *l = (double)c->o_st.y_k2_f * camaut_cam_val(a, c->o_st.cam, u);
  *k = c->o_st.y_k2_f * c->o_st.inv_k1 * camaut_cam_slope(a, c->o_st.cam, u);
}

/* End variant: the compensation starts at the end of the old cam. */
static void pre_end(CamAutomat* a, CamAutCtx* c) {
  a->ma_off = add_d(a->ma_off, c->o_st.ma_len);
  a->sl_off = camaut_pos_add(a->sl_off, c->o_st.sl_len);
  const CamProfileData* cam = c->o_st.cam;
  const float k = is_line(cam) ? 1.0f : diff_polynom_xe(cam->n, cam->p);
  c->comp_k_1 = c->o_st.y_k2_f * c->o_st.inv_k1 * k;
}

/* Within variant counted from the old cam's end: dist and yprep as the mode prepared
 * them; X and Y out. */
static void pre_within(CamAutomat* a, CamAutCtx* c, double dist, double yprep, double* X, double* Y) {
  double L = c->o_st.seg_len, x = a->x;
  if (c->o_st.index == 0) a->ma_off = camaut_event_pos(a, c), L = 0.0, x = 0.0;
  double l;
  old_curve(a, c, x, &l, &c->comp_k_1);
  if (c->o_st.kind == 1) dist += c->o_st.ma_len, yprep += val(c->o_st.sl_len);
  *X = dist + (L - x);
  *Y = yprep - l;
  a->ma_off = add_d(a->ma_off, x);
  a->sl_off = add_d(a->sl_off, l);
}

/* Within variant counted from the event. */
static void pre_event(CamAutomat* a, CamAutCtx* c) {
  const CamPos e = camaut_event_pos(a, c);
  const double x = c->o_st.index == 0 ? 0.0 : camaut_pos_diff(e, a->ma_off);
  double l;
  old_curve(a, c, x, &l, &c->comp_k_1);
  a->ma_off = e;
  a->sl_off = add_d(a->sl_off, l);
}

/* The lead-in into the new cam and the new cam's slope where it is entered; with add the
 * compensation ends at the cam's lead-in point. */
static void leadin(CamAutomat* a, CamAutCtx* c, double* X, double* Y, int add) {
  const CamAutState* st = &a->st[a->act];
  double f = 0.0;
  if (st->lead_in > 0) f = (double)st->lead_in < a->st_ma_len ? (double)st->lead_in : a->st_ma_len;
  if (f < 0.0) f = 0.0;
  const double u = f / (double)a->k1;
  a->li_ma = hxr_sat_i32(f);
  a->li_sl = (float)((double)c->y_k2_f * camaut_cam_val(a, a->cam, u));
  c->comp_k_n = a->inv_k1 * c->y_k2_f * camaut_cam_slope(a, a->cam, u);
  if (add && X && Y) *X += f, *Y += (double)a->li_sl;
}

/* select_ma_v: the master speeds at the start and the end of the compensation, after
 * the master switch when the new state has another master. */
static void select_ma_v(CamAutomat* a, CamAutCtx* c, CompGearPar* p) {
  const float t = inputs(a)->t > 0.0f ? inputs(a)->t : 1.0f;
  float vm, vm1;
  if (camaut_switch_master(a, c)) {
    vm1 = (float)c->ma_v1_ta / t, vm = (float)c->ma_v2_ta / t;
    if (vm1 < 0.1f) vm1 = 0.1f;
    if (vm < 0.1f) vm = 0.1f;
  } else if (a->ma_use != 0) {
    vm = vm1 = (float)camaut_pos_diff(a->master, a->prev_master) / t;
    if (vm < 0.1f) vm = vm1 = 0.1f;
  } else {
    vm = vm1 = a->act_tab->vm;
  }
  p->vm = vm;
  p->vs = vm1 * c->comp_k_1;
  p->ve = c->comp_k_n * vm;
}

static void limit_error(CamAutomat* a) { camaut_write_error_once(a, a->lim_err ? a->lim_err : 5101, CAMAUT_REP_LIMIT); }

/* A compensation cam is usable when every section's end and coefficient is a finite
 * number and its lengths fit the 32-bit position counter. */
static int comp_usable(const CamPoly* p, unsigned n, double X, double Y) {
  const double lim = 2147483647.0;
  if (!(fabs(X) <= lim && fabs(Y) <= lim)) return 0;
  for (unsigned i = 0; i < n; ++i) {
    if (!isfinite(p[i].xe)) return 0;
    for (unsigned k = 0; k < sizeof p[i].a / sizeof p[i].a[0]; ++k)
      if (!isfinite(p[i].a[k])) return 0;
  }
  return 1;
}

/* A compensation that cannot be computed (distances or speeds that are no numbers or do
 * not fit, a curve that overflows) is never run: the limit error is reported and the
 * cycle ends the coupling with the set position held. */
static void comp_failed(CamAutomat* a, CamAutCtx* c) {
  limit_error(a);
  c->comp_failed = 1;
}

/* calc_compgear: the seven-section compensation over X and Y. */
static void calc_compgear(CamAutomat* a, CamAutCtx* c, double X, double Y) {
  CompGearPar* p = &a->st[a->act].comp;
  if (!isfinite(X) || !isfinite(Y)) {
    comp_failed(a, c);
    return;
  }
  if (X < (double)p->x_min) camaut_write_error_once(a, 37108, CAMAUT_REP_37108), X = (double)p->x_min;
  if (Y < (double)p->y_min) camaut_write_error_once(a, 37102, CAMAUT_REP_37102), Y = (double)p->y_min;
  else if (Y > (double)p->y_max) camaut_write_error_once(a, 37101, CAMAUT_REP_37101), Y = (double)p->y_max;
  p->X = (float)X, p->Y = (float)Y;
  select_ma_v(a, c, p);
  const int lim = init_compgear(p, a->comp.p);
  if (lim == COMP_GEAR_NONE || !comp_usable(a->comp.p, COMP_SECTIONS, X, Y)) {
    comp_failed(a, c);
    return;
  }
  if (lim) limit_error(a);
  a->comp.n = COMP_SECTIONS;
  a->comp.master_period = hxr_sat_i32(X), a->comp.slave_period = hxr_sat_i32(Y);
  a->kind = 1, a->fn = CAMAUT_FN_COMP;
  a->seg_len = X;
  a->seg_sl_len = camaut_pos_norm(0, Y);
}

/* The three-section speed change of type t (modes 36 to 38). */
static void v_comp(CamAutomat* a, CamAutCtx* c, int t, double X, double Y) {
  CompGearPar* p = &a->st[a->act].comp;
  if (!isfinite(X) || !isfinite(Y)) {
    comp_failed(a, c);
    return;
  }
  p->X = (float)X, p->Y = (float)Y;
  select_ma_v(a, c, p);
  const int lim = init_compgear_v(t, p, a->comp.p);
  const float xe = a->comp.p[2].xe;
  double y = (double)a->comp.p[3].a[0];
  if (lim == COMP_GEAR_NONE || !comp_usable(a->comp.p, 4, (double)xe, y)) {
    comp_failed(a, c);
    return;
  }
  if (lim) limit_error(a);
  a->comp.n = 3;
  a->comp.p[3].a[0] = 0.0f;
  if (t == 3) y = floor(y + 0.5);
  if ((double)xe < (double)p->x_min) camaut_write_error_once(a, 37108, CAMAUT_REP_37108);
  if (y < (double)p->y_min) camaut_write_error_once(a, 37102, CAMAUT_REP_37102);
  else if (y > (double)p->y_max) camaut_write_error_once(a, 37101, CAMAUT_REP_37101);
  a->comp.master_period = hxr_sat_i32(xe), a->comp.slave_period = hxr_sat_i32(y);
  a->kind = 1, a->fn = CAMAUT_FN_COMP;
  a->seg_len = (double)xe;
  a->seg_sl_len = camaut_pos_norm(0, y);
}

/* The online matching's limits and segment. */
static void onl_init(CamAutomat* a, float s, float acc, float g, int8_t prev) {
  const CompGearPar* p = &a->st[a->act].comp;
  const float t = inputs(a)->t;
  a->onl_s = s, a->onl_a = acc, a->onl_g = g, a->onl_prev = prev, a->onl_first = 0;
  a->onl_amax = t * t * p->a1;
  a->onl_j = p->tj < t ? a->onl_amax : t * a->onl_amax / p->tj;
  a->kind = 1, a->fn = CAMAUT_FN_ONL_V;
  a->seg_len = ONL_LEN;
  a->seg_sl_len = (CamPos){0, 0.0f};
  a->sl_pos = a->sl_off;
  a->comp.n = 2;
  a->comp.p[0] = (CamPoly){{0}, EPS, 0};
  a->comp.p[1] = (CamPoly){{0}, FLT_MAX, 0};
}

void camaut_comp_change(CamAutomat* a, CamAutCtx* c) {
  const uint8_t mode = a->st[a->act].chg;
  const int end = (a->bits & CAMAUT_EV_CAM_END) != 0;
  const double dM = (double)a->d_m, dS = (double)a->d_s;
  const double Lo = c->o_st.ma_len, Ln = a->st_ma_len;
  const double So = val(c->o_st.sl_len), Sn = val(a->st_sl_len);
  const double Ycur = val(c->o_st.seg_sl_len);
  double X = dM, Y = dS;
  switch (mode) {
    case 30:
    case 31:
    case 33: {
      double xm = dM, ys = dS;
      if (mode == 31) xm = dM - floor((Lo + Ln) / 2.0), ys = dS - (So + Sn) / 2.0;
      if (end) {
        pre_end(a, c);
        X = xm, Y = mode == 33 ? dS - val(a->sl_off) : ys;
      } else {
        pre_within(a, c, xm, mode == 33 ? dS - val(a->sl_off) : Ycur + ys, &X, &Y);
      }
      leadin(a, c, &X, &Y, 1);
      calc_compgear(a, c, X, Y);
      break;
    }
    case 32: {
      CamPos latch;
      if (end) {
        pre_end(a, c);
        latch = c->o_st.type >= 11 && c->o_st.type <= 14 ? a->ev_master[c->o_st.type - 11] : camaut_event_pos(a, c);
        X = camaut_pos_diff(latch, a->ma_off) + dM - floor(Ln / 2.0);
      } else {
        latch = camaut_event_pos(a, c);
        double l;
        old_curve(a, c, a->x, &l, &c->comp_k_1);
        a->ma_off = a->master;
        a->sl_off = add_d(a->sl_off, l);
        X = dM + camaut_pos_diff(latch, a->master) - floor(Ln / 2.0);
      }
      Y = dS - (So + Sn) / 2.0;
      leadin(a, c, &X, &Y, 1);
      calc_compgear(a, c, X, Y);
      break;
    }
    case 34: {
      const uint8_t t = c->o_st.type;
      const uint32_t am = a->st[c->o_st.index].ev.and_mask;
      double latch = (double)inputs(a)->sl_latch;
      if (t == 7) latch = (double)a->sl_latch[0];
      else if (t == 8) latch = (double)a->sl_latch[1];
      else if (t == 10 && am == (CAMAUT_EV_TRIG1 | CAMAUT_EV_TRIG2)) latch = ((double)a->sl_latch[0] + (double)a->sl_latch[1]) / 2.0;
      const double xm = dM - floor((Ln + Lo) / 2.0);
      if (end) {
        pre_end(a, c);
        X = xm;
        Y = latch + dS - val(a->sl_off) - val(a->add_sl_start) - Sn / 2.0;
      } else {
        const CamPos off0 = a->sl_off;
        pre_within(a, c, xm, latch + dS - val(off0) - val(a->add_sl_start) - Sn / 2.0, &X, &Y);
      }
      leadin(a, c, &X, &Y, 1);
      calc_compgear(a, c, X, Y);
      break;
    }
    case 35:
      if (end) pre_end(a, c);
      else pre_event(a, c);
      leadin(a, c, &X, &Y, 0);
      calc_compgear(a, c, dM, dS);
      break;
    case 36:
    case 37:
    case 38:
      if (end) pre_end(a, c);
      else pre_event(a, c);
      leadin(a, c, NULL, NULL, 0);
      v_comp(a, c, mode - 35, dM, dS);
      break;
    case CAMAUT_CHG_ONL_V: {
      if (end) pre_end(a, c);
      else pre_event(a, c);
      leadin(a, c, NULL, NULL, 0);
      float m1 = (float)camaut_pos_diff(a->master, a->prev_master), m2 = m1;
      if (camaut_switch_master(a, c)) m1 = (float)c->ma_v1_ta, m2 = (float)c->ma_v2_ta;
      a->comp_kn = c->comp_k_n;
      onl_init(a, c->comp_k_1 * m1, 0.0f, c->comp_k_n * m2, 1);
      a->onl_first = 1, a->onl_k1 = c->comp_k_1;
      break;
    }
    case CAMAUT_CHG_MASL_ABS:
    default: {
      /* the compensation ends at the absolute master and slave positions */
      if (end) {
        pre_end(a, c);
      } else {
        double x0, y0;
        pre_within(a, c, 0.0, 0.0, &x0, &y0);
      }
      X = dM - val(a->ma_off), Y = dS - val(a->sl_off);
      leadin(a, c, &X, &Y, 1);
      calc_compgear(a, c, X, Y);
      break;
    }
  }
}

int camaut_comp_start(CamAutomat* a, CamAutCtx* c) {
  const uint8_t mode = a->st[a->act].chg;
  if (mode != CAMAUT_CHG_ONL_V && mode != CAMAUT_CHG_MASL_ABS) return 1;
  const CamAutIn* in = inputs(a);
  leadin(a, c, NULL, NULL, 0);
  a->comp_kn = c->comp_k_n;
  a->ma_off = a->master;
  if (mode == CAMAUT_CHG_ONL_V) {
    onl_init(a, in->out_v, in->out_a, 0.0f, 0);
    return 0;
  }
  onl_init(a, in->out_v, 0.0f, 0.0f, 0);
  const float tv = in->t * a->act_tab->vm;
  a->comp.n = 1;
  a->comp.p[0] = (CamPoly){{0.0f, tv > EPS ? in->out_v / tv : 0.0f}, FLT_MAX, 0};
  a->fn = CAMAUT_FN_ONL_MASL;
  return 0;
}

/* cyc_onl_v_function: one step of the online speed matching. */
static void onl_v_step(CamAutomat* a) {
  const double travel = camaut_pos_diff(a->master, a->prev_master);
  const float g = (float)travel * a->comp_kn;
  float s = a->onl_s;
  int done = 0;
  if (a->onl_first) {
    /* the change's cycle: the old curve's value at the point of change is the slave's
     * position there; its slope carries it to the master's position now */
    a->onl_first = 0;
    a->sl_pos = add_d(a->sl_off, (double)a->onl_k1 * camaut_pos_diff(a->master, a->ma_off));
    a->onl_g = g, a->onl_prev = 1;
    const double sl0 = camaut_pos_diff(a->sl_pos, a->sl_off);
    a->seg_sl_len = camaut_pos_norm(0, sl0);
    a->comp.p[1] = (CamPoly){{(float)sl0, a->onl_k1}, FLT_MAX, 0};
    return;
  }
  if (a->started) {
    s += a->onl_a;
  } else if (fabsf(g - s) < a->onl_j) {
    s = g;
    done = 1;
  } else {
    const float d = g - s, ad = fabsf(d), j = a->onl_j, amax = a->onl_amax;
    const float k = floorf(sqrtf(2.0f * ad / j + 0.25f) - 0.5f);
    float want = (a->onl_prev ? g - a->onl_g : 0.0f) + (d < 0.0f ? -1.0f : 1.0f) * (ad / (k + 1.0f) + k * j / 2.0f);
    if (want > amax) want = amax;
    if (want < -amax) want = -amax;
    float da = want - a->onl_a;
    if (da > j) da = j;
    if (da < -j) da = -j;
    a->onl_a += da;
    s += a->onl_a;
  }
  a->onl_s = s, a->onl_g = g, a->onl_prev = 1;
  a->sl_pos = add_d(a->sl_pos, (double)s);
  const double sl = camaut_pos_diff(a->sl_pos, a->sl_off);
  a->seg_sl_len = camaut_pos_norm(0, sl);
  if (done) a->seg_len = camaut_pos_diff(a->master, a->ma_off);
  /* the motion so far as a cam, for a change out of the matching */
  const double x = camaut_pos_diff(a->master, a->ma_off);
  const double m = fabs(travel) < (double)EPS ? (double)EPS : travel;
  a->comp.p[0] = fabs(x) < (double)EPS ? (CamPoly){{0}, EPS, 0} : (CamPoly){{0.0f, (float)(sl / x)}, (float)x, 0};
  a->comp.p[1] = (CamPoly){{(float)sl, (float)((double)s / m)}, FLT_MAX, 0};
}

CamPos camaut_comp_cycle(CamAutomat* a, CamAutCtx* c) {
  switch (a->fn) {
    case CAMAUT_FN_ONL_V:
      onl_v_step(a);
      return a->sl_pos;
    case CAMAUT_FN_ONL_MASL: {
      if (a->started) {
        a->sl_pos = add_d(a->sl_pos, (double)a->onl_s);
        return a->sl_pos;
      }
      const double travel = camaut_pos_diff(a->master, a->prev_master);
      const double X = (double)a->d_m - val(a->master), Y = (double)a->d_s - val(a->sl_pos);
      a->ma_off = a->master;
      a->sl_off = a->sl_pos;
      c->comp_k_1 = (float)((double)a->onl_s / (fabs(travel) < (double)EPS ? (double)EPS : travel));
      c->comp_k_n = a->comp_kn;
      calc_compgear(a, c, X, Y);
      a->x = 0.0;
      break;
    }
    default:
      break;
  }
  return camaut_pos_norm(a->sl_off.i, (double)a->sl_off.f + poly_function_cam(CAM_FMODE_NEG, a->x, comp_cam(a)));
}
