/* The logic, arithmetic and routing blocks (see hxr_fb_logic.h): parameter handlers that
 * check a value, bind a source once and install the mode's cyclic function into the
 * block's element, and thin cyclic functions that read the bound sources, call the
 * arithmetic of hxr_fb_math.c and store the results into the result slots. */
#include "hxr_fb_logic.h"
#include "hxr_cycsys.h"
#include "hxr_resp.h"
#include <string.h>

#define BIT_INPUT1_PARID 12936u
#define MINMAX_INPUT1_PARID 12312u
#define R4_MAX 3.4028235e38f

/* Relies on the type codes from HXR_T_BOOL to HXR_T_UI4 being contiguous. */
static int is_integer_type(uint8_t t) { return t >= HXR_T_BOOL && t <= HXR_T_UI4; }

/* ---------------- LOGIC ---------------- */
static void logic_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbLogic* b = (FbLogic*)arg;
  const int32_t in[4] = {hxr_src_i32(&b->in[0]), hxr_src_i32(&b->in[1]), hxr_src_i32(&b->in[2]), hxr_src_i32(&b->in[3])};
  /* This block has no idle mode: the result is computed in every cycle, so a value written to the
     result parameter lasts only until the next one. */
  b->slot[3] = fb_logic(b->slot[0], in);
}
static void logic_wr_mode(HxrInst* h, const FbWrRec* r) {
  if (!check_range_ui4(h, r->value, 0, 65535)) fb_slots(r->inst)[r->index] = r->value;
}
static void logic_wr_result(HxrInst* h, const FbWrRec* r) {
  if (!check_range_ui4(h, r->value, 0, 1)) fb_slots(r->inst)[r->index] = r->value;
}
static void logic_wr_input(HxrInst* h, const FbWrRec* r) {
  FbLogic* b = (FbLogic*)r->inst;
  /* The result sits at index 3 between the inputs, so indices 1 and 2 map to inputs 0 and 1, and
     indices 4 and 5 to inputs 2 and 3. */
  const unsigned k = r->index < 3 ? r->index - 1u : r->index - 2u;
  check_set_id_ptr_rd(h, 0, (uint16_t)r->value, &b->slot[r->index], &b->in[k], NULL);
}
const FbParInfo logic_parinfo[6] = {
    FB_PAR(logic_wr_mode, UI2, FB_RW),  FB_PAR(logic_wr_input, UI2, FB_RW), FB_PAR(logic_wr_input, UI2, FB_RW),
    FB_PAR(logic_wr_result, UI1, FB_RW), FB_PAR(logic_wr_input, UI2, FB_RW), FB_PAR(logic_wr_input, UI2, FB_RW),
};
void fb_logic_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbLogic* b = (FbLogic*)inst;
  for (unsigned k = 0; k < 4; ++k) b->in[k] = hxr_src_zero();
  enter_cycfct_el(ax, &b->el, logic_cyc, b);
}

/* ---------------- ARITH ---------------- */
static void arith_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbArith* b = (FbArith*)arg;
  int32_t i1, i2;
  float f1, f2;
  hxr_pos_read(&b->in[0], &i1, &f1);
  hxr_pos_read(&b->in[1], &i2, &f2);
  /* Preloaded with the last results, so an output that fb_arith leaves alone holds its value and
     one that builds on itself finds its previous value. */
  FbArithOut o = {(int32_t)b->slot[3], fb_as_r4(b->slot[4]), fb_as_r4(b->slot[5])};
  fb_arith(b->slot[0], i1, f1, i2, f2, fb_as_r4(b->slot[6]), fb_as_r4(b->slot[7]), &o);
  b->slot[3] = (uint32_t)o.i4;
  b->slot[4] = fb_r4_bits(o.frac);
  b->slot[5] = fb_r4_bits(o.r4);
}
/* The mode may change while the block runs. Mode 0 puts in the idle function and leaves the last
   results standing. */
