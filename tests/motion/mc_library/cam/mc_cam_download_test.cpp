// The cam blocks through the loaded modules: the motion library Orv10_MC bound to a booted
// NC manager whose POWERLINK drive X1 is the drive-control library (McFixture's
// Drive::Library). A cam computed from sections is evaluated, saved as a data object of
// type 27 by the manager's idle task, and downloaded into the drive's cam table by name and
// from memory; the drive's cam data store is read back over the acyclic channel (501 the
// index, 500 the block in segments 1060/1061) and compared byte for byte with the cam and
// against the straight line's values. The blocks are called by their exported names, as an
// application's task would call them.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "mc_cam_data.h"
#include "mc_cam_solver.h"
#include "mc_cam_sections.h"
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_cam.h"
#include "orv10/mc/mc_errors.h"
#include "zr/kvm.h"
#include "zr/sim/loader.h"

namespace {

using mctest::McFixture;

template <class T>
using BlockFn = void (*)(T*);

class McCamDownload : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    drive_kind = Drive::Library;
    boot(1, Library::Module);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    ASSERT_NE(x1, nullptr);
  }
  template <class T>
  BlockFn<T> block(const char* name) {
    auto f = reinterpret_cast<BlockFn<T>>(zr_module_symbol(mc, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  // Calls the block once per cycle until it is Done or in error, at most `max` cycles.
  template <class T>
  bool run(BlockFn<T> f, T& inst, int max = 3000) {
    inst.Execute = 1;
    for (int i = 0; i < max; ++i) {
      f(&inst);
      if (inst.Done || inst.Error) return inst.Done;
      cycle();
    }
    return false;
  }
  template <class T>
  void release(BlockFn<T> f, T& inst) {
    inst.Execute = 0;
    f(&inst);
  }

  // One acyclic request of the drive at node 1, answered at once: the answer's bytes.
  std::vector<uint8_t> acyc(uint16_t par_id, bool write, const void* data = nullptr, size_t n = 0) {
    std::vector<uint8_t> f = {++seq, static_cast<uint8_t>(write ? 1 : 0), static_cast<uint8_t>(par_id),
                              static_cast<uint8_t>(par_id >> 8)};
    if (data) f.insert(f.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    std::vector<uint8_t> a(260);
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, 1, f.data(), static_cast<UDINT>(f.size()), a.data(), 260, &got));
    a.resize(got);
    return a;
  }
  // The cam the drive keeps at an index, read back as a block: 500 opens the upload,
  // 1060 gives the segments, 1061 the last one; empty when the drive refuses (an error
  // answer names ParID 0xFFFF).
  std::vector<uint8_t> driveCam(uint16_t index, size_t length) {
    const uint32_t idx = index;
    const auto refused = [](const std::vector<uint8_t>& a) { return a.size() < 4 || (a[2] == 0xFF && a[3] == 0xFF); };
    std::vector<uint8_t> d;
    if (refused(acyc(501, true, &idx, 4)) || refused(acyc(500, false))) return d;
    for (int i = 0; i < 64 && d.size() < length; ++i) {
      std::vector<uint8_t> a = acyc(length - d.size() > 252 ? 1060 : 1061, false);
      if (refused(a) || a.size() <= 4) break;
      d.insert(d.end(), a.begin() + 4, a.end());
    }
    d.resize(std::min(d.size(), length));
    return d;
  }
  static std::vector<uint8_t> bytesOf(const McCamProfileData& c) {
    const auto* b = reinterpret_cast<const uint8_t*>(&c);
    return std::vector<uint8_t>(b, b + 12 + 36 * c.n);
  }

  // The cam of the scenario: a straight line from (0, 0) to (360, 100).
  void lineCam() {
    std::memset(points, 0, sizeof points);
    points[0].law = 1;
    points[1].master = 360.0f;
    points[1].slave = 100.0f;
    auto calc = block<MC_KV_CalcCamFromSections_typ>("MC_KV_CalcCamFromSections");
    MC_KV_CalcCamFromSections_typ c{};
    c.Points = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(points));
    c.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
    ASSERT_TRUE(run(calc, c, 1)) << c.ErrorID << " at point " << c.ErrorPoint;
    release(calc, c);
  }

  ORV10AXIS_typ* x1 = nullptr;
  uint8_t seq = 0;
  McCamPoint points[2];
  McCamProfileData cam{};
};

