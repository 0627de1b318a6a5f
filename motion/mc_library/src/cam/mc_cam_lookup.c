/* The look-up of a cam data object by name (see mc_cam_lookup.h). */
#include "mc_cam_lookup.h"
#include "orv10/mc/mc_cam.h"
#include "orv10/mc/mc_errors.h"
#include "zr/kvm.h"

uint16_t getCamProfileDataAddress(const char* name, const McCamProfileData** cam) {
  UDINT ident = 0, address = 0, length = 0, info = 0;
  if (!name || ncda_id(MC_CAM_DATOBJ_TYPE, name, &ident) != 0) return mcERR_NO_CAM_NAME;
  if (ncda_inf(ident, &address, &length, &info) != 0) return mcERR_NO_CAM_NAME;
  *cam = (const McCamProfileData*)(uintptr_t)address;
  return mcERR_NONE;
}
