// The configuration module and the deployment tables read into the summary: the
// scenario, the checks of the configuration module, and the deployment checks.
#include "nc_cfg_fixture.hpp"
#include <cctype>
#include "zr/sim/fault.h"
#include "zr/sim/pv.h"
#include "zr/sim/symbols.h"

using CfgRead = NcCfgFixture;

// Channel counts from 1 in the table but from 0 in the record, so this axis is read back with
// channel 0.
static const char* kX1 =
    R"(<NcObject Name="X1" Type="ncAXIS" InterfaceName="IF1" InterfaceType="Powerlink" NodeNumber="1" Channel="1"/>)";

TEST_F(CfgRead, ScenarioAxisOnANodeOfTheConfigurationIsDefinedTwice) {
  // The configuration lists nodes 3 and 1 and the table names an axis on channel 1 of
  // node 1: that axis is already defined by the configuration.
  install_cfg(plk_cfg({3, 1}));
  install_depl(kX1);
  EXPECT_EQ(read(), 1u);
  EXPECT_EQ(err.nr, 0u) << "reported by logger entries only";
  uint32_t inf = 0;
  EXPECT_TRUE(logged("NodeNr also in HwCfg (see info)", &inf)) << log_text();
  // The info value of the entry is the node number that was found twice.
  EXPECT_EQ(inf, 1u);
  EXPECT_TRUE(logged("NC Mapping table: ORV10MAP"));
}

// Node 3 comes from the configuration and node 1 from the table. The added node has to end up in
// front of node 3, and the sizes derived from the node count have to include it.
TEST_F(CfgRead, ScenarioAxisAddsItsNodeAndTheListIsSorted) {
  install_cfg(plk_cfg({3}));
  install_depl(kX1);
  ASSERT_EQ(read(), 0u) << log_text();
  ASSERT_EQ(info.plk_count, 1u);
  EXPECT_EQ(info.if_count, 1u);
  EXPECT_EQ(info.plk_if[0].node_count, 2u);
  EXPECT_EQ(info.plk_if[0].nodes[0], 1u);
  EXPECT_EQ(info.plk_if[0].nodes[1], 3u);
  EXPECT_EQ(info.node_count, 2u);
  EXPECT_EQ(nc_cfg_sec(&info)->trace_extra, 252u) << "100 is raised to 252";
  EXPECT_EQ(info.drvtrc_buf_size, 252u) << "drive-trace upload buffers hold one segment at least";
  // Two nodes at 10 entries each. With the configured node alone it would be 10, so the count must
  // be taken after the table has been read.
  EXPECT_EQ(info.trace_entries, 20u);
  EXPECT_EQ(info.trace_hdr_size, 16u);
  ASSERT_EQ(info.depl_count, 1);
  const NC_DEPL_REC& r = info.depl[0];
  EXPECT_EQ(ref(r.name), "X1");
  EXPECT_EQ(ref(r.if_name), "IF1");
  EXPECT_EQ(r.if_type, NC_IFTYP_PLK);
  EXPECT_EQ(r.if_index, 0u);
  EXPECT_EQ(r.node_nr, 1u);
  EXPECT_EQ(r.obj_type, NC_OBJTYP_AXIS);
  EXPECT_EQ(r.channel, 0u);
  EXPECT_EQ(r.depl_subtype, 128u);
  EXPECT_EQ(r.std_table, 1u);
  // copy points at the same buffer that info holds, which is why the fixture frees info and never
  // copy.
  EXPECT_EQ(copy, info.cfg);
  EXPECT_EQ(len, info.cfg_len);
}

// Counterpart to the value of 100 that is raised to 252: 1000 lies above that minimum and reaches
// both the section and the buffer size unchanged.
TEST_F(CfgRead, WordFourAboveOneSegmentSizesTheUploadBuffersAsGiven) {
  mb::CfgModule c = plk_cfg({3});
  c.trace_extra = 1000;
  install_cfg(c);
  install_depl(kX1);
  ASSERT_EQ(read(), 0u) << log_text();
  EXPECT_EQ(nc_cfg_sec(&info)->trace_extra, 1000u);
  EXPECT_EQ(info.drvtrc_buf_size, 1000u);
}

