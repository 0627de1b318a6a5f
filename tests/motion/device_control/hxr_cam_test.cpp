// The cam data store and the evaluation of polynomial cams: the section search, the value
// in f32 and f64, the download checks with their details, the version slots of an index,
// the read back and the check of one polynomial; the compensation gears' curves and
// feasibility; the CURVE block in its modes and with its compensation commands; pure and
// white-box on a started instance.
#include <cmath>
#include <cstring>
#include <vector>
#include "hxr_cam_pars.h"
#include "hxr_fb_curve.h"
#include <limits>
#include "hxr_comp_gear.h"
#include "hxr_rig.hpp"

namespace {

// A cam block in its download format.
struct Cam {
  int32_t mp, sp;
  std::vector<CamPoly> p;
  // The layout is a 12-byte head (master period, slave period, count) and 36 bytes per polynomial,
  // so one polynomial makes 48 bytes and three make 120. The count is taken from the vector; a
  // test that needs a wrong count patches the word at byte 8 afterwards.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> b(12 + 36 * p.size());
    const uint32_t n = static_cast<uint32_t>(p.size());
    std::memcpy(b.data(), &mp, 4);
    std::memcpy(b.data() + 4, &sp, 4);
    std::memcpy(b.data() + 8, &n, 4);
    if (n) std::memcpy(b.data() + 12, p.data(), 36 * p.size());
    return b;
  }
};
// The coefficients are listed from a0 upwards, seven at most; those left out stay 0, as does the
// reserved word. xe is the absolute master position of the section's end, not its length.
CamPoly poly(std::initializer_list<float> a, float xe) {
  CamPoly p{};
  int i = 0;
  for (float c : a) p.a[i++] = c;
  p.xe = xe;
  return p;
}
// Master period 1000, slave period 500, y = 0.5 x.
Cam linear_half() { return {1000, 500, {poly({0, 0.5f}, 1000)}}; }
// Three sections over 0..300: y = x, then 100 + 2u, then 300 - u + u^2/100 (ends at 300).
Cam three() { return {300, 300, {poly({0, 1}, 100), poly({100, 2}, 200), poly({300, -1, 0.01f}, 300)}}; }

// Only a view of the vector's bytes: the vector must outlive the pointer and must not be resized
// while it is used.
const CamProfileData* as_cam(const std::vector<uint8_t>& b) { return reinterpret_cast<const CamProfileData*>(b.data()); }

TEST(HxrCamPoly, SectionSearchAndValues) {
  const auto b = three().bytes();
  const CamProfileData* c = as_cam(b);
  // A section begins at the previous end and excludes its own, so 100 is already section 1. The
  // polynomial runs over u, the distance from the section's start: at 250, u = 50 and 300 - 50 +
  // 25 = 275; at 400, u = 200 and 300 - 200 + 400 = 500.
  const struct { float x; uint32_t section; float y; } cases[] = {
      {0, 0, 0}, {99.5f, 0, 99.5f}, {100, 1, 100}, {150, 1, 200}, {199.99f, 1, 299.98f}, {200, 2, 300},
      {250, 2, 275}, {300, 2, 300}, {400, 2, 500} /* beyond the last end: the last section */};
  for (const auto& k : cases) {
    EXPECT_EQ(cam_section(c, k.x), k.section) << k.x;
    EXPECT_EQ(cam_section_f64(c, k.x), k.section) << k.x;
    EXPECT_NEAR(polynom_function(k.x, c), k.y, 1e-3) << k.x;
  }
  // These two count polynomials from 1, while cam_section counts from 0: polynomial 1 ends at the
  // value 100, and polynomial 2 ends with the slope 2.
  EXPECT_FLOAT_EQ(polynom_xe(1, c->p), 100.0f);
  EXPECT_FLOAT_EQ(diff_polynom_xe(2, c->p), 2.0f);
  EXPECT_FLOAT_EQ(polynom_function(123.25f, &one_mod), 123.25f) << "one_mod is y = x";
  EXPECT_EQ(special_mod_list[0], &zero_mod);
  EXPECT_EQ(special_mod_list[1], &one_mod);
  float s = 0;
  EXPECT_FLOAT_EQ(diff_poly_modp(0, 250, c, &s), 275.0f);
  EXPECT_FLOAT_EQ(s, 0.0f) << "-1 + 2 u / 100 at u = 50";
  EXPECT_FLOAT_EQ(diff_poly_modp(0, -10, c, &s), 0.0f) << "a negative master position is taken as 0";
  EXPECT_FLOAT_EQ(diff_poly_modp(CAM_FMODE_NEG, -10, c, &s), -10.0f) << "with function mode bit 0 as it is";
  EXPECT_EQ(poly_function_cam(0, -10, c), 0.0);
  EXPECT_EQ(poly_function_cam(CAM_FMODE_NEG, -10, c), -10.0);
}

TEST(HxrCamPoly, F64EvaluationMatchesLongDoubleHorner) {
  // seven coefficients over 8 sections of a 1E6 period: the f64 path against long double
  Cam c{1000000, 400000, {}};
  // Each section rises by about 0.4 x 125000 = 50000, which is why a0 is 50000 (k - 1) and the
  // eighth ends near the slave period 400000. The higher terms are small but keep the upper
  // coefficients in play.
  for (int k = 1; k <= 8; ++k) c.p.push_back(poly({50000.0f * (k - 1), 0.4f, 1e-7f, -2e-13f, 3e-19f, 0, 1e-30f}, 125000.0f * k));
  const auto b = c.bytes();
  for (double x = 0; x <= 1e6; x += 977.5) {
    const unsigned k = std::min(7u, static_cast<unsigned>(x / 125000.0));
    const long double u = x - 125000.0L * k;
    long double y = 0;
    for (int i = 6; i >= 0; --i) y = static_cast<long double>(c.p[k].a[i]) + u * y;
    // The error is taken relative to the slave period, so 1e-9 allows 0.0004 slave units. The
    // reference reads the same f32 coefficients, which leaves only the arithmetic to differ.
    EXPECT_LE(std::fabs(static_cast<double>(y - poly_function_cam(0, x, as_cam(b)))) / 400000.0, 1e-9) << x;
  }
}

