/* The axis error blocks (orv10/mc/mc_axis_error.h): MC_ReadAxisError and
 * MC_KV_ReadAxisError read an object's error queue (an axis, or the network-global
 * object), have the NC manager write the current error's text into the application's
 * buffer (1/271) and acknowledge errors (1/257); MC_KV_AxisErrorCollector ORs the error
 * flags of one or all axes; MC_KV_CommandError sends the drive a command of its error
 * handling (1/281); MC_KV_GetErrorText has the message-text function describe any error
 * record, through the one shared request record under its lock.
 * A busy acknowledge is retried in the next call; a text-module name longer than the
 * 11 characters its 12-byte fields hold is refused. */
#include "orv10/mc/mc_axis_error.h"
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include <string.h>

/* The block numbers serve twice: McNcaction receives them with a request, and trace puts them into
   the upper half of its event word. */
#define FB_READ_AXIS_ERROR    41u
#define FB_KV_READ_AXIS_ERROR 105u
#define FB_COLLECTOR          104u
#define FB_COMMAND_ERROR      140u
#define FB_GET_ERROR_TEXT     77u
#define ERR_INPUT        29217u
#define ERR_ADDRESS      29257u
#define ERR_NO_NAME      29260u
#define ERR_LENGTH       29293u
#define ERR_NO_TEXT      29294u
/* The error-text record's width where no block has set one: a line of an IEC STRING. */
#define TEXT_START_COLUMNS 80u
/* Eleven characters leave the last byte of a 12-byte name field for the closing NUL. */
#define NAME_MAX_CHARS   11u

/* The network-global object is chosen by a marker, an Axis input whose low 32 bits are all ones.
   It is no address, so each user tests for it before following the pointer. */
static int is_network(const ORV10AXIS_typ* a) { return (uint32_t)(uintptr_t)a == 0xFFFFFFFFu; }
/* Stops at max even when no NUL was found, so an unterminated string is not read past its field. */
static size_t bounded_len(const char* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}
static size_t name_len(const char* s) { return bounded_len(s, MC_TEXT_NAME_STRING); }
/* The three counters are axis errors, axis warnings and function errors, as kre_counts hands them
   out. A warning alone therefore counts as a pending entry, and 1, 0 and 2 give 3. */
static uint16_t pending(const NC_ERR_DISPLAY* r) {
  return (uint16_t)(r->counts[0] + r->counts[1] + r->counts[2]);
}
/* Turns the formatter's status into the block's error number. Any status outside 1 to 3 gives 0,
   which means no known failure and not yet a finished text. */
static uint16_t status_error(uint16_t status) {
  return status == 1 ? ERR_ADDRESS : status == 2 ? ERR_LENGTH : status == 3 ? ERR_NO_TEXT : 0;
}
/* Address 0 stands for no buffer and is skipped. Otherwise the full length is zeroed, so the
   application's buffer has to be at least that long. */
static void clear_buffer(uint32_t address, uint16_t length) {
  if (address) memset((void*)(uintptr_t)address, 0, length);
}
/* Clearing all 12 bytes first and copying at most 11 keeps the field NUL-terminated and free of a
   longer earlier name. */
static void put_name(char dst[12], const char* src) {
  memset(dst, 0, 12);
  memcpy(dst, src, bounded_len(src, NAME_MAX_CHARS));
}
/* Event 0 means that nothing happened in this call worth a trace entry. For block 41 (0x29) the
   word is 0x00290000 plus the event. */
static void trace(uint16_t fb, uint16_t ev, void* object, uint16_t number) {
  if (ev) writeNetTraceInfo(((uint32_t)fb << 16) | ev, object, number);
}

/* ---- MC_ReadAxisError ---- */

