// A movement commanded through the loaded NC manager on a simulated POWERLINK node
// whose behaviour is the loaded library (a fully simulated axis, 1 ms): the manager's
// controller command switches it on, its absolute move runs in the drive's set-value
// generator cycle by cycle within the speed and acceleration it sent, through the jerk
// filter, ends exactly on the target with the in-position state, and the position comes
// back through the frame into the manager's axis structure.
#include <cmath>
#include <cstring>
#include "nc_boot_fixture.hpp"
#include "Orv10hxr.h"
#include "zr/plk.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/plk.h"
#include "zr/sim/task.h"

namespace {

constexpr float kT = 0.001f;

class HxrMotionScenario : public NcBootFixture {
 protected:
  void SetUp() override {
    NcBootFixture::SetUp();
    ASSERT_EQ(zr_taskclass_configure(1, 1000, 0), 0u);
    mb::CfgModule c = basisConfig(2000);
    c.plk.push_back({"IF1", {}});
    installConfig(c, axis("X1", 1));
    if (HasFatalFailure()) return;
    ZR_PLK_IF_CFG ifc{"IF1", 1, 1000, 2, 1, 0};
    ASSERT_EQ(zr_plk_add_interface(&ifc), 0u);
    ASSERT_EQ(zr_module_load(ORV10HXR_MODULE, "orv10hxr", nullptr), ZR_LD_OK) << zr_loader_error();
    auto add = reinterpret_cast<HxrNetDriveAddFn>(zr_module_symbol(zr_module_find("orv10hxr"), HXR_NET_DRIVE_ADD));
    ASSERT_NE(add, nullptr);
    ZR_DRIVE_BOOT_CFG drive{};
    zr_drive_boot_defaults(&drive);
    ASSERT_EQ(zr_plk_add_node(1, 1, FALSE), 0u);
    HxrNetBehaviour b{};
    ASSERT_EQ(add(1, 1000, 1, 1, nullptr, 0, &b), 0u);
    ASSERT_EQ(zr_drive_set_behaviour(1, 1, reinterpret_cast<const ZR_DRIVE_BEHAVIOUR*>(&b)), 0u);
    ASSERT_EQ(zr_drive_boot_on(1, 1, &drive), 0u);
    const UDINT zero = 0;
    zr_plk_set_action(0, PL_ACT_BOOT_STATE, 0, &zero, 4);
    bootLoaded(l);
    if (HasFatalFailure()) return;
    m = l->first_module;
    for (int i = 0; i < 30000 && m->net_phase != 90; ++i) step();
    ASSERT_EQ(m->net_phase, 90u) << logText();
  }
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
  MC_NC_LIST* l = nullptr;
  NC_MOD* m = nullptr;
};

TEST_F(HxrMotionScenario, AbsoluteMoveThroughTheManagerEndsExactlyOnTheTarget) {
  NC_OBJ_ELE* e = &m->first_ele[0];
  using Action = unsigned short (*)(NC_OBJ_ELE*, unsigned short, unsigned short);
  const auto action = reinterpret_cast<Action>(e->action_table->ncaction_hw);
  uint8_t* ax = static_cast<uint8_t*>(e->data);
  for (uint16_t id : {119, 120}) write<float>(id, 20000.0f);
  for (uint16_t id : {121, 122, 123, 124}) write<float>(id, 200000.0f);
  write<float>(125, 0.010f);
  write<uint8_t>(128, 1);
  write<float>(98, 1000.0f);
  ASSERT_EQ(action(e, 105, 258), 0u);
  for (int i = 0; i < 200 && !ax[442]; ++i) step();
  ASSERT_EQ(ax[442], 1u) << "controller on";
  const int32_t target = 100000;
  std::memcpy(ax + 756, &target, 4);
  const float v = 10000.0f, acc = 100000.0f;
  for (unsigned k = 0; k < 2; ++k) std::memcpy(ax + 760 + 4 * k, &v, 4);
  for (unsigned k = 2; k < 6; ++k) std::memcpy(ax + 760 + 4 * k, &acc, 4);
  ASSERT_EQ(action(e, 132, 772), 0u);
  float v_prev = 0.0f;
  int settled = -1, ended = -1, k = 0, started = -1;
  for (; k < 30000 && ended < 0; ++k) {
    step();
    const float pv = read<float>(1187);
    if (pv != 0.0f && started < 0) started = k;
    if (started < 0) continue;
    EXPECT_LE(pv, v * kT * 1.000001f) << k;
    EXPECT_LE(pv - v_prev, acc * kT * kT * 1.0001f) << k;
    EXPECT_GE(pv - v_prev, -acc * kT * kT * 1.01f * 1.0001f) << k;
    v_prev = pv;
    if (std::fabs(pv) >= 0.1f * kT) settled = k;
    if (read<int32_t>(428) == target && read<float>(1049) == 0.0f && k > settled) ended = k;
  }
  ASSERT_GE(started, 0) << "the drive's profile moved" << logText();
  EXPECT_EQ(read<int32_t>(159), target) << "115's target";
  EXPECT_EQ(read<uint8_t>(419), 0u) << "115's mode";
  EXPECT_EQ(read<float>(161), v) << "the basis movement's parameters sent";
  EXPECT_EQ(read<float>(166), acc);
  ASSERT_GE(ended, 0);
  EXPECT_EQ(ended - settled, 11) << "the jerk filter of 0.010 s at 1 ms has 11 taps";
  EXPECT_GT(ended - started, 10000) << "100000 units at 10000 units/s";
  for (int i = 0; i < 100 && read<uint32_t>(467) != 1024u; ++i) step();
  EXPECT_EQ(read<uint32_t>(467), 1024u);
  EXPECT_EQ(read<uint32_t>(468), 0u);
  const uint32_t st = read<uint32_t>(179);
  EXPECT_EQ(st & 0x800u, 0u);
  EXPECT_EQ(st & 0x400u, 0x400u);
  int32_t shown = 0;
  for (int i = 0; i < 100 && shown != target; ++i) {
    step();
    std::memcpy(&shown, ax + 1104, 4);
  }
  EXPECT_EQ(shown, target) << "the manager's axis shows the position";
}

}  // namespace
