/* The position-deviation compensation block MC_KV_MechPosDeviationComp (FB 147), an
 * Enable block on one real axis. From the measured tables it computes one compensation
 * cam per table (a natural spline through the transformed points, under the equation
 * system's lock), saves it as a cam data object when a name is given (or downloads an
 * existing object by name), downloads it into one of the five reserved entries at the top
 * of the axis's cam table (cam data indexes 16 to 20, found by name or empty), and then
 * sends one configuration list: the drive's compensation off, one CURVE block per table
 * (or a VAR block holding a constant backlash) as the two arresters, the mode's values and
 * the mode. With two tables the negative one is made first. While Enable stays TRUE it
 * watches the drive's compensation status through a cyclic read; when Enable falls it
 * switches the compensation off and waits until the drive reports it off. A module
 * semaphore of the axis keeps a second instance out for the whole run.
 *
 * Steps: 0 idle, 16 table selection, 1 compute, 2 save outcome, 3 download, 4 its
 * outcome, 5/9 the encoder's ParID, 6-8 status read, 10/11 configuration list, 12
 * running, 13/14 switch-off list, 15 wait until off, 255 error. Above the cam profiles
 * and their calculation (cam), the cyclic data (cyc), the core and the cam-coupling
 * frame; the arithmetic is in mc_mech_comp_calc.c. */
#include <math.h>
#include <string.h>
#include "mc_axis_fields.h"
#include "mc_cycdata.h"
#include "mc_block.h"
#include "mc_cam_data.h"
#include "mc_cam_points.h"
#include "mc_cam_solver.h"
#include "mc_command.h"
#include "mc_couple_frame.h"
#include "mc_cycinit.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "mc_mech_comp.h"
#include "mc_validate.h"
#include "mc_vlx.h"
#include "orv10/mc/mc_cam_comp.h"
#include "orv10/mc/mc_errors.h"
#include "zr/kvm.h"

#define FB 147u
#define EV_STATUS_SET_UP 0xFFD7u
#define SUBJECT_DATA_BLOCK 282u
#define ACTION_DOWNLOAD 339u
#define SERVICE_SAVE 301u
#define ACTION_SAVE 341u
#define ACTION_READ 2313u
#define CAM_OBJECT_TYPE 27u
#define SAVE_FLAGS 0x8000u
#define SAVE_VERSION 0x1000u
#define VLX_CURVE 5u
#define VLX_VAR 17u
#define CURVE_BASE 38912u   /* CURVE parameter p of slot s: 38912 + 8p + s */
#define VAR_BASE 34816u     /* VAR parameter p of slot s: 34816 + 8p + s */
#define PARID_CREATE 777u
#define CURVE_MODE 0u
#define CURVE_INPUT 1u
#define CURVE_INDEX 2u
#define CURVE_RESULT 8u
#define CURVE_ADD 24u
#define VAR_R4_0 4u
#define VAR_R4_1 5u
/* the drive's compensation ParIDs */
#define PBC_MODE 1510u
#define PBC_FLANGE_SPEED 1511u
#define PBC_TIME 1512u
#define PBC_NOISE 1513u
#define PBC_POS_ARRESTER 1514u
#define PBC_NEG_ARRESTER 1515u
#define PBC_LOAD_POS 1516u
#define PBC_INERTIA 1517u
#define PBC_STATUS 1542u
#define PARID_SET_POS 113u
#define PARID_ENC_PAR 230u

enum { CONT = 0, END = 1 };

typedef struct Ctx {
  MC_KV_MechPosDeviationComp_typ* p;
  uint16_t event;
} Ctx;

static MC_OBJ* obj(const MC_KV_MechPosDeviationComp_typ* p) { return mc_obj_of(p->StoredAxis); }
static McCamProfileData* cam(MC_KV_MechPosDeviationComp_typ* p) { return (McCamProfileData*)(void*)p->CamData; }
static uint32_t cam_length(MC_KV_MechPosDeviationComp_typ* p) { return 12u + 36u * cam(p)->n; }
static MC_LOCK_PAIR* instance_sema(const MC_KV_MechPosDeviationComp_typ* p) { return &obj(p)->pMcMod->mechCompSema; }
static uint16_t curve_par(uint16_t s, unsigned par) { return (uint16_t)(CURVE_BASE + 8u * par + s); }
static uint16_t var_par(uint16_t s, unsigned par) { return (uint16_t)(VAR_BASE + 8u * par + s); }
static int two_tables(uint16_t mode) {
  const uint16_t m = (uint16_t)(mode & 0xFFu);
  return m == 1u || m == 2u || m == 5u;
}