void MC_ReadAxisError(MC_ReadAxisError_typ* b) {
  /* A disabled block whose outputs are already FALSE has nothing to do. If one of them is still
     TRUE the call goes on, so that the fall of Enable can reset it. */
  if (!b->Enable && !b->Busy && !b->Valid && !b->Error) return;
  b->Busy = 0;
  /* The rising edge is latched because it may come in a call whose state cannot acknowledge yet;
     state 30 uses it up. */
  if (b->Acknowledge && !b->ackPrevious) b->ackRequest = 1;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  /* A state sets again when its successor should run in the same call. The guard ends the loop
     after four passes, whatever the states ask for. */
  for (int again = 1, guard = 0; again && guard < 4; ++guard) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->Valid = b->Busy = b->errorLatch = 0;
        b->internalError = b->AxisErrorID = b->AxisErrorCount = 0;
        if (!b->Enable) break;
        const uint16_t e = axisTake(ax, &b->lastAxis);
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          break;
        }
        const size_t n = name_len(b->TextModuleName);
        if (n > NAME_MAX_CHARS) {
          b->state = McEnterError(&b->internalError, &ev, ERR_INPUT);
          break;
        }
        /* The input's name has priority. The axis's own axisText stands in only when a complete
           buffer is given, and without either the name is empty. */
        if (n) put_name(b->nameCopy, b->TextModuleName);
        else if (b->DataLength && b->DataAddress) put_name(b->nameCopy, mc_obj_of(ax)->axisText);
        else memset(b->nameCopy, 0, sizeof b->nameCopy);
        /* Text needs address, length and name together. A name without an address and a length
           without an address are refused with different numbers; with none of the three the block
           delivers the error number alone. */
        if (b->DataAddress) {
          if (!b->DataLength) b->state = McEnterError(&b->internalError, &ev, ERR_INPUT);
          else if (!b->nameCopy[0]) b->state = McEnterError(&b->internalError, &ev, ERR_NO_NAME);
          else {
            /* Name and length go into the axis's record once per start. The buffer address follows
               in state 10, before each text request. */
            memcpy(ax->err.name, b->nameCopy, 12);
            ax->err.data_len = b->DataLength;
            /* A record whose width nobody set (MC_KV_ReadAxisError with Mode 1 or 3 sets
             * format and width) would be refused by the formatter ("columns < 4"), and
             * this block has no Columns input: it starts the record with lines of at most
             * TEXT_START_COLUMNS (or the buffer's length), each ending with a NUL. */
            if (ax->err.format == 0 && ax->err.columns == 0) {
              ax->err.format = 1;
              /* A buffer of 50 bytes gets lines of 50 columns, one of 200 bytes gets 80. */
              ax->err.columns = b->DataLength < TEXT_START_COLUMNS ? b->DataLength : TEXT_START_COLUMNS;
            }
            b->textMode = 1;
          }
        } else if (n) {
          b->state = McEnterError(&b->internalError, &ev, ERR_ADDRESS);
        } else if (b->DataLength) {
          b->state = McEnterError(&b->internalError, &ev, ERR_INPUT);
        } else {
          b->textMode = 0;
        }
        /* The checks above put McEnterError's state into b->state and do not leave the switch
           themselves. Without this test a refused input would be overwritten by state 10. */
        if (b->state == 255) break;
        b->Busy = 1;
        ev = MC_EVENT_DONE;
        b->state = 10;
        again = 1;
        break;
      }
      case 10:
        if (!b->Enable) { b->state = 0; again = 1; break; }
        /* The counts and texts belong to the axis taken at the start, so another axis at the input
           ends the run with an error until Enable falls. */
        if (ax != b->lastAxis) { b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED); break; }
        b->Busy = 1;
        b->AxisErrorCount = pending(&ax->err);
        /* An edge latched earlier lapses if Acknowledge is FALSE again by now, so it does not
           acknowledge an error that appears later. */
        if (!b->Acknowledge) b->ackRequest = 0;
        b->AxisErrorID = ax->err.current.Number;
        /* An empty queue is a valid answer with count 0. The state stays at 10 and looks again in
           each call. */
        if (!b->AxisErrorCount) {
          b->Valid = 1;
        } else if (!b->textMode) {
          b->Valid = 1;
          b->state = 30;
        } else {
          /* Taken from the input for each request, so the application may move its buffer between
             two errors. Address 0 leaves the record's address as it is. */
          if (b->DataAddress) ax->err.data_adr = b->DataAddress;
          b->Valid = 0;
          /* If the request is not accepted, the state stays at 10 and the next call sends it
             again, with Valid still FALSE. */
          if (McNcaction(ax, 1, 271, FB_READ_AXIS_ERROR) == 0) b->state = 20;
        }
        break;
      case 20: {
        if (!b->Enable) { b->state = 0; again = 1; break; }
        if (ax != b->lastAxis) { b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED); break; }
        b->Busy = 1;
        /* the ready word, which the NC manager hands back last, before the status */
        const uint16_t ready = orv_atomic_acquire_u16(&ax->err.ready), status = orv_atomic_acquire_u16(&ax->err.status);
        /* Status 1 to 3 ends in the error state. Status 0 without ready means the text is still
           being written, so the block waits here with Busy TRUE and Valid FALSE. */
        const uint16_t s = status_error(status);
        if (s)
          b->state = McEnterError(&b->internalError, &ev, s);
        else if (status == 0 && ready) { b->Valid = 1; b->state = 30; }
        break;
      }
      case 30:
        if (!b->Enable) { b->state = 0; again = 1; break; }
        if (ax != b->lastAxis) { b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED); break; }
        b->Busy = 1;
        b->AxisErrorCount = pending(&ax->err);
        /* The queue can also run empty without this block's request. With text the way leads
           through state 40, which wipes the buffer; without text state 10 runs at once. */
        if (!b->AxisErrorCount) {
          b->state = b->textMode ? 40 : 10;
          again = 1;
        } else if (b->ackRequest) {
          const uint16_t r = McNcaction(ax, 1, 257, FB_READ_AXIS_ERROR);
          if (r == mcNC_BUSY) break;  /* kept for the next call */
          /* Any answer but busy uses the request up, so the next acknowledge needs a new rising
             edge. Valid falls because the number and text shown belong to the entry being
             acknowledged. */
          b->ackRequest = 0;
          b->Valid = 0;
          if (r == 0) b->state = b->textMode ? 40 : 10;
        }
        break;
      /* Removes the old text before state 10 looks for the next error, so that the buffer does not
         show an acknowledged error beside a new number. State 10 follows in the next call. */
      case 40:
        b->Busy = 1;
        clear_buffer(b->DataAddress, b->DataLength);
        b->AxisErrorID = 0;
        b->state = 10;
        break;
      /* The error state holds until Enable falls. The further pass then runs the state
         McLeaveError returns within the same call. */
      default:
        if (b->Enable) break;
        b->state = McLeaveError(&b->internalError, &b->errorLatch);
        again = 1;
        break;
    }
  }
  trace(FB_READ_AXIS_ERROR, ev, b->lastAxis, b->internalError);
  b->ErrorID = b->internalError;
  /* An error overrides whatever the states set in this call: Valid and Busy fall, the count and
     number go to 0, and only ErrorID tells the cause. */
  if (b->internalError) {
    b->Busy = b->Valid = 0;
    b->AxisErrorCount = b->AxisErrorID = 0;
    b->errorLatch = b->Error = 1;
  } else {
    b->Error = b->errorLatch;
  }
  /* Stored after the states have run, since the next call compares its Acknowledge with this value
     to find the edge. */
  b->ackPrevious = b->Acknowledge;
}