// The download check of a block, detail by detail.
TEST(HxrCamPoly, DownloadCheckDetails) {
  // A function, not a cam: each call returns a fresh block, so that each case spoils one thing in
  // an otherwise accepted cam.
  auto base = linear_half;
  struct Case { const char* what; Cam cam; uint32_t index; uint16_t detail; float g; };
  std::vector<Case> cases;
  cases.push_back({"accepted", base(), 1, 0, 0});
  { Cam c = base(); c.mp = 0; cases.push_back({"master period 0", c, 1, 7, 0}); }
  { Cam c = base(); c.p.clear(); cases.push_back({"no polynomial", c, 1, 1, 0}); }
  { Cam c = base(); c.p[0].a[0] = 5; c.sp = 500; cases.push_back({"automat cam not at 0", c, 14, 2, 0}); }
  { Cam c = base(); c.p[0].a[0] = 5; cases.push_back({"index 15 may start anywhere", c, 15, 0, 0}); }
  { Cam c = three(); c.p[1].xe = 90; cases.push_back({"decreasing end", c, 1, 4, 0}); }
  { Cam c = three(); c.p[0].xe = -1; cases.push_back({"negative end", c, 1, 4, 0}); }
  { Cam c = three(); c.p[1].xe = NAN; cases.push_back({"NaN end", c, 1, 4, 0}); }
  { Cam c = three(); c.p[2].reserved = 1; cases.push_back({"reserved word", c, 1, 9, 0}); }
  { Cam c = base(); c.p[0].xe = 999.5f; cases.push_back({"last end off the period", c, 1, 5, 0}); }
  { Cam c = base(); c.p[0].a[1] = 0.5015f; cases.push_back({"end 1.5 off", c, 1, 6, 1.5f}); }
  { Cam c = base(); c.p[0].a[1] = 0.5005f; cases.push_back({"end 0.5 off: accepted, warned", c, 1, 0, 0.5f}); }
  {
    // a period above 2^24 that f32 cannot hold: the last end is the period's nearest f32
    Cam c{16777217, 16777216, {poly({0, 1}, 16777216.0f)}};
    // 16777217 is 2^24 + 1, which f32 rounds to 16777216; an end there therefore matches the
    // period. The f32 steps above 2^24 are 2 wide, so 16777218 is the next possible end and
    // already counts as off the period.
    cases.push_back({"period 16777217 with xe = its f32", c, 1, 0, 0});
    c.p[0].xe = 16777218.0f;
    cases.push_back({"one f32 step beyond", c, 1, 5, 0});
  }
  for (const auto& k : cases) {
    const auto b = k.cam.bytes();
    std::vector<uint8_t> padded(b);
    // The cam without a polynomial is 12 bytes long. Zeros fill it up to 48, the shortest length a
    // download accepts, so that the check has a full block to read; longer blocks stay as they
    // are.
    padded.resize(std::max<size_t>(b.size(), 48));
    float g = -1;
    EXPECT_EQ(cam_check_block(as_cam(padded), static_cast<uint32_t>(padded.size()), k.index, &g), k.detail) << k.what;
    // A g of 0 in the table means that the gap is not looked at. The two rows that set it end at
    // 1000 x 0.5015 = 501.5, which is refused, and at 500.5, which passes but still reports its
    // gap of 0.5 from the slave period 500.
    if (k.g) {
      EXPECT_NEAR(g, k.g, 2e-3) << k.what;
    }
  }
}

TEST(HxrCamPoly, CountBeyondTheReceivedBytesIsRefused) {
  auto b = three().bytes();  // 120 bytes, 3 sections
  // 128 polynomials would need 12 + 36 x 128 = 4620 bytes and the block has 120, so the count must
  // be refused before a polynomial is read by it.
  const uint32_t n = 128;
  std::memcpy(b.data() + 8, &n, 4);
  float g;
  EXPECT_EQ(cam_check_block(as_cam(b), static_cast<uint32_t>(b.size()), 1, &g), 1u);
  const auto ok = three().bytes();
  // The length passed decides, not the size of the buffer: 84 bytes have room for 12 + 2 x 36, two
  // sections, although the third is there in memory.
  EXPECT_EQ(cam_check_block(as_cam(ok), 84, 1, &g), 1u) << "3 sections need 120 bytes";
}

TEST(HxrCamPoly, PolynomialCheck) {
  const auto b = three().bytes();
  const CamProfileData* c = as_cam(b);
  // Limits this wide cannot be reached by the cam at master speed 100, which leaves continuity as
  // the only thing that can fail.
  const CamAxLimits wide = {1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f};
  EXPECT_EQ(cam_poly_check(c, 1, 100, &wide), 0u);
  EXPECT_EQ(cam_poly_check(c, 2, 100, &wide), 0u);
  // The slave speed is the master speed times the slope, the acceleration the master speed squared
  // times the curvature. The polynomial number k counts from 1, and each row narrows one limit so
  // that the detail names that limit alone.
  const struct { CamAxLimits lim; uint32_t k; uint16_t d; } cases[] = {
      {{150, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f}, 2, 7},  // vm x 2 = 200 above 150
      {{150, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f}, 1, 0},  // vm x 1 = 100
      {{1e9f, 50, 1e9f, 1e9f, 1e9f, 1e9f}, 3, 8},   // slope -1 at u = 0: 100 above 50
      {{1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 150}, 3, 6},  // curvature 0.02 with s < 0: 10000 x 0.02 = 200
      {{1e9f, 1e9f, 150, 1e9f, 1e9f, 1e9f}, 3, 3},  // the samples with s >= 0 (u = 50 ...) too
  };
  for (const auto& k : cases) EXPECT_EQ(cam_poly_check(c, k.k, 100, &k.lim), k.d) << k.k << " " << k.d;
  // Both later starts are raised by 0.5. Section 1 ends at 100 before a start at 100.5, detail 2.
  // Section 2 ends at 100.5 + 200 = 300.5, which fits the third, so only its own start is wrong,
  // detail 1. Master speed 0 keeps the speed limits out of it.
  Cam gap = three();
  gap.p[1].a[0] = 100.5f;
  gap.p[2].a[0] = 300.5f;
  const auto g = gap.bytes();
  EXPECT_EQ(cam_poly_check(as_cam(g), 1, 0, &wide), 2u) << "the next section does not start at this end";
  EXPECT_EQ(cam_poly_check(as_cam(g), 2, 0, &wide), 1u) << "this section does not start at the previous end";
  // Section 2 now ends where it begins, at u = 0. Its start fits the end of section 1, but its end
  // value is just a0 = 100 while section 3 starts at 300, hence detail 2.
  Cam zero_len = three();
  zero_len.p[1].xe = 100;  // length 0
  zero_len.p[1].a[1] = 1e6f;
  const auto z = zero_len.bytes();
  EXPECT_EQ(cam_poly_check(as_cam(z), 2, 100, &wide), 2u) << "no samples, only continuity";
}