// The scenario: the line cam computed in one call, evaluated for the slave and the master
// position, saved as "CAM1" and downloaded by name to place 3 of X1, where the drive's cam
// store holds the 48 bytes; the channel's cam table names the place's cam.
TEST_F(McCamDownload, LineCamIsComputedSavedAndDownloadedIntoTheDrivesCamTable) {
  lineCam();
  if (HasFatalFailure()) return;
  EXPECT_EQ(cam.masterPeriod, 360u);
  EXPECT_EQ(cam.slavePeriod, 100);
  ASSERT_EQ(cam.n, 1u);
  EXPECT_EQ(cam.poly[0].a[0], 0.0f);
  EXPECT_FLOAT_EQ(cam.poly[0].a[1], 100.0f / 360.0f);
  EXPECT_EQ(cam.poly[0].end, 360.0f);

  auto slave = block<MC_KV_GetCamSlavePosition_typ>("MC_KV_GetCamSlavePosition");
  MC_KV_GetCamSlavePosition_typ s{};
  s.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
  s.MasterFactor = 1;
  s.SlaveFactor = 1;
  s.MasterPosition = 180.0f;
  ASSERT_TRUE(run(slave, s, 3)) << s.ErrorID;
  EXPECT_NEAR(s.SlavePosition, 50.0f, std::nextafter(50.0f, 100.0f) - 50.0f) << "within one REAL step";
  release(slave, s);
  EXPECT_EQ(s.SlavePosition, 0.0f) << "cleared when Execute falls";
  s.MasterPosition = 360.0f;
  ASSERT_TRUE(run(slave, s, 3));
  EXPECT_EQ(s.SlavePosition, 100.0f) << "the slave period at the master period";
  release(slave, s);

  auto master = block<MC_KV_GetCamMasterPosition_typ>("MC_KV_GetCamMasterPosition");
  MC_KV_GetCamMasterPosition_typ m{};
  m.DataAddress = s.DataAddress;
  m.MasterFactor = 1;
  m.SlaveFactor = 1;
  m.SlavePosition = 50.0f;
  ASSERT_TRUE(run(master, m, 3)) << m.ErrorID;
  float ref = -1.0f;
  ASSERT_EQ(camMasterPositionUnitStep(&cam, 0.0f, 50.0f, 1, 1, &ref), 0u);
  EXPECT_EQ(m.MasterPosition, ref) << "the unit-step search's position";
  release(master, m);

  auto save = block<MC_KV_SaveCamProfileObj_typ>("MC_KV_SaveCamProfileObj");
  MC_KV_SaveCamProfileObj_typ sv{};
  std::strcpy(sv.ObjectName, "CAM1");
  sv.DataAddress = s.DataAddress;
  sv.Version = 1234;
  ASSERT_TRUE(run(save, sv)) << sv.ErrorID << " " << sv.ErrorRecord.Number << " " << logText();
  const MC_DATOBJ_SAVE_REQ* rq = static_cast<MC_LIST*>(mcListWord())->pDatObjSave;
  EXPECT_EQ(rq->type, 27u);
  EXPECT_EQ(rq->typeRecord, 0x8000u);
  EXPECT_EQ(rq->version, 0x1234u);
  EXPECT_EQ(rq->dataLength, 48u);
  EXPECT_NE(sv.ObjectIdent, 0u);
  UDINT id = 0, adr = 0, len = 0;
  ASSERT_EQ(ncda_id(27, "CAM1", &id), 0u);
  EXPECT_EQ(id, sv.ObjectIdent);
  ASSERT_EQ(ncda_inf(id, &adr, &len, nullptr), 0u);
  ASSERT_EQ(len, 48u);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(static_cast<uintptr_t>(adr)), &cam, 48), 0);
  release(save, sv);

  auto down = block<MC_KV_DownloadCamProfileObj_typ>("MC_KV_DownloadCamProfileObj");
  MC_KV_DownloadCamProfileObj_typ d{};
  d.Axis = x1;
  std::strcpy(d.ObjectName, "CAM1");
  d.Index = 3;
  ASSERT_TRUE(run(down, d)) << d.ErrorID << " " << logText();
  const MC_CAM_TABLE_ENTRY& t = mc_obj_of(x1)->pMcMod->camTable[2];
  EXPECT_STREQ(t.name, "CAM1");
  EXPECT_EQ(t.periodic, 0u);
  bool sent = false;
  for (const ZR_DRIVE_LOG& r : requests(1)) sent = sent || (r.par_id == 432 && r.service == 1);
  EXPECT_TRUE(sent) << "the cam travelled as 432";
  release(down, d);
  EXPECT_FALSE(d.Done);

  EXPECT_TRUE(driveCam(4, 48).empty()) << "nothing at place 4";
  const std::vector<uint8_t> stored = driveCam(3, 48);
  EXPECT_EQ(stored, bytesOf(cam)) << "the drive's cam store holds the 48 bytes";
  ASSERT_EQ(stored.size(), 48u);
  McCamProfileData back{};
  std::memcpy(&back, stored.data(), 48);
  for (float x : {0.0f, 90.0f, 180.0f, 270.0f, 359.0f}) {
    float v = 0;
    ASSERT_EQ(camSlavePosition(&back, x, 1, 1, &v), 0u);
    EXPECT_NEAR(v, x * 100.0f / 360.0f, 1e-4f) << "the line's value at " << x;
  }
}

