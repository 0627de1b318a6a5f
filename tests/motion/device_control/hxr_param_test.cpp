// Parameter access by ParID through the cyclic and acyclic channels of a started axis:
// the dispatcher's error answers, the loop-control gate, plain values and groups, data
// blocks in segments in both directions, and the handlers that take addresses, which
// accept only the instance's own data.
#include "hxr_rig.hpp"
#include "hxr_msg.h"
#include "hxr_parid_tab.h"
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include <set>

namespace {

class HxrParam : public HxrRig {
 protected:
  void SetUp() override {
    HxrRig::SetUp();
    ASSERT_EQ(start(), 0u);
  }
  static std::set<uint16_t> catalogue() {
    std::set<uint16_t> s;
#define HXR_PAR(id, ...) s.insert(id);
#define HXR_PAIR(id, ...) s.insert(id);
#define HXR_GROUP(id, ...) s.insert(id);
#define HXR_SEG(id, ...) s.insert(id);
#define HXR_BLOCK(id, ...) s.insert(id);
#define NC_ONLY(...)
#include "orv10/parid_rows.h"
#undef HXR_PAR
#undef HXR_PAIR
#undef HXR_GROUP
#undef HXR_SEG
#undef HXR_BLOCK
#undef NC_ONLY
    return s;
  }
  void expect_error(const HxrAnswer& a, uint16_t number, uint32_t info, const std::string& what) {
    ASSERT_TRUE(a.error()) << what;
    EXPECT_EQ(a.number(), number) << what;
    EXPECT_EQ(a.info(), info) << what;
  }
  // A download of `bytes` through the cyclic channel, started by writing `par_id`.
  void download_cyclic(uint16_t par_id, const std::vector<uint8_t>& bytes) {
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    ASSERT_FALSE(cyc_write(par_id, n).error());
    for (size_t at = 0; at < bytes.size(); at += 6) {
      const bool last = bytes.size() - at <= 6;
      const HxrAnswer a = cyc(last ? 1071 : 1070, true, bytes.data() + at, std::min<size_t>(6, bytes.size() - at));
      ASSERT_FALSE(a.error()) << "segment at " << at << " error " << a.number();
    }
  }
};

TEST_F(HxrParam, RefusedRequestsAnswerTheirErrorOnBothChannels) {
  const struct { uint16_t par_id; bool write; uint16_t error; } cases[] = {
      {2, false, 1},     {2, true, 1},      {113, true, 3},  {86, false, 4},   {1419, false, 1},
      {1509, true, 1},   {64200, false, 1}, {64251, false, 1}, {1800, false, 1}, {5000, true, 1},
      {64201, true, 1002} /* a velocity of 0 is refused */, {183, true, 3},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.par_id) + (c.write ? " write" : " read");
    uint32_t zero = 0;
    expect_error(cyc(c.par_id, c.write, &zero, 4), c.error, 0, what + " cyclic");
    expect_error(acyc(c.par_id, c.write, {0, 0, 0, 0}), c.error, 0, what + " acyclic");
  }
}

TEST_F(HxrParam, EveryParIdOutsideTheCatalogueIsUnknown) {
  const std::set<uint16_t> known = catalogue();
  EXPECT_EQ(known.size(), 495u);
  uint32_t zero = 0;
  for (uint32_t id = 0; id < 1800; ++id) {
    if (known.count(static_cast<uint16_t>(id))) continue;
    for (bool write : {false, true}) {
      const HxrAnswer a = cyc(static_cast<uint16_t>(id), write, &zero, 4);
      ASSERT_TRUE(a.error() && a.number() == 1) << id << (write ? " write" : " read");
    }
  }
  for (uint32_t id = 64200; id <= 64250; ++id) {
    if (known.count(static_cast<uint16_t>(id))) continue;
    ASSERT_EQ(cyc_read(static_cast<uint16_t>(id)).number(), 1u) << id;
  }
}

