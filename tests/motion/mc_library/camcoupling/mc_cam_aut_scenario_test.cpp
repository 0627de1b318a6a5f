// The cam-automat blocks through a booted NC manager with the library bound (McFixture),
// the two POWERLINK drives run by the drive-control library (the gear scenario's rig):
// a line cam goes to place 2 of X2's drive; MC_KV_InitAutPar makes the owner 9, so
// MC_KV_InitAutData first sends the 16-entry reset list, then the common part and the
// lists of states 0, 3 and 7; the drive's automat then holds exactly those values (read
// back through its ParIDs). MC_KV_AutControl enables (527 = 0, 518 = 15, the cyclic
// reads of 900, 517 and 529), starts the automat (the slave goes to 2051 and the drive's
// automat runs), passes signal edges as one list, and halts the slave when disabled;
// MC_KV_ReadAutPosition reads the automat's set position; MC_KV_CheckAutCompensation has
// the slave drive's CURVE block compute, mode by mode, and reads its command status and
// result back with a read list through the NC manager. The lists handed over per
// call are a golden trace in golden/ (exact; written anew only with MC_GOLDEN_REGEN=1),
// and so is a second transfer of the same structure, which hands no list over.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "cam_scenario_rig.hpp"
#include "trace_capture.hpp"
#include "mc_cam_data.h"
#include "mc_cam_sections.h"
#include "orv10/mc/mc_cam.h"
#include "orv10/mc/mc_camaut.h"

namespace {

void golden(const std::string& name, const std::string& trace) {
  const std::string path = std::string(CAM_GOLDEN_DIR) + "/" + name + ".txt";
  if (std::getenv("MC_GOLDEN_REGEN")) {
    std::ofstream(path) << trace;
    return;
  }
  std::ifstream f(path);
  ASSERT_TRUE(f.good()) << path << " (written with MC_GOLDEN_REGEN=1)";
  std::stringstream want;
  want << f.rdbuf();
  if (want.str() == trace) return;
  std::istringstream a(want.str()), b(trace);
  std::string la, lb;
  int line = 0;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
  FAIL() << name << ": differs at line " << line + 1 << "\n want " << la << "\n got  " << lb;
}

class CamAutControlScenario : public mctest::CamScenarioRig {
 protected:
  // One call of a block: the list it handed over in this call, if any, goes to `calls`.
  template <class T>
  void call(const char* who, void (*block)(T*), T& fb) {
    const bool before = inFlight();
    block(&fb);
    note(who, fb.State, before);
  }
  void note(const char* who, int state, bool before) {
    const MC_PAR_LIST& l = mc_obj_of(x2)->parList;
    const bool in_flight = inFlight();
    if (in_flight && !before) {
      char b[80];
      std::snprintf(b, sizeof b, "%s %d state %d fmt %u flags %04x:", who, n_call, state, l.hdr.entryFormat,
                    l.hdr.listMode);
      calls += b;
      std::vector<std::pair<uint16_t, uint32_t>> v;
      for (unsigned i = 0; i < l.hdr.length / 20u; ++i) {
        uint32_t x = 0;
        std::memcpy(&x, l.entry[i].Value, l.entry[i].ValueLength <= 4 ? l.entry[i].ValueLength : 4);
        std::snprintf(b, sizeof b, " %u=%u/%u%c", l.entry[i].ParID, x, l.entry[i].ValueLength,
                      l.entry[i].pShadow ? 's' : 'd');
        calls += b;
        v.push_back({l.entry[i].ParID, x});
      }
      calls += "\n";
      lists.push_back(v);
    }
    ++n_call;
  }
  // The writes that reached X2's drive since the log was cleared: ParID and value.
  std::vector<std::pair<uint16_t, uint32_t>> driveWrites() {
    std::vector<std::pair<uint16_t, uint32_t>> v;
    for (const ZR_DRIVE_LOG& r : requests(2)) {
      if (r.service != 1) continue;
      uint32_t x = 0;
      std::memcpy(&x, r.data, std::min<size_t>(r.length, 4));
      v.push_back({r.par_id, x});
    }
    return v;
  }
};

CamAutomatData_typ scenarioData(ORV10AXIS_typ* master) {
  CamAutomatData_typ d{};
  d.Common.Master = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(master));
  d.Common.StartInterval = 360.0f;
  d.Common.MaxMasterVelocity = 100.0f;
  d.State[0].Event[0] = {10, 0, {0, 0}, 0, 3, {0, 0, 0}};  // start: into state 3
  d.State[3].CamIndex = 2;
  d.State[3].MasterFactor = 360000;
  d.State[3].SlaveFactor = 100000;
  d.State[3].Event[0] = {91, 12, {0, 0}, 0, 7, {0, 0, 0}};  // signal 1 at the cam's end: to 7
  d.State[7].CamIndex = 2;
  d.State[7].MasterFactor = 360000;
  d.State[7].SlaveFactor = 50000;
  d.State[7].RepeatCount = 2;
  d.State[7].Event[0] = {92, 12, {0, 0}, 0, 3, {0, 0, 0}};  // signal 2 at the cam's end: to 3
  return d;
}

