/* The master position generator block (see hxr_fb_mpgen.h): parameter handlers that
 * check a value and start moves, and one thin cyclic function per kind of mode over the
 * profiles of hxr_fb_mpmath.c. */
#include "hxr_fb_mpgen.h"
#include "hxr_cycsys.h"
#include "hxr_fb_math.h"
#include "hxr_resp.h"
#include "hxr_fb_tmath.h"
#include <string.h>

#define R4_MAX 3.4028235e38f
#define R4_EPS 1.1920929e-7f
#define I4_RANGE_MAX 2147483646

/* The whole parts are subtracted as unsigned numbers, so the distance stays right when a position
   wraps past the int32 limit: from 2147483647 to -2147483648 is +1. */
static float diff(int32_t ai, float af, int32_t bi, float bf) {
  return (float)(int32_t)((uint32_t)ai - (uint32_t)bi) + (af - bf);
}
static float absf(float x) { return x < 0.0f ? -x : x; }
/* Infinity or NaN minus itself is NaN, which never equals zero, so both give 0 here. */
static int finite_f(float x) { return x - x == 0.0f; }

/* Keeps the three output slots in step: whole part, fraction and their sum as one float. The sum
   loses the fraction at large positions, so out_i and out_f read back the pair instead. */
static void out_set(FbMpgenBlock* b, int32_t i, float f) {
  b->slot[2] = (uint32_t)i;
  b->slot[3] = fb_r4_bits(f);
  b->slot[4] = fb_r4_bits((float)i + f);
}
static int32_t out_i(const FbMpgenBlock* b) { return (int32_t)b->slot[2]; }
static float out_f(const FbMpgenBlock* b) { return fb_as_r4(b->slot[3]); }
/* the output at the profile value y: the move's start position plus y */
static void out_at(FbMpgenBlock* b, float y) {
  /* With a start of 100 + 0.75 and y = 2.5, s is 3.25, so the output becomes 103 + 0.25. Only the
     small part goes through float arithmetic; the whole start position is added as an integer. */
  const float s = b->start_f + y;
  const int32_t whole = fb_trunc_i32(s);
  out_set(b, (int32_t)((uint32_t)b->start_i + (uint32_t)whole), s - (float)whole);
}
static void start_here(FbMpgenBlock* b) {
  b->start_i = out_i(b);
  b->start_f = out_f(b);
}
static float master_from_start(const FbMpgenBlock* b) {
  return diff(hxr_src_i32(&b->master.i), *b->master.f, b->m0_i, b->m0_f);
}
static int32_t target_now(FbMpgenBlock* b) {
  const int32_t p = hxr_src_i32(&b->target);
  /* The value read is copied to slot 1, so the target parameter shows what a bound source
     delivers. With the default source this rewrites the slot with its own value. */
  b->slot[1] = (uint32_t)p;
  return p;
}

