// McFixture: the motion library bound to a booted NC manager over simulated POWERLINK
// drives. It builds the data modules of `n` drives on interface IF1 (axes X1 .. Xn on
// nodes 1 .. n, channel 1, each with its "PLCopen_ModPos" and its INIT parameter module
// "INITXi": movement limits, jolt time, software end positions and lag-error limit that
// the library's global initialisation of an axis accepts), gives every node its drive
// behaviour (addDrive or addLibraryDrive, chosen by drive_kind in boot()), loads Orv10man, runs the
// manager's loader phase 0, lets the test change the NC list before the library binds,
// then phase 1 of the manager and of the library, takes the axes into use as an
// application does, and steps the manager's task class to network phase 90. With
// `network_cycle` each cycle also runs one network cycle of the interface, as the runner
// does once a motion library is loaded (the drives' lists then travel there).
//
// The library is either the loaded module Orv10_MC (`Library::Module`, its records read
// through the NC list's hook argument) or the static core linked into the test
// (`Library::Linked`, whose services the test then calls on the same records), bound in
// the same loader phase.
//
// Each node's drive is the ParID store below (`Drive::Store`, the default) or, where the
// test binary names the loaded device-control library (ORV10HXR_MODULE), that library's
// network drive (`Drive::Library`, set in drive_kind before boot()): the behaviour the
// runner gives its simulated drives, which switches its controller, serves the cyclic
// frames and ends its stops itself.
//
// With `hxr_axis` named before boot() an axis of the manager's own HXR interface "H1"
// (node 1, the drive-control library running on the controller as a device-controller
// axis, cycled in the manager's task class) joins the network axes, after them in the
// deployment; its AX_HwPv is the name's "_HW" variable, which the test declares (the
// plant behind the axis, stepped by `before_cycle`). The library binds it as any axis.
#pragma once
#include <gtest/gtest.h>
#include "kv_image.hpp"
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "modbuild/modbuild.hpp"
#include "nc_platform_reset.hpp"
#include "orv10/nc_list.h"
#include "zr/kvm.h"
#include "zr/rtk.h"
#include "zr/sim/anchor.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/drive_hwinfo.h"
#include "zr/sim/drive_motion.h"
#include "zr/sim/loader.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"
#include "zr/sim/sios.h"
#include "zr/sim/syslog.h"
#include "zr/sim/task.h"
#include "zr/nc.h"
#include "zr/plk.h"
#ifdef ORV10HXR_MODULE
#include "Orv10hxr.h"
#endif

namespace mctest {

namespace mb = zr::modbuild;

class McFixture : public ::testing::Test {
 protected:
  enum class Library { Module, Linked };
  enum class Drive { Store, Library };
  using ListHook = std::function<void(MC_NC_LIST*)>;
  using LinkedEntry = long (*)(long);

  void SetUp() override { reset(); }
  void TearDown() override {
    unbind();
    reset();
  }
  static void reset() { zrtest::resetForNcManager(); }

  // The drive behaviour of a node: the simulated drive's motion behaviour over its ParID
  // store (every ParID written is stored and read back), behind its boot personality
  // (boot loader, operating system 0x5092, boot state 32).
  static void addDrive(USINT bus, USINT node) {
    ASSERT_EQ(zr_plk_add_node(bus, node, FALSE), 0u);
    const ZR_DRIVE_MOTION_CFG motion{5, 5, 5};
    ASSERT_EQ(zr_drive_motion_on(bus, node, &motion), 0u);
    ZR_DRIVE_BOOT_CFG drive{};
    zr_drive_boot_defaults(&drive);
    ASSERT_EQ(zr_drive_boot_on(bus, node, &drive), 0u);
  }

