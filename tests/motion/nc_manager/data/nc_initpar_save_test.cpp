// Saving an axis's INIT parameters: from the NC list's template of the object type a new
// INIT parameter module is installed whose blocks carry the axis bytes of the range and
// whose identification assigns it only through the deployment table; the overlap of a
// block with a range fills only that part of the block; an existing module of the name
// is checked first; each refusal with its number.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "config/nc_initpar.h"
#include "data/nc_initpar_save.h"
#include "nc_initpar_fixture.hpp"

namespace {

class NcInitParSave : public ::testing::Test, protected NcInitParFixture {
 protected:
  void SetUp() override {
    build_initpar();
    std::memset(&ctx, 0, sizeof ctx);
    l->initpar = &ctx;
  }
  void TearDown() override {
    l->initpar = nullptr;
    zr_platform_reset();
  }
  // The template of real axes (`which` 1: of virtual axes): a copy of an installed
  // module's image.
  void axis_template(const std::vector<uint8_t>& sec, unsigned which = 0) {
    const char* source = which ? "TMPLSRC4" : "TMPLSRC";
    const uint8_t* img = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(module(source, 12, sec)));
    const uint32_t total = static_cast<uint32_t>(img[14] << 24 | img[15] << 16 | img[16] << 8 | img[17]);
    image[which].assign(img, img + total);
    ctx.flags[which].flags = NC_INITPAR_FLAG_ENTERED | NC_INITPAR_FLAG_COPIED;
    ctx.flags[which].copy = image[which].data();
    ctx.flags[which].copy_len = total;
    ctx.flags[which].sec2_ofs = 88;
    ctx.flags[which].sec2_len = static_cast<uint32_t>(sec.size());
  }
  const uint8_t* saved_section(const char* name) {
    const uint8_t* sec = nullptr;
    uint32_t len = 0;
    NC_MOD_PROPS p{};
    NC_CFG_ERR_REC serr{};
    EXPECT_EQ(search_nc_mod(&l->zr_funct, name, 12, &serr, 2, &sec, &len, &p), 0u) << name << " " << serr.nr;
    return sec;
  }

  NC_INITPAR_CTX ctx;
  std::vector<uint8_t> image[2];
};

