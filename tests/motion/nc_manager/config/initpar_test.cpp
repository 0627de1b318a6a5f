// INIT parameter modules entered into axis structures, the drive-parameter section of
// the configuration module, drive-parameter tables in XML and drive module data.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "nc_initpar.h"
#include "nc_mini_list.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/sm.h"
#include "modbuild/modbuild.hpp"
#include "zr/sim/reset.h"

namespace mb = zr::modbuild;

namespace {
using MiniList = zrtest::NcMiniList;
struct Entered { void* axis; ErrorRecord rec; };
std::vector<Entered> g_entered;
// The record is stored by value, so the asserts can still read it after the reader has returned.
// The answer 0 lets the reader go on to the next module.
uint16_t record_err(MC_NC_LIST*, void* axis, const ErrorRecord* rec) {
  g_entered.push_back({axis, *rec});
  return 0;
}

class InitPar : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first: it drops the modules an earlier test installed, and the functions are
    // then looked up on the fresh platform.
    zr_platform_reset();
    g_entered.clear();
    ASSERT_EQ(nc_zr_funct_find_module_functions(&f), 0u);
    ctx.zr_funct = &f;
    ctx.enter_err = record_err;
    ctx.objs = nl.objs;
    ctx.nobjs = 10;
  }
  void TearDown() override {
    // The reader leaves its copies of the modules in ctx.flags and nothing else here gives them
    // back. Entries that never got a copy are passed too.
    for (auto& fl : ctx.flags) SM_free(fl.copy);
  }
  // Builds a header the reader accepts, so a test spoils just the field it is about. Version and
  // revision are reported as one word, high byte first: 0x50 and 0x93 give 0x5093.
  mb::InitModule init_for(uint8_t node, uint8_t type, uint8_t channel) {
    mb::InitModule m;
    m.version = 0x50; m.revision = 0x93;
    m.node = node; m.obj_type = type; m.channel = channel;
    return m;
  }
  uint32_t enter(const mb::InitModule& m, int element) {
    // The section's bytes stay in a member, so the pointer handed over is good for the whole call.
    // Clearing err first keeps a number from an earlier call out of the checks.
    sec = m.section2().b;
    err = ErrorRecord{};
    return enter_initpar_dat(&nl.list, &nl.ele[element], &err, sec.data(), static_cast<uint32_t>(sec.size()),
                             "INIT1", &ctx);
  }
  NC_ZR_FUNCT f{};
  NC_INITPAR_CTX ctx{};
  MiniList nl;
  std::vector<uint8_t> sec;
  ErrorRecord err{};
};
}  // namespace

TEST_F(InitPar, BlockEndingAtTheStructureSizeIsAcceptedOneMoreByteIsNot) {
  mb::InitModule m = init_for(0, 1, 0);
  // The limit is 1228 bytes: offset 1224 plus 4 bytes ends at 1228, so the last byte lands at
  // index 1227. Five bytes would end at 1229.
  m.blocks.push_back({1224, {1, 2, 3, 4}});
  ASSERT_EQ(enter(m, 0), 0u);
  EXPECT_EQ(nl.data[0][1227], 4);
  m.blocks.back() = {1224, {1, 2, 3, 4, 5}};
  EXPECT_EQ(enter(m, 1), 1u);
  EXPECT_EQ(err.Number, 32091u);
  // The section header takes 16 bytes, so the first block's header starts at offset 16.
  EXPECT_EQ(err.Info, 16u) << "the block header's offset in the section";
}

TEST_F(InitPar, HeaderChecks) {
  struct Case { const char* what; uint8_t hw; uint8_t type; uint8_t rev; uint16_t nr; uint32_t info; };
  // Each row spoils one header field and leaves the other two valid, so the error number shows
  // which check answered. Info carries the refused value, for the version both bytes as 0x50A2.
  // Object type 4 is wrong for element 0 only; another test enters it into element 4.
  for (const Case& c : {Case{"hardware id", 127, 1, 0x93, 32089, 127}, Case{"object type", 128, 4, 0x93, 32090, 4},
                        Case{"version", 128, 1, 0xA2, 32040, 0x50A2}}) {
    mb::InitModule m = init_for(0, c.type, 0);
    m.hw_id = c.hw;
    m.revision = c.rev;
    m.blocks.push_back({100, {9}});
    EXPECT_EQ(enter(m, 0), 1u) << c.what;
    EXPECT_EQ(err.Number, c.nr) << c.what;
    EXPECT_EQ(err.Info, c.info) << c.what;
    EXPECT_EQ(nl.data[0][100], 0) << c.what;
  }
}

