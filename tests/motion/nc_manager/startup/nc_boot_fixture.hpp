// A booted platform with the NC manager's module loaded from its shared object and the
// scenario's data modules: orv10cfg with the POWERLINK interface IF1, the deployment
// table ORV10MAP with the axes X1 and X2 on nodes 1 and 2, and the motion library's
// stand-in orv10_mc (loaded before the manager, its hooks entered in the second phase). Tests run the loader's phases one at a time or boot at once.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "modbuild/modbuild.hpp"
#include "nc_platform_reset.hpp"
#include "orv10/nc_list.h"
#include "zr/nc.h"
#include "zr/sim/anchor.h"
#include "zr/sim/drive.h"
#include "zr/sim/loader.h"
#include "zr/sim/module.h"
#include "zr/sim/reset.h"
#include "zr/sim/symbols.h"
#include "zr/sim/syslog.h"
#include "zr/sim/task.h"
#include "zr/task.h"

namespace mb = zr::modbuild;

class NcBootFixture : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // The platform's reset keeps critical sections; the manager's of an earlier boot go
  // with the rest of its kernel objects here.
  static void reset() { zrtest::resetForNcManager(); }

  // The operating system without dynamic cyclic programs: the manager installs kernel
  // tasks.
  static void withoutCyclicPrograms() {
    for (const char* n : {"_cypCreateDynamicProg", "_cypCreateDynamicProgEx", "_cypDeleteDynamicProg"}) zr_sym_remove(n);
  }
  static std::string axis(const char* name, unsigned node, const std::string& extra = "") {
    return "<NcObject Name=\"" + std::string(name) + "\" Type=\"ncAXIS\" InterfaceName=\"IF1\" "
           "InterfaceType=\"Powerlink\" NodeNumber=\"" + std::to_string(node) + "\" Channel=\"1\" " + extra + "/>";
  }
  // The configuration and deployment modules; `objects` replaces the two axes.
  void installModules(const std::string& objects = axis("X1", 1) + axis("X2", 2), uint8_t safety = 0) {
    mb::CfgModule c;
    c.trace_per_node = 10;
    c.trace_extra = 100;
    c.set(6, 1);
    c.set(10, safety);
    for (const auto& [at, value] : cfg_bytes) c.set(at, value);
    c.plk.push_back({"IF1", {}});
    ASSERT_EQ(mb::config_module(c, 0x50, 0x92).install(), 0u);
    ASSERT_EQ(mb::xml_module("ORV10MAP", 28, 128, "<NcDeployment>" + objects + "</NcDeployment>").install(), 0u);
    ASSERT_EQ(zr_module_load(FAKE_MC_MODULE, "orv10_mc", nullptr), ZR_LD_OK) << zr_loader_error();
  }
  // orv10cfg with the basis and the automatic network initialisation on, the manager in
  // task class 1 and `per_node` trace entries per node; the caller adds the interfaces.
  static mb::CfgModule basisConfig(uint16_t per_node) {
    mb::CfgModule c;
    c.trace_per_node = per_node;
    c.trace_extra = 100;
    c.set(6, 1);
    c.set(12, 1);
    c.set(13, 1);
    return c;
  }
  // The configuration and a deployment table of these objects.
  static void installConfig(const mb::CfgModule& c, const std::string& objects) {
    ASSERT_EQ(mb::config_module(c, 0x50, 0x92).install(), 0u);
    ASSERT_EQ(mb::xml_module("ORV10MAP", 28, 128, "<NcDeployment>" + objects + "</NcDeployment>").install(), 0u);
  }
  // The manager loaded and booted without a start-up error; its list in `out`.
  void bootLoaded(MC_NC_LIST*& out) {
    load();
    if (HasFatalFailure()) return;
    zr_loader_boot();
    out = list();
    ASSERT_NE(out, nullptr) << logText();
    ASSERT_EQ(out->startup_err, 0u) << logText();
  }
  // One cycle of the task class; the acyclic requests that the nodes of bus 1 named in
  // requests received meanwhile are appended to theirs.
  static void stepCollecting(UINT task_class, std::map<USINT, std::vector<ZR_DRIVE_LOG>>& requests) {
    zr_taskclass_step(task_class);
    for (auto& [n, got] : requests) {
      for (UDINT i = 0; i < zr_drive_log_count(1, n); ++i) {
        ZR_DRIVE_LOG g{};
        if (zr_drive_log_get(1, n, i, &g) && g.transport == ZR_DRIVE_ACYCLIC) got.push_back(g);
      }
      zr_drive_log_clear(1, n);
    }
  }
  // The motion library's counters (fake_mc_module.c).
  static uint32_t* mcCounter(const char* name) {
    return static_cast<uint32_t*>(zr_module_symbol(zr_module_find("orv10_mc"), name));
  }
  // The scenario booted at once: its modules, the manager loaded, every loader phase run.
  void bootScenario() {
    installModules();
    if (HasFatalFailure()) return;
    load();
    if (HasFatalFailure()) return;
    zr_loader_boot();
    ASSERT_NE(list(), nullptr) << logText();
  }
  void load() { ASSERT_EQ(zr_module_load(ORV10MAN_MODULE, "orv10man", &module), ZR_LD_OK) << zr_loader_error(); }
  long phase(long p) { return zr_module_entries_of(module)->init(p); }

  // The anchor's element of type 128 (also after the exit, when its type is 0): the last
  // element that the manager chained in.
  static nc_list_ele* element() {
    auto* e = reinterpret_cast<nc_list_ele*>(static_cast<uintptr_t>(zr_anchor_first_element()));
    return e;
  }
  // The axis channel of the module's first axis that the deployment names.
  static unsigned namedChannel(const NC_MOD* m) {
    unsigned ch = 0;
    for (unsigned k = 0; k < 3; ++k)
      if (m->first_ele[k].depl) ch = k;
    return ch;
  }
  static MC_NC_LIST* list() { return element() ? static_cast<MC_NC_LIST*>(element()->nc_list) : nullptr; }

  static std::vector<zr_syslog_entry> log() {
    std::vector<zr_syslog_entry> v;
    for (uint32_t i = 0; i < zr_syslog_count(); ++i) { zr_syslog_entry e; zr_syslog_get(i, &e); v.push_back(e); }
    return v;
  }
  static const zr_syslog_entry* logged(const std::string& text) {
    static zr_syslog_entry found;
    for (auto& e : log())
      if (text == e.text) { found = e; return &found; }
    return nullptr;
  }
  static std::string logText() {
    std::string s;
    for (auto& e : log()) s += std::to_string(e.number) + " " + e.text + " | ";
    return s;
  }
  zr_module* module = nullptr;
  std::vector<std::pair<unsigned, uint8_t>> cfg_bytes;  // further bytes of the configuration
};

// The scenario booted in SetUp; its list in l.
class NcBootedFixture : public NcBootFixture {
 protected:
  void SetUp() override {
    NcBootFixture::SetUp();
    bootScenario();
    if (HasFatalFailure()) return;
    l = list();
  }
  MC_NC_LIST* l = nullptr;
};
