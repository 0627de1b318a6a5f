// MC_KV_MechPosDeviationComp through a booted NC manager with the library bound, X2's
// POWERLINK node run by the drive-control library with the network drive's pitch-error
// words (the gear scenario's rig): the tables' compensation cams are computed, saved when
// named, downloaded to the reserved cam data indexes 16 to 20, and one configuration list
// builds the CURVE (or VAR) blocks and the drive's compensation; the drive's status then
// makes the block Active, and Enable FALSE switches the compensation off again. The lists
// handed over per call are a golden trace in golden/ (exact; written anew only with
// MC_GOLDEN_REGEN=1). The point transformation is checked alone against the rule.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "../couple/mc_gear_rig.hpp"
#include "line_cam.hpp"
#include "mc_cam_data.h"
#include "mc_globals.h"
#include "mc_mech_comp.h"
#include "orv10/mc/mc_cam_comp.h"
#include "zr/kvm.h"
#include "zr/sim/fault.h"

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

uint32_t addr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

using List = std::vector<std::pair<uint16_t, uint32_t>>;

class CamMechCompScenario : public mctest::GearRig {
 protected:
  void SetUp() override {
    GearRig::SetUp();
    if (HasFatalFailure()) return;
    for (unsigned i = 0; i < 5; ++i) {
      pos[i] = 100.0f * static_cast<float>(i);
      neg[i] = 0.010f * static_cast<float>(i) - 0.005f * static_cast<float>(i * i) / 4.0f;
      posv[i] = 0.002f * static_cast<float>(i);
    }
    fb.Axis = x2;
  }
  bool inFlight() {
    const MC_PAR_LIST& l = mc_obj_of(x2)->parList;
    return l.hdr.length > 0 && l.hdr.transferred == 0 && !l.hdr.accepted && !l.hdr.rejected && !l.hdr.aborted;
  }
  // One call; a list handed over in it goes to `calls` and `lists`.
  void call() {
    const bool before = inFlight();
    const uint8_t step = fb.Step;
    MC_KV_MechPosDeviationComp(&fb);
    const MC_DOWNLOAD_REQ& r = mc_obj_of(x2)->downloadReq;
    char b[96];
    if (fb.Step == 4 && (step != 4 || r.status == 0)) {  // handed over in this call
      std::snprintf(b, sizeof b, "call %d step %d download index %u length %u name '%s'\n", n_call, fb.Step, r.index,
                    r.dataLength, r.name);
      calls += b;
      downloads.push_back(r.index);
    }
    const MC_PAR_LIST& l = mc_obj_of(x2)->parList;
    if (inFlight() && !before) {
      std::snprintf(b, sizeof b, "call %d step %d fmt %u flags %04x:", n_call, fb.Step, l.hdr.entryFormat,
                    l.hdr.listMode);
      calls += b;
      List v;
      for (unsigned i = 0; i < l.hdr.length / 20u; ++i) {
        uint32_t x = 0;
        std::memcpy(&x, l.entry[i].Value, l.entry[i].ValueLength <= 4 ? l.entry[i].ValueLength : 4);
        std::snprintf(b, sizeof b, " %u=%u/%u", l.entry[i].ParID, x, l.entry[i].ValueLength);
        calls += b;
        v.push_back({l.entry[i].ParID, x});
      }
      calls += "\n";
      lists.push_back(v);
    }
    ++n_call;
  }
  template <class F>
  bool run(F done, int cycles = 4000) {
    for (int i = 0; i < cycles && !done(); ++i) {
      call();
      step();
    }
    return done();
  }
  static bool has(const List& l, uint16_t par, uint32_t value) {
    return std::find(l.begin(), l.end(), std::make_pair(par, value)) != l.end();
  }
  static size_t at(const List& l, uint16_t par) {
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i].first == par) return i;
    return l.size();
  }
  void table(MC_MPDC_TABLE_typ& t, const float* p, const float* v, uint16_t n) {
    t.Positions = addr(p);
    t.Values = addr(v);
    t.Count = n;
  }
  uint32_t readDrive(uint16_t par) { return static_cast<uint32_t>(read32(2, par)); }
  void disable() {
    fb.Enable = 0;
    ASSERT_TRUE(run([&] { return fb.Step == 0 && !fb.Busy && !fb.Active; })) << int(fb.Step) << " " << fb.ErrorID;
  }

  MC_KV_MechPosDeviationComp_typ fb{};
  float pos[5], neg[5], posv[5];
  std::string calls;
  std::vector<List> lists;
  std::vector<uint16_t> downloads;
  int n_call = 0;
};

