/* The automatic dwell coupling MC_KV_AutoCamDwell (FB 65): the frame of the cam dwell
 * (mc_cam_dwell.h) with its own parts: the move distances and their bound of one drive
 * increment, a network of ten drive blocks (no stop position: a stop request leaves a
 * move at once for the exit move), and states whose every movement is the automat's
 * compensation over its rest profile. The top file of the dwell couplings. */
#include <string.h>
#include "mc_aut_data.h"
#include "mc_cam_dwell.h"
#include "orv10/mc/mc_cam_dwell.h"

#define FB65 65u
/* the shadows of the network's two changed-only entries in the slave's listShadows,
 * after the cam dwell's (mc_cam_dwell.c) */
#define SH_CMP0_IN    56u
#define SH_LOGIC1_IN1 58u

static uint16_t ad_convert(McDwellCore* c, enum McDwellWhen when) {
  if (when == MC_DWELL_START_EARLY || when == MC_DWELL_UPDATE) {
    /* one drive increment of the master, at the start and on an update alike */
    const uint16_t e = McDwellMoveMasterCheck((double)c->MoveMasterDistance, McDwellMasterFactorF(c));
    if (e || when == MC_DWELL_START_EARLY) return e;
  }
  int32_t v[8];
  uint16_t e = 0;
  e = McDwellMasterDrv(c, c->EntryMasterDistance, 1, &v[0]);
  if (!e) e = McDwellMasterDrv(c, c->CamStartPosition, 1, &v[1]);
  if (!e) e = McDwellMasterDrv(c, c->ExitMasterDistance, 0, &v[2]);
  if (!e) e = McDwellMasterDrv(c, c->DwellDistance, 0, &v[3]);
  if (!e) e = McDwellMasterDrv(c, c->MoveMasterDistance, 0, &v[4]);
  if (!e) e = McDwellSlaveDrv(c, c->EntrySlaveDistance, &v[5]);
  if (!e) e = McDwellSlaveDrv(c, c->ExitSlaveDistance, &v[6]);
  if (!e) e = McDwellSlaveDrv(c, c->MoveSlaveDistance, &v[7]);
  if (e) return e;
  c->EntryMasterDrv = v[0];
  c->CamStartDrv = v[1];
  c->ExitMasterDrv = v[2];
  c->DwellDrv = v[3];
  c->MoveMasterDrv = v[4];
  c->EntrySlaveDrv = v[5];
  c->ExitSlaveDrv = v[6];
  c->MoveSlaveDrv = v[7];
  return 0;
}

#define A_VAR(p)    McDwellNet(c, MC_DWG_VAR, 0, p)
#define A_CMP(k, p) McDwellNet(c, MC_DWG_CMP, k, p)
#define A_MUX(p)    McDwellNet(c, MC_DWG_MUX, 0, p)
#define A_EV(k, p)  McDwellNet(c, MC_DWG_EVWR, k, p)
#define A_LOG(k, p) McDwellNet(c, MC_DWG_LOGIC, k, p)

static const enum McDwellGroup ad_groups[5] = {MC_DWG_CMP, MC_DWG_MUX, MC_DWG_EVWR, MC_DWG_VAR, MC_DWG_LOGIC};
static const uint8_t ad_sizes[MC_DWG_COUNT] = {0, 2, 1, 4, 1, 2};

static int ad_new(McDwellCore* c, uint16_t* n, enum McDwellGroup g, unsigned k) {
  if (McDwellCreated(c, NULL, g, k)) return 0;
  McDwellDirect(c, n, 777, McDwellCreatePar(g, c->Slot[g], k), 2);
  return 1;
}
static void w2(McDwellCore* c, uint16_t* n, uint16_t par, uint32_t v) { McDwellDirect(c, n, par, v, 2); }