/* The bits of Held: the locks the block holds beyond its steps (the instance semaphore)
 * and those a lost network leaves held in the step it interrupts. */
#define HELD_SAVE     1u
#define HELD_DOWNLOAD 2u
#define HELD_LIST     4u
#define HELD_CYCLIC   8u
#define HELD_INSTANCE 16u

/* The instance semaphore, given back only while the block holds it. */
static void release_instance(MC_KV_MechPosDeviationComp_typ* p) {
  if (p->Held & HELD_INSTANCE) UnlockSemaphore(instance_sema(p), p->InstanceTicket);
  p->Held = (uint8_t)(p->Held & ~HELD_INSTANCE);
}

static int fail(Ctx* c, uint16_t number) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  p->ErrorNumber = number;
  p->Step = MC_STATE_ERROR;
  c->event = MC_EVENT_ERROR;
  return END;
}

/* Enable fell in a working step: the instance semaphore released, idle. */
static int to_idle(MC_KV_MechPosDeviationComp_typ* p) {
  release_instance(p);
  p->Step = 0;
  return CONT;
}

/* The single-axis check: 1 the step may go on; 0 wait or failed (the call ends). */
static int check(Ctx* c, uint32_t flags, int* ended) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  CheckFunctSingleData d;
  memset(&d, 0, sizeof d);
  d.Axis = p->Axis;
  d.LastAxis = p->StoredAxis;
  d.Flags = flags;
  *ended = 1;
  if (!CheckFunctSingle(&d)) return 0;
  if (d.ErrorID) {
    fail(c, d.ErrorID);
    return 0;
  }
  *ended = 0;
  return 1;
}

static void direct(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(ax, n, v, NULL, len, par_id, 1);
}
static void direct_u16(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, uint16_t v) { direct(ax, n, par_id, &v, 2); }
static void direct_i32(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, int32_t v) { direct(ax, n, par_id, &v, 4); }
static void direct_f32(const ORV10AXIS_typ* ax, uint16_t* n, uint16_t par_id, float v) { direct(ax, n, par_id, &v, 4); }

/* ---- step 0 ---- */
static int idle(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  p->ActiveInt = p->BusyInt = p->ErrorInt = 0;
  p->ErrorNumber = 0;
  p->TablesLeft = 0;
  p->ConstantBacklash = 0;
  memset(&p->InfoWork, 0, sizeof p->InfoWork);
  if (!p->Enable) return END;
  uint16_t e = 0;
  if (!axisValid(p->Axis, p->StoredAxis, &e)) return fail(c, e);
  p->StoredAxis = p->Axis;
  if (p->StoredAxis->obj_type != NC_OBJ_AXIS) return fail(c, mcERR_AXIS_TYPE);
  if (!LockSemaphore(instance_sema(p), &p->InstanceTicket)) return fail(c, mcERR_INSTANCE_ACTIVE);
  p->Held |= HELD_INSTANCE;
  const MC_MPDC_PAR_typ* in = &p->Parameters;
  /* the REAL parameters: finite, the offsets inside the drive's 32 bits once scaled */
  const float f = (float)mc_obj_of(p->StoredAxis)->factor;
  int32_t off;
  const int reals_bad = McMagnitudesOk(2, (double)in->Backlash, (double)in->FlangeChangeSpeed) ||
                        McRealFitsI32((double)(in->PositiveOffset * f), &off) ||
                        McRealFitsI32((double)(in->NegativeOffset * f), &off);
  if (!McMpdcModeValid(in->Mode) || in->LoadPositionSource > 2u || reals_bad) {
    release_instance(p);
    return fail(c, mcERR_SCALED_VALUE);
  }
  if (in->Backlash > 0.0f) {
    const uint16_t low = (uint16_t)(in->Mode & 0xFFu);
    if (low == 3u || low == 4u) {
      release_instance(p);
      return fail(c, mcERR_SCALED_VALUE);
    }
    p->ParameterCopy = *in;
    p->ConstantBacklash = 1;
    p->Step = 5;
  } else {
    p->ParameterCopy = *in;
    p->TablesLeft = two_tables(in->Mode) ? 2u : 1u;
    p->Step = 16;
  }
  p->BusyInt = 1;
  return CONT;
}

static void copy_name(char* dst, const char* src) {
  memset(dst, 0, 13);
  size_t k = 0;
  while (k < 12u && src[k]) {
    dst[k] = src[k];
    ++k;
  }
}

