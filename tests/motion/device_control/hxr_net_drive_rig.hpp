// Test helper: simulated POWERLINK drives (IF1, nodes 1..n, axes X1..Xn) whose behaviour
// is the loaded library with the boot personality in front of it, under the loaded NC
// manager: the task class configured, the nodes added and the manager booted. The fixture
// keeps its own cycle and its way to phase 90; this is only the loading they all share.
#pragma once
#include <string>
#include <vector>
#include "nc_boot_fixture.hpp"
#include "Orv10hxr.h"
#include "zr/plk.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/plk.h"
#include "zr/sim/task.h"

class HxrNetDriveRig : public NcBootFixture {
 protected:
  // Rows of a node's own ParIDs handed to the library's behaviour (none by default).
  virtual std::vector<HxrNetRow> own_rows(USINT /*node*/) { return {}; }
  // Boots `nodes` drives with the manager's task class at class_us; out is the manager's list.
  void boot_net_drives(USINT nodes, uint32_t class_us, MC_NC_LIST*& out) {
    ASSERT_EQ(zr_taskclass_configure(1, class_us, 0), 0u);
    mb::CfgModule c = basisConfig(2000);
    c.plk.push_back({"IF1", {}});
    std::string objects;
    for (USINT n = 1; n <= nodes; ++n) objects += axis(("X" + std::to_string(n)).c_str(), n);
    installConfig(c, objects);
    if (HasFatalFailure()) return;
    ZR_PLK_IF_CFG ifc{"IF1", 1, 1000, 2, 1, 0};
    ASSERT_EQ(zr_plk_add_interface(&ifc), 0u);
    ASSERT_EQ(zr_module_load(ORV10HXR_MODULE, "orv10hxr", nullptr), ZR_LD_OK) << zr_loader_error();
    auto add = reinterpret_cast<HxrNetDriveAddFn>(zr_module_symbol(zr_module_find("orv10hxr"), HXR_NET_DRIVE_ADD));
    ASSERT_NE(add, nullptr);
    ZR_DRIVE_BOOT_CFG drive{};
    zr_drive_boot_defaults(&drive);
    for (USINT n = 1; n <= nodes; ++n) {
      ASSERT_EQ(zr_plk_add_node(1, n, FALSE), 0u);
      HxrNetBehaviour b{};
      const std::vector<HxrNetRow> own = own_rows(n);
      ASSERT_EQ(add(1, 1000, n, 1, own.empty() ? nullptr : own.data(), static_cast<uint32_t>(own.size()), &b), 0u);
      ASSERT_EQ(zr_drive_set_behaviour(1, n, reinterpret_cast<const ZR_DRIVE_BEHAVIOUR*>(&b)), 0u);
      ASSERT_EQ(zr_drive_boot_on(1, n, &drive), 0u);  // the boot personality in front
    }
    const UDINT zero = 0;
    zr_plk_set_action(0, PL_ACT_BOOT_STATE, 0, &zero, 4);
    bootLoaded(out);
  }
};
