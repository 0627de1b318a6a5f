// From modules to an NC list: the configuration module and the deployment table read
// into the summary, the NC list built from it, INIT parameters entered, and the axis
// "X1" allocated by name.
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>
#include "startup/nc_alloc.h"
#include "nc_cfg_fixture.hpp"
#include "nc_config.h"
#include "nc_errrec.h"
#include "nc_initpar.h"
#include "startup/nc_list_init.h"
#include "nc_msg_text.h"
#include "modbuild/modbuild.hpp"
#include "zr/sim/sm.h"
#include "zr/sim/symbols.h"
#include "fault_sweep.hpp"

// The configuration fixture with the NC list built from what it read and the INIT
// parameters entered into the list; both are freed at the end.
class NcConfigToNcList : public NcCfgFixture {
 protected:
  void TearDown() override {
    for (auto& fl : ictx.flags) SM_free(fl.copy);
    SM_free(list);
    NcCfgFixture::TearDown();
  }
  // The scenario's modules: a configuration with a POWERLINK interface (node 3), a
  // deployment table with the axis X1 on node 1 and, with `init`, its INIT parameter
  // module (two bytes at 600).
  void installScenario(bool init) {
    install_cfg(plk_cfg({3}));
    install_depl("<NcObject Name=\"X1\" Type=\"ncAXIS\" InterfaceName=\"IF1\" InterfaceType=\"Powerlink\" "
                 "NodeNumber=\"1\" Channel=\"1\" InitParameterModule=\"INITX1\"/>");
    if (!init) return;
    mb::InitModule im;
    im.version = 0x50;
    im.revision = 0x92;
    im.blocks.push_back({600, {0x5A, 0xA5}});
    ASSERT_EQ(mb::init_module("INITX1", im).install(), 0u);
  }
  // Reads the installed configuration and builds the NC list from it.
  void build() {
    ASSERT_EQ(read(), 0u);
    unsigned lerr = 0;
    list = nc_list_alloc(&info, kManVersion, &lerr);
    ASSERT_NE(list, nullptr) << lerr;
  }
  // Enters the INIT parameter modules named in the list into its objects.
  void enterInitParameters() {
    objs.assign(list->element_count + 1, NC_INITPAR_OBJ{});
    ictx.zr_funct = &f;
    ictx.enter_err = EnterErrorRecord;
    ictx.objs = objs.data();
    ictx.nobjs = static_cast<uint32_t>(objs.size());
    read_initpar_mod(list, &ictx);
  }

  MC_NC_LIST* list = nullptr;
  std::vector<NC_INITPAR_OBJ> objs;
  NC_INITPAR_CTX ictx{};
};

TEST_F(NcConfigToNcList, ScenarioYieldsTheNcListAndAnAllocatableAxis) {
  installScenario(true);
  if (HasFatalFailure()) return;

  build();
  if (HasFatalFailure()) return;
  ASSERT_EQ(list->module_count, 2u);
  EXPECT_EQ(list->first_module->node, 1u) << "node list sorted";
  EXPECT_EQ(list->first_module->next->node, 3u);
  EXPECT_EQ(list->element_count, 19u);
  const auto* upload = static_cast<const uint8_t*>(
      static_cast<NC_MODOBJ_DATA*>(list->first_module->first_ele[6].data)->drvtrc_area);
  EXPECT_EQ(upload[8] | upload[9] << 8, 252) << "upload buffer size from the configuration's word 4";

  enterInitParameters();

  uint32_t adr = 0;
  ASSERT_EQ(ncaccess_hw(0, "X1", &adr, list), 0u);
  auto* axis = reinterpret_cast<ORV10AXIS_typ*>(static_cast<uintptr_t>(adr));
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(axis->size, NC_AXIS_SIZE);
  EXPECT_EQ(axis->element->self, axis->element);
  EXPECT_EQ(axis->element->data, axis);
  EXPECT_STREQ(axis->name, "X1");
  EXPECT_EQ(axis->node, 1u);
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(axis);
  EXPECT_EQ(raw[600], 0x5A) << "INIT parameters entered";
  EXPECT_EQ(raw[601], 0xA5);
  EXPECT_STREQ(objs[static_cast<size_t>(axis->element - list->first_element)].name, "INITX1");
  // Message texts through the list: the built-in element and descriptor tables.
  nc_etx_register_builtin_list(list);
  std::vector<char> buf(80);
  MC_MSG_TEXT_REQ req{};
  req.err = {0, 32041, 0};
  req.format = 1;
  req.columns = 80;
  req.buf = buf.data();
  req.buf_len = 80;
  NC_MSG_CTX mctx;
  nc_msg_ctx_from_list(&mctx, list);
  message_text_export_ctx(&mctx, &req, 0);
  EXPECT_EQ(req.status, 0u);
  EXPECT_STREQ(buf.data(), "The module orv10cfg does not exist");
  message_text_export_ctx(&mctx, &req, 1);
  EXPECT_EQ(req.status, 3u);
  EXPECT_STREQ(buf.data(), "NcIdleTask ID zero: Text not possible") << "no message FIFO yet";
}

