// Test helper for the drive function blocks: a started instance of two axes (the
// white-box rig of hxr_rig.hpp) with requests by ParID for creating blocks, writing their
// parameters and reading values back as a controller's NC manager would, one request
// per cycle on the cyclic parameter channel.
#pragma once
#include "hxr_rig.hpp"
#include <cstring>
#include <string>

class HxrFbRig : public HxrRig {
 protected:
  void SetUp() override {
    HxrRig::SetUp();
    ASSERT_EQ(start(2), 0u);
  }
  // Block ParIDs of instance 0 to 15 for a parameter ParID of instance 0.
  static uint16_t of(uint16_t base, unsigned instance) {
    return static_cast<uint16_t>(instance < 8 ? base + instance : base + 30720u + instance - 8u);
  }
  void create(uint16_t par_id, unsigned axis = 0) {
    const HxrAnswer a = cyc_write<uint16_t>(777, par_id, axis);
    ASSERT_FALSE(a.error()) << "create " << par_id << ": error " << a.number();
  }
  template <class T> void set(uint16_t par_id, T value, unsigned axis = 0) {
    const HxrAnswer a = cyc_write<T>(par_id, value, axis);
    ASSERT_FALSE(a.error()) << "write " << par_id << ": error " << a.number() << " info " << a.info();
  }
  void refused(const HxrAnswer& a, uint16_t number, uint32_t info, const std::string& what) {
    ASSERT_TRUE(a.error()) << what;
    EXPECT_EQ(a.number(), number) << what;
    EXPECT_EQ(a.info(), info) << what;
  }
  int32_t i4(uint16_t par_id, unsigned axis = 0) {
    const HxrAnswer a = cyc_read(par_id, axis);
    EXPECT_FALSE(a.error()) << "read " << par_id << ": error " << (a.error() ? a.number() : 0);
    return static_cast<int32_t>(a.u32());
  }
  float r4(uint16_t par_id, unsigned axis = 0) {
    const uint32_t v = static_cast<uint32_t>(i4(par_id, axis));
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  // A source or target ParID written into a block parameter.
  HxrAnswer bind(uint16_t par_id, uint16_t source, unsigned axis = 0) { return cyc_write<uint16_t>(par_id, source, axis); }
};