TEST_F(CamAutControlScenario, TransfersStates037ControlsTheAutomatAndReadsItsPosition) {
  downloadCam();
  if (HasFatalFailure()) return;

  // the common part by the partial block: owner 9
  MC_KV_InitAutPar_typ par{};
  par.Master = x1;
  par.Slave = x2;
  par.StartInterval = 360.0f;
  par.MaxMasterVelocity = 100.0f;
  par.Execute = 1;
  for (int i = 0; i < 3000 && !par.Done && !par.Error; ++i) {
    call("par", MC_KV_InitAutPar, par);
    step();
  }
  ASSERT_TRUE(par.Done) << par.ErrorID << ": " << logText();
  EXPECT_EQ(mc_obj_of(x2)->automatFbId, 9u);

  // the whole structure: the reset list first, then one list for the rest
  CamAutomatData_typ data = scenarioData(x1);
  MC_KV_InitAutData_typ fb{};
  fb.Axis = x2;
  fb.StateIndex = 255;
  fb.EventIndex = 255;
  fb.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&data));
  fb.Execute = 1;
  const size_t first = lists.size();
  zr_drive_log_clear(1, 2);
  for (int i = 0; i < 3000 && !fb.Done && !fb.Error; ++i) {
    call("data", MC_KV_InitAutData, fb);
    step();
  }
  ASSERT_TRUE(fb.Done) << fb.ErrorID << ": " << logText();
  EXPECT_EQ(mc_obj_of(x2)->automatFbId, 76u);
  ASSERT_EQ(lists.size(), first + 2) << calls;
  ASSERT_EQ(lists[first].size(), 16u);
  for (const auto& e : lists[first]) EXPECT_EQ(e.first, 194u);
  // the drive's automat took exactly those values, entry by entry (its automat
  // parameters are write-only: the drive's request log shows what it accepted)
  std::vector<std::pair<uint16_t, uint32_t>> sent = lists[first];
  sent.insert(sent.end(), lists[first + 1].begin(), lists[first + 1].end());
  EXPECT_EQ(driveWrites(), sent);
  const auto& l = lists[first + 1];
  EXPECT_TRUE(has(l, 505, 360000) || mc_obj_of(x2)->automat.c.startInterval == 360000u);
  for (auto e : std::vector<std::pair<uint16_t, uint32_t>>{{507, 3}, {509, 2}, {520, 100000}, {513, 91}, {515, 7},
                                                          {507, 7}, {520, 50000}, {522, 2}, {513, 92}, {513, 10}})
    EXPECT_TRUE(has(l, e.first, e.second)) << e.first << "=" << e.second;
  for (const auto& e : l) EXPECT_FALSE(e.first == 507 && e.second != 0 && e.second != 3 && e.second != 7) << e.second;
  fb.Execute = 0;
  MC_KV_InitAutData(&fb);

  // the same structure again without the common part: no list, Done at once
  fb.InitCommon = 253;
  fb.Execute = 1;
  call("again", MC_KV_InitAutData, fb);
  EXPECT_TRUE(fb.Done);
  EXPECT_EQ(lists.size(), first + 2);
  fb.Execute = 0;
  MC_KV_InitAutData(&fb);

  // the control block: enabling, the cyclic reads, Active
  MC_KV_AutControl_typ ctl{};
  ctl.Axis = x2;
  ctl.Deceleration = 100.0f;
  ctl.Signal3 = 1;
  ctl.Enable = 1;
  const size_t en = lists.size();
  for (int i = 0; i < 3000 && !ctl.Active && !ctl.Error; ++i) {
    call("ctl", MC_KV_AutControl, ctl);
    step();
  }
  ASSERT_TRUE(ctl.Active) << ctl.ErrorID << ": " << logText();
  ASSERT_GE(lists.size(), en + 1);
  EXPECT_EQ(lists[en], (std::vector<std::pair<uint16_t, uint32_t>>{{527, 0}, {518, 15}}));
  // the start: 502 = 260 as a movement list, the slave at 2051, the drive's automat runs
  ctl.Start = 1;
  const size_t st = lists.size();
  for (int i = 0; i < 300 && !ctl.Running && !ctl.Error; ++i) {
    call("ctl", MC_KV_AutControl, ctl);
    step();
  }
  ASSERT_TRUE(ctl.Running) << ctl.ErrorID << ": " << logText();
  ASSERT_GE(lists.size(), st + 1);
  EXPECT_TRUE(has(lists[st], 502, 260));
  EXPECT_EQ(mc_obj_of(x2)->plcState, 2051u);
  EXPECT_EQ(mc_obj_of(x2)->activeFbId, 3u);
  for (int i = 0; i < 20 && ctl.ActualStateIndex != 3; ++i) {
    call("ctl", MC_KV_AutControl, ctl);
    step();
  }
  EXPECT_EQ(ctl.ActualStateIndex, 3u) << "the start event led into state 3";
  EXPECT_EQ(readPar(2, 517) & 0xFF, 3u);
  // Signal2 rising and Signal3 falling in one call: one list 518 = 4, 516 = 2
  ctl.Signal2 = 1;
  ctl.Signal3 = 0;
  const size_t sg = lists.size();
  for (int i = 0; i < 20; ++i) {
    call("ctl", MC_KV_AutControl, ctl);
    step();
  }
  ASSERT_EQ(lists.size(), sg + 1) << ctl.ErrorID;
  EXPECT_EQ(lists[sg], (std::vector<std::pair<uint16_t, uint32_t>>{{518, 4}, {516, 2}}));

  // the automat's set position in user units
  MC_KV_ReadAutPosition_typ pos{};
  pos.Axis = x2;
  pos.Execute = 1;
  for (int i = 0; i < 300 && !pos.Done && !pos.Error; ++i) {
    MC_KV_ReadAutPosition(&pos);
    MC_KV_AutControl(&ctl);
    step();
  }
  EXPECT_EQ(pos.Read.ParID, 771u) << "slot 94 of the real axis";
  // The read goes to the NC manager as FB 75's read service (165/265, no type request);
  // the drive answers 771 with its I4 integer, the automat's set position.
  ASSERT_TRUE(pos.Done) << pos.ErrorID << ": " << logText();
  EXPECT_EQ(pos.ErrorID, 0u);
  const int32_t raw = read32(2, 771);  // the master stands: the automat's set position stays
  EXPECT_EQ(pos.Value, raw);
  EXPECT_NEAR(pos.Position, static_cast<double>(raw) * mc_obj_of(x2)->invFactorD, 1e-6) << "user units";

  // disabling: the halt list (format 254, a movement list), standstill, back to 512
  ctl.Enable = 0;
  const size_t hl = lists.size();
  for (int i = 0; i < 3000 && (ctl.Busy || ctl.Active); ++i) {
    call("ctl", MC_KV_AutControl, ctl);
    step();
  }
  EXPECT_FALSE(ctl.Busy);
  ASSERT_GE(lists.size(), hl + 1);
  EXPECT_EQ(lists[hl].size(), 1u);
  EXPECT_EQ(lists[hl][0].first, 1009u);
  EXPECT_EQ(mc_obj_of(x2)->plcState, 512u);

  // the compensation check, mode 2 on the same drive: the master distance that the
  // drive's CURVE block computes for a slave distance of 20 units
  MC_KV_CheckAutCompensation_typ chk{};
  chk.Master = x1;
  chk.Slave = x2;
  chk.Mode = 2;
  chk.MaxMasterVelocity = 10.0f;
  chk.SlaveCompDistance = 20.0f;
  chk.EntryGradient = chk.ExitGradient = 0.5f;
  chk.MaxSlaveCompVelocity = 100.0f;
  chk.MaxSlaveCompAccel1 = chk.MaxSlaveCompAccel2 = 1000.0f;
  chk.Execute = 1;
  for (int i = 0; i < 3000 && !chk.Done && !chk.Error; ++i) {
    call("check", MC_KV_CheckAutCompensation, chk);
    step();
  }
  // the drive's CURVE block took the configuration and computed the command: status 0
  // and a positive master distance, read over the drive's acyclic channel
  const uint16_t k = chk.Slot;
  EXPECT_EQ(readPar(2, static_cast<uint16_t>(39088 + k)) & 0xFF, 0u) << "command done";
  const uint32_t word = readPar(2, static_cast<uint16_t>(39096 + k));
  float distance = 0;
  std::memcpy(&distance, &word, 4);
  EXPECT_GT(distance, 0.0f);
  ASSERT_TRUE(chk.Done) << chk.ErrorID << ": " << logText();
  EXPECT_NEAR(chk.Result, distance * mc_obj_of(x1)->invFactor, 1e-4) << "in X1's units";
  EXPECT_EQ(mc_obj_of(x2)->pMcMod->compCheckSema.lock, 0u) << "the semaphore released";
  golden("camaut_scenario_lists", calls);
}

