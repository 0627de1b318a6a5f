// The ParID and cyclic-data blocks through the NC manager loaded as the controller loads
// it, with the drive-control library loaded as the POWERLINK drive's behaviour
// (McFixture's Drive::Library), each block called once per NC cycle. The drive converts
// nothing itself: the NC manager's parameter service turns the text into the ParID's
// binary value and back, the drive stores and answers it.
// - McParIdScenario: the motion library loaded as its module too (Library::Module), its
//   blocks called through the module's exported symbols;
// - McCycUserScenario: the library's core bound in the same loader phase
//   (Library::Linked, no network cycle of the interface, as the cycle scenario of the
//   drive-control library runs), where the drive answers the PLCopen cyclic frames with
//   the counter of the request and the areas the selector asks for.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "mc_records.h"
#include "orv10/mc/mc_cycuser.h"
#include "orv10/mc/mc_parid.h"

namespace {

using mctest::McFixture;

class LibraryDriveScenario : public McFixture {
 protected:
  void start(Library lib) {
    drive_kind = Drive::Library;
    if (lib == Library::Module) boot(1, lib);
    else boot(1, lib, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    ASSERT_NE(x1, nullptr);
    o = mc_obj_of(x1);
    ASSERT_TRUE(until([&] { return o->initState == 18 && o->pMcMod->cycCfgState == 9; }, 30000))
        << "initState " << o->initState << ", cycCfgState " << o->pMcMod->cycCfgState << ": " << logText();
    zr_drive_log_clear(1, 1);
  }
  template <class F>
  bool until(F done, int cycles = 3000) {
    for (int i = 0; i < cycles && !done(); ++i) cycle();
    return done();
  }
  // An Execute block called once per cycle until Done or Error.
  template <class T>
  void execute(T& b, void (*fn)(T*), int cycles = 3000) {
    b.Execute = 1;
    for (int i = 0; i < cycles && !b.Done && !b.Error; ++i) {
      fn(&b);
      if (b.Done || b.Error) break;
      cycle();
    }
  }
  // The drive's own store written over its acyclic channel, answered at once.
  void driveWrite(uint16_t par_id, const void* data, size_t n) {
    std::vector<uint8_t> f = {++seq, 1, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    f.insert(f.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    std::vector<uint8_t> a(260);
    UDINT got = 0;
    ASSERT_TRUE(zr_drive_dispatch_acyclic(1, 1, f.data(), static_cast<UDINT>(f.size()), a.data(), 260, &got));
  }
  // Requests that wrote `value` (low 16 bits) to `par_id` since the log was cleared.
  size_t written(uint16_t par_id, uint32_t value) {
    size_t n = 0;
    for (const ZR_DRIVE_LOG& r : requests(1)) {
      uint32_t v = 0;
      std::memcpy(&v, r.data, 4);
      n += r.par_id == par_id && r.service == 1 && (v & 0xFFFF) == value;
    }
    return n;
  }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
  uint8_t seq = 100;
};

class McParIdScenario : public LibraryDriveScenario {
 protected:
  void SetUp() override {
    LibraryDriveScenario::SetUp();
    start(Library::Module);
  }
  template <class T>
  void (*block(const char* name))(T*) {
    return reinterpret_cast<void (*)(T*)>(zr_module_symbol(mc, name));
  }
};

TEST_F(McParIdScenario, HexTextWrittenToASigned16BitParIdReadsBackAsDecimal) {
  auto write = block<MC_KV_WriteParIDText_typ>("MC_KV_WriteParIDText");
  auto read = block<MC_KV_ReadParIDText_typ>("MC_KV_ReadParIDText");
  auto info = block<MC_KV_GetParIDInfo_typ>("MC_KV_GetParIDInfo");
  ASSERT_TRUE(write && read && info);
  MC_KV_GetParIDInfo_typ i{};
  i.ParID = 118;  // "Basis movements: Acceleration override"
  execute(i, info);
  ASSERT_TRUE(i.Done) << i.ErrorID;
  EXPECT_EQ(i.DataType, 3u) << "16-bit signed";
  EXPECT_EQ(i.DataLength, 2u);

  MC_KV_WriteParIDText_typ w{};
  w.Axis = x1;
  w.ParID = 118;
  std::strcpy(w.DataText, "0x10");
  execute(w, write);
  ASSERT_TRUE(w.Done) << w.ErrorID << " state " << int(w.state) << ": " << logText();
  EXPECT_EQ(written(118, 16), 1u) << "the binary value reached the drive";

  MC_KV_ReadParIDText_typ r{};
  r.Axis = x1;
  r.ParID = 118;
  execute(r, read);
  ASSERT_TRUE(r.Done) << r.ErrorID << ": " << logText();
  EXPECT_STREQ(r.DataText, "16");
  r.Execute = 0;
  read(&r);
  EXPECT_STREQ(r.DataText, "");

  auto readBinary = block<MC_KV_ReadParID_typ>("MC_KV_ReadParID");
  ASSERT_NE(readBinary, nullptr);
  int16_t value = 0;
  MC_KV_ReadParID_typ rb{};
  rb.Axis = x1;
  rb.ParID = 118;
  rb.DataAddress = &value;
  rb.DataType = i.DataType;  // the info block's word as the type the ParID must have
  execute(rb, readBinary);
  ASSERT_TRUE(rb.Done) << rb.ErrorID;
  EXPECT_EQ(value, 16);
  MC_KV_ReadParID_typ wrong{};
  wrong.Axis = x1;
  wrong.ParID = 118;
  wrong.DataAddress = &value;
  wrong.DataType = 8;  // a 32-bit float
  execute(wrong, readBinary);
  EXPECT_EQ(wrong.ErrorID, 29241u);

  MC_KV_WriteParIDText_typ bad{};  // a text that is no number of the ParID's type
  bad.Axis = x1;
  bad.ParID = 118;
  std::strcpy(bad.DataText, "sixteen");
  execute(bad, write);
  EXPECT_TRUE(bad.Error);
  EXPECT_EQ(bad.ErrorID, 29226u) << "the NC manager's error is in the axis's error record";
  EXPECT_EQ(written(118, 16), 1u) << "nothing more reached the drive";
}

class McCycUserScenario : public LibraryDriveScenario {
 protected:
  void SetUp() override {
    LibraryDriveScenario::SetUp();
    start(Library::Linked);
  }
};

TEST_F(McCycUserScenario, InitCyclicReadInAllAreasRefreshesItsVariableInEveryFrame) {
  const float start = 0.25f;
  driveWrite(44, &start, 4);  // "Motor holding brake: Engaging delay" [s]
  float v = -1.0f;
  MC_KV_InitCyclicRead_typ b{};
  b.Axis = x1;
  b.ParID = 44;
  b.DataAddress = &v;
  b.DataType = 0xFFFF;
  b.Mode = MC_CYCUSER_ALL_AREAS;
  execute(b, &MC_KV_InitCyclicRead);
  ASSERT_TRUE(b.Done) << b.ErrorID << " state " << int(b.state) << ": " << logText();
  const unsigned areas = 8;
  EXPECT_EQ(written(236, 44), areas) << "one triple per area";
  for (unsigned a = 0; a < areas; ++a) {
    EXPECT_EQ(written(234, a), 1u) << "area " << a;
  }
  EXPECT_TRUE(until([&] { return v == start; }, 4)) << "the value of the next frames";
  // a new value in the drive in every frame: the variable follows each one after the same
  // number of frames, whichever area the frame carried
  std::vector<float> seen;
  for (int k = 0; k < 24; ++k) {
    const float value = 0.5f + 0.01f * static_cast<float>(k);
    driveWrite(44, &value, 4);
    cycle();
    seen.push_back(v);
  }
  size_t lag = 0;
  while (lag < seen.size() && seen[lag] != 0.5f) ++lag;
  ASSERT_LT(lag, 4u) << "the first new value arrived";
  for (size_t k = lag; k < seen.size(); ++k) {
    EXPECT_EQ(seen[k], 0.5f + 0.01f * static_cast<float>(k - lag)) << "frame " << k;
  }
}

}  // namespace