  // The drive-control library's network drive as the behaviour of a node (one channel),
  // behind the same boot personality, identified as the runner identifies its library
  // drives; the library's module is loaded at the first node.
  void addLibraryDrive(USINT bus, USINT node) {
#ifdef ORV10HXR_MODULE
    if (!hxr) {
      ASSERT_EQ(zr_module_load(ORV10HXR_MODULE, "orv10hxr", &hxr), ZR_LD_OK) << zr_loader_error();
    }
    auto add = reinterpret_cast<HxrNetDriveAddFn>(zr_module_symbol(hxr, HXR_NET_DRIVE_ADD));
    ASSERT_NE(add, nullptr);
    ASSERT_EQ(zr_plk_add_node(bus, node, FALSE), 0u);
    HxrNetBehaviour b{};
    ASSERT_EQ(add(bus, 1000, node, 1, nullptr, 0, &b), 0u);
    library_drives[node] = b;
    ASSERT_EQ(zr_drive_set_behaviour(bus, node, reinterpret_cast<const ZR_DRIVE_BEHAVIOUR*>(&b)), 0u);
    ZR_DRIVE_BOOT_CFG drive{};
    zr_drive_boot_defaults(&drive);
    ASSERT_EQ(zr_drive_boot_on(bus, node, &drive), 0u);
    // what the drive's firmware tells of itself, as the runner's library drives do: one
    // power stage and no slot, its product values, order text and motor
    // (with library_eprom the library's own EPROM and drive values answer instead)
    const struct { UINT par; UDINT value; } values[] = {{10280, 0}, {10264, 0x77}, {10272, 1000u + node},
                                                        {10288, 0}, {10304, 0},    {10312, 0},
                                                        {1162, 1},  {1170, 0}};
    if (!library_eprom)
      for (const auto& v : values) zr_drive_hw_value(bus, node, 0, v.par, v.value);
    zr_drive_hw_order(bus, node, 0, "ORV10HXR.SIM");
    zr_drive_hw_motor(bus, node, 0, "SIM00000000001", "ORV-SIM-MOTOR");
#else
    (void)bus;
    (void)node;
    FAIL() << "this test binary does not name the drive-control library (ORV10HXR_MODULE)";
#endif
  }

  // Library drives: plays the hardware behind node `node`'s network drive (what and value
  // as hxr_net_drive_sim takes them; a REAL through its bits).
  void librarySim(USINT node, uint32_t what, uint32_t value) {
#ifdef ORV10HXR_MODULE
    ASSERT_NE(hxr, nullptr);
    auto sim = reinterpret_cast<HxrNetDriveSimFn>(zr_module_symbol(hxr, HXR_NET_DRIVE_SIM));
    ASSERT_NE(sim, nullptr);
    ASSERT_EQ(sim(1, node, what, value), 0u);
#else
    (void)node;
    (void)what;
    (void)value;
    FAIL() << "this test binary does not name the drive-control library (ORV10HXR_MODULE)";
#endif
  }
  void librarySimReal(USINT node, uint32_t what, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    librarySim(node, what, bits);
  }

  // The deployment entry of axis Xi on node i.
  static std::string axisEntry(unsigned i, const std::string& modpos, const std::string& more = "") {
    return "<NcObject Name=\"X" + std::to_string(i) + "\" Type=\"ncAXIS\" InterfaceName=\"IF1\" "
           "InterfaceType=\"Powerlink\" NodeNumber=\"" + std::to_string(i) + "\" Channel=\"1\" PLCopen_ModPos=\"" +
           modpos + "\" InitParameterModule=\"INITX" + std::to_string(i) + "\"" + more + "/>";
  }

  // The INIT parameters of every axis, in drive units (ParIDs in brackets).
  static constexpr float kSpeedLimit = 50000.0f;   // 119, 120
  static constexpr float kAccLimit = 500000.0f;    // 121 to 124
  static constexpr float kJoltTime = 0.02f;        // 125 [s], longer than the NC cycle
  static constexpr int32_t kSwEnd = 8000000;       // 126, -127: inside the 24-bit range
  static constexpr float kLagError = 5000.0f;      // 98
  static void installInitParameters(unsigned i, bool library_drive = false, uint32_t units = 1000) {
    installInitParameters("INITX" + std::to_string(i), library_drive, {}, units);
  }
  static void installInitParameters(const std::string& module, bool library_drive,
                                    const std::vector<mb::InitBlock>& more = {}, uint32_t units = 1000) {
    const auto bytes = [](const void* p, size_t n) {
      const auto* b = static_cast<const uint8_t*>(p);
      return std::vector<uint8_t>(b, b + n);
    };
    const float limits[6] = {kSpeedLimit, kSpeedLimit, kAccLimit, kAccLimit, kAccLimit, kAccLimit};
    const int32_t ends[2] = {kSwEnd, -kSwEnd};
    mb::InitModule im;
    im.version = 0x50;  // the manager's version but for its lowest four bits
    im.revision = 0x92;
    im.blocks.push_back({NC_AX_LIMITS, bytes(limits, sizeof limits)});
    im.blocks.push_back({NC_AX_JOLT_TIME, bytes(&kJoltTime, 4)});
    im.blocks.push_back({NC_AX_SW_END_POS, bytes(ends, sizeof ends)});
    im.blocks.push_back({NC_AX_LAG_ERROR, bytes(&kLagError, 4)});
    if (library_drive) {  // values a drive checks where a store keeps whatever comes
      const float lag_warning = kLagError / 2, stop_acc = kAccLimit;  // 99 and 635
      const float basis_acc[4] = {kAccLimit, kAccLimit, kAccLimit, kAccLimit};  // 163 to 166
      const uint32_t scaling[2] = {units, 1};  // 673, 674: units per motor revolutions
      const uint8_t ramp = 20;  // 1193 and 197: stop with the controller on
      im.blocks.push_back({420, bytes(&lag_warning, 4)});
      im.blocks.push_back({428, bytes(&stop_acc, 4)});
      im.blocks.push_back({NC_AX_BASIS_MOVES + 8, bytes(basis_acc, sizeof basis_acc)});
      im.blocks.push_back({364, bytes(scaling, sizeof scaling)});
      im.blocks.push_back({676, bytes(&ramp, 1)});
      im.blocks.push_back({684, bytes(&ramp, 1)});
    }
    for (const auto& b : more) im.blocks.push_back(b);
    ASSERT_EQ(mb::init_module(module, im).install(), 0u);
  }

