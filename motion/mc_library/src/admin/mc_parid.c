/* The ParID blocks (orv10/mc/mc_parid.h): MC_KV_ReadParID, MC_KV_WriteParID,
 * MC_KV_ReadParIDText and MC_KV_WriteParIDText share one engine, ReadWriteParID, that
 * runs the common block cycle with one acyclic service command of the NC manager per
 * execution: the axis's parameter-list lock is held from the command until the answer, so
 * one service runs per axis at a time. Each block copies its instance into the engine's
 * record, runs it with its FB id and copies the record back; another block of the library
 * runs a binary read under its own FB id through McReadParIdAs (mc_parid_engine.h), so
 * the NC manager and the traces see that block. MC_KV_GetParIDInfo asks the
 * NC manager's service without axis for a ParID's type and length. The text fields and
 * the data-type words are the pure functions of mc_parid_text.h. */
#include "orv10/mc/mc_parid.h"
#include <string.h>
#include "mc_axis_fields.h"
#include "mc_block.h"
#include "mc_command.h"
#include "mc_cycinit.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_parid_engine.h"
#include "mc_parid_text.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"

/* Each call of a block advances a small state machine by at most a few steps and returns, so
   waiting means staying in a state until the next cyclic call. An execution goes from idle to the
   wait for the list, where the command is issued, then to the wait for the answer and on to done
   or error, which it leaves only after Execute falls. MC_KV_GetParIDInfo has its own shorter
   machine, since it holds no axis and no list lock. */
#define SUBJECT_SERVICE   165u
#define ACTION_INFO       268u
#define ACTION_WRITE      264u
#define ACTION_READ       265u
#define ACTION_READ_RAW   33033u
#define ACTION_WRITE_TEXT 1288u
#define ACTION_READ_TEXT  1289u
#define ANSWER_FAILED     0xFFFFu
#define STATE_WAIT_LIST   2u
#define STATE_WAIT_ANSWER 3u
#define STATE_DONE        200u

/* The engine's record: the instance's fields that the four blocks share. */
typedef struct McParIdRecord {
  ORV10AXIS_typ* Axis;
  uint16_t ParID;
  void* DataAddress;
  uint16_t DataType;
  uint16_t ErrorID;
  ORV10AXIS_typ* lastAxis;
  /* The lowercase copies of ParID, DataAddress and DataType are taken at the start, so input
     changes during a running execution have no effect on it. */
  uint16_t parId;
  void* dataAddress;
  uint16_t dataType;
  uint16_t internalError;
  uint8_t state;
  /* Filled by the lock call and handed back at unlock; it has to survive between calls, so it
     travels through the instance. */
  uint8_t listTicket;
  /* McParIdTextFromBuffer writes MC_PARID_TEXT_BUFFER characters plus a terminator here, so
     MC_PARID_TEXT_OUT must not be smaller than that buffer. */
  char text[MC_PARID_TEXT_OUT + 1];
  uint8_t Execute, Done, Busy, Error;
  uint8_t executeLatch, doneLatch, errorLatch;
} McParIdRecord;

/* The automat position read is left out here, so it takes the whole list test in list_free. */
static int is_read(uint16_t fb) { return fb == mcFB_READ_PARID || fb == mcFB_READ_PARID_TEXT; }
/* The blocks that ask the ParID's type first and check it against DataType. */
static int is_typed(uint16_t fb) { return fb == mcFB_READ_PARID || fb == mcFB_WRITE_PARID; }
/* The blocks with a data address: the typed ones and the automat position read. */
static int is_binary(uint16_t fb) { return is_typed(fb) || fb == mcFB_READ_AUT_POSITION; }

/* An FB id without a case ends as a text write, so a further id run through McReadParIdAs needs a
   case here and a place in is_binary. */
