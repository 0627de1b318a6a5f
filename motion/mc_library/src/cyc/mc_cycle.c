/* The cycle hook (mc_cycle.h, the entry cyclicBeginFunction of mc_hooks.h). */
#include "mc_cycle.h"
#include "mc_axis_fields.h"
#include "mc_axis_state.h"
#include "mc_command.h"
#include "mc_crc.h"
#include "mc_cycdata.h"
#include "mc_globals.h"
#include "mc_hooks.h"
#include "mc_list_shadows.h"
#include "mc_locks.h"
#include "mc_plcopen_par.h"
#include "mc_tables.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/orv_atomic.h"
#include "zr/syslog.h"
#include <string.h>

#define ERR_INIT_PARID 29491u
#define SLOT_AUT_MSG_MODE 97u
#define SLOT_PERIOD       28u
#define SLOT_SW_IGNORE    1u
#define AX_RAW_POSITION   1104u
#define AX_DRIVE_CMD_2    650u
#define MC_SUBJECT_CAN_CYC       320u
#define MC_ACTION_CAN_CYC_ENTRY  368u

/* The override words are taken as factors with their fractions (5000: 0.5), not as
 * whole-number quotients of the word by 10000, which would make 50 % an override of 0. */
float mc_override_factor(uint16_t word) { return (float)word / 10000.0f; }

uint8_t mc_frame_divider(uint32_t module_us, uint32_t class_us) {
  if (class_us == 0 || module_us <= class_us) return 1;
  const uint32_t n = (module_us + class_us - 1u) / class_us;
  return (uint8_t)(n > 255u ? 255u : n);
}

static uint8_t drive_errors(const ORV10AXIS_typ* ax) { return mc_u8(ax, NC_AX_ERR_COUNTS); }
/* The encoder-source bytes: the axis's position comes from another encoder (either byte),
 * one of the controller's (the second). */
static int other_encoder(const ORV10AXIS_typ* ax) {
  return mc_u8(ax, NC_AX_ENC_SOURCE) != 0 || mc_u8(ax, NC_AX_ENC_SOURCE + 1u) != 0;
}
static int controller_encoder(const ORV10AXIS_typ* ax) { return mc_u8(ax, NC_AX_ENC_SOURCE + 1u) != 0; }
static int32_t raw_position(const ORV10AXIS_typ* ax) { return mc_i32(ax, AX_RAW_POSITION); }

static void fail_init(MC_OBJ* o, uint16_t number) {
  o->initState = number;
  orv_atomic_release_u8(&o->initDoneFlag, 1);  /* after the state: blocks read it with no lock */
}

static void network_lost(MC_OBJ* o) {
  o->axisReady = 0;
  o->cmdVelocityUnits = 0.0f;
  if (o->plcState != 0) o->plcState = mcAXIS_ERRORSTOP;
  o->initState = 1;
  o->initReqPending = 0;
}

/* The one-ParID write of the sequence: ParID of the slot, the value in initParData. */
static void write_slot(MC_OBJ* o, ORV10AXIS_typ* ax, unsigned slot, uint32_t value, uint16_t next) {
  if (o->initReqPending) return;
  const uint16_t pid = o->pParIdTab ? o->pParIdTab[slot] : 0;
  memcpy(o->initParData, &value, 4);
  ax->par_id = pid;
  memset((uint8_t*)ax + NC_AX_SVC_ANSWER, 0, 2);
  ax->par_pointer = o->initParData;
  if (McNcaction(ax, 165, 264, mcFB_INIT_FUNCTION) == 0) {
    o->initReqPending = 1;
    o->initState = next;
  }
}

/* The answer of the write: 1 equal (go on), 0 waiting, -1 another ParID (failed). */
static int answered(MC_OBJ* o, const ORV10AXIS_typ* ax) {
  const uint16_t a = mc_u16(ax, NC_AX_SVC_ANSWER);
  if (a == 0) return 0;
  o->initReqPending = 0;
  return a == ax->par_id ? 1 : -1;
}