// Each case damages one thing in an otherwise usable configuration and expects result 1, an error
// number in err.nr and a detail in err.info. What the detail means depends on the number: a module
// type, a version, a section, a node or a size.
TEST_F(CfgRead, ConfigurationModuleChecks) {
  struct Case { const char* what; uint16_t nr; uint32_t inf; };
  // The order matters: the platform is reset first, the functions are looked up again, and only
  // then does setup install its module or arm its fault. A reset after setup would undo that
  // preparation.
  auto run = [&](const Case& c, auto&& setup) {
    zr_platform_reset();
    lookup();
    setup();
    EXPECT_EQ(read(), 1u) << c.what;
    EXPECT_EQ(err.nr, c.nr) << c.what;
    EXPECT_EQ(err.info, c.inf) << c.what;
  };
  run({"no module", 32041, 0}, [] {});
  // The detail is the module type that was found, here the 0x33 written into m before it is
  // installed.
  run({"not a data module", 32042, 0x33}, [] {
    mb::Module m = mb::config_module(plk_cfg({1}), 0x50, 0x92);
    m.mo_type = 0x33;
    m.install();
  });
  // The low byte of the detail is the 12 written at offset 28 of section 0, the high byte is 11:
  // 11 * 256 + 12 = 2828.
  run({"NC module type", 32043, 11u * 256 + 12}, [] {
    mb::Module m = mb::config_module(plk_cfg({1}), 0x50, 0x92);
    m.section(0).put_u8(28, 12);
    m.install();
  });
  // Section 2 is emptied, and its number is the detail. The cases with a shortened or overfull
  // section 2 report the same detail under a different error number.
  run({"empty section", 32046, 2}, [] {
    mb::Module m = mb::config_module(plk_cfg({1}), 0x50, 0x92);
    m.section(2).b.clear();
    m.install();
  });
  // 0x5082 differs from 0x5092 above the lowest hex digit and is refused. The test with 0x509F
  // shows that a difference in the lowest digit passes.
  run({"version", 32098, 0x5082}, [&] { install_cfg(plk_cfg({1}), 0x5082); });
  run({"mark", 32085, 0x1234}, [&] { mb::CfgModule c = plk_cfg({1}); c.mark = 0x1234; install_cfg(c); });
  // One byte less than the 36 that precede the first POWERLINK record.
  run({"short", 32099, 2}, [] {
    mb::Module m = mb::config_module(plk_cfg({1}), 0x50, 0x92);
    m.section(2).b.resize(35);
    m.install();
  });
  // A POWERLINK record takes 544 bytes, so one interface needs 36 + 544 = 580. At 579 the head is
  // complete but the record is not.
  run({"tables exceed the section", 32099, 2}, [] {
    mb::Module m = mb::config_module(plk_cfg({1}), 0x50, 0x92);
    m.section(2).b.resize(36 + 543);  // the POWERLINK record is one byte short
    m.install();
  });
  // Byte 31 of the section holds the POWERLINK count. The section still has the length for one
  // record, so a reader that trusted the 200 would run past its end.
  run({"POWERLINK count says more than there is", 32099, 2}, [] {
    mb::Module m = mb::config_module(plk_cfg({1}), 0x50, 0x92);
    m.section(2).b[31] = 200;
    m.install();
  });
  // The bad node sits in the second interface, index 1, and the detail combines both: 1 * 256 +
  // 254 = 510. In the HXR and CAN cases below the interface has index 0, so the node number stands
  // alone.
  run({"POWERLINK node 254", 32077, 254 + 256}, [&] {
    mb::CfgModule c = plk_cfg({1});
    c.plk.push_back({"IF2", {254}});
    install_cfg(c);
  });
  // The repeated node need not be adjacent: 3 appears first and last, with 1 in between.
  run({"POWERLINK node repeated", 32078, 3}, [&] { install_cfg(plk_cfg({3, 1, 3})); });
  // Node 200 comes first in the same list and is accepted; 201 is the one reported.
  run({"HXR node 201", 32226, 201}, [&] {
    mb::CfgModule c = plk_cfg({1});
    c.hxr.push_back({"H1", {200, 201}});
    install_cfg(c);
  });
  run({"CAN node 33", 32047, 33}, [&] {
    mb::CfgModule c = plk_cfg({1});
    c.can.push_back({"C1", {33}});
    install_cfg(c);
  });
  // The fault is armed after the installation, so that it hits an allocation made while reading.
  // The detail is the size asked for: the 580 bytes of section 2 plus 444, 1024 in total.
  run({"no memory", 10522, 580 + 444}, [&] {
    install_cfg(plk_cfg({1}));
    zr_fault_arm("sm.malloc", 1);
  });
}