// Mode 1 with two unnamed tables: the negative cam first, both downloaded, then one list.
TEST_F(CamMechCompScenario, TwoTablesNegativeFirstThenOneConfigurationList) {
  fb.Parameters.Mode = 1;
  fb.Parameters.LoadPositionSource = 0;
  table(fb.Parameters.PositiveTable, pos, posv, 5);
  table(fb.Parameters.NegativeTable, pos, neg, 5);
  fb.Parameters.FlangeChangeSpeed = 2.0f;
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Active || fb.Error; })) << fb.Step << " " << fb.ErrorID << ": " << logText();
  ASSERT_FALSE(fb.Error) << fb.ErrorID << ": " << logText() << "\n" << calls << parIds(2);
  ASSERT_EQ(downloads.size(), 2u) << calls;
  EXPECT_EQ(downloads[0], 16u) << "the negative cam takes the first reserved index";
  EXPECT_EQ(downloads[1], 17u);
  const MC_MOD* mm = mc_obj_of(x2)->pMcMod;
  EXPECT_STREQ(mm->camTable[15].name, "pbc_neg");
  EXPECT_STREQ(mm->camTable[16].name, "pbc_pos");
  ASSERT_EQ(lists.size(), 2u) << "the read list is not a write list: only status set-up and configuration\n" << calls;
  const List& cfg = lists.back();
  EXPECT_EQ(cfg.front(), std::make_pair(uint16_t{1510}, 0u)) << "off first";
  EXPECT_EQ(cfg.back(), std::make_pair(uint16_t{1510}, 1u)) << "the mode last";
  const uint16_t s = fb.CurveSlot;
  EXPECT_TRUE(has(cfg, 38912 + 16 + s, 17u)) << "CURVE 0 on the positive cam";
  EXPECT_TRUE(has(cfg, 38912 + 16 + s + 1, 16u)) << "CURVE 1 on the negative cam";
  EXPECT_TRUE(has(cfg, 1514, 38912 + 64 + s));
  EXPECT_TRUE(has(cfg, 1515, 38912 + 64 + s + 1));
  EXPECT_TRUE(has(cfg, 38912 + 8 + s, 113u)) << "input: the set position";
  const float flange = 2.0f * static_cast<float>(mc_obj_of(x2)->factor);
  uint32_t fbits;
  std::memcpy(&fbits, &flange, 4);
  EXPECT_TRUE(has(cfg, 1511, fbits));
  EXPECT_EQ(readDrive(1510), 1u);
  EXPECT_EQ(readDrive(1514), 38912u + 64 + s);
  EXPECT_EQ(readDrive(1542), 6u);
  lists.clear();
  disable();
  ASSERT_EQ(lists.size(), 1u) << calls;
  EXPECT_EQ(lists[0], (List{{1510, 0}})) << "the switch-off list";
  EXPECT_EQ(readDrive(1542), 0u);
  golden("mech_comp_two_tables", calls);
}