// The compensation check per mode through the loaded modules: the block configures the
// slave drive's CURVE instance, the drive computes, and the read list of the command's
// status (one byte) and result (REAL) comes back through the NC manager.
class CamAutCheckScenario : public CamAutControlScenario {
 protected:
  MC_KV_CheckAutCompensation_typ check(uint16_t mode, float master_distance, float slave_distance) {
    MC_KV_CheckAutCompensation_typ c{};
    c.Master = x1;
    c.Slave = x2;
    c.Mode = mode;
    c.MaxMasterVelocity = 10.0f;
    c.MasterCompDistance = master_distance;
    c.SlaveCompDistance = slave_distance;
    c.EntryGradient = c.ExitGradient = 0.5f;
    c.MaxSlaveCompVelocity = 100.0f;
    c.MaxSlaveCompAccel1 = c.MaxSlaveCompAccel2 = 1000.0f;
    c.Execute = 1;
    for (int i = 0; i < 3000 && !c.Done && !c.Error; ++i) {
      MC_KV_CheckAutCompensation(&c);
      step();
    }
    return c;
  }
  // The drive's command status and result word of the block's CURVE instance.
  std::pair<uint32_t, float> driveResult(uint16_t k) {
    const uint32_t status = readPar(2, static_cast<uint16_t>(39088 + k)) & 0xFF;
    const uint32_t word = readPar(2, static_cast<uint16_t>(39096 + k));
    float r = 0;
    std::memcpy(&r, &word, 4);
    return {status, r};
  }
};

