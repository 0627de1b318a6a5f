// Parameter data over the NC list: the ParID data-length table that the list is built
// with, the list's own descriptor table taking the built-in one's place, and the answer
// of the parameter-information action.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "cmd/nc_action.h"
#include "cmd/nc_par_data.h"
#include "nc_drive_fixture.hpp"

namespace {

class NcParData : public ::testing::Test, protected NcDriveFixture {
 protected:
  void SetUp() override { build(false); }
  void TearDown() override { zr_platform_reset(); }
};

TEST_F(NcParData, LengthTableIsFilledFromTheDescriptors) {
  // 91, a position pair, is read and written as its I4 integer (the fraction is a ParID
  // of its own); the group 115 is the sum of its members.
  struct Row { uint16_t id; uint8_t length; };
  for (Row r : std::vector<Row>{{8, 4}, {117, 2}, {459, 1}, {115, 5}, {91, 4}, {1011, 5}, {1060, 6}, {191, 0},
                                {500, 4}, {0, 0xFF}, {2, 0xFF}, {1799, 0xFF}, {3071, 0xFF}})
    EXPECT_EQ(l->pardatlen[r.id], r.length) << r.id;
  // A descriptor table of the list's own replaces the built-in one.
  std::vector<uint8_t> own(2 + 4 * 8, 0);
  own[0] = 8;
  const uint8_t recs[][4] = {{8, 0, 3, 0}, {0x2C, 0x01, 7, 0}};  // 8: I2, 300: UI4
  std::memcpy(own.data() + 2, recs, sizeof recs);
  for (unsigned i = 2; i < 8; ++i) own[2 + 4 * i] = own[3 + 4 * i] = 0xFF;
  l->tables[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(own.data()));
  nc_list_init_pardatlen(l);
  EXPECT_EQ(l->pardatlen[8], 2u);
  EXPECT_EQ(l->pardatlen[300], 4u);
  EXPECT_EQ(l->pardatlen[117], 0xFFu);
  l->tables[0] = 0;
}

TEST_F(NcParData, InformationActionAnswersTypeAndLength) {
  allocate_axis();
  nc_step_entries.info_par_dat = &nc_info_par_answer;
  struct Row { uint16_t id, type, length; };
  for (Row r : std::vector<Row>{{115, 12, 5}, {24, 8, 4}, {2, 0xFFFF, 0xFFFF}}) {
    uint8_t* a = static_cast<uint8_t*>(ax_ele->data);
    std::memcpy(a + AX_INFO_PARID, &r.id, 2);
    std::memset(a + AX_INFO_ANSWER, 0x55, 4);
    EXPECT_EQ(MC_ncaction_hw(ax_ele, 165, 268, 32), 0u) << r.id;
    uint16_t type, length;
    std::memcpy(&type, a + AX_INFO_ANSWER, 2);
    std::memcpy(&length, a + AX_INFO_ANSWER + 2, 2);
    EXPECT_EQ(type, r.type) << r.id;
    EXPECT_EQ(length, r.length) << r.id;
  }
}

}  // namespace