// A constant backlash: one VAR block holds it on the negative (ModeOffset 0) or the
// positive arrester (negated).
TEST_F(CamMechCompScenario, ConstantBacklashOnOneArrester) {
  MC_OBJ* o = mc_obj_of(x2);
  ASSERT_EQ(o->factor, 1000u) << "the rig's units factor";
  struct Case {
    uint16_t offset;
    float v0, v1;
  } cases[] = {{0, 0.0f, 2500.0f}, {1, -2500.0f, 0.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.offset);
    lists.clear();
    fb.Parameters = {};
    fb.Parameters.Mode = 2;
    fb.Parameters.ModeOffset = k.offset;
    fb.Parameters.Backlash = 2.5f;
    fb.Enable = 1;
    ASSERT_TRUE(run([&] { return fb.Active || fb.Error; })) << fb.ErrorID << ": " << logText();
    ASSERT_FALSE(fb.Error) << fb.ErrorID;
    const List& cfg = lists.back();
    const uint16_t s = fb.VarSlot;
    uint32_t b0, b1;
    std::memcpy(&b0, &k.v0, 4);
    std::memcpy(&b1, &k.v1, 4);
    EXPECT_TRUE(has(cfg, 34816 + 32 + s, b0));
    EXPECT_TRUE(has(cfg, 34816 + 40 + s, b1));
    EXPECT_TRUE(has(cfg, 1514, 34816u + 32 + s));
    EXPECT_TRUE(has(cfg, 1515, 34816u + 40 + s));
    EXPECT_EQ(cfg.back(), std::make_pair(uint16_t{1510}, 2u + k.offset));
    const uint32_t drive1 = readDrive(34816 + 40 + s);
    float f1;
    std::memcpy(&f1, &drive1, 4);
    EXPECT_EQ(f1, k.v1) << "the drive's VAR holds the arrester value";
    EXPECT_EQ(has(cfg, 777, 34816u + 32 + s), k.offset == 0) << "created once";
    disable();
  }
}

// Mode 3: one table, one CURVE configured, no negative arrester.
TEST_F(CamMechCompScenario, OneTableModeOneCurve) {
  fb.Parameters.Mode = 3;
  table(fb.Parameters.Table, pos, posv, 5);
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Active || fb.Error; })) << fb.ErrorID << ": " << logText();
  ASSERT_FALSE(fb.Error) << fb.ErrorID;
  ASSERT_EQ(downloads.size(), 1u);
  const List& cfg = lists.back();
  EXPECT_TRUE(has(cfg, 1515, 0u));
  EXPECT_EQ(at(cfg, 38912 + 16 + fb.CurveSlot + 1), cfg.size()) << "no second CURVE";
  EXPECT_EQ(cfg.back(), std::make_pair(uint16_t{1510}, 3u));
  disable();
}

// A periodic compensation: cyclic curve, its input taken from the start of the axis's
// current period, and the cam's master period reported in axis units.
TEST_F(CamMechCompScenario, PeriodicCurveFromTheStartOfThePeriod) {
  static const float pp[5] = {0.0f, 90.0f, 180.0f, 270.0f, 360.0f}, pv[5] = {0.0f, 0.01f, 0.0f, -0.01f, 0.0f};
  MC_OBJ* o = mc_obj_of(x2);
  fb.Parameters.Mode = 4;
  fb.Parameters.Periodic = 1;
  fb.Parameters.TableCompensationTime = 7;
  table(fb.Parameters.Table, pp, pv, 5);
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Active || fb.Error; })) << fb.ErrorID << ": " << logText();
  ASSERT_FALSE(fb.Error) << fb.ErrorID;
  const List& cfg = lists.back();
  const uint16_t s = fb.CurveSlot;
  EXPECT_TRUE(has(cfg, 38912 + s, 2u)) << "cyclic";
  EXPECT_TRUE(has(cfg, 38912 + 192 + s, static_cast<uint32_t>(-o->periodBase)));
  EXPECT_TRUE(has(cfg, 1512, 7u)) << "the table's compensation time";
  EXPECT_EQ(cfg.back(), std::make_pair(uint16_t{1510}, 4u));
  const McCamProfileData* cam = reinterpret_cast<const McCamProfileData*>(fb.CamData);
  EXPECT_EQ(fb.Info.Period, static_cast<float>(cam->masterPeriod) * o->invFactor);
  EXPECT_EQ(cam->masterPeriod, 360000u);
  disable();
}