static void arith_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbArith* b = (FbArith*)r->inst;
  if (r->value > 5u) return fb_refuse(h, HXR_ERR_RANGE, r->value);
  b->slot[0] = r->value;
  b->el.fn = r->value ? arith_cyc : dummy_fct;
}
static void arith_wr_input(HxrInst* h, const FbWrRec* r) {
  FbArith* b = (FbArith*)r->inst;
  /* The slot takes the new ParID only once the source is bound, so a refused write leaves binding
     and displayed ID in agreement. */
  if (!get_ax_pos_ptr(h, &b->in[r->index - 1u], (uint16_t)r->value)) b->slot[r->index] = r->value;
}
const FbParInfo arith_parinfo[8] = {
    FB_PAR(arith_wr_mode, UI2, FB_RW), FB_PAR(arith_wr_input, UI2, FB_RW), FB_PAR(arith_wr_input, UI2, FB_RW),
    FB_PAIR(NULL, I4, FB_R),           FB_PAR(NULL, R4, FB_R),             FB_PAR(NULL, R4, FB_R),
    FB_PAR(fb_wr_plain, R4, FB_RW),    FB_PAR(fb_wr_plain, R4, FB_RW),
};
void fb_arith_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbArith* b = (FbArith*)inst;
  b->in[0] = b->in[1] = hxr_pos_zero();
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}

/* ---------------- VAR ---------------- */
#define VAR_I4 FB_PAR(fb_wr_plain, I4, FB_RW)
#define VAR_R4 FB_PAR(fb_wr_plain, R4, FB_RW)
#define VAR_I2 FB_PAR(fb_wr_plain, I2, FB_RW)
#define VAR_UI1 FB_PAR(fb_wr_plain, UI1, FB_RW)
/* Four variables each of I4, R4, I2 and UI1, in slot order. Their values live only in the slots,
   so the block needs no cyclic function and its init has nothing to do. */
const FbParInfo var_parinfo[16] = {VAR_I4, VAR_I4, VAR_I4, VAR_I4, VAR_R4, VAR_R4, VAR_R4, VAR_R4,
                                   VAR_I2, VAR_I2, VAR_I2, VAR_I2, VAR_UI1, VAR_UI1, VAR_UI1, VAR_UI1};
void fb_var_init(HxrInst* h, AxisData* ax, void* inst) { (void)h, (void)ax, (void)inst; }

/* ---------------- EVWR ---------------- */
enum { EVWR_PASS, EVWR_TO_R4, EVWR_TO_INT };
/* Compares the event with its last value and with the compare value in slot 2, and on a match
   writes the input to the target through the target's own write handler, so that the handler's
   checks apply. */