static void state1_clear(MC_OBJ* o, ORV10AXIS_typ* ax) {
  const NC_MOD* m = o->pNode ? o->pNode->pNcModule : NULL;
  if (m) {
    o->nodeCycleUs = m->node_cycle_us;
    o->nodeCycleTotal = m->node_cycle_us * (m->node_cycle_mult ? m->node_cycle_mult : 1u);
  }
  __atomic_store_n(&o->objLock, 0, __ATOMIC_RELEASE);
  __atomic_store_n(&o->parListLock.lock, 0, __ATOMIC_RELEASE);
  __atomic_store_n(&o->pMcMod->vlxLock, 0, __ATOMIC_RELEASE);
  __atomic_store_n(&o->pMcMod->cyc.lock.lock, 0, __ATOMIC_RELEASE);
  memset(o->shift, 0, sizeof o->shift);
  o->simulationMode = 0;
  uint8_t* st = (uint8_t*)ax->element->axis_state;
  if (st) {
    st[NC_AXST_STOP_REQUEST] = 0;
    __atomic_store_n(&st[NC_AXST_STOP_LOCK], 0, __ATOMIC_RELEASE);
  }
  if (o->restartSeen == 1 && o->pAutDefault) {
    const int real = mc_real_axis(ax);
    const float speed = mc_f32(ax, (real ? NC_AX_LIMITS : NC_AX_BASIS_MOVES));
    const float acc = mc_f32(ax, (real ? NC_AX_LIMITS : NC_AX_BASIS_MOVES) + 8u);
    mc_aut_shadow_reset(&o->automat, o->pAutDefault, MC_AUT_STATES, speed, acc);
  }
  ModuloInit(o, raw_position(ax));
  orv_atomic_relaxed_store_u32(&o->parList.hdr.transferred, 1u);  /* polled by the blocks */
}

/* The drive holds what the NC manager's global initialisation sent: after a restart none
 * of the values sent before, and the six basis-movement values of the axis structure.
 * Also when the manager ran it before the axis came to state 4 (its byte already set): the
 * shadows name the drive's values so the next move sends its own where they differ. */
static void shadows_after_global_init(MC_OBJ* o, const ORV10AXIS_typ* ax) {
  if (o->restartSeen) McListShadowsStart(o);
  McBasisShadowsTake(o, ax);
}

static void global_init_done(MC_OBJ* o, ORV10AXIS_typ* ax) {
  setPLCopenParameters(o, ax);
  if (mc_real_axis(ax)) {
    o->speedLimitPos = mc_f32(ax, NC_AX_LIMITS);
    o->speedLimitNeg = mc_f32(ax, NC_AX_LIMITS + 4u);
  } else {
    o->speedLimitPos = o->speedLimitNeg = 4294967296.0f;
  }
  shadows_after_global_init(o, ax);
  const float jolt = mc_f32(ax, NC_AX_JOLT_TIME), cyc = o->pNode ? o->pNode->cycleTime : 0.0f;
  const float t = jolt > cyc ? jolt : cyc;
  o->maxJerkUnits = t > 0.0f ? mc_f32(ax, NC_AX_LIMITS + 8u) / t * o->invFactor : 0.0f;
  ModuloInit(o, raw_position(ax));
}

/* The actual velocity for the status blocks, in every cycle of an initialised axis. */
static float publish_speed(MC_OBJ* o, const ORV10AXIS_typ* ax) {
  const float speed = mc_f32(ax, NC_AX_SPEED);
  orv_atomic_release_f32(&o->actVelocityUnits, speed * o->invFactor);
  return speed;
}

/* The upkeep of an initialised axis (states 18 and 19), under the record lock: the state
 * and the owner are the blocks' too. */
static void upkeep(MC_OBJ* o, const ORV10AXIS_typ* ax, int in18) {
  const float speed = publish_speed(o, ax);
  if (o->axisReady == 1 && mc_live_u8(ax, NC_AX_CONTROLLER_ON) == 0) {
    o->axisReady = 0;
    o->cmdVelocityUnits = 0.0f;
    o->plcState = mcAXIS_ERRORSTOP;
  } else if (mc_live_u16(ax, AX_DRIVE_CMD_2) == 136) {
    o->cmdVelocityUnits = 0.0f;
    o->plcState = mcAXIS_ERRORSTOP;
  } else if (in18) {
    if (o->plcState == 0) o->plcState = mc_real_axis(ax) ? mcAXIS_DISABLED : mcAXIS_STANDSTILL;
    if (o->plcState == mcAXIS_HOMING) o->moduloPending = 1;
    if (o->moduloPending && (o->plcState == mcAXIS_ERRORSTOP || o->plcState == mcAXIS_STOPPING)) o->moduloPending = 0;
    if (!o->moduloPending) Modulo(o, raw_position(ax));
  }
  if (speed != 0.0f) o->lastSpeed = speed;
  /* in exclusive test mode the state follows the drive while no block commands the axis */
  if (mc_test_mode(ax)) setAxisState(o, ax);
  if (o->updateErrorPending == 1) setAxisStateAfterUpdateError(o, ax);
}

