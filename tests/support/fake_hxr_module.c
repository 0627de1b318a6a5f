/* A stand-in of the device-controller library for the NC manager's tests, loaded as the
 * module "orv10hxr": in phase 1 it finds its HXR_NcCfg record through the NC allocation
 * call (type 0xFFF0), writes its version word 0x5092 at +40 and its start function at
 * +24; the start function refuses a record without a time stamp (12) or with a tolerance
 * (14), else enters the cyclic function at +28. Each cycle answers every node's pending
 * acyclic request by echoing it into the response (pending flag cleared, ready set,
 * data before flag). The exit clears both functions. fake_hxr_cycles counts the cycles. */
#include <string.h>
#include "orv10/nc_list.h"
#include "zr/loader.h"
#include "zr/nc.h"

__attribute__((visibility("default"))) uint32_t fake_hxr_cycles;
static HXR_NcCfg* served;

static void hxr_cyclic(void) {
  ++fake_hxr_cycles;
  if (!served) return;
  for (uint16_t i = 0; i < served->if_count; ++i)
    for (uint16_t k = 0; k < served->ifs[i].axis_count; ++k) {
      HxrAxisCfg* n = &served->ifs[i].axes[k];
      uint32_t* req = (uint32_t*)n->acyc_request;
      uint32_t* resp = (uint32_t*)n->acyc_response;
      if (!req || !resp) continue;
      if (!__atomic_load_n(&req[0], __ATOMIC_ACQUIRE) || __atomic_load_n(&resp[0], __ATOMIC_ACQUIRE)) continue;
      __atomic_store_n(&req[0], 0u, __ATOMIC_RELEASE);
      resp[1] = req[1];
      memcpy(resp + 2, req + 2, req[1] <= 256u ? req[1] : 256u);
      __atomic_store_n(&resp[0], 1u, __ATOMIC_RELEASE);
    }
}

static uint32_t ncHxrStart(HXR_NcCfg* rec) {
  if (!rec) return 11;
  if (!rec->systime_us) return 12;
  if (rec->tolerance_us) return 14;
  served = rec;
  rec->cyclic_fn = (void*)&hxr_cyclic;
  return 0;
}

static long fake_init(long phase) {
  if (phase != 1) return 0;
  UDINT adr = 0;
  if (ncalloc(0x8000, 0xFFFF, 0xFFF0, 1, &adr) != 0 || !adr) return 0;
  HXR_NcCfg* rec = (HXR_NcCfg*)(uintptr_t)adr;
  rec->version = 0x5092;
  rec->start_fn = (void*)&ncHxrStart;
  served = NULL;
  return 0;
}

static long fake_exit(long phase) {
  UDINT adr = 0;
  if (phase == 1 && ncalloc(0x8000, 0xFFFF, 0xFFF0, 1, &adr) == 0 && adr) {
    HXR_NcCfg* rec = (HXR_NcCfg*)(uintptr_t)adr;
    rec->start_fn = NULL;
    rec->cyclic_fn = NULL;
  }
  served = NULL;
  return 0;
}

ZR_MODULE_DEFINE("orv10hxr", 0, fake_init, fake_exit, 1, 0);