// X2's drive network lost while the configuration list (state 2) or the read list (state 4)
// is in flight: 29265, and once the list's outcome is in and Execute is FALSE the block
// holds nothing: another block takes the slave's list and moves it, and the block's next
// command runs to Done.
TEST_F(CamAutCheckScenario, LostNetworkWithAListInFlightLeavesNoListLockHeld) {
  uint8_t* net = reinterpret_cast<uint8_t*>(x2) + NC_AX_NET_UP;
  for (const uint8_t in_flight : {uint8_t{2}, uint8_t{4}}) {
    SCOPED_TRACE(in_flight == 2 ? "the configuration list in flight" : "the read list in flight");
    MC_KV_CheckAutCompensation_typ c{};
    c.Master = x1;
    c.Slave = x2;
    c.Mode = 2;
    c.MaxMasterVelocity = 10.0f;
    c.SlaveCompDistance = 20.0f;
    c.EntryGradient = c.ExitGradient = 0.5f;
    c.MaxSlaveCompVelocity = 100.0f;
    c.MaxSlaveCompAccel1 = c.MaxSlaveCompAccel2 = 1000.0f;
    c.Execute = 1;
    for (int i = 0; i < 3000 && c.State != in_flight && !c.Error; ++i) {
      MC_KV_CheckAutCompensation(&c);
      if (c.State != in_flight) step();
    }
    ASSERT_EQ(c.State, in_flight) << c.ErrorID;
    ASSERT_TRUE(inFlight());
    *net = 0;
    MC_KV_CheckAutCompensation(&c);
    *net = 1;
    EXPECT_TRUE(c.Error);
    EXPECT_EQ(c.ErrorID, 29265u);
    for (int i = 0; i < 50 && inFlight(); ++i) step();
    ASSERT_FALSE(inFlight()) << "the list's outcome is in";
    MC_KV_CheckAutCompensation(&c);
    c.Execute = 0;
    MC_KV_CheckAutCompensation(&c);
    step();
    EXPECT_FALSE(c.Error);
    EXPECT_EQ(mc_obj_of(x2)->parListLock.lock, 0u) << "the slave's list lock given back";
    EXPECT_EQ(mc_obj_of(x2)->pMcMod->compCheckSema.lock, 0u);
    MC_MoveAdditive_typ mv{};
    mv.Axis = x2;
    mv.Distance = 1.0f;
    mv.Velocity = 10.0f;
    mv.Acceleration = mv.Deceleration = 100.0f;
    mv.Execute = 1;
    for (int i = 0; i < 3000 && !mv.Done && !mv.Error; ++i) {
      MC_MoveAdditive(&mv);
      step();
    }
    EXPECT_TRUE(mv.Done) << mv.ErrorID << ": another block's move on the slave";
    const MC_KV_CheckAutCompensation_typ again = check(1, 100.0f, 20.0f);
    EXPECT_TRUE(again.Done) << again.ErrorID << ": the next command runs";
  }
}