// Every writable REAL ParID of the catalogue, on both channels: NaN, +inf and -inf are
// answered with 73 ("Invalid R4 floating point format") before the ParID's own checks,
// and a readable one keeps the value it had. A ParID that a later part serves stays
// unknown (1).
struct R4Row {
  uint16_t id;
  bool readable, later;
};
std::vector<R4Row> writableReals() {
  std::vector<R4Row> v;
  const auto row = [&](uint16_t id, int r4, const char* access, const char* handler) {
    const std::string a = access;
    if (r4 && a.find('W') != std::string::npos)
      v.push_back({id, a.find('R') != std::string::npos, std::string(handler) == "LATER"});
  };
#define HXR_PAR(id, type, name, access, flags, handler) row(id, std::string(#type) == "R4", access, #handler);
#define HXR_PAIR(...)
#define HXR_GROUP(...)
#define HXR_SEG(...)
#define HXR_BLOCK(...)
#define NC_ONLY(...)
#include "orv10/parid_rows.h"
#undef HXR_PAR
#undef HXR_PAIR
#undef HXR_GROUP
#undef HXR_SEG
#undef HXR_BLOCK
#undef NC_ONLY
  return v;
}

TEST_F(HxrParam, EveryWritableRealParIdRefusesValuesThatAreNotNumbersNonFinite) {
  const std::vector<R4Row> rows = writableReals();
  ASSERT_GT(rows.size(), 50u) << "the catalogue's writable REAL ParIDs";
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  size_t checked = 0;
  for (const R4Row& r : rows) {
    const HxrAnswer before = cyc_read(r.id);
    for (float x : bad) {
      for (int channel = 0; channel < 2; ++channel) {
        const std::string what = std::to_string(r.id) + (channel ? " acyclic " : " cyclic ") + std::to_string(x);
        uint8_t bytes[4];
        std::memcpy(bytes, &x, 4);
        const HxrAnswer a = channel ? acyc(r.id, true, {bytes[0], bytes[1], bytes[2], bytes[3]}) : cyc(r.id, true, bytes, 4);
        ASSERT_TRUE(a.error()) << what;
        EXPECT_EQ(a.number(), r.later ? 1u : 73u) << what;
        if (r.readable && !before.error()) {
          const HxrAnswer after = cyc_read(r.id);
          EXPECT_EQ(after.u32(), before.u32()) << what << ": the old value kept";
        }
      }
    }
    ++checked;
  }
  EXPECT_EQ(checked, rows.size());
}

TEST_F(HxrParam, LoopControlRefusesParametersNotMarkedForIt) {
  ax()->ctrl_state = 1;
  expect_error(cyc_write<uint32_t>(109, 4000), 1003, 0, "109 with the controller on");
  EXPECT_FALSE(cyc_write<int32_t>(584, 7).error()) << "584 may be written while the loop runs";
  ax()->ctrl_state = 0;
  const HxrAnswer off = cyc_write<uint32_t>(109, 4000);
  EXPECT_NE(off.number(), 1003u) << "past the gate with the controller off";
}

TEST_F(HxrParam, ValuesAreWrittenAndReadBackPerAxis) {
  const HxrAnswer w = cyc_write<int32_t>(584, 12345);
  EXPECT_EQ(w.par_id, 584u);
  EXPECT_EQ(cyc_read(584).u32(), 12345u);
  EXPECT_EQ(cyc_read(584, 1).u32(), 0u) << "the other axis keeps its own";
  EXPECT_FALSE(cyc_write<float>(586, 2.5f, 1).error());
  float f = 0;
  const HxrAnswer r = acyc(586, false, {}, 1);
  std::memcpy(&f, r.data.data(), 4);
  EXPECT_EQ(f, 2.5f);
  // library-wide and start values
  EXPECT_EQ(cyc_read(310).u32(), 1u);
  EXPECT_EQ(cyc_read(292).u32(), 0u);
  EXPECT_EQ(cyc_read(1162).data[0], 1u);
  EXPECT_EQ(cyc_read(1052).u32() & 0xFFFF, 32u) << "boot state at start";
  EXPECT_FALSE(cyc(1050, true).error());
  EXPECT_EQ(cyc_read(1052).u32() & 0xFFFF, 16u);
  EXPECT_FALSE(cyc_write<uint16_t>(1051, 1).error());
  EXPECT_EQ(cyc_read(1052).u32() & 0xFFFF, 32u);
  EXPECT_EQ(cyc_read(757).u32(), systime) << "the system time of the cycle";
}