class HxrCamStore : public HxrRig {
 protected:
  void SetUp() override {
    HxrRig::SetUp();
    ASSERT_EQ(start(1), 0u);
  }
  // 432 = {501 = index, 500} with the block's length, then its 6-byte segments: the answer
  // of the announcement, or of the last segment.
  HxrAnswer download(uint16_t index, const std::vector<uint8_t>& bytes, uint32_t announced = 0) {
    uint8_t head[6] = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)};
    // A nonzero announced length replaces the true one, which lets a test announce a length that
    // the block does not have.
    const uint32_t n = announced ? announced : static_cast<uint32_t>(bytes.size());
    std::memcpy(head + 2, &n, 4);
    // A refused announcement ends the download here, before a segment is sent; the caller gets
    // that refusal as the answer.
    HxrAnswer a = cyc(432, true, head, 6);
    if (a.error()) return a;
    // 48 bytes go as seven segments by 1070 and the eighth by 1071, which marks the last. Each
    // answer overwrites the one before, so a segment refused on the way shows only if the last one
    // is refused too.
    for (size_t at = 0; at < bytes.size(); at += 6)
      a = cyc(bytes.size() - at <= 6 ? 1071 : 1070, true, bytes.data() + at, std::min<size_t>(6, bytes.size() - at));
    return a;
  }
  // Reading 500 comes first, since it gives the length that decides how many segments follow and
  // which one is read by 1061. A refusal gives an empty vector, which no expected block equals;
  // the last segment is cut to the bytes still due.
  std::vector<uint8_t> upload() {
    const HxrAnswer a = cyc_read(500);
    if (a.error()) return {};
    const uint32_t n = a.u32();
    std::vector<uint8_t> out;
    while (out.size() < n) {
      const HxrAnswer s = cyc_read(n - out.size() <= 6 ? 1061 : 1060);
      EXPECT_FALSE(s.error());
      out.insert(out.end(), s.data.begin(), s.data.begin() + std::min<size_t>(6, n - out.size()));
    }
    return out;
  }
  static void expect_error(const HxrAnswer& a, uint16_t number, uint32_t info, const char* what) {
    // An ASSERT in a helper leaves the helper only: the number and info are not compared for an
    // answer without an error, but the calling test goes on.
    ASSERT_TRUE(a.error()) << what;
    EXPECT_EQ(a.number(), number) << what;
    EXPECT_EQ(a.info(), info) << what;
  }
};

TEST_F(HxrCamStore, DownloadReadBackAndIndex) {
  EXPECT_EQ(cyc_read(501).u32() & 0xFFFF, 1u) << "1 after initialisation";
  expect_error(cyc_read(500), 5300, 0, "no block at index 1");
  const auto b = three().bytes();
  EXPECT_FALSE(download(7, b).error());
  EXPECT_EQ(ax()->pv.p501, 7u) << "the announced index becomes the up/download index";
  EXPECT_EQ(upload(), b);
  EXPECT_FALSE(cyc_write<uint16_t>(501, 1).error());
  expect_error(cyc_read(500), 5300, 0, "index 1 is still empty");
  expect_error(cyc_write<uint16_t>(501, 21), 41, 20, "501 is 1 to 20");
  expect_error(download(21, b), 41, 20, "432's index is 0 to 20");
  EXPECT_FALSE(cyc_write<uint16_t>(501, 7).error());
  // The block for index 0 lands at index 7, the one just selected, and replaces the three-section
  // cam there; the read back shows the new block without another write of 501.
  EXPECT_FALSE(download(0, linear_half().bytes()).error()) << "index 0 keeps the up/download index";
  EXPECT_EQ(upload(), linear_half().bytes());
}

TEST_F(HxrCamStore, RefusalsKeepThePreviousBlock) {
  const auto good = linear_half().bytes();
  ASSERT_FALSE(download(2, good).error());
  expect_error(download(2, std::vector<uint8_t>(40), 40), 5304, 8, "announced length below 48");
  expect_error(download(2, std::vector<uint8_t>(48), 4625), 5304, 8, "announced length above 4624");
  Cam off = linear_half();
  off.p[0].a[0] = 1;
  expect_error(download(2, off.bytes()), 5304, 2, "an automat cam starts at 0");
  EXPECT_EQ(upload(), good) << "the refused block is not stored";
  EXPECT_FALSE(download(15, off.bytes()).error()) << "a CURVE cam may start anywhere";
  Cam warn = linear_half();
  warn.p[0].a[1] = 0.5005f;
  float g = 0;
  // The answer is an error although the block is kept: the end 500.5 misses the slave period by
  // 0.5, which only warns. The gap comes as an f32 behind the two bytes of the error number, so a
  // caller must not take every error as a rejected download.
  const HxrAnswer w = download(2, warn.bytes());
  ASSERT_TRUE(w.error());
  EXPECT_EQ(w.number(), 37111u);
  std::memcpy(&g, w.data.data() + 2, 4);
  EXPECT_NEAR(g, 0.5f, 2e-3);
  EXPECT_FALSE(cyc_write<uint16_t>(501, 2).error());
  EXPECT_EQ(upload(), warn.bytes()) << "the warned block is stored";
}