// From memory: Index 32769 is place 1 (bit 15 ignored); the place is marked as a cam from
// memory with the cam's periods and the Periodic flag, and the drive holds the cam there.
TEST_F(McCamDownload, CamFromMemoryGoesToPlaceOneWithBit15OfTheIndexIgnored) {
  lineCam();
  if (HasFatalFailure()) return;
  auto down = block<MC_KV_DownloadCamProfileData_typ>("MC_KV_DownloadCamProfileData");
  MC_KV_DownloadCamProfileData_typ d{};
  d.Axis = x1;
  d.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
  d.Index = 32769;
  d.Periodic = 1;
  ASSERT_TRUE(run(down, d)) << d.ErrorID << " " << logText();
  const MC_CAM_TABLE_ENTRY& t = mc_obj_of(x1)->pMcMod->camTable[0];
  EXPECT_EQ(t.name[0], MC_CAM_FROM_MEMORY);
  EXPECT_EQ(t.periodic, 1u);
  EXPECT_EQ(t.masterPeriod, 360);
  EXPECT_EQ(t.slavePeriod, 100);
  EXPECT_EQ(mc_obj_of(x1)->downloadReq.dataLength, 48u);
  release(down, d);
  EXPECT_EQ(driveCam(1, 48), bytesOf(cam));
}

// The cam table's own place selection: a new name takes the first unused place, the same
// name with the same Periodic flag its own place again, with the other flag another
// place; a place holding a cam from memory is never chosen; with all 14 places taken by
// other names the block fails with 29222 before any command reaches the drive.
TEST_F(McCamDownload, CamTableSelectChoosesItsPlaces) {
  lineCam();
  if (HasFatalFailure()) return;
  auto save = block<MC_KV_SaveCamProfileObj_typ>("MC_KV_SaveCamProfileObj");
  MC_KV_SaveCamProfileObj_typ sv{};
  std::strcpy(sv.ObjectName, "CAMSEL");
  sv.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
  ASSERT_TRUE(run(save, sv)) << sv.ErrorID;
  release(save, sv);
  MC_MOD* mm = mc_obj_of(x1)->pMcMod;
  mm->camTable[0].name[0] = MC_CAM_FROM_MEMORY;  // place 1: a cam from memory
  auto sel = block<MC_CamTableSelect_typ>("MC_CamTableSelect");
  const auto select = [&](bool periodic) {
    MC_CamTableSelect_typ t{};
    t.Slave = x1;
    std::strcpy(t.CamTable, "CAMSEL");
    t.Periodic = periodic;
    EXPECT_TRUE(run(sel, t)) << t.ErrorID << " " << logText();
    const uint16_t id = t.CamTableID;
    release(sel, t);
    EXPECT_EQ(t.CamTableID, 0u) << "cleared with Execute";
    return id;
  };
  EXPECT_EQ(select(false), 2u) << "place 1 holds a cam from memory";
  EXPECT_EQ(select(false), 2u) << "the same name and flag: the same place";
  EXPECT_EQ(select(true), 3u) << "the other Periodic flag: another place";
  EXPECT_STREQ(mm->camTable[1].name, "CAMSEL");
  EXPECT_EQ(mm->camTable[2].periodic, 1u);
  EXPECT_EQ(driveCam(3, 48), bytesOf(cam));
  for (int i = 3; i < 14; ++i) std::strcpy(mm->camTable[i].name, ("C" + std::to_string(i)).c_str());
  mm->camTable[1].name[0] = 'X';
  mm->camTable[2].name[0] = 'X';
  zr_drive_log_clear(1, 1);
  MC_CamTableSelect_typ t{};
  t.Slave = x1;
  std::strcpy(t.CamTable, "CAMSEL");
  EXPECT_FALSE(run(sel, t));
  EXPECT_EQ(t.ErrorID, mcERR_CAM_DOWNLOAD);
  EXPECT_EQ(t.CamTableID, 0u);
  for (const ZR_DRIVE_LOG& r : requests(1)) EXPECT_NE(r.par_id, 432u) << "no download was sent";
  release(sel, t);
  EXPECT_FALSE(t.Error) << "the error ends with Execute";
}

