// The module builder: the byte layouts of its typed builders and its description format.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "modbuild/modbuild.hpp"

namespace mb = zr::modbuild;

TEST(ModuleBuilder, ConfigurationSectionLayout) {
  mb::CfgModule c;
  c.trace_extra = 100;
  c.set(6, 1);
  c.plk.push_back({"IF1", {3, 1}});
  c.hxr.push_back({"Axes", {1}, 2, 1, 0, 64});
  mb::Bytes s = c.section2();
  ASSERT_EQ(s.size(), 36u + 544u + 440u);
  EXPECT_EQ(s.b[0], 0xFE); EXPECT_EQ(s.b[1], 0xFF);
  EXPECT_EQ(s.b[4], 100); EXPECT_EQ(s.b[6], 1);
  EXPECT_EQ(s.b[27], 0);   // CAN count
  EXPECT_EQ(s.b[31], 1);   // POWERLINK count
  EXPECT_EQ(std::memcmp(&s.b[32], "IF1\0", 4), 0);
  EXPECT_EQ(s.b[32 + 38], 3); EXPECT_EQ(s.b[32 + 40], 1); EXPECT_EQ(s.b[32 + 42], 0);
  EXPECT_EQ(s.b[35 + 544], 1);  // HXR count
  size_t h = 36 + 544;
  EXPECT_EQ(s.b[h + 32], 64); EXPECT_EQ(s.b[h + 34], 1); EXPECT_EQ(s.b[h + 35], 2);
  EXPECT_EQ(s.b[h + 40], 1);
}

TEST(ModuleBuilder, DescriptionFileBuildsEveryKind) {
  const char* text = R"(
# a configuration, a deployment table and drive data
module orv10cfg config version=0x5092
trace_per_node 4
trace_extra 100
byte 6 1
plk IF1 nodes=3,1 tc=2
module ORV10MAP depl version=0x5092
xml
<NcDeployment><NcObject Name="X1"/></NcDeployment>
endxml
module dbl1 drive
parid 0x1234
node 3
fill 253 0xAA
module init1 init version=0x50.0x92
objtype 4
block 100 u16 7 8
module etx1 text
error 32189 "Some error" "Info"
param 65535 "End"
)";
  std::vector<mb::Module> mods;
  std::string err;
  ASSERT_TRUE(mb::parse_description(text, mods, err)) << err;
  ASSERT_EQ(mods.size(), 5u);
  EXPECT_EQ(mods[0].sections[2].b[2], 4);
  EXPECT_EQ(mods[0].sections[2].b[32 + 32], 2);
  EXPECT_EQ(mods[0].version, 0x50); EXPECT_EQ(mods[0].revision, 0x92);
  EXPECT_EQ(mods[1].sections[0].b[28], 28);
  EXPECT_EQ(mods[1].sections[2].size(), 51u);
  EXPECT_EQ(mods[2].sections[0].b[30], 0x12) << "download ParID high byte first";
  EXPECT_EQ(mods[2].sections[0].b[31], 0x34);
  EXPECT_EQ(mods[2].sections[0].b[32], 3);
  EXPECT_EQ(mods[2].sections[2].size(), 253u);
  const auto& ini = mods[3].sections[2].b;
  EXPECT_EQ(ini[4], 128); EXPECT_EQ(ini[12], 4);
  EXPECT_EQ(ini[16], 4); EXPECT_EQ(ini[18], 100); EXPECT_EQ(ini[20], 7); EXPECT_EQ(ini[22], 8);
  const auto& idx = mods[4].sections[1].b;
  ASSERT_EQ(idx.size(), 12u);
  EXPECT_EQ(idx[6] | idx[7] << 8, 32189);
  EXPECT_EQ(idx[11], 11) << "information text follows the text and its NUL";
  EXPECT_FALSE(mb::parse_description("module a config\nbogus 1\n", mods, err));
  EXPECT_NE(err.find("line 2"), std::string::npos);
}