static uint16_t action_of(const McParIdRecord* r, uint16_t fb) {
  switch (fb) {
    case mcFB_READ_PARID: return r->dataType == MC_PARID_TYPE_RAW ? ACTION_READ_RAW : ACTION_READ;
    case mcFB_READ_AUT_POSITION: return ACTION_READ;
    case mcFB_WRITE_PARID: return ACTION_WRITE;
    case mcFB_READ_PARID_TEXT: return ACTION_READ_TEXT;
    default: return ACTION_WRITE_TEXT;
  }
}

/* The list-free test of the block: the read blocks only ask that the last list ended or
 * started, and so pass a held setup semaphore; the write blocks ask the whole test. */
static int list_free(const MC_OBJ* o, uint16_t fb) {
  if (!is_read(fb)) return McParListFree(o);
  const MC_PAR_LIST_HDR* h = &o->parList.hdr;
  return h->rejected || h->aborted || h->transferred != 0;
}

/* State 2: waits for the axis and its list, then issues the service command; an error
 * number, or 0 (command issued, or waiting still). */
static uint16_t issue(McParIdRecord* r, uint16_t fb) {
  /* Returning 0 without a state change makes the next call try everything again, including the
     type request. Each return after the lock was taken gives it back, except the one after an
     accepted command. */
  ORV10AXIS_typ* ax = r->Axis;
  MC_OBJ* o = mc_obj_of(ax);
  /* The lock attempt comes last because it has a side effect: it must run only when the other
     conditions hold, or a waiting block would keep the list. */
  if (!o->initDoneFlag || !o->pMcMod->cycRunning || !list_free(o, fb) || !lockMcObjParArray(ax, &r->listTicket))
    return 0;
  /* The type answer is read from the axis as soon as the request returns 0. It lies in shared axis
     fields, so the request and the comparison both run under the lock. */
  if (is_typed(fb)) {
    ax->par_id = r->parId;
    if (McNcaction(ax, SUBJECT_SERVICE, ACTION_INFO, 0) != 0) {
      unlockMcObjParArray(ax, r->listTicket);
      return 0;
    }
    if (McParIdTypeMismatch(r->dataType, ax->par_type, ax->par_type2)) {
      unlockMcObjParArray(ax, r->listTicket);
      return mcERR_CYC_WRONG_TYPE;
    }
  }
  /* Binary data goes through the caller's address, text through the axis's par_record. A text read
     sets up neither, as its result is fetched from par_record once the answer is there. */
  if (is_binary(fb)) {
    ax->par_pointer = r->dataAddress;
  } else if (fb == mcFB_WRITE_PARID_TEXT) {
    McParIdTextToBuffer(ax->par_record, r->text);
  }
  ax->par_id = r->parId;
  /* The answer word may still hold the ParID of an earlier service. Reading ParID 200 twice would
     otherwise find the old 200 and finish before the drive replied. It is cleared before the
     command, as clearing afterwards could wipe out a fresh answer. */
  memset((uint8_t*)ax + NC_AX_SVC_ANSWER, 0, 2);
  if (McNcaction(ax, SUBJECT_SERVICE, action_of(r, fb), fb) != 0) {
    unlockMcObjParArray(ax, r->listTicket);
    return 0;
  }
  /* The list lock stays held from here; ReadWriteParID releases it when the answer or an error
     arrives. */
  r->state = STATE_WAIT_ANSWER;
  return 0;
}

/* Runs one call of the state machine on the record. States that set again are followed by their
   successor in the same call, so a start can issue its command at once, while the answer is looked
   at in the next call at the earliest. */