TEST_F(HxrParam, FrameLayoutAndStartBits) {
  const struct { uint16_t id; uint16_t value; } layout[] = {{1004, 0}, {1005, 0}, {1006, 96}, {1007, 256}, {1008, 96}, {947, 416}};
  for (const auto& l : layout) EXPECT_EQ(cyc_read(l.id).u32() & 0xFFFF, l.value) << l.id;
  EXPECT_EQ(cyc_read(178).u32() & 0x1u, 0x1u);
  EXPECT_EQ(cyc_read(179).u32() & 0x100000u, 0x100000u);
  EXPECT_EQ(buffers[0].resp.status & 0x100000u, 0x100000u) << "status bits in the response record";
}

TEST_F(HxrParam, CyclicDownloadCollectsBytesLowestFirstAndChecksTheLastSegment) {
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  download_cyclic(750, bytes);
  const HxrSequSlot& s = ax()->sequ[0];
  ASSERT_NE(s.data, nullptr);
  EXPECT_EQ(s.length, 13u);
  EXPECT_EQ(std::vector<uint8_t>(s.data, s.data + 13), bytes);
  uint32_t w = 0;
  std::memcpy(&w, s.data + 12, 4);
  EXPECT_EQ(w, 13u) << "the last word holds the last byte lowest, the rest zero";

  ASSERT_FALSE(cyc_write<uint32_t>(750, 13).error());
  EXPECT_FALSE(cyc(1070, true, bytes.data(), 6).error());
  expect_error(cyc(1071, true, bytes.data() + 6, 6), 19, 0, "1071 as the second of three segments");
  expect_error(cyc(1070, true, bytes.data(), 6), 11, 0, "the download was dropped");
  ASSERT_FALSE(cyc_write<uint32_t>(750, 4).error());
  expect_error(cyc(1070, true, bytes.data(), 6), 17, 0, "1070 for the last segment");
  EXPECT_EQ(ax()->xfer.dnl_parid, 0u);
}

TEST_F(HxrParam, CyclicUploadInSixByteSegments) {
  const std::vector<uint8_t> bytes = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  download_cyclic(750, bytes);
  const HxrAnswer start = cyc_read(750);
  ASSERT_FALSE(start.error());
  EXPECT_EQ(start.u32(), 10u) << "the bytes to upload";
  expect_error(cyc_read(750), 8, 0, "a second upload while one runs");
  const HxrAnswer s1 = cyc_read(1060);
  EXPECT_EQ(std::vector<uint8_t>(s1.data.begin(), s1.data.begin() + 6), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6));
  const HxrAnswer s2 = cyc_read(1061);
  EXPECT_EQ(std::vector<uint8_t>(s2.data.begin(), s2.data.begin() + 6), (std::vector<uint8_t>{16, 17, 18, 19, 0, 0}))
      << "the block's bytes, then fill";
  expect_error(cyc_read(1060), 10, 0, "the upload ended with 1061");

  ASSERT_FALSE(cyc_read(750).error());
  EXPECT_FALSE(cyc_read(1060).error());
  expect_error(cyc_read(1060), 16, 0, "1060 for the last segment");
  expect_error(cyc_read(1061), 10, 0, "error 16 ended the upload");
}

TEST_F(HxrParam, UploadNeverReadsPastTheBlock) {
  download_cyclic(750, {1, 2, 3, 4});
  ASSERT_FALSE(cyc_read(750).error());
  const HxrAnswer a = cyc_read(1061);
  EXPECT_EQ(std::vector<uint8_t>(a.data.begin(), a.data.begin() + 6), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0}));
}