// A downloaded cam with a coefficient that is no finite number in any polynomial, not
// only a0 of the first or those the end-value check reads, is refused (detail 10) and
// the previous block kept.
TEST_F(HxrCamStore, CoefficientThatIsNoNumberIsRefusedNonFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const auto good = three().bytes();
  ASSERT_FALSE(download(2, good).error());
  struct Row {
    unsigned poly, a;
    float value;
  } rows[] = {{0, 3, nan}, {0, 6, inf}, {1, 1, -inf}, {1, 4, nan}, {0, 2, inf}};
  // Comparisons with NaN are false, so a range test alone can let one through. The rows put NaN
  // and both infinities into different coefficients of two polynomials, and each is tried on the
  // check itself and on the whole download.
  for (const Row& r : rows) {
    Cam c = three();
    c.p[r.poly].a[r.a] = r.value;
    std::vector<uint8_t> padded(c.bytes());
    float g = -1;
    EXPECT_EQ(cam_check_block(as_cam(padded), static_cast<uint32_t>(padded.size()), 2, &g), 10u)
        << "polynomial " << r.poly << " a" << r.a;
    expect_error(download(2, c.bytes()), 5304, 10, "a coefficient that is no number");
    EXPECT_EQ(upload(), good) << "the previous block kept";
  }
}

TEST_F(HxrCamStore, PeriodAboveF32RangeIsAccepted) {
  const Cam c{16777217, 16777216, {poly({0, 1}, 16777216.0f)}};
  EXPECT_FALSE(download(3, c.bytes()).error()) << "xe_n is the period as the motion library computes it, in f32";
}

TEST_F(HxrCamStore, FourthVersionWhileThreeAreHeld) {
  // three versions, each taken by a CURVE block, then a fourth
  const CamProfileData* held[3] = {};
  for (int i = 0; i < 3; ++i) {
    Cam c = linear_half();
    // Period and slope change together, 500 with 0.5, 501 with 0.501 and 502 with 0.502. Each
    // version can be told from the others, and its end still meets its period, so that no warning
    // is raised.
    c.sp = 500 + i;
    c.p[0].a[1] = (500.0f + i) / 1000.0f;
    ASSERT_FALSE(download(4, c.bytes()).error()) << i;
    // Taking the pointer makes the block a user of that version. Index 0 with a null pointer says
    // that it held no cam before, so nothing is given back and three calls occupy three slots.
    held[i] = get_curve_fb_data_ptr(inst.get(), ax(), 0, nullptr, 4);
    ASSERT_NE(held[i], nullptr);
    EXPECT_EQ(held[i]->slave_period, 500 + i);
  }
  // A version in use is not overwritten, since its holders read it through the pointer they were
  // given. With all three slots of index 4 held the download has to be refused.
  expect_error(download(4, linear_half().bytes()), 5315, 0, "every slot is in use");
  EXPECT_EQ(ax()->cam.cur[4], held[2]) << "the newest stays current";
  // the first CURVE block moves to the linear cam: its slot becomes free
  EXPECT_EQ(get_curve_fb_data_ptr(inst.get(), ax(), 4, held[0], CAM_IDX_ONE), &one_mod);
  EXPECT_FALSE(download(4, linear_half().bytes()).error());
  EXPECT_EQ(ax()->cam.slot[4][0].blk, ax()->cam.cur[4]) << "the freed slot holds the new block";
  // versions that the real and the virtual axis's automats hold, started by their
  // commands: HxrCamAutDrive.FourthVersionWhileBothAutomatsAndACurveBlockHoldOne
}

// A null return goes with an error number in the instance: 41 for an index outside the range, 5303
// for a valid index that holds no cam.
TEST_F(HxrCamStore, CurveAccessRefusals) {
  EXPECT_EQ(get_curve_fb_data_ptr(inst.get(), ax(), 0, nullptr, 21), nullptr);
  EXPECT_EQ(inst->resp_error_no, 41u);
  EXPECT_EQ(get_curve_fb_data_ptr(inst.get(), ax(), 0, nullptr, 5), nullptr);
  EXPECT_EQ(inst->resp_error_no, 5303u);
}

TEST_F(HxrCamStore, PolynomialCheckByParId) {
  expect_error(cyc_write<uint16_t>(770, 1), 5303, 0, "no cam at the up/download index");
  ASSERT_FALSE(download(1, three().bytes()).error());
  expect_error(cyc_write<uint16_t>(770, 4), 41, 3, "three polynomials");
  // Speed is master speed times slope: polynomial 1 gives 100 x 1 = 100 and stays below 150,
  // polynomial 2 gives 100 x 2 = 200 and is refused. The info then carries the same detail 7 as
  // cam_poly_check returns.
  ax()->pv.p506 = 100;  // master speed of the automat's shadow parameters
  ax()->pv.p119 = 150;
  EXPECT_FALSE(cyc_write<uint16_t>(770, 1).error());
  expect_error(cyc_write<uint16_t>(770, 2), 37112, 7, "slope 2 at master speed 100");
}

