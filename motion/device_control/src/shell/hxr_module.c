/* The loader entries of Orv10hxr: at load the module finds its HXR_NcCfg in the NC
 * manager (or in the other motion product's driver) and enters its version word and start
 * function; the start function starts the module's instance on the record it is called
 * with, and enters the cyclic function. The exit clears both functions again. */
#include "hxr_net_drive.h"
#include "hxr_start.h"
#include "zr/loader.h"
#include "zr/nc.h"
#include "zr/symbols.h"
#include "zr/syslog.h"

#define HXR_CFG_CODE 0xFFF0u
#define HXR_CFG_LOGGER 10560u

static HxrInst module_inst;
static HXR_NcCfg* bound; /* the record the version and start function went into */

static void cfg_warning(const char* tail, uint32_t info) {
  char text[64] = "OrvHxr";
  size_t n = 6;
  for (const char* s = tail; *s && n < sizeof text - 1; ++s) text[n++] = *s;
  text[n] = 0;
  ER_write_string(HXR_CFG_LOGGER, info, 2, text);
}

HXR_NcCfg* hxrCfgPtr(uint16_t code, uint16_t index) {
  UDINT fn = 0, info = 0, result = 0;
  if (SystemGotSearch("ydnGetHxrCfgPtr", &fn, &info, 0) == 0 && fn) {
    const UINT r = ((UINT(*)(UINT, UINT, UDINT*))(uintptr_t)fn)(code, index, &result);
    if (r == 0) return (HXR_NcCfg*)(uintptr_t)result;
    if (r != NC_ERR_NO_MANAGER) cfg_warning(": Error when accessing OrvDrv NcConfig", r);
    return NULL;
  }
  fn = 0;
  if (SystemGotSearch("ncalloc", &fn, &info, 0) == 0 && fn) {
    const UINT r = ((UINT(*)(UINT, UINT, UINT, UINT, UDINT*))(uintptr_t)fn)(0x8000u, 0xFFFFu, code, index, &result);
    if (r == 0) return (HXR_NcCfg*)(uintptr_t)result;
    if (r != NC_ERR_NO_MANAGER) cfg_warning(": Error when accessing ORV10MAN NcConfig", r);
    return NULL;
  }
  cfg_warning(": NcConfig access function not available", 0);
  return NULL;
}

static void hxr_cyclic(void) {
  if (module_inst.hxr_if_cfg.sys_time) hxr_cyclic_inst(&module_inst);
}

static uint32_t ncHxrStart(HXR_NcCfg* cfg) {
  hxr_inst_init(&module_inst);
  return hxr_start(&module_inst, cfg, (void*)&hxr_cyclic);
}

static long ORV10HXR_init(long phase) {
  if (phase != 1) return 0;
  HXR_NcCfg* rec = hxrCfgPtr(HXR_CFG_CODE, 1);
  if (rec) {
    rec->version = HXR_VERSION_WORD;
    rec->start_fn = (void*)&ncHxrStart;
    bound = rec;
  }
  return 0;
}

/* Also a record that was bound but never started loses the start function, which would
 * otherwise point into the unloaded module. */
static long ORV10HXR_exit(long phase) {
  (void)phase;
  HXR_NcCfg* recs[2] = {module_inst.pHXR_NcCfg, bound};
  for (unsigned i = 0; i < 2; ++i)
    if (recs[i] && (recs[i]->start_fn == (void*)&ncHxrStart || recs[i] == module_inst.pHXR_NcCfg)) {
      recs[i]->start_fn = NULL;
      recs[i]->cyclic_fn = NULL;
    }
  module_inst.pHXR_NcCfg = NULL;
  module_inst.hxr_if_cfg.sys_time = NULL;
  bound = NULL;
  hxr_net_forget();
  return 0;
}

ZR_MODULE_DEFINE("orv10hxr", 0, ORV10HXR_init, ORV10HXR_exit, 0x50, 0x92);
