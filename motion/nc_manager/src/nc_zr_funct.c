/* The operating-system functions the NC manager finds by name at start-up: the module
 * functions (newer or older set), the task-class and program functions, clock, user-log
 * and logbook functions, the copying of modules, the file functions and "ncda_wr". A
 * slot stays 0 when its function is missing; only the ones named required stop the
 * start-up. */
#include "nc_zr_funct.h"
#include "nc_errrec.h"
#include "config/nc_config.h"
#include "zr/symbols.h"
#include "zr/syslog.h"
#include <ctype.h>
#include <stdio.h>
#include <string.h>

/* Turns function names into addresses and keeps them in the slots of NC_ZR_FUNCT and of the NC
   list. InitZrFunct clears the table, settles which set of module functions is used, then looks up
   the required functions and last the optional ones, so an early return leaves the later slots 0.
   Both lookup functions report through missing(), where the kind chooses between an error entry, a
   warning and silence; their callers decide from the result whether to go on. The file functions
   and "ncda_wr" go into the list and do not need the table. */
int ZR_has_min_version(const char* v, const char* min) {
  /* The letter counts only when the digits are equal: "B408" against "A410" answers 0, as "408" is
     below "410", while "b410" against "A410" answers 1. Both texts need four readable characters;
     no NUL is looked for. */
  const int digits = memcmp(v + 1, min + 1, 3);
  if (digits != 0) return digits > 0;
  return toupper((unsigned char)v[0]) >= toupper((unsigned char)min[0]);
}

/* Answers 1 whatever the kind, so that a lookup can return it directly as its own "not found"
   result. */
static unsigned missing(const char* name, unsigned kind, int quoted, uint32_t status) {
  char buf[96];
  if (quoted) snprintf(buf, sizeof buf, "\"%s\" (see info)", name);
  else snprintf(buf, sizeof buf, "%s", name);
  if (kind == 1) ER_write_string(NC_LOG_ERR, status, 1, buf);
  else if (kind == 2) ER_write_string(NC_LOG_WARN, status, quoted ? 2 : 3, buf);
  return 1;
}

unsigned get_p_zr_function(const char* name, void** address, unsigned kind) {
  UDINT a = 0;
  const unsigned r = sysSymFindByName(name, &a, NULL);
  *address = (void*)(uintptr_t)a;
  /* An address of 0 counts as missing even when the lookup itself reports success. */
  return r == 0 && a ? 0 : missing(name, kind, 0, 0);
}

unsigned get_p_global_function(const char* name, void** address, unsigned kind) {
  UDINT a = 0;
  const unsigned r = SystemGotSearch(name, &a, NULL, 0);
  *address = (void*)(uintptr_t)a;
  /* Unlike get_p_zr_function, this passes the lookup's status on to the log entry. */
  return r == 0 && a ? 0 : missing(name, kind, 1, r);
}

/* The two module-function sets in the table's order; a bit per name in the masks. */
static const char* const newFunctionNames[15] = {
    "_moGetFirst", "_moGetNext", "_moFindByName", "_moHandleToHobrintId", "_moGetNameRef",
    "_moGetModulePtr", "_moGetType", "_moGetMemType", "_moAttach", "_moDetach", "_moOffset",
    "_moReadS", "_moGetVersion", "_moGetRevision", "_KV_installEx"};
static const char* const oldFunctionNames[3] = {"_KV_install", "_SS_get_tab", "_MO_modul_search"};

static unsigned module_functions(NC_ZR_FUNCT* t) {
  nc_zr_funct_find_module_functions(t);
  void** new_slots[15] = {
      (void**)&t->pMoGetFirst, (void**)&t->pMoGetNext, (void**)&t->pMoFindByName,
      (void**)&t->pMoHandleToHobrintId, (void**)&t->pMoGetNameRef, (void**)&t->pMoGetModulePtr,
      (void**)&t->pMoGetType, (void**)&t->pMoGetMemType, (void**)&t->pMoAttach, (void**)&t->pMoDetach,
      (void**)&t->pMoOffset, (void**)&t->pMoReadS, (void**)&t->pMoGetVersion, (void**)&t->pMoGetRevision,
      (void**)&t->pKV_installEx};
  void** old_slots[3] = {(void**)&t->pKV_install, (void**)&t->pSS_get_tab, (void**)&t->pMO_modul_search};
  uint32_t miss_new = 0, miss_old = 0;
  /* Every name is tried even after a miss, so that the masks are complete for the log entries
     below. */
  for (int i = 0; i < 15; ++i)
    if (get_p_zr_function(newFunctionNames[i], new_slots[i], 0)) miss_new |= 1u << i;
  for (int i = 0; i < 3; ++i)
    if (get_p_zr_function(oldFunctionNames[i], old_slots[i], 0)) miss_old |= 1u << i;
  t->use_old_mo_funct = 0;
  if (!miss_new) return 0;
  /* The older set is used only when the newer one has a gap and all three older functions exist.
     Newer slots that were found stay filled then, so use_old_mo_funct tells which set applies, not
     a nonzero slot. */
  if (!miss_old) {
    t->use_old_mo_funct = 1;
    return 0;
  }
  char buf[64];
  for (int i = 0; i < 15; ++i)
    if (miss_new & (1u << i)) {
      /* Each entry carries the whole mask as its status: with only "_moGetNext" (bit 1) and
         "_moGetModulePtr" (bit 5) missing, both entries show 34. */
      snprintf(buf, sizeof buf, "\"%s\" (see info)", newFunctionNames[i]);
      ER_write_string(10760u, miss_new, 1, buf);
    }
  for (int i = 0; i < 3; ++i)
    if (miss_old & (1u << i)) {
      snprintf(buf, sizeof buf, "\"%s\" (see info)", oldFunctionNames[i]);
      ER_write_string(10760u, miss_old, 1, buf);
    }
  ER_write_string(NC_LOG_ERR, 0, 1, "ZR functions not available");
  return 1;
}