// The refusals of the download blocks and the table selection, before anything is sent.
TEST_F(McCamDownload, DownloadRefusalsTable) {
  lineCam();
  if (HasFatalFailure()) return;
  McCamProfileData none{}, many{};
  many.n = 129;
  const uint32_t adr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
  const uint32_t adr0 = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&none));
  const uint32_t adr129 = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&many));
  auto obj = block<MC_KV_DownloadCamProfileObj_typ>("MC_KV_DownloadCamProfileObj");
  struct ObjCase { const char* name; uint16_t index; uint16_t rc; } objs[] = {
      {"", 3, mcERR_NO_CAM_NAME},
      {"CAM1", 0, mcERR_DATOBJ_INDEX},
      {"CAM1", 21, mcERR_DATOBJ_INDEX},
      {"CAM1", 32769, mcERR_DATOBJ_INDEX},  // by name all 16 bits count
      {"ABCDEFGHIJK", 3, mcERR_SCALED_VALUE},  // 11 characters: longer than the table's field
  };
  for (const ObjCase& k : objs) {
    MC_KV_DownloadCamProfileObj_typ d{};
    d.Axis = x1;
    std::strcpy(d.ObjectName, k.name);
    d.Index = k.index;
    EXPECT_FALSE(run(obj, d, 3)) << k.name;
    EXPECT_EQ(d.ErrorID, k.rc) << k.name << " " << k.index;
    release(obj, d);
    EXPECT_FALSE(d.Error);
  }
  MC_KV_DownloadCamProfileObj_typ bad{};
  std::strcpy(bad.ObjectName, "CAM1");
  bad.Index = 3;
  EXPECT_FALSE(run(obj, bad, 3));
  EXPECT_EQ(bad.ErrorID, mcERR_AXIS_INVALID) << "no axis";
  auto data = block<MC_KV_DownloadCamProfileData_typ>("MC_KV_DownloadCamProfileData");
  struct DataCase { uint32_t adr; uint16_t index; uint16_t rc; } datas[] = {
      {0, 1, mcERR_DATA_ADDRESS}, {adr, 21, mcERR_DATOBJ_INDEX}, {adr, 32768, mcERR_DATOBJ_INDEX},
      {adr0, 1, mcERR_CAM_DOWNLOAD_POLY}, {adr129, 1, mcERR_CAM_DOWNLOAD_POLY}};
  for (const DataCase& k : datas) {
    MC_KV_DownloadCamProfileData_typ d{};
    d.Axis = x1;
    d.DataAddress = k.adr;
    d.Index = k.index;
    EXPECT_FALSE(run(data, d, 3));
    EXPECT_EQ(d.ErrorID, k.rc) << k.index;
    release(data, d);
  }
  auto sel = block<MC_CamTableSelect_typ>("MC_CamTableSelect");
  for (const char* name : {"", "ABCDEFGHIJK"}) {
    MC_CamTableSelect_typ t{};
    t.Slave = x1;
    std::strcpy(t.CamTable, name);
    EXPECT_FALSE(run(sel, t));  // the empty name once the axis's initialisation is done
    EXPECT_EQ(t.ErrorID, name[0] ? mcERR_SCALED_VALUE : mcERR_NO_CAM_NAME) << name;
    release(sel, t);
  }
  EXPECT_EQ(mc_obj_of(x1)->downloadSema.lock, 0u) << "no refusal keeps the download semaphore";
}

// Two download blocks on one axis in the same cycle: the second finds the download
// semaphore taken and waits (no error) until the first has finished; a failed download
// (no data object of the name) gives 29222 and leaves the place as it was.
TEST_F(McCamDownload, SecondDownloadWaitsForTheFirst) {
  lineCam();
  if (HasFatalFailure()) return;
  auto data = block<MC_KV_DownloadCamProfileData_typ>("MC_KV_DownloadCamProfileData");
  MC_KV_DownloadCamProfileData_typ a{}, b{};
  a.Axis = b.Axis = x1;
  a.DataAddress = b.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
  a.Index = 4;
  b.Index = 5;
  a.Execute = b.Execute = 1;
  int aDone = -1, bDone = -1;
  for (int i = 0; i < 3000 && bDone < 0; ++i) {
    data(&a);
    data(&b);
    ASSERT_FALSE(a.Error || b.Error) << a.ErrorID << " " << b.ErrorID;
    if (a.Done && aDone < 0) aDone = i;
    if (b.Done && bDone < 0) bDone = i;
    if (aDone < 0) {
      EXPECT_LT(b.state, 2u) << "the second waits at the semaphore";
    }
    cycle();
  }
  ASSERT_GE(aDone, 0);
  ASSERT_GT(bDone, aDone);
  EXPECT_EQ(driveCam(4, 48), bytesOf(cam));
  EXPECT_EQ(driveCam(5, 48), bytesOf(cam));
  auto obj = block<MC_KV_DownloadCamProfileObj_typ>("MC_KV_DownloadCamProfileObj");
  MC_KV_DownloadCamProfileObj_typ d{};
  d.Axis = x1;
  std::strcpy(d.ObjectName, "NOSUCH");
  d.Index = 4;
  EXPECT_FALSE(run(obj, d));
  EXPECT_EQ(d.ErrorID, mcERR_CAM_DOWNLOAD);
  EXPECT_EQ(mc_obj_of(x1)->pMcMod->camTable[3].name[0], MC_CAM_FROM_MEMORY) << "the place as it was";
  release(obj, d);
  EXPECT_EQ(mc_obj_of(x1)->downloadSema.lock, 0u);
}