/* ---- step 16: the table in hand ---- */
static int select_table(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  if (!p->Enable) return to_idle(p);
  const MC_MPDC_PAR_typ* q = &p->ParameterCopy;
  const uint16_t low = (uint16_t)(q->Mode & 0xFFu);
  const MC_MPDC_TABLE_typ* t;
  if (low == 3u || low == 4u) {
    t = &q->Table;
    copy_name(p->ObjectName, q->PositiveObjectName);
    copy_name(p->CamName, "pbc_pos");
    p->OffsetTarget = 0;
  } else if (p->TablesLeft == 2u) {
    t = &q->NegativeTable;
    copy_name(p->ObjectName, q->NegativeObjectName);
    copy_name(p->CamName, "pbc_neg");
    p->OffsetTarget = 1;
  } else {
    t = &q->PositiveTable;
    copy_name(p->ObjectName, q->PositiveObjectName);
    copy_name(p->CamName, "pbc_pos");
    p->OffsetTarget = 0;
  }
  p->PositionsAddress = t->Positions;
  p->ValuesAddress = t->Values;
  p->PointCount = t->Count;
  p->Step = 1;
  return CONT;
}

/* The next table, or the end of a calculation only. */
static int after_table(MC_KV_MechPosDeviationComp_typ* p) {
  if (p->TablesLeft == 2u) {
    p->TablesLeft = 1;
    p->Step = 16;
    return CONT;
  }
  p->InfoWork.CalculationDone = 1;
  release_instance(p);
  p->Step = 12;
  return CONT;
}

static void offsets_info(MC_KV_MechPosDeviationComp_typ* p) {
  const MC_OBJ* o = obj(p);
  const MC_MPDC_PAR_typ* q = &p->ParameterCopy;
  p->InfoWork.PositiveOffset = (float)p->PositiveOffsetDrv * o->invFactor;
  if (p->TablesLeft == 2u && q->Mode >= 256u) p->InfoWork.NegativeOffset = (float)p->NegativeOffsetDrv * o->invFactor;
  if (q->Periodic) p->InfoWork.Period = (float)cam(p)->masterPeriod * o->invFactor;
}

/* ---- step 1: the compensation cam ---- */
static int compute(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  if (!p->Enable) return to_idle(p);
  int ended;
  if (!check(c, CHECK_AXIS_UNCHANGED, &ended)) return END;
  const MC_MPDC_PAR_typ* q = &p->ParameterCopy;
  const MC_OBJ* o = obj(p);
  const float f = (float)o->factor;
  UDINT ident = 0;
  const int exists = p->ObjectName[0] && ncda_id(CAM_OBJECT_TYPE, p->ObjectName, &ident) == 0;
  p->ByName = (uint8_t)exists;
  if (exists) {
    if (q->CalculateOnly) return fail(c, mcERR_SCALED_VALUE);
    p->PositiveOffsetDrv = McMpdcTrunc(q->PositiveOffset * f);
    p->NegativeOffsetDrv = McMpdcTrunc((q->Mode >= 256u ? q->NegativeOffset : q->PositiveOffset) * f);
    p->Step = 3;
    return END;
  }
  if (!p->PositionsAddress || !p->ValuesAddress) return fail(c, mcERR_DATA_ADDRESS);
  if (p->PointCount > MC_MPDC_POINTS) return fail(c, mcERR_SCALED_VALUE);
  int32_t off = 0;
  McMpdcPoints((const float*)(uintptr_t)p->PositionsAddress, (const float*)(uintptr_t)p->ValuesAddress, p->PointCount,
               f, q->Mode, q->LoadPositionSource, p->PointX, p->PointY, &off);
  if (p->OffsetTarget) p->NegativeOffsetDrv = off;
  else p->PositiveOffsetDrv = off;
  CMmaLinearEquations* eq = p_mc_list ? p_mc_list->pEquSys : 0;
  if (!eq) return fail(c, mcERR_NOT_INITIALISED);
  uint8_t ticket = 0;
  if (!lockMcEquSys(eq, &ticket)) return END;  /* busy: the next call */
  McCamIpParams par;
  memset(&par, 0, sizeof par);
  par.mode = 256u;
  par.cyclic = q->Periodic ? 1u : 0u;
  const uint16_t e = CalculateCamFromPoints(eq, (McCamTaip*)p_mc_list->pTaip, p->PointX, p->PointY, p->PointCount,
                                            &par, cam(p));
  unlockMcEquSys(eq, ticket);
  if (e) return fail(c, e);
  offsets_info(p);
  if (!p->ObjectName[0]) {
    if (q->CalculateOnly) return after_table(p);
    p->Step = 3;
    return CONT;
  }
  p->Step = 17;  /* the save's hand-over */
  return CONT;
}