  // An INIT parameter module `module` with the axes' INIT parameters installed as the NC
  // manager's own saves are: a module image in module memory (header, section 0 with the
  // NC module type, section 2 with the parameters, check sums), which the manager takes
  // as the template when it saves an axis's INIT parameters under that name.
  static void installInitTemplate(const std::string& module) {
    mb::InitModule im;
    im.version = 0x50;
    im.revision = 0x92;
    const float limits[6] = {kSpeedLimit, kSpeedLimit, kAccLimit, kAccLimit, kAccLimit, kAccLimit};
    std::vector<uint8_t> lim(sizeof limits);
    std::memcpy(lim.data(), limits, sizeof limits);
    im.blocks.push_back({NC_AX_LIMITS, lim});
    zrtest::installKvImage(mb::init_module(module, im), 65);
  }

  // Boots n drives with the library bound; `before_bind` sees the NC list after the
  // manager's phase 0. Linked libraries pass their loader entries.
  void boot(unsigned n, Library lib, const ListHook& before_bind = {}, LinkedEntry init = nullptr,
            LinkedEntry exit = nullptr, const std::string& modpos = "0,1000") {
    mb::CfgModule c;
    c.trace_per_node = 2000;
    c.trace_extra = 100;
    c.set(6, 1);
    c.set(12, 1);
    c.set(13, 1);
    if (n > 0 || hxr_axis.empty()) c.plk.push_back({"IF1", {}, 0, plk_ext_coupling});
    if (!hxr_axis.empty()) c.hxr.push_back({"H1", {}, 0, 0, 0, 64});
    ASSERT_EQ(mb::config_module(c, 0x50, 0x92).install(), 0u);
    std::string objects;
    for (unsigned i = 1; i <= n; ++i) objects += axisEntry(i, modpos, axis_attributes);
    if (!hxr_axis.empty())
      objects += "<NcObject Name=\"" + hxr_axis + "\" Type=\"ncAXIS\" InterfaceName=\"H1\" InterfaceType=\"HXR\" "
                 "NodeNumber=\"1\" PLCopen_ModPos=\"" + modpos + "\" InitParameterModule=\"INIT" + hxr_axis + "\"" +
                 hxr_attributes + "/>";
    ASSERT_EQ(mb::xml_module("ORV10MAP", 28, 128, "<NcDeployment>" + objects + "</NcDeployment>").install(), 0u);
    for (unsigned i = 1; i <= n; ++i) {
      installInitParameters("INITX" + std::to_string(i), drive_kind == Drive::Library, axis_init_blocks,
                            library_units);
      if (HasFatalFailure()) return;
    }
    if (!hxr_axis.empty()) {
      installInitParameters("INIT" + hxr_axis, true, hxr_init_blocks);
      if (HasFatalFailure()) return;
    }
    ZR_PLK_IF_CFG ifc{"IF1", 1, plk_cycle_us, 2, 1, 0};
    if (n > 0 || hxr_axis.empty()) {
      ASSERT_EQ(zr_plk_add_interface(&ifc), 0u);
    }
    for (unsigned i = 1; i <= n; ++i) {
      if (drive_kind == Drive::Library)
        addLibraryDrive(1, static_cast<USINT>(i));
      else
        addDrive(1, static_cast<USINT>(i));
      if (HasFatalFailure()) return;
    }
    const UDINT zero = 0;
    zr_plk_set_action(0, PL_ACT_BOOT_STATE, 0, &zero, 4);  // module data read acyclically
    ASSERT_EQ(zr_module_load(ORV10MAN_MODULE, "orv10man", &man), ZR_LD_OK) << zr_loader_error();
    if (lib == Library::Module) {
      network_cycle = true;  // the manager sees the library: the lists travel in the network cycle
      ASSERT_EQ(zr_module_load(ORV10_MC_MODULE, "orv10_mc", &mc), ZR_LD_OK) << zr_loader_error();
      mc_init = zr_module_entries_of(mc)->init;
      mc_exit = zr_module_entries_of(mc)->exit;
    } else {
      mc_init = init;
      mc_exit = exit;
    }
    zr_module_entries_of(man)->init(0);
    nc = list();
    ASSERT_NE(nc, nullptr) << logText();
    ASSERT_EQ(nc->startup_err, 0u) << logText();
    if (before_bind) before_bind(nc);
    zr_module_entries_of(man)->init(1);
    if (!hxr_axis.empty()) {  // the drive-control library binds to the manager's HXR records
#ifdef ORV10HXR_MODULE
      if (!hxr) {
        ASSERT_EQ(zr_module_load(ORV10HXR_MODULE, "orv10hxr", &hxr), ZR_LD_OK) << zr_loader_error();
      }
      zr_module_entries_of(hxr)->init(1);
#else
      FAIL() << "this test binary does not name the drive-control library (ORV10HXR_MODULE)";
#endif
    }
    ASSERT_EQ(mc_init(1), 0);
    bound = true;
    for (unsigned i = 1; i <= n; ++i) {  // the application takes its axes into use
      UDINT adr = 0;
      ASSERT_EQ(ncaccess(0, ("X" + std::to_string(i)).c_str(), &adr), 0u);
    }
    if (!hxr_axis.empty()) {
      UDINT adr = 0;
      ASSERT_EQ(ncaccess(0, hxr_axis.c_str(), &adr), 0u);
      for (NC_MOD* m = nc->first_module; m; m = m->next)
        if (m->kind == NC_MOD_KIND_BASE + 129u) hxr_ax = static_cast<ORV10AXIS_typ*>(m->first_ele[0].data);
      ASSERT_NE(hxr_ax, nullptr);
    }
    if (!to_phase90) return;
    for (int i = 0; i < 30000 && !atPhase90(); ++i) cycle();
    ASSERT_TRUE(atPhase90()) << "cycle state " << int(nc->cycle_state) << ", phase "
                             << int(nc->first_module->net_phase) << ": " << logText();
    for (int i = 0; i < 5; ++i) cycle();
    for (unsigned i = 1; i <= n; ++i) zr_drive_log_clear(1, static_cast<USINT>(i));
  }