// Named cams with CalculateOnly: computed and saved, the drive untouched; a second run
// finds the named objects: CalculateOnly refuses, a normal run downloads them by name.
TEST_F(CamMechCompScenario, NamedCamsSavedThenDownloadedByName) {
  fb.Parameters.Mode = 257;
  table(fb.Parameters.PositiveTable, pos, posv, 5);
  table(fb.Parameters.NegativeTable, pos, neg, 5);
  std::strcpy(fb.Parameters.PositiveObjectName, "comp_p");
  std::strcpy(fb.Parameters.NegativeObjectName, "comp_n");
  fb.Parameters.CalculateOnly = 1;
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Info.CalculationDone || fb.Error; })) << fb.ErrorID << ": " << logText();
  EXPECT_TRUE(lists.empty() && downloads.empty()) << calls;
  EXPECT_NE(fb.Info.PositiveObjectIdent, 0u);
  EXPECT_NE(fb.Info.NegativeObjectIdent, 0u);
  UDINT id = 0;
  ASSERT_EQ(ncda_id(27, "comp_p", &id), 0u);
  EXPECT_EQ(id & 0xFFFFu, fb.Info.PositiveObjectIdent);
  disable();
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Error; }, 50));
  EXPECT_EQ(fb.ErrorID, 29217u) << "CalculateOnly with an existing object";
  disable();
  fb.Parameters.CalculateOnly = 0;
  fb.Parameters.PositiveOffset = 1.5f;
  fb.Parameters.NegativeOffset = -0.5f;
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Active || fb.Error; })) << fb.ErrorID << ": " << logText();
  ASSERT_FALSE(fb.Error) << fb.ErrorID;
  EXPECT_NE(calls.find("name 'comp_n'"), std::string::npos) << calls;
  EXPECT_NE(calls.find("name 'comp_p'"), std::string::npos) << calls;
  EXPECT_EQ(fb.PositiveOffsetDrv, 1500);
  EXPECT_EQ(fb.NegativeOffsetDrv, -500);
  const List& cfg = lists.back();
  EXPECT_TRUE(has(cfg, 38912 + 192 + fb.CurveSlot, static_cast<uint32_t>(-1500))) << "additive input";
  disable();
}