/* ---- step 1's save hand-over (17 while the record is not taken) ---- */
static int save(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  if (!p->Enable) return to_idle(p);
  if (!IsGlobalPointerAvailable(SERVICE_SAVE) || !p_mc_list->pDatObjSave) return fail(c, mcERR_NOT_INITIALISED);
  MC_DATOBJ_SAVE_REQ* req = p_mc_list->pDatObjSave;
  if (!LockSemaphore(&req->lock, &p->CyclicTicket)) return END;
  memset(req->name, 0, sizeof req->name);
  memcpy(req->name, p->ObjectName, 12);
  req->type = CAM_OBJECT_TYPE;
  req->typeRecord = SAVE_FLAGS;
  req->version = SAVE_VERSION;
  req->dataLength = cam_length(p);
  req->dataAddress = (uint32_t)(uintptr_t)cam(p);
  const int taken = p_McNcaction_pParStruct && p_McNcaction_pParStruct(p_nc_list, req, 0, SERVICE_SAVE, ACTION_SAVE, FB) == 0;
  if (!taken) {
    UnlockSemaphore(&req->lock, p->CyclicTicket);
    return END;
  }
  p->Step = 2;
  return END;
}

/* ---- step 2: the save's outcome ---- */
static int save_outcome(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  MC_DATOBJ_SAVE_REQ* req = p_mc_list ? p_mc_list->pDatObjSave : 0;
  if (!req) return fail(c, mcERR_NOT_INITIALISED);
  if (orv_atomic_acquire_u8(&req->done) == 1u) {  /* released by the NC manager after the ident */
    UnlockSemaphore(&req->lock, p->CyclicTicket);
    if (p->OffsetTarget) p->InfoWork.NegativeObjectIdent = (uint16_t)req->ident;
    else p->InfoWork.PositiveObjectIdent = (uint16_t)req->ident;
    if (p->ParameterCopy.CalculateOnly) return after_table(p);
    p->Step = 3;
    return CONT;
  }
  if (orv_atomic_acquire_u8(&req->error)) {
    UnlockSemaphore(&req->lock, p->CyclicTicket);
    return fail(c, mcERR_DRIVE_ERROR);
  }
  return END;
}

/* The reserved entry that carries the name or is empty, ascending: 0 none. The caller
 * holds the channel's cam-table lock. */
static uint16_t find_entry(const MC_MOD* mm, const char* name) {
  for (uint16_t i = MC_MPDC_FIRST_INDEX; i < MC_MPDC_FIRST_INDEX + MC_MPDC_INDEXES; ++i) {
    const char* e = mm->camTable[i - 1u].name;
    if (!e[0] || strncmp(e, name, MC_CAM_TABLE_NAME) == 0) return i;
  }
  return 0;
}

/* ---- step 3: the download ---- */
static int download(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  if (!p->Enable) return to_idle(p);
  int ended;
  if (!check(c, CHECK_AXIS_UNCHANGED | CHECK_INIT_DONE, &ended)) return END;
  MC_OBJ* o = obj(p);
  if (!LockSemaphore(&o->downloadSema, &p->ListTicket)) return END;
  if (!lockMcObj(p->StoredAxis)) {
    UnlockSemaphore(&o->downloadSema, p->ListTicket);
    return END;
  }
  if (!lockMcModCam(p->StoredAxis)) {  /* another download changes the table: retry */
    unlockMcObj(p->StoredAxis);
    UnlockSemaphore(&o->downloadSema, p->ListTicket);
    return END;
  }
  const uint16_t index = find_entry(o->pMcMod, p->CamName);
  unlockMcModCam(p->StoredAxis);
  if (!index) {
    unlockMcObj(p->StoredAxis);
    UnlockSemaphore(&o->downloadSema, p->ListTicket);
    return fail(c, mcERR_CAM_DOWNLOAD);
  }
  p->CamTableIndex = index;
  MC_DOWNLOAD_REQ* r = &o->downloadReq;
  memset(r, 0, sizeof *r);
  r->index = index;
  if (p->ByName) {
    memcpy(r->name, p->ObjectName, MC_DOWNLOAD_NAME);
  } else {
    r->dataAddress = (uint32_t)(uintptr_t)cam(p);
    r->dataLength = cam_length(p);
  }
  p->StoredAxis->par_pointer = r;
  const int taken = McNcaction(p->StoredAxis, SUBJECT_DATA_BLOCK, ACTION_DOWNLOAD, FB) == 0;
  unlockMcObj(p->StoredAxis);
  if (!taken) {
    UnlockSemaphore(&o->downloadSema, p->ListTicket);
    return END;
  }
  p->Step = 4;
  return END;
}