  // One cycle of each of `cycdata_classes` and of the manager's task class, then one
  // network cycle of the interface.
  // Axis 1 after the boot with the library linked, ready for a move: its initialisation
  // through to the upkeep (`initState` 18), switched on by `power` (the library's
  // MC_Power) and homed by its drive (status bit 9).
  template <class Obj, class Power>
  void readyAxis1(ORV10AXIS_typ* x1, const Obj* o, void (*power)(Power*)) {
    zr_drive_set_status_bit(1, 1, 0, 19, TRUE);
    for (int i = 0; i < 30000 && o->initState != 18; ++i) cycle();
    ASSERT_EQ(o->initState, 18u) << logText();
    Power p{};
    p.Axis = x1;
    p.Enable = 1;
    for (int i = 0; i < 3000 && !p.Status && !p.Error; ++i) {
      power(&p);
      cycle();
    }
    ASSERT_TRUE(p.Status) << p.ErrorID << ": " << logText();
    zr_drive_set_status_bit(1, 1, 0, 9, TRUE);
    for (int i = 0; i < 100 && reinterpret_cast<uint8_t*>(x1)[NC_AX_HOMING_OK] != 1; ++i) cycle();
    ASSERT_EQ(reinterpret_cast<uint8_t*>(x1)[NC_AX_HOMING_OK], 1u);
  }
  void cycle() {
    if (before_cycle) before_cycle();
    for (USINT k : cycdata_classes) zr_taskclass_step(k);
    zr_taskclass_step(nc->cyc_task_class);
    if (network_cycle) zr_sios_network_cycle(1);
  }
  bool atPhase90() const {
    if (nc->cycle_state != 100) return false;
    for (NC_MOD* m = nc->first_module; m; m = m->next)
      if (m->net_phase != 90) return false;
    return true;
  }
  // The library's exit, then the manager's; the loader's own unload follows in reset.
  void unbind() {
    if (bound && mc_exit) mc_exit(1);
    bound = false;
    if (mc) zr_module_unload("orv10_mc");
    mc = nullptr;
    if (man) zr_module_unload("orv10man");
    man = nullptr;
    if (hxr) zr_module_unload("orv10hxr");
    hxr = nullptr;
  }