static void endless_refresh(MC_OBJ* o, ORV10AXIS_typ* ax) {
  MC_ENDLESS_COPY* rec = o->pEndlessPos;
  if (!o->endlessPosValid || !rec) return;
  if (CalculateChecksum(&rec[0], 16) != rec[0].crc)
    writeNetTraceInfo(((uint32_t)mcFB_INIT_FUNCTION << 16) | MC_EVENT_ERROR, ax, mcERR_ENDLESS_POS_OVERWRITTEN);
  if (!mc_real_axis(ax) || other_encoder(ax)) {
    o->posInStep = o->periodPos;
  } else if (o->period != 0) {
    o->posInStep = raw_position(ax) - o->mtRefPos;
    ModuloMT(o);
  } else if (!o->rangeOverflow) {
    o->posInStep = raw_position(ax) - rec[0].stepBase;
    HandleEncoderOverflow(o);
  }
  rec[0].posInStep = o->posInStep;
  rec[0].periodPhase = o->periodPhase;
  rec[0].stepRem = o->stepRem;
  rec[0].stepBase = o->stepBase;
  CalculateChecksumEndlessPos(rec);
  o->endlessPosValid = 1;
}

/* The external encoders' endless positions of a channel that no cyclic-data task serves
 * (pass 2, state 9, after the channel's cyclic data): each active holder follows its
 * encoder's raw value from the read image across the encoder's range, and its record is
 * rewritten and sealed; a record found overwritten is reported first. */
static void ext_encoders_refresh(MC_MOD* mm, ORV10AXIS_typ* ax) {
  for (unsigned i = 0; i < sizeof mm->extEnc / sizeof mm->extEnc[0]; ++i) {
    MC_EXT_ENC* h = &mm->extEnc[i];
    MC_EXT_ENDLESS_COPY* a = h->pRecord;
    if (!a || !orv_atomic_acquire_u8(&h->active)) continue;  /* activated by the encoder blocks */
    if (h->valid && CalculateChecksum(a, sizeof *a - 4u) != a->crc)
      writeNetTraceInfo(((uint32_t)mcFB_INIT_FUNCTION << 16) | MC_EVENT_ERROR, ax, mcERR_ENDLESS_POS_OVERWRITTEN);
    const int32_t raw = mc_cyc_image_i32(mm, (int16_t)h->imgPos);
    if (controller_encoder(ax)) {
      h->pos = raw;  /* the controller's encoder gives the position itself */
    } else {
      h->pos += (int32_t)((uint32_t)raw - (uint32_t)h->lastRaw);  /* the step since the last cycle */
      HandleEncoderOverflowExtEncoder(h);
    }
    h->lastRaw = raw;
    a->pos = h->pos;
    a->rem = h->rem;
    a->base = h->base;
    memset(a->zero, 0, sizeof a->zero);
    CalculateChecksumEndlessPosExtEnc(h);
  }
}

static void leave18(MC_OBJ* o, const ORV10AXIS_typ* ax) {
  o->moduloPending = 0;
  Modulo(o, raw_position(ax));
  o->homedOnce = 0;
  ++o->initCompletions;
  o->initState = 19;
}

/* The hook's steps that test or change the axis state, under the record lock: the
 * state's first value (0), the upkeep (18, 19), an initialisation error. */