// Result 2 is the warning level, between 0 for success and 1 for failure. A configuration without
// nodes and without a deployment table can still be read, so err.nr stays 0 and the warning is the
// last logger entry.
TEST_F(CfgRead, VersionDiffersOnlyInTheLowNibbleAndNoNodeGivesAWarning) {
  install_cfg(plk_cfg({}), 0x509F);
  EXPECT_EQ(read(), 2u);
  EXPECT_EQ(err.nr, 0u);
  auto l = log();
  ASSERT_FALSE(l.empty());
  EXPECT_STREQ(l.back().text, "ORV10MAN: No axis configured");
  EXPECT_EQ(l.back().cls, 2u);
}

// Seven nodes at 10000 entries ask for 70000, more than 16 bits can count. Without the setting at
// 19 the count is cut to 65535 and the header keeps 16 bytes; with it the full 70000 stand and the
// header grows to 28.
TEST_F(CfgRead, LongTraceHeaderOnlyWhenAllowedAndNeeded) {
  mb::CfgModule c = plk_cfg({1, 2, 3, 4, 5, 6, 7});
  c.trace_per_node = 10000;
  install_cfg(c);
  ASSERT_EQ(read(), 0u);
  EXPECT_EQ(info.trace_entries, 65535u);
  EXPECT_EQ(info.trace_hdr_size, 16u);
  zr_platform_reset();
  lookup();
  // c is a local description and outlives the platform reset, so the second half differs from the
  // first by this one setting.
  c.set(19, 1);
  install_cfg(c);
  ASSERT_EQ(read(), 0u);
  EXPECT_EQ(info.trace_entries, 70000u);
  EXPECT_EQ(info.trace_hdr_size, 28u);
}

// A POWERLINK record whose name starts with "HXR." yields a second, HXR interface named by the
// rest, "Axes" here. A table has to address it by that name and type HXR, which is why node 200 is
// accepted.
TEST_F(CfgRead, HxrPrefixedPowerlinkRecordBecomesAnHxrInterface) {
  mb::CfgModule c = plk_cfg({}, "HXR.Axes");
  install_cfg(c);
  install_depl(R"(<NcObject Name="A1" Type="ncAXIS" InterfaceName="Axes" InterfaceType="HXR" NodeNumber="200"/>)");
  ASSERT_EQ(read(), 0u) << log_text();
  EXPECT_EQ(info.plk_count, 1u) << "the POWERLINK record stays";
  ASSERT_EQ(info.hxr_count, 1u);
  EXPECT_STREQ(info.hxr_if[0].name, "Axes");
  EXPECT_EQ(info.hxr_if[0].nodes[0], 200u);
  EXPECT_EQ(info.hxr_node_count, 1u);
  // The class is the 1 that plk_cfg sets at 6.
  EXPECT_EQ(info.hxr_task_class1, 1u);
  // The POWERLINK record and the HXR interface made from it are counted separately.
  EXPECT_EQ(info.if_count, 2u);

  zr_platform_reset();
  lookup();
  install_cfg(c);
  // Naming the record by its full name and type Powerlink is refused, although a record of that
  // name and type is in the configuration.
  install_depl(R"(<NcObject Name="A1" Type="ncAXIS" InterfaceName="HXR.Axes" InterfaceType="Powerlink" NodeNumber="2"/>)");
  EXPECT_EQ(read(), 1u);
  EXPECT_TRUE(logged("Interface for NcObj not allowed")) << log_text();

  zr_platform_reset();
  lookup();
  // A genuine HXR record next to the prefixed POWERLINK one makes the reading fail. No deployment
  // table is installed here, so the error comes from the configuration alone and carries a number.
  c.hxr.push_back({"H1", {1}});
  install_cfg(c);
  EXPECT_EQ(read(), 1u);
  EXPECT_EQ(err.nr, 32231u);
  EXPECT_TRUE(logged("PLK IF with \"HXR.\" not allowed"));
}

