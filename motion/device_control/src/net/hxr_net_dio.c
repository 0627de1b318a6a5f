/* The digital outputs of the simulated network drive (hxr_net_dio.h). */
#include "hxr_net_dio.h"
#include "hxr_idptr.h"
#include <string.h>

/* A source's value on the current axis, 0 when it does not resolve or is not readable. */
static int32_t source(HxrInst* h, uint16_t par_id) {
  HxrIdRef r;
  if (!get_id_ptr(h, 0, par_id, &r) || !r.var || !(r.b8 & HXR_B8_READ)) return 0;
  if (r.block) return *(const int32_t*)r.var;
  switch (hxr_ref_type(&r)) {
    case HXR_T_BOOL:
    case HXR_T_UI1: return *(const uint8_t*)r.var;
    case HXR_T_I1: return *(const int8_t*)r.var;
    case HXR_T_I2: return *(const int16_t*)r.var;
    case HXR_T_UI2: return *(const uint16_t*)r.var;
    case HXR_T_I4:
    case HXR_T_UI4:
    case HXR_T_R4: {
      int32_t v;
      memcpy(&v, r.var, 4);
      return v;
    }
    default: return 0;
  }
}

uint16_t hxr_net_dio_eval(HxrInst* h, const uint16_t src[HXR_NET_DIO_OUTPUTS], uint32_t cfg, uint16_t out) {
  for (unsigned n = 1; n <= HXR_NET_DIO_OUTPUTS; ++n) {
    if (!src[n - 1u] || !hxr_net_dio_is_output(cfg, n)) continue;
    const uint16_t bit = (uint16_t)(1u << (n - 1u));
    if (source(h, src[n - 1u])) out |= bit;
    else out &= (uint16_t)~bit;
  }
  return out;
}