class McCamSave : public McCamDownload {};

// The version as binary-coded decimal, the refusals before the request is filled (an
// unchecked header would make the manager copy 36 n + 12 bytes from anywhere; a long name
// would overrun the request's field), and a save while another one runs, which completes
// after it.
TEST_F(McCamSave, VersionsRefusalsAndTwoSaves) {
  lineCam();
  if (HasFatalFailure()) return;
  auto save = block<MC_KV_SaveCamProfileObj_typ>("MC_KV_SaveCamProfileObj");
  const MC_DATOBJ_SAVE_REQ* rq = static_cast<MC_LIST*>(mcListWord())->pDatObjSave;
  McCamProfileData none{}, many{};
  many.n = 200;
  const uint32_t adr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
  struct Case { const char* name; uint32_t adr; uint16_t version; uint16_t rc; uint16_t encoded; } cases[] = {
      {"V9999", adr, 9999, 0, 0x9999},
      {"V0", adr, 0, 0, 0},
      {"V10000", adr, 10000, mcERR_SCALED_VALUE, 0},
      {"NOADR", 0, 1, mcERR_DATA_ADDRESS, 0},
      {"N0", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&none)), 1, mcERR_CAM_DOWNLOAD_POLY, 0},
      {"N200", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&many)), 1, mcERR_CAM_DOWNLOAD_POLY, 0},
      {"ABCDEFGHIJKL", adr, 1, mcERR_SCALED_VALUE, 0},  // 12 characters
  };
  for (const Case& k : cases) {
    MC_KV_SaveCamProfileObj_typ sv{};
    std::strcpy(sv.ObjectName, k.name);
    sv.DataAddress = k.adr;
    sv.Version = k.version;
    EXPECT_EQ(run(save, sv), k.rc == 0) << k.name;
    EXPECT_EQ(sv.ErrorID, k.rc) << k.name;
    if (k.rc == 0) {
      EXPECT_EQ(rq->version, k.encoded) << k.name;
      EXPECT_NE(sv.ObjectIdent, 0u);
    } else {
      EXPECT_EQ(sv.ObjectIdent, 0u);
    }
    release(save, sv);
    EXPECT_FALSE(sv.Error || sv.Done);
  }
  MC_KV_SaveCamProfileObj_typ a{}, b{};
  std::strcpy(a.ObjectName, "SAVEA");
  std::strcpy(b.ObjectName, "SAVEB");
  a.DataAddress = b.DataAddress = adr;
  a.Execute = b.Execute = 1;
  for (int i = 0; i < 3000 && !(a.Done && b.Done); ++i) {
    save(&a);
    save(&b);
    ASSERT_FALSE(a.Error || b.Error) << a.ErrorID << " " << b.ErrorID;
    if (!a.Done) {
      EXPECT_FALSE(b.Done) << "the second completes after the first";
    }
    cycle();
  }
  EXPECT_TRUE(a.Done && b.Done);
  EXPECT_NE(a.ObjectIdent, b.ObjectIdent);
  UDINT id = 0;
  EXPECT_EQ(ncda_id(27, "SAVEB", &id), 0u);
  EXPECT_EQ(id, b.ObjectIdent);
}