TEST_F(HxrParam, AcyclicSegmentsCarryUpTo252Bytes) {
  std::vector<uint8_t> bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  ASSERT_FALSE(acyc(750, true, {44, 1, 0, 0}).error());
  ASSERT_FALSE(acyc(1070, true, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 252)).error());
  ASSERT_FALSE(acyc(1071, true, std::vector<uint8_t>(bytes.begin() + 252, bytes.end())).error());
  ASSERT_EQ(ax()->sequ[0].length, 300u);
  EXPECT_EQ(std::vector<uint8_t>(ax()->sequ[0].data, ax()->sequ[0].data + 300), bytes);
  uint32_t len = 0;
  ASSERT_EQ(acyc(750, false, {}, 0, &len).u32(), 300u);
  EXPECT_EQ(len, 10u);
  const HxrAnswer a = acyc(1060, false, {}, 0, &len);
  EXPECT_EQ(len, 256u);
  EXPECT_EQ(std::vector<uint8_t>(a.data.begin(), a.data.begin() + 252), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 252));
  const HxrAnswer b = acyc(1061, false, {}, 0, &len);
  EXPECT_EQ(len, 4u + 48u);
  EXPECT_EQ(std::vector<uint8_t>(b.data.begin(), b.data.begin() + 48), std::vector<uint8_t>(bytes.begin() + 252, bytes.end()));
}

TEST_F(HxrParam, GroupDownloadOnTheAcyclicChannelStartsWithTheRestOfItsRequest) {
  // 544: index (2 bytes), length (4 bytes), then the block from the 12th byte on
  std::vector<uint8_t> req = {4, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (uint8_t i = 0; i < 12; ++i) req.push_back(static_cast<uint8_t>(0xA0 + i));
  ASSERT_FALSE(acyc(544, true, req).error());
  EXPECT_EQ(ax()->sequ_index, 4u);
  ASSERT_EQ(ax()->sequ[3].length, 12u) << "complete within the first request";
  EXPECT_EQ(ax()->sequ[3].data[0], 0xA0u);
  EXPECT_EQ(ax()->sequ[3].data[11], 0xABu);
  EXPECT_EQ(ax()->xfer.dnl_parid, 0u);
  expect_error(acyc(544, true, {11, 0, 4, 0, 0, 0}), 41, 10, "index 11");
}

TEST_F(HxrParam, RangeChecks) {
  HxrInst* h = inst.get();
  h->glax = ax();
  const struct { float v; uint16_t error; } r4[] = {{1e-40f, 73}, {INFINITY, 73}, {NAN, 73}, {2.0f, 40}, {-2.0f, 52}, {0.5f, 0}};
  for (const auto& c : r4) {
    h->resp_error_no = 0;
    EXPECT_EQ(check_range_fl(h, c.v, -1.0f, 1.0f), c.error ? 1 : 0) << c.v;
    EXPECT_EQ(h->resp_error_no, c.error) << c.v;
  }
  h->resp_error_no = 0;
  EXPECT_EQ(check_range_ui4(h, 11, 1, 10), 1);
  EXPECT_EQ(h->resp_error_no, 41u);
  EXPECT_EQ(h->resp_error_add_info, 10u);
  EXPECT_EQ(check_range_i4(h, -5, -4, 4), 1);
  EXPECT_EQ(h->resp_error_no, 54u);
  EXPECT_EQ(h->resp_error_add_info, static_cast<uint32_t>(-4));
  EXPECT_EQ(check_range_ui4_par(h, 922, 0, 1, 5), 1);
  EXPECT_EQ(h->resp_error_no, 71u);
  EXPECT_EQ(h->resp_error_add_info, 922u);
}

TEST_F(HxrParam, TestAccessTakesOnlyAddressesOfTheInstance) {
  int32_t host_value = 77;
  const auto addr = [](const void* p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); };
  expect_error(cyc_write<int32_t>(177, addr(&host_value)), 1002, 0, "an address outside the instance");
  ASSERT_FALSE(cyc_write<int32_t>(584, -2).error());
  ASSERT_FALSE(cyc_write<int32_t>(177, addr(&ax()->pv.p584)).error());
  EXPECT_EQ(cyc_read(414).u32(), static_cast<uint32_t>(-2)) << "4 bytes after 177";
  ASSERT_FALSE(cyc_write<uint8_t>(1577, 3).error());
  EXPECT_EQ(cyc_read(414).u32(), static_cast<uint32_t>(-2)) << "signed 2 bytes";
  ASSERT_FALSE(cyc_write<uint8_t>(1577, 6).error());
  EXPECT_EQ(cyc_read(414).u32(), 0xFFFEu) << "unsigned 2 bytes";
  for (uint8_t t : {0, 9}) expect_error(cyc_write<uint8_t>(1577, t), 1002, 0, "data type " + std::to_string(t));
  ASSERT_FALSE(cyc_write<uint8_t>(1577, 4).error());
  expect_error(cyc_write<int32_t>(414, 5), 1002, 0, "no unlock word");
  ASSERT_FALSE(cyc_write<int32_t>(499, 0x4F52).error());
  ASSERT_FALSE(cyc_write<int32_t>(414, 5).error());
  EXPECT_EQ(cyc_read(584).u32(), 5u);
  expect_error(cyc_write<int32_t>(414, 6), 1002, 0, "the unlock word is used up");
  // a state of the library may be read, never written
  ASSERT_FALSE(cyc_write<int32_t>(177, addr(&ax()->status_cyc)).error());
  EXPECT_EQ(cyc_read(414).u32(), ax()->status_cyc);
  ASSERT_FALSE(cyc_write<int32_t>(499, 0x4F52).error());
  expect_error(cyc_write<int32_t>(414, 0), 1002, 0, "a write to a state of the library");
  EXPECT_EQ(host_value, 77);
}