static void evwr_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)ax;
  FbEvwr* b = (FbEvwr*)arg;
  const int32_t e = hxr_src_i32(&b->event);
  /* The two flags form a bit number from 0 to 3 in the mask. With compare value 1, an event going
     from 0 to 1 gives bit 3, staying at 1 gives bit 1 and going back to 0 gives bit 2. */
  const unsigned changed = e != b->prev_event, equal = e == (int32_t)b->slot[2];
  /* Updated before the mask test, so that a change which triggers no write is still noted and
     isn't seen again in the next cycle. */
  b->prev_event = e;
  if (!(b->mask >> (2u * changed + equal) & 1u)) return;
  /* The source is fetched as 32 raw bits. For an R4 input these are the float's bits, which either
     pass through unchanged or are turned into a number below. */
  uint32_t v = (uint32_t)hxr_src_i32(&b->input);
  if (b->convert == EVWR_TO_R4) v = fb_r4_bits((float)(int32_t)v);
  else if (b->convert == EVWR_TO_INT) v = (uint32_t)fb_trunc_i32(fb_as_r4(v));
  /* A function block parameter takes its value in an FbWrRec, any other parameter in the request
     record's first data slot. Both records were prepared when the target was bound, so only the
     value is filled in here. */
  if (b->target.block) {
    b->fb_rec.value = v;
    b->target.fb_wr(h, &b->fb_rec);
  } else {
    b->rec.slot[0] = v;
    b->target.handler(h, &b->rec);
  }
}
/* The write function: installed while the mode is non-zero and a target is bound. */
static void evwr_choose(FbEvwr* b) {
  /* Indexed by mode. 0 never writes; 8 (bit 3) writes when the event changes to the compare value;
     10 (bits 1 and 3) in each cycle in which it equals that value; 12 (bits 2 and 3) on any
     change. */
  static const uint8_t masks[4] = {0, 8, 10, 12};
  b->mask = masks[b->slot[4] & 3u];
  const uint8_t tt = hxr_ref_type(&b->target);
  const int target_r4 = tt == HXR_T_R4, target_int = is_integer_type(tt);
  b->convert = EVWR_PASS;
  /* Conversion is needed only where one side is R4 and the other an integer. In other pairings, a
     group target with an R4 input for example, the bits pass unchanged. */
  if (b->input_type == HXR_T_R4 && target_int) b->convert = EVWR_TO_INT;
  else if (b->input_type != HXR_T_R4 && target_r4) b->convert = EVWR_TO_R4;
  b->el.fn = b->slot[4] && b->target_bound ? evwr_cyc : dummy_fct;
}
static void evwr_wr_event(HxrInst* h, const FbWrRec* r) {
  FbEvwr* b = (FbEvwr*)r->inst;
  /* A new binding leaves prev_event as it was, so in a running block a source with a different
     value counts as a change in the next cycle. */
  if (!check_set_id_ptr_rd(h, HXR_T_R4, (uint16_t)r->value, &b->slot[0], &b->event, NULL)) evwr_choose(b);
}
static void evwr_wr_input(HxrInst* h, const FbWrRec* r) {
  FbEvwr* b = (FbEvwr*)r->inst;
  /* Also records the input's type, on which the conversion depends, hence the new choice after
     each binding. */
  if (!check_set_id_ptr_rd(h, 0, (uint16_t)r->value, &b->slot[1], &b->input, &b->input_type)) evwr_choose(b);
}
static void evwr_wr_target(HxrInst* h, const FbWrRec* r) {
  FbEvwr* b = (FbEvwr*)r->inst;
  const uint16_t id = (uint16_t)r->value;
  if (!id) {
    b->target_bound = 0;
    memset(&b->target, 0, sizeof b->target);
  } else {
    /* Resolved into a local first, so a failed lookup or an unsuitable type leaves the old target
       bound and its ID in slot 3. */
    HxrIdRef t;
    if (!get_id_ptr_wr(h, id, &t)) return;
    const uint8_t tt = hxr_ref_type(&t);
    if ((tt < HXR_T_BOOL || tt > HXR_T_R4) && tt != HXR_T_GROUP) return; /* not taken */
    b->target = t;
    b->target_bound = 1;
    memset(&b->rec, 0, sizeof b->rec);
    b->rec.par_id = id;
    b->fb_rec = (FbWrRec){id, t.fb_index, 0, t.fb_inst, t.b8};
  }
  b->slot[3] = id;
  evwr_choose(b);
}
static void evwr_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbEvwr* b = (FbEvwr*)r->inst;
  if (check_range_ui4(h, r->value, 0, 3)) return;
  b->slot[4] = r->value;
  /* The present event becomes the reference, so writing the mode is not itself taken for a change.
     Mode 2 still writes in the next cycle if the event equals the compare value. */
  b->prev_event = hxr_src_i32(&b->event);
  evwr_choose(b);
}
const FbParInfo evwr_parinfo[5] = {
    FB_PAR(evwr_wr_event, UI2, FB_RW),  FB_PAR(evwr_wr_input, UI2, FB_RW), FB_PAR(fb_wr_plain, I4, FB_RW),
    FB_PAR(evwr_wr_target, UI2, FB_RW), FB_PAR(evwr_wr_mode, UI2, FB_RW),
};
void fb_evwr_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbEvwr* b = (FbEvwr*)inst;
  b->event = b->input = hxr_src_zero();
  b->input_type = HXR_T_I4;
  /* Compare value 1 and mode 1 are the defaults, so binding a target is enough to start the block. */
  b->slot[2] = 1;
  b->slot[4] = 1;
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
  evwr_choose(b);
}

