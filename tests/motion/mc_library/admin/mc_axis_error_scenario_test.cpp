// A drive error through the loaded modules: the NC manager (Orv10man), the motion
// library (Orv10_MC, its blocks called through the module's exported symbols) and the
// drive-control library as the POWERLINK drive (McFixture's Drive::Library), cycle by
// cycle with the interface's network cycle. The drive raises the error itself: its
// positive limit switch (forced by the test: 184 forces the input, 185 sets it) comes
// on while the axis moves positive, so the drive enters its error and stops. The axis
// error blocks then read, describe, collect and acknowledge it, and MC_Reset brings the
// axis out of ErrorStop.
//
// The texts: the NC manager's own data module, which would bring the error descriptor
// table and the texts of the drive's and the library's errors, is not part of the loaded
// manager here; the fixture enters a descriptor table and a text element ("mcerr") for
// the two errors of the scenario into the NC list before the library binds, laid out as
// a text module's sections are.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "mc_binding.h"
#include "mc_fixture.hpp"
#include "mc_locks.h"
#include "mc_records.h"
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_axis_error.h"
#include "orv10/mc/mc_move.h"

namespace {

using mctest::McFixture;
namespace mb = zr::modbuild;

// A text element of the NC manager's chain of message texts, in its layout (the NC
// manager's config/nc_msg_text.h): name, its init error and information, the next
// element, the error index table and texts with their count, the parameter tables.
struct TextElement {
  char name[12];
  uint16_t init_err, init_info;
  TextElement* next;
  const uint8_t* err_idx;
  const char* err_txt;
  uint16_t err_cnt, res30;
  const uint8_t* par_idx;
  const char* par_txt;
  uint16_t par_cnt, res42;
};

class McAxisErrorScenario : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    drive_kind = Drive::Library;
    boot(1, Library::Module, [this](MC_NC_LIST* l) { enterTexts(l); });
    if (HasFatalFailure()) return;
    x1 = axis(1);
    ASSERT_NE(x1, nullptr);
    o = mc_obj_of(x1);
    ASSERT_TRUE(until([&] { return o->initState == 18; }, 30000)) << o->initState << ": " << logText();
    // the positive limit switch forced (inactive) while the controller is off
    const uint8_t force = 0x02, off = 0;
    driveWrite(184, &force, 1);
    driveWrite(185, &off, 1);
    auto power = block<MC_Power_typ>("MC_Power");
    ASSERT_NE(power, nullptr);
    p.Axis = x1;
    p.Enable = 1;
    ASSERT_TRUE(until([&] {
      power(&p);
      return p.Status || p.Error;
    }));
    ASSERT_TRUE(p.Status) << p.ErrorID << ": " << logText();
    const uint8_t home[6] = {0, 0, 0, 0, 0, 0};  // homed by the drive at 0
    driveWrite(167, home, sizeof home);
    ASSERT_TRUE(until([&] { return reinterpret_cast<uint8_t*>(x1)[NC_AX_HOMING_OK] == 1; }, 500));
  }
  // The descriptor table (four records, the last one the end key) and the text element
  // of the scenario's errors, position by position.
  void enterTexts(MC_NC_LIST* l) {
    const std::vector<mb::TextEntry> errors = {{4008, "Positive limit switch reached", ""},
                                               {29216, "Continuous movement not possible", ""},
                                               {29294, "Not able to determine error text. For details, see error text string", ""},
                                               {65535, "", ""}};
    err_index = mb::text_index(errors, err_texts);
    desc.u16(4);
    for (uint16_t key : {4008, 29216, 29294, 65535}) desc.u16(key).u8(0).u8(0);
    std::snprintf(etx.name, sizeof etx.name, "%s", "mcerr");
    etx.err_idx = err_index.b.data();
    etx.err_txt = reinterpret_cast<const char*>(err_texts.b.data());
    etx.err_cnt = static_cast<uint16_t>(errors.size());
    etx.next = reinterpret_cast<TextElement*>(l->etx_head);
    l->etx_head = reinterpret_cast<struct NC_ETX_ELE*>(&etx);
    l->tables[1] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(desc.b.data()));
  }
  template <class T>
  void (*block(const char* name))(T*) {
    return reinterpret_cast<void (*)(T*)>(zr_module_symbol(mc, name));
  }
  template <class F>
  bool until(F done, int cycles = 3000) {
    for (int i = 0; i < cycles; ++i) {
      if (done()) return true;
      cycle();
    }
    return done();
  }
  void driveWrite(uint16_t par_id, const void* data, size_t n) {
    std::vector<uint8_t> f = {++seq, 1, static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    f.insert(f.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    uint8_t a[260] = {};
    UDINT got = 0;
    ASSERT_TRUE(zr_drive_dispatch_acyclic(1, 1, f.data(), static_cast<UDINT>(f.size()), a, sizeof a, &got));
    ASSERT_EQ(got, 4u) << "the drive took " << par_id;
  }
  unsigned pending() const {
    const uint8_t* c = reinterpret_cast<const uint8_t*>(x1) + NC_AX_ERR_COUNTS;
    return c[0] + c[1] + c[2];
  }
  ORV10AXIS_typ* x1 = nullptr;
  MC_OBJ* o = nullptr;
  MC_Power_typ p{};
  uint8_t seq = 100;
  mb::Bytes err_index, err_texts, desc;
  TextElement etx{};
};

// The limit switch comes on while X1 moves positive: the drive's error (4008) puts the
// axis in ErrorStop and the velocity move ends with 29216, which the NC manager queues
// first. MC_ReadAxisError shows both pending and the current one, and one edge of
// Acknowledge removes one; MC_KV_ReadAxisError shows the counts by kind, the record with
// its type and its text in the application's buffer (a text element that does not exist:
// 29294 with the reason in the buffer, and that error queued as well); the collector sees the errors and the ErrorStop on
// X1 and over all axes; with Mode 3 one edge of Acknowledge acknowledges all, one per
// pass, each text shown before its acknowledge. With the switch off again, MC_Reset
// brings the axis to StandStill and a move in the other direction runs.
TEST_F(McAxisErrorScenario, LimitSwitchErrorIsReadDescribedAcknowledgedAndReset) {
  auto power = block<MC_Power_typ>("MC_Power");
  auto vel = block<MC_MoveVelocity_typ>("MC_MoveVelocity");
  auto read = block<MC_ReadAxisError_typ>("MC_ReadAxisError");
  auto kvread = block<MC_KV_ReadAxisError_typ>("MC_KV_ReadAxisError");
  auto collect = block<MC_KV_AxisErrorCollector_typ>("MC_KV_AxisErrorCollector");
  auto reset = block<MC_Reset_typ>("MC_Reset");
  auto status = block<MC_ReadStatus_typ>("MC_ReadStatus");
  ASSERT_TRUE(power && vel && read && kvread && collect && reset && status);
  MC_MoveVelocity_typ v{};
  v.Axis = x1;
  v.Velocity = 5.0f;
  v.Acceleration = v.Deceleration = 50.0f;
  v.Execute = 1;
  ASSERT_TRUE(until([&] {
    power(&p);
    vel(&v);
    return v.InVelocity || v.Error;
  }));
  ASSERT_TRUE(v.InVelocity) << v.ErrorID << ": " << logText();
  EXPECT_EQ(pending(), 0u);

  const uint8_t on = 0x02, off = 0;
  driveWrite(185, &on, 1);
  ASSERT_TRUE(until([&] {
    power(&p);
    vel(&v);
    return v.Error;
  }, 200)) << "plcState " << o->plcState;
  EXPECT_EQ(v.ErrorID, 29216u) << "continuous movement not possible";
  EXPECT_EQ(o->plcState, 1024u);
  ASSERT_TRUE(until([&] {
    power(&p);
    return pending() == 2u;
  }, 200)) << pending();

  // plain reading: the count and the current error; one acknowledge per edge
  {
    MC_ReadAxisError_typ r{};
    r.Axis = x1;
    r.Enable = 1;
    ASSERT_TRUE(until([&] {
      read(&r);
      return r.Valid || r.Error;
    }, 100));
    ASSERT_FALSE(r.Error) << r.ErrorID;
    EXPECT_EQ(r.AxisErrorCount, 2u);
    EXPECT_EQ(r.AxisErrorID, 29216u) << "the block's error came first";
  }

  // with text: the counts by kind, the record and its type, the text
  char text[200];
  std::memset(text, 0x55, sizeof text);
  MC_KV_ReadAxisError_typ k{};
  k.Axis = x1;
  k.Mode = 1;
  k.Columns = 60;
  k.DataLength = sizeof text;
  k.DataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text));
  std::strcpy(k.TextModuleName, "mcerr");
  k.Enable = 1;
  auto shown = [&] { return std::string(text, strnlen(text, sizeof text)); };
  ASSERT_TRUE(until([&] {
    kvread(&k);
    return k.RecordValid || k.Error;
  }, 500)) << "state " << k.state;
  ASSERT_FALSE(k.Error) << k.ErrorID;
  EXPECT_EQ(k.ErrorRecord.Number, 29216u);
  EXPECT_EQ(k.ErrorRecord.Type, 2u) << "a function block's error";
  EXPECT_EQ(k.FunctionErrorCount, 1u);
  EXPECT_EQ(k.AxisErrorCount, 1u) << "the drive's error";
  EXPECT_EQ(k.AxisWarningCount, 0u);
  EXPECT_NE(shown().find("Continuous movement not possible"), std::string::npos) << shown();
  k.Enable = 0;
  kvread(&k);
  kvread(&k);
  EXPECT_EQ(text[0], 0) << "the buffer cleared when the block is disabled";

  // a text element that does not exist: no text, the reason in the buffer
  std::strcpy(k.TextModuleName, "nosuch");
  k.Enable = 1;
  ASSERT_TRUE(until([&] {
    kvread(&k);
    return k.RecordValid || k.Error;
  }, 500)) << "state " << k.state;
  EXPECT_EQ(k.ErrorID, 29294u);
  EXPECT_NE(shown().find("does not exist"), std::string::npos) << shown();
  EXPECT_TRUE(until([&] { return pending() == 3u; }, 100)) << "the block's error queued too";
  k.Enable = 0;
  kvread(&k);
  kvread(&k);

  // the collector: X1 and every axis
  MC_KV_AxisErrorCollector_typ c1{}, call{};
  c1.Axis = x1;
  call.Axis = reinterpret_cast<ORV10AXIS_typ*>(static_cast<uintptr_t>(0xFFFFFFFFu));
  c1.Enable = call.Enable = 1;
  for (int i = 0; i < 3; ++i) {
    collect(&c1);
    collect(&call);
    cycle();
  }
  for (auto* c : {&c1, &call}) {
    EXPECT_TRUE(c->Valid) << c->ErrorID;
    EXPECT_TRUE(c->FunctionError);
    EXPECT_TRUE(c->AxisError);
    EXPECT_FALSE(c->AxisWarning);
    EXPECT_TRUE(c->ErrorStop);
  }

  // the switch off again; Mode 3: one edge acknowledges all, each text shown first
  driveWrite(185, &off, 1);
  std::strcpy(k.TextModuleName, "mcerr");
  k.Mode = 3;
  k.Enable = 1;
  ASSERT_TRUE(until([&] {
    kvread(&k);
    return k.RecordValid || k.Error;
  }, 500));
  k.Acknowledge = 1;
  std::vector<std::pair<uint16_t, std::string>> seen;
  std::vector<unsigned> counts;
  for (int i = 0; i < 100 && pending() && !k.Error; ++i) {
    if (k.RecordValid && (seen.empty() || seen.back().first != k.ErrorRecord.Number))
      seen.push_back({k.ErrorRecord.Number, shown()});
    kvread(&k);
    if (counts.empty() || counts.back() != pending()) counts.push_back(pending());
    if (i == 0) k.Acknowledge = 0;  // one rising edge only
    cycle();
  }
  ASSERT_FALSE(k.Error) << k.ErrorID << " " << shown();
  EXPECT_EQ(pending(), 0u);
  EXPECT_EQ(counts, (std::vector<unsigned>{2, 1, 0})) << "one acknowledge at a time";
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, 29216u);
  EXPECT_EQ(seen[1].first, 4008u);
  EXPECT_NE(seen[1].second.find("Positive limit switch reached"), std::string::npos) << seen[1].second;
  EXPECT_EQ(seen[2].first, 29294u) << "the refused text request above, queued as the block's error";
  EXPECT_NE(seen[2].second.find("Not able to determine error text"), std::string::npos) << seen[2].second;
  for (int i = 0; i < 3; ++i) {
    kvread(&k);
    cycle();
  }
  EXPECT_FALSE(k.RecordValid);
  EXPECT_EQ(k.AxisErrorCount + k.FunctionErrorCount + k.AxisWarningCount, 0u);
  EXPECT_EQ(text[0], 0) << "the buffer cleared after the last acknowledge";
  EXPECT_EQ(o->plcState, 1024u) << "ErrorStop until MC_Reset";

  // out of ErrorStop
  v.Execute = 0;
  vel(&v);
  MC_Reset_typ rs{};
  rs.Axis = x1;
  rs.Execute = 1;
  ASSERT_TRUE(until([&] {
    power(&p);
    reset(&rs);
    return rs.Done || rs.Error;
  }, 500)) << "plcState " << o->plcState;
  ASSERT_TRUE(rs.Done) << rs.ErrorID;
  MC_ReadStatus_typ st{};
  st.Axis = x1;
  st.Enable = 1;
  status(&st);
  EXPECT_TRUE(st.StandStill) << o->plcState;
  EXPECT_FALSE(st.ErrorStop);
  rs.Execute = 0;
  reset(&rs);
  for (int i = 0; i < 3; ++i) {
    collect(&c1);
    cycle();
  }
  EXPECT_FALSE(c1.ErrorStop);
  EXPECT_FALSE(c1.AxisError);
  EXPECT_FALSE(c1.FunctionError);

  MC_MoveVelocity_typ back{};
  back.Axis = x1;
  back.Velocity = 5.0f;
  back.Acceleration = back.Deceleration = 50.0f;
  back.Direction = 1;
  back.Execute = 1;
  ASSERT_TRUE(until([&] {
    power(&p);
    vel(&back);
    return back.InVelocity || back.Error;
  })) << back.ErrorID << ": " << logText();
  EXPECT_TRUE(back.InVelocity);
  EXPECT_EQ(o->plcState, 1792u);
}

}  // namespace