/* ---- MC_KV_ReadAxisError ---- */

static void kre_counts(MC_KV_ReadAxisError_typ* b) {
  b->AxisErrorCount = b->record->counts[0];
  b->AxisWarningCount = b->record->counts[1];
  b->FunctionErrorCount = b->record->counts[2];
}

/* Mode is read as two choices: 1 and 3 ask for text, 2 and 3 (bit 1) acknowledge the whole queue
   after one press. Mode 0 does neither. */
static int kre_text(const MC_KV_ReadAxisError_typ* b) { return b->modeCopy == 1 || b->modeCopy == 3; }

/* Compares against the axis taken in state 0. The network marker at the input is exempt from the
   comparison. */
static int kre_changed(const MC_KV_ReadAxisError_typ* b) { return !is_network(b->Axis) && b->Axis != b->lastObject; }

/* McNcaction needs a real object, so the marker is replaced by the network-global object here. It
   goes by lastObject, which keeps requests on the object chosen at the start. */
static ORV10AXIS_typ* kre_object(const MC_KV_ReadAxisError_typ* b) {
  return is_network(b->lastObject) ? (ORV10AXIS_typ*)p_mc_list->pNetGlobal : b->lastObject;
}

/* State 0 takes the inputs, 10 looks at the queue, 20 waits for a text, 30 holds the record until
   it is acknowledged, and 50 wipes the text buffer. The states work on internal latches, which are
   copied to the outputs at the end of the call. */
