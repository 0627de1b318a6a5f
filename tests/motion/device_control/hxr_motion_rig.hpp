// Test helper: a simulated POWERLINK node (IF1, node 1) whose behaviour is the loaded
// library, under the loaded NC manager at 1 ms, booted to phase 90; its ParIDs read and
// written directly at the node's dispatcher (answered at once), and a movement's
// parameters put into the manager's axis structure.
#pragma once
#include <cmath>
#include <cstring>
#include <vector>
#include "hxr_net_drive_rig.hpp"
#include "nc_boot_fixture.hpp"
#include "Orv10hxr.h"
#include "zr/plk.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/plk.h"
#include "zr/sim/task.h"



class HxrMotionRig : public HxrNetDriveRig {
 public:
  void SetUp() override {
    HxrNetDriveRig::SetUp();
    boot_net_drives(1, class_us(), l);
    if (HasFatalFailure()) return;
    m = l->first_module;
    for (int i = 0; i < 30000 && m->net_phase != 90; ++i) step();
    ASSERT_EQ(m->net_phase, 90u) << logText();
  }
  // The manager's task class cycle (the drive's cycle is 1 ms).
  virtual uint32_t class_us() const { return 1000; }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) zr_taskclass_step(l->cyc_task_class);
  }
  static std::vector<uint8_t> acyc(uint16_t par_id, bool write, const void* data = nullptr, size_t n = 0) {
    std::vector<uint8_t> f = {7, static_cast<uint8_t>(write ? 1 : 0), static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    if (n) f.insert(f.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    std::vector<uint8_t> a(260);
    UDINT got = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, 1, f.data(), static_cast<UDINT>(f.size()), a.data(), 260, &got));
    a.resize(got);
    return a;
  }
  template <class T> static void write(uint16_t par_id, T v) {
    const auto a = acyc(par_id, true, &v, sizeof v);
    ASSERT_GE(a.size(), 4u);
    EXPECT_EQ(a[2] | a[3] << 8, par_id) << "written " << par_id;
  }
  template <class T> static T read(uint16_t par_id) {
    const auto a = acyc(par_id, false);
    T v{};
    if (a.size() >= 4 + sizeof v) std::memcpy(&v, a.data() + 4, sizeof v);
    return v;
  }
  using Action = unsigned short (*)(NC_OBJ_ELE*, unsigned short, unsigned short);
  Action action() const { return reinterpret_cast<Action>(m->first_ele[0].action_table->ncaction_hw); }
  uint8_t* ax_struct() const { return static_cast<uint8_t*>(m->first_ele[0].data); }
  // Limits, jolt time 0.010 s, no SW ends, lag error limit; the controller on.
  void prepare() {
    for (uint16_t id : {119, 120}) write<float>(id, 20000.0f);
    for (uint16_t id : {121, 122, 123, 124}) write<float>(id, 200000.0f);
    write<float>(125, 0.010f);
    write<uint8_t>(128, 1);
    write<float>(98, 1000.0f);
    ASSERT_EQ(action()(&m->first_ele[0], 105, 258), 0u);
    for (int i = 0; i < 200 && !ax_struct()[442]; ++i) step();
    ASSERT_EQ(ax_struct()[442], 1u) << "controller on";
  }
  // An absolute move's target, speeds and accelerations in the manager's axis.
  void move_pars(int32_t target, float v, float acc) {
    std::memcpy(ax_struct() + 756, &target, 4);
    for (unsigned k = 0; k < 2; ++k) std::memcpy(ax_struct() + 760 + 4 * k, &v, 4);
    for (unsigned k = 2; k < 6; ++k) std::memcpy(ax_struct() + 760 + 4 * k, &acc, 4);
  }
  MC_NC_LIST* l = nullptr;
  NC_MOD* m = nullptr;
};