/* ---------------- modes 1 to 3 ---------------- */
static void start_move(HxrInst* h, FbMpgenBlock* b, int32_t p) {
  /* The distance counts from the output including its fraction: from 10 + 0.25 to 20 the profile
     covers 9.75. */
  const float d = diff(p, 0.0f, out_i(b), out_f(b));
  const float v = fb_as_r4(b->slot[8]), a = fb_as_r4(b->slot[9]);
  if (b->slot[0] == 3u) {
    uint8_t errors = (uint8_t)b->slot[14];
    /* Dividing the master distance by Vm turns it into profile time, the scale that move_cyc uses
       for tau: 2000 at a Vm of 1000 plans a time of 2. */
    fb_prof7_plan(&b->p7, d, (float)(int32_t)b->slot[10] * b->inv_vm, v, a, &errors);
    b->slot[14] = errors;
  } else {
    fb_prof3_plan(&b->p3, d, v, a);
  }
  (void)h;
  /* Output, cycle count and master position are captured together, because tau counts from here
     and out_at adds the profile value to this start. */
  start_here(b);
  b->move_target = p;
  b->cycles = 0;
  b->m0_i = hxr_src_i32(&b->master.i);
  b->m0_f = *b->master.f;
  b->slot[5] = MPGEN_MOVING;
}
static void move_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)ax;
  FbMpgenBlock* b = (FbMpgenBlock*)arg;
  /* The target is read only between moves, so a new one does not bend a running profile. A pending
     write starts a move even if the whole parts agree, which removes a remaining fraction. */
  if (b->slot[5] != MPGEN_MOVING) {
    const int32_t p = target_now(b);
    if (p == out_i(b) && !b->pending) return;
    b->pending = 0;
    start_move(h, b, p);
  }
  const uint32_t mode = b->slot[0];
  /* a master that is no finite number moves nothing: the output holds and goes on from
   * the profile once the master is a number again */
  if (mode != 1u && !finite_f(master_from_start(b))) return;
  /* Mode 1 counts cycles, so its first evaluation is already one cycle time into the profile.
     Modes 2 and 3 use the master's travel without its sign: either direction advances the move,
     and a master that turns back runs it backwards. */
  const float tau = mode == 1u ? (float)++b->cycles * h->tc_cycle_time : absf(master_from_start(b)) * b->inv_vm;
  const float total = mode == 3u ? b->p7.total : b->p3.total;
  if (tau < total) return out_at(b, mode == 3u ? fb_prof7_eval(&b->p7, tau) : fb_prof3_eval(&b->p3, tau));
  /* The end is set to the exact integer target instead of the last profile value, so rounding does
     not accumulate over successive moves. */
  out_set(b, b->move_target, 0.0f);
  start_here(b);
  /* A target that changed during the move is picked up here, and its move is planned from the
     position just reached. The state then stays at moving without an idle cycle between. */
  const int32_t p = target_now(b);
  b->pending = 0;
  if (p != b->move_target) start_move(h, b, p);
  else b->slot[5] = MPGEN_IDLE;
}

/* ---------------- mode 4 ---------------- */
static void start_ramp(HxrInst* h, FbMpgenBlock* b, float v) {
  if (!finite_f(v)) return; /* a speed that is no finite number keeps the running ramp */
  const float v_max = fb_as_r4(b->slot[8]), a = fb_as_r4(b->slot[9]);
  if (v > v_max) v = v_max;
  if (v < -v_max) v = -v_max;
  /* s is travel per cycle, so it is scaled to a speed first. With a cycle time of 0.001, v = 10, a
     = 100 and s = 0, dv is 10, the ramp lasts 0.1 and each cycle adds 0.0001; after 100 cycles s
     is 0.01. */
  const float dv = v - b->s * h->inv_tc_cycle_time;
  b->v_target = v;
  b->ramp_time = absf(dv) / a;
  b->step = (dv < 0.0f ? -a : a) * h->tc_cycle_time * h->tc_cycle_time;
  b->ramp_cycles = 0;
  b->slot[5] = MPGEN_MOVING;
}
static void speed_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)ax;
  FbMpgenBlock* b = (FbMpgenBlock*)arg;
  /* a source that is no finite number does not drive the output: the last speed holds */
  if (b->slot[13] && finite_f(*b->speed_src) && *b->speed_src != b->speed_seen) {
    b->speed_seen = *b->speed_src;
    start_ramp(h, b, b->speed_seen);
  }
  if (b->slot[5] == MPGEN_MOVING) {
    b->s += b->step;
    /* The last ramp cycle replaces the summed speed with the exact one. A ramp of zero length ends
       in its first cycle, which also discards the step just added. */
    if ((float)++b->ramp_cycles * h->tc_cycle_time >= b->ramp_time) {
      b->s = b->v_target * h->tc_cycle_time;
      b->slot[5] = b->v_target == 0.0f ? MPGEN_IDLE : MPGEN_AT_SPEED;
    }
  }
  int32_t i = out_i(b);
  float f = out_f(b);
  fb_pair_add(&i, &f, b->s);
  out_set(b, i, f);
}