static void ReadWriteParID(McParIdRecord* r, uint16_t fb) {
  /* An idle block costs nothing, but one with an output still set goes on after Execute falls, so
     a started service is finished and its lock released. */
  if (!r->Execute && !r->Busy && !r->Done && !r->Error) return;
  /* executeLatch marks an Execute edge as used. It is set before the start checks, so a refused
     start is not repeated until Execute has been low for a call. */
  if (!r->Execute) r->executeLatch = 0;
  r->Busy = r->Done = 0;
  uint16_t ev = 0;
  ORV10AXIS_typ* ax = r->Axis;
  if (r->state == STATE_WAIT_LIST || r->state == STATE_WAIT_ANSWER) {
    /* The check gets a local busy flag, so the Busy output is not touched, and a pointer to the
       state, so the switch below acts on whatever state it leaves. */
    uint8_t busy = 1;
    if (!checkNWStatus(r->lastAxis, r->lastAxis, &busy, &r->errorLatch, &r->internalError, &r->state, &busy))
      ev = MC_EVENT_ERROR;
  }
  for (int again = 1; again;) {
    again = 0;
    switch (r->state) {
      case MC_STATE_IDLE: {
        if (!r->Execute || r->executeLatch) break;
        r->executeLatch = 1;
        const uint16_t e = axisTake(ax, &r->lastAxis);
        if (e) {
          r->state = McEnterError(&r->internalError, &ev, e);
          break;
        }
        if (is_binary(fb) && r->DataAddress == NULL) {
          r->state = McEnterError(&r->internalError, &ev, mcERR_DATA_ADDRESS);
          break;
        }
        r->parId = r->ParID;
        r->dataAddress = r->DataAddress;
        r->dataType = r->DataType;
        r->internalError = r->doneLatch = r->errorLatch = 0;
        r->Busy = 1;
        r->state = STATE_WAIT_LIST;
        again = 1;
        break;
      }
      case STATE_WAIT_LIST: {
        r->Busy = 1;
        /* The command and the lock belong to the axis taken at the start, so swapping the Axis
           input during the run ends it with an error. */
        if (ax != r->lastAxis) {
          r->state = McEnterError(&r->internalError, &ev, mcERR_AXIS_CHANGED);
          again = 1;
          break;
        }
        const uint16_t e = issue(r, fb);
        if (e) r->state = McEnterError(&r->internalError, &ev, e);
        break;
      }
      case STATE_WAIT_ANSWER: {
        r->Busy = 1;
        if (ax != r->lastAxis) {
          r->state = McEnterError(&r->internalError, &ev, mcERR_AXIS_CHANGED);
          /* Going round again reaches the error state in this same call, which releases the lock
             of lastAxis, not of the newly connected axis. */
          again = 1;
          break;
        }
        /* The answer word is 0 while nothing has come, the ParID itself on success and 0xFFFF on
           failure. For ParID 200, a 0 keeps waiting, 200 finishes and 65535 gives
           mcERR_DRIVE_ERROR; other values keep waiting too. */
        const uint16_t a = mc_u16(r->lastAxis, NC_AX_SVC_ANSWER);
        if (a == 0) break;
        if (a == r->parId) {
          /* The text must be copied before the unlock, because par_record is shared and the next
             holder of the lock may overwrite it. */
          if (fb == mcFB_READ_PARID_TEXT) McParIdTextFromBuffer(r->text, r->lastAxis->par_record);
          unlockMcObjParArray(r->lastAxis, r->listTicket);
          r->Busy = 0;
          r->doneLatch = 1;
          r->state = STATE_DONE;
          ev = MC_EVENT_DONE;
          again = 1;
        } else if (a == ANSWER_FAILED) {
          r->state = McEnterError(&r->internalError, &ev, mcERR_DRIVE_ERROR);
          again = 1;
        }
        break;
      }
      case STATE_DONE:
        /* Done stays up as long as Execute does. If Execute fell during the wait, this branch runs
           in the call that got the answer: the block returns to idle and a read text is cleared. */
        if (!r->executeLatch) {
          r->doneLatch = 0;
          if (fb == mcFB_READ_PARID_TEXT) memset(r->text, 0, sizeof r->text);
          r->state = MC_STATE_IDLE;
        } else {
          r->Done = r->doneLatch;
        }
        break;
      case MC_STATE_ERROR:
        r->Busy = 0;
        /* An error during the wait for the answer leaves the list locked, so the release happens
           here. */
        if (r->lastAxis) unlockMcObjParArray(r->lastAxis, r->listTicket);
        if (!r->Execute) r->state = McLeaveError(&r->internalError, &r->errorLatch);
        break;
      default:
        r->state = MC_STATE_IDLE;
        break;
    }
  }
  /* The record's error fields and outputs are settled in one place for every path through the
     switch, with the event, if one arose, reported under the caller's FB id. */
  McEndCall(fb, ev, r->lastAxis, &r->internalError, &r->ErrorID, &r->errorLatch, &r->Busy, &r->Error);
}