  // Axis Xi's structure and element (i from 1).
  ORV10AXIS_typ* axis(unsigned i) const {
    NC_MOD* m = nc->first_module;
    for (unsigned k = 1; k < i && m; ++k) m = m->next;
    return m ? static_cast<ORV10AXIS_typ*>(m->first_ele[0].data) : nullptr;
  }
  // The library's own list: the argument of its cycle hook.
  void* mcListWord() const { return nc ? nc->cycle_hook_arg : nullptr; }

  static nc_list_ele* element() {
    return reinterpret_cast<nc_list_ele*>(static_cast<uintptr_t>(zr_anchor_first_element()));
  }
  static MC_NC_LIST* list() { return element() ? static_cast<MC_NC_LIST*>(element()->nc_list) : nullptr; }
  static std::vector<zr_syslog_entry> log() {
    std::vector<zr_syslog_entry> v;
    for (uint32_t i = 0; i < zr_syslog_count(); ++i) {
      zr_syslog_entry e;
      zr_syslog_get(i, &e);
      v.push_back(e);
    }
    return v;
  }
  static std::string logText() {
    std::string s;
    for (auto& e : log()) s += std::to_string(e.number) + " " + e.text + " | ";
    return s;
  }
  // The requests that reached node `node` since the log was last cleared.
  static std::vector<ZR_DRIVE_LOG> requests(USINT node) {
    std::vector<ZR_DRIVE_LOG> v;
    for (UDINT i = 0; i < zr_drive_log_count(1, node); ++i) {
      ZR_DRIVE_LOG g{};
      if (zr_drive_log_get(1, node, i, &g)) v.push_back(g);
    }
    return v;
  }

  MC_NC_LIST* nc = nullptr;
  zr_module* man = nullptr;
  zr_module* mc = nullptr;
  zr_module* hxr = nullptr;  // the drive-control library, with Drive::Library
  zr_module_phase_fn mc_init = nullptr;
  zr_module_phase_fn mc_exit = nullptr;
  bool bound = false;
  // Steps to network phase 90 in boot(); each cycle runs the interface's network cycle
  // too (on with the loaded module, as the runner does).
  bool to_phase90 = true;
  bool network_cycle = false;
  Drive drive_kind = Drive::Store;  // set before boot()
  // More attributes of every axis's deployment entry (` Name="value"`), set before boot().
  std::string axis_attributes;
  // Task classes stepped in each cycle before the manager's (a PLCopen cyclic-data class).
  std::vector<USINT> cycdata_classes;
  // Library drives: the boot personality gives only the order text and the motor, the
  // hardware information's EPROM reads (10240 to 10312, 1162, 1170) reach the library.
  bool library_eprom = false;
  // The interface's network coupling carries extended data (time-stamped broadcast
  // entries); set before boot().
  uint8_t plk_ext_coupling = 0;
  // The interface's cycle [us]; set before boot().
  UDINT plk_cycle_us = 1000;
  // An axis of the HXR interface H1 beside the network axes (its name; none when empty),
  // and more attributes of its deployment entry; set before boot().
  std::string hxr_axis;
  std::string hxr_attributes;
  std::vector<mb::InitBlock> hxr_init_blocks;  // more blocks of its INIT parameter module
  ORV10AXIS_typ* hxr_ax = nullptr;  // its axis structure, after boot()
  // Called at the start of each cycle (the I/O of a plant before the controller's cycle).
  std::function<void()> before_cycle;
  // More blocks of every network axis's INIT parameter module; set before boot().
  std::vector<mb::InitBlock> axis_init_blocks;
  // Library drives: units per motor revolution (673), set before boot().
  uint32_t library_units = 1000;
#ifdef ORV10HXR_MODULE
  // Library drives: each node's behaviour as the library gave it (a test may stand a
  // behaviour of its own in front of it).
  HxrNetBehaviour library_drives[256] = {};
#endif
};

}  // namespace mctest
