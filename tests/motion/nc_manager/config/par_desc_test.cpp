// Parameter descriptors: the built-in tables laid out from the one source table, and the
// sizing, copying and text conversions of a ParID's data by its descriptor.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "nc_msg_text.h"
#include "nc_par_desc.h"

namespace {

// A small descriptor table of the test's own: records {ParID, type, arg} (sorted) and
// structures of record numbers.
struct Rec { uint16_t id; uint8_t type, arg; };
// Lays out a little-endian record count, n records of 4 bytes and then the structures, 8 bytes
// each. With n = 32 the structures start at 2 + 4 * 32 = 130. Records beyond n and fields beyond
// four are dropped without notice.
std::vector<uint8_t> table(const std::vector<Rec>& recs, const std::vector<std::vector<uint16_t>>& structs,
                           uint32_t n = 32) {
  std::vector<uint8_t> d{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
  for (uint32_t i = 0; i < n; ++i) {
    // Unused records get the highest key, so the table stays sorted behind the real ones.
    Rec r = i < recs.size() ? recs[i] : Rec{0xFFFF, 0, 0};
    d.insert(d.end(), {static_cast<uint8_t>(r.id), static_cast<uint8_t>(r.id >> 8), r.type, r.arg});
  }
  for (auto& s : structs)
    for (unsigned k = 0; k < 4; ++k) {
      // Unused places of a structure hold 0, the number of the empty record for ParID 0.
      uint16_t v = k < s.size() ? s[k] : 0;
      d.insert(d.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    }
  return d;
}

// Records 1.. : 1 I1, 2 I2, 3 I4, 4 UI1, 5 UI2, 6 UI4, 7 REAL, 8 T5, 9 bytes(10),
// 10 struct {UI2, REAL}, 11 type 20, 12 struct {UI2, bytes(3)}, 13 BOOL, 14 struct {I4, I4, I4, I4}.
const std::vector<uint8_t>& fixture() {
  // Static, because the tests keep only the pointer from data(). For type 12 the argument is the
  // index of the structure. ParID 120 uses structure 1, which joins record 5 (UI2) and record 15
  // (4 bytes), so its length is 2 + 4 = 6.
  static const std::vector<uint8_t> t = table(
      {{0, 0, 0}, {10, 2, 0}, {20, 3, 0}, {30, 4, 0}, {40, 5, 0}, {50, 6, 0}, {60, 7, 0}, {70, 8, 0}, {80, 9, 0},
       {90, 10, 10}, {100, 12, 0}, {110, 20, 0}, {120, 12, 1}, {130, 1, 0}, {140, 12, 2}, {150, 10, 4}},
      {{5, 7}, {5, 15}, {3, 3, 3, 3}});
  return t;
}

// Assembles the value from single bytes, so neither alignment nor the byte order of the host
// matters.
uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t rd24(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16; }

// The explicit length keeps zero bytes in the comparison.
std::string bytes(const void* p, uint32_t n) { return std::string(static_cast<const char*>(p), n); }

// Walks the descriptor table and the text index side by side, because both must hold the same keys
// in the same order. Entries of the text index take 6 bytes behind a head of 6: the key in two
// bytes, then the offset of the name in three.
TEST(ParDesc, BuiltinTablesAreLaidOutFromTheSourceTable) {
  const uint8_t* d = nc_builtin_par_desc_table();
  NC_MSG_CTX ctx{};
  nc_etx_register_builtin(&ctx);
  ASSERT_EQ(ctx.par_desc, d);
  const uint32_t count = rd16(d);
  EXPECT_EQ(count & (count - 1), 0u) << "count is a power of two";
  // At least one filler record must follow the rows of the source table; the text index has one
  // entry more than the source table too, and the loop compares its key as well.
  ASSERT_GT(count, nc_par_src_count);
  const NC_ETX_ELE* ele = ptr_etx_ele(&ctx, "$$TqbEtxEn");
  ASSERT_NE(ele, nullptr);
  ASSERT_EQ(ele->par_cnt, nc_par_src_count + 1);
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t key = rd16(d + 2 + 4 * i);
    if (i > 0) {
      // d + 4 * i - 2 is the key of the record before. Equal keys are allowed because the fillers
      // at the end all carry 0xFFFF.
      EXPECT_GE(key, rd16(d + 4 * i - 2)) << "sorted at " << i;
    }
    if (i < ele->par_cnt) {
      ASSERT_EQ(rd16(ele->par_idx + 6 + 6 * i), key) << "text and descriptor keys agree at " << i;
      if (i < nc_par_src_count) {
        EXPECT_STREQ(ele->par_txt + rd24(ele->par_idx + 6 + 6 * i + 2), nc_par_src[i].name);
      }
    } else {
      EXPECT_EQ(key, 0xFFFF);
    }
  }
  // Rows that tell: pairs, groups, data blocks, segments, a drive's date and time.
  struct Row { uint16_t id; uint16_t type, length; };
  // Structures are packed: {I4, UI1} is 5 bytes long and {UI2, I4} is 6, without padding. An
  // unknown ParID such as 2 gives 0xFFFF for both type and length.
  for (Row r : std::vector<Row>{{91, 4, 4},      // position pair: its I4, as the drive answers it
                                {0x9E67, 4, 4},  // latch instance 7's result value (I4)
                                {0x9E77, 5, 1},  // latch instance 7's status (UI1)
                                {115, 12, 5},    // {I4 159, UI1 419}: as the drive takes it
                                {116, 12, 4},    // {I2, I2}
                                {167, 12, 6},    // {I4, UI1, UI1}
                                {183, 12, 6},    // {UI2, I4}
                                {432, 12, 6},    // {UI2, data block}
                                {500, 13, 4},
                                {1060, 10, 6}, {1061, 10, 6}, {1070, 10, 6}, {1071, 10, 6},
                                {1011, 9, 5},
                                {459, 1, 1}, {191, 0, 0}, {8, 7, 4}, {24, 8, 4}, {117, 3, 2},
                                {10241, 6, 2},   // a network drive's block of 8 ParIDs
                                {2, 0xFFFF, 0xFFFF}}) {
    uint16_t type = 0, length = 0;
    nc_pd_info(d, r.id, &type, &length);
    EXPECT_EQ(type, r.type) << r.id;
    EXPECT_EQ(length, r.length) << r.id;
  }
}

// A drive function block's parameter has one row, its instance-0 ParID; the look-up folds
// the ParIDs of instances 1 to 7 (the low three bits) and of instances 8 to 15 (the
// library's range from 0x8400, lowered by 0x7800) onto it. The cam curve block: command
// UI2, distances I4, status UI1, result REAL, for every instance; its position-pair
// results have no descriptor.
TEST(ParDesc, AFunctionBlocksParametersAreSizedByTheirInstanceZeroRow) {
  const uint8_t* d = nc_builtin_par_desc_table();
  struct Row { uint16_t p; uint16_t type, length; };
  for (Row r : std::vector<Row>{{0, 6, 2}, {12, 6, 2}, {13, 4, 4}, {14, 4, 4}, {15, 8, 4}, {21, 8, 4}, {22, 5, 1},
                                {23, 8, 4}, {25, 4, 4}, {3, 0xFFFF, 0xFFFF}}) {
    for (uint16_t k : {0, 1, 7, 8, 15}) {
      // The second range starts at 38912 for instance 8, hence the - 8. Example with p = 22 and k
      // = 8: 38904 + 176 + 8 = 39088, and lowered by 0x7800 (30720) that is 8368 = 8192 + 8 * 22,
      // the instance-0 ParID.
      const uint16_t id = static_cast<uint16_t>((k < 8 ? 8192 : 38912 - 8) + 8 * r.p + k);
      uint16_t type = 0, length = 0;
      nc_pd_info(d, id, &type, &length);
      EXPECT_EQ(type, r.type) << id;
      EXPECT_EQ(length, r.length) << id;
      EXPECT_EQ(nc_pd_len(d, id), r.length) << id;
    }
  }
  const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t dst[8] = {};
  uint32_t length = 0;
  // Instance 11 of parameter 22, the UI1 status: one byte may be copied and the next must stay 0.
  nc_pd_copy(d, 39088 + 3, src, dst, &length);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(bytes(dst, 2), bytes("\x01\x00", 2)) << "the status alone";
}

// Type 20 is in the table but has length 0, whereas ParID 5 is missing and gives 0xFFFF.
TEST(ParDesc, LengthInformationAndCopyByType) {
  const uint8_t* d = fixture().data();
  struct Row { uint16_t id; uint16_t type, length; };
  for (Row r : std::vector<Row>{{10, 2, 1}, {20, 3, 2}, {30, 4, 4}, {50, 6, 2}, {70, 8, 4}, {80, 9, 5}, {90, 10, 10},
                                {100, 12, 6}, {110, 20, 0}, {120, 12, 6}, {0, 0, 0}, {5, 0xFFFF, 0xFFFF}}) {
    uint16_t type = 0, length = 0;
    nc_pd_info(d, r.id, &type, &length);
    EXPECT_EQ(type, r.type) << r.id;
    EXPECT_EQ(length, r.length) << r.id;
    EXPECT_EQ(nc_pd_len(d, r.id), r.length) << r.id;
  }
  const uint8_t src[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  struct Copy { uint16_t id; uint32_t copied, length; };
  // Data longer than 6 bytes is not copied, but its length is reported: ParID 90 gives 10 and
  // leaves dst alone. For the unknown ParID 5, 6 bytes are copied.
  for (Copy c : std::vector<Copy>{{20, 2, 2}, {80, 5, 5}, {100, 6, 6}, {90, 0, 10}, {150, 4, 4}, {5, 6, 6}}) {
    uint8_t dst[12] = {};
    uint32_t length = 99;
    nc_pd_copy(d, c.id, src, dst, &length);
    EXPECT_EQ(length, c.length) << c.id;
    EXPECT_EQ(bytes(dst, c.copied), bytes(src, c.copied)) << c.id;
    // src contains no zero byte, so a single byte copied too many would show here.
    EXPECT_EQ(dst[c.copied], 0) << c.id << ": nothing beyond";
  }
  uint8_t dst[4] = {};
  uint32_t length = 99;
  nc_pd_copy(d, 110, src, dst, &length);
  EXPECT_EQ(length, 99u) << "an unsupported type leaves the length";
  EXPECT_EQ(dst[0], 0);
}

// Hexadecimal text is taken as a bit pattern of the type's width: for an I2, 0xFFFB gives -5,
// while decimal 32768 is out of range. A leading zero does not mean octal, "010" is ten. Fields of
// a structure may be separated by blanks or commas, and their number must match exactly. Result
// 32064 stands for text that cannot be converted, 32067 for an unknown ParID.
TEST(ParDesc, TextToBinaryIsRangeCheckedAndReadWhole) {
  const uint8_t* d = fixture().data();
  struct Row { uint16_t id; const char* text; uint32_t result; std::vector<uint8_t> data; };
  const std::vector<Row> rows = {
      {20, "0x10", 0, {0x10, 0}},   {20, "-5", 0, {0xFB, 0xFF}},      {20, "0xFFFB", 0, {0xFB, 0xFF}},
      {20, "32767", 0, {0xFF, 0x7F}}, {20, "-32768", 0, {0, 0x80}},   {20, "32768", 32064, {}},
      {20, "0x1FFFF", 32064, {}},   {40, "0x10", 0, {0x10}},          {40, "010", 0, {10}},
      {40, "255", 0, {0xFF}},       {40, "300", 32064, {}},           {40, "256", 32064, {}},
      {40, "-1", 32064, {}},        {50, "12abc", 32064, {}},         {50, "", 32064, {}},
      {50, "0x1FFFF", 32064, {}},   {50, "0x", 32064, {}},            {10, "-128", 0, {0x80}},
      {10, "128", 32064, {}},       {30, "-2147483648", 0, {0, 0, 0, 0x80}}, {30, "2147483648", 32064, {}},
      {30, "0xFFFFFFFF", 0, {0xFF, 0xFF, 0xFF, 0xFF}}, {60, "4294967295", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
      {60, "4294967296", 32064, {}}, {70, "1.5", 0, {0, 0, 0xC0, 0x3F}}, {70, "1e39", 32064, {}},
      {70, "1.5x", 32064, {}},      {100, "3 2.25", 0, {3, 0, 0, 0, 0x10, 0x40}},
      {100, "3", 32064, {}},        {100, "3 2.25 7", 32064, {}},    {140, "1,2,3,-1", 0, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {80, "2025/03/14", 32064, {}}, {110, "1", 32064, {}},          {120, "1 abc", 32064, {}},
      {0, "", 0, {}},               {150, "abcd", 0, {'a', 'b', 'c', 'd'}}, {5, "1", 32067, {}}};
  for (const Row& r : rows) {
    uint8_t out[20] = {};
    uint32_t length = 77;
    EXPECT_EQ(nc_pd_from_text(d, r.id, r.text, out, &length), r.result) << r.id << " \"" << r.text << '"';
    // After an error neither length nor out is checked, so nothing is promised about them.
    if (r.result == 0) {
      EXPECT_EQ(length, r.data.size()) << r.id << " \"" << r.text << '"';
      EXPECT_EQ(std::vector<uint8_t>(out, out + r.data.size()), r.data) << r.id << " \"" << r.text << '"';
    }
  }
}

// length counts the bytes of the data, not the characters of the text: "1.5" reports 4 for its
// REAL. A date and time reports 6 here, while nc_pd_len gives 5 for the same ParID.
TEST(ParDesc, BinaryToTextByType) {
  const uint8_t* d = fixture().data();
  struct Row { uint16_t id; std::vector<uint8_t> data; uint32_t result; const char* text; uint32_t length; };
  const std::vector<Row> rows = {
      {70, {0, 0, 0xC0, 0x3F}, 0, "1.5", 4},
      {100, {3, 0, 0, 0, 0x10, 0x40}, 0, "3 2.25", 6},
      {80, {0xFA, 0x6E, 0x51, 0xE3, 0xAA}, 0, "2025/03/14,10:15:07.42", 6},
      {80, {0x32, 0x6E, 0x51, 0xE3, 0xAA}, 0, "2025/03/14,10:15:07.42", 6},  // year code 25
      {20, {0xFB, 0xFF}, 0, "-5", 2},
      {10, {0x80}, 0, "-128", 1},
      {40, {0xFF}, 0, "255", 1},
      {60, {0xFF, 0xFF, 0xFF, 0xFF}, 0, "4294967295", 4},
      {130, {1}, 0, "1", 1},
      {150, {'a', 'b', 'c', 'd'}, 0, "abcd", 4},
      {90, {1, 2, 3, 4, 5, 6}, 0, "", 10},       // longer than 6 bytes: no text here
      {0, {}, 0, "", 0},
      {110, {1}, 32065, "", 0},
      {120, {1, 0, 'a', 'b', 'c'}, 32065, "", 0},
      {5, {1}, 32067, "", 0},
  };
  for (const Row& r : rows) {
    uint8_t data[16] = {};
    // An empty vector may return a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!r.data.empty()) std::memcpy(data, r.data.data(), r.data.size());
    char text[32];
    // Filled with a visible character, so that a missing NUL would make the comparison fail.
    std::memset(text, 'x', sizeof text);
    uint32_t length = 77;
    EXPECT_EQ(nc_pd_to_text(d, r.id, data, text, sizeof text, &length), r.result) << r.id;
    if (r.result == 0) {
      EXPECT_STREQ(text, r.text) << r.id;
      EXPECT_EQ(length, r.length) << r.id;
    }
  }
}

// Four times the smallest I4 does not fit a field of 32. The result is 32065, but the text is
// still cut to 31 characters and terminated. The buffer is larger than the size passed in, so that
// a write past the field can be seen.
TEST(ParDesc, ReadTextStopsAtTheFieldWithANul) {
  const uint8_t* d = fixture().data();
  const uint8_t data[16] = {0, 0, 0, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x80};
  char text[40];
  std::memset(text, 'x', sizeof text);
  uint32_t length = 0;
  // "-2147483648 -2147483648 -2147483648 -2147483648" is 47 characters.
  EXPECT_EQ(nc_pd_to_text(d, 140, data, text, 32, &length), 32065u);
  EXPECT_EQ(std::strlen(text), 31u);
  EXPECT_EQ(std::string(text), std::string("-2147483648 -2147483648 -2147483648 -2147483648").substr(0, 31));
  EXPECT_EQ(text[32], 'x') << "nothing written beyond the field";
}

TEST(ParDesc, DateAndTimeUnpacking) {
  // The 40 bits are read from the top as year 7, month 4, day 5, hour 5, minute 6, second 6 and
  // hundredths 7 bits. 0xFA is year code 125 followed by the top bit of the month; 0x6E completes
  // the month as 3 and holds day 14.
  const uint8_t t5[5] = {0xFA, 0x6E, 0x51, 0xE3, 0xAA};
  NC_DATE_TIME t{};
  unpack_date_time_t5(t5, &t);
  EXPECT_EQ(t.year, 2025);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 14);
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.minute, 15);
  EXPECT_EQ(t.second, 7);
  EXPECT_EQ(t.hundredth, 42);
  // The year code sits in the upper seven bits, hence the shift. Code 89 means 2089 and code 90
  // means 1990; this turn also explains why 125 and 25 both give 2025 in the text test.
  const uint8_t y89[5] = {89 << 1, 0, 0, 0, 0}, y90[5] = {90 << 1, 0, 0, 0, 0};
  unpack_date_time_t5(y89, &t);
  EXPECT_EQ(t.year, 2089);
  unpack_date_time_t5(y90, &t);
  EXPECT_EQ(t.year, 1990);
}

// The single values, types 1 to 8, are accepted. Refused are type 0, the packed date and time,
// byte blocks, structures, the unsupported type and an unknown ParID.
TEST(ParDesc, NoNetTraceByType) {
  const uint8_t* d = fixture().data();
  for (uint16_t id : {10, 20, 30, 40, 50, 60, 70, 130}) EXPECT_EQ(nc_pd_ok_for_no_net_trace(d, id), 1u) << id;
  for (uint16_t id : {0, 80, 90, 100, 110, 5}) EXPECT_EQ(nc_pd_ok_for_no_net_trace(d, id), 0u) << id;
}

}  // namespace