/* ---------------- VARITH ---------------- */
static void varith_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  /* All five components are read whatever the dimension; unbound ones point to a constant zero. */
  FbVarith* b = (FbVarith*)arg;
  float a[5], c[5], res[5];
  for (unsigned k = 0; k < 5; ++k) {
    a[k] = *b->a[k];
    c[k] = *b->b[k];
    /* The last results go in as well, so a component that fb_varith does not compute keeps its
       value. */
    res[k] = fb_as_r4(b->slot[12 + k]);
  }
  fb_varith(b->slot[0], b->slot[1], a, c, res);
  for (unsigned k = 0; k < 5; ++k) b->slot[12 + k] = fb_r4_bits(res[k]);
}
static void varith_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbVarith* b = (FbVarith*)r->inst;
  /* Mode 2 is refused although it lies between two valid ones, so a plain range check won't do
     here. */
  if (r->value != 0 && r->value != 1 && r->value != 3) return fb_refuse(h, HXR_ERR_RANGE, r->value);
  b->slot[0] = r->value;
  b->el.fn = r->value ? varith_cyc : dummy_fct;
}
static void varith_wr_dim(HxrInst* h, const FbWrRec* r) {
  if (!check_range_ui4(h, r->value, 1, 5)) fb_slots(r->inst)[1] = r->value;
}
static void varith_wr_input(HxrInst* h, const FbWrRec* r) {
  FbVarith* b = (FbVarith*)r->inst;
  const unsigned k = r->index - 2u;
  /* Indices 2 to 6 bind the first vector and 7 to 11 the second: index 8 gives k = 6, the second
     component of the second vector. */
  if (!get_r4_ptr_rd(h, k < 5 ? &b->a[k] : &b->b[k - 5], (uint16_t)r->value)) b->slot[r->index] = r->value;
}
#define VARITH_IN FB_PAR(varith_wr_input, UI2, FB_RW)
#define VARITH_OUT FB_PAR(NULL, R4, FB_R)
const FbParInfo varith_parinfo[17] = {
    FB_PAR(varith_wr_mode, UI2, FB_RW), FB_PAR(varith_wr_dim, UI2, FB_RW),
    VARITH_IN, VARITH_IN, VARITH_IN, VARITH_IN, VARITH_IN, VARITH_IN, VARITH_IN, VARITH_IN, VARITH_IN, VARITH_IN,
    VARITH_OUT, VARITH_OUT, VARITH_OUT, VARITH_OUT, VARITH_OUT,
};
void fb_varith_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbVarith* b = (FbVarith*)inst;
  /* Zero sources keep the pointers valid in varith_cyc, which reads them without a test. */
  for (unsigned k = 0; k < 5; ++k) b->a[k] = b->b[k] = &dummy_r4_zero;
  b->slot[1] = 1;
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}

/* ---------------- BIT ---------------- */
static void bit_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbBit* b = (FbBit*)arg;
  uint32_t in[8];
  /* Only the first count entries are filled; the rest of the array is undefined and must not be
     read. */
  for (unsigned k = 0; k < b->count; ++k) in[k] = (uint32_t)hxr_src_i32(&b->in[k]);
  /* Slots 1 to 8 and 9 to 16 are the two operands for each input, and the results begin at slot
     27. */
  fb_bit(b->slot[0], b->count, in, &b->slot[1], &b->slot[9], &b->slot[27]);
  /* The first result is also shown in narrower widths: 0x12345678 gives 0x78 in slot 25 and 0x5678
     in slot 26. */
  b->slot[25] = b->slot[27] & 0xFFu;
  b->slot[26] = b->slot[27] & 0xFFFFu;
}
/* Modes 5 to 7 are a gap in the numbering and are refused like those above 10. */
static int bit_mode_valid(uint32_t m) { return m <= 4u || (m >= 8u && m <= 10u); }
static void bit_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbBit* b = (FbBit*)r->inst;
  if (!bit_mode_valid(r->value)) return fb_refuse(h, HXR_ERR_RANGE, r->value);
  /* Inputs are counted from the first one, so without input 1 there would be nothing to work on. */
  if (r->value && !b->slot[17]) return fb_refuse(h, HXR_ERR_PAR_MISSING, BIT_INPUT1_PARID);
  b->slot[0] = r->value;
  b->el.fn = r->value ? bit_cyc : dummy_fct;
}
static void bit_wr_input(HxrInst* h, const FbWrRec* r) {
  FbBit* b = (FbBit*)r->inst;
  if (check_set_id_ptr_rd(h, HXR_T_R4, (uint16_t)r->value, &b->slot[r->index], &b->in[r->index - 17u], NULL)) return;
  /* Counts bound inputs up to the first gap: with inputs 1 and 3 bound and 2 empty the count is 1,
     and input 3 joins once input 2 is bound. */
  b->count = 0;
  while (b->count < 8u && b->slot[17 + b->count]) ++b->count;
}
#define BIT_OP FB_PAR(fb_wr_plain, UI4, FB_RW)
#define BIT_IN FB_PAR(bit_wr_input, UI2, FB_RW)
#define BIT_RES FB_PAR(NULL, UI4, FB_R)
const FbParInfo bit_parinfo[35] = {
    FB_PAR(bit_wr_mode, UI2, FB_RW),
    BIT_OP, BIT_OP, BIT_OP, BIT_OP, BIT_OP, BIT_OP, BIT_OP, BIT_OP,
    BIT_OP, BIT_OP, BIT_OP, BIT_OP, BIT_OP, BIT_OP, BIT_OP, BIT_OP,
    BIT_IN, BIT_IN, BIT_IN, BIT_IN, BIT_IN, BIT_IN, BIT_IN, BIT_IN,
    FB_PAR(NULL, UI1, FB_R), FB_PAR(NULL, UI2, FB_R),
    BIT_RES, BIT_RES, BIT_RES, BIT_RES, BIT_RES, BIT_RES, BIT_RES, BIT_RES,
};
void fb_bit_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbBit* b = (FbBit*)inst;
  for (unsigned k = 0; k < 8; ++k) b->in[k] = hxr_src_zero();
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}

