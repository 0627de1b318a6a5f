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
  // 36 bytes of fixed fields and counts, 544 for the one POWERLINK entry and 440 for the one HXR
  // entry, 1020 in all.
  ASSERT_EQ(s.size(), 36u + 544u + 440u);
  EXPECT_EQ(s.b[0], 0xFE); EXPECT_EQ(s.b[1], 0xFF);
  EXPECT_EQ(s.b[4], 100); EXPECT_EQ(s.b[6], 1);
  EXPECT_EQ(s.b[27], 0);   // CAN count
  EXPECT_EQ(s.b[31], 1);   // POWERLINK count
  EXPECT_EQ(std::memcmp(&s.b[32], "IF1\0", 4), 0);
  // Node numbers take two bytes each from offset 38 of the entry, in the order given; the slot
  // after the last one is zero.
  EXPECT_EQ(s.b[32 + 38], 3); EXPECT_EQ(s.b[32 + 40], 1); EXPECT_EQ(s.b[32 + 42], 0);
  // The HXR count sits behind the POWERLINK entries, so its place moves with their number: 35 +
  // 544 = 579 here, and the HXR entry starts at 580.
  EXPECT_EQ(s.b[35 + 544], 1);  // HXR count
  size_t h = 36 + 544;
  // The fields are not stored in the order of the initialiser: 64, given last, comes before the
  // two single bytes.
  EXPECT_EQ(s.b[h + 32], 64); EXPECT_EQ(s.b[h + 34], 1); EXPECT_EQ(s.b[h + 35], 2);
  EXPECT_EQ(s.b[h + 40], 1);
}

TEST(ModuleBuilder, DescriptionFileBuildsEveryKind) {
  // Blank lines and lines starting with # are accepted, and the lines between xml and endxml are
  // taken as text, not as commands.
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
  // The first 32 is where the POWERLINK entry starts in the section, the second the offset of tc
  // inside it.
  EXPECT_EQ(mods[0].sections[2].b[32 + 32], 2);
  // A single number is split into its high and low byte: 0x5092 gives version 0x50 and revision
  // 0x92, the same pair that the init module spells with a dot.
  EXPECT_EQ(mods[0].version, 0x50); EXPECT_EQ(mods[0].revision, 0x92);
  EXPECT_EQ(mods[1].sections[0].b[28], 28);
  // The XML line has 50 characters, and the section holds one byte more.
  EXPECT_EQ(mods[1].sections[2].size(), 51u);
  EXPECT_EQ(mods[2].sections[0].b[30], 0x12) << "download ParID high byte first";
  EXPECT_EQ(mods[2].sections[0].b[31], 0x34);
  EXPECT_EQ(mods[2].sections[0].b[32], 3);
  EXPECT_EQ(mods[2].sections[2].size(), 253u);
  const auto& ini = mods[3].sections[2].b;
  EXPECT_EQ(ini[4], 128); EXPECT_EQ(ini[12], 4);
  // Block number 100 is followed by its values 7 and 8, two bytes apart, with the low byte first.
  EXPECT_EQ(ini[16], 4); EXPECT_EQ(ini[18], 100); EXPECT_EQ(ini[20], 7); EXPECT_EQ(ini[22], 8);
  const auto& idx = mods[4].sections[1].b;
  ASSERT_EQ(idx.size(), 12u);
  EXPECT_EQ(idx[6] | idx[7] << 8, 32189);
  // "Some error" has 10 characters and its NUL makes 11, the offset at which "Info" begins.
  EXPECT_EQ(idx[11], 11) << "information text follows the text and its NUL";
  EXPECT_FALSE(mb::parse_description("module a config\nbogus 1\n", mods, err));
  EXPECT_NE(err.find("line 2"), std::string::npos);
}