// HXR interfaces may run in the manager's task class and in one other. The manager has class 3
// here: H1 gives 0 and takes over the 3, H2 gives 2 and becomes the second class.
TEST_F(CfgRead, HxrTaskClasses) {
  mb::CfgModule c = plk_cfg({1});
  c.set(6, 3);
  c.hxr.push_back({"H1", {1}, 0});
  c.hxr.push_back({"H2", {1}, 2});
  c.hxr.back().mem_share = 100;
  c.hxr.front().mem_share = 28;
  install_cfg(c);
  ASSERT_EQ(read(), 0u) << log_text();
  EXPECT_EQ(info.hxr_task_class1, 3u);
  EXPECT_EQ(info.hxr_task_class2, 2u);
  // The shares of the interfaces are added up: 28 of H1 and 100 of H2.
  EXPECT_EQ(info.hxr_mem_share, 128u);
  // Node 1 occurs on both interfaces and counts twice, since node numbers belong to their
  // interface.
  EXPECT_EQ(info.hxr_node_count, 2u);
  EXPECT_EQ(info.hxr_if[0].task_class, 3u);

  zr_platform_reset();
  lookup();
  // Class 1 would be a second class different from the manager's 3, next to the 2 of H2.
  c.hxr.push_back({"H3", {1}, 1});
  install_cfg(c);
  EXPECT_EQ(read(), 1u);
  EXPECT_TRUE(logged("Only one HXR IF TaskClassNumber different to NcMan TaskClassNumber allowed"));

  zr_platform_reset();
  lookup();
  // H3 with class 1 has to go first. Otherwise the configuration would still break the rule on
  // differing classes, and the upper limit would not be tested by itself.
  c.hxr.pop_back();
  c.hxr.push_back({"H3", {1}, 4});
  install_cfg(c);
  EXPECT_EQ(read(), 1u);
  EXPECT_TRUE(logged("HXR IF TaskClassNumber > 3 (NcMan TaskClassNumber) not allowed")) << log_text();
}

// Without _moGetFirst the look-up falls back to the older set of module functions, and the same
// modules must give the same summary. lookup has to run again after the removal, because SetUp has
// already filled f with the newer functions.
TEST_F(CfgRead, OlderModuleFunctionsGiveTheSameResult) {
  zr_sym_remove("_moGetFirst");
  lookup();
  ASSERT_EQ(f.use_old_mo_funct, 1u);
  install_cfg(plk_cfg({3}));
  install_depl(kX1);
  ASSERT_EQ(read(), 0u) << log_text();
  ASSERT_EQ(info.depl_count, 1);
  EXPECT_EQ(ref(info.depl[0].name), "X1");
  EXPECT_EQ(info.plk_if[0].nodes[0], 1u);
  // With this name gone too the older set is incomplete as well, and the look-up must report
  // failure. It fills a local g, so the f that info refers to is left alone.
  zr_sym_remove("_SS_get_tab");
  NC_ZR_FUNCT g{};
  EXPECT_NE(nc_zr_funct_find_module_functions(&g), 0u) << "neither set complete";
}

// One deployment table and its outcome. info is compared only if text is given, and what also
// becomes the test name, so it must remain unique once its punctuation has been replaced by
// underscores.
struct DeplCase {
  const char* what;
  const char* objects;
  int depl_count;     // -1: the reading fails
  const char* text;   // logger text expected (or null)
  uint32_t info;
};