void MC_KV_ReadAxisError(MC_KV_ReadAxisError_typ* b) {
  if (!b->Busy && !b->Enable && !b->Valid && !b->Error) return;
  /* The latch allows one acknowledge per press and is released only when Acknowledge is FALSE. */
  if (!b->Acknowledge) b->ackLatch = 0;
  uint16_t ev = 0;
  for (int again = 1, guard = 0; again && guard < 4; ++guard) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->iValid = b->iBusy = b->iError = b->RecordValid = 0;
        memset(&b->recordCopy, 0, sizeof b->recordCopy);
        b->FunctionErrorCount = b->AxisErrorCount = b->AxisWarningCount = 0;
        b->internalError = 0;
        if (!b->Enable) break;
        if (is_network(b->Axis)) {
          /* The availability check has to come first, because p_mc_list is followed right after
             it. */
          if (!IsGlobalPointerAvailable(12) || !p_mc_list->pNetGlobal) {
            b->state = McEnterError(&b->internalError, &ev, mcERR_NOT_INITIALISED);
            break;
          }
          b->record = &((ncNET_GLOBAL*)p_mc_list->pNetGlobal)->err;
        } else {
          uint16_t e = 0;
          if (!axisValid(b->Axis, b->lastObject, &e)) {
            b->state = McEnterError(&b->internalError, &ev, e);
            break;
          }
          b->record = &b->Axis->err;
        }
        /* Set only after the object has passed its checks; kre_changed, kre_object and the trace
           rely on it. */
        b->lastObject = b->Axis;
        b->modeCopy = b->Mode;
        if (b->Mode == 0 || b->Mode == 2) {
          b->formatCopy = b->columnsCopy = b->lengthCopy = 0;
          b->addressCopy = 0;
          memset(b->nameCopy, 0, sizeof b->nameCopy);
        } else if (b->Mode == 1 || b->Mode == 3) {
          if (!b->DataAddress) { b->state = McEnterError(&b->internalError, &ev, ERR_ADDRESS); break; }
          if (!b->DataLength) { b->state = McEnterError(&b->internalError, &ev, ERR_LENGTH); break; }
          /* Zero columns, a format above 3 and a name of 12 or more characters are refused before
             anything is written to the object's record. */
          if (!b->Columns || b->Format > 3 || name_len(b->TextModuleName) > NAME_MAX_CHARS) {
            b->state = McEnterError(&b->internalError, &ev, ERR_INPUT);
            break;
          }
          b->formatCopy = b->Format;
          b->columnsCopy = b->Columns;
          b->lengthCopy = b->DataLength;
          b->addressCopy = b->DataAddress;
          put_name(b->nameCopy, b->TextModuleName);
          NC_ERR_DISPLAY* r = b->record;
          /* The record belongs to the object and not to this instance: MC_ReadAxisError on the
             same axis uses the same fields. All five are set here, before the first text request. */
          r->format = b->formatCopy;
          r->columns = b->columnsCopy;
          r->data_len = b->lengthCopy;
          r->data_adr = b->addressCopy;
          memcpy(r->name, b->nameCopy, 12);
        } else {
          b->state = McEnterError(&b->internalError, &ev, ERR_INPUT);
          break;
        }
        b->iBusy = 1;
        ev = MC_EVENT_DONE;
        b->state = 10;
        again = 1;
        break;
      }
      case 10: {
        /* The fall of Enable goes through state 50 and not straight to 0, so that a text buffer is
           wiped while its address and length are still kept. */
        if (!b->Enable) { b->state = 50; again = 1; break; }
        if (kre_changed(b)) { b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED); break; }
        b->iValid = 1;
        kre_counts(b);
        const NC_ERR_DISPLAY* r = b->record;
        b->recordCopy.ParID = r->current.ParID;
        b->recordCopy.Number = r->current.Number;
        b->recordCopy.Info = r->current.Info;
        /* The type comes from GetErrorType, which wants a report, so the current record is wrapped
           in a temporary one. */
        MC_ERROR_REPORT rep = {r->current, 0};
        b->recordCopy.Type = GetErrorType(&rep)->type;
        /* An empty queue ends a run of acknowledging everything. Without this reset the next new
           error would be acknowledged without a press. */
        if (!pending(r)) {
          b->ackAll = 0;
          break;
        }
        if (!kre_text(b)) {
          b->RecordValid = 1;
          b->state = 30;
          break;
        }
        /* The buffer may be moved between two texts, but its length, columns and format stay as
           taken at the start. The new buffer must therefore hold lengthCopy bytes as well. */
        if (b->DataAddress && b->DataAddress != b->addressCopy) {
          b->addressCopy = b->DataAddress;
          b->record->data_adr = b->addressCopy;
        }
        const uint16_t res = McNcaction(kre_object(b), 1, 271, FB_KV_READ_AXIS_ERROR);
        /* Valid drops until the text has arrived. A busy manager leaves the state at 10 for
           another try in the next call, and any other answer is an error. */
        if (res == 0) {
          b->iValid = 0;
          b->state = 20;
        } else if (res != mcNC_BUSY) {
          b->state = McEnterError(&b->internalError, &ev, ERR_INPUT);
        }
        break;
      }
      case 20: {
        if (!b->Enable) { b->state = 50; again = 1; break; }
        if (kre_changed(b)) { b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED); break; }
        /* Ready has to be loaded before status. In the reverse order an old status could be paired
           with a ready word set in between, and a failed text would pass as good. */
        const uint16_t ready = orv_atomic_acquire_u16(&b->record->ready);
        const uint16_t status = orv_atomic_acquire_u16(&b->record->status);
        const uint16_t s = status_error(status);
        if (s)
          b->state = McEnterError(&b->internalError, &ev, s);
        else if (status == 0 && ready) {
          b->iValid = b->RecordValid = 1;
          b->state = 30;
        }
        break;
      }
      case 30:
        if (!b->Enable) { b->state = 50; again = 1; break; }
        if (kre_changed(b)) { b->state = McEnterError(&b->internalError, &ev, mcERR_AXIS_CHANGED); break; }
        kre_counts(b);
        if (pending(b->record)) {
          /* The record stays on show until Acknowledge rises, or goes on at once while a run over
             the whole queue is active. */
          if (!((b->Acknowledge && !b->ackLatch) || b->ackAll)) break;
          b->ackLatch = 1;
          /* In modes 2 and 3 one press is enough: with three errors queued, the later passes
             through this state acknowledge the second and third without a new edge, until state 10
             finds the queue empty. */
          if (b->modeCopy & 2u) b->ackAll = 1;
          b->iValid = b->RecordValid = 0;
          const uint16_t res = McNcaction(kre_object(b), 1, 257, FB_KV_READ_AXIS_ERROR);
          if (res == mcNC_BUSY) break;
          if (res != 0) { b->state = McEnterError(&b->internalError, &ev, ERR_INPUT); break; }
          b->state = kre_text(b) ? 50 : 10;
          break;
        }
        /* The queue ran empty in the meantime, so the record shown no longer stands for a pending
           error. Without text state 10 runs in this call, with text state 50 wipes the buffer in
           the next. */
        b->RecordValid = 0;
        b->state = kre_text(b) ? 50 : 10;
        again = !kre_text(b);
        break;
      case 50:
        if (kre_text(b)) clear_buffer(b->addressCopy, b->lengthCopy);
        /* With Enable still TRUE the wipe was a step between two records and the queue is read in
           the next call. Otherwise the run ends and state 0 resets the latches now. */
        if (b->Enable) { b->state = 10; break; }
        b->state = 0;
        again = 1;
        break;
      default:
        if (b->Enable) break;
        if (kre_text(b)) clear_buffer(b->addressCopy, b->lengthCopy);
        b->state = 0;
        again = 1;
        break;
    }
  }
  /* The marker is not an object's address, so the trace gets NULL for the network. */
  trace(FB_KV_READ_AXIS_ERROR, ev, is_network(b->lastObject) ? NULL : b->lastObject, b->internalError);
  if (b->internalError) {
    b->iValid = b->iBusy = b->RecordValid = 0;
    b->iError = 1;
    b->FunctionErrorCount = b->AxisErrorCount = b->AxisWarningCount = 0;
    memset(&b->recordCopy, 0, sizeof b->recordCopy);
  }
  b->Error = b->iError;
  b->Valid = b->iValid;
  b->Busy = b->iBusy;
  b->ErrorID = b->internalError;
  b->ErrorRecord = b->recordCopy;
}

