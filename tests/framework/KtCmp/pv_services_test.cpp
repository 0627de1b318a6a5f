// The platform's "kest.Com.PVName" and "kest.Com.PvConfig" over the table of named
// variables: names of addresses, and a structure written to and read from a section
// member by member with the statuses the configuration blocks map.
#include "kest/Config.hpp"
#include "test_blocks.hpp"
#include "zr/pv.h"
#include "zr/pvconfig.h"

namespace cmptest {
namespace {

struct Inner {
  UINT Code;
  char Label[11];
};
struct Settings {
  DINT Limit;
  BOOL Enabled;
  REAL Gain;
  char Text[21];
  Inner Nested;
  INT List[3];
};

class PvServices : public CmpFixture {
 protected:
  void SetUp() override {
    CmpFixture::SetUp();
    if (!zr_pvname_lookup_available()) GTEST_SKIP() << "the table of named variables answers no address look-ups";
    zr_pv_type* inner = zr_pv_struct("Inner", sizeof(Inner));
    ZR_PV_MEMBER(inner, Inner, Code, zr_pv_basic(ZR_IEC_UINT));
    ZR_PV_MEMBER(inner, Inner, Label, zr_pv_string(10));
    zr_pv_type* t = zr_pv_struct("Settings", sizeof(Settings));
    ZR_PV_MEMBER(t, Settings, Limit, zr_pv_basic(ZR_IEC_DINT));
    ZR_PV_MEMBER(t, Settings, Enabled, zr_pv_basic(ZR_IEC_BOOL));
    ZR_PV_MEMBER(t, Settings, Gain, zr_pv_basic(ZR_IEC_REAL));
    ZR_PV_MEMBER(t, Settings, Text, zr_pv_string(20));
    ZR_PV_MEMBER(t, Settings, Nested, inner);
    ZR_PV_MEMBER(t, Settings, List, zr_pv_array(zr_pv_basic(ZR_IEC_INT), 1, 3));
    ASSERT_EQ(zr_pv_declare("task:cfg", &settings_, t), 0u);
    names_ = Internal::findComService<IPVNameService>("kest.Com.PVName");
    config_ = Internal::findComService<IPVConfigService>("kest.Com.PvConfig");
    ASSERT_TRUE(names_);
    ASSERT_TRUE(config_);
  }
  uint32_t address() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&settings_)); }

  Settings settings_{-5, 1, 2.5f, "hello", {7, "inner"}, {1, 2, 3}};
  Tavik::Pointer<IPVNameService> names_;
  Tavik::Pointer<IPVConfigService> config_;
};

TEST_F(PvServices, NameOfAnAddress) {
  char buf[128];
  ASSERT_EQ(names_->getName(buf, sizeof buf, address(), 0, 1), 0);
  EXPECT_STREQ(buf, "task:cfg");
  EXPECT_EQ(static_cast<uint32_t>(names_->getName(buf, sizeof buf, address() + 4, 0, 1)), 0xC0902710u);
  EXPECT_EQ(static_cast<uint32_t>(names_->getName(buf, sizeof buf, 0, 0, 1)), 0xC09003EFu);
}

TEST_F(PvServices, StructureRoundTripsThroughASection) {
  {
    ConfigWriter w("Line1", "Settings", nullptr);
    ASSERT_NE(w.accessor(), nullptr);
    ASSERT_EQ(config_->write(w.accessor(), address(), "", 0), 0);
  }
  {
    ConfigReader r("Line1", "Settings");
    ASSERT_NE(r.reader(), nullptr);
    EXPECT_EQ(r.reader()->property("Limit").getInt32(0), -5);
    EXPECT_STREQ(r.reader()->property("Text").getText(""), "hello");
    ASSERT_GE(r.reader()->enterGroup("Nested"), 0);
    EXPECT_EQ(r.reader()->property("Code").getUint32(0), 7u);
    r.reader()->leaveGroup();
    ASSERT_GE(r.reader()->enterGroup("List"), 0);
    EXPECT_EQ(r.reader()->property("[2]").getInt32(0), 2);
    r.reader()->leaveGroup();
  }
  const Settings saved = settings_;
  settings_ = Settings{};
  ConfigReader r("Line1", "Settings");
  ASSERT_EQ(config_->read(r.reader(), address(), "", 0), 0);
  EXPECT_EQ(settings_.Limit, saved.Limit);
  EXPECT_EQ(settings_.Enabled, saved.Enabled);
  EXPECT_FLOAT_EQ(settings_.Gain, saved.Gain);
  EXPECT_STREQ(settings_.Text, "hello");
  EXPECT_EQ(settings_.Nested.Code, 7u);
  EXPECT_STREQ(settings_.Nested.Label, "inner");
  EXPECT_EQ(settings_.List[2], 3);
}

TEST_F(PvServices, StatusesOfRead) {
  ConfigReader r("Line1", "Empty");
  ASSERT_NE(r.reader(), nullptr);
  settings_.Limit = 99;
  EXPECT_EQ(static_cast<uint32_t>(config_->read(r.reader(), address(), "", 0)), 0x80902713u);
  EXPECT_EQ(settings_.Limit, 99);  // a missing member keeps its value
  EXPECT_EQ(static_cast<uint32_t>(config_->read(r.reader(), 0, "", 0)), 0xC09003EFu);
  EXPECT_EQ(static_cast<uint32_t>(config_->read(r.reader(), address() + 1, "", 0)), 0xC0902710u);
  zr_fault_arm("pvconfig.read", 1);
  EXPECT_EQ(static_cast<uint32_t>(config_->read(r.reader(), address(), "", 0)), 0xC0902711u);
}

}  // namespace
}  // namespace cmptest