// The refusals.
TEST_F(CamMechCompScenario, Refusals) {
  static float many_p[1001], many_v[1001];
  for (int i = 0; i < 1001; ++i) many_p[i] = static_cast<float>(i);
  struct Case {
    const char* what;
    uint16_t mode, source;
    float backlash;
    uint16_t count;
    bool null;
    uint16_t error;
  } cases[] = {
      {"mode 0", 0, 0, 0, 5, false, 29217},
      {"mode 6", 6, 0, 0, 5, false, 29217},
      {"mode 256", 256, 0, 0, 5, false, 29217},
      {"mode 262", 262, 0, 0, 5, false, 29217},
      {"source 3", 3, 3, 0, 5, false, 29217},
      {"negative backlash", 1, 0, -1.0f, 5, false, 29217},
      {"backlash in mode 4", 260, 0, 1.0f, 5, false, 29217},
      {"no address", 3, 0, 0, 5, true, 29257},
      {"1001 points", 3, 0, 0, 1001, false, 29217},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fb.Parameters = {};
    fb.Parameters.Mode = k.mode;
    fb.Parameters.LoadPositionSource = k.source;
    fb.Parameters.Backlash = k.backlash;
    if (k.count == 1001) table(fb.Parameters.Table, many_p, many_v, 1001);
    else table(fb.Parameters.Table, k.null ? nullptr : pos, posv, k.count);
    fb.Enable = 1;
    ASSERT_TRUE(run([&] { return fb.Error; }, 50));
    EXPECT_EQ(fb.ErrorID, k.error);
    disable();
  }
  // one point: the spline's own error
  fb.Parameters = {};
  fb.Parameters.Mode = 3;
  table(fb.Parameters.Table, pos, posv, 1);
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Error; }, 50));
  EXPECT_NE(fb.ErrorID, 0u);
  EXPECT_NE(fb.ErrorID, 29217u) << "not the block's own refusal";
  disable();
  // the five reserved entries carry other names
  MC_MOD* mm = mc_obj_of(x2)->pMcMod;
  for (unsigned i = 15; i < 20; ++i) std::strcpy(mm->camTable[i].name, "other");
  table(fb.Parameters.Table, pos, posv, 5);
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Error; }, 200));
  EXPECT_EQ(fb.ErrorID, 29222u);
  disable();
  for (unsigned i = 15; i < 20; ++i) std::memset(mm->camTable[i].name, 0, sizeof mm->camTable[i].name);
  // a second instance on the axis while the first runs
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Active || fb.Error; })) << fb.ErrorID;
  MC_KV_MechPosDeviationComp_typ other{};
  other.Axis = x2;
  other.Parameters = fb.Parameters;
  other.Enable = 1;
  MC_KV_MechPosDeviationComp(&other);
  EXPECT_EQ(other.ErrorID, 29302u);
  other.Enable = 0;
  MC_KV_MechPosDeviationComp(&other);
  disable();
  // a drive error
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Active || fb.Error; })) << fb.ErrorID;
  const uint16_t nine = 9;
  acyc(2, 1542, &nine, 2);
  ASSERT_TRUE(run([&] { return fb.Error; }, 50));
  EXPECT_EQ(fb.ErrorID, 29226u);
  const uint16_t zero = 0;
  acyc(2, 1542, &zero, 2);
  disable();
  // not a real axis: refused before the instance semaphore is taken
  fb.Parameters = {};
  fb.Parameters.Mode = 3;
  table(fb.Parameters.Table, pos, posv, 5);
  x2->obj_type = NC_OBJ_V_AXIS;
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Error; }, 50));
  EXPECT_EQ(fb.ErrorID, 29235u);
  EXPECT_EQ(mc_obj_of(x2)->pMcMod->mechCompSema.lock, 0u);
  x2->obj_type = NC_OBJ_AXIS;
  disable();
  // a named cam while the data-object save service is not bound: the semaphore given back
  MC_DATOBJ_SAVE_REQ* const saver = p_mc_list->pDatObjSave;
  p_mc_list->pDatObjSave = nullptr;
  std::strcpy(fb.Parameters.PositiveObjectName, "comp_u");
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Error; }, 50));
  EXPECT_EQ(fb.ErrorID, 29490u);
  p_mc_list->pDatObjSave = saver;
  disable();
  EXPECT_EQ(mc_obj_of(x2)->pMcMod->mechCompSema.lock, 0u) << "released by the error step";
}

