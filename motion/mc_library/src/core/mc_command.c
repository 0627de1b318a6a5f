/* The command path, parameter lists and block reports (mc_command.h). */
#include "mc_command.h"
#include "mc_axis_fields.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include <math.h>
#include <stdarg.h>
#include <string.h>

/* Carries a block's commands to the NC manager and checks the values that go with them. A block
   fills the axis's parameter list through its own running index, then hands the list over, which
   ends in the action function of the axis's NC object. An entry that does not fit sets
   parListOverflow, and the hand-over turns that mark into an error. The other functions report
   block events, watch the network, limit decelerations and refuse REAL inputs that no drive
   integer can hold. mc_obj_of follows axis->element unchecked, so the axis must be validated
   first. */
uint16_t McNcaction(const ORV10AXIS_typ* axis, uint16_t subject, uint16_t action, uint16_t fb_id) {
  return McNcactionEle(axis->element, subject, action, fb_id);
}

/* The self pointer must lead back to the object, so a pointer to anything else is refused before
   busy or module is used. */
uint16_t McNcactionEle(NC_OBJ_ELE* ele, uint16_t subject, uint16_t action, uint16_t fb_id) {
  if (!ele || ele->self != ele) return mcNC_INVALID_OBJECT;
  if (ele->busy) return mcNC_BUSY;
  NC_ACTION_FN fn = ele->module ? (NC_ACTION_FN)ele->module->action_slot : NULL;
  if (!fn) return mcNC_NO_ACTION_ENTRY;
  return fn(ele, subject, action, fb_id);
}

/* A null shadow counts as changed, so a parameter without one is always entered. Values are
   compared as raw bits, not as floats: 0.0 and -0.0 differ, while a NaN equals the same NaN. */
static int differs(const void* value, const void* shadow, uint8_t length) {
  if (!shadow) return 1;
  switch (length) {
    case 1: return *(const uint8_t*)value != *(const uint8_t*)shadow;
    case 2: return mc_u16(value, 0) != mc_u16(shadow, 0);
    case 4: return mc_u32(value, 0) != mc_u32(shadow, 0);
    default: return memcmp(value, shadow, length) != 0;
  }
}

/* A return of 0 means either an unchanged value or an entry that did not fit; only parListOverflow
   tells the two apart. */
int enterNewParamValueToParListForce(const ORV10AXIS_typ* axis, uint16_t* index, const void* value,
                                     void* shadow, uint8_t length, uint16_t par_id, int force) {
  MC_PAR_LIST* l = &mc_obj_of(axis)->parList;
  if (length > sizeof l->entry[0].Value) {  /* refused unread */
    mc_obj_of(axis)->parListOverflow = 1;
    return 0;
  }
  if (!force && !differs(value, shadow, length)) return 0;
  if (*index >= MC_PAR_LIST_ENTRIES) {
    mc_obj_of(axis)->parListOverflow = 1;
    return 0;
  }
  MC_PAR_ENTRY* e = &l->entry[*index];
  /* Clearing the entry removes what an earlier list left, so a 2-byte value does not carry old
     bytes behind it. */
  memset(e, 0, sizeof *e);
  e->ParID = par_id;
  memcpy(e->Value, value, length);
  /* The shadow is only referenced here, not updated, so entering the same changed value twice
     makes two entries. */
  e->pShadow = shadow;
  e->ValueLength = length;
  ++*index;
  return 1;
}

int enterNewParamValueToParList(const ORV10AXIS_typ* axis, uint16_t* index, const void* value,
                                void* shadow, uint8_t length, uint16_t par_id) {
  return enterNewParamValueToParListForce(axis, index, value, shadow, length, par_id, 0);
}

uint16_t McParListHandOver(const ORV10AXIS_typ* axis, uint16_t entries, uint16_t tail_count,
                           uint16_t list_mode, uint16_t entry_format, uint16_t action, uint16_t fb_id) {
  MC_PAR_LIST* l = &mc_obj_of(axis)->parList;
  if (mc_obj_of(axis)->parListOverflow || entries > MC_PAR_LIST_ENTRIES) {
    mc_obj_of(axis)->parListOverflow = 0;
    return mcERR_PAR_LIST_OVERFLOW;
  }
  /* The length is in bytes, 20 per entry: 3 entries give 60. The header is filled before
     par_pointer and the action make it known to the NC manager. */
  l->hdr.length = 20u * entries;
  l->hdr.pEntries = l->entry;
  l->hdr.tailCount = tail_count;
  l->hdr.listMode = list_mode;
  l->hdr.entryFormat = entry_format;
  ((ORV10AXIS_typ*)axis)->par_pointer = &l->hdr;
  return McNcaction(axis, MC_SUBJECT_PAR_LIST, action, fb_id);
}

/* One sign of rejected, aborted or transferred is enough, but a held setup semaphore still gives
   0. The test reserves nothing, so the parameter-list lock is what keeps the list for one caller. */