// The scenario of the cam from points: five points without master positions over
// 360, the cubic spline with its ends at rest; saved, sampled back at five points by name
// (the slave positions again, the spline's parameters with the cam's end values) and
// turned into sections (one per polynomial, the last point with law 0).
TEST_F(McCamSave, CamFromPointsBackToPointsAndSections) {
  float slaves[5] = {0, 20, 50, 80, 100};
  auto calc = block<MC_KV_CalcCamFromPoints_typ>("MC_KV_CalcCamFromPoints");
  MC_KV_CalcCamFromPoints_typ c{};
  c.SlavePositions = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(slaves));
  c.NumberOfPoints = 5;
  c.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
  c.Parameters.Mode = 0x0100;
  c.Parameters.MasterPeriod = 360;
  ASSERT_TRUE(run(calc, c, 3)) << c.ErrorID;
  release(calc, c);
  ASSERT_EQ(cam.n, 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cam.poly[i].end, 90.0f * (i + 1));
  EXPECT_NEAR(cam.poly[0].a[1], 0.0, 1e-6);
  EXPECT_NEAR(cam.poly[0].a[2], 0.0, 1e-6);
  auto save = block<MC_KV_SaveCamProfileObj_typ>("MC_KV_SaveCamProfileObj");
  MC_KV_SaveCamProfileObj_typ sv{};
  std::strcpy(sv.ObjectName, "CAM2");
  sv.DataAddress = c.DataAddress;
  ASSERT_TRUE(run(save, sv)) << sv.ErrorID;
  release(save, sv);

  auto points = block<MC_KV_CalcPointsFromCam_typ>("MC_KV_CalcPointsFromCam");
  float back[5] = {};
  MC_CAM_IP_PARAMETERS par{};
  MC_KV_CalcPointsFromCam_typ p{};
  std::strcpy(p.ObjectName, "CAM2");
  p.SlavePositions = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(back));
  p.NumberOfPoints = 5;
  p.Parameters = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&par));
  ASSERT_TRUE(run(points, p, 3)) << p.ErrorID;
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(back[i], slaves[i], 1e-3) << i;
  EXPECT_EQ(back[4], 100.0f) << "the last value rounded";
  EXPECT_EQ(par.Mode, 0x0100u);
  EXPECT_EQ(par.MasterPeriod, 360.0f);
  EXPECT_NEAR(par.EndSlope, 0.0f, 1e-5);
  release(points, p);
  std::strcpy(p.ObjectName, "NOSUCH");
  EXPECT_FALSE(run(points, p, 3));
  EXPECT_EQ(p.ErrorID, mcERR_NO_CAM_NAME);
  EXPECT_EQ(par.Mode, 0u) << "the parameter block all zero with an error";
  release(points, p);

  auto sections = block<MC_KV_CalcSectionsFromCam_typ>("MC_KV_CalcSectionsFromCam");
  McCamPoint out[5] = {};
  MC_KV_CalcSectionsFromCam_typ q{};
  std::strcpy(q.ObjectName, "CAM2");
  q.Points = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(out));
  ASSERT_TRUE(run(sections, q, 1)) << q.ErrorID;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].master, i == 0 ? 0.0f : cam.poly[i - 1].end);
    EXPECT_EQ(out[i].slave, cam.poly[i].a[0]);
    EXPECT_EQ(out[i].law, 4u);
  }
  EXPECT_EQ(out[4].law, 0u);
  EXPECT_EQ(out[4].master, 360.0f);
  EXPECT_EQ(out[4].slave, 100.0f);
  release(sections, q);
}

// The evaluation blocks' refusals and their axes: a cam by name or from memory, positions
// scaled by the given master's factor and results by the axes' inverse factors; an error
// holds until Execute falls.
TEST_F(McCamDownload, EvaluationBlocksTable) {
  lineCam();
  if (HasFatalFailure()) return;
  const uint32_t adr = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
  auto slave = block<MC_KV_GetCamSlavePosition_typ>("MC_KV_GetCamSlavePosition");
  struct Case { const char* name; uint32_t adr; float x; uint32_t mf; uint16_t rc; } cases[] = {
      {"", 0, 10, 1, mcERR_DATA_ADDRESS},    {"NOSUCH", adr, 10, 1, mcERR_NO_CAM_NAME},
      {"", adr, -1, 1, mcERR_SCALED_VALUE},  {"", adr, 10, 0, mcERR_SCALED_VALUE},
      {"", adr, 400, 1, mcERR_SCALED_VALUE},  // beyond the period
  };
  for (const Case& k : cases) {
    MC_KV_GetCamSlavePosition_typ s{};
    std::strcpy(s.ObjectName, k.name);
    s.DataAddress = k.adr;
    s.MasterPosition = k.x;
    s.MasterFactor = k.mf;
    s.SlaveFactor = 1;
    EXPECT_FALSE(run(slave, s, 3)) << k.name << " " << k.x;
    EXPECT_EQ(s.ErrorID, k.rc) << k.name << " " << k.x;
    slave(&s);
    EXPECT_TRUE(s.Error) << "held while Execute is TRUE";
    release(slave, s);
    EXPECT_FALSE(s.Error);
  }
  const MC_OBJ* o = mc_obj_of(x1);
  MC_KV_GetCamSlavePosition_typ s{};
  s.Master = s.Slave = x1;
  s.DataAddress = adr;
  s.MasterPosition = 90;
  s.MasterFactor = o->factor;
  s.SlaveFactor = 2;
  ASSERT_TRUE(run(slave, s, 3)) << s.ErrorID;
  EXPECT_NEAR(s.SlavePosition, 2.0f * 25.0f * o->invFactor, 1e-4f);
  release(slave, s);
  auto master = block<MC_KV_GetCamMasterPosition_typ>("MC_KV_GetCamMasterPosition");
  MC_KV_GetCamMasterPosition_typ m{};
  m.DataAddress = adr;
  m.MasterStartPosition = 200;
  m.SlavePosition = 10;  // reached at 36, before the start
  m.MasterFactor = 1;
  m.SlaveFactor = 1;
  EXPECT_FALSE(run(master, m, 3));
  EXPECT_EQ(m.ErrorID, mcERR_CAM_VALUE);
  release(master, m);
  m.MasterStartPosition = -1;
  EXPECT_FALSE(run(master, m, 3));
  EXPECT_EQ(m.ErrorID, mcERR_SCALED_VALUE);
  release(master, m);
}