// What the drive or the NC manager refuses, each 29226 in the step that waits for it: the
// save of a named cam (no memory for the data object), the read list of the encoder's
// ParID, the configuration list and the switch-off list (the drive answers an entry with
// an error: its ParID is made one the drive lacks while the list is in flight). The error
// step gives back the axis's list and the instance semaphore and holds the error until
// Enable is FALSE.
TEST_F(CamMechCompScenario, DriveRefusalsAre29226) {
  struct Case {
    const char* what;
    uint8_t step;  // the step that waits for the refused outcome
    uint16_t source;
    const char* name;
  } const cases[] = {
      {"the save of a named cam failed", 2, 0, "fail_s"},
      {"the encoder's ParID read refused", 9, 2, ""},
      {"the configuration list refused", 11, 0, ""},
      {"the switch-off list refused", 14, 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fb.Parameters = {};
    fb.Parameters.Mode = 3;
    fb.Parameters.LoadPositionSource = k.source;
    std::strcpy(fb.Parameters.PositiveObjectName, k.name);
    table(fb.Parameters.Table, pos, posv, 5);
    fb.Enable = 1;
    if (k.step == 14) {
      ASSERT_TRUE(run([&] { return fb.Active || fb.Error; })) << fb.ErrorID << ": " << logText();
      fb.Enable = 0;
    }
    bool injected = false;
    for (int i = 0; i < 4000 && !fb.Error; ++i) {
      call();
      if (!injected && fb.Step == k.step) {
        injected = true;
        if (k.step == 2) {
          zr_fault_arm("kvm.alloc", 1);
        } else {
          ASSERT_TRUE(inFlight());
          MC_PAR_LIST_HDR& h = mc_obj_of(x2)->parList.hdr;
          *reinterpret_cast<uint16_t*>(h.pEntries) = 0x83FF;  // a ParID the drive lacks
        }
      }
      step();
    }
    zr_fault_clear("kvm.alloc");
    ASSERT_TRUE(injected);
    EXPECT_TRUE(fb.Error);
    EXPECT_EQ(fb.ErrorID, 29226u);
    EXPECT_EQ(fb.Step, 255u);
    EXPECT_FALSE(fb.Busy);
    call();  // the error step: the error holds while Enable is TRUE (the switch-off's Enable is FALSE)
    EXPECT_EQ(fb.ErrorID, k.step == 14 ? 0u : 29226u);
    EXPECT_EQ(mc_obj_of(x2)->parListLock.lock, 0u);
    EXPECT_EQ(mc_obj_of(x2)->pMcMod->mechCompSema.lock, 0u);
    EXPECT_EQ(p_mc_list->pDatObjSave->lock.lock, 0u) << "the save record given back";
    disable();
    EXPECT_FALSE(fb.Error);
    if (k.step == 14) {  // the compensation the drive still runs is switched off again
      fb.Enable = 1;
      ASSERT_TRUE(run([&] { return fb.Active || fb.Error; })) << fb.ErrorID;
      disable();
    }
  }
}

// X2's drive network lost while the cam's download (step 4) or the named cam's save
// (step 2) is in flight: 29265, and after Enable FALSE the block holds nothing. The
// download semaphore and the library's save record are given back with their own tickets,
// so a cam download on X2 and a data-object save complete afterwards, and the slave's
// list lock that another block holds meanwhile under the same ticket number as the
// download's stays with that block; the block's next command runs.
TEST_F(CamMechCompScenario, LostNetworkWithADownloadOrASaveInFlightHoldsNothingAfterwards) {
  uint8_t* net = reinterpret_cast<uint8_t*>(x2) + NC_AX_NET_UP;
  MC_OBJ* o = mc_obj_of(x2);
  struct Case {
    const char* what;
    uint8_t step;
    const char* name;
  } const cases[] = {{"the download in flight", 4, ""}, {"the save in flight", 2, "net_s"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fb = MC_KV_MechPosDeviationComp_typ{};
    fb.Axis = x2;
    fb.Parameters.Mode = 3;
    std::strcpy(fb.Parameters.PositiveObjectName, k.name);
    table(fb.Parameters.Table, pos, posv, 5);
    fb.Enable = 1;
    for (int i = 0; i < 4000 && fb.Step != k.step && !fb.Error; ++i) {
      call();
      if (fb.Step != k.step) step();
    }
    ASSERT_EQ(fb.Step, k.step) << fb.ErrorID;
    *net = 0;
    call();
    *net = 1;
    EXPECT_TRUE(fb.Error);
    EXPECT_EQ(fb.ErrorID, 29265u);
    // another block takes the slave's list under the ticket number the download took
    uint8_t t = 0;
    bool held = false;
    if (k.step == 4) {
      for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(lockMcObjParArray(x2, &t));
        if (t == fb.ListTicket) {
          held = true;
          break;
        }
        unlockMcObjParArray(x2, t);
      }
      ASSERT_TRUE(held);
    }
    for (int i = 0; i < 20; ++i) {
      call();
      step();
    }
    if (held) {
      EXPECT_EQ(o->parListLock.lock, 1u) << "the other block keeps the slave's list";
      unlockMcObjParArray(x2, t);
    }
    disable();
    EXPECT_FALSE(fb.Error);
    EXPECT_EQ(o->downloadSema.lock, 0u) << "the download semaphore given back";
    EXPECT_EQ(p_mc_list->pDatObjSave->lock.lock, 0u) << "the save record given back";
    EXPECT_EQ(o->pMcMod->mechCompSema.lock, 0u);
    EXPECT_EQ(o->parListLock.lock, 0u);
    // a cam download on X2, then a data-object save by a second block
    McCamPoint points[2];
    McCamProfileData cam{};
    mctest::downloadLineCam(x2, 2, 360.0f, 100.0f, points, cam, [this] { step(); }, [this] { return logText(); });
    if (HasFatalFailure()) return;
    MC_KV_MechPosDeviationComp_typ saver = fb;
    saver.Parameters.CalculateOnly = 1;
    std::strcpy(saver.Parameters.PositiveObjectName, k.step == 4 ? "net_a" : "net_b");
    saver.Enable = 1;
    for (int i = 0; i < 4000 && !saver.Info.CalculationDone && !saver.Error; ++i) {
      MC_KV_MechPosDeviationComp(&saver);
      step();
    }
    EXPECT_TRUE(saver.Info.CalculationDone) << saver.ErrorID << ": the save completes";
    saver.Enable = 0;
    for (int i = 0; i < 20 && (saver.Busy || saver.Active); ++i) {
      MC_KV_MechPosDeviationComp(&saver);
      step();
    }
    // the block's next command
    fb.Parameters.PositiveObjectName[0] = 0;
    fb.Enable = 1;
    ASSERT_TRUE(run([&] { return fb.Active || fb.Error; })) << fb.ErrorID << ": " << logText();
    EXPECT_FALSE(fb.Error) << fb.ErrorID;
    disable();
  }
}

// Enable FALSE before the drive reports the compensation running: idle, no switch-off.
TEST_F(CamMechCompScenario, DisableBeforeRunningSendsNoSwitchOff) {
  fb.Parameters.Mode = 3;
  table(fb.Parameters.Table, pos, posv, 5);
  fb.Enable = 1;
  ASSERT_TRUE(run([&] { return fb.Step == 4; })) << fb.ErrorID;
  lists.clear();
  disable();
  for (const List& l : lists) EXPECT_EQ(at(l, 1510), l.size()) << "no switch-off\n" << calls;
  EXPECT_FALSE(fb.Error);
}

// The points of a table against the rule, per mode kind.
TEST(CamMechCompPoints, TransformationPerMode) {
  const float p[3] = {10.0f, 20.5f, 31.0f}, v[3] = {0.25f, -0.5f, 0.75f};
  const float f = 100.0f;
  float x[3], y[3];
  int32_t off = 0;
  McMpdcPoints(p, v, 3, f, 1, 0, x, y, &off);
  EXPECT_EQ(off, 1000);
  EXPECT_EQ(x[0], 0.0f);
  EXPECT_EQ(x[1], (20.5f - 10.0f) * f);
  EXPECT_EQ(y[1], f * -0.5f * -1.0f) << "s = -1 unless the encoder's ParID";
  McMpdcPoints(p, v, 3, f, 1, 2, x, y, &off);
  EXPECT_EQ(y[1], f * -0.5f);
  McMpdcPoints(p, v, 3, f, 257, 2, x, y, &off);
  EXPECT_EQ(y[2], f * 0.75f);
  EXPECT_EQ(off, 1000);
  McMpdcPoints(p, v, 3, f, 257, 0, x, y, &off);
  EXPECT_EQ(off, 1000 + 25) << "both parts truncated";
  EXPECT_EQ(x[0], 0.0f);
  EXPECT_EQ(x[2], f * 0.75f + (31.0f - 10.0f) * f - f * 0.25f);
  EXPECT_EQ(McMpdcDriveMode(258, 3), 5u);
  EXPECT_EQ(McMpdcDriveMode(260, 3), 4u);
  EXPECT_EQ(McMpdcTrunc(NAN), 0);
  EXPECT_EQ(McMpdcTrunc(1e20f), INT32_MAX);
}

}  // namespace