// The CURVE block on a cam of the store, the linear cam and its own profile: its input is
// the I4 variable of a VAR block, written before each cycle.
class HxrCurve : public HxrCamStore {
 protected:
  void SetUp() override {
    HxrCamStore::SetUp();
    ASSERT_FALSE(cyc_write<uint16_t>(777, 4096).error()) << "VAR 0";
    ASSERT_FALSE(cyc_write<uint16_t>(777, 8192).error()) << "CURVE 0";
    ASSERT_FALSE(download(1, linear_half().bytes()).error());
    ASSERT_FALSE(cyc_write<uint16_t>(8200, 4096).error()) << "input: the VAR block's first I4";
  }
  // The cast is unchecked and relies on SetUp having created CURVE 0.
  FbCurve* b() { return static_cast<FbCurve*>(ax()->fb_inst[16 * 16]); }
  HxrAnswer set(uint16_t par, int32_t v) { return cyc_write<int32_t>(par, v); }
  HxrAnswer set16(uint16_t par, uint16_t v) { return cyc_write<uint16_t>(par, v); }
  // the input for the next cycle, then that cycle
  void feed(int32_t x) { ASSERT_FALSE(set(4096, x).error()); }
  // Slots are 32-bit words, one for every 8 ParIDs from 8192 on: 8208 is slot 2 and the result
  // 8232 is slot 5. An f32 slot is copied bit by bit, as a plain conversion would turn its bit
  // pattern into a number.
  float f(unsigned slot) {
    float v;
    std::memcpy(&v, &b()->slot[slot], 4);
    return v;
  }
  float result() { return f(5); }
  float relative() { return f(8); }
  int32_t ioff() { return static_cast<int32_t>(b()->slot[9]); }
  // The factors stretch the cam: with 2 and 3 the linear cam of 1000 by 500 becomes 2000 by 1500,
  // a slope of 0.75 in input and output units.
  void factors(int32_t xf, int32_t yf) {
    ASSERT_FALSE(set(8272, xf).error());
    ASSERT_FALSE(set(8280, yf).error());
  }
};

TEST_F(HxrCurve, NonCyclicContinuesWithTheEndSlopes) {
  ASSERT_FALSE(set16(8208, 1).error());
  factors(2, 3);
  const struct { int32_t x; float y, r; } cases[] = {
      {1000, 750, 750}, {0, 0, 0}, {1999, 1499.25f, 1499.25f}, {2100, 1575, 1500} /* 1500 + 0.75 x 100 */,
      {-100, -75, 0}};
  ASSERT_FALSE(set16(8192, 1).error());
  // Outside 0 to 2000 the result runs on with the end slope while the relative value stops at the
  // cam's edge: 2100 gives 1575 against 1500, and -100 gives -75 against 0. Slots 3 and 4 hold the
  // result once more as a whole number and its remainder.
  for (const auto& k : cases) {
    feed(k.x);
    EXPECT_FLOAT_EQ(result(), k.y) << k.x;
    EXPECT_FLOAT_EQ(relative(), k.r) << k.x;
    EXPECT_FLOAT_EQ(static_cast<float>(static_cast<int32_t>(b()->slot[3])) + f(4), k.y) << "the pair " << k.x;
  }
  EXPECT_EQ(ioff(), 0);
}

TEST_F(HxrCurve, LinearCamOddAndEven) {
  ASSERT_FALSE(set16(8208, 65535).error());
  const struct { uint16_t mode; int32_t x; float y, r; } cases[] = {
      {3, -250, -250, -1}, {3, 250, 250, 1}, {4, -250, 250, 1}, {4, 250, 250, 1}, {1, -250, -250, 0}, {1, 0, 0, 0}};
  for (const auto& k : cases) {
    // The mode has to go through 0, since a running mode refuses another one. The input is fed
    // while the block stands still, so the result checked is that of the starting cycle itself.
    ASSERT_FALSE(set16(8192, 0).error());
    feed(k.x);
    ASSERT_FALSE(set16(8192, k.mode).error());
    EXPECT_FLOAT_EQ(result(), k.y) << k.mode << " " << k.x;
    EXPECT_FLOAT_EQ(relative(), k.r) << k.mode << " " << k.x;
  }
}

TEST_F(HxrCurve, CyclicCrossesPeriodsBothWays) {
  ASSERT_FALSE(set16(8208, 1).error());
  factors(2, 3);
  feed(1999);
  ASSERT_FALSE(set16(8192, 2).error());
  // One period is 2000 in and 1500 out, and the result is the offset plus the relative value: -1
  // gives -1500 + 1499.25. From there 4001 lies three periods ahead, but a cycle crosses one
  // boundary at most and waits at the end value: 1500, then 3000, and 3000.75 once the input's own
  // period is reached.
  const struct { int32_t x; float result; int32_t ioff; float rel; } trace[] = {
      {1999, 1499.25f, 0, 1499.25f}, {2001, 1500.75f, 1500, 0.75f}, {1999, 1499.25f, 0, 1499.25f},
      {-1, -0.75f, -1500, 1499.25f}, {4001, 1500, 0, 1500} /* three periods ahead: one per cycle, at the end */,
      {4001, 3000, 1500, 1500}, {4001, 3000.75f, 3000, 0.75f}};
  for (const auto& k : trace) {
    feed(k.x);
    EXPECT_FLOAT_EQ(result(), k.result) << k.x;
    EXPECT_EQ(ioff(), k.ioff) << k.x;
    EXPECT_FLOAT_EQ(relative(), k.rel) << k.x;
  }
}