// The slave's record lock or its VLX lock held elsewhere (another task) when the block
// configures: it gives back only what it took in that call, the other holder's lock stays
// taken once, and the block waits in state 1 until the lock is free, then completes.
TEST_F(CamAutCheckScenario, ALockHeldElsewhereStaysHeldWhileTheBlockWaits) {
  MC_OBJ* o = mc_obj_of(x2);
  struct Case {
    const char* what;
    uint8_t* lock;
    int (*take)(const ORV10AXIS_typ*);
    int (*give)(const ORV10AXIS_typ*);
  } cases[] = {{"the record lock", &o->objLock, lockMcObj, unlockMcObj},
               {"the VLX lock", &o->pMcMod->vlxLock, lockMcModVlx, unlockMcModVlx}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    MC_KV_CheckAutCompensation_typ c{};
    c.Master = x1;
    c.Slave = x2;
    c.Mode = 1;
    c.MaxMasterVelocity = 10.0f;
    c.MasterCompDistance = 100.0f;
    c.SlaveCompDistance = 20.0f;
    c.EntryGradient = c.ExitGradient = 0.5f;
    c.MaxSlaveCompVelocity = 100.0f;
    c.MaxSlaveCompAccel1 = c.MaxSlaveCompAccel2 = 1000.0f;
    c.Execute = 1;
    ASSERT_TRUE(k.take(x2));
    MC_KV_CheckAutCompensation(&c);
    MC_KV_CheckAutCompensation(&c);
    EXPECT_EQ(*k.lock, 1u) << "the other holder's lock";
    EXPECT_EQ(c.State, 1u) << "waits";
    EXPECT_TRUE(c.Busy);
    EXPECT_FALSE(c.Error) << c.ErrorID;
    EXPECT_EQ(o->parListLock.lock, 0u);
    EXPECT_EQ(o->pMcMod->compCheckSema.lock, 0u);
    k.give(x2);
    EXPECT_EQ(*k.lock, 0u);
    for (int i = 0; i < 3000 && !c.Done && !c.Error; ++i) {
      MC_KV_CheckAutCompensation(&c);
      step();
    }
    EXPECT_TRUE(c.Done) << c.ErrorID;
  }
}

// X2's drive network lost while MC_KV_InitAutData's list is in flight: 29265, reported
// exactly once (event 0xFFBE, block 76) although the error stays while Execute is TRUE;
// Execute FALSE leaves the slave's list free.
TEST_F(CamAutControlScenario, LostNetworkUnderInitAutDataIsTracedOnce) {
  downloadCam();
  if (HasFatalFailure()) return;
  CamAutomatData_typ data = scenarioData(x1);
  MC_KV_InitAutData_typ fb{};
  fb.Axis = x2;
  fb.StateIndex = 255;
  fb.EventIndex = 255;
  fb.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&data));
  fb.Execute = 1;
  for (int i = 0; i < 3000 && fb.State != 35 && !fb.Error; ++i) {
    MC_KV_InitAutData(&fb);
    if (fb.State != 35) step();
  }
  ASSERT_EQ(fb.State, 35u) << fb.ErrorID;
  uint8_t* net = reinterpret_cast<uint8_t*>(x2) + NC_AX_NET_UP;
  {
    mctest::TraceCapture trace;
    *net = 0;
    for (int i = 0; i < 5; ++i) {
      MC_KV_InitAutData(&fb);
      step();
    }
    *net = 1;
    EXPECT_TRUE(fb.Error);
    EXPECT_EQ(fb.ErrorID, 29265u);
    EXPECT_EQ(mctest::TraceCapture::count(76, 0xFFBE, 29265), 1u);
    EXPECT_EQ(mctest::TraceCapture::countOf(76), 1u);
  }
  fb.Execute = 0;
  MC_KV_InitAutData(&fb);
  step();
  EXPECT_FALSE(fb.Error);
  EXPECT_EQ(mc_obj_of(x2)->parListLock.lock, 0u);
  EXPECT_EQ(mc_obj_of(x2)->objLock, 0u);
}