TEST_F(InitPar, BlocksMustLieInsideTheSection) {
  mb::InitModule m = init_for(0, 1, 0);
  m.blocks.push_back({100, {7, 7}});
  m.blocks.push_back({200, {8, 8, 8, 8}});
  // Without the terminator the section stops right behind the second block's data. That is why
  // even the uncut length is refused.
  m.terminate = false;
  std::vector<uint8_t> full = m.section2().b;
  // The second block's data is cut short by the section's end.
  for (size_t cut : {full.size(), full.size() - 1, size_t(22), size_t(25)}) {
    sec.assign(full.begin(), full.begin() + static_cast<long>(cut));
    err = ErrorRecord{};
    // Clears what an earlier round might have copied, or the check for 0 would prove nothing. The
    // first eight bytes of the structure are left as they are.
    std::fill(nl.data[0].begin() + 8, nl.data[0].end(), 0);
    EXPECT_EQ(enter_initpar_dat(&nl.list, &nl.ele[0], &err, sec.data(), static_cast<uint32_t>(sec.size()), "I", &ctx), 1u) << cut;
    EXPECT_EQ(err.Number, 32091u) << cut;
    // The first block is complete in the longer cuts, so this holds only if all blocks are checked
    // before the first one is copied.
    EXPECT_EQ(nl.data[0][100], 0) << "nothing copied from a refused module, cut " << cut;
  }
  std::vector<uint8_t> tiny(10, 0);
  // Ten bytes cannot even hold the 16-byte section header; the same error number covers this.
  EXPECT_EQ(enter_initpar_dat(&nl.list, &nl.ele[0], &err, tiny.data(), 10, "I", &ctx), 1u);
  EXPECT_EQ(err.Number, 32091u);
}

TEST_F(InitPar, ModulesFoundByNodeAndByDeployment) {
  NC_DEPL_REC depl[2]{};
  static const char kName[] = "INITV";
  // The name goes with its length, 5 for INITV and 6 for NOSUCH.
  depl[0].init_par_mod = {kName, 5};
  depl[0].p_nc_obj_ele = &nl.ele[4];
  static const char kMissing[] = "NOSUCH";
  depl[1].init_par_mod = {kMissing, 6};
  depl[1].p_nc_obj_ele = &nl.ele[2];
  nl.list.depl = depl;
  nl.list.depl_count = 2;
  nl.ele[1].depl = &depl[0];  // node-assigned object that also has a deployment record
  // Node 3 and channel 1 lead to element 1 with no name involved. The second module has node 0, so
  // only the name in the deployment record leads to element 4.
  mb::InitModule byNode = init_for(3, 1, 1);
  byNode.blocks.push_back({300, {0x11, 0x22}});
  mb::InitModule byDepl = init_for(0, 4, 1);
  byDepl.blocks.push_back({400, {0x33}});
  ASSERT_EQ(mb::init_module("INITN", byNode).install(), 0u);
  ASSERT_EQ(mb::init_module("INITV", byDepl).install(), 0u);
  read_initpar_mod(&nl.list, &ctx);
  EXPECT_EQ(nl.data[1][300], 0x11);
  EXPECT_EQ(nl.data[1][301], 0x22);
  EXPECT_EQ(nl.data[4][400], 0x33);
  EXPECT_STREQ(nl.objs[1].name, "INITN");
  EXPECT_EQ(nl.objs[1].received, 1u);
  EXPECT_NE(nl.objs[4].hobrint_id, 0u);
  // Two reports are expected, node search first. Element 1 gets 32188 because it is reached by
  // node and has a deployment record too, yet its data is entered. Element 2 gets 32088 because no
  // module NOSUCH is installed.
  ASSERT_EQ(g_entered.size(), 2u);
  EXPECT_EQ(g_entered[0].axis, nl.data[1].data());
  EXPECT_EQ(g_entered[0].rec.Number, 32188u);
  EXPECT_EQ(g_entered[1].axis, nl.data[2].data());
  EXPECT_EQ(g_entered[1].rec.Number, 32088u);
  EXPECT_EQ(ctx.flags[0].flags, NC_INITPAR_FLAG_ENTERED | NC_INITPAR_FLAG_COPIED);
  EXPECT_EQ(ctx.flags[1].flags, NC_INITPAR_FLAG_ENTERED | NC_INITPAR_FLAG_COPIED);
  EXPECT_EQ(ctx.flags[0].sec2_len, byNode.section2().size());
  // The copy runs from its start to the end of section 2, so its length is the section's offset
  // plus the section's length.
  EXPECT_EQ(ctx.flags[0].copy_len, ctx.flags[0].sec2_ofs + ctx.flags[0].sec2_len);
}