/* ---- the four blocks' shells ---- */
#define TO_RECORD(r, b)                                                                 \
  do {                                                                                  \
    (r).Axis = (b)->Axis;                                                               \
    (r).ParID = (b)->ParID;                                                             \
    (r).ErrorID = (b)->ErrorID;                                                         \
    (r).lastAxis = (b)->lastAxis;                                                       \
    (r).parId = (b)->parId;                                                             \
    (r).internalError = (b)->internalError;                                             \
    (r).state = (b)->state;                                                             \
    (r).listTicket = (b)->listTicket;                                                   \
    (r).Execute = (b)->Execute;                                                         \
    (r).Done = (b)->Done;                                                               \
    (r).Busy = (b)->Busy;                                                               \
    (r).Error = (b)->Error;                                                             \
    (r).executeLatch = (b)->executeLatch;                                               \
    (r).doneLatch = (b)->doneLatch;                                                     \
    (r).errorLatch = (b)->errorLatch;                                                   \
  } while (0)
/* The inputs Axis, ParID and Execute are not written back. A new field that must last between
   calls has to be added to both macros, or it restarts at zero with each fresh record. */
#define FROM_RECORD(b, r)                                                               \
  do {                                                                                  \
    (b)->ErrorID = (r).ErrorID;                                                         \
    (b)->lastAxis = (r).lastAxis;                                                       \
    (b)->parId = (r).parId;                                                             \
    (b)->internalError = (r).internalError;                                             \
    (b)->state = (r).state;                                                             \
    (b)->listTicket = (r).listTicket;                                                   \
    (b)->Done = (r).Done;                                                               \
    (b)->Busy = (r).Busy;                                                               \
    (b)->Error = (r).Error;                                                             \
    (b)->executeLatch = (r).executeLatch;                                               \
    (b)->doneLatch = (r).doneLatch;                                                     \
    (b)->errorLatch = (r).errorLatch;                                                   \
  } while (0)

/* The address and type fields are copied here and not in the macros, because the macros also serve
   the text blocks. */
static void binary_block(MC_KV_ReadParID_typ* b, uint16_t fb) {
  McParIdRecord r;
  memset(&r, 0, sizeof r);
  TO_RECORD(r, b);
  r.DataAddress = b->DataAddress;
  r.DataType = b->DataType;
  r.dataAddress = b->dataAddress;
  r.dataType = b->dataType;
  ReadWriteParID(&r, fb);
  FROM_RECORD(b, r);
  b->dataAddress = r.dataAddress;
  b->dataType = r.dataType;
}

void MC_KV_ReadParID(MC_KV_ReadParID_typ* b) { binary_block(b, mcFB_READ_PARID); }
void McReadParIdAs(MC_KV_ReadParID_typ* b, uint16_t fb) { binary_block(b, fb); }
/* The instance is passed without a cast, so MC_KV_WriteParID_typ has to stay compatible with
   MC_KV_ReadParID_typ. */
void MC_KV_WriteParID(MC_KV_WriteParID_typ* b) { binary_block(b, mcFB_WRITE_PARID); }

void MC_KV_ReadParIDText(MC_KV_ReadParIDText_typ* b) {
  McParIdRecord r;
  memset(&r, 0, sizeof r);
  TO_RECORD(r, b);
  /* The present text is loaded first because it is copied back after every call; without this, a
     result held while Done is up would be blanked by the zeroed record. */
  memcpy(r.text, b->DataText, sizeof b->DataText);
  ReadWriteParID(&r, mcFB_READ_PARID_TEXT);
  FROM_RECORD(b, r);
  memcpy(b->DataText, r.text, sizeof b->DataText);
}

