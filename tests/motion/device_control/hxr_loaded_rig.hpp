// Test helper: the loaded library under the loaded NC manager over one HXR interface
// ("H1", 64 bytes per node): the basis configuration with the given NC objects installed,
// the manager and the library loaded and booted. The fixture keeps its own cycle and its
// way to phase 90; this is only the loading they all share.
#pragma once
#include <string>
#include "nc_boot_fixture.hpp"
#include "Orv10hxr.h"

class HxrLoadedRig : public NcBootFixture {
 protected:
  // An axis on interface H1 at the given node.
  static std::string hxr_axis(const char* name, unsigned node) {
    return "<NcObject Name=\"" + std::string(name) + "\" Type=\"ncAXIS\" InterfaceName=\"H1\" InterfaceType=\"HXR\" "
           "NodeNumber=\"" + std::to_string(node) + "\"/>";
  }
  // Installs the objects, loads manager and library and boots; out is the manager's list.
  void boot_hxr(const std::string& objects, MC_NC_LIST*& out) {
    mb::CfgModule c = basisConfig(200);
    c.hxr.push_back({"H1", {}, 0, 0, 0, 64});
    installConfig(c, objects);
    if (HasFatalFailure()) return;
    load();
    if (HasFatalFailure()) return;
    ASSERT_EQ(zr_module_load(ORV10HXR_MODULE, "orv10hxr", nullptr), ZR_LD_OK) << zr_loader_error();
    zr_loader_boot();
    out = list();
    ASSERT_NE(out, nullptr) << logText();
  }
};