// Mode 2 with the input from a VAR R4 that turns NaN or infinite: the result and both
// offsets hold (no walk by a period per cycle), and the input that is a number again
// goes on from where it was, without a jump.
TEST_F(HxrCurve, CyclicHoldsWhileTheInputIsNoNumberNonFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float bad : {nan, inf, -inf}) {
    ASSERT_FALSE(set16(8192, 0).error());
    ASSERT_FALSE(cyc_write<uint16_t>(8200, 4128).error()) << "input: the VAR block's first R4";
    ASSERT_FALSE(cyc_write<float>(4128, 500.0f).error());
    ASSERT_FALSE(set16(8208, 1).error());
    factors(1, 1);
    ASSERT_FALSE(set16(8192, 2).error());
    // One more cycle with the same input in the running mode, so that the reference values are
    // those of steady operation and not of the start.
    ASSERT_FALSE(cyc_write<float>(4128, 500.0f).error());
    const float held = result();
    const int32_t held_off = ioff();
    EXPECT_FLOAT_EQ(held, 250.0f) << "the linear cam 0.5 at 500";
    const double moff = b()->calc.moff;
    // Five cycles tell holding from walking: an offset that moved by one period per cycle would
    // show at once in the exact comparisons, and the return at 502 would not give 0.5 x 502 = 251.
    for (int k = 0; k < 5; ++k) {
      ASSERT_FALSE(cyc_write<float>(4128, bad).error());
      EXPECT_FLOAT_EQ(result(), held) << bad << " cycle " << k;
      EXPECT_EQ(ioff(), held_off) << bad;
      EXPECT_EQ(b()->calc.moff, moff) << bad;
    }
    ASSERT_FALSE(cyc_write<float>(4128, 502.0f).error());
    EXPECT_FLOAT_EQ(result(), 251.0f) << bad << ": continues from the cam, no period walk";
    EXPECT_EQ(ioff(), held_off);
  }
}

TEST_F(HxrCurve, CyclicStartsOnThePeriodGridAndTakesFactorsAtTheBoundary) {
  ASSERT_FALSE(set16(8208, 1).error());
  feed(2500);
  ASSERT_FALSE(set16(8192, 2).error());
  EXPECT_EQ(ioff(), 1000) << "floor(2500 / 1000) periods of 500";
  EXPECT_FLOAT_EQ(result(), 1250.0f);
  // The write is accepted at once but used from the next boundary on. 2600 still gives 1000 + 0.5
  // x 600 = 1300; past 3000 the offset is 1500 and the 100 beyond it count as 50 cam units, which
  // gives 1525 instead of 1550.
  ASSERT_FALSE(set(8272, 2).error()) << "the input factor may change in mode 2";
  feed(2600);
  EXPECT_FLOAT_EQ(result(), 1300.0f) << "still the old factors";
  feed(3100);
  EXPECT_FLOAT_EQ(result(), 1500.0f + 0.5f * 100 / 2) << "the new period takes xf = 2";
}

TEST_F(HxrCurve, PeriodicInputCountsWraps) {
  ASSERT_FALSE(set16(8208, 1).error());
  factors(2, 3);
  // With the input factor 2 the period is 2000, and mode 5 wants the input below it. The refusal's
  // info names the ParID that does not fit.
  feed(2000);
  EXPECT_EQ(set16(8192, 5).number(), 71u);
  EXPECT_EQ(set16(8192, 5).info(), 8272u) << "the input factor is too small for the input";
  ASSERT_FALSE(set(8384, 5).error());
  feed(1990);
  EXPECT_EQ(set16(8192, 5).info(), 8384u);
  ASSERT_FALSE(set(8384, 0).error());
  ASSERT_FALSE(set(8392, -1).error());
  EXPECT_EQ(set16(8192, 5).info(), 8392u);
  ASSERT_FALSE(set(8392, 0).error());
  ASSERT_FALSE(set16(8192, 5).error());
  EXPECT_FLOAT_EQ(result(), 1492.5f);
  // The fall from 1990 to 10 counts as 20 forward across the boundary, not 1980 back: the offset
  // grows by 1500 and the result by 15. The way back to 1990 takes the same offset off again.
  feed(10);
  EXPECT_EQ(ioff(), 1500);
  EXPECT_FLOAT_EQ(result(), 1507.5f);
  feed(1990);
  EXPECT_EQ(ioff(), 0) << "and backwards";
}

TEST_F(HxrCurve, OwnProfileBeforeAnyCommandIsZero) {
  // 65532 selects the profile that the block's own compensation commands build, so the mode may
  // start before one has run; the result is then 0 on both sides of the start.
  ASSERT_FALSE(set16(8208, 65532).error());
  ASSERT_FALSE(set16(8192, 1).error());
  for (int32_t x : {-5, 0, 1, 7, 100000}) {
    feed(x);
    EXPECT_EQ(result(), 0.0f) << x;
  }
}

TEST_F(HxrCurve, LocksAndRefusals) {
  EXPECT_EQ(set16(8192, 6).number(), 1002u);
  EXPECT_EQ(set16(8288, 5).number(), 1002u);
  EXPECT_EQ(set16(8208, 3).number(), 5303u) << "index 3 holds no cam";
  EXPECT_EQ(set16(8208, 21).number(), 41u);
  EXPECT_EQ(set(8272, 0).number(), 54u);
  EXPECT_EQ(cyc_write<float>(8328, 0.0f).number(), 52u) << "vm must be positive";
  ASSERT_FALSE(set16(8208, 1).error());
  EXPECT_EQ(ax()->cam.slot[1][0].use, 1) << "the block counts as the cam's user";
  ASSERT_FALSE(set16(8192, 1).error());
  // What the running curve depends on is locked, the factors included, whereas mode 2 takes a new
  // input factor at a period boundary.
  for (uint16_t par : {8200, 8208, 8288, 8384, 8392, 8272, 8280}) EXPECT_EQ(set(par, 1).number(), 1021u) << par;
  EXPECT_EQ(set16(8192, 2).number(), 1021u) << "only 0 while a mode runs";
  ASSERT_FALSE(set16(8192, 0).error());
  // Selecting the linear cam gives the stored one back, which its use count shows. Without this
  // step the slot would stay occupied for later downloads to index 1.
  ASSERT_FALSE(set16(8208, 65535).error());
  EXPECT_EQ(ax()->cam.slot[1][0].use, 0) << "released";
  EXPECT_EQ(set16(8208, 3).number(), 5303u);
  EXPECT_EQ(b()->slot[2], 65535u) << "a refused index keeps the old one";
}

