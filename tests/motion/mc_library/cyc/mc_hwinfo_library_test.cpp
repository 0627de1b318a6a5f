// The NC manager's hardware information of a POWERLINK drive whose behaviour is the
// drive-control library (McFixture's Drive::Library with library_eprom): the manager
// boots the loaded modules, selects the drive's EPROM (10240 = 0) and reads its identity
// from the library's EPROM instance 0 (product type 128 once the ID is written), its power
// stages (1162) and slots (1170); the boot personality gives only the order text and the
// motor. What the manager made of it is read from the axis's hardware record and from the
// node's request log.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#include "mc_fixture.hpp"

namespace {

using mctest::McFixture;

class McHwInfoLibrary : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    drive_kind = Drive::Library;
    library_eprom = true;
  }
  // The axis's hardware record in its object (16 bytes at offset 76).
  const uint8_t* hw() const { return reinterpret_cast<const uint8_t*>(axis(1)) + 76; }
};

TEST_F(McHwInfoLibrary, ManagerReadsTheLibrarysEpromIdentity) {
  boot(1, Library::Module);
  if (HasFatalFailure()) return;
  ASSERT_NE(axis(1), nullptr);
  const uint8_t* r = hw();
  EXPECT_EQ(r[0], 1) << logText();  // the record is valid
  EXPECT_EQ(r[4], 128) << logText();  // product type: the library's EPROM identity
  EXPECT_EQ(r[5], 1);                 // power stages: the library's 1162
  uint32_t code = 0xFFFFFFFFu, serial = 0xFFFFFFFFu;
  std::memcpy(&code, r + 8, 4);
  std::memcpy(&serial, r + 12, 4);
  EXPECT_EQ(code, 0u);  // the library's EPROM, not the boot personality's 0x77
  EXPECT_EQ(serial, 0u);
  EXPECT_EQ(nc->first_module->net_err.Number, 0u) << logText();
}

}  // namespace