/* ---------------- mode 5 ---------------- */
static float zone_e(const FbMpgenBlock* b) {
  return diff(hxr_src_i32(&b->master.i), *b->master.f, b->iv_start, 0.0f);
}
static void start_compensation(FbMpgenBlock* b, float e, int32_t p) {
  const float z1 = fb_as_r4(b->slot[17]), z2 = fb_as_r4(b->slot[18]);
  float left;
  if (e >= b->e_prev) {
    /* A master that came from below the zone is counted from the zone's edge, not from the sampled
       position: with a zone of 100 to 200, e_prev = 95 and e = 103, entry is 100 and left is 100.
       If the master was already inside, entry is e. */
    b->dir = 1;
    b->entry = b->e_prev < z1 ? z1 : e;
    left = z2 - b->entry;
  } else {
    b->dir = -1;
    b->entry = b->e_prev > z2 ? z2 : e;
    left = b->entry - z1;
  }
  if (left < 0.0f) left = 0.0f;
  const float fit = fb_mpgen_zone_fit(left * b->inv_vm, fb_as_r4(b->slot[8]), fb_as_r4(b->slot[9]));
  const float d = diff(p, 0.0f, out_i(b), out_f(b));
  /* A target too far for the remaining zone is cut to the distance that fits: d = -50 with fit =
     30 moves -30 now and leaves the rest for a later compensation. */
  b->partial = absf(d) > fit;
  b->comp_d = b->partial ? (d < 0.0f ? -fit : fit) : d;
  b->move_target = p;
  fb_prof3_plan(&b->p3, b->comp_d, fb_as_r4(b->slot[8]), fb_as_r4(b->slot[9]));
  start_here(b);
  b->slot[5] = MPGEN_MOVING;
}
static void zone_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbMpgenBlock* b = (FbMpgenBlock*)arg;
  const float z1 = fb_as_r4(b->slot[17]), z2 = fb_as_r4(b->slot[18]);
  const int32_t interval = (int32_t)b->slot[16];
  float e = zone_e(b);
  if (!finite_f(e)) return; /* a master that is no finite number: the output holds */
  if (b->slot[5] == MPGEN_MOVING) {
    const float tau = (float)b->dir * (e - b->entry) * b->inv_vm;
    /* The master has backed out past the entry point, so the output returns to its start and the
       whole compensation waits again. */
    if (tau < 0.0f) {
      out_at(b, 0.0f);
      b->slot[5] = MPGEN_PENDING;
    } else if (tau < b->p3.total) {
      out_at(b, fb_prof3_eval(&b->p3, tau));
    } else if (!b->partial) {
      out_set(b, b->move_target, 0.0f);
      start_here(b);
      b->slot[5] = MPGEN_IDLE;
    } else {
      /* The part reached becomes the new start. The pending state makes the next
         start_compensation plan the rest from there. */
      out_at(b, b->comp_d);
      start_here(b);
      b->slot[5] = MPGEN_PENDING;
    }
  }
  if (b->slot[5] != MPGEN_MOVING) {
    const int32_t p = target_now(b);
    /* The target is not read while a compensation runs. A changed one counts as done only if the
       output stands on it with no fraction. */
    if (p != b->last_read) {
      b->last_read = p;
      b->slot[5] = p == out_i(b) && out_f(b) == 0.0f ? MPGEN_IDLE : MPGEN_PENDING;
    }
  }
  if (!b->in_zone) {
    if (e >= z1 && e <= z2) {
      b->in_zone = 1;
    } else if (e < z2 - (float)interval) {
      b->iv_start = (int32_t)((uint32_t)b->iv_start - (uint32_t)interval);
      e += (float)interval;
      b->in_zone = 1;
    }
    if (!b->in_zone) {
      b->e_prev = e;
      return;
    }
  }
  if (e > z2) {  /* left forward: the next interval */
    b->in_zone = 0;
    b->iv_start = (int32_t)((uint32_t)b->iv_start + (uint32_t)interval);
    e -= (float)interval;
  } else if (e < z1) {
    b->in_zone = 0;
  } else if (b->slot[5] == MPGEN_PENDING) {
    start_compensation(b, e, b->last_read);
  }
  b->e_prev = e;
}
static void zone_start(FbMpgenBlock* b) {
  const int32_t s = (int32_t)b->slot[15], interval = (int32_t)b->slot[16];
  const int64_t x = (int64_t)hxr_src_i32(&b->master.i) - s;
  int64_t k = x / interval;
  /* C division rounds toward zero, so a master below the origin needs one interval less: with s =
     0, an interval of 1000 and the master at -250, k goes from 0 to -1 and the interval starts at
     -1000, giving e = 750. */
  if (x % interval < 0) --k;
  b->iv_start = (int32_t)(s + k * interval);
  const float z1 = fb_as_r4(b->slot[17]), z2 = fb_as_r4(b->slot[18]);
  float e = zone_e(b);
  b->in_zone = e >= z1 && e <= z2;
  if (!b->in_zone && e < z2 - (float)interval) {
    b->iv_start = (int32_t)((uint32_t)b->iv_start - (uint32_t)interval);
    e += (float)interval;
    b->in_zone = 1;
  }
  b->e_prev = e;
  /* Taking the present output as the target last read makes the first cycle treat a differing
     target as new. */
  b->last_read = out_i(b);
  b->slot[5] = MPGEN_IDLE;
}

