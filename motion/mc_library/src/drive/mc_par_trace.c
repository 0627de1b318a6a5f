/* The multi-axis parameter trace: MC_KV_ParTrace starts it (also with its data saved when
 * it ends), stops it and saves its data; MC_KV_ParTraceConfig loads and saves its
 * configuration (the NC manager's ".mtc" configurations); MC_KV_ReadParTraceStatus reports
 * the trace object's state. The parameter-trace lock is held from a command's issue until
 * its end is seen (a stop takes none). */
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
#include <string.h>

#define PT_SUBJECT 304u
#define PT_CFG_SUBJECT 305u
#define PT_START 260u
#define PT_STOP 261u
#define PT_SAVE 341u
#define PT_START_SAVE 601u
#define PT_LOAD 276u
#define PT_LOADED 21u
#define ERR_NOT_NOW 29282u

static uint8_t trace_state(const uint8_t* obj) { return orv_atomic_acquire_u8(obj + MC_MT_STATE); }
static int recording(uint8_t s) { return s >= 1u && s <= 19u; }

/* The object's current error into a block's error record (with its class). */
static void copy_error(MC_ERROR_RECORD_OUT* out, const MC_TRACE_PTRS* p) {
  MC_ERROR_REPORT r;
  r.rec = *p->err;
  r.type = 0;
  GetErrorType(&r);
  out->ParID = r.rec.ParID;
  out->Number = r.rec.Number;
  out->Info = r.rec.Info;
  out->Type = r.type;
}

/* The result of issuing a command: 1 taken; 0 retried next call (the lock released);
 * -1 refused (the lock released, the block failed). */
static int pt_issue(const McTraceWords* w, uint8_t* lock, uint16_t r, uint16_t* ev) {
  if (r == 0) return 1;
  if (lock) unlockTrcObj(lock);
  if (r > 1) McTraceFail(w, mcERR_SCALED_VALUE, ev);
  return r > 1 ? -1 : 0;
}

void MC_KV_ParTrace(MC_KV_ParTrace_typ* b) {
  if (!b->Execute && !b->Busy && !b->Done && !b->Error && !b->errorLatch) return;
  const int rising = b->Execute && !b->edge;
  if (!b->Execute) b->edge = 0;
  uint16_t ev = 0;
  const McTraceWords w = MC_TRACE_WORDS_OF(b);
  MC_TRACE_PTRS p;
  uint8_t* mt = GetTracePointers(&p, mcFB_KV_PAR_TRACE);
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->doneLatch = b->busyLatch = 0;
        if (!b->Execute || b->edge) break;
        b->edge = 1;
        b->internalError = 0;
        b->errorLatch = 0;
        b->seenRunning = 0;
        memset(&b->errorRecord, 0, sizeof b->errorRecord);
        const uint16_t c = b->Command;
        uint16_t e = 0;
        if (!IsGlobalPointerAvailable(11) || !mt) e = mcERR_NOT_INITIALISED;
        else if (c != PT_START && c != PT_STOP && c != PT_SAVE && c != PT_START_SAVE) e = mcERR_SCALED_VALUE;
        else if ((c == PT_START || c == PT_START_SAVE) && trace_state(mt) >= 2u) e = ERR_NOT_NOW;
        else if (b->Configuration.Reserved != 0) e = mcERR_SCALED_VALUE;
        if (e) {
          McTraceFail(&w, e, &ev);
          break;
        }
        b->command = c;
        b->config = b->Configuration;
        b->busyLatch = 1;
        b->state = 10;
        again = 1;
        break;
      }
      case 10:
        if (AckTraceErrors(mcFB_KV_PAR_TRACE) != 0) break;
        b->state = 20;
        again = 1;
        break;
      case 20: {
        const ORV10AXIS_typ* obj = (const ORV10AXIS_typ*)mt;
        int k;
        if (b->command == PT_SAVE) {
          k = McTraceSaveIssue(&w, &b->config.File, mcFB_KV_PAR_TRACE, &ev);
        } else if (b->command == PT_STOP) {
          k = pt_issue(&w, NULL, McNcaction(obj, PT_SUBJECT, PT_STOP, mcFB_KV_PAR_TRACE), &ev);
        } else {
          if (!lockTrcObj(p.lock)) break;
          if (b->command == PT_START_SAVE) mc_trace_put_file(p.save, &b->config.File);
          memcpy(mt + MC_MT_CONFIG, &b->config.Trace, sizeof b->config.Trace);
          k = pt_issue(&w, p.lock, McNcaction(obj, PT_SUBJECT, b->command, mcFB_KV_PAR_TRACE), &ev);
        }
        if (k == 1) b->state = 30;
        break;
      }
      case 30: {
        const uint8_t s = trace_state(mt);
        switch (b->command) {
          case PT_START:
            if (recording(s)) {
              unlockTrcObj(p.lock);
              McTraceDone(&w, &ev);
            } else if (s == 0) {
              copy_error(&b->errorRecord, &p);
              unlockTrcObj(p.lock);
              McTraceFail(&w, mcERR_SCALED_VALUE, &ev);
            }
            break;
          case PT_STOP:
            if (s <= 1u) McTraceDone(&w, &ev);
            break;
          case PT_SAVE: McTraceSaveStatus(&w, &b->errorRecord, mcFB_KV_PAR_TRACE, &ev); break;
          default:  /* start and save when finished */
            if (rising) {  /* a new edge starts the block again */
              unlockTrcObj(p.lock);
              b->edge = 0;
              b->state = 0;
              again = 1;
            } else if (recording(s)) {
              b->seenRunning = 1;
              McTraceSaveStatus(&w, &b->errorRecord, mcFB_KV_PAR_TRACE, &ev);
            } else if (s == 0 && b->seenRunning) {
              unlockTrcObj(p.lock);  /* ended before its data was saved: no Done */
              b->state = 40;
            } else if (s == 0) {
              copy_error(&b->errorRecord, &p);
              unlockTrcObj(p.lock);
              McTraceFail(&w, mcERR_SCALED_VALUE, &ev);
            }
            break;
        }
        break;
      }
      case 40:
      case 255:
        again = MC_EXEC_LEAVE_END(b) && b->Execute;
        break;
      default:
        b->state = 0;
        break;
    }
  }
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_KV_PAR_TRACE << 16) | ev, mt, b->internalError);
  McTraceOutputs(&w, &b->Done, &b->Busy, &b->Error, &b->ErrorID);
  b->ErrorRecord = b->errorRecord;
}