int McParListFree(const MC_OBJ* o) {
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  const int ended = orv_atomic_acquire_u8(&h->rejected) || orv_atomic_acquire_u8(&h->aborted) ||
                    orv_atomic_relaxed_load_u32(&h->transferred) != 0;
  return ended && __atomic_load_n(&o->setupSema.lock, __ATOMIC_ACQUIRE) == 0;
}

/* Besides null, the two highest addresses are treated as no object. */
static int usable(const void* object) {
  const uintptr_t a = (uintptr_t)object;
  return a != 0 && a != UINTPTR_MAX && a != UINTPTR_MAX - 1u;
}

void writeNetTraceInfo(uint32_t fb_event, void* object, uint32_t data) {
  if (!p_NetTraceInfo_MC_FB) return;
  /* The FB id sits in the high half: 0x0065FFBE is event 0xFFBE of FB 101. */
  const uint16_t event = (uint16_t)(fb_event & 0xFFFFu), fb = (uint16_t)(fb_event >> 16);
  const uint16_t number = (uint16_t)(data & 0xFFFFu), second = (uint16_t)(data >> 16);
  /* An error without an object is charged to the global network object, so it can still enter an
     error queue. Done and aborted events get no such substitute. */
  if (event == MC_EVENT_ERROR && !object && p_mc_list) object = p_mc_list->pNetGlobal;
  const int use = usable(object);
  switch (event) {
    case MC_EVENT_ERROR:
      if (use) {
        const ErrorRecord r = {0, number, fb};
        if (p_EnterErrorRecord) p_EnterErrorRecord(p_nc_list, object, &r);
        p_NetTraceInfo_MC_FB(p_nc_list, object, 0, event, fb, number, 0);
      } else {
        p_NetTraceInfo_MC_FB(p_nc_list, NULL, 2, event, fb, number, 0);
      }
      return;
    case MC_EVENT_ABORTED:
      p_NetTraceInfo_MC_FB(p_nc_list, use ? object : NULL, use ? 0 : 2, event, fb, use ? second : 0, 0);
      return;
    case MC_EVENT_DONE:
      p_NetTraceInfo_MC_FB(p_nc_list, use ? object : NULL, use ? 0 : 2, event, fb, 0, 0);
      return;
    default:
      return;
  }
}

/* The network of an initialised axis (its state not 0) is down. The state is read without the record lock:
 * callers may hold it (MC_Reset changes the state under it after this check), and a
 * try-lock that fails must not answer "not lost". */
static int lost(const ORV10AXIS_typ* axis) {
  /* The null tests let checkNWStatus pass an absent second axis, which counts as not lost, and
     they must precede mc_obj_of. */
  if (!axis || !axis->element || !axis->element->mc_obj || mc_net_up(axis) != 0) return 0;
  return orv_atomic_acquire_u16(&mc_obj_of(axis)->plcState) != 0;
}

int checkNWStatus(const ORV10AXIS_typ* axis, const ORV10AXIS_typ* axis2, uint8_t* busy, uint8_t* error_latch,
                  uint16_t* internal_error, uint8_t* state, uint8_t* busy2) {
  const int is_busy = (busy && *busy == 1) || (busy2 && *busy2 == 1);
  /* Once the internal error already says network lost, the answer is 1 again, so a loss is
     reported only once. */
  if (!is_busy || *internal_error == mcERR_NETWORK_LOST) return 1;
  if (!lost(axis) && !lost(axis2)) return 1;
  if (busy) *busy = 0;
  if (busy2) *busy2 = 0;
  *error_latch = 1;
  *internal_error = mcERR_NETWORK_LOST;
  *state = 255;
  return 0;
}

MC_ERROR_REPORT* GetErrorType(MC_ERROR_REPORT* r) {
  const uint16_t n = r->rec.Number;
  /* For example, 29217 gives 2, 29700 gives 0 and 32768 gives 1. */
  r->type = (n >= 29200 && n <= 29699) ? 2u : (n >= 32768 ? 1u : 0u);
  return r;
}

int IsGlobalPointerAvailable(uint16_t service) {
  if (!p_mc_list) return 0;
  switch (service) {
    case 0: return 1;
    case 1: return p_mc_list->pMessageText && p_mc_list->pMessageText->fn;
    case 11: return p_mc_list->pMultiAxTrace != NULL;
    case 12: return p_mc_list->pNetGlobal != NULL;
    case 301: return p_mc_list->pDatObjSave != NULL;
    default: return 0;
  }
}

/* decelLimitMode selects the rule, and a mode other than 255, 1 or 2 leaves the value alone. In
   modes 255 and 2 an object that is not NC_OBJ_AXIS gets a replacement for a tiny value but no
   upper cap. */