/* ---- step 4: the download's outcome ---- */
static int download_outcome(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  MC_OBJ* o = obj(p);
  MC_DOWNLOAD_REQ* r = &o->downloadReq;
  if (orv_atomic_acquire_u8(&r->done) == 1u) {  /* the NC manager's outcome, released last */
    /* the entry changes under the channel's cam-table lock (busy: the next call) */
    if (!lockMcModCam(p->StoredAxis)) return END;
    MC_CAM_TABLE_ENTRY* t = &o->pMcMod->camTable[p->CamTableIndex - 1u];
    memset(t->name, 0, sizeof t->name);
    memcpy(t->name, p->CamName, sizeof t->name - 1u);
    unlockMcModCam(p->StoredAxis);
    if (r->status == 0) r->status = 1;
    UnlockSemaphore(&o->downloadSema, p->ListTicket);
    if (p->TablesLeft == 2u) {
      p->TablesLeft = 1;
      p->NegativeCamIndex = p->CamTableIndex;
      p->Step = 16;
      return CONT;
    }
    p->PositiveCamIndex = p->CamTableIndex;
    p->Step = p->ParameterCopy.LoadPositionSource == 2u ? 5u : 6u;
    return CONT;
  }
  if (orv_atomic_acquire_u8(&r->error)) {
    if (r->status == 0) r->status = 1;
    UnlockSemaphore(&o->downloadSema, p->ListTicket);
    return fail(c, mcERR_CAM_DOWNLOAD);
  }
  return END;
}

/* ---- step 5: the read list of the encoder's ParID; 9 its outcome ---- */
static int encoder_parid(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  if (!p->Enable) return to_idle(p);
  int ended;
  if (!check(c, CHECK_AXIS_UNCHANGED, &ended)) return END;
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = obj(p);
  if (!McParListFree(o) || !lockMcObjParArray(ax, &p->ListTicket)) return END;
  if (!lockMcObj(ax)) {
    unlockMcObjParArray(ax, p->ListTicket);
    return END;
  }
  MC_PAR_LIST* l = &o->parList;
  MC_READ_ENTRY* e = (MC_READ_ENTRY*)(void*)&l->entry[MC_PAR_LIST_ENTRIES - 1u];
  memset(e, 0, sizeof *e);
  e->ParID = PARID_ENC_PAR;
  e->pDest = &p->LoadPositionParID;
  l->hdr.length = sizeof *e;
  l->hdr.pEntries = (MC_PAR_ENTRY*)(void*)e;
  l->hdr.tailCount = 0;
  l->hdr.listMode = MC_LIST_MODE_PAR;
  l->hdr.entryFormat = 0;
  ax->par_pointer = &l->hdr;
  const uint16_t r = McNcaction(ax, MC_SUBJECT_PAR_LIST, ACTION_READ, FB);
  unlockMcObj(ax);
  if (r != 0) {
    unlockMcObjParArray(ax, p->ListTicket);
    return END;
  }
  p->Step = 9;
  return END;
}

/* The outcome of the list in flight (steps 9, 11, 14): 1 accepted (list lock released),
 * 0 pending or failed. */
static int list_outcome(Ctx* c, int* ended) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  const enum McListOutcome out = McCoupleListOutcome(p->StoredAxis);
  *ended = 1;
  if (out == MC_LIST_PENDING) return 0;
  unlockMcObjParArray(p->StoredAxis, p->ListTicket);
  if (out != MC_LIST_ACCEPTED) {
    fail(c, mcERR_DRIVE_ERROR);
    return 0;
  }
  *ended = 0;
  return 1;
}