namespace {

// error is the start of the expected message, not the whole of it, so the wording after the line
// number may change freely.
struct Description {
  const char* text;
  const char* error;  // null: built
};

// Every number is checked against its field and the section limits, and a faulty
// line is named; these once wrapped on i386, aborted or wrote past a buffer.
TEST(ModbuildDescription, NumbersNamesAndSizesAreRangeCheckedWithTheLineNamed) {
  const Description cases[] = {
      {"module a raw\nheader 4294967295 u8 1\n", "line 2: "},
      {"module a raw\nheader 1048575 u16 1\n", "line 2: "},
      {"module a raw\nheader 4 u8 256\n", "line 2: "},
      {"module a raw\nheader 4 u32 1\n", "line 2: "},
      {"module a drive\nfill 4294967295 0\n", "line 2: "},
      {"module a drive\nfill 1048577 0\n", "line 2: "},
      {"module a drive\nfill 4 256\n", "line 2: "},
      {"module a drive\ndata 1 2 300\n", "line 2: "},
      {"module a drive\nparid 65536\n", "line 2: "},
      {"module a raw\nsection 2147483647\n", "line 2: "},
      {"module a raw\nsection 16\n", "line 2: "},
      {"module a raw\nsection 0\nstr \"x\" 4294967295\n", "line 3: "},
      {"module a raw\nsection 0\nstr \"x\" 1048576\nsection 1\nsection 0\nu8 1\n", "line 6: "},
      {"module a raw\nsection 0\nu8 256\n", "line 3: "},
      {"module a raw\nsection 0\nu8 -1\n", "line 3: "},
      {"module a raw\nsection 0\nu16 0x10000\n", "line 3: "},
      {"module a raw\nsection 0\nu32 4294967296\n", "line 3: "},
      {"module a raw\nsection 0\nu32 +1\n", "line 3: "},
      {"module a raw\nsection 0\nu8 0x\n", "line 3: "},
      {"module a init\nblock 65536 u8 1\n", "line 2: "},
      {"module a init\nblock 4 real 1x\n", "line 2: "},
      {"module a init\nblock 4 real nan\n", "line 2: "},
      {"module a init\nnode 256\n", "line 2: "},
      {"module a text\nerror 65536 \"x\"\n", "line 2: "},
      {"module a config\nbyte 6 256\n", "line 2: "},
      {"module a config\nplk IF1 nodes=1,65536\n", "line 2: "},
      {"module a config\nplk IF1 tc=256\n", "line 2: "},
      {"module a config version=256.0\n", "line 1: "},
      {"module a config version=65536\n", "line 1: "},
      {"module a raw memtype=256\n", "line 1: "},
      {"module ../../escaped raw\n", "line 1: module name '../../escaped' must be"},
      {"module a/b raw\n", "line 1: module name"},
      {"module abcdefghijkl raw\n", "line 1: module name"},
      {"module \"\" raw\n", "line 1: module name"},
      // The limits themselves are taken.
      {"module a raw\nheader 1048574 u16 65535\nheader 1048575 u8 255\n", nullptr},
      {"module a raw\nsection 15\nstr \"x\" 1048576\n", nullptr},
      {"module a drive\nfill 1048576 255\n", nullptr},
      {"module abcdefghijk raw version=255.255 memtype=255\nsection 0\nu32 0xFFFFFFFF\n", nullptr},
  };
  for (const Description& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<mb::Module> mods;
    std::string err;
    const bool built = mb::parse_description(c.text, mods, err);
    if (c.error == nullptr) {
      EXPECT_TRUE(built) << err;
      continue;
    }
    EXPECT_FALSE(built);
    // The match is anchored at the start, so an error reported for another line fails the case.
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
  }
}

TEST(ModbuildDescription, HeaderAtTheLimitLandsAtItsOffset) {
  std::vector<mb::Module> mods;
  std::string err;
  ASSERT_TRUE(mb::parse_description("module a raw\nheader 1048574 u16be 0x1234\n", mods, err)) << err;
  // Two bytes from offset 1048574 end exactly at the limit, so the section is filled to its last
  // byte.
  ASSERT_EQ(mods[0].sections[0].size(), mb::kMaxSectionBytes);
  // u16be stores the high byte first, 0x12 before 0x34.
  EXPECT_EQ(mods[0].sections[0].b[1048574], 0x12);
  EXPECT_EQ(mods[0].sections[0].b[1048575], 0x34);
}

}  // namespace
