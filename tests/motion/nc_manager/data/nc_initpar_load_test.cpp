// Loading an axis's INIT parameters through idle message 7: the named INIT parameter
// module is checked against the axis and its blocks copied into the axis structure, the
// module's ident reported; a missing module, one of another NC type and one of another
// object type are refused into the channel's command error record; the command end
// marker is set to 2 either way.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "cmd/nc_action.h"
#include "cmd/nc_axis_init.h"
#include "data/nc_initpar_load.h"
#include "nc_drive_fixture.hpp"
#include "nc_idle.h"
#include "startup/nc_startup.h"

// The data-module builder (data/nc_datmod.h, whose date record clashes with the
// descriptor header that the drive fixture includes).
extern "C" unsigned ncdatmod_create(MC_NC_LIST* list, const uint8_t type_rec[12], const char* name, uint32_t hdr_len,
                                    const void* hdr, uint32_t data_len, const void* data, uint32_t* data_adr,
                                    uint32_t* ident, ErrorRecord* err, uint16_t version, uint8_t mem_type);

namespace {

class NcInitParLoad : public ::testing::Test, protected NcDriveFixture {
 protected:
  void SetUp() override {
    build(false);
    ASSERT_EQ(InitZrFunct(&l->zr_funct), 0u);
  }
  void TearDown() override { zr_platform_reset(); }
  // Section 2 of an INIT parameter module with one block {4 bytes at axis offset 400}.
  std::vector<uint8_t> section(uint8_t obj_type) {
    std::vector<uint8_t> s(16 + 4 + 4 + 4, 0);
    s[0] = 12;  // the first block 12 bytes behind byte 4
    s[4] = 128;
    s[6] = static_cast<uint8_t>(l->version >> 8);
    s[7] = static_cast<uint8_t>(l->version);
    s[12] = obj_type;
    s[13] = 0;
    const uint8_t block[8] = {4, 0, 400 & 0xFF, 400 >> 8, 0xDE, 0xAD, 0xBE, 0xEF};
    std::memcpy(&s[16], block, sizeof block);
    return s;
  }
  void module(const char* name, uint8_t nc_type, const std::vector<uint8_t>& sec) {
    const uint8_t type_rec[12] = {nc_type, 0x80};
    uint32_t adr = 0, ident = 0;
    ErrorRecord err{};
    ASSERT_EQ(ncdatmod_create(l, type_rec, name, static_cast<uint32_t>(sec.size()), sec.data(), 0, nullptr, &adr,
                              &ident, &err, l->version, 65),
              0u)
        << err.Number;
  }
  void load(const char* name) {
    uint8_t* status = static_cast<uint8_t*>(ax_ele->data) + 152;
    std::memset(status, 0, 20);
    std::strncpy(reinterpret_cast<char*>(status + NC_IPR_NAME), name, NC_IPR_NAME_SIZE);
    ax_ele->cmd_end = 1;
    const NC_IDLE_MSG msg = {NC_IDLE_CODE_INITPAR_LOAD, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m)),
                             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ax_ele)), 0};
    nc_idle_dispatch(l, &msg);
    EXPECT_EQ(ax_ele->cmd_end, 2u) << name;
  }
  uint8_t* axis() { return static_cast<uint8_t*>(ax_ele->data); }
};

TEST_F(NcInitParLoad, TheModuleIsEnteredIntoTheAxis) {
  ASSERT_GE(nc_get16(axis(), 4), 404u) << "the axis structure holds offset 400";
  module("AXINIT", NC_MODTYP_INITPAR, section(NC_OBJ_AXIS));
  load("AXINIT");
  EXPECT_EQ(m->channel[0].cmd_err.Number, 0u) << m->channel[0].cmd_err.Info;
  const uint8_t expected[4] = {0xDE, 0xAD, 0xBE, 0xEF};
  EXPECT_EQ(std::memcmp(axis() + 400, expected, 4), 0);
  EXPECT_NE(nc_get32(axis() + 152, NC_IPR_IDENT), 0u);
}

TEST_F(NcInitParLoad, Refusals) {
  module("OTHERTYP", 16, section(NC_OBJ_AXIS));
  module("VAXINIT", NC_MODTYP_INITPAR, section(NC_OBJ_V_AXIS));
  struct Row { const char* name; uint16_t number; uint32_t info; };
  for (const Row& r : std::vector<Row>{{"NOSUCH", 32131, 0},
                                       {"OTHERTYP", 32133, 12u * 256u + 16u},
                                       {"VAXINIT", 32090, NC_OBJ_V_AXIS}}) {
    std::memset(axis() + 400, 0, 4);
    load(r.name);
    EXPECT_EQ(m->channel[0].cmd_err.Number, r.number) << r.name;
    EXPECT_EQ(m->channel[0].cmd_err.Info, r.info) << r.name;
    EXPECT_EQ(nc_get32(axis() + 400, 0), 0u) << r.name << ": nothing copied";
    EXPECT_EQ(nc_get32(axis() + 152, NC_IPR_IDENT), 0u) << r.name;
  }
}

}  // namespace