/* DataText is taken afresh in each call, so the text sent is the one present when the command is
   issued, unlike the ParID, which is fixed at the start. It is an input and is not copied back. */
void MC_KV_WriteParIDText(MC_KV_WriteParIDText_typ* b) {
  McParIdRecord r;
  memset(&r, 0, sizeof r);
  TO_RECORD(r, b);
  memcpy(r.text, b->DataText, sizeof b->DataText);
  ReadWriteParID(&r, mcFB_WRITE_PARID_TEXT);
  FROM_RECORD(b, r);
}

/* ---- MC_KV_GetParIDInfo ---- */
#define INFO_STATE_ASK  10u
#define INFO_STATE_DONE 20u

static uint8_t info_fail(MC_KV_GetParIDInfo_typ* b, uint16_t* ev, uint16_t number) {
  b->busyLatch = b->doneLatch = 0;
  b->errorLatch = 1;
  return McEnterError(&b->internalError, ev, number);
}

/* There is no edge latch: a start needs only Execute high in idle, and the done and error states
   hold until Execute is low, which gives one request per rise. If Execute falls while asking, the
   request still completes and Done shows for one call. */
void MC_KV_GetParIDInfo(MC_KV_GetParIDInfo_typ* b) {
  uint16_t ev = 0;
  for (int again = 1; again;) {
    again = 0;
    switch (b->state) {
      case MC_STATE_IDLE:
        if (!b->Execute) break;
        b->internalError = 0;
        b->errorLatch = b->doneLatch = 0;
        /* Type and length are cleared at the next start, not when Execute falls, so the last
           result stays readable in between. */
        b->type = b->length = 0;
        if (!p_mc_list || !p_nc_list) {
          b->state = info_fail(b, &ev, mcERR_NOT_INITIALISED);
          break;
        }
        if (b->ParID == 0) {
          b->state = info_fail(b, &ev, mcERR_SCALED_VALUE);
          break;
        }
        b->parId = b->ParID;
        b->busyLatch = 1;
        b->state = INFO_STATE_ASK;
        again = 1;
        break;
      case INFO_STATE_ASK: {
        MC_PARID_INFO info;
        memset(&info, 0, sizeof info);
        info.ParID = b->parId;
        const uint16_t r = GetParIDInfo(p_nc_list, &info, mcFB_GET_PARID_INFO);
        /* A result of 1 means not finished: the state is kept and the same question is put again
           in the next call, from a newly filled info record. */
        if (r == 1) break;
        /* 0xFFFF in either field counts as no valid answer, even if the call itself returned 0. */
        if (r == 0 && info.type != 0xFFFFu && info.length != 0xFFFFu) {
          b->type = McParIdTypeWord(info.type, info.length);
          b->length = info.length;
          b->busyLatch = 0;
          b->doneLatch = 1;
          b->state = INFO_STATE_DONE;
          ev = MC_EVENT_DONE;
        } else {
          b->state = info_fail(b, &ev, mcERR_SCALED_VALUE);
        }
        break;
      }
      case INFO_STATE_DONE:
      case MC_STATE_ERROR:
        if (!b->Execute) {
          b->doneLatch = b->errorLatch = b->busyLatch = 0;
          b->state = McLeaveError(&b->internalError, &b->errorLatch);
        }
        break;
      default:
        b->state = MC_STATE_IDLE;
        break;
    }
  }
  /* The FB id fills the upper 16 bits and the event the lower ones. ev is set only in the call
     that finishes or fails, so each outcome is traced once. */
  if (ev) writeNetTraceInfo(((uint32_t)mcFB_GET_PARID_INFO << 16) | ev, NULL, b->internalError);
  b->DataType = b->type;
  b->DataLength = b->length;
  b->ErrorID = b->internalError;
  b->Done = b->doneLatch;
  b->Busy = b->busyLatch;
  b->Error = b->errorLatch;
}