TEST_F(NcConfigToNcList, DescriptionFileOfTheRunner) {
  std::ifstream in(std::string(ZR_MODBUILD_EXAMPLES) + "/one_axis.desc");
  ASSERT_TRUE(in.good());
  std::stringstream ss;
  ss << in.rdbuf();
  std::vector<mb::Module> mods;
  std::string perr;
  ASSERT_TRUE(mb::parse_description(ss.str(), mods, perr)) << perr;
  for (auto& m : mods) ASSERT_EQ(m.install(), 0u) << m.name;
  build();
  if (HasFatalFailure()) return;
  enterInitParameters();
  uint32_t adr = 0;
  ASSERT_EQ(ncaccess_hw(0, "X1", &adr, list), 0u);
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(adr));
  EXPECT_EQ(raw[600] | raw[601] << 8, 0xA55A);
}

// The start-up enters the safety-logbook functions into the NC list's copy of the
// function record after the list is built; the older module set's section read and
// memory type lie apart from them, so the module look-up keeps working on that copy.
TEST_F(NcConfigToNcList, SafetyLogbookFunctionsLeaveTheOlderModuleFunctionsIntact) {
  mb::CfgModule c;
  c.trace_per_node = 10;
  c.plk.push_back({"IF1", {3}});
  install_cfg(c);
  zr_sym_remove("_moGetFirst");
  lookup();
  ASSERT_EQ(f.use_old_mo_funct, 1u);
  build();
  if (HasFatalFailure()) return;
  static int log_get_info, log_read, log_write;
  list->zr_funct.pZrLogGetInfo = &log_get_info;
  list->zr_funct.pZrLogRead = &log_read;
  list->zr_funct.pZrLogWrite = &log_write;

  const uint8_t* data = nullptr;
  uint32_t dlen = 0;
  NC_MOD_PROPS props{};
  NC_CFG_ERR_REC serr{};
  ASSERT_EQ(search_nc_mod(&list->zr_funct, "orv10cfg", NC_MODTYP_CFG, &serr, 2, &data, &dlen, &props), 0u)
      << serr.nr;
  EXPECT_EQ(dlen, len);
  EXPECT_NE(props.mem_type, 255u) << "memory type read with the older set";
  EXPECT_EQ(list->zr_funct.pZrLogRead, &log_read);
}

// Every fault check the configuration readers pass (the module look-up, the reads of
// the configuration module and the deployment table, their allocations), failed in
// turn: the reading reports an error and holds nothing once freed, or rides the fault
// out; a retry reads it all and builds the same NC list. The module store answers a
// failed header read of a module as it answers a module without an NC header, so a
// deployment table whose header read fails during the walk is read as no table: the
// list is then built without its object.
TEST_F(NcConfigToNcList, ConfigurationReadSweptOverEveryFaultCheck) {
  installScenario(false);
  uint32_t plainLen = 0;
  const UDINT outstanding = zr_sm_outstanding();
  const uint32_t checks = zrtest::sweepFaults(
      [&] {
        nc_cfg_free(&info);
        EXPECT_EQ(zr_sm_outstanding(), outstanding) << "what a reading took is freed";
        lookup();
      },
      [&] { return static_cast<int32_t>(read()); },
      [&](const zrtest::FaultRun& r) {
        SCOPED_TRACE(zrtest::describe(r));
        if (r.k == 0) plainLen = len;
        if (r.status != 0) {
          EXPECT_TRUE(r.k != 0 && !r.retry) << "the plain run and every retry succeed";
          return;
        }
        EXPECT_EQ(len, plainLen);
        unsigned lerr = 0;
        MC_NC_LIST* built = nc_list_alloc(&info, kManVersion, &lerr);
        ASSERT_NE(built, nullptr) << lerr;
        const bool tableSkipped = r.k != 0 && !r.retry && (r.point == "module.read" || r.point == "module.offset") &&
                                  info.depl_count == 0;
        EXPECT_EQ(built->module_count, tableSkipped ? 1u : 2u);
        EXPECT_EQ(built->element_count, tableSkipped ? 10u : 19u);
        SM_free(built);
      });
  EXPECT_GE(checks, 4u);
  nc_cfg_free(&info);
  EXPECT_EQ(zr_sm_outstanding(), outstanding);
}

// Every fault check entering the INIT parameters passes, failed in turn: the axis then
// holds its parameters entered whole, or none of them with the object's INIT record not
// marked received; a retry enters them.
TEST_F(NcConfigToNcList, InitParametersSweptOverEveryFaultCheck) {
  installScenario(true);
  if (HasFatalFailure()) return;
  build();
  if (HasFatalFailure()) return;
  uint32_t adr = 0;
  ASSERT_EQ(ncaccess_hw(0, "X1", &adr, list), 0u);
  uint8_t* axis = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(adr));
  const size_t index = static_cast<size_t>(reinterpret_cast<ORV10AXIS_typ*>(axis)->element - list->first_element);
  const uint32_t checks = zrtest::sweepFaults(
      [&] {
        for (auto& fl : ictx.flags) SM_free(fl.copy);
        ictx = NC_INITPAR_CTX{};
        axis[600] = axis[601] = 0;
      },
      [&] {
        enterInitParameters();
        return objs[index].received ? 0 : 1;
      },
      [&](const zrtest::FaultRun& r) {
        SCOPED_TRACE(zrtest::describe(r));
        if (r.status == 0) {
          EXPECT_EQ(axis[600], 0x5A);
          EXPECT_EQ(axis[601], 0xA5);
        } else {
          EXPECT_TRUE(r.k != 0 && !r.retry) << "the plain run and every retry succeed";
          EXPECT_EQ(axis[600] | axis[601], 0) << "nothing of a module that was not entered";
        }
      });
  EXPECT_GE(checks, 2u);
}
