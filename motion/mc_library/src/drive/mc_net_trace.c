/* MC_KV_NetTrace starts, stops, resets, marks and saves the network trace of the drive
 * network (on the NC manager's network-global object, subject 404), holding the
 * network-trace lock from the command's issue until its end is seen; and
 * MC_KV_ReadNetTraceStatus reports whether the trace records. */
#include "orv10/mc/mc_drive.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_drive_fields.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_trace_obj.h"
#include "mc_trace_steps.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include "mc_exec_end.h"

#define NT_SUBJECT 404u
#define NT_START 258u
#define NT_STOP 259u
#define NT_RESET 320u
#define NT_SAVE 341u
#define NT_MARK_SET 4437u
#define NT_MARK_CLEAR 4416u

/* 1 when the command's end shows in the network-global object's flags. */
static int nt_done(uint16_t command, const uint8_t* ng) {
  switch (command) {
    case NT_START: return orv_atomic_acquire_u8(ng + MC_NG_TRACE_ON) == 1;
    case NT_STOP: return orv_atomic_acquire_u8(ng + MC_NG_TRACE_ON) == 0;
    case NT_RESET: return orv_atomic_acquire_u8(ng + MC_NG_RESET) == 0;
    case NT_MARK_SET: return orv_atomic_acquire_u8(ng + MC_NG_MARK) == 1;
    default: return orv_atomic_acquire_u8(ng + MC_NG_MARK) == 0;
  }
}

void MC_KV_NetTrace(MC_KV_NetTrace_typ* b) {
  if (!b->Execute && !b->Busy && !b->Done && !b->Error && !b->errorLatch) return;
  if (!b->Execute) b->edge = 0;
  uint16_t ev = 0;
  const McTraceWords w = MC_TRACE_WORDS_OF(b);
  MC_TRACE_PTRS p;
  uint8_t* ng = GetTracePointers(&p, mcFB_KV_NET_TRACE);
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0:
        b->doneLatch = b->busyLatch = 0;
        if (!b->Execute || b->edge) break;
        b->edge = 1;
        b->internalError = 0;
        b->errorLatch = 0;
        __builtin_memset(&b->errorRecord, 0, sizeof b->errorRecord);
        if (!IsGlobalPointerAvailable(12) || !ng) {
          McTraceFail(&w, mcERR_NOT_INITIALISED, &ev);
          break;
        }
        if (b->Configuration.Reserved != 0) {
          McTraceFail(&w, mcERR_SCALED_VALUE, &ev);
          break;
        }
        b->command = b->Command;
        b->config = b->Configuration;
        b->busyLatch = 1;
        b->state = 20;
        again = 1;
        break;
      case 20: {
        if (b->command == NT_SAVE) {
          if (McTraceSaveIssue(&w, &b->config.File, mcFB_KV_NET_TRACE, &ev) == 1) b->state = 30;
          break;
        }
        if (!lockTrcObj(p.lock)) break;
        const uint16_t r = McNcaction((const ORV10AXIS_typ*)ng, NT_SUBJECT, b->command, mcFB_KV_NET_TRACE);
        if (r == 0) {
          b->state = 30;
          again = 1;
          break;
        }
        unlockTrcObj(p.lock);
        if (r > 1) McTraceFail(&w, mcERR_SCALED_VALUE, &ev);  /* 1 (busy): retried */
        break;
      }
      case 30:
        if (b->command == NT_SAVE) {
          McTraceSaveStatus(&w, &b->errorRecord, mcFB_KV_NET_TRACE, &ev);
        } else if (nt_done(b->command, ng)) {
          unlockTrcObj(p.lock);
          McTraceDone(&w, &ev);
        }
        break;
      case 40:
      case 255:
        again = MC_EXEC_LEAVE_END(b) && b->Execute;
        break;
      default:
        b->state = 0;
        break;
    }
  }
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_KV_NET_TRACE << 16) | ev, ng, b->internalError);
  McTraceOutputs(&w, &b->Done, &b->Busy, &b->Error, &b->ErrorID);
  b->ErrorRecord = b->errorRecord;
}

static uint16_t nt_running(const uint8_t* ng) { return orv_atomic_acquire_u8(ng + MC_NG_TRACE_ON) ? 1u : 0u; }

void MC_KV_ReadNetTraceStatus(MC_KV_ReadNetTraceStatus_typ* b) {
  const uint8_t* ng = p_mc_list ? (const uint8_t*)p_mc_list->pNetGlobal : (const uint8_t*)0;
  const McTraceStatusWords w = MC_TRACE_STATUS_OF(b, Running);
  McTraceStatusCall(&w, b->Enable, b->Configuration.Reserved, 12, ng, nt_running, mcFB_KV_READ_NET_TRACE_STATUS);
}