// Mode by mode: mode 1 only checks (Result 0), mode 2 gives the shortest master distance
// for the slave distance (in X1's units), modes 3 and 4 the largest positive and negative
// slave distance for the master distance (in X2's units), each the drive's own result
// word converted. The distances found are then checked with mode 1: possible as found,
// not possible with half the master distance or 5 % more slave distance (29310).
TEST_F(CamAutCheckScenario, EachModeGivesTheDrivesResultInUserUnits) {
  const float master = 100.0f, slave = 20.0f;
  const float inv_m = mc_obj_of(x1)->invFactor, inv_s = mc_obj_of(x2)->invFactor;
  float found[5] = {};
  for (uint16_t mode = 1; mode <= 4; ++mode) {
    MC_KV_CheckAutCompensation_typ c = check(mode, master, slave);
    ASSERT_TRUE(c.Done) << mode << ": " << c.ErrorID;
    const auto d = driveResult(c.Slot);
    EXPECT_EQ(d.first, 0u) << mode << ": the drive's command done";
    const float want = mode == 1 ? 0.0f : d.second * (mode == 2 ? inv_m : inv_s);
    EXPECT_NEAR(c.Result, want, 1e-4f * std::fabs(want) + 1e-6f) << mode;
    EXPECT_EQ(mc_obj_of(x2)->pMcMod->compCheckSema.lock, 0u) << mode;
    found[mode] = c.Result;
  }
  // mode 2: a master distance above zero; at most the slave's speed ratio limits the
  // slave's travel over the master's (100 / 10 per unit of master distance)
  EXPECT_GT(found[2], slave / 10.0f);
  EXPECT_GT(found[3], 0.0f);
  EXPECT_LE(found[3], master * 10.0f);
  EXPECT_LT(found[4], 0.0f);
  struct Row { float master, slave; uint16_t error; };
  for (Row r : std::vector<Row>{{found[2], slave, 0},
                                {found[2] / 2, slave, 29310},
                                {master, found[3], 0},
                                {master, found[3] * 1.05f, 29310},
                                {master, found[4], 0}}) {
    MC_KV_CheckAutCompensation_typ c = check(1, r.master, r.slave);
    EXPECT_EQ(c.ErrorID, r.error) << r.master << " " << r.slave;
    EXPECT_EQ(c.Done, r.error == 0) << r.master << " " << r.slave;
    EXPECT_EQ(c.Result, 0.0f);
    EXPECT_EQ(mc_obj_of(x2)->pMcMod->compCheckSema.lock, 0u);
  }
}

}  // namespace