/* ---- MC_KV_AxisErrorCollector ---- */

static void collect(MC_KV_AxisErrorCollector_typ* b, const NC_ERR_DISPLAY* r, uint16_t plc) {
  /* The flags are ORed, so one call per object adds up to a summary over many; the caller clears
     them first. */
  b->AxisError |= r->counts[0] != 0;
  b->AxisWarning |= r->counts[1] != 0;
  b->FunctionError |= r->counts[2] != 0;
  /* The upper byte of the PLC state decides: 0x0400 and 0x0402 both count as ErrorStop, 0x0500
     does not. */
  b->ErrorStop |= (plc >> 8) == 0x04;
}

void MC_KV_AxisErrorCollector(MC_KV_AxisErrorCollector_typ* b) {
  if (!b->Busy && !b->Enable && !b->Error) return;
  uint16_t ev = 0;
  /* The flags are rebuilt from zero in each active call, so they follow the queues and do not
     latch an error that has been acknowledged. */
  b->FunctionError = b->AxisError = b->AxisWarning = b->ErrorStop = 0;
  switch (b->state) {
    case 0:
      b->iValid = b->iBusy = b->iError = 0;
      b->internalError = 0;
      if (!b->Enable) break;
      if (is_network(b->Axis)) {
        if (!IsGlobalPointerAvailable(12) || !p_mc_list->pNetGlobal) {
          b->internalError = mcERR_NOT_INITIALISED;
          b->state = 255;
          break;
        }
        /* State 20 collects over all axes and the network, state 10 over the one axis. Collecting
           starts with the next call, as there is no second pass in this block. */
        b->state = 20;
      } else {
        uint16_t e = 0;
        if (!axisValid(b->Axis, b->lastObject, &e)) {
          b->internalError = e;
          b->state = 255;
          break;
        }
        b->state = 10;
      }
      b->iValid = b->iBusy = 1;
      b->lastObject = b->Axis;
      ev = MC_EVENT_DONE;
      break;
    case 10:
    case 20:
      if (b->Axis != b->lastObject) {
        b->internalError = mcERR_AXIS_CHANGED;
        b->state = 255;
        break;
      }
      if (!b->Enable) {
        b->state = 0;
        b->iValid = b->iBusy = 0;
        break;
      }
      if (b->state == 10) {
        collect(b, &b->Axis->err, mc_obj_of(b->Axis)->plcState);
        break;
      }
      /* The object table holds two entries per channel, so 3 channels mean indices 0 to 5. */
      for (uint16_t i = 0; i < 2u * p_mc_list->channelCount; ++i) {
        const MC_OBJ* o = &p_mc_list->pMcObjs[i];
        const NC_OBJ_ELE* ele = o->pObjEle;
        /* Entries without an axis structure or not in use have no error record to read. */
        if (!ele || !ele->data || !ele->active) continue;
        collect(b, &((const ORV10AXIS_typ*)ele->data)->err, o->plcState);
      }
      /* The network-global object has no PLC state; the 0 passed for it cannot raise ErrorStop. */
      collect(b, &((const ncNET_GLOBAL*)p_mc_list->pNetGlobal)->err, 0);
      break;
    default:
      if (!b->Enable) {
        b->state = 0;
        b->internalError = 0;
      }
      break;
  }
  trace(FB_COLLECTOR, ev, is_network(b->lastObject) ? NULL : b->lastObject, b->internalError);
  if (b->internalError) {
    b->Valid = b->Busy = 0;
    b->FunctionError = b->AxisError = b->AxisWarning = b->ErrorStop = 0;
    b->Error = 1;
    b->ErrorID = b->internalError;
  } else {
    b->Valid = b->iValid;
    b->Busy = b->iBusy;
    b->Error = b->iError;
    b->ErrorID = 0;
  }
}

