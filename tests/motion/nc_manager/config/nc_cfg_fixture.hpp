// Shared fixture of the configuration tests: a booted platform, the module functions
// found by name, helpers that install modules and read the configuration.
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "nc_config.h"
#include "modbuild/modbuild.hpp"
#include "zr/sim/module.h"
#include "zr/sim/reset.h"
#include "zr/sim/syslog.h"

namespace mb = zr::modbuild;

// A test installs modules through install_cfg and install_depl, calls read and then checks info,
// err and the logger entries. The platform is reset before each test, and the summary is freed
// after it. A test that resets the platform halfway has to call lookup again and install its
// modules anew.
class NcCfgFixture : public ::testing::Test {
 protected:
  static constexpr uint16_t kManVersion = 0x5092;
  void SetUp() override {
    zr_platform_reset();
    lookup();
    man.version = kManVersion;
  }
  void TearDown() override { nc_cfg_free(&info); }
  // Frees the summary before clearing it, since the memset would otherwise lose the pointers that
  // nc_cfg_free needs.
  void lookup() {
    nc_cfg_free(&info);
    std::memset(&f, 0, sizeof f);
    ASSERT_EQ(nc_zr_funct_find_module_functions(&f), 0u);
    std::memset(&info, 0, sizeof info);
    info.zr_funct = &f;
  }
  // The trace values feed expected numbers: 10 entries per node give 20 for two nodes.
  static mb::CfgModule plk_cfg(std::vector<uint16_t> nodes, const char* name = "IF1") {
    mb::CfgModule c;
    c.trace_per_node = 10;
    c.trace_extra = 100;
    c.set(6, 1);
    c.plk.push_back({name, std::move(nodes)});
    return c;
  }
  void install_cfg(const mb::CfgModule& c, uint16_t version = kManVersion) {
    ASSERT_EQ(mb::config_module(c, version >> 8, version & 0xFF).install(), 0u);
  }
  void install_depl(const std::string& objects, const char* name = "ORV10MAP", uint8_t sub = 128) {
    ASSERT_EQ(mb::xml_module(name, 28, sub, "<NcDeployment>" + objects + "</NcDeployment>").install(), 0u);
  }
  // Only the function table and sim_target survive the clearing, so a test may set sim_target
  // beforehand.
  uint32_t read() {
    nc_cfg_free(&info);
    const NC_ZR_FUNCT* keep = info.zr_funct;
    uint8_t sim = info.sim_target;
    std::memset(&info, 0, sizeof info);
    info.zr_funct = keep;
    info.sim_target = sim;
    err = NC_CFG_ERR_REC{};
    return read_nc_cfg(&man, &copy, &err, &info, &len);
  }
  static std::vector<zr_syslog_entry> log() {
    std::vector<zr_syslog_entry> v;
    for (uint32_t i = 0; i < zr_syslog_count(); ++i) { zr_syslog_entry e; zr_syslog_get(i, &e); v.push_back(e); }
    return v;
  }
  // Compares whole texts and takes the first match; without a match info_out stays untouched.
  static bool logged(const std::string& text, uint32_t* info_out = nullptr) {
    for (auto& e : log())
      if (text == e.text) { if (info_out) *info_out = e.info; return true; }
    return false;
  }
  static std::string log_text() {
    std::string s;
    for (auto& e : log()) { s += e.text; s += " | "; }
    return s;
  }
  // Builds the string from pointer and length, so no terminating NUL is needed.
  static std::string ref(const NC_TEXT_REF& r) { return r.len ? std::string(r.ptr, r.len) : std::string(); }

  NC_ZR_FUNCT f{};
  NC_MOD_PROPS man{};
  NC_CFG_INFO info{};
  NC_CFG_ERR_REC err{};
  uint8_t* copy = nullptr;
  uint32_t len = 0;
};
