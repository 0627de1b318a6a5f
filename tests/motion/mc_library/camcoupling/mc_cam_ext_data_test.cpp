// The extended cam-in block's pure parts: the drive block ParIDs formed from the drive
// library's type table, the mode and cam checks (253 refused for the entry and exit
// cams), the cycle length formed in 64 bits (a product outside 1 to 2147483646 refused
// instead of wrapping to 0 or a wrong interval), the relative start distance and the
// start position stepped in closed form.
#include <gtest/gtest.h>
#include "mc_cam_ext_data.h"

extern "C" {
#include "hxr_fctblk.h"
}

namespace {

TEST(CamInExtData, BlockParIdsFollowTheDriveTypeTable) {
  struct Row { McDfbKind kind; uint16_t base; } rows[] = {
      {MC_DFB_BIT, 43520}, {MC_DFB_VAR, 34816}, {MC_DFB_ARITH, 34304}, {MC_DFB_CMP, 37376},
      {MC_DFB_MUX, 41984}, {MC_DFB_LOGIC, 33792}, {MC_DFB_EVWR, 35328}, {MC_DFB_PID, 38400}};
  for (const Row& r : rows) {
    EXPECT_EQ(McDfbBase(r.kind), r.base);
    const uint16_t t = McDfbType(r.kind);
    ASSERT_LT(t, HXR_FB_TYPES);
    EXPECT_NE(fctblk_info_tab[t].packed & 0x7Fu, 0u) << "type " << t << " runs in the drive";
  }
  EXPECT_EQ(McDfbPar(MC_DFB_BIT, 26, 7), 43520 + 8 * 26 + 7);
}

TEST(CamInExtData, ChecksModeAndCamsLastFailingWins) {
  struct Case { uint16_t mode; uint8_t cam, entry, exit; uint16_t want; } cases[] = {
      {4, 2, 0, 0, 0},         {11, 253, 14, 1, 0},     {3, 2, 0, 0, 29217},   {3, 15, 0, 0, 29250},
      {0, 0, 0, 0, 29250},     {4, 2, 253, 0, 29250},   {4, 2, 0, 253, 29250}, {4, 2, 15, 0, 29250},
  };
  for (const Case& c : cases)
    EXPECT_EQ(McCamExtCheckIds(c.mode, c.cam, c.entry, c.exit), c.want) << c.mode << " " << int(c.cam) << " "
                                                                       << int(c.entry) << " " << int(c.exit);
}

TEST(CamInExtData, CycleLengthIsRefusedOutsideTheDriveRange) {
  struct Case { int64_t period, factor; uint16_t want; int32_t out; } cases[] = {
      {360, 1000, 0, 360000},           {65536, 65536, 29217, 0},  {65536, 32767, 0, 2147418112},
      {2, 1073741823, 0, 2147483646},   {2, 1073741824, 29217, 0}, {1, 0, 29217, 0},
      {360, -5, 29217, 0},              {1, 2147483647, 29217, 0},
  };
  for (const Case& c : cases) {
    int32_t out = 0;
    EXPECT_EQ(McCamExtProduct(c.period, c.factor, &out), c.want) << c.period << " x " << c.factor;
    if (!c.want) {
      EXPECT_EQ(out, c.out);
    }
  }
}

TEST(CamInExtData, RelativeStartDistanceIsWithinTheCycle) {
  EXPECT_EQ(McCamExtRelStart(10000, 10000, 360000), 0);
  EXPECT_EQ(McCamExtRelStart(0, 10000, 360000), 350000);
  EXPECT_EQ(McCamExtRelStart(730000, 10000, 360000), 0);
  EXPECT_EQ(McCamExtRelStart(INT32_MIN, INT32_MAX, 2147483646), 2147483643) << "formed in 64 bits";
}

TEST(CamInExtData, StartPositionStepsInClosedForm) {
  int32_t s = 0;
  ASSERT_EQ(McCamExtStartPosition(10000, 0, 1, 0, 10000, 360000, &s), 0);
  EXPECT_EQ(s, 10000) << "a master standing on the start keeps it";
  ASSERT_EQ(McCamExtStartPosition(10000, 5000, 1, 720000, 2000000000, 1, &s), 0);
  EXPECT_EQ(s, 2000000000) << "two thousand million steps of 1 without a loop";
  ASSERT_EQ(McCamExtStartPosition(10000, 0, 0, 720000, 2000000000, 360000, &s), 0);
  EXPECT_EQ(s, 10000) << "no period: no step";
  EXPECT_EQ(McCamExtStartPosition(10000, 0, 1, 0, INT32_MAX, 2147483646, &s), 29217u);
}

}  // namespace