/* ---- steps 6 to 8: the cyclic read of the compensation status ---- */
static int status_read(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  int ended;
  if (!check(c, CHECK_AXIS_UNCHANGED, &ended)) return END;
  MC_CYC_READ_REQ r;
  memset(&r, 0, sizeof r);
  r.axisInput = p->Axis;
  r.axis = p->StoredAxis;
  r.state = p->Step;
  r.cycTicket = p->CyclicTicket;
  r.listTicket = p->ListTicket;
  r.Enable = p->Enable;
  r.Busy = p->BusyInt;
  r.entry[0].ParID = PBC_STATUS;
  r.entry[0].size = 2;
  r.entry[0].pImgPos = (int16_t*)(void*)&p->StatusOffset;
  r.entry[0].pArea = &p->StatusInfo;
  const uint16_t res = CyclicReadInit(&r, FB);
  p->CyclicTicket = r.cycTicket;
  p->ListTicket = r.listTicket;
  if (r.state >= 6 && r.state <= 8) p->Step = r.state;
  switch (res) {
    case MC_CYC_DONE:
      p->Step = 10;
      c->event = EV_STATUS_SET_UP;
      return CONT;
    case MC_CYC_ENABLE_LOW: return to_idle(p);
    case MC_CYC_ERROR:
    case MC_CYC_ABORTED: return fail(c, r.ErrorID ? r.ErrorID : mcERR_DRIVE_ERROR);
    default: return END;
  }
}

/* One CURVE of the configuration list: slot s, cam index, offset. */
static void curve_entries(MC_KV_MechPosDeviationComp_typ* p, uint16_t* n, uint16_t s, uint16_t index, int32_t offset,
                          uint16_t arrester) {
  ORV10AXIS_typ* ax = p->StoredAxis;
  const MC_OBJ* o = obj(p);
  const MC_MPDC_PAR_typ* q = &p->ParameterCopy;
  const MC_VLX_STACK* st = &o->pMcMod->vlxStacks[VLX_CURVE - 1u];
  if (!st->created[s]) direct_u16(ax, n, PARID_CREATE, curve_par(s, CURVE_MODE));
  direct_u16(ax, n, curve_par(s, CURVE_MODE), 0);
  direct_u16(ax, n, curve_par(s, CURVE_INDEX), index);
  int32_t add;
  if (!q->Periodic) add = -offset;
  else if (q->Mode < 256u || q->LoadPositionSource == 2u) add = -o->periodBase;
  else add = -offset - o->periodBase;
  direct_i32(ax, n, curve_par(s, CURVE_ADD), add);
  static const uint16_t inputs[2] = {PARID_SET_POS, PBC_LOAD_POS};
  direct_u16(ax, n, curve_par(s, CURVE_INPUT), q->LoadPositionSource < 2u ? inputs[q->LoadPositionSource] : p->LoadPositionParID);
  direct_u16(ax, n, curve_par(s, CURVE_MODE), q->Periodic ? 2u : 1u);
  direct_u16(ax, n, arrester, curve_par(s, CURVE_RESULT));
}

/* Hands a parameter list over (flag word 0x8000, format 254); the MC object lock is
 * released. 1 taken (the list lock stays held), else the list lock is released too. */
static int hand_over(const ORV10AXIS_typ* ax, uint16_t n, uint8_t ticket) {
  const uint16_t r = McParListHandOver(ax, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE_VLX, FB);
  unlockMcObj(ax);
  if (r != 0) unlockMcObjParArray(ax, ticket);
  return r == 0;
}

