/* The trace objects' fields and the steps the trace blocks share: which object and lock
 * belong to a block, acknowledging the object's errors, reading a save's outcome and
 * issuing a save with the file parameters copied into the object's save record. */
#include "mc_trace_obj.h"
#include "mc_command.h"
#include "mc_drive_fields.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/orv_atomic.h"
#include <string.h>

/* Maps a function block id to its trace object and runs the object's error acknowledgement and
   data save through the NC manager. SaveTrace takes the trace lock and keeps it across calls once
   the save is accepted; GetTraceDatObjStatus must then be polled until it reports done or failed,
   because it releases the lock. All steps find their fields through the same pointer set, which is
   zeroed when there is no object. */
uint8_t* GetTracePointers(MC_TRACE_PTRS* p, uint16_t fb) {
  memset(p, 0, sizeof *p);
  if (!p_mc_list || !p_mc_list->pServiceArea) return NULL;
  uint8_t* obj;
  unsigned save, err, lock;
  if (fb == mcFB_KV_NET_TRACE) {
    obj = (uint8_t*)p_mc_list->pNetGlobal;
    save = MC_NG_SAVE, err = MC_NG_ERR, lock = MC_SVC_NET_TRACE_LOCK;
  } else if (fb == mcFB_KV_PAR_TRACE || fb == mcFB_KV_PAR_TRACE_CONFIG) {
    obj = (uint8_t*)p_mc_list->pMultiAxTrace;
    save = MC_MT_SAVE, err = MC_MT_ERR, lock = MC_SVC_PAR_TRACE_LOCK;
  } else {
    return NULL;
  }
  if (!obj) return NULL;
  p->save = obj + save;
  p->status = obj + err;
  /* The error record starts 4 bytes after the summary, for the network trace at 40 + 4 = 44. */
  p->err = (const ErrorRecord*)(obj + err + 4u);
  p->lock = p_mc_list->pServiceArea + lock;
  return obj;
}

uint16_t AckTraceErrors(uint16_t fb) {
  MC_TRACE_PTRS p;
  uint8_t* obj = GetTracePointers(&p, fb);
  if (!obj) return 0;
  McNcaction((const ORV10AXIS_typ*)obj, 1u, 257u, 0u);
  /* The three bytes are joined low byte first: 0, 1, 0 gives 256, which still counts as pending.
     The caller acknowledges again on its next call. */
  const uint32_t pending = (uint32_t)orv_atomic_relaxed_load_u8(p.status) |
                           (uint32_t)orv_atomic_relaxed_load_u8(p.status + 1) << 8 |
                           (uint32_t)orv_atomic_relaxed_load_u8(p.status + 2) << 16;
  return pending ? MC_TRACE_BUSY : 0u;
}

uint16_t GetTraceDatObjStatus(MC_ERROR_RECORD_OUT* out, uint16_t fb) {
  MC_TRACE_PTRS p;
  if (!GetTracePointers(&p, fb)) return MC_TRACE_BUSY;
  if (orv_atomic_acquire_u8(p.save + MC_TS_DONE) == 1) {
    unlockTrcObj(p.lock);
    return 0;
  }
  /* An error byte without an error number is not yet an outcome, so the save still counts as busy
     and the lock stays taken. */
  if (orv_atomic_acquire_u8(p.save + MC_TS_ERROR) == 1 && p.err->Number) {
    MC_ERROR_REPORT r;
    r.rec = *p.err;
    r.type = 0;
    GetErrorType(&r);
    out->ParID = r.rec.ParID;
    out->Number = r.rec.Number;
    out->Info = r.rec.Info;
    out->Type = r.type;
    unlockTrcObj(p.lock);
    return MC_TRACE_FAILED;
  }
  return MC_TRACE_BUSY;
}

/* At most 31 characters of a 34-byte name, zero-filled to the 32 bytes of the record. */
static void put_name(char* dst, const char* src) {
  /* The copy stops at 31 characters, so byte 31 of the field stays 0 and the name is terminated
     even when cut. */
  unsigned n = 0;
  while (n < 31u && src[n]) ++n;
  memset(dst, 0, 32);
  memcpy(dst, src, n);
}

void mc_trace_put_file(uint8_t* save, const MC_TRACE_FILE_typ* f) {
  put_name((char*)save + MC_TS_NAME, f->Name);
  put_name((char*)save + MC_TS_DEVICE, f->Device);
  memcpy(save + MC_TS_TYPE, &f->Type, 2);
  memcpy(save + MC_TS_FORMAT, &f->Format, 2);
}

uint16_t SaveTrace(const MC_TRACE_FILE_typ* f, uint16_t fb, uint16_t* refusal) {
  MC_TRACE_PTRS p;
  uint8_t* obj = GetTracePointers(&p, fb);
  *refusal = 0;
  if (!obj || !lockTrcObj(p.lock)) return MC_TRACE_BUSY;
  /* Filled in under the lock and before the action, so the request finds complete parameters. */
  mc_trace_put_file(p.save, f);
  const uint16_t r = McNcaction((const ORV10AXIS_typ*)obj, fb == mcFB_KV_NET_TRACE ? 404u : 304u, 341u, fb);
  if (r == 0) return 0;
  /* No save is running after a refusal, so nobody would poll for an outcome and free the lock
     later. */
  unlockTrcObj(p.lock);
  *refusal = r;
  return MC_TRACE_BUSY;
}