/* ---------------- MINMAX ---------------- */
static void minmax_cyc_i4(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbMinmax* b = (FbMinmax*)arg;
  int32_t v[4];
  for (unsigned k = 0; k < b->count; ++k) v[k] = hxr_src_i32(&b->in[k]);
  /* Integer results go to slot 1 and float results to slot 2; the slot of the kind not in use
     keeps its old value. */
  b->slot[1] = (uint32_t)fb_minmax_i4(b->slot[0], b->count, v);
}
static void minmax_cyc_r4(HxrInst* h, AxisData* ax, void* arg) {
  (void)h, (void)ax;
  FbMinmax* b = (FbMinmax*)arg;
  float v[4];
  /* The pointer is read directly as a float. That holds because this function is chosen only when
     input 1 is R4, and minmax_wr_input keeps the other bound inputs of the same kind. */
  for (unsigned k = 0; k < b->count; ++k) v[k] = *(const float*)b->in[k].p;
  b->slot[2] = fb_r4_bits(fb_minmax_r4(b->slot[0], b->count, v));
}
static void minmax_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbMinmax* b = (FbMinmax*)r->inst;
  /* The valid modes are 0, 1, 2 and 4. */
  if (r->value == 3u || r->value > 4u) return fb_refuse(h, HXR_ERR_RANGE, r->value);
  if (r->value && !b->slot[3]) return fb_refuse(h, HXR_ERR_PAR_MISSING, MINMAX_INPUT1_PARID);
  b->slot[0] = r->value;
  /* The type of input 1 decides between integer and float here, once, and not in each cycle. */
  b->el.fn = !r->value ? dummy_fct : b->type[0] == HXR_T_R4 ? minmax_cyc_r4 : minmax_cyc_i4;
}
static void minmax_wr_input(HxrInst* h, const FbWrRec* r) {
  FbMinmax* b = (FbMinmax*)r->inst;
  const unsigned k = r->index - 3u;
  const uint16_t id = (uint16_t)r->value;
  /* Inputs are fixed while a mode runs, since the cyclic function was chosen for their type when
     the mode was written. */
  if (b->slot[0]) return fb_refuse(h, HXR_ERR_FB_ACTIVE, 0);
  /* ID 0 unbinds: the input gets the zero source and type 0, and the checks below are skipped. */
  HxrSrc s = hxr_src_zero();
  uint8_t t = 0;
  if (id) {
    HxrIdRef ref;
    if (!get_id_ptr_rd(h, id, &ref)) return;
    t = hxr_ref_type(&ref);
    if (t != HXR_T_I1 && t != HXR_T_I2 && t != HXR_T_I4 && t != HXR_T_R4) return fb_refuse(h, HXR_ERR_CYCLIC_READ, id);
    /* all bound inputs are of one kind, integer or float, so that input 1 chooses for all */
    for (unsigned j = 0; j < 4; ++j)
      if (j != k && b->slot[3 + j] && (b->type[j] == HXR_T_R4) != (t == HXR_T_R4))
        return fb_refuse(h, HXR_ERR_CYCLIC_READ, id);
    /* A plain variable is read at the width of its type, whereas a block parameter keeps the width
       that hxr_src_zero set. */
    if (!ref.block) {
      s.p = ref.var;
      s.width = t == HXR_T_I1 ? HXR_SRC_I8 : t == HXR_T_I2 ? HXR_SRC_I16 : HXR_SRC_32;
    } else {
      s.p = ref.var;
    }
  }
  /* Source, type and ID change together and only after all checks, so a refusal leaves the old
     binding whole. */
  b->in[k] = s;
  b->type[k] = t;
  b->slot[r->index] = id;
  b->count = 0;
  while (b->count < 4u && b->slot[3 + b->count]) ++b->count;
}
const FbParInfo minmax_parinfo[7] = {
    FB_PAR(minmax_wr_mode, UI2, FB_RW),   FB_PAR(fb_wr_plain, I4, FB_RW),       FB_PAR(fb_wr_plain, R4, FB_RW),
    FB_PAR(minmax_wr_input, UI2, FB_RW), FB_PAR(minmax_wr_input, UI2, FB_RW), FB_PAR(minmax_wr_input, UI2, FB_RW),
    FB_PAR(minmax_wr_input, UI2, FB_RW),
};
void fb_minmax_init(HxrInst* h, AxisData* ax, void* inst) {
  (void)h;
  FbMinmax* b = (FbMinmax*)inst;
  for (unsigned k = 0; k < 4; ++k) b->in[k] = hxr_src_zero();
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}