TEST_F(InitPar, CopyThatCannotBeAllocatedIsNoted) {
  mb::InitModule m = init_for(3, 1, 0);
  m.blocks.push_back({300, {1}});
  ASSERT_EQ(mb::init_module("INITN", m).install(), 0u);
  // Armed after the install, so the failure meets the reader's copy of the module. The parameters
  // are entered all the same; only the copied flag gives way to the no-memory flag.
  zr_fault_arm("sm.malloc", 1);
  read_initpar_mod(&nl.list, &ctx);
  EXPECT_EQ(nl.data[0][300], 1);
  EXPECT_EQ(ctx.flags[0].flags, NC_INITPAR_FLAG_ENTERED | NC_INITPAR_FLAG_NOMEM);
}

TEST_F(InitPar, DriveParameterSection) {
  struct Entry { NC_MOD* m; uint32_t ch; uint16_t first; };
  // Static, because a lambda without captures can still reach it, and only such a lambda converts
  // to the plain function pointer the reader takes.
  static std::vector<Entry> got;
  got.clear();
  auto enterfn = [](NC_MOD* m, uint32_t ch, const uint8_t* l, const uint8_t*, void*) {
    // The parameter number is stored low byte first: 0xD2, 0x04 reads as 0x04D2, which is 1234.
    got.push_back({m, ch, static_cast<uint16_t>(l[0] | l[1] << 8)});
  };
  auto run = [&](const mb::Bytes& s1) {
    // The reset removes the configuration module of the round before, so the functions have to be
    // looked up again before the next one is installed. The list outlives the reset, hence
    // startup_err is cleared by hand.
    zr_platform_reset();
    ASSERT_EQ(nc_zr_funct_find_module_functions(&f), 0u);
    mb::CfgModule c;
    c.plk.push_back({"IF1", {3}});
    c.section1 = s1;
    mb::config_module(c, 0x50, 0x92).install();
    nl.list.startup_err = 0;
    got.clear();
  };
  const uint8_t* sec; uint32_t len;
  mb::Bytes ok;
  // Two descriptors of 8 bytes each: the first points to offset 16, where the parameter list
  // starts, and the second has node 0 and offset 1 as the end mark. The whole section is 26 bytes.
  ok.u8(0).u8(0).u8(3).u8(1).u32(16).zero(4).u32(1);   // drive node 3 channel 1, then the end
  ok.u16(1234).u16(0).u16(2).u16(7).u16(0);               // one parameter, terminator
  run(ok);
  EXPECT_EQ(read_p_cfg_orv_par(&nl.list, &f, enterfn, nullptr, &sec, &len), 0u);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].m, &nl.mod);
  EXPECT_EQ(got[0].ch, 1u);
  EXPECT_EQ(got[0].first, 1234u);
  EXPECT_EQ(len, ok.size());
  EXPECT_EQ(nc_orvpar_list(&nl.list)->sec, sec) << "the NC list keeps the section";
  EXPECT_EQ(nc_orvpar_list(&nl.list)->sec_len, len);
  EXPECT_EQ(orv_par_cfg_list(sec, len, 0, 3, 1), 16u) << "the channel's list through the kept section";
  // Offset 0 can mean "no list", since the first descriptor lies there and a list never can.
  EXPECT_EQ(orv_par_cfg_list(sec, len, 0, 3, 0), 0u);
  struct Case { const char* what; mb::Bytes s; uint16_t nr; uint16_t info; };
  std::vector<Case> cases;
  { mb::Bytes b; b.u8(0).u8(0).u8(3).u8(1).u32(16).zero(4).u32(0).u16(1).u16(0); cases.push_back({"end offset 0", b, 32071, 0}); }
  { mb::Bytes b; b.u8(0).u8(0).u8(3).u8(1).u32(400).zero(4).u32(1); cases.push_back({"offset beyond", b, 32248, 3}); }
  { mb::Bytes b; b.u8(0).u8(0).u8(9).u8(1).u32(16).zero(4).u32(1).u16(5).u16(0); cases.push_back({"no such drive", b, 32070, 9}); }
  { mb::Bytes b; b.u8(0).u8(0).u8(3).u8(3).u32(16).zero(4).u32(1).u16(5).u16(0); cases.push_back({"channel 3", b, 32237, 3}); }
  { mb::Bytes b; b.u8(0).u8(0).u8(3).u8(0).u32(8).u16(0); cases.push_back({"no end descriptor", b, 32248, 0}); }
  // Each section breaks one rule of the descriptor table. Info names the culprit where there is
  // one, such as node 9 for the missing drive or channel 3 for the bad channel.
  for (auto& c : cases) {
    run(c.s);
    EXPECT_EQ(read_p_cfg_orv_par(&nl.list, &f, enterfn, nullptr, &sec, &len), 1u) << c.what;
    EXPECT_EQ(nl.list.startup_err, c.nr) << c.what;
    EXPECT_EQ(nl.list.startup_info, c.info) << c.what;
    // A refused section must not stay in the NC list, or later look-ups would walk through it.
    EXPECT_EQ(nc_orvpar_list(&nl.list)->sec, nullptr) << c.what;
  }
  uint8_t rec[10] = {};
  ErrorRecord e{};
  // Ten bytes have room for a record with 2 data bytes but not with 3, and five bytes are too
  // short even for a record without data.
  EXPECT_EQ(orv_par_desc_valid(rec, rec + 10, 2, 8, &e), 1u);
  EXPECT_EQ(orv_par_desc_valid(rec, rec + 10, 3, 8, &e), 0u);
  EXPECT_EQ(e.Number, 32249u);
  EXPECT_EQ(orv_par_desc_valid(rec, rec + 5, 0, 8, &e), 0u);
  EXPECT_EQ(e.Number, 32249u);
  // Twenty bytes leave room enough for 9 data bytes, so here the permitted length of 8 is what
  // refuses them. Info reports that limit.
  uint8_t big[20] = {};
  EXPECT_EQ(orv_par_desc_valid(big, big + 20, 9, 8, &e), 0u);
  EXPECT_EQ(e.Number, 32250u);
  EXPECT_EQ(e.Info, 8u);
}