namespace {

// The automat blocks halt the running slave with the Deceleration given, limited in X2's
// units by the deceleration limit (500000 drive units/s², 500 units/s² at X2's factor
// 1000) and then scaled into drive units: 2 units/s² gives 2000 drive units/s², 700 and 0
// the limit. The automat data of the scenario are in X2's drive, X1 runs at 9 units/s, so
// the slave follows the line cam (100 units per 360 of X1) at 2500 drive units/s.
class CamAutHaltScenario : public CamAutControlScenario {
 protected:
  static constexpr float kMasterSpeed = 9.0f;   // X1's units per second
  static constexpr float kDecelLimit = 500000.0f;  // drive units/s², the INIT parameters
  void SetUp() override {
    CamAutControlScenario::SetUp();
    if (HasFatalFailure()) return;
    downloadCam();
    if (HasFatalFailure()) return;
    MC_KV_InitAutPar_typ par{};
    par.Master = x1;
    par.Slave = x2;
    par.StartInterval = 10.0f;  // the automat starts within about a second of X1's travel
    par.MaxMasterVelocity = 100.0f;
    par.Execute = 1;
    for (int i = 0; i < 3000 && !par.Done && !par.Error; ++i) {
      MC_KV_InitAutPar(&par);
      step();
    }
    ASSERT_TRUE(par.Done) << par.ErrorID << ": " << logText();
    data = scenarioData(x1);
    data.Common.StartInterval = 10.0f;
    MC_KV_InitAutData_typ fb{};
    fb.Axis = x2;
    fb.StateIndex = 255;
    fb.EventIndex = 255;
    fb.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&data));
    fb.Execute = 1;
    for (int i = 0; i < 3000 && !fb.Done && !fb.Error; ++i) {
      MC_KV_InitAutData(&fb);
      step();
    }
    ASSERT_TRUE(fb.Done) << fb.ErrorID << ": " << logText();
    masterRuns(move, kMasterSpeed);
    for (int i = 0; i < 3000 && !move.InVelocity && !move.Error; ++i) {
      MC_MoveVelocity(&move);
      step();
    }
    ASSERT_TRUE(move.InVelocity) << move.ErrorID << ": " << logText();
  }
  // One cycle: the block, the master's move, the NC manager; X2's set position after it.
  template <class Fb>
  void cycleWith(void (*block)(Fb*), Fb& fb) {
    block(&fb);
    MC_MoveVelocity(&move);
    step();
    travel.push_back(sample());
  }
  // The slave's set speed has settled on the cam: the same travel over two windows of 100
  // cycles (the measured cycle time from X1's known speed).
  template <class Fb>
  void settle(void (*block)(Fb*), Fb& fb) {
    travel.clear();
    for (int i = 0; i < 400; ++i) cycleWith(block, fb);
    const size_t n = travel.size();
    cycle_time = double(travel[n - 1].x1 - travel[n - 201].x1) / 200.0 / (kMasterSpeed * 1000.0);
    const double a = double(travel[n - 101].x2 - travel[n - 201].x2), b = double(travel[n - 1].x2 - travel[n - 101].x2);
    slave_speed = b / 100.0 / cycle_time;
    ASSERT_GT(slave_speed, 500.0) << "the slave follows the cam";
    ASSERT_NEAR(a, b, 0.01 * b) << "at a constant speed";
  }
  // The deceleration of the slave's set positions after `from`: between 80 % and 20 % of
  // its speed, over windows of 20 cycles.
  double measuredDecel(size_t from) const {
    const size_t w = 20;
    const auto speed = [&](size_t i) { return double(travel[i + w].x2 - travel[i].x2) / (w * cycle_time); };
    size_t a = 0, b = 0;
    for (size_t i = from; i + w < travel.size(); ++i) {
      if (!a && speed(i) < 0.8 * slave_speed) a = i;
      if (a && speed(i) < 0.2 * slave_speed) {
        b = i;
        break;
      }
    }
    if (!a || !b || b == a) return 0.0;
    return (speed(a) - speed(b)) / (double(b - a) * cycle_time);
  }
  // The cycles from `from` until the slave's set position stands still for 10 cycles.
  size_t cyclesToRest(size_t from) const {
    for (size_t i = from; i + 10 < travel.size(); ++i)
      if (travel[i + 10].x2 == travel[i].x2) return i - from;
    return travel.size();
  }
  // The last halt deceleration (1009) that reached X2's drive.
  float lastHaltSent() {
    const auto w = writes(2, 1009);
    if (w.empty()) return -1.0f;
    float f = 0;
    std::memcpy(&f, w.back().data, 4);
    return f;
  }
  CamAutomatData_typ data{};
  MC_MoveVelocity_typ move{};
  std::vector<Sample> travel;
  double cycle_time = 0.0, slave_speed = 0.0;
};

enum class HaltBy { EnableFalse, Stop, Error };
struct HaltCase {
  const char* what;
  float decel;      // Deceleration, X2's units/s²
  float sent;       // 1009, drive units/s²
  HaltBy by;
};

