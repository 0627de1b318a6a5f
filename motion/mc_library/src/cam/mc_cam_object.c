/* Cam data objects by name (mc_cam_object.h). */
#include "mc_cam_object.h"
#include <string.h>
#include "orv10/mc/mc_errors.h"
#include "zr/datobj.h"

uint16_t getCamProfileDataAddress(const char* name, const void** address) {
  char n[DATOBJ_NAME_MAX + 1];
  if (!name) return mcERR_NO_CAM_NAME;
  /* A name of DATOBJ_NAME_MAX or more characters gets no terminator from strncpy, so the next line
     sets it. */
  strncpy(n, name, DATOBJ_NAME_MAX);
  n[DATOBJ_NAME_MAX] = '\0';
  DatObjInfo_typ fb;
  memset(&fb, 0, sizeof fb);
  fb.enable = 1;
  fb.pName = n;
  DatObjInfo(&fb);
  /* A failed look-up and a null address give the same error, leaving *address untouched. */
  if (fb.status != 0 || fb.pDatObjMem == 0) return mcERR_NO_CAM_NAME;
  *address = (const void*)(uintptr_t)fb.pDatObjMem;
  return 0;
}