static void ad_network(McDwellCore* c, uint16_t* n) {
  MC_OBJ* o = McDwellSlaveObj(c);
  ad_new(c, n, MC_DWG_VAR, 0);
  if (ad_new(c, n, MC_DWG_CMP, 0)) {
    McDwellDirectF(c, n, A_CMP(0, 1), 0.0f);
    w2(c, n, A_CMP(0, 4), 4);
  }
  if (ad_new(c, n, MC_DWG_MUX, 0)) {
    w2(c, n, A_MUX(1), McAutParId(o, MC_SLOT_AUT_ACTUAL_STATE));
    w2(c, n, A_MUX(2), 3);
    w2(c, n, A_MUX(8), 310);
    w2(c, n, A_MUX(10), 310);
    w2(c, n, A_MUX(0), 1);
  }
  if (ad_new(c, n, MC_DWG_EVWR, 0)) {
    w2(c, n, A_EV(0, 0), A_CMP(0, 5));
    w2(c, n, A_EV(0, 1), 310);
    w2(c, n, A_EV(0, 3), A_VAR(1));
  }
  if (ad_new(c, n, MC_DWG_LOGIC, 0)) {
    w2(c, n, A_LOG(0, 1), A_MUX(3));
    w2(c, n, A_LOG(0, 2), A_VAR(0));
    w2(c, n, A_LOG(0, 4), A_VAR(1));
    w2(c, n, A_LOG(0, 5), 310);
    w2(c, n, A_LOG(0, 0), 43176);
  }
  for (unsigned k = 1; k <= 2; ++k)
    if (ad_new(c, n, MC_DWG_EVWR, k)) {
      w2(c, n, A_EV(k, 0), A_LOG(0, 3));
      w2(c, n, A_EV(k, 1), 292);
      w2(c, n, A_EV(k, 3), A_VAR(k == 1 ? 0 : 1));
    }
  if (ad_new(c, n, MC_DWG_LOGIC, 1)) {
    w2(c, n, A_LOG(1, 2), A_VAR(8));
    w2(c, n, A_LOG(1, 0), 14);
  }
  if (ad_new(c, n, MC_DWG_CMP, 1)) {
    w2(c, n, A_CMP(1, 0), McAutParId(o, MC_SLOT_AUT_ACTUAL_STATE));
    McDwellDirectF(c, n, A_CMP(1, 1), 0.0f);
    w2(c, n, A_CMP(1, 4), 4);
  }
  if (ad_new(c, n, MC_DWG_EVWR, 3)) {
    w2(c, n, A_EV(3, 0), A_CMP(1, 5));
    w2(c, n, A_EV(3, 1), 292);
    w2(c, n, A_EV(3, 3), A_VAR(8));
    w2(c, n, A_EV(3, 4), 2);
  }
  const uint16_t stop_src = c->StopParIDUsed ? c->StopParIDUsed : A_VAR(2);
  McDwellChanged(c, n, A_CMP(0, 0), &stop_src, o->listShadows + SH_CMP0_IN, 2);
  const uint16_t start_src = c->StartParIDUsed ? c->StartParIDUsed : A_VAR(2);
  McDwellChanged(c, n, A_LOG(1, 1), &start_src, o->listShadows + SH_LOGIC1_IN1, 2);
}

/* A move: the rest profile, slave factor 0, compensation 30 over the distances. */
static void ad_move(McDwellCore* c, uint16_t* n, AutParState* st, int full, int32_t md, int32_t sd) {
  if (full) {
    const uint16_t cam = MC_DWELL_CAM_REST;
    const int32_t zero = 0;
    const uint8_t m30 = 30;
    McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_CAM_INDEX), &cam, &st->camIndex, 2);
    McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_SLAVE_FACTOR), &zero, &st->slaveFactor, 4);
    McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_COMP_MODE), &m30, &st->compMode, 1);
  }
  McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_MASTER_COMP), &md, &st->masterCompDistance, 4);
  McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_SLAVE_COMP), &sd, &st->slaveCompDistance, 4);
}