class CamAutHalts : public CamAutHaltScenario, public ::testing::WithParamInterface<HaltCase> {
 protected:
  // Starts the automat block's coupling, lets it settle, halts it as the case says and
  // checks the halt: the deceleration sent, the slave at rest in StandStill, the measured
  // deceleration and, where `rest_time` asks, that the ramp took its time.
  template <class Block>
  void startAndHalt(void (*fn)(Block*), Block& b, const HaltCase& k, bool rest_time) {
    b.Start = 1;
    for (int i = 0; i < 300 && !b.Running && !b.Error; ++i) cycleWith(fn, b);
    ASSERT_TRUE(b.Running) << b.ErrorID << ": " << logText();
    settle(fn, b);
    if (HasFatalFailure()) return;
    zr_drive_log_clear(1, 2);
    const size_t from = travel.size();
    if (k.by == HaltBy::EnableFalse) b.Enable = 0;
    if (k.by == HaltBy::Stop) b.Stop = 1;
    if (k.by == HaltBy::Error) b.Axis = x1;
    for (int i = 0; i < 3000 && mc_obj_of(x2)->plcState != 512u; ++i) cycleWith(fn, b);
    EXPECT_FLOAT_EQ(lastHaltSent(), k.sent) << k.what;
    ASSERT_EQ(mc_obj_of(x2)->plcState, 512u) << k.what << ": the slave at rest leaves the automat";
    for (int i = 0; i < 20; ++i) cycleWith(fn, b);
    const double rest_cycles = slave_speed / k.sent / cycle_time;
    if (k.sent < kDecelLimit) {
      EXPECT_NEAR(measuredDecel(from), k.sent, 0.05 * k.sent) << k.what;
      if (rest_time) {
        EXPECT_GE(double(cyclesToRest(from)), 0.9 * rest_cycles) << k.what;
      }
    } else {
      // the drive's jolt time (20 ms) rounds a ramp this short
      EXPECT_LE(double(cyclesToRest(from)), rest_cycles + 10.0) << k.what;
    }
  }
};

// MC_KV_AutControl halts the running slave by the rule, whether Enable falls, Stop rises or
// an error is met while the automat runs (the Axis input changed: 29208 after the halt);
// the slave's set speed falls at that rate and the slave comes to rest.
TEST_P(CamAutHalts, AutControlHaltsWithTheDecelerationInDriveUnits) {
  const HaltCase& k = GetParam();
  MC_KV_AutControl_typ ctl{};
  ctl.Axis = x2;
  ctl.Deceleration = k.decel;
  ctl.Enable = 1;
  for (int i = 0; i < 3000 && !ctl.Active && !ctl.Error; ++i) cycleWith(MC_KV_AutControl, ctl);
  ASSERT_TRUE(ctl.Active) << ctl.ErrorID << ": " << logText();
  startAndHalt(MC_KV_AutControl, ctl, k, true);
  if (HasFatalFailure()) return;
  if (k.by == HaltBy::Error) {
    EXPECT_TRUE(ctl.Error) << k.what;
    EXPECT_EQ(ctl.ErrorID, 29208u) << k.what;
  } else {
    EXPECT_FALSE(ctl.Error) << ctl.ErrorID << " " << k.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rule, CamAutHalts,
    ::testing::Values(HaltCase{"Enable falling, 2 units/s2", 2.0f, 2000.0f, HaltBy::EnableFalse},
                      HaltCase{"Enable falling, 700 units/s2: the limit", 700.0f, 500000.0f, HaltBy::EnableFalse},
                      HaltCase{"Enable falling, 0: the limit", 0.0f, 500000.0f, HaltBy::EnableFalse},
                      HaltCase{"Stop, 2 units/s2", 2.0f, 2000.0f, HaltBy::Stop},
                      HaltCase{"Stop, 700 units/s2", 700.0f, 500000.0f, HaltBy::Stop},
                      HaltCase{"Stop, 0", 0.0f, 500000.0f, HaltBy::Stop},
                      HaltCase{"an error while running, 2 units/s2", 2.0f, 2000.0f, HaltBy::Error},
                      HaltCase{"an error while running, 700 units/s2", 700.0f, 500000.0f, HaltBy::Error},
                      HaltCase{"an error while running, 0", 0.0f, 500000.0f, HaltBy::Error}));

// MC_KV_AutCommand takes the same rule at Enable (HaltDeceleration) and halts the running
// automat with it on Stop, on Enable falling and on an error while it runs (the Axis
// input changed: 29208 after the halt).
TEST_P(CamAutHalts, AutCommandHaltsWithItsHaltDeceleration) {
  const HaltCase& k = GetParam();
  MC_KV_AutCommand_typ cmd{};
  cmd.Axis = x2;
  cmd.Deceleration = k.decel;
  cmd.Enable = 1;
  for (int i = 0; i < 3000 && !cmd.Active && !cmd.Error; ++i) cycleWith(MC_KV_AutCommand, cmd);
  ASSERT_TRUE(cmd.Active) << cmd.ErrorID << ": " << logText();
  EXPECT_FLOAT_EQ(cmd.HaltDeceleration, k.sent) << k.what;
  startAndHalt(MC_KV_AutCommand, cmd, k, false);
  if (HasFatalFailure()) return;
  EXPECT_EQ(cmd.ErrorID, k.by == HaltBy::Error ? 29208u : 0u) << k.what;
}

}  // namespace