/* ---- MC_KV_CommandError ---- */

void MC_KV_CommandError(MC_KV_CommandError_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  /* The edge flag falls with Execute and is set again only in state 0. A 0 in a later state thus
     shows that Execute has been FALSE since the command was taken. */
  if (!b->Execute) b->edge = 0;
  b->Done = b->Busy = b->Error = 0;
  b->ErrorID = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = b->Axis;
  for (int again = 1, guard = 0; again && guard < 4; ++guard) {
    again = 0;
    switch (b->state) {
      case 0: {
        b->iDone = b->iBusy = b->latch = 0;
        b->internalError = 0;
        if (!b->Execute) break;
        b->edge = 1;
        const uint16_t e = axisTake(ax, &b->lastAxis);
        if (e) {
          b->state = McEnterError(&b->internalError, &ev, e);
          break;
        }
        /* The command is fixed at the start, so a change of the input while the block is busy has
           no effect on the running one. */
        b->commandCopy = b->Command;
        b->iBusy = 1;
        b->state = 1;
        again = 1;
        break;
      }
      case 1: {
        /* initDone gives 0 while the initialisation runs, 1 when it is finished, and otherwise an
           error number. */
        const uint16_t d = initDone(b->lastAxis);
        if (d == 0) break;
        if (d != 1) {
          b->state = McEnterError(&b->internalError, &ev, d);
          break;
        }
        b->state = 2;
        again = 1;
        break;
      }
      case 2:
        /* The command word must be in the axis structure before the request that makes the manager
           read it. A refused request leaves the state at 2, and the next call writes the word and
           asks again. */
        memcpy((uint8_t*)b->lastAxis + NC_AX_CMD_ERR_WORD, &b->commandCopy, 2);
        if (McNcaction(b->lastAxis, 1, 281, FB_COMMAND_ERROR) == 0) b->state = 3;
        break;
      case 3:
        /* Two bytes of the axis structure report the end of the transfer. While neither is 1 the
           block stays busy. */
        if (mc_u8(b->lastAxis, NC_AX_CMD_ERR_DONE) == 1) {
          b->iDone = 1;
          b->iBusy = 0;
          b->state = 200;
        } else if (mc_u8(b->lastAxis, NC_AX_CMD_ERR_FAILED) == 1) {
          b->state = McEnterError(&b->internalError, &ev, ERR_INPUT);
        }
        break;
      default:
        /* If Execute fell and rose again while the command ran, edge is still 0 here, and the next
           command starts without waiting for another fall. */
        if (!b->Execute || !b->edge) {
          b->state = 0;
          again = 1;
        }
        break;
    }
  }
  uint8_t done = b->iDone;
  /* Runs after the states and gets pointers to Busy, latch, error and state, so a network failure
     it reports still reaches the outputs of this call. */
  checkNWStatus(b->lastAxis, b->lastAxis, &b->iBusy, &b->latch, &b->internalError, &b->state, &done);
  trace(FB_COMMAND_ERROR, ev, b->lastAxis, b->internalError);
  if (b->internalError) b->latch = 1;
  if (b->latch) {
    b->iDone = b->iBusy = 0;
    b->Error = 1;
  } else {
    b->Done = b->iDone;
    b->Busy = b->iBusy;
  }
  b->ErrorID = b->internalError;
}

