// Loading an axis's INIT parameters through idle message 7: the named INIT parameter
// module is checked against the axis and its blocks copied into the axis structure, the
// module's ident reported; a missing module, one of another NC type and one of another
// object type are refused into the channel's command error record; the command end
// marker is set to 2 either way.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "nc_initpar_fixture.hpp"

namespace {

class NcInitParLoad : public ::testing::Test, protected NcInitParFixture {
 protected:
  void SetUp() override { build_initpar(); }
  void TearDown() override { zr_platform_reset(); }
};

TEST_F(NcInitParLoad, TheModuleIsEnteredIntoTheAxis) {
  ASSERT_GE(nc_get16(axis(), 4), 404u) << "the axis structure holds offset 400";
  module("AXINIT", NC_MODTYP_INITPAR, section(NC_OBJ_AXIS, {{4, 400}}));
  post(NC_IDLE_CODE_INITPAR_LOAD, "AXINIT");
  EXPECT_EQ(m->channel[0].cmd_err.Number, 0u) << m->channel[0].cmd_err.Info;
  const uint8_t expected[4] = {0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(std::memcmp(axis() + 400, expected, 4), 0);
  EXPECT_NE(nc_get32(axis() + 152, NC_IPR_IDENT), 0u);
}

TEST_F(NcInitParLoad, Refusals) {
  module("OTHERTYP", 16, section(NC_OBJ_AXIS, {{4, 400}}));
  module("VAXINIT", NC_MODTYP_INITPAR, section(NC_OBJ_V_AXIS, {{4, 400}}));
  struct Row { const char* name; uint16_t number; uint32_t info; };
  for (const Row& r : std::vector<Row>{{"NOSUCH", 32131, 0},
                                       {"OTHERTYP", 32133, 12u * 256u + 16u},
                                       {"VAXINIT", 32090, NC_OBJ_V_AXIS}}) {
    std::memset(axis() + 400, 0, 4);
    post(NC_IDLE_CODE_INITPAR_LOAD, r.name);
    EXPECT_EQ(m->channel[0].cmd_err.Number, r.number) << r.name;
    EXPECT_EQ(m->channel[0].cmd_err.Info, r.info) << r.name;
    EXPECT_EQ(nc_get32(axis() + 400, 0), 0u) << r.name << ": nothing copied";
    EXPECT_EQ(nc_get32(axis() + 152, NC_IPR_IDENT), 0u) << r.name;
  }
}

}  // namespace
