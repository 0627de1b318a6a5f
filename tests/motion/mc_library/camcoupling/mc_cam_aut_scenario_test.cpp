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