// A stored cam object holds 12 bytes and 36 per polynomial of its count: one whose count
// names more polynomials than it holds (a damaged or cut object) is refused by every
// block that reads a stored cam before any polynomial is read.
TEST_F(McCamDownload, AStoredCamShorterThanItsCountIsRefused) {
  lineCam();
  if (HasFatalFailure()) return;
  ASSERT_EQ(cam.n, 1u) << "the line is one polynomial: a 48-byte object";
  auto save = block<MC_KV_SaveCamProfileObj_typ>("MC_KV_SaveCamProfileObj");
  MC_KV_SaveCamProfileObj_typ sv{};
  std::strcpy(sv.ObjectName, "SHORT");
  sv.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
  ASSERT_TRUE(run(save, sv)) << sv.ErrorID;
  release(save, sv);
  UDINT ident = 0, address = 0, length = 0, info = 0;
  ASSERT_EQ(ncda_id(MC_CAM_DATOBJ_TYPE, "SHORT", &ident), 0u);
  ASSERT_EQ(ncda_inf(ident, &address, &length, &info), 0u);
  ASSERT_EQ(length, 48u);
  auto* stored = reinterpret_cast<McCamProfileData*>(static_cast<uintptr_t>(address));
  auto slave = block<MC_KV_GetCamSlavePosition_typ>("MC_KV_GetCamSlavePosition");
  auto master = block<MC_KV_GetCamMasterPosition_typ>("MC_KV_GetCamMasterPosition");
  auto points = block<MC_KV_CalcPointsFromCam_typ>("MC_KV_CalcPointsFromCam");
  for (uint32_t n : {2u, 64u, 128u, 1u}) {
    SCOPED_TRACE(n);
    stored->n = n;  // the damage
    const uint16_t want = n == 1 ? mcERR_NONE : mcERR_CAM_POLY_COUNT;
    MC_KV_GetCamSlavePosition_typ s{};
    std::strcpy(s.ObjectName, "SHORT");
    s.MasterPosition = 90;
    s.MasterFactor = 1;
    s.SlaveFactor = 1;
    EXPECT_EQ(run(slave, s, 3), want == 0);
    EXPECT_EQ(s.ErrorID, want);
    if (want == 0) {
      EXPECT_NEAR(s.SlavePosition, 25.0f, 1e-3f) << "the line at a quarter of its period";
    }
    release(slave, s);
    MC_KV_GetCamMasterPosition_typ m{};
    std::strcpy(m.ObjectName, "SHORT");
    m.SlavePosition = 50;
    m.MasterFactor = 1;
    m.SlaveFactor = 1;
    EXPECT_EQ(run(master, m, 3), want == 0);
    EXPECT_EQ(m.ErrorID, want);
    release(master, m);
    float back[3] = {};
    MC_CAM_IP_PARAMETERS par{};
    MC_KV_CalcPointsFromCam_typ p{};
    std::strcpy(p.ObjectName, "SHORT");
    p.SlavePositions = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(back));
    p.NumberOfPoints = 3;
    p.Parameters = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&par));
    EXPECT_EQ(run(points, p, 3), want == 0);
    EXPECT_EQ(p.ErrorID, want);
    release(points, p);
  }
}