TEST_F(InitPar, DriveParameterTables) {
  // Tells the two failures apart: -2 when the table cannot be opened, -1 when reading stops at a
  // bad parameter, and 0 at the regular end. Results are appended to out, so callers clear it
  // themselves.
  auto read_all = [](const std::string& xml, std::vector<std::pair<uint16_t, std::string>>& out, ErrorRecord& e) {
    NC_ORV_PAR_READER r;
    e = ErrorRecord{};
    if (init_xml_orv_par(xml.data(), static_cast<uint32_t>(xml.size()), &e, &r)) return -2;
    int32_t res;
    while ((res = rd_next_xml_orv_par(&r, &e)) == 1) out.push_back({r.par_id, r.value});
    return static_cast<int>(res);
  };
  std::vector<std::pair<uint16_t, std::string>> got;
  ErrorRecord e;
  EXPECT_EQ(read_all("<OrvantParameters><Parameter ID=\"5\" Value=\"1\" Disabled=\"true\"/></OrvantParameters>", got, e), 0);
  EXPECT_TRUE(got.empty()) << "a disabled parameter only: no parameter at once";
  // Groups may be nested and parameters may follow a closed group; all three come out in document
  // order.
  EXPECT_EQ(read_all("<OrvantParameterTable><G1><G2><Parameter ID=\"7\" Value=\"2.5\" VersionFrom=\"0x10\"/></G2>"
                     "<Parameter ID=\"8\" Value=\"x\"/></G1><Parameter ID=\"9\" Value=\"y\"/></OrvantParameterTable>",
                     got, e), 0);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].first, 7u); EXPECT_EQ(got[0].second, "2.5");
  EXPECT_EQ(got[2].first, 9u);
  got.clear();
  EXPECT_EQ(read_all("<OrvantParameters><Parameter Value=\"1\"/></OrvantParameters>", got, e), -1);
  // Info counts parameters from 1: the first one lacks its ID here, and in the next table the
  // second one lacks its value.
  EXPECT_EQ(e.Number, 32158u); EXPECT_EQ(e.Info, 1u);
  EXPECT_EQ(read_all("<OrvantParameters><Parameter ID=\"1\" Value=\"1\"/><Parameter ID=\"2\"/></OrvantParameters>", got, e), -1);
  EXPECT_EQ(e.Number, 32159u); EXPECT_EQ(e.Info, 2u);
  std::string deep = "<OrvantParameters>";
  // The groups are never closed, so the nesting limit has to stop the reader before it misses the
  // end tags.
  for (int i = 0; i < 11; ++i) deep += "<G>";
  EXPECT_EQ(read_all(deep, got, e), -1);
  EXPECT_EQ(e.Number, 32155u);
  EXPECT_EQ(read_all("<Other/>", got, e), -2);
  EXPECT_EQ(e.Number, 32153u);
  EXPECT_EQ(read_all("no element", got, e), -2);
  EXPECT_EQ(e.Number, 32152u);
}