static void cycle_locked(MC_OBJ* o, ORV10AXIS_typ* ax, uint16_t s) {
  const int real = mc_real_axis(ax);
  switch (s) {
    case 0:
      o->plcState = 0;
      o->initState = 1;
      return;
    case 18: {
      if (!o->initDoneFlag) orv_atomic_release_u8(&o->initDoneFlag, 1);  /* written once: blocks read it meanwhile */
      upkeep(o, ax, 1);
      const int homed = mc_live_u8(ax, NC_AX_HOMING_OK) != 0;
      const int no_record = !o->endlessPosValid;
      if (o->homedOnce == 1) {
        if (no_record || !real || other_encoder(ax)) ModuloInit(o, raw_position(ax));
        leave18(o, ax);
      } else if (homed && o->plcState != mcAXIS_HOMING && no_record) {
        ModuloInit(o, raw_position(ax));
        leave18(o, ax);
      }
      return;
    }
    case 19:
      upkeep(o, ax, 0);
      if (mc_live_u8(ax, NC_AX_HOMING_OK) && o->plcState != mcAXIS_HOMING) {
        Modulo(o, raw_position(ax));
        endless_refresh(o, ax);
      } else {
        o->moduloPending = 1;
        o->initState = 18;
      }
      return;
    default:
      if (s >= mcERR_AXIS_INTERNALS && s <= 29492u) o->plcState = mcAXIS_ERRORSTOP;
      return;
  }
}

void mc_cycle_axis(MC_OBJ* o) {
  NC_OBJ_ELE* ele = o->pObjEle;
  if (!ele || ele->other_product) return;
  ORV10AXIS_typ* ax = (ORV10AXIS_typ*)ele->data;
  if (!ax || ax->element != ele) {
    o->initState = mcERR_AXIS_INTERNALS;
    return;
  }
  if (!ele->active) {
    fail_init(o, mcERR_NOT_INITIALISED);
    return;
  }
  /* The axis state (plcState and the owner) is written by the blocks under the record
   * lock, so this hook changes and tests it under that lock too. The lock is a try-lock:
   * while an application task holds it (on the controller: a task this one preempted in
   * the middle of a block), the step that needs it waits for the next cycle. */
  if (!ele->ready) {
    const uint8_t phase = mc_u8(ax, NC_AX_NET_PHASE);
    if (phase) {
      /* An axis that stops communicating in the middle of its sequence or while in use
       * has lost its network as much as one whose drive left the network: it goes to
       * ErrorStop (and loses its readiness) before it waits in state 1, so that it does
       * not keep showing the motion of a block that can no longer command it. */
      const uint16_t s = o->initState;
      if ((s >= 2 && s <= 9) || (s >= 15 && s <= 19)) {
        if (!lockMcObj(ax)) return;
        network_lost(o);
        unlockMcObj(ax);
      }
      o->netPhaseSeen = phase;
      o->initState = 1;
    } else if (o->netPhaseSeen && lockMcObj(ax)) {
      o->netPhaseSeen = 0;
      o->plcState = mcAXIS_ERRORSTOP;
      o->initState = mcERR_NOT_INITIALISED;
      unlockMcObj(ax);
    }
    return;
  }
  o->netPhaseSeen = 0;
  const int real = mc_real_axis(ax);
  if (o->initState > mcERR_ENDLESS_POS_OVERWRITTEN && lockMcObj(ax)) {
    if ((real && o->plcState == mcAXIS_DISABLED) || (!real && o->plcState == mcAXIS_STANDSTILL)) {
      o->initState = 1;
      if (o->pMcMod->cycCfgState != 9) o->pMcMod->cycCfgState = 0;
    }
    unlockMcObj(ax);
  }
  const int lost = mc_u8(ax, NC_AX_NET_INIT) == 0;
  const uint16_t s = o->initState;
  if (lost && ((s >= 2 && s <= 9) || (s >= 15 && s <= 19))) {
    if (!lockMcObj(ax)) return;
    if (s == 18) orv_atomic_release_u8(&o->initDoneFlag, 1);
    network_lost(o);
    unlockMcObj(ax);
    return;
  }
  if (s == 18 || s == 19 || s == 0 || s > 19) {
    if (!lockMcObj(ax)) {
      if (s == 18 || s == 19) publish_speed(o, ax);
      return;
    }
    cycle_locked(o, ax, s);
    unlockMcObj(ax);
    if (s != 0) return;
  }
  switch (s) {
    case 0:
    case 1:
      orv_atomic_release_u8(&o->initDoneFlag, 0);
      o->restartSeen = mc_u8(ax, NC_AX_RESTART);
      if (lost || drive_errors(ax) != 0 || o->pMcMod->cycCfgState != 9) return;
      state1_clear(o, ax);
      o->initState = 2;
      return;
    case 2:
      if (mc_u8(ax, NC_AX_RESTART) == 1) {
        const uint16_t r = McNcaction(ax, 0x8193, 257, mcFB_INIT_FUNCTION);
        if (r == 0) o->initState = 3;
        else if (r != mcNC_BUSY) o->initState = 255;
      } else {
        o->initState = 4;
      }
      return;
    case 3:
      if (mc_u8(ax, NC_AX_RESTART) == 0) o->initState = 4;
      return;
    case 4:
      o->overrideVelWhole = mc_override_factor(mc_u16(ax, NC_AX_OVERRIDE_V));
      o->overrideAccWhole = mc_override_factor(mc_u16(ax, NC_AX_OVERRIDE_A));
      if (controller_encoder(ax) && o->pNode) {
        /* the position comes through the controller's encoder: the HXR row of the limits */
        const MC_CYC_LIMITS* rows = p_mc_list ? p_mc_list->cycLimits : mc_cyc_limits;
        o->pNode->pCycLimits = &rows[MC_CYC_ROW_HXR];
      }
      if (mc_u8(ax, NC_AX_GLOBAL_INIT)) {
        shadows_after_global_init(o, ax);
        if (mc_live_u8(ax, NC_AX_HOMING_OK)) o->homedOnce = 1;
        o->initState = 6;
      } else if (McNcaction(ax, 4, MC_ACTION_WRITE, mcFB_INIT_FUNCTION) == 0) {
        o->initState = 5;
      }
      return;
    case 5:
      if (mc_u8(ax, NC_AX_GLOBAL_INIT) == 1) {
        global_init_done(o, ax);
        o->initState = 6;
      } else if (drive_errors(ax) != 0) {
        fail_init(o, mcERR_NOT_INITIALISED);
      }
      return;
    case 6:
      write_slot(o, ax, SLOT_AUT_MSG_MODE, 2, 7);
      return;
    case 7:
    case 9: {
      const int a = answered(o, ax);
      if (a > 0) o->initState = s == 7 ? 8 : 15;
      else if (a < 0) fail_init(o, mcERR_NOT_INITIALISED);
      return;
    }
    case 8:
      if (o->period == 0) o->initState = 15;
      else write_slot(o, ax, SLOT_PERIOD, (uint32_t)o->period, 9);
      return;
    case 15:
      if (o->period == 0 && real) o->initState = 18;
      else write_slot(o, ax, SLOT_SW_IGNORE, 1, 16);
      return;
    case 16: {
      const int a = answered(o, ax);
      if (a > 0) {
        o->initState = 18;
        o->swLimitIgnore = 1;
      } else if (a < 0) {
        fail_init(o, ERR_INIT_PARID);
      }
      return;
    }
    default:
      return;
  }
}