class DeplChecks : public NcCfgFixture, public ::testing::WithParamInterface<DeplCase> {};

// The configuration offers POWERLINK interface IF1 with node 3 and HXR interface H1 with node 5;
// the objects of the cases refer to these. A failure has to leave err.nr at 0, since table errors
// are reported through the logger. A text may be expected on success too, as with PrioNcIdleTask.
TEST_P(DeplChecks, Table) {
  const DeplCase& c = GetParam();
  mb::CfgModule cfg = plk_cfg({3});
  cfg.hxr.push_back({"H1", {5}});
  install_cfg(cfg);
  install_depl(c.objects);
  uint32_t res = read();
  if (c.depl_count < 0) {
    EXPECT_EQ(res, 1u);
    EXPECT_EQ(err.nr, 0u);
  } else {
    EXPECT_EQ(res, 0u) << log_text();
    EXPECT_EQ(info.depl_count, c.depl_count);
  }
  if (c.text) {
    uint32_t inf = 0;
    EXPECT_TRUE(logged(c.text, &inf)) << log_text();
    EXPECT_EQ(inf, c.info);
  }
}

// Supplies the attributes that a valid POWERLINK axis needs besides name and node. Adjacent string
// literals join, so two AX in a row give one table with two objects.
#define AX(attrs) "<NcObject Type=\"ncAXIS\" InterfaceName=\"IF1\" InterfaceType=\"Powerlink\" " attrs "/>"
// Limits are tested from both sides: nodes 253 and 254 on POWERLINK, 200 and 201 on HXR, names of
// 47 and 48 characters. A manager may have a longer name, 79 characters pass. Attributes are
// judged in the order written, so CNC_Enabled in front of Type is refused even on an axis. A
// disabled object is skipped before its missing name or bogus type can matter. Two names for one
// node and channel still count as the same object.
INSTANTIATE_TEST_SUITE_P(, DeplChecks, ::testing::Values(
    DeplCase{"node 254 on POWERLINK", AX("Name=\"A\" NodeNumber=\"254\""), -1, "NodeNr invalid (see info)", 254},
    DeplCase{"node 253 on POWERLINK", AX("Name=\"A\" NodeNumber=\"253\""), 1, nullptr, 0},
    DeplCase{"node 201 on HXR",
             "<NcObject Name=\"A\" Type=\"ncAXIS\" InterfaceName=\"H1\" InterfaceType=\"HXR\" NodeNumber=\"201\"/>",
             -1, "NodeNr invalid (see info)", 201},
    DeplCase{"node 200 on HXR",
             "<NcObject Name=\"A\" Type=\"ncAXIS\" InterfaceName=\"H1\" InterfaceType=\"HXR\" NodeNumber=\"200\"/>",
             1, nullptr, 0},
    DeplCase{"name used twice", AX("Name=\"A\" NodeNumber=\"7\"") AX("Name=\"A\" NodeNumber=\"8\""), -1,
             "AccessName multiple used", 0},
    DeplCase{"same object twice", AX("Name=\"A\" NodeNumber=\"7\"") AX("Name=\"B\" NodeNumber=\"7\""), -1,
             "NC object repeatedly defined", 0},
    DeplCase{"disabled, without name", "<NcObject Disabled=\"true\" Type=\"bogus\"/>" AX("Name=\"A\" NodeNumber=\"7\""),
             1, nullptr, 0},
    DeplCase{"channel 0", AX("Name=\"A\" NodeNumber=\"7\" Channel=\"0\""), -1, "'Channel' invalid", 0},
    DeplCase{"channel 4", AX("Name=\"A\" NodeNumber=\"7\" Channel=\"4\""), -1, "'Channel' invalid", 0},
    DeplCase{"manager needs no interface", "<NcObject Name=\"M\" Type=\"ncMANAGER\" PrioNcIdleTask=\"50\"/>", 1,
             "PrioNcIdleTask: 50", 128},
    DeplCase{"no name", AX("NodeNumber=\"7\""), -1, "'AccessName' not defined", 0},
    DeplCase{"name of 47 characters", AX("Name=\"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN\" NodeNumber=\"7\""), 1, nullptr, 0},
    DeplCase{"name of 48 characters", AX("Name=\"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN\" NodeNumber=\"7\""), -1, "'AccessName' too long", 0},
    DeplCase{"name of 48 characters named", AX("Name=\"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN\" NodeNumber=\"7\""), -1, "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", 0},
    DeplCase{"manager name of 79 characters", "<NcObject Name=\"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\" Type=\"ncMANAGER\"/>", 1, nullptr, 0},
    DeplCase{"no node", AX("Name=\"A\""), -1, "'NodeNumber' not defined", 0},
    DeplCase{"invalid type", "<NcObject Name=\"A\" Type=\"ncROBOT\"/>", -1, "Invalid NC Object Type", 0},
    DeplCase{"invalid interface type", "<NcObject Name=\"A\" Type=\"ncAXIS\" InterfaceType=\"Serial\"/>", -1,
             "Invalid Interface Type", 0},
    DeplCase{"attribute before the type",
             "<NcObject Name=\"A\" CNC_Enabled=\"1\" Type=\"ncAXIS\"/>", -1, "Only for 'ncAXIS'", 0},
    DeplCase{"manager attribute on an axis", AX("Name=\"A\" NodeNumber=\"7\" NcManCtrl=\"0x10\""), -1,
             "Only for 'ncMANAGER'", 0},
    DeplCase{"PLCopen_Disabled with CNC_Enabled",
             AX("Name=\"A\" NodeNumber=\"7\" CNC_Enabled=\"1\" PLCopen_Disabled=\"1\""), -1,
             "Not, if also 'CNC_Enabled' is set", 0},
    DeplCase{"interface not configured",
             "<NcObject Name=\"A\" Type=\"ncAXIS\" InterfaceName=\"IF9\" InterfaceType=\"Powerlink\" NodeNumber=\"1\"/>",
             -1, "IF not in NC configuration", 0},
    DeplCase{"other element", "<Axis Name=\"A\"/>", -1, "Element name not 'NcObject'", 0},
    DeplCase{"child elements are skipped",
             "<NcObject Name=\"A\" Type=\"ncV_AXIS\" InterfaceName=\"IF1\" InterfaceType=\"Powerlink\" NodeNumber=\"7\">"
             "<Note x=\"1\"/><Note x=\"2\">t</Note></NcObject>" AX("Name=\"B\" NodeNumber=\"8\""),
             2, nullptr, 0},
    DeplCase{"bad simulation", AX("Name=\"A\" NodeNumber=\"7\" OrvantSimulation=\"FAST\""), -1,
             "Invalid for 'OrvantSimulation':", 0},
    DeplCase{"cycle time mode without number",
             "<NcObject Name=\"M\" Type=\"ncMANAGER\" OrvantCycleTimeMode=\"IF1\"/>", -1,
             "Syntax error: DriveCycleTimeMode missing", 0}),
    [](const ::testing::TestParamInfo<DeplCase>& p) {
      std::string n;
      // googletest wants letters and digits in a parameter name, so "node 254 on POWERLINK"
      // becomes node_254_on_POWERLINK. The cast is needed because isalnum is undefined for
      // negative char values.
      for (const char* q = p.param.what; *q; ++q) n += std::isalnum(static_cast<unsigned char>(*q)) ? *q : '_';
      return n;
    });
