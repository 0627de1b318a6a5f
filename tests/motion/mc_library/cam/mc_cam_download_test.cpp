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
#include <vector>
#include "mc_cam_data.h"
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

}  // namespace