// The equation system and the interpolation workspace lie in the library's one block,
// behind the service area, the matrix 8-aligned, the lock free after the binding.
TEST_F(McCamDownload, EquationSystemAndWorkspaceLieBehindTheServiceArea) {
  const auto* b = static_cast<const MC_LIST*>(mcListWord());
  ASSERT_NE(b, nullptr);
  const auto* base = reinterpret_cast<const uint8_t*>(b);
  const auto* eq = reinterpret_cast<const uint8_t*>(b->pEquSys);
  const auto* ws = static_cast<const uint8_t*>(b->pTaip);
  ASSERT_NE(eq, nullptr);
  ASSERT_NE(ws, nullptr);
  EXPECT_GE(eq, b->pServiceArea + MC_SERVICE_AREA);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&b->pEquSys->matrix[0][0]) % 8, 0u);
  EXPECT_GE(ws, eq + sizeof(CMmaLinearEquations));
  EXPECT_LE(ws + MC_TAIP_SIZE, base + b->blockSize);
  EXPECT_EQ(b->pEquSys->lock, 0u);
}

// The cam from points through its block: a slave position that is not finite (inside
// the table, where the slave-period check does not see it) or an end condition that is
// not finite fails the calculation with 29309, the cam's data untouched and not Done;
// the sound table gives a cam whose every coefficient is finite. A cam whose coefficient
// is not finite is not saved either (the data check).
TEST_F(McCamSave, CamFromPointsRefusesValuesThatAreNotNumbersNonFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  auto calc = block<MC_KV_CalcCamFromPoints_typ>("MC_KV_CalcCamFromPoints");
  struct Row {
    const char* name;
    int index;      // the slave position changed, -1 none
    float value;
    int end;        // 1 the end slope takes the value instead
    bool refused;
  } rows[] = {{"slave 2 NaN", 2, nan, 0, true},    {"slave 1 +inf", 1, inf, 0, true},
              {"slave 3 -inf", 3, -inf, 0, true},  {"end slope NaN", -1, nan, 1, true},
              {"end slope +inf", -1, inf, 1, true}, {"sound", -1, 0.0f, 0, false}};
  for (const Row& r : rows) {
    float slaves[5] = {0, 10, 20, 30, 40};
    if (r.index >= 0) slaves[r.index] = r.value;
    McCamProfileData out{};
    out.n = 77;
    MC_KV_CalcCamFromPoints_typ b{};
    b.SlavePositions = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(slaves));
    b.NumberOfPoints = 5;
    b.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&out));
    b.Parameters.Mode = r.end ? 0x0200 : 0x0100;
    b.Parameters.MasterPeriod = 360;
    if (r.end) b.Parameters.EndSlope = r.value;
    const bool done = run(calc, b, 3);
    if (r.refused) {
      EXPECT_FALSE(done) << r.name;
      EXPECT_EQ(b.ErrorID, mcERR_CAM_GENERAL) << r.name;
      EXPECT_EQ(out.n, 77u) << r.name << ": the cam's data untouched";
    } else {
      ASSERT_TRUE(done) << r.name << ": " << b.ErrorID;
      ASSERT_EQ(out.n, 4u);
      for (uint32_t k = 0; k < out.n; ++k)
        for (float a : out.poly[k].a) EXPECT_TRUE(std::isfinite(a)) << "polynomial " << k;
    }
    release(calc, b);
  }
  // a cam with one coefficient that is not finite: the save refuses it
  lineCam();
  if (HasFatalFailure()) return;
  cam.poly[0].a[3] = nan;
  auto save = block<MC_KV_SaveCamProfileObj_typ>("MC_KV_SaveCamProfileObj");
  MC_KV_SaveCamProfileObj_typ sv{};
  std::strcpy(sv.ObjectName, "NANCAM");
  sv.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&cam));
  EXPECT_FALSE(run(save, sv));
  EXPECT_NE(sv.ErrorID, 0u);
  UDINT id = 0;
  EXPECT_NE(ncda_id(27, "NANCAM", &id), 0u) << "no data object of it";
  release(save, sv);
  // nor downloaded to the drive
  auto down = block<MC_KV_DownloadCamProfileData_typ>("MC_KV_DownloadCamProfileData");
  MC_KV_DownloadCamProfileData_typ d{};
  d.Axis = x1;
  d.DataAddress = sv.DataAddress;
  d.Index = 32769;
  EXPECT_FALSE(run(down, d, 3));
  EXPECT_EQ(d.ErrorID, 29217u);
  EXPECT_EQ(mc_obj_of(x1)->downloadReq.dataLength, 0u) << "no download request";
  release(down, d);
}

}  // namespace