#undef AX

// The module is built directly because install_depl would wrap the text in the right root element.
// The XML declaration in front must be passed over, so that Deployment is the element that gets
// judged.
TEST_F(CfgRead, RootMustBeNcDeployment) {
  install_cfg(plk_cfg({3}));
  ASSERT_EQ(mb::xml_module("ORV10MAP", 28, 128, "<?xml version='1.0'?><Deployment/>").install(), 0u);
  EXPECT_EQ(read(), 1u);
  EXPECT_TRUE(logged("First elem. not 'NcDeployment'"));
  EXPECT_TRUE(logged("NC Mapping table: ORV10MAP"));
}

// The mode "IF1,7" sets cycle time mode 7 on interface IF1, although it is written on the manager.
// V has no simulation attribute and takes the mode of the simulation target; S states its own,
// which wins. V also shows that channel 2 of a configured node is still free for a table.
TEST_F(CfgRead, ManagerAttributesAndSimulationTarget) {
  install_cfg(plk_cfg({3}));
  install_depl(
      R"(<NcObject Name="M" Type="ncMANAGER" OrvantCycleTimeMode="IF1,7" OrvantPar_Orv10cfg_Disabled="1" NcManCtrl="0x400000"/>)"
      R"(<NcObject Name="V" Type="ncV_AXIS" InterfaceName="IF1" InterfaceType="Powerlink" NodeNumber="3" Channel="2"/>)"
      R"(<NcObject Name="S" Type="ncAXIS" InterfaceName="IF1" InterfaceType="Powerlink" NodeNumber="4" OrvantSimulation="complete"/>)");
  // Has to be set before read, which carries it over the clearing of info.
  info.sim_target = 1;
  ASSERT_EQ(read(), 0u) << log_text();
  ASSERT_EQ(info.depl_count, 3);
  EXPECT_EQ(info.depl[0].if_type, NC_IFTYP_NONE);
  EXPECT_EQ(ref(info.depl[0].ctrl_or_modpos), "0x400000");
  EXPECT_EQ(info.orv_par_cfg_disabled, 1u);
  EXPECT_EQ(info.plk_if[0].cycle_time_mode, 7u);
  EXPECT_TRUE(logged("IF1: OrvantCycleTimeMode = 7"));
  EXPECT_TRUE(logged("OrvantPar_Orv10cfg_Disabled=\"1\""));
  EXPECT_EQ(info.depl[1].sim_mode, 1u) << "simulation target: STANDARD";
  EXPECT_EQ(info.depl[1].sim_source, NC_SIM_SRC_TARGET);
  EXPECT_EQ(info.depl[1].channel, 1u);
  EXPECT_EQ(info.depl[2].sim_mode, 2u);
  EXPECT_EQ(info.depl[2].sim_source, NC_SIM_SRC_ATTR);
}