TEST_F(NcInitParSave, TheAxisIsSavedFromTheTemplateAndLoadsBack) {
  axis_template(section(NC_OBJ_AXIS, {{4, 400}, {2, 420}}));
  const uint8_t v[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(axis() + 400, v, 4);
  std::memcpy(axis() + 420, v + 4, 2);
  post(NC_IDLE_CODE_INITPAR_SAVE, "AXSAVE");
  ASSERT_EQ(m->channel[0].cmd_err.Number, 0u) << m->channel[0].cmd_err.Info;
  EXPECT_NE(nc_get32(axis() + 152, NC_IPR_IDENT), 0u);
  const uint8_t* sec = saved_section("AXSAVE");
  ASSERT_NE(sec, nullptr);
  EXPECT_EQ(std::memcmp(sec + 20, v, 4), 0);
  EXPECT_EQ(std::memcmp(sec + 28, v + 4, 2), 0);
  EXPECT_EQ(sec[10], 0xFF) << "interface index";
  EXPECT_EQ(sec[13], 0xFF) << "channel index";
  EXPECT_EQ(sec[14], 0) << "node number";
  // Loaded back into the axis.
  std::memset(axis() + 400, 0, 24);
  post(NC_IDLE_CODE_INITPAR_LOAD, "AXSAVE");
  EXPECT_EQ(m->channel[0].cmd_err.Number, 0u);
  EXPECT_EQ(std::memcmp(axis() + 400, v, 4), 0);
  EXPECT_EQ(std::memcmp(axis() + 420, v + 4, 2), 0);
}

TEST_F(NcInitParSave, ARangeFillsOnlyItsOverlapWithABlock) {
  uint32_t from = 0, count = 0;
  EXPECT_EQ(get_ipar_copy_shift(8, 396, 400, 4, &from, &count), 1u);
  EXPECT_EQ(from, 400u);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(get_ipar_copy_shift(8, 396, 404, 4, &from, &count), 0u);
  axis_template(section(NC_OBJ_AXIS, {{8, 396}}));
  const uint8_t v[4] = {0xA1, 0xA2, 0xA3, 0xA4};
  std::memcpy(axis() + 400, v, 4);
  ErrorRecord err{};
  uint32_t ident = 0;
  ASSERT_EQ(rzt_cmd_save_init_par(l, m, ax_ele, &err, "RANGE", 400, 4, 0, &ident), 0u) << err.Number;
  const uint8_t* sec = saved_section("RANGE");
  ASSERT_NE(sec, nullptr);
  const uint8_t kept[4] = {0x11, 0x22, 0x33, 0x44};
  EXPECT_EQ(std::memcmp(sec + 20, kept, 4), 0) << "the block's bytes outside the range are kept";
  EXPECT_EQ(std::memcmp(sec + 24, v, 4), 0);
}

// A virtual axis without a module of the name is saved from the virtual axes' template,
// not the real axes'; a real axis saved onto an existing INIT parameter module of its
// type takes that module as the template: its blocks get the axis values and its own
// identification stays.
TEST_F(NcInitParSave, TheTemplateByObjectTypeOrTheExistingModule) {
  axis_template(section(NC_OBJ_AXIS, {{2, 420}}), 0);
  axis_template(section(NC_OBJ_V_AXIS, {{4, 400}}), 1);
  module("AXOWN", 12, section(NC_OBJ_AXIS, {{4, 400}}));
  const uint8_t v[4] = {0xB1, 0xB2, 0xB3, 0xB4};
  struct Row { const char* what; const char* name; NC_OBJ_ELE* ele; uint8_t type, interface, channel, node; };
  for (const Row& r : std::vector<Row>{{"virtual axis, no module", "VAXSAVE", vax_ele, NC_OBJ_V_AXIS, 0xFF, 0xFF, 0},
                                       {"axis onto its own module", "AXOWN", ax_ele, NC_OBJ_AXIS, 1, 0, 1}}) {
    SCOPED_TRACE(r.what);
    uint8_t* data = static_cast<uint8_t*>(r.ele->data);
    std::memcpy(data + 400, v, 4);
    ErrorRecord err{};
    uint32_t ident = 0;
    ASSERT_EQ(rzt_cmd_save_init_par(l, m, r.ele, &err, r.name, 0, 404, 0, &ident), 0u) << err.Number << " " << err.Info;
    EXPECT_NE(ident, 0u);
    const uint8_t* sec = saved_section(r.name);
    ASSERT_NE(sec, nullptr);
    EXPECT_EQ(sec[12], r.type) << "object type";
    EXPECT_EQ(nc_get16(sec, 16), 4u) << "the block of 4 bytes at 400";
    EXPECT_EQ(nc_get16(sec, 18), 400u);
    EXPECT_EQ(std::memcmp(sec + 20, v, 4), 0);
    EXPECT_EQ(sec[10], r.interface) << "interface index";
    EXPECT_EQ(sec[13], r.channel) << "channel index";
    EXPECT_EQ(sec[14], r.node) << "node number";
  }
}

TEST_F(NcInitParSave, Refusals) {
  module("OTHER16", 16, section(NC_OBJ_AXIS, {{2, 400}}));
  module("VAXMOD", 12, section(NC_OBJ_V_AXIS, {{2, 400}}));
  std::vector<uint8_t> bad = section(NC_OBJ_AXIS, {{2, 400}});
  bad[4] = 127;
  module("BADHW", 12, bad);
  struct Row { const char* what; const char* name; int must_exist; uint8_t obj_type; uint16_t number; uint32_t info; };
  for (const Row& r : std::vector<Row>{
           {"none, but it must exist", "NOSUCH", 1, NC_OBJ_AXIS, 32131, 0},
           {"no template of the type", "NOSUCH", 0, NC_OBJ_AXIS, NC_ERR_INITPAR_NO_TEMPLATE, 0},
           {"an object type without templates", "NOSUCH", 0, 3, NC_ERR_INITPAR_OBJ_TYPE, 3},
           {"a module of another NC type", "OTHER16", 0, NC_OBJ_AXIS, NC_ERR_INITPAR_NOT_INITPAR, 16},
           {"a module of another object type", "VAXMOD", 0, NC_OBJ_AXIS, NC_ERR_INITPAR_OBJTYPE, NC_OBJ_V_AXIS},
           {"a module of another hardware", "BADHW", 0, NC_OBJ_AXIS, NC_ERR_INITPAR_HWID, 127}}) {
    const uint8_t type = ax_ele->obj_type;
    ax_ele->obj_type = r.obj_type;
    ErrorRecord err{};
    uint32_t ident = 7;
    EXPECT_EQ(rzt_cmd_save_init_par(l, m, ax_ele, &err, r.name, 0, 404, r.must_exist, &ident), 1u) << r.what;
    ax_ele->obj_type = type;
    EXPECT_EQ(err.Number, r.number) << r.what;
    EXPECT_EQ(err.Info, r.info) << r.what;
    EXPECT_EQ(ident, 0u) << r.what;
  }
  ctx.flags[0].flags = NC_INITPAR_FLAG_ENTERED | NC_INITPAR_FLAG_NOMEM;
  ctx.flags[0].alloc_status = 9;
  ErrorRecord err{};
  uint32_t ident = 0;
  EXPECT_EQ(rzt_cmd_save_init_par(l, m, ax_ele, &err, "NOSUCH", 0, 404, 0, &ident), 1u);
  EXPECT_EQ(err.Number, NC_ERR_INITPAR_TEMPLATE_MEM);
  EXPECT_EQ(err.Info, 9u);
}

}  // namespace