/* ---- pass 2 ---- */
static void warn(const ORV10AXIS_typ* ax, uint32_t info, const char* const* texts, unsigned n) {
  char name[sizeof ax->name + 1];
  memcpy(name, ax->name, sizeof ax->name);
  name[sizeof ax->name] = '\0';
  ERRxwarning(mcERR_INIT_DETAILS, info, name);
  for (unsigned i = 0; i < n; ++i) ERRxwarning(mcERR_INIT_DETAILS, info, texts[i]);
}

static void add(const ORV10AXIS_typ* ax, uint16_t* idx, uint16_t pid, const void* v, uint8_t len) {
  enterNewParamValueToParListForce(ax, idx, v, NULL, len, pid, 1);
}

static const void* axis_of(const MC_OBJ* o) { return o && o->pObjEle ? o->pObjEle->data : NULL; }

void ClearMasterInInformation(MC_MOD* mm) {
  if (!p_mc_list || !mm || !mm->pMcObjReal) return;
  const void* real = axis_of(mm->pMcObjReal);
  const void* virt = axis_of(mm->pMcObjReal + 1);
  for (uint16_t k = 0; k < p_mc_list->channelCount; ++k) {
    MC_MOD* other = &p_mc_list->pMcMods[k];
    if (other == mm || !other->pMcObjReal || !other->pMcObjReal->pObjEle) continue;
    for (unsigned i = 0; i < MC_RECV_CHANNELS; ++i) {
      MC_RECV_CHANNEL* rc = &other->recvChannels[i];
      if (!rc->master || (rc->master != real && rc->master != virt)) continue;
      orv_atomic_release_u8(&rc->active, 0);  /* read by the coupling blocks' set-up */
      orv_atomic_release_u8(&rc->reserved, 0);
    }
  }
}