int CopyDecelLimit(const ORV10AXIS_typ* axis, float* dec) {
  const MC_OBJ* o = mc_obj_of(axis);
  const int real = axis->obj_type == NC_OBJ_AXIS;
  const int negative = o->lastSpeed < 0.0f;
  /* the limits in user units: maximum deceleration +/- and the basis decelerations +/- */
  const float lim_pos = mc_f32(axis, NC_AX_LIMITS + 12u) * o->invFactor;
  const float lim_neg = mc_f32(axis, NC_AX_LIMITS + 20u) * o->invFactor;
  /* Offsets 12 and 20 are the fourth and sixth floats of the group, deceleration + and -;
     acceleration - lies between them. */
  const float basis_pos = mc_f32(axis, NC_AX_BASIS_MOVES + 12u) * o->invFactor;
  const float basis_neg = mc_f32(axis, NC_AX_BASIS_MOVES + 20u) * o->invFactor;
  const double v = *dec;
  switch (o->decelLimitMode) {
    case 255:
      if (real) {
        if (v <= 0.1 || v > lim_pos) *dec = lim_pos;
      } else if (v <= 0.1) {
        *dec = basis_pos;
      }
      break;
    case 1: {
      /* With lim_pos 500, lim_neg 300 and lastSpeed -20, a request of 400 becomes 300, and so does
         a request of 0. */
      const float lim = negative ? lim_neg : lim_pos;
      if (v <= 0.1 || v > lim) *dec = lim;
      break;
    }
    case 2: {
      const float lim = negative ? lim_neg : lim_pos;
      if (v <= 0.1) *dec = negative ? basis_neg : basis_pos;
      else if (real && v > lim) *dec = lim;
      break;
    }
    default:
      break;
  }
  return 1;
}

/* The limit is applied to the local copy, so the caller's value stays as it was. */
float McDecelToDrive(const ORV10AXIS_typ* axis, float dec) {
  CopyDecelLimit(axis, &dec);
  return dec * (float)mc_obj_of(axis)->factor;
}

/* When either value is NaN the comparison fails and b is returned. */
double mc_min(double a, double b) { return a < b ? a : b; }

/* Half a drive unit is added away from zero before the cast truncates: with factor 10 and
   halfInvFactor 0.05, 1.27 becomes 13.2 and then 13. The lower bound is the next float below
   -2^31, so -2^31 itself still passes. */
uint16_t McScaleToDrive(const MC_OBJ* o, float units, int32_t* out) {
  const float f = (float)o->factor;
  const float v = units >= 0.0f ? (units + o->halfInvFactor) * f : (units - o->halfInvFactor) * f;
  /* NaN fails both comparisons; 2^31 is the first float beyond the range */
  if (!(v > -2147483904.0f && v < 2147483648.0f)) return mcERR_SCALED_VALUE;
  *out = (int32_t)v;
  return 0;
}

int McFinite(float v) { return isfinite(v) != 0; }

/* Floats arrive promoted to double, so each argument must be a floating-point value and n must
   match their number. -0.0 passes as a magnitude. */
static uint16_t reals_check(unsigned n, va_list ap, int magnitude) {
  uint16_t err = 0;
  for (unsigned i = 0; i < n; ++i) {
    const double v = va_arg(ap, double);
    if (!isfinite(v) || (magnitude && v < 0.0)) err = mcERR_SCALED_VALUE;
  }
  return err;
}

uint16_t McRealsFinite(unsigned n, ...) {
  va_list ap;
  va_start(ap, n);
  const uint16_t e = reals_check(n, ap, 0);
  va_end(ap);
  return e;
}

uint16_t McMagnitudesOk(unsigned n, ...) {
  va_list ap;
  va_start(ap, n);
  const uint16_t e = reals_check(n, ap, 1);
  va_end(ap);
  return e;
}

/* With factor 1000 and a cycleTime of 0.0004, a velocity of 1e-7 gives 4e-8 per cycle, below 2^-23
   (about 1.19e-7), and is refused. */
uint16_t McPositionVelocityOk(const MC_OBJ* o, float velocity) {
  if (!isfinite(velocity) || !(velocity > 0.0f)) return mcERR_SCALED_VALUE;
  const double cycle = o && o->pNode ? (double)o->pNode->cycleTime : 0.0;
  if (!(cycle > 0.0)) return 0;
  /* drive units per drive cycle, against the drive's resolution 2^-23 */
  return (double)velocity * (double)o->factor * cycle >= 1.1920928955078125e-07 ? 0u : mcERR_SCALED_VALUE;
}

uint16_t McRealFitsI32(double v, int32_t* out) {
  /* truncation toward zero: everything above -2^31 - 1 and below 2^31 fits; NaN fails */
  if (!(v > -2147483649.0 && v < 2147483648.0)) return mcERR_SCALED_VALUE;
  *out = (int32_t)v;
  return 0;
}

/* -0.5 passes and becomes 0, while -1.0 is refused. */
uint16_t McRealFitsU32(double v, uint32_t* out) {
  if (!(v > -1.0 && v < 4294967296.0)) return mcERR_SCALED_VALUE;
  *out = (uint32_t)v;
  return 0;
}