unsigned InitZrFunct(NC_ZR_FUNCT* t) {
  memset(t, 0, sizeof *t);
  if (module_functions(t)) return 1;
  /* The || stops at the first miss, so when both functions are missing only
     "_TcGetCurrentProgramId" is logged. */
  if (get_p_zr_function("_TcGetCurrentProgramId", &t->pTcGetCurrentProgramId, 1) ||
      get_p_zr_function("_cypGetTcNo", &t->pCypGetTcNo, 1))
    return 1;
  void* stamp = NULL;
  get_p_zr_function("_siosGetTimeStamp", &stamp, 2);
  t->pSiosGetTimeStamp = (uint32_t(*)(void))stamp;
  void* clock = NULL;
  get_p_zr_function("_siosClockGetTime", &clock, 0);
  t->pSiosClockGetTime = (void (*)(uint32_t*, uint32_t*))clock;
  static const struct { const char* name; size_t ofs; } optional[] = {
      {"DT_TO_DTStructure", offsetof(NC_ZR_FUNCT, pDT_TO_DTStructure)},
      {"DTStructure_TO_DT", offsetof(NC_ZR_FUNCT, pDTStructure_TO_DT)},
      {"_cypCreateDynamicProg", offsetof(NC_ZR_FUNCT, pCypCreateDynamicProg)},
      {"_cypCreateDynamicProgEx", offsetof(NC_ZR_FUNCT, pCypCreateDynamicProgEx)},
      {"_cypDeleteDynamicProg", offsetof(NC_ZR_FUNCT, pCypDeleteDynamicProg)},
      {"_UserLogEvent", offsetof(NC_ZR_FUNCT, pUserLogEvent)},
      {"_siosGetTimeUsec", offsetof(NC_ZR_FUNCT, pSiosGetTimeUsec)},
      {"_siosGetTickUsec", offsetof(NC_ZR_FUNCT, pSiosGetTickUsec)},
      {"_TcNo2Name", offsetof(NC_ZR_FUNCT, pTcNo2Name)},
      {"_TcGetHandle", offsetof(NC_ZR_FUNCT, pTcGetHandle)},
      {"_TcInfoGetCycleOutputReleaseDisplacement", offsetof(NC_ZR_FUNCT, pTcInfoGetCycleOutputReleaseDisplacement)},
      {"_ZRRegDirectGetLong", offsetof(NC_ZR_FUNCT, pZRRegDirectGetLong)},
      {"_CopyKvmModuleByName", offsetof(NC_ZR_FUNCT, pCopyKvmModuleByName)},
  };
  /* The slots are reached by their byte offset in the table, so an entry added above must name a
     slot that holds a pointer. */
  for (size_t i = 0; i < sizeof optional / sizeof optional[0]; ++i)
    get_p_zr_function(optional[i].name, (void**)((uint8_t*)t + optional[i].ofs), 0);
  /* Needs the slots filled by the loop above. A program that is created must also be deletable, so
     the delete function is required, with either of the two create functions. */
  t->dyn_cyc_prog = t->pCypDeleteDynamicProg && (t->pCypCreateDynamicProg || t->pCypCreateDynamicProgEx);
  return 0;
}

void nc_read_tamberlo_fun(MC_NC_LIST* list) {
  static const char* const names[7] = {"FileCreate", "FileOpen", "FileClose", "FileRead",
                                       "FileWrite",  "FileCopy", "FileDelete"};
  unsigned found = 0;
  /* No early exit: with six of seven found, six slots hold addresses but file_fns_found is 0, so
     the flag has to be tested rather than a single slot. */
  for (int i = 0; i < 7; ++i) found += get_p_global_function(names[i], &list->file_fns[i], 0) == 0;
  list->file_fns_found = found == 7;
}

unsigned nc_read_ncda_fun(MC_NC_LIST* list) {
  /* The miss is logged by the lookup (kind 1); here it only becomes the start-up error number. */
  return get_p_global_function("ncda_wr", &list->ncda_wr, 1) ? NC_ERR_STARTUP : 0;
}