/* ---- step 10: the configuration list ---- */
static int configuration(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  if (!p->Enable) return to_idle(p);
  int ended;
  if (!check(c, CHECK_AXIS_UNCHANGED, &ended)) return END;
  ORV10AXIS_typ* ax = p->StoredAxis;
  MC_OBJ* o = obj(p);
  const MC_MPDC_PAR_typ* q = &p->ParameterCopy;
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  if (!lockMcModVlx(ax)) {
    McCoupleListDrop(ax, p->ListTicket);
    return END;
  }
  uint16_t slot = 0;
  const uint16_t e = p->ConstantBacklash ? VlxFindAlloc(NULL, ax, (uint8_t)FB, VLX_VAR, 1, &slot)
                                         : VlxFindAlloc(NULL, ax, (uint8_t)FB, VLX_CURVE, 2, &slot);
  unlockMcModVlx(ax);
  if (e) {
    McCoupleListDrop(ax, p->ListTicket);
    return fail(c, e);
  }
  const float f = (float)o->factor;
  uint16_t n = 0;
  direct_u16(ax, &n, PBC_MODE, 0);
  if (p->ConstantBacklash) {
    p->VarSlot = slot;
    const MC_VLX_STACK* st = &o->pMcMod->vlxStacks[VLX_VAR - 1u];
    if (!st->created[slot]) direct_u16(ax, &n, PARID_CREATE, var_par(slot, VAR_R4_0));
    const float b = q->Backlash * f;
    direct_f32(ax, &n, var_par(slot, VAR_R4_0), q->ModeOffset == 0u ? 0.0f : -b);
    direct_f32(ax, &n, var_par(slot, VAR_R4_1), q->ModeOffset == 0u ? b : 0.0f);
    direct_u16(ax, &n, PBC_POS_ARRESTER, var_par(slot, VAR_R4_0));
    direct_u16(ax, &n, PBC_NEG_ARRESTER, var_par(slot, VAR_R4_1));
  } else {
    p->CurveSlot = slot;
    curve_entries(p, &n, slot, p->PositiveCamIndex, p->PositiveOffsetDrv, PBC_POS_ARRESTER);
    if (two_tables(q->Mode)) curve_entries(p, &n, (uint16_t)(slot + 1u), p->NegativeCamIndex, p->NegativeOffsetDrv, PBC_NEG_ARRESTER);
    else direct_u16(ax, &n, PBC_NEG_ARRESTER, 0);
  }
  const uint16_t low = (uint16_t)(q->Mode & 0xFFu);
  if (low == 1u || low == 5u) direct_f32(ax, &n, PBC_FLANGE_SPEED, q->FlangeChangeSpeed * f);
  if (low == 2u || low == 5u) {
    direct(ax, &n, PBC_TIME, &q->CompensationTime, 4);
    direct(ax, &n, PBC_NOISE, &q->NoiseLimit, 4);
  }
  if (low == 2u) direct(ax, &n, PBC_INERTIA, &q->BacklashInertia, 4);
  if (low == 4u) direct(ax, &n, PBC_TIME, &q->TableCompensationTime, 4);
  direct_u16(ax, &n, PBC_MODE, McMpdcDriveMode(q->Mode, q->ModeOffset));
  if (!hand_over(ax, n, p->ListTicket)) return END;
  p->Step = 11;
  return END;
}

/* ---- step 11: its outcome ---- */
static int configuration_outcome(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  int ended;
  if (!list_outcome(c, &ended)) return END;
  MC_MOD* mm = obj(p)->pMcMod;
  if (!lockMcModVlx(p->StoredAxis)) {
    /* the marks are set on the next call: the outcome stays accepted */
    p->Step = 18;
    return END;
  }
  if (p->ConstantBacklash) {
    MC_VLX_STACK* st = &mm->vlxStacks[VLX_VAR - 1u];
    if (st->resId[p->VarSlot]) st->created[p->VarSlot] = 1;
  } else {
    MC_VLX_STACK* st = &mm->vlxStacks[VLX_CURVE - 1u];
    if (st->resId[p->CurveSlot]) st->created[p->CurveSlot] = 1;
    if (two_tables(p->ParameterCopy.Mode) && p->CurveSlot + 1u < MC_VLX_SLOTS && st->resId[p->CurveSlot + 1u])
      st->created[p->CurveSlot + 1u] = 1;
  }
  unlockMcModVlx(p->StoredAxis);
  p->Step = 12;
  return CONT;
}

static uint16_t status(const MC_KV_MechPosDeviationComp_typ* p) {
  return mc_cyc_image_u16(obj(p)->pMcMod, (int16_t)p->StatusOffset);
}

/* ---- step 12: running ---- */
static int running(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  if (p->InfoWork.CalculationDone) {
    if (p->Enable) return END;
    p->Step = 0;
    return CONT;
  }
  int ended;
  if (!check(c, CHECK_AXIS_UNCHANGED, &ended)) return END;
  const uint16_t s = status(p);
  if (s == 9u) return fail(c, mcERR_DRIVE_ERROR);
  if (s >= 6u && s <= 8u) p->ActiveInt = 1;
  if (!p->Enable) {
    if (p->ActiveInt) {
      p->Step = 13;
      return CONT;
    }
    return to_idle(p);
  }
  return END;
}

/* ---- step 13: the switch-off list ---- */
static int switch_off(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  int ended;
  if (!check(c, CHECK_AXIS_UNCHANGED, &ended)) return END;
  ORV10AXIS_typ* ax = p->StoredAxis;
  if (!McCoupleListOpen(ax, &p->ListTicket)) return END;
  uint16_t n = 0;
  direct_u16(ax, &n, PBC_MODE, 0);
  if (!hand_over(ax, n, p->ListTicket)) return END;
  p->Step = 14;
  return END;
}