TEST_F(HxrParam, SystemVariableAddressesRedirectTheirReadParId) {
  int32_t host_value = 1;
  expect_error(cyc_write<int32_t>(1080, 0), 1002, 0, "address 0");
  expect_error(cyc_write<int32_t>(1080, static_cast<int32_t>(reinterpret_cast<uintptr_t>(&host_value))), 1002, 0,
               "an address outside the instance");
  ASSERT_FALSE(cyc_write<int32_t>(585, 4242).error());
  ASSERT_FALSE(cyc_write<int32_t>(1083, static_cast<int32_t>(reinterpret_cast<uintptr_t>(&ax()->pv.p585))).error());
  EXPECT_EQ(cyc_read(1093).u32(), 4242u);
  EXPECT_EQ(cyc_read(1083).u32(), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&ax()->pv.p585)));
  EXPECT_EQ(cyc_read(1090).u32(), 0u) << "the others keep their own value";
}

TEST_F(HxrParam, CrosslinkNamesAnAxisOfTheSameInterface) {
  expect_error(cyc_write<uint16_t>(1197, 256), 1002, 0, "station 256");
  expect_error(cyc_write<uint16_t>(1197, 12), 1013, 12, "station 12 without axis");
  ASSERT_FALSE(cyc_write<uint16_t>(1197, 2).error());
  EXPECT_EQ(ax()->crosslink_axis, 2u);
  EXPECT_EQ(cyc_read(1197).u32() & 0xFFFF, 2u);
}

TEST_F(HxrParam, TablesHaveTheirSizesAndGroupLists) {
  EXPECT_EQ(sizeof inst->parid_tab / sizeof inst->parid_tab[0], 1801u);
  EXPECT_EQ(sizeof inst->hxr_parid_tab / sizeof inst->hxr_parid_tab[0], 51u);
  EXPECT_EQ(sizeof(HxrParRec), 12u);
  EXPECT_EQ(sizeof id_grp_tab, 26u * 5u * 2u);
  const HxrParRec& g115 = inst->parid_tab[115];
  const HxrParRec& g931 = inst->parid_tab[931];
  ASSERT_EQ(hxr_rec_type(&g115), HXR_T_GROUP);
  const auto* l115 = reinterpret_cast<const uint16_t*>(g115.var);
  const auto* l931 = reinterpret_cast<const uint16_t*>(g931.var);
  EXPECT_NE(l115, l931) << "equal members, separate lists";
  EXPECT_EQ(std::vector<uint16_t>(l115, l115 + 5), (std::vector<uint16_t>{159, 419, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint16_t>(id_grp_tab[25], id_grp_tab[25] + 5), (std::vector<uint16_t>{180, 181, 0, 0, 0}));
  EXPECT_EQ(inst->parid_tab[1060].b9 & HXR_B9_LEN_MASK, 6u);
  EXPECT_EQ(inst->parid_tab[113].b10 & HXR_B10_PAIR, HXR_B10_PAIR);
  EXPECT_EQ(inst->parid_tab[24].b9 & HXR_B9_LOOP, HXR_B9_LOOP);
  EXPECT_EQ(inst->parid_tab[24].b10 & HXR_B10_CYCLIC, HXR_B10_CYCLIC);
}

}  // namespace
