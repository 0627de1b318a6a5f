/* The axis's list of cyclic system functions (see hxr_cycsys.h). */
#include "hxr_cycsys.h"

int hxr_cycsys_add(AxisData* ax, HxrCycFn fn, void* obj) {
  int free_at = -1;
  for (int i = 0; i < HXR_CYC_SYS_MAX; ++i) {
    if (ax->cyc_sys[i].fn == fn && ax->cyc_sys[i].obj == obj) return 0;
    if (!ax->cyc_sys[i].fn && free_at < 0) free_at = i;
  }
  if (free_at < 0) return 1;
  ax->cyc_sys[free_at] = (HxrCycSys){fn, obj};
  return 0;
}

void hxr_cycsys_remove(AxisData* ax, HxrCycFn fn, void* obj) {
  for (int i = 0; i < HXR_CYC_SYS_MAX; ++i)
    if (ax->cyc_sys[i].fn == fn && ax->cyc_sys[i].obj == obj) ax->cyc_sys[i] = (HxrCycSys){0, 0};
}

void hxr_cycsys_run(HxrInst* h, AxisData* ax) {
  for (int i = 0; i < HXR_CYC_SYS_MAX; ++i)
    if (ax->cyc_sys[i].fn) ax->cyc_sys[i].fn(h, ax, ax->cyc_sys[i].obj);
}
