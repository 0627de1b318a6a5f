// The simulated network drive's digital outputs evaluating their bound sources: node 1 of
// IF1 under the loaded NC manager (hxr_net_drive_rig.hpp); output 3 of module 2 bound to a
// ParID of the library's table and then to a variables block's value, per cycle.
#include "hxr_net_drive_rig.hpp"

namespace {

class HxrNetDio : public HxrNetDriveRig {
 protected:
  void SetUp() override {
    HxrNetDriveRig::SetUp();
    boot_net_drives(1, 1000, l);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 30000 && l->first_module->net_phase != 90; ++i) step();
    ASSERT_EQ(l->first_module->net_phase, 90u) << logText();
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) zr_taskclass_step(l->cyc_task_class);
  }
  static std::vector<uint8_t> acyc(uint16_t par_id, bool write, const std::vector<uint8_t>& data = {}) {
    std::vector<uint8_t> f = {7, static_cast<uint8_t>(write ? 1 : 0), static_cast<uint8_t>(par_id),
                              static_cast<uint8_t>(par_id >> 8)};
    f.insert(f.end(), data.begin(), data.end());
    std::vector<uint8_t> a(260);
    UDINT n = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, 1, f.data(), static_cast<UDINT>(f.size()), a.data(), 260, &n));
    a.resize(n);
    return a;
  }
  static void write16(uint16_t par_id, uint16_t v) {
    EXPECT_EQ(acyc(par_id, true, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}).at(2), par_id & 0xFF);
  }
  static void write32(uint16_t par_id, uint32_t v) {
    EXPECT_EQ(acyc(par_id, true,
                   {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)})
                  .at(2),
              par_id & 0xFF);
  }
  // Module 2's output word after each of `n` cycles.
  std::vector<uint16_t> outputs(int n) {
    std::vector<uint16_t> v;
    for (int i = 0; i < n; ++i) {
      step();
      const auto a = acyc(5642, false);
      v.push_back(a.size() >= 6 ? static_cast<uint16_t>(a[4] | a[5] << 8) : 0xFFFF);
    }
    return v;
  }
  MC_NC_LIST* l = nullptr;
};

TEST_F(HxrNetDio, BoundOutputFollowsItsSourceEachCycle) {
  constexpr uint16_t kSource = 5776 + 8 * 2 + 2;  // output 3 of module 2
  write16(5906, 0x0001);                          // output 1 set by command, unbound
  write32(584, 0);
  write16(kSource, 584);
  EXPECT_EQ(outputs(2), (std::vector<uint16_t>{1, 1})) << "not configured as an output: the source is not taken";
  write32(6010, 0x0C);  // outputs 3 and 4 are outputs
  write32(584, 12345);
  EXPECT_EQ(outputs(2), (std::vector<uint16_t>{5, 5}));
  write32(584, 0);
  EXPECT_EQ(outputs(1), (std::vector<uint16_t>{1})) << "off in the cycle after the source fell";
  write16(5906, 0x0004);
  EXPECT_EQ(outputs(1), (std::vector<uint16_t>{1})) << "a bound output follows its source, not the set command";
  // a block's value as the source: a variables instance (type 17, slot 0)
  write16(777, 0x8800);
  write32(0x8800, 7);
  write16(kSource, 0x8800);
  EXPECT_EQ(outputs(1), (std::vector<uint16_t>{5}));
  write32(0x8800, 0);
  EXPECT_EQ(outputs(1), (std::vector<uint16_t>{1}));
  write16(kSource, 292);  // "Function block: Constant zero"
  write32(0x8800, 7);
  EXPECT_EQ(outputs(1), (std::vector<uint16_t>{1}));
  EXPECT_EQ(acyc(kSource, false).at(4), 292 & 0xFF) << "the source reads back";
}

}  // namespace