static void channel_reset(MC_MOD* mm) {
  memset(&mm->cyc, 0, sizeof mm->cyc);
  mm->ownerKeyCounter = 0;
  memset(mm->vlxStacks, 0, sizeof mm->vlxStacks);
  memset(mm->camTable, 0, sizeof mm->camTable);
  memset(mm->probeTable, 0, sizeof mm->probeTable);
  for (unsigned i = 0; i < 8; ++i) mm->probeTable[i][0] = 255;
  memset(&mm->kvCamSwitch, 0, sizeof mm->kvCamSwitch);
  memset(mm->seqSizes, 0, sizeof mm->seqSizes);
  memset(mm->ctrlRestore, 0, sizeof mm->ctrlRestore);
  mm->torqueResetRequest = 0;
}

/* The controller-restore and torque-limiter lists: 1 handed over, 0 nothing to send. */
static int restore_lists(MC_MOD* mm, ORV10AXIS_typ* ax) {
  if (!mm->ctrlRestore[0] && !mm->torqueResetRequest) return 0;
  uint16_t idx = 0;
  const uint32_t zero = 0;
  if (mm->ctrlRestore[0]) {
    const uint32_t v113 = 113, v114 = 114, one = 1;
    add(ax, &idx, 787, &zero, 2);
    add(ax, &idx, 788, &v113, 2);
    add(ax, &idx, 787, &one, 2);
    add(ax, &idx, 788, &v114, 2);
    add(ax, &idx, 1032, &zero, 2);
    add(ax, &idx, 826, &zero, 2);
    add(ax, &idx, 829, &zero, 2);
    add(ax, &idx, 253, &mm->ctrlRestore[4], 4);
    add(ax, &idx, 255, &mm->ctrlRestore[8], 4);
    add(ax, &idx, 102, &mm->ctrlRestore[12], 4);
    add(ax, &idx, 230, &mm->ctrlRestore[16], 2);
  }
  if (mm->torqueResetRequest) {
    static const uint16_t pairs[][2] = {{1488, 281}, {1483, 0}, {1484, 248}, {1485, 249},
                                        {1486, 348}, {1487, 349}, {1480, 1}};
    for (unsigned i = 0; i < sizeof pairs / sizeof pairs[0]; ++i) {
      const uint32_t v = pairs[i][1];
      add(ax, &idx, pairs[i][0], &v, 2);
    }
  }
  return McParListHandOver(ax, idx, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE, mcFB_INIT_FUNCTION) == 0;
}