TEST_F(HxrCurve, ShortestMasterDistanceCommandBuildsItsProfile) {
  // vm 1000, k1 0, k2 1, slave distance 1000, a1 = a2 = 1000, slave speeds up to 2000
  ASSERT_FALSE(set(8304, 1000).error());
  ASSERT_FALSE(cyc_write<float>(8312, 0.0f).error());
  ASSERT_FALSE(cyc_write<float>(8328, 1000.0f).error());
  ASSERT_FALSE(cyc_write<float>(8336, 2000.0f).error());
  ASSERT_FALSE(cyc_write<float>(8352, 1000.0f).error());
  ASSERT_FALSE(cyc_write<float>(8360, 1000.0f).error());
  ASSERT_FALSE(set16(8288, 2).error());
  EXPECT_EQ(b()->slot[22], 1u) << "running";
  EXPECT_EQ(set16(8192, 1).number(), 1021u) << "no mode while a command runs";
  // The command is worked off in the cycles after its write; slot 22 goes back to 0 when the
  // profile is complete, and only then can a mode start.
  cycle(3);
  EXPECT_EQ(b()->slot[22], 0u);
  // peak speed l = sqrt(1.5E6): (l + (l - 1000)) / a1 seconds at 1000 master units/s
  const float l = std::sqrt(1.5e6f);
  EXPECT_FLOAT_EQ(f(23), std::trunc(1000.0f / 1000.0f * (2 * l - 1000) + 1.1f));
  EXPECT_EQ(b()->comp.master_period, 1450);
  EXPECT_EQ(b()->comp.slave_period, 1000);
  ASSERT_FALSE(set16(8208, 65532).error());
  ASSERT_FALSE(set16(8192, 1).error());
  feed(1450);
  EXPECT_NEAR(result(), 1000.0f, 1e-2);
  feed(1460);
  EXPECT_NEAR(result(), 1010.0f, 1e-2) << "beyond its end with the exit slope k2 = 1";
}

// A built compensation: its end points and the slopes at each section boundary.
void expect_continuous(const CompGearPar& p, const CamPoly* cam, unsigned n, const char* what) {
  // Slopes are slave units per master unit, thus slave speed over master speed: 200 at vm 1000 is
  // a slope of 0.2.
  EXPECT_EQ(cam[0].a[0], 0.0f) << what;
  EXPECT_NEAR(cam[0].a[1], p.vs / p.vm, 1e-6) << what;
  // The tolerance on values grows with the slave distance, as f32 rounding does, but is never
  // tighter than for a distance of 1.
  const float scale = std::max(1.0f, std::fabs(p.Y));
  // polynom_xe counts from 1, so the end of polynomial k is compared with cam[k], the section
  // after it. The end value itself is left to the caller, since a speed change has no slave
  // distance to meet.
  for (unsigned k = 1; k < n; ++k) {
    EXPECT_NEAR(polynom_xe(k, cam), cam[k].a[0], 1e-4 * scale) << what << " value at the end of " << k;
    EXPECT_NEAR(diff_polynom_xe(k, cam), cam[k].a[1], 1e-4) << what << " slope at the end of " << k;
  }
  EXPECT_NEAR(diff_polynom_xe(n, cam), p.ve / p.vm, 1e-4) << what;
}

CompGearPar gear(float X, float Y, float vs, float ve, float a1) {
  CompGearPar p{};
  // inv_a1 is the reciprocal of a1 held beside it; a test that changes a1 alone leaves the old
  // reciprocal in place. The speed limits are symmetric, and vm = 1000 makes 1000 master units one
  // second.
  p.X = X, p.Y = Y, p.vs = vs, p.ve = ve, p.vm = 1000;
  p.vmax = 2000, p.vmin = -2000, p.a1 = a1, p.inv_a1 = 1 / a1, p.a2 = a1, p.r = 1;
  return p;
}

TEST(HxrCompGear, SevenSectionsJoinPositionAndSlope) {
  const struct { const char* what; CompGearPar p; int result; bool jerk; } cases[] = {
      {"triangles", gear(1000, 500, 0, 500, 1e5f), 0, true},
      {"jerk phases at a1", gear(1000, 500, 0, 500, 2000), 0, true},
      {"start speed above vmax: starts on its plateau", gear(1000, 2500, 3000, 1000, 1e5f), 1, false},
      {"acceleration above a1: no jerk phases", gear(1000, 500, 0, 500, 100), 5, false},
      {"backwards", gear(1000, -300, 200, -100, 1e5f), 0, true},
  };
  // Results 1 and 5 report a limit that could not be kept, yet the curve is complete: it still
  // joins and ends at X and Y. With a1 = 100, for example, one second is not enough to go from 0
  // to 500. Without jerk phases the first section has length 0.
  for (const auto& k : cases) {
    CamPoly cam[COMP_SECTIONS];
    EXPECT_EQ(init_compgear(&k.p, cam), k.result) << k.what;
    expect_continuous(k.p, cam, COMP_SECTIONS, k.what);
    EXPECT_NEAR(cam[6].xe, k.p.X, 1e-3) << k.what;
    EXPECT_NEAR(polynom_xe(COMP_SECTIONS, cam), k.p.Y, 1e-4 * std::max(1.0f, std::fabs(k.p.Y))) << k.what;
    EXPECT_EQ(cam[0].xe > 0, k.jerk) << k.what;
  }
}