TEST_F(InitPar, DriveModuleDataSegments) {
  struct Req { uint16_t parid; uint32_t len; };
  static std::vector<Req> reqs;
  reqs.clear();
  auto w = [](NC_MOD*, uint16_t parid, const uint8_t*, uint32_t len, ErrorRecord*, void*) -> uint32_t {
    reqs.push_back({parid, len});
    return 0;
  };
  // The flag is worked out at the moment of this call. Modules installed later do not count until
  // it is called again.
  note_dbl_mod_dat(&nl.list, &f);
  EXPECT_EQ(nc_orvpar_list(&nl.list)->module_data, 0u) << "no drive module data loaded";
  ASSERT_EQ(mb::drive_data_module("dbl253", 0x4321, 3, std::vector<uint8_t>(253, 1)).install(), 0u);
  ASSERT_EQ(mb::drive_data_module("dbl252", 0x4322, 3, std::vector<uint8_t>(252, 1)).install(), 0u);
  // This module is for node 4, while the drive under test is node 3, so none of its data may
  // appear among the requests.
  ASSERT_EQ(mb::drive_data_module("dbloth", 0x4323, 4, std::vector<uint8_t>(10, 1)).install(), 0u);
  ErrorRecord e{};
  EXPECT_EQ(transfer_dbl_mod_dat(&nl.list, &nl.mod, &e, &f, w, nullptr), 0u);
  EXPECT_TRUE(reqs.empty()) << "nothing while the NC list's module-data flag is clear";
  note_dbl_mod_dat(&nl.list, &f);
  EXPECT_EQ(nc_orvpar_list(&nl.list)->module_data, 1u) << "set when drive module data modules are loaded";
  EXPECT_EQ(transfer_dbl_mod_dat(&nl.list, &nl.mod, &e, &f, w, nullptr), 0u);
  // Each module sends a 4-byte request to its own parameter, then its data in pieces of up to 252
  // bytes: 1070 while more follows, 1071 for the last. 253 bytes make 252 and 1, three requests in
  // all; 252 bytes make a single last piece, two requests.
  ASSERT_EQ(reqs.size(), 5u);
  EXPECT_EQ(reqs[0].parid, 0x4321u); EXPECT_EQ(reqs[0].len, 4u);
  EXPECT_EQ(reqs[1].parid, 1070u); EXPECT_EQ(reqs[1].len, 252u);
  EXPECT_EQ(reqs[2].parid, 1071u); EXPECT_EQ(reqs[2].len, 1u);
  EXPECT_EQ(reqs[3].parid, 0x4322u);
  EXPECT_EQ(reqs[4].parid, 1071u); EXPECT_EQ(reqs[4].len, 252u);
}