int mc_cycle_channel(MC_NODE* node, uint16_t ch) {
  MC_MOD* mm = &node->pMcMod[ch];
  MC_OBJ* ro = mm->pMcObjReal;
  NC_OBJ_ELE* ele = ro ? ro->pObjEle : NULL;
  if (!ele) return -1;
  if (mm->channelBlocked || ele->other_product) return 0;
  ORV10AXIS_typ* ax = (ORV10AXIS_typ*)ele->data;
  if (!ax || ax->element != ele) {
    mm->cycCfgState = 255;
    return 0;
  }
  NC_MOD* m = node->pNcModule;
  NC_CYC_DATA_REC* cd = &m->cyc_data[ch];
  MC_CYC_SECTION* c = &mm->cyc;
  const int up = mc_u8(ax, NC_AX_NET_INIT) != 0;
  if (!up && mm->cycCfgState != 0) {
    mm->cycCfgState = 0;
    ro->initReqPending = 0;
  }
  const MC_PAR_LIST_HDR* h = &ro->parList.hdr;
  switch (mm->cycCfgState) {
    case 0: {
      mm->cycRunning = 0;
      if (!up) return 0;
      /* The node's cycle time from the module's node kind and its own cycle time (not from
       * the interface byte and a drive-type byte of the axis): a drive run on the
       * controller (HXR) cycles at 0.5 ms; a network drive at the module's cycle, 0.4 ms
       * when the module names none. On POWERLINK this changes the jerk limit and the frame
       * time of the cyclic data against the interface-byte rule. */
      if (m->node_kind == 1) node->cycleTime = 0.0005f;
      else if (m->node_kind == 0 || m->node_kind == 2)
        node->cycleTime = m->node_cycle_us ? (float)m->node_cycle_us / 1000000.0f : 0.0004f;
      else {
        mm->cycCfgState = 255;
        return 0;
      }
      int sends = 0;
      for (unsigned i = 0; i < MC_SEND_CHANNELS; ++i) sends |= mm->sendChannels[i].ParID != 0;
      if (sends) ClearMasterInInformation(mm);
      for (unsigned i = 0; i < MC_RECV_CHANNELS; ++i) mm->recvChannels[i].active = mm->recvChannels[i].reserved = 0;
      const int restarted = mc_u8(ax, NC_AX_RESTART) == 1;
      if (restarted) {
        /* the cam table is cleared under the channel's cam-table lock, as the blocks
         * change and copy its entries; while a block holds it, this state again in the
         * next cycle (what it has done so far is done the same way again) */
        if (!lockTrcObj(&mm->camLock)) return 0;
        channel_reset(mm);
        unlockTrcObj(&mm->camLock);
        /* a restarted drive sends nothing: its send channels are free for the next coupling */
        for (unsigned i = 0; i < MC_SEND_CHANNELS; ++i) {
          orv_atomic_relaxed_store_u8(&mm->sendChannels[i].active, 0);  /* read by the block checks */
          mm->sendChannels[i].ParID = 0;
          mm->sendChannels[i].reserved = 0;
        }
      }
      const uint32_t mod_us = m->node_cycle_us * (m->node_cycle_mult ? m->node_cycle_mult : 1u);
      const int8_t k = cd->task_class;
      const uint32_t class_us = p_nc_list ? (k >= 1 && k <= 8 ? p_nc_list->tc[k - 1].cycle_us : p_nc_list->cycle_us) : 0;
      c->divReload = c->divCount = mc_frame_divider(mod_us, class_us);
      mm->cycCfgState = 4;
      return restarted;
    }
    case 4:
      if (ro->initReqPending) return 0;
      if (!mm->ctrlRestore[0] && !mm->torqueResetRequest) {
        mm->cycCfgState = 6;
        return 0;
      }
      if (restore_lists(mm, ax)) mm->cycCfgState = 5;
      return 0;
    case 5:
      if (orv_atomic_acquire_u8(&h->accepted)) {
        memset(mm->ctrlRestore, 0, sizeof mm->ctrlRestore);
        if (mm->torqueResetRequest) orv_atomic_release_u8(&ro->torqueLimitFlags, 0); /* the limiter's defaults again */
        mm->torqueResetRequest = 0;
        mm->cycCfgState = 6;
      } else if (orv_atomic_acquire_u8(&h->rejected)) {
        mm->cycCfgState = 255;
      }
      return 0;
    case 6: {
      static const char* const to_bad[] = {"POWERLINK configuration", "Cyc. data to drive < 4Byte?"};
      static const char* const from_bad[] = {"Cyc. data from drive error"};
      static const char* const from_short[] = {"POWERLINK configuration", "Cyc. data from drive off"};
      static const char* const mon_bad[] = {"POWERLINK configuration", "Monitor data from drive reduced"};
      if (cd->to_length < 4 || (!cd->to_present && cd->to_frame)) {
        warn(ax, 0, to_bad, 2);
        mm->cycCfgState = 255;
        return 1;
      }
      c->writeCap = mc_cyc_write_capacity(cd->to_length);
      if (!cd->from_present && cd->from_frame) {
        warn(ax, 0, from_bad, 1);
        mm->cycCfgState = 255;
        return 1;
      }
      if (cd->from_length < 3) {
        c->readCap = 0;
        warn(ax, 0, from_short, 2);
      } else {
        c->readCap = mc_cyc_read_capacity(cd->from_length, node->pCycLimits);
      }
      if (cd->monitor_length != 16) {
        warn(ax, 0, mon_bad, 2);
        mm->cycCfgState = 255;
        return 1;
      }
      if (c->cycConfigured != 1) {
        orv_atomic_release_u8(&c->cycConfigured, 2);
        mm->cycCfgState = 7;
      } else {
        mm->cycRunning = 1;
        mm->cycCfgState = 9;
      }
      return 0;
    }
    case 7: {
      if (ro->initReqPending) return 0;
      /* the slot tables change only under the cyclic-data lock: while a block's set-up
       * holds it, the next cycle looks again */
      uint8_t cyc_ticket = 0;
      if (!LockSemaphore(&c->lock, &cyc_ticket)) return 0;
      const uint16_t e = mc_cyc_write_alloc(c, node->pCycLimits, ax->if_kind == 0 ? 0 : 1, MC_CYC_SELECTOR_KEY, 1,
                                            &c->areaSelector, &c->selSlot, &c->selValid);
      UnlockSemaphore(&c->lock, cyc_ticket);
      if (e) {
        ERRxwarning(mcERR_INIT_DETAILS, e, "Cyc. data to drive (info=code)");
        mm->cycCfgState = 255;
        return 0;
      }
      uint16_t idx = 0;
      const uint32_t pos = c->write[c->selSlot].frameOfs, key = MC_CYC_SELECTOR_KEY;
      add(ax, &idx, 232, &pos, 1);
      add(ax, &idx, 207, &key, 2);
      if (McParListHandOver(ax, idx, 0, MC_LIST_MODE_PAR, MC_ENTRY_PLAIN, MC_ACTION_WRITE, mcFB_INIT_FUNCTION) == 0)
        mm->cycCfgState = 8;
      return 0;
    }
    case 8:
      if (orv_atomic_acquire_u8(&h->accepted)) {
        mm->cycRunning = 1;
        orv_atomic_release_u8(&c->cycConfigured, 1);  /* read by the blocks' set-up engines */
        mm->cycCfgState = 9;
      } else if (orv_atomic_acquire_u8(&h->rejected)) {
        mm->cycCfgState = 255;
      }
      return 0;
    case 9:
      for (unsigned n = 0; n < 3; ++n)
        if (m->send_release[ch][n]) {
          orv_atomic_relaxed_store_u8(&mm->sendChannels[n].active, 0);  /* read by the block checks */
          m->send_release[ch][n] = 0;
        }
      if (cd->task_class == 0) {
        ProcessCyclicPlkData(ch, node);
        ext_encoders_refresh(mm, ax);
      }
      return 0;
    case 255:
      if (up) ro[0].initState = ro[1].initState = mcERR_NOT_INITIALISED;
      return 0;
    default:
      return 0;
  }
}