/* ---- MC_KV_GetErrorText ---- */

void MC_KV_GetErrorText(MC_KV_GetErrorText_typ* b) {
  if (!b->Execute && !b->Done && !b->Busy && !b->Error) return;
  if (!b->Execute) b->edge = 0;
  b->Done = b->Busy = b->Error = 0;
  b->ErrorID = 0;
  uint16_t ev = 0;
  /* May be NULL at this point. It is followed only in states 10 and 20, which are reached after
     the availability check in state 0 has passed. */
  MC_MSG_TEXT_REQ* q = p_mc_list ? p_mc_list->pMessageText : NULL;
  for (int again = 1, guard = 0; again && guard < 4; ++guard) {
    again = 0;
    switch (b->state) {
      case 0:
        b->iDone = b->iBusy = b->iError = 0;
        b->internalError = 0;
        if (!b->Execute) break;
        b->edge = 1;
        if (!IsGlobalPointerAvailable(1))
          b->state = McEnterError(&b->internalError, &ev, mcERR_NOT_INITIALISED);
        else if (!b->DataAddress)
          b->state = McEnterError(&b->internalError, &ev, ERR_ADDRESS);
        else if (!b->DataLength)
          b->state = McEnterError(&b->internalError, &ev, ERR_LENGTH);
        else if (!b->TextModuleName[0])
          b->state = McEnterError(&b->internalError, &ev, ERR_NO_NAME);
        else if (name_len(b->TextModuleName) > NAME_MAX_CHARS)
          b->state = McEnterError(&b->internalError, &ev, ERR_INPUT);
        else {
          b->formatCopy = b->Format;
          b->columnsCopy = b->Columns;
          b->lengthCopy = b->DataLength;
          b->addressCopy = b->DataAddress;
          put_name(b->nameCopy, b->TextModuleName);
          /* The record is copied into the instance because the request carries only a pointer to
             it, and the application may change its input meanwhile. */
          b->recordCopy = b->ErrorRecord;
          b->iBusy = 1;
          b->state = 10;
          again = 1;
        }
        break;
      case 10:
        /* There is one request record for all users. While another holds it, the block stays in
           this state with Busy TRUE and tries again in the next call. */
        if (!lockMcObjMsgRecord(&b->msgTicket)) break;
        q->text.format = b->formatCopy;
        q->text.columns = b->columnsCopy;
        q->text.data_adr = b->addressCopy;
        q->text.data_len = b->lengthCopy;
        memcpy(q->text.name, b->nameCopy, 12);
        /* Both words are cleared before the function starts; otherwise state 20 could take the
           previous request's completion for its own. */
        q->text.status = 0;
        q->text.ready = 0;
        {
          MC_ERROR_REC* rec = &b->recordCopy;
          /* What goes into res40 is the address of recordCopy and not its contents, so the
             instance must stay in place and its copy unchanged until the request has ended. */
          memcpy(q->text.res40, &rec, sizeof rec);
        }
        q->fn(p_nc_list, q, 1);
        b->state = 20;
        break;
      case 20: {
        const uint16_t ready = orv_atomic_acquire_u16(&q->text.ready);  /* handed back last */
        const uint16_t s = status_error(orv_atomic_acquire_u16(&q->text.status));
        /* The lock taken in state 10 is held across calls and given back on either ending, failure
           or finished text. A new exit from this state must do the same, or other users of the
           record stay blocked. */
        if (s) {
          unlockMcObjMsgRecord(b->msgTicket);
          b->state = McEnterError(&b->internalError, &ev, s);
        } else if (ready) {
          unlockMcObjMsgRecord(b->msgTicket);
          b->iDone = 1;
          b->state = 30;
          ev = MC_EVENT_DONE;
        }
        break;
      }
      default:
        /* The text stays in the buffer as long as Execute is TRUE and is wiped when it falls, so
           the application has to use it before that. */
        if (b->Execute) break;
        clear_buffer(b->addressCopy, b->lengthCopy);
        b->state = 0;
        again = 1;
        break;
    }
    /* This applies only while the lock is still awaited. A request already handed to the message
       function runs to its end in state 20, even if Execute changes. */
    if (b->state == 10 && b->Execute && !b->edge) {
      /* a new rising edge restarts the request */
      unlockMcObjMsgRecord(b->msgTicket);
      b->state = 0;
      again = 1;
    }
  }
  trace(FB_GET_ERROR_TEXT, ev, NULL, b->internalError);
  if (b->internalError) {
    b->Done = b->Busy = 0;
    b->Error = 1;
  } else {
    b->Done = b->iDone;
    /* iBusy stays set after completion until state 0, so Busy is derived here to keep it from
       being TRUE together with Done. */
    b->Busy = b->iDone ? 0 : b->iBusy;
    b->Error = b->iError;
  }
  b->ErrorID = b->internalError;
}