/* ---------------- MUX ---------------- */
static void mux_cyc(HxrInst* h, AxisData* ax, void* arg) {
  (void)ax;
  FbMux* b = (FbMux*)arg;
  const uint32_t mode = b->slot[0];
  const uint32_t s = fb_mux_select(hxr_src_i32(&b->selector), b->slot[2]);
  int32_t in_i;
  float in_f;
  hxr_pos_read(&b->in[s], &in_i, &in_f);
  /* Mode 1 passes the selected input straight on, so its output jumps when the selector changes. */
  if (mode == 1) {
    b->slot[3] = (uint32_t)in_i;
    b->slot[4] = fb_r4_bits(in_f);
    return;
  }
  FbMuxState* m = &b->m;
  /* Modes 2 to 4 bridge a change of input with an offset. If the output stands at 500 and the new
     input at 300, an offset of 200 continues it without a jump. Mode 2 starts no ramp for it, mode
     3 starts one by gradient and mode 4 one by time. */
  if (s != m->active) {
    fb_mux_switch(m, s, (int32_t)b->slot[3], fb_as_r4(b->slot[4]), in_i, in_f);
    if (mode == 3) fb_mux_start_ramp(m, fb_mux_ramp_gradient(m->off_i, m->off_f, b->inv_gt));
    else if (mode == 4) fb_mux_start_ramp(m, fb_mux_ramp_time(b->slot[24], h->tc_cycle_time));
  }
  fb_mux_ramp_step(m);
  /* Added unsigned so that positions wrap at the 32-bit limit without signed overflow. */
  b->slot[3] = (uint32_t)in_i + (uint32_t)m->off_i;
  b->slot[4] = fb_r4_bits(in_f + m->pub_f);
  b->slot[5] = (uint32_t)m->off_i;
  b->slot[6] = fb_r4_bits(m->pub_f);
}
static void mux_wr_mode(HxrInst* h, const FbWrRec* r) {
  FbMux* b = (FbMux*)r->inst;
  if (r->value > 4u) return fb_refuse(h, HXR_ERR_RANGE, r->value);
  b->slot[0] = r->value;
  if (r->value) {
    FbMuxState* m = &b->m;
    /* Writing a mode, even the one that is running, discards the remaining offset, so the output
       goes to the selected input at once. */
    m->off_i = 0, m->off_f = 0.0f, m->acc = 0.0f, m->pub_f = 0.0f;
    b->slot[5] = 0;
    b->slot[6] = 0;
    /* The input selected now counts as active, so the first cycle doesn't treat it as a change. */
    if (r->value >= 2u) m->active = fb_mux_select(hxr_src_i32(&b->selector), b->slot[2]);
    if (r->value >= 3u) m->left = 0;
  }
  b->el.fn = r->value ? mux_cyc : dummy_fct;
}
static void mux_wr_selector(HxrInst* h, const FbWrRec* r) {
  FbMux* b = (FbMux*)r->inst;
  check_set_id_ptr_rd(h, HXR_T_R4, (uint16_t)r->value, &b->slot[1], &b->selector, NULL);
}
static void mux_wr_max(HxrInst* h, const FbWrRec* r) {
  /* The limit of 15 keeps the selection within the 16 inputs. */
  if (!check_range_ui4(h, r->value, 0, 15)) fb_slots(r->inst)[2] = r->value;
}
static void mux_wr_input(HxrInst* h, const FbWrRec* r) {
  FbMux* b = (FbMux*)r->inst;
  /* Indices 7 to 22 map to inputs 0 to 15. */
  if (!get_ax_pos_ptr(h, &b->in[r->index - 7u], (uint16_t)r->value)) b->slot[r->index] = r->value;
}
/* Keeps the parameter and the derived reciprocal in step. A gradient of 2000 with a cycle time of
   0.001 moves 2 per cycle, so inv_gt is 0.5. A product that underflows to 0 gives 0 instead of
   infinity. */