/* ---------------- parameters ---------------- */
static void mpgen_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbMpgenBlock* b = (FbMpgenBlock*)r->inst;
  const uint32_t m = r->value;
  if (m > 5u) return fb_refuse(h, HXR_ERR_RANGE, m);
  /* Mode 0 is accepted in any state and is the way to stop a move; mode 4 can be left only through
     it. */
  if (m && (b->slot[5] == MPGEN_MOVING || b->slot[0] == 4u)) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  b->slot[0] = m;
  b->pending = 0;
  start_here(b);
  switch (m) {
    case 0:
      b->slot[5] = MPGEN_OFF;
      b->el.fn = dummy_fct;
      return;
    case 4:
      b->s = 0.0f;
      b->slot[5] = MPGEN_IDLE;
      b->speed_seen = *b->speed_src;
      b->el.fn = speed_cyc;
      /* A bound source takes precedence over the written speed. start_ramp overwrites the idle
         state set above, so that assignment has to come first. */
      if (b->slot[13]) start_ramp(h, b, b->speed_seen);
      else if (b->slot[12]) start_ramp(h, b, fb_as_r4(b->slot[12]));
      return;
    case 5:
      zone_start(b);
      b->el.fn = zone_cyc;
      return;
    default:
      if (m == 3u) b->slot[14] = 0;
      b->slot[5] = MPGEN_IDLE;
      b->el.fn = move_cyc;
      return;
  }
}
static void mpgen_wr_target(HxrInst* h, const FbWrRec* r) {
  FbMpgenBlock* b = (FbMpgenBlock*)r->inst;
  if (b->slot[0] == 4u) return fb_refuse(h, HXR_ERR_RANGE, r->value);
  b->slot[1] = r->value;
  /* With the block off, a written target presets the output directly, without a move. */
  if (!b->slot[0]) {
    out_set(b, (int32_t)r->value, 0.0f);
    start_here(b);
  } else if (b->slot[0] <= 3u) {
    b->pending = 1;
  }
}
static void mpgen_wr_master(HxrInst* h, const FbWrRec* r) {
  FbMpgenBlock* b = (FbMpgenBlock*)r->inst;
  /* The running move measures travel from a start position taken from the old master, so the
     source must not change under it. */
  if (b->slot[5] == MPGEN_MOVING) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  if (!get_ax_pos_ptr(h, &b->master, (uint16_t)r->value)) b->slot[6] = r->value;
}
static void mpgen_wr_target_src(HxrInst* h, const FbWrRec* r) {
  FbMpgenBlock* b = (FbMpgenBlock*)r->inst;
  if (b->slot[5] == MPGEN_MOVING) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  if (!r->value) {
    b->target = (HxrSrc){&b->slot[1], HXR_SRC_32};
    b->slot[11] = 0;
    return;
  }
  if (!get_i4_ptr_rd(h, &b->target, (uint16_t)r->value)) b->slot[11] = r->value;
}
static void mpgen_wr_speed_src(HxrInst* h, const FbWrRec* r) {
  FbMpgenBlock* b = (FbMpgenBlock*)r->inst;
  if (get_r4_ptr_rd(h, &b->speed_src, (uint16_t)r->value)) return;
  b->slot[13] = r->value;
  /* Binding a source during mode 4 does not start a ramp by itself; speed_cyc waits until the
     value differs from this one. */
  b->speed_seen = *b->speed_src;
}
static void mpgen_wr_speed(HxrInst* h, const FbWrRec* r) {
  FbMpgenBlock* b = (FbMpgenBlock*)r->inst;
  const float v = fb_as_r4(r->value);
  if (b->slot[0] != 0u && b->slot[0] != 4u) return fb_refuse(h, HXR_ERR_RANGE, r->value);
  if (check_range_fl(h, v, -R4_MAX, R4_MAX)) return;
  b->slot[12] = r->value;
  if (b->slot[0] == 4u) start_ramp(h, b, v);
}
static void mpgen_wr_limit(HxrInst* h, const FbWrRec* r) {
  FbMpgenBlock* b = (FbMpgenBlock*)r->inst;
  float v = fb_as_r4(r->value);
  /* This speed corresponds to 2^31 units per cycle. Index 7 is clamped to it and stored clamped,
     while index 8 is refused above it. The positive lower bounds keep the divisions by Vm and by
     the acceleration defined. */
  const float speed_max = 2147483648.0f * h->inv_tc_cycle_time;
  switch (r->index) {
    case 7:
      if (check_range_fl(h, v, R4_EPS, R4_MAX)) return;
      if (v > speed_max) v = speed_max;
      b->inv_vm = 1.0f / v;
      break;
    case 8:
      if (check_range_fl(h, v, R4_EPS, speed_max)) return;
      break;
    default:
      if (check_range_fl(h, v, R4_EPS, R4_MAX)) return;
      break;
  }
  b->slot[r->index] = fb_r4_bits(v);
}
static void mpgen_wr_distance(HxrInst* h, const FbWrRec* r) {
  /* The minimum of 1 matters for slot 16, by which zone_start divides. */
  if (!check_range_i4(h, (int32_t)r->value, 1, I4_RANGE_MAX)) fb_slots(r->inst)[r->index] = r->value;
}
static void mpgen_wr_origin(HxrInst* h, const FbWrRec* r) {
  FbMpgenBlock* b = (FbMpgenBlock*)r->inst;
  if (b->slot[0]) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  b->slot[15] = r->value;
}
static void mpgen_wr_zone(HxrInst* h, const FbWrRec* r) {
  FbMpgenBlock* b = (FbMpgenBlock*)r->inst;
  const float v = fb_as_r4(r->value);
  if (check_range_fl(h, v, 0.0f, 2147483648.0f)) return;
  b->slot[r->index] = r->value;
  /* The zone's ends never cross, because the end not written is moved along: writing 300 as the
     start of a zone from 100 to 200 gives 300 to 300. */
  if (r->index == 17 && v > fb_as_r4(b->slot[18])) b->slot[18] = r->value;
  if (r->index == 18 && v < fb_as_r4(b->slot[17])) b->slot[17] = r->value;
}
/* Entry n describes slot n. The handlers shared by several parameters tell them apart by that
   index, so the order must match the slot numbers used in the code. */