// An object is tied to the process variable of its name if that has the 1228 bytes of the axis
// structure. X1 is an array 0 to 1227 inside a structure and fits; X2 has 100 bytes, so its
// pointer stays null without an error.
TEST_F(CfgRead, ObjectNameAsProcessVariableBecomesTheAxisStructure) {
  // Static, because the platform is given the address of the storage and not a copy, as the
  // comparison of p_pv shows.
  static uint8_t axis[1228];
  zr_pv_type* t = zr_pv_struct("ORV10AXIS_typ", sizeof axis);
  zr_pv_member(t, "raw", 0, zr_pv_array(zr_pv_basic(ZR_IEC_USINT), 0, 1227));
  ASSERT_EQ(zr_pv_declare("X1", axis, t), 0u);
  static uint8_t small[100];
  ASSERT_EQ(zr_pv_declare("X2", small, zr_pv_array(zr_pv_basic(ZR_IEC_USINT), 0, 99)), 0u);
  mb::CfgModule c = plk_cfg({3});
  c.set(7, 1);
  install_cfg(c);
  install_depl(std::string(kX1) +
               R"(<NcObject Name="X2" Type="ncAXIS" InterfaceName="IF1" InterfaceType="Powerlink" NodeNumber="2"/>)");
  ASSERT_EQ(read(), 0u) << log_text();
  EXPECT_EQ(info.depl[0].p_pv, static_cast<void*>(axis));
  EXPECT_EQ(info.depl[1].p_pv, nullptr) << "not 1228 bytes";
  EXPECT_EQ(info.pv_axis_count, 1u);
}