static void mux_set_gradient(HxrInst* h, FbMux* b, float g) {
  b->slot[23] = fb_r4_bits(g);
  const float gt = g * h->tc_cycle_time;
  b->inv_gt = gt > 0.0f ? 1.0f / gt : 0.0f;
}
/* A new gradient counts from the next change of input; a ramp already started was set up with the
   old one. */
static void mux_wr_gradient(HxrInst* h, const FbWrRec* r) {
  const float g = fb_as_r4(r->value);
  if (!check_range_fl(h, g, FB_R4_EPS, R4_MAX)) mux_set_gradient(h, (FbMux*)r->inst, g);
}
/* Like the gradient, the ramp time is used only when an input change starts a ramp. */
static void mux_wr_time(HxrInst* h, const FbWrRec* r) {
  if (!check_range_ui4(h, r->value, 0, 2147483647u)) fb_slots(r->inst)[24] = r->value;
}
#define MUX_IN FB_PAR(mux_wr_input, UI2, FB_RW)
const FbParInfo mux_parinfo[25] = {
    FB_PAR(mux_wr_mode, UI2, FB_RW), FB_PAR(mux_wr_selector, UI2, FB_RW), FB_PAR(mux_wr_max, UI2, FB_RW),
    FB_PAIR(NULL, I4, FB_R),         FB_PAR(NULL, R4, FB_R),              FB_PAIR(NULL, I4, FB_R),
    FB_PAR(NULL, R4, FB_R),
    MUX_IN, MUX_IN, MUX_IN, MUX_IN, MUX_IN, MUX_IN, MUX_IN, MUX_IN,
    MUX_IN, MUX_IN, MUX_IN, MUX_IN, MUX_IN, MUX_IN, MUX_IN, MUX_IN,
    FB_PAR(mux_wr_gradient, R4, FB_RW), FB_PAR(mux_wr_time, UI4, FB_RW),
};
void fb_mux_init(HxrInst* h, AxisData* ax, void* inst) {
  FbMux* b = (FbMux*)inst;
  b->selector = hxr_src_zero();
  for (unsigned k = 0; k < 16; ++k) b->in[k] = hxr_pos_zero();
  /* Set through the helper so that inv_gt matches the parameter before the first ramp. */
  mux_set_gradient(h, b, R4_MAX);
  enter_cycfct_el(ax, &b->el, dummy_fct, b);
}