TEST(HxrCompGear, SpeedChangeInThreeSections) {
  CamPoly cam[COMP_SECTIONS];
  CompGearPar p = gear(2000, 0, 200, 800, 1000);
  p.tj = 0.1f;
  EXPECT_EQ(init_compgear_v(2, &p, cam), 0);
  expect_continuous(p, cam, 3, "type 2");
  EXPECT_NEAR(cam[2].xe, 2000, 1e-3);
  // The entry behind the three sections carries the slave value reached at their end in its a0, so
  // the array needs room for a fourth.
  EXPECT_NEAR(cam[3].a[0], polynom_xe(3, cam), 1e-3) << "the slave value at its end";
  EXPECT_EQ(init_compgear_v(1, &p, cam), 0);
  expect_continuous(p, cam, 3, "type 1");
  // Type 1 finds the master distance itself instead of filling X: 0.6 s for the change of 600 and
  // 0.1 s of jolt time make 700 master units, not 2000.
  EXPECT_NEAR(cam[2].xe / p.vm, 0.6f + 0.1f, 1e-5) << "600 / a1 plus one jolt time";
  p.vs = -800;
  p.Y = 100;
  // From -800 to 800 the mean speed is 0, so no duration, however long, covers the slave distance
  // of 100.
  EXPECT_EQ(init_compgear_v(3, &p, cam), 6) << "vs = -ve gives no speed for a slave distance";
  p = gear(100, 0, 0, 800, 1000);
  EXPECT_EQ(init_compgear_v(2, &p, cam), 5) << "0.1 s is too short for 800 at 1000";
}

// Parameters that are no numbers, or a curve that overflows f32 (the automat's master
// speed from a slave factor source wired onto the slave's own set position), give no
// curve: COMP_GEAR_NONE and a cam of zeros, never a NaN or an infinity in a section.
TEST(HxrCompGear, NonFiniteParametersGiveNoCurve) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // The parameters come by value, so the shared base stays finite and each row differs from it in
  // one member only.
  auto with = [](CompGearPar p, float CompGearPar::*f, float v) { return p.*f = v, p; };
  const CompGearPar base = gear(1000, 500, 0, 500, 2000);
  const struct { const char* what; CompGearPar p; } cases[] = {
      {"master distance NaN", with(base, &CompGearPar::X, nan)},
      {"slave distance NaN", with(base, &CompGearPar::Y, nan)},
      {"start speed NaN", with(base, &CompGearPar::vs, nan)},
      {"end speed +inf", with(base, &CompGearPar::ve, inf)},
      {"master speed NaN", with(base, &CompGearPar::vm, nan)},
      {"master speed +inf", with(base, &CompGearPar::vm, inf)},
      {"slave distance beyond f32 on squaring", with(base, &CompGearPar::Y, 3e38f)},
      {"acceleration NaN", with(base, &CompGearPar::a1, nan)},
  };
  for (const auto& k : cases) {
    CamPoly cam[COMP_SECTIONS];
    // The bytes 0x7f make large finite numbers, so a zero found afterwards was written by the call
    // and was not there by chance.
    std::memset(cam, 0x7f, sizeof cam);
    EXPECT_EQ(init_compgear(&k.p, cam), COMP_GEAR_NONE) << k.what;
    for (unsigned i = 0; i < COMP_SECTIONS; ++i) {
      EXPECT_EQ(cam[i].xe, 0.0f) << k.what << " section " << i;
      for (float a : cam[i].a) EXPECT_EQ(a, 0.0f) << k.what << " section " << i;
    }
    CamPoly v[COMP_SECTIONS];
    const int r = init_compgear_v(2, &k.p, v);
    for (unsigned i = 0; i < 4; ++i) {
      EXPECT_TRUE(std::isfinite(v[i].xe)) << k.what << " speed change, section " << i;
      for (float a : v[i].a) EXPECT_TRUE(std::isfinite(a)) << k.what << " speed change, section " << i;
    }
    // The rows with a slave distance of NaN or 3e38 skip this comparison, NaN because it compares
    // false; for them only finite sections are asked of the speed change, which the test above
    // builds with Y = 0.
    if (std::fabs(k.p.Y) < 1e30f) {
      EXPECT_EQ(r, COMP_GEAR_NONE) << k.what << " speed change";
    }
  }
  CamPoly ok[COMP_SECTIONS];
  EXPECT_EQ(init_compgear(&base, ok), 0) << "the finite case still builds";
}

TEST(HxrCompGear, Feasibility) {
  CompGearPar p = gear(0, 1000, 0, 1000, 1000);
  float x = 0;
  ASSERT_EQ(sx_min_compgear(&p, &x), 0);
  EXPECT_NEAR(x, 2 * std::sqrt(1.5e6f) - 1000, 1e-2);
  p.vmax = 1100;  // a plateau at 1100
  ASSERT_EQ(sx_min_compgear(&p, &x), 0);
  // At the plateau the two ramps cost 1100^2 / 2000 and 100^2 / 2000 slave units against full
  // speed. The distance becomes 1610 / 1.1 = 1463.6, longer than the 1449.5 without the cap.
  EXPECT_NEAR(x, (1000 + 0.0005f * (100 * 100 + 1100 * 1100)) / 1.1f, 1e-2);
  p.vmax = 900;
  EXPECT_EQ(sx_min_compgear(&p, &x), 1) << "the exit speed is above vmax";
  p = gear(2000, 0, 0, 0, 1000);
  float y = 0;
  ASSERT_EQ(sy_pos_max_compgear(&p, &y), 0);
  EXPECT_NEAR(y, 1000, 1e-2) << "1 s up, 1 s down at 1000";
  ASSERT_EQ(sy_neg_max_compgear(&p, &y), 0);
  EXPECT_NEAR(y, -1000, 1e-2);
  p.vs = 2500;
  EXPECT_EQ(sy_pos_max_compgear(&p, &y), 1);
  // each distance found builds a curve within the limits
  p = gear(0, 1000, 0, 1000, 1000);
  ASSERT_EQ(sx_min_compgear(&p, &x), 0);
  // The same rounding up to whole master units as in the CURVE command, here to 1450, keeps the
  // distance above the minimum, so the curve must build with result 0.
  p.X = std::trunc(x + 1.1f);
  CamPoly cam[COMP_SECTIONS];
  EXPECT_EQ(init_compgear(&p, cam), 0);
  expect_continuous(p, cam, COMP_SECTIONS, "at the shortest distance");
}

}  // namespace