const FbParInfo mpgen_parinfo[19] = {
    FB_PAR(mpgen_wr_mode, UI2, FB_RW),       FB_PAR(mpgen_wr_target, I4, FB_RW),    FB_PAIR(NULL, I4, FB_R),
    FB_PAR(NULL, R4, FB_R),                  FB_PAR(NULL, R4, FB_R),                FB_PAR(NULL, UI1, FB_R),
    FB_PAR(mpgen_wr_master, UI2, FB_RW),     FB_PAR(mpgen_wr_limit, R4, FB_RW),     FB_PAR(mpgen_wr_limit, R4, FB_RW),
    FB_PAR(mpgen_wr_limit, R4, FB_RW),       FB_PAR(mpgen_wr_distance, I4, FB_RW),  FB_PAR(mpgen_wr_target_src, UI2, FB_RW),
    FB_PAR(mpgen_wr_speed, R4, FB_RW),       FB_PAR(mpgen_wr_speed_src, UI2, FB_RW), FB_PAR(fb_wr_plain, UI1, FB_RW),
    FB_PAR(mpgen_wr_origin, I4, FB_RW),      FB_PAR(mpgen_wr_distance, I4, FB_RW),  FB_PAR(mpgen_wr_zone, R4, FB_RW),
    FB_PAR(mpgen_wr_zone, R4, FB_RW),
};
void fb_mpgen_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbMpgenBlock* b = (FbMpgenBlock*)inst;
  b->master = hxr_pos_zero();
  /* The source points into this record itself, so the record must stay at its address once
     initialised. */
  b->target = (HxrSrc){&b->slot[1], HXR_SRC_32};
  b->speed_src = &dummy_r4_zero;
  b->slot[7] = b->slot[8] = b->slot[9] = fb_r4_bits(1.0f);
  /* Must agree with slot 7, since the cyclic code uses only the reciprocal. */
  b->inv_vm = 1.0f;
  b->slot[10] = 1;
  b->slot[16] = 1073741823u;
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}
