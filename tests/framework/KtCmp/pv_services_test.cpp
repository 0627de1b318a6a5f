// The platform's "kest.Com.PVName" and "kest.Com.PvConfig" over the table of named
// variables: names of addresses, and a structure written to and read from a section
// member by member with the statuses the configuration blocks map.
#include "kest/Config.hpp"
#include "test_blocks.hpp"
#include "zr/sim/pv.h"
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

class PvConfigServices : public CmpFixture {
 protected:
  void SetUp() override {
    CmpFixture::SetUp();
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

TEST_F(PvConfigServices, NameOfAnAddress) {
  char buf[128];
  ASSERT_EQ(names_->getName(buf, sizeof buf, address(), 0, 1), 0);
  EXPECT_STREQ(buf, "task:cfg");
  EXPECT_EQ(static_cast<uint32_t>(names_->getName(buf, sizeof buf, address() + 4, 0, 1)), 0xC0902710u);
  EXPECT_EQ(static_cast<uint32_t>(names_->getName(buf, sizeof buf, 0, 0, 1)), 0xC09003EFu);
}

TEST_F(PvConfigServices, StructureRoundTripsThroughASection) {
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

TEST_F(PvConfigServices, StatusesOfRead) {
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

// The real services mapped to block codes by the configuration blocks' default read
// and write.
TEST_F(PvConfigServices, StatusesMapToBlockCodes) {
  struct Case {
    const char* name;
    uint32_t address;
    bool refused;  // the service's fault points armed once
    const char* section;
    uint32_t read, write;
  };
  const uint32_t a = address();
  const Case cases[] = {
      {"success", a, false, "Full", 0, 0},
      {"no variable", 0, false, "Full", 0xC0910008u, 0xC0910008u},
      {"not a process variable", a + 2, false, "Full", 0xC0910009u, 0xC0910009u},
      {"read with a warning", a, false, "Empty", 0x8091000Bu, 0},
      {"refused", a, true, "Full", 0xC091000Au, 0xC091000Cu},
  };
  {
    ConfigWriter w("Line1", "Full", nullptr);
    ASSERT_EQ(config_->write(w.accessor(), a, "", 0), 0);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigWriter w("Line1", c.section, nullptr);
    ASSERT_NE(w.accessor(), nullptr);
    if (c.refused) zr_fault_arm("pvconfig.read", 1);
    EXPECT_EQ(static_cast<uint32_t>(Internal::readThroughPvConfig(*w.accessor(), c.address, "")), c.read);
    if (c.refused) zr_fault_arm("pvconfig.write", 1);
    if (std::strcmp(c.section, "Empty") == 0) continue;  // writing would fill it
    EXPECT_EQ(static_cast<uint32_t>(Internal::writeThroughPvConfig(*w.accessor(), c.address, "")), c.write);
  }
}

// A configuration block on the real services: the registry named after the variable
// "task:cfg" and a Save and Load of the whole structure.
TEST_F(PvConfigServices, ConfigurationBlockEndToEnd) {
  using Block = ConfigBlockOf<Settings>;
  struct Adapter final : ComponentConfigBase<Block> {
    const char* sectionName() const override { return "Settings"; }
  };
  Block b = makeBlock<Block>(&link_);
  b.Configuration = &settings_;
  b.Enable = 1;
  auto cycle = [&] { runComponentConfiguration<Adapter>(&b); };
  cycle();
  pump();
  cycle();
  ASSERT_TRUE(b.Active);
  EXPECT_TRUE(childOf(line1_.get(), "Line1_task_cfg"));
  b.Save = 1;
  cycle();
  pump();
  cycle();
  EXPECT_TRUE(b.CommandDone);
  b.Save = 0;
  cycle();
  const Settings saved = settings_;
  settings_ = Settings{};
  b.Load = 1;
  cycle();
  pump();
  cycle();
  EXPECT_TRUE(b.CommandDone);
  EXPECT_EQ(b.StatusID, 0);
  EXPECT_EQ(settings_.Limit, saved.Limit);
  EXPECT_STREQ(settings_.Nested.Label, "inner");
  b.Load = 0;
  b.Enable = 0;
  for (int i = 0; i < 5; ++i) {
    cycle();
    pump();
  }
  cycle();
  EXPECT_EQ(b.Internal[1], 0u);
  EXPECT_EQ(b.Internal[0], 0u);
  EXPECT_FALSE(childOf(line1_.get(), "Line1_task_cfg"));
}

}  // namespace
}  // namespace cmptest