/* ---- step 15: until the drive reports the compensation off ---- */
static int wait_off(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  int ended;
  if (!check(c, CHECK_AXIS_UNCHANGED, &ended)) return END;
  const uint16_t s = status(p);
  if (s == 9u) return fail(c, mcERR_DRIVE_ERROR);
  if (s == 0u) {
    p->ActiveInt = 0;
    return to_idle(p);
  }
  return END;
}

/* What the block holds in a step that a lost network interrupts: the save record's
 * semaphore (step 2, CyclicTicket), the download semaphore (step 4, ListTicket), the
 * list lock of a list in flight (steps 7, 9, 11, 14, ListTicket) and the cyclic data
 * lock of the status read (steps 7, 8, CyclicTicket). Every other step ends with none
 * of them held, and so does every refusal, which gives back what it took first. */
static uint8_t held_in_step(uint8_t step) {
  switch (step) {
    case 2: return HELD_SAVE;
    case 4: return HELD_DOWNLOAD;
    case 7: return HELD_LIST | HELD_CYCLIC;
    case 8: return HELD_CYCLIC;
    case 9:
    case 11:
    case 14: return HELD_LIST;
    default: return 0;
  }
}

/* ---- step 255: exactly what the block holds given back, each with its own ticket ---- */
static int error_state(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  uint16_t e = 0;
  if (p->StoredAxis && axisValid(p->StoredAxis, 0, &e)) {
    MC_OBJ* o = obj(p);
    if (p->Held & HELD_SAVE && p_mc_list && p_mc_list->pDatObjSave)
      UnlockSemaphore(&p_mc_list->pDatObjSave->lock, p->CyclicTicket);
    if (p->Held & HELD_DOWNLOAD) UnlockSemaphore(&o->downloadSema, p->ListTicket);
    if (p->Held & HELD_LIST) unlockMcObjParArray(p->StoredAxis, p->ListTicket);
    if (p->Held & HELD_CYCLIC) unlockCyclData(p->StoredAxis, p->CyclicTicket);
    release_instance(p);
  }
  p->Held = 0;
  if (p->Enable) return END;
  p->Step = 0;
  return CONT;
}

static int run_step(Ctx* c) {
  MC_KV_MechPosDeviationComp_typ* p = c->p;
  int ended;
  switch (p->Step) {
    case 0: return idle(c);
    case 16: return select_table(c);
    case 1: return compute(c);
    case 17: return save(c);
    case 2: return save_outcome(c);
    case 3: return download(c);
    case 4: return download_outcome(c);
    case 5: return encoder_parid(c);
    case 9:
      if (!list_outcome(c, &ended)) return END;
      p->Step = 6;
      return CONT;
    case 6:
    case 7:
    case 8: return status_read(c);
    case 10: return configuration(c);
    case 11: return configuration_outcome(c);
    case 18:
      p->Step = 11;
      return END;
    case 12: return running(c);
    case 13: return switch_off(c);
    case 14:
      if (!list_outcome(c, &ended)) return END;
      p->Step = 15;
      return CONT;
    case 15: return wait_off(c);
    case MC_STATE_ERROR: return error_state(c);
    default: p->Step = 0; return END;
  }
}

void MC_KV_MechPosDeviationComp(MC_KV_MechPosDeviationComp_typ* p) {
  if (!p) return;
  if (!p->Enable && !p->Active && !p->Busy && !p->Error) return;
  p->Active = p->Busy = p->Error = 0;
  p->ErrorID = 0;
  memset(&p->Info, 0, sizeof p->Info);
  Ctx c = {p, 0};
  for (int guard = 0; guard < 16; ++guard) {
    const uint8_t before = p->Step;
    if (run_step(&c) == END || p->Step == before) break;
  }
  if (p->BusyInt && p->StoredAxis) {
    const uint8_t before = p->Step;
    checkNWStatus(p->StoredAxis, p->StoredAxis, &p->BusyInt, &p->ErrorInt, &p->ErrorNumber, &p->Step, 0);
    if (p->Step != before) {
      p->Held |= held_in_step(before);
      c.event = MC_EVENT_ERROR;
    }
  }
  if (c.event) writeNetTraceInfo(((uint32_t)FB << 16) | c.event, p->StoredAxis, p->ErrorNumber);
  if (p->ErrorNumber) {
    p->ErrorInt = 1;
    p->ActiveInt = p->BusyInt = 0;
    memset(&p->InfoWork, 0, sizeof p->InfoWork);
  }
  p->Active = p->ActiveInt;
  p->Busy = p->BusyInt;
  p->Error = p->ErrorInt;
  p->ErrorID = p->ErrorNumber;
  p->Info = p->InfoWork;
}