void MC_KV_ParTraceConfig(MC_KV_ParTraceConfig_typ* b) {
  if (!b->Execute && !b->Busy && !b->Done && !b->Error && !b->errorLatch) return;
  const int rising = b->Execute && !b->edge;
  if (!b->Execute) b->edge = 0;
  uint16_t ev = 0;
  const McTraceWords w = MC_TRACE_WORDS_OF(b);
  MC_TRACE_PTRS p;
  uint8_t* mt = GetTracePointers(&p, mcFB_KV_PAR_TRACE_CONFIG);
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->doneLatch = b->busyLatch = 0;
        if (!b->Execute || b->edge) break;
        b->edge = 1;
        b->internalError = 0;
        b->errorLatch = 0;
        memset(&b->errorRecord, 0, sizeof b->errorRecord);
        uint16_t e = 0;
        if (!IsGlobalPointerAvailable(11) || !mt) e = mcERR_NOT_INITIALISED;
        else if (b->Command != PT_LOAD && b->Command != PT_SAVE) e = mcERR_SCALED_VALUE;
        else if (b->DataAddress == 0) e = mcERR_DATA_ADDRESS;
        if (e) {
          McTraceFail(&w, e, &ev);
          break;
        }
        b->command = b->Command;
        b->dataAddress = b->DataAddress;
        memcpy(&b->record, (const void*)(uintptr_t)b->DataAddress, sizeof b->record);
        b->file = b->FileParameters;
        b->busyLatch = 1;
        b->state = 10;
        again = 1;
        break;
      }
      case 10:
        if (AckTraceErrors(mcFB_KV_PAR_TRACE_CONFIG) != 0) break;
        b->state = 20;
        again = 1;
        break;
      case 20: {
        if (b->command == PT_LOAD) {
          const uint8_t s = trace_state(mt);
          if (s != PT_LOADED && s >= 2u) {
            McTraceFail(&w, ERR_NOT_NOW, &ev);
            break;
          }
        }
        if (!lockTrcObj(p.lock)) break;
        mc_trace_put_file(p.save, &b->file);
        if (b->command == PT_SAVE) memcpy(mt + MC_MT_CONFIG, &b->record.Trace, sizeof b->record.Trace);
        const int k = pt_issue(&w, p.lock, McNcaction((const ORV10AXIS_typ*)mt, PT_CFG_SUBJECT, b->command,
                                                      mcFB_KV_PAR_TRACE_CONFIG), &ev);
        if (k == 1) b->state = 30;
        break;
      }
      case 30: {
        if (b->command == PT_SAVE && rising) {
          unlockTrcObj(p.lock);
          b->edge = 0;
          b->state = 0;
          again = 1;
          break;
        }
        const uint16_t r = GetTraceDatObjStatus(&b->errorRecord, mcFB_KV_PAR_TRACE_CONFIG);
        if (r == 0) {
          if (b->command == PT_LOAD) {
            MC_TRACE_CONFIG_RECORD_typ* rec = (MC_TRACE_CONFIG_RECORD_typ*)(uintptr_t)b->dataAddress;
            memcpy(&rec->Trace, mt + MC_MT_CONFIG, sizeof rec->Trace);
            rec->Status = 0;
          }
          McTraceDone(&w, &ev);
        } else if (r == MC_TRACE_FAILED) {
          McTraceFail(&w, mcERR_SEE_ERROR_RECORD, &ev);
        }
        break;
      }
      case 40:
      case 255:
        again = MC_EXEC_LEAVE_END(b) && b->Execute;
        break;
      default:
        b->state = 0;
        break;
    }
  }
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_KV_PAR_TRACE_CONFIG << 16) | ev, mt, b->internalError);
  McTraceOutputs(&w, &b->Done, &b->Busy, &b->Error, &b->ErrorID);
  b->ErrorRecord = b->errorRecord;
}

static uint16_t pt_state(const uint8_t* mt) { return trace_state(mt); }

void MC_KV_ReadParTraceStatus(MC_KV_ReadParTraceStatus_typ* b) {
  const uint8_t* mt = p_mc_list ? (const uint8_t*)p_mc_list->pMultiAxTrace : (const uint8_t*)0;
  const McTraceStatusWords w = MC_TRACE_STATUS_OF(b, TraceState);
  McTraceStatusCall(&w, b->Enable, b->Configuration.Reserved, 11, mt, pt_state, mcFB_KV_READ_PAR_TRACE_STATUS);
}