static void ad_states(McDwellCore* c, uint16_t* n, int update) {
  AutParImage* img = &McDwellSlaveObj(c)->automat;
  McDwellEvent ev[4];
  uint16_t at;
  if (!update) {
    const uint16_t ids[2] = {A_LOG(1, 3), A_LOG(0, 3)};
    for (unsigned i = 0; i < 2; ++i)
      McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_EVENT_PARID1 + i), &ids[i], &img->c.eventParId[i], 2);
    McDwellState0(c, n);
  }
  for (unsigned s = 1; s <= 4; ++s) {
    AutParState* st = &img->state[s].s;
    const unsigned k = McAutoDwellEvents(s, c->DwellDrv, ev);
    McDwellStateBegin(c, n, s, &at);
    if (s == 1) {
      /* the first move carries the entry: 32-bit sums of the drive values */
      const int32_t md = (int32_t)((uint32_t)c->EntryMasterDrv + (uint32_t)c->MoveMasterDrv);
      const int32_t sd = (int32_t)((uint32_t)c->EntrySlaveDrv + (uint32_t)c->MoveSlaveDrv);
      ad_move(c, n, st, !update, md, sd);
    } else if (s == 2) {
      const int32_t mf = McDwellStateMasterFactor(c->DwellDrv);
      if (!update) {
        const uint16_t cam = MC_DWELL_CAM_LINE;
        McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_CAM_INDEX), &cam, &st->camIndex, 2);
      }
      McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_MASTER_FACTOR), &mf, &st->masterFactor, 4);
      if (!update) {
        const int32_t zero = 0;
        McDwellChanged(c, n, McDwellAut(c, MC_SLOT_AUT_SLAVE_FACTOR), &zero, &st->slaveFactor, 4);
      }
    } else if (s == 3) {
      ad_move(c, n, st, !update, c->MoveMasterDrv, c->MoveSlaveDrv);
    } else {
      ad_move(c, n, st, !update, c->ExitMasterDrv, c->ExitSlaveDrv);
    }
    if (update) {
      if (s == 1 || s == 3) McDwellEventEntries(c, n, s, 1, &ev[1], 1);
    } else {
      for (unsigned e = 0; e < k; ++e) McDwellEventEntries(c, n, s, e, &ev[e], 0);
    }
    McDwellStateEnd(n, at);
  }
}

static int ad_in_cam(uint8_t st, uint8_t cam_type) {
  (void)cam_type;
  return st == 1 || st == 3 || st == 4;
}

static const McDwellOps ad_ops = {FB65, ad_groups, 5, ad_sizes, ad_convert, ad_network, ad_states, NULL, 0,
                                  ad_in_cam};

#define AD_MEMBERS(X)                                                                                       \
  X(Master) X(Slave) X(EntryMasterDistance) X(EntrySlaveDistance) X(ExitMasterDistance) X(ExitSlaveDistance) \
  X(CamStartPosition) X(DwellDistance) X(MoveMasterDistance) X(MoveSlaveDistance) X(MasterParID)              \
  X(MaxMasterVelocity) X(StartParID) X(StopParID) X(ErrorID) X(MasterAxis) X(SlaveAxis) X(EntryMasterDrv)     \
  X(EntrySlaveDrv) X(ExitMasterDrv) X(ExitSlaveDrv) X(CamStartDrv) X(DwellDrv) X(MoveMasterDrv)              \
  X(MoveSlaveDrv) X(MasterParIDUsed) X(MasterVelocityDrv) X(StartParIDUsed) X(StopParIDUsed) X(ErrorNumber)  \
  X(PendingError) X(DwellAtStart) X(StateIndexOffset) X(StateIndexInfo) X(MasterListTicket)                   \
  X(TransferChannel) X(MasterSourceIndex) X(Step) X(CyclicTicket) X(SlaveListTicket) X(PosSendTicket)        \
  X(CommandTicket) X(PosReceiveTicket) X(Enable) X(Update) X(Start) X(Stop) X(Active) X(Busy)               \
  X(CommandAborted) X(Error) X(UpdateDone) X(InSync) X(InCam) X(InDwell) X(UpdateLatch) X(StartLatch)       \
  X(StopLatch) X(StartSent) X(StopSent) X(WorkActive) X(WorkBusy) X(WorkAborted) X(WorkError) X(WorkInSync) \
  X(WorkInCam) X(WorkInDwell) X(CyclicValid)
#define AD_SLOTS(X) X(CmpSlot, MC_DWG_CMP) X(MuxSlot, MC_DWG_MUX) X(EvwrSlot, MC_DWG_EVWR) \
  X(VarSlot, MC_DWG_VAR) X(LogicSlot, MC_DWG_LOGIC)

void MC_KV_AutoCamDwell(MC_KV_AutoCamDwell_typ* p) {
  if (!p) return;
  if (!p->Enable && !p->Busy && !p->CommandAborted && !p->Error) return;
  McDwellCore c;
  memset(&c, 0, sizeof c);
#define LOAD(m) c.m = p->m;
#define LOAD_SLOT(m, g) c.Slot[g] = p->m;
  AD_MEMBERS(LOAD)
  AD_SLOTS(LOAD_SLOT)
  McDwellCall(&c, &ad_ops);
#define STORE(m) p->m = c.m;
#define STORE_SLOT(m, g) p->m = c.Slot[g];
  AD_MEMBERS(STORE)
  AD_SLOTS(STORE_SLOT)
}