// The same table is read twice, first without and then with the module bolud0man. Without it the
// objects are passed over and the reading still succeeds.
TEST_F(CfgRead, CncTableOnlyWithTheCncProduct) {
  install_cfg(plk_cfg({3}));
  install_depl(R"(<NcObject Name="C1" Type="ncAXIS" InterfaceName="IF1" InterfaceType="Powerlink" NodeNumber="5"/>)"
               R"(<NcObject Name="C2" Type="ncV_AXIS" InterfaceName="IF1" InterfaceType="Powerlink" NodeNumber="6"/>)",
               "BOLUD0MAP", 144);
  ASSERT_EQ(read(), 0u);
  EXPECT_EQ(info.depl_count, 0) << "no CNC product: its table is not read";
  zr_platform_reset();
  lookup();
  ASSERT_EQ(mb::nc_data_module("bolud0man", 0, 0, 0x10, 0).install(), 0u);
  install_cfg(plk_cfg({3}));
  install_depl(R"(<NcObject Name="C1" Type="ncAXIS" InterfaceName="IF1" InterfaceType="Powerlink" NodeNumber="5"/>)"
               R"(<NcObject Name="C2" Type="ncV_AXIS" InterfaceName="IF1" InterfaceType="Powerlink" NodeNumber="6"/>)",
               "BOLUD0MAP", 144);
  ASSERT_EQ(read(), 0u) << log_text();
  EXPECT_EQ(info.cnc, 1u);
  // C2 is a virtual axis and is left out silently, while C1 is taken.
  ASSERT_EQ(info.depl_count, 1) << "only axes are taken from the CNC table";
  EXPECT_EQ(info.depl[0].depl_subtype, 144u);
  EXPECT_EQ(info.depl[0].std_table, 1u);
}

// In the CNC table type Virtual together with the prefix "HXR:" means an HXR interface: "HXR:H1"
// is H1 of the configuration, and node 4 is added to its empty list. Objects that do not fit are
// ignored, but an attribute that is not allowed there makes the reading fail.
TEST_F(CfgRead, CncTableVirtualInterfacesAndRefusals) {
  ASSERT_EQ(mb::nc_data_module("bolud0man", 0, 0, 0x12, 0).install(), 0u);
  mb::CfgModule c = plk_cfg({3});
  c.hxr.push_back({"H1", {}});
  install_cfg(c);
  install_depl(R"(<NcObject Name="C1" Type="ncAXIS" InterfaceName="HXR:H1" InterfaceType="Virtual" NodeNumber="4"/>)"
               R"(<NcObject Name="C2" Type="ncAXIS" InterfaceName="H1" InterfaceType="Virtual" NodeNumber="5"/>)"
               R"(<NcObject Name="C3" Type="ncAXIS" InterfaceName="IF1" InterfaceType="CAN" NodeNumber="6"/>)",
               "BOLUD0MAP", 144);
  ASSERT_EQ(read(), 0u) << log_text();
  ASSERT_EQ(info.depl_count, 1) << "no \"HXR:\" prefix or another interface type: ignored";
  EXPECT_EQ(ref(info.depl[0].name), "C1");
  EXPECT_EQ(info.depl[0].if_type, NC_IFTYP_HXR);
  EXPECT_EQ(info.hxr_if[0].nodes[0], 4u);

  zr_platform_reset();
  lookup();
  ASSERT_EQ(mb::nc_data_module("bolud0man", 0, 0, 0x12, 0).install(), 0u);
  install_cfg(plk_cfg({3}));
  install_depl(R"(<NcObject Name="C1" Type="ncAXIS" CNC_Enabled="1"/>)", "BOLUD0MAP", 144);
  EXPECT_EQ(read(), 1u);
  EXPECT_TRUE(logged("Not for axis of CNC software")) << log_text();

  zr_platform_reset();
  lookup();
  mb::CfgModule opt = plk_cfg({3});
  opt.cnc_opts = 1;
  ASSERT_EQ(mb::nc_data_module("bolud0man", 0, 0, 0x12, 0).install(), 0u);
  install_cfg(opt);
  // The product is installed, yet the option alone keeps info.cnc at 0.
  EXPECT_EQ(read(), 0u);
  EXPECT_EQ(info.cnc, 0u) << "bit 0 at offset 24 keeps the CNC table unread";
}