/* ---- pass 3 ---- */
/* The requests for the entries of a CAN interface's cyclic-data descriptor that the NC
 * manager has not served yet (the entry's 16-bit word still 0): each with the entry's
 * index and the interface's result record for it in the descriptor's header. */
static void cycle_can_interface(MC_CAN_IF* ci) {
  NC_CAN_CYC_DESC* d = (NC_CAN_CYC_DESC*)ci->pCycDesc;
  if (!d) return;
  for (ci->curEntry = 0; ci->curEntry < ci->usedEntries && ci->curEntry < MC_CAN_DESC_ENTRIES; ++ci->curEntry) {
    const uint8_t e = ci->curEntry;
    if (mc_u16(&d->entry[e], 4) != 0) continue;
    d->entry_index = e;
    d->result = ci->results[e];
    if (McNcactionEle(d->element, MC_SUBJECT_CAN_CYC, MC_ACTION_CAN_CYC_ENTRY, 0) == 0) ++ci->requests;
  }
}

void cyclicBeginFunction(void* arg) {
  MC_LIST* l = (MC_LIST*)arg;
  if (!l || initError) return;
  for (unsigned i = 0; i < 2u * l->channelCount; ++i) mc_cycle_axis(&l->pMcObjs[i]);
  for (uint16_t n = l->cfgNode; n < l->nodeCount; ++n) {
    MC_NODE* node = &l->pNodes[n];
    const NC_MOD* m = node->pNcModule;
    if (m && node->pMcMod) {
      for (; node->cfgChannel < m->used_channels && node->cfgChannel < NC_AXIS_CHANNELS; ++node->cfgChannel) {
        const int r = mc_cycle_channel(node, node->cfgChannel);
        if (r < 0) break;
        if (r > 0) {
          ++node->cfgChannel;
          l->cfgNode = n;
          return;
        }
      }
    }
    node->cfgChannel = 0;
  }
  l->cfgNode = 0;
  for (unsigned i = 0; i < l->canIfCount; ++i) cycle_can_interface(&l->pCanIfs[i]);
}
