/* The look-up of a cam data object by name (see mc_cam_lookup.h). */
#include "mc_cam_lookup.h"
#include "orv10/mc/mc_cam.h"
#include "orv10/mc/mc_errors.h"
#include "zr/kvm.h"
#include <stdint.h>

uint16_t getCamProfileDataAddress(const char* name, const McCamProfileData** cam) {
  UDINT ident = 0, address = 0, length = 0, info = 0;
  if (!name || ncda_id(MC_CAM_DATOBJ_TYPE, name, &ident) != 0) return mcERR_NO_CAM_NAME;
  if (ncda_inf(ident, &address, &length, &info) != 0) return mcERR_NO_CAM_NAME;
  const McCamProfileData* c = (const McCamProfileData*)(uintptr_t)address;
  /* a stored object holds its header and as many polynomials as its count names, or no
   * block reads it: a damaged or cut one is refused before a polynomial is read */
  if (length < 12u || (uint64_t)length < 12u + 36u * (uint64_t)c->n) return mcERR_CAM_POLY_COUNT;
  *cam = c;
  return mcERR_NONE;
}
