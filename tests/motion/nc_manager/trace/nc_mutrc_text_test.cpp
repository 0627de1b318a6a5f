// The text form of an uploaded multi-axis trace: CSV and tab-separated files from the
// upload's memory image, times counted from the trigger block's trigger row, value texts
// by data type, blank fields of shorter blocks, and the blocks and lines that the drives'
// data must not be trusted for (left out, clamped, a line that does not fit refused).
#include "nc_mtc_fixture.hpp"
#include "nc_mutrc_text_target.hpp"
#include "trace/nc_mutrc_text.h"
#include "zr/sim/fault.h"
#include "zr/sm.h"
#include <cmath>
#include <regex>
#include <sstream>
#include <vector>

namespace {

struct Channel {
  uint16_t parid;
  uint8_t type;
  std::vector<double> values;  // one per row
};
struct Block {
  std::string name;
  float sampling;
  uint32_t first_us, trigger_pos;
  std::vector<Channel> channels;
  int32_t rows = -1;       // the row count written into the head; -1: the values' count
  int32_t length = -1;     // the length the entry reports; -1: the block's own
};

unsigned size_of(uint8_t type) { return type == 17 ? 8u : 4u; }

std::vector<uint8_t> block_bytes(const Block& b) {
  const size_t rows = b.channels.empty() ? 0 : b.channels[0].values.size();
  unsigned row = 0;
  for (const Channel& c : b.channels) row += size_of(c.type);
  std::vector<uint8_t> v(60 + rows * row, 0);
  const uint32_t n = b.rows < 0 ? static_cast<uint32_t>(rows) : static_cast<uint32_t>(b.rows);
  std::memcpy(&v[0], &n, 4);
  std::memcpy(&v[4], &b.sampling, 4);
  std::memcpy(&v[12], &b.first_us, 4);
  std::memcpy(&v[16], &b.trigger_pos, 4);
  for (size_t c = 0; c < b.channels.size() && c < 10; ++c) {
    std::memcpy(&v[20 + 4 * c], &b.channels[c].parid, 2);
    v[22 + 4 * c] = b.channels[c].type;
  }
  size_t at = 60;
  for (size_t r = 0; r < rows; ++r)
    for (const Channel& c : b.channels) {
      const double x = c.values[r];
      if (c.type == 17) {
        std::memcpy(&v[at], &x, 8);
      } else if (c.type == 8) {
        const float f = static_cast<float>(x);
        std::memcpy(&v[at], &f, 4);
      } else if (c.type >= 5 && c.type <= 7) {
        const uint32_t u = static_cast<uint32_t>(x);
        std::memcpy(&v[at], &u, 4);
      } else {
        const int32_t i = static_cast<int32_t>(x);
        std::memcpy(&v[at], &i, 4);
      }
      at += size_of(c.type);
    }
  return v;
}

class NcMutrcText : public NcMtcFixture {
 protected:
  // The upload's image of the blocks (the last one the trigger's when `trigger_last`) and
  // the record's trace list as the upload leaves it.
  void upload(const std::vector<Block>& blocks, bool trigger_last) {
    const unsigned n = static_cast<unsigned>(blocks.size());
    d.entries = static_cast<uint8_t>(trigger_last ? n - 1 : n);
    d.hdr_len = 48 * (n + 1);
    image.assign(d.hdr_len, 0);
    for (unsigned i = 0; i < n; ++i) {
      std::vector<uint8_t> bytes = block_bytes(blocks[i]);
      std::memcpy(&image[48 + 48 * i], blocks[i].name.data(), std::min<size_t>(blocks[i].name.size(), 48));
      const uint32_t len = blocks[i].length < 0 ? static_cast<uint32_t>(bytes.size()) : static_cast<uint32_t>(blocks[i].length);
      MUTRC_ENTRY& e = trigger_last && i == n - 1 ? d.trigger : d.entry[i];
      e.ele = &mini.ele[6 + i % 3];
      e.count = static_cast<uint8_t>(blocks[i].channels.size());
      e.length = len;
      image.insert(image.end(), bytes.begin(), bytes.end());
    }
    d.data_len = static_cast<uint32_t>(image.size()) - d.hdr_len;
  }
  unsigned convert(uint16_t format, const char* name = "trc") {
    zrtest::text_file_target(d, line, MUTRC_LINE_BUF_SIZE, format, name);
    d.job_err = ErrorRecord{};
    // The image exactly as long as the upload's header and data: a read past it is found.
    std::vector<uint8_t> exact(image.begin(), image.end());
    return mutrc_convert_bin_to_text_file(l, &d, exact.data(), d.line_buf);
  }
  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    for (size_t at = 0; at < text.size();) {
      const size_t e = text.find("\r\n", at);
      if (e == std::string::npos) { v.push_back(text.substr(at) + "<no CR LF>"); break; }
      v.push_back(text.substr(at, e - at));
      at = e + 2;
    }
    return v;
  }
  // X2's block of 3 rows and the trigger's block (X1) of 2 rows, trigger in its row 1.
  static std::vector<Block> scenario() {
    return {
        {"X2", 0.0005f, 999500, 0, {{112, 8, {1.5, -2.25, 3}}}},
        {"X1", 0.001f, 1000000, 12, {{111, 3, {-7, 8}}, {113, 17, {0.1, 2.5}}}},
    };
  }
  std::vector<uint8_t> image;
  std::vector<char> line;
};

const std::regex kHeader(
    "% TYPE=CHART-DATA-ASCII V=2\\.0 TITLE=\"(\\w*): ParID=(\\d+), \\d\\d/\\d\\d/\\d\\d, \\d\\d:\\d\\d:\\d\\d\" XUNIT=\"time/s\" "
    "YUNIT=\" \" FORMULA=\"DO_NOT_CHANGE_ORIGINAL_DATA\" ROWS=(\\d+) COLS=2 (COLSEP=\"COMMA\" ,)?");

TEST_F(NcMutrcText, BlocksWithDifferentRowCountsAsCsv) {
  upload(scenario(), true);
  ASSERT_EQ(convert(MUTRC_FORMAT_CSV), 0u) << d.job_err.Number;
  const std::vector<std::string> v = lines(file("trc.csv"));
  ASSERT_EQ(v.size(), 3u + 3u);
  const struct { const char* name; const char* parid; const char* rows; } headers[] = {
      {"X2", "112", "3"}, {"X1", "111", "2"}, {"X1", "113", "2"}};
  for (size_t i = 0; i < 3; ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(v[i], m, kHeader)) << v[i];
    EXPECT_EQ(m[1].str(), headers[i].name);
    EXPECT_EQ(m[2].str(), headers[i].parid);
    EXPECT_EQ(m[3].str(), headers[i].rows);
    EXPECT_TRUE(m[4].matched);
  }
  EXPECT_EQ(v[3], "-0.001500,1.5000000000000000,-0.001000,-7.0,-0.001000,0.1000000000000000,");
  EXPECT_EQ(v[4], "-0.001000,-2.2500000000000000,0.000000,8.0,0.000000,2.5000000000000000,");
  EXPECT_EQ(v[5], "-0.000500,3.0000000000000000,       ,       ,       ,       ,");
  EXPECT_EQ(d.file_buf_used, 0u);
}

TEST_F(NcMutrcText, TabSeparatedWithTheFirstBlockAsReference) {
  std::vector<Block> b = scenario();
  std::swap(b[0], b[1]);
  b[0].trigger_pos = 0;  // the reference is block 0 when the trigger object records nothing
  upload(b, false);
  ASSERT_EQ(convert(MUTRC_FORMAT_TAB), 0u) << d.job_err.Number;
  const std::vector<std::string> v = lines(file("trc.txt"));
  ASSERT_EQ(v.size(), 6u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(v[0], m, kHeader)) << v[0];
  EXPECT_FALSE(m[4].matched);
  EXPECT_EQ(v[3], "0.000000 \t -7.0 \t0.000000 \t 0.1000000000000000 \t-0.000500 \t 1.5000000000000000 ");
  const std::string blank = std::string(6, ' ') + " \t " + std::string(5, ' ') + " ";
  EXPECT_EQ(v[5], blank + "\t" + blank + "\t0.000500 \t 3.0000000000000000 ");
}

TEST_F(NcMutrcText, ValueTextsByDataType) {
  const std::vector<Block> b = {{"T", 0.5f, 0, 0,
                                 {{1, 1, {-1}},
                                  {2, 2, {-2147483648.0}},
                                  {3, 3, {2147483647.0}},
                                  {4, 4, {0}},
                                  {5, 5, {4294967295.0}},
                                  {6, 6, {7}},
                                  {7, 7, {0}},
                                  {8, 8, {-0.375}},
                                  {9, 17, {1e20}},
                                  {10, 9, {12345}}}}};
  upload(b, false);
  ASSERT_EQ(convert(MUTRC_FORMAT_CSV), 0u) << d.job_err.Number;
  const std::vector<std::string> v = lines(file("trc.csv"));
  ASSERT_EQ(v.size(), 11u);
  EXPECT_EQ(v[10],
            "0.000000,-1.0,0.000000,-2147483648.0,0.000000,2147483647.0,0.000000,0.0,0.000000,4294967295.0,"
            "0.000000,7.0,0.000000,0.0,0.000000,-0.3750000000000000,0.000000,100000000000000000000.0000000000000000,"
            "0.000000,000000,");
}

// The drives' blocks are checked before they are read (the image is exactly as long as
// the upload, so a read past it is found by the sanitizer build); the malformed block
// comes behind a good one, which is written whole.
TEST_F(NcMutrcText, MalformedBlocksAreLeftOutOrClamped) {
  const Block good{"G", 0.001f, 0, 0, {{1, 3, {1, 2}}}};
  struct Case {
    const char* what;
    Block bad;
    uint16_t number;     // 0: kept
    const char* bad_rows;  // its header's ROWS, nullptr: no header line
  };
  Block short_head{"S", 0.001f, 0, 0, {{2, 3, {5}}}};
  short_head.length = 59;
  Block many_rows{"M", 0.001f, 0, 0, {{2, 3, {5, 6}}}};
  many_rows.rows = 1000000;
  Block past_image{"P", 0.001f, 0, 0, {{2, 3, {5}}}};
  past_image.length = 4096;
  Block no_channel{"N", 0.001f, 0, 0, {}};
  no_channel.rows = 1000;
  Block ten{"T", 0.001f, 0, 0, {}};
  for (uint16_t k = 1; k <= 10; ++k) ten.channels.push_back({k, 3, {k * 1.0}});
  const Case cases[] = {
      {"a block shorter than its head", short_head, NC_ERR_MUTRC_BLOCK, nullptr},
      {"more rows than the block holds", many_rows, 0, "2"},
      {"a block reaching past the image", past_image, NC_ERR_MUTRC_BLOCK, nullptr},
      {"a block without channels", no_channel, 0, nullptr},
      {"ten channels", ten, 0, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    upload({good, c.bad}, false);
    const unsigned r = convert(MUTRC_FORMAT_CSV);
    EXPECT_EQ(r, c.number ? 1u : 0u);
    EXPECT_EQ(d.job_err.Number, c.number);
    if (c.number) {
      EXPECT_EQ(d.job_err.Info, 1u);  // the block's index
    }
    const std::string text = file("trc.csv");
    const std::vector<std::string> v = lines(text);
    size_t bad_headers = 0;
    for (const std::string& s : v) {
      std::smatch m;
      if (!std::regex_match(s, m, kHeader)) continue;
      if (m[1].str() == c.bad.name) {
        ++bad_headers;
        if (c.bad_rows) {
          EXPECT_EQ(m[3].str(), c.bad_rows);
        }
      }
    }
    EXPECT_EQ(bad_headers, c.bad_rows ? c.bad.channels.size() : 0u);
    // The good block is there with both its rows, at the start of the lines.
    EXPECT_NE(text.find("\r\n0.000000,1.0,"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n0.001000,2.0,"), std::string::npos) << text;
  }
}

// "%.16f" of 100 REAL channels near their largest value passes the 6,400-byte line buffer:
// the conversion ends with 32258 and the line number instead of writing past it.
TEST_F(NcMutrcText, ALineLongerThanTheLineBufferEndsTheConversion) {
  std::vector<Block> b;
  for (int k = 0; k < 10; ++k) {
    Block blk{"B" + std::to_string(k), 0.001f, 0, 0, {}};
    for (uint16_t c = 0; c < 10; ++c) blk.channels.push_back({static_cast<uint16_t>(100 + c), 8, {-3.0e38, 1}});
    b.push_back(blk);
  }
  upload(b, false);
  EXPECT_EQ(convert(MUTRC_FORMAT_CSV), 1u);
  EXPECT_EQ(d.job_err.Number, NC_ERR_MUTRC_LINE);
  EXPECT_EQ(d.job_err.Info, 101u);  // 100 header lines, then the first row
  // The file is closed with nothing of the line that did not fit (what the write buffer
  // held of the header lines is not written after an error).
  const std::vector<std::string> v = lines(file("trc.csv"));
  EXPECT_LE(v.size(), 100u);
  for (const std::string& s : v) EXPECT_TRUE(std::regex_match(s, kHeader)) << s.substr(0, 80);
  // With a tenth of the values' size every line fits.
  for (Block& blk : b)
    for (Channel& c : blk.channels) c.values = {-3.0e3, 1};
  upload(b, false);
  EXPECT_EQ(convert(MUTRC_FORMAT_CSV), 0u) << d.job_err.Number;
  EXPECT_EQ(lines(file("trc.csv")).size(), 102u);
}

// The REAL values' text is made without the C library below 2^24 and must be the library's
// digit for digit: a spread of every exponent and mantissa, the values with exactly 17
// fraction bits (each a tie at the 17th decimal, rounded to the even digit), the
// smallest, the largest below 2^24, both zeros and the carries into the integer part.
TEST(NcMutrcRealText, SameDigitsAsTheLibrary) {
  std::vector<uint32_t> bits;
  for (uint64_t b = 0; b <= 0xFFFFFFFFu; b += 4099) bits.push_back(static_cast<uint32_t>(b));
  for (uint32_t m = 0; m < 4096; ++m) {
    const float tie = static_cast<float>(m) / 131072.0f;  // m / 2^17
    uint32_t u;
    std::memcpy(&u, &tie, 4);
    bits.push_back(u);
    bits.push_back(u | 0x80000000u);
  }
  for (uint32_t u : {0x00000000u, 0x80000000u, 0x00000001u, 0x807FFFFFu, 0x4B7FFFFFu, 0xCB7FFFFFu, 0x3F7FFFFFu,
                     0x3F800000u, 0x3DCCCCCDu, 0x4B800000u, 0x7F800000u, 0x7FC00000u, 0x7F7FFFFFu})
    bits.push_back(u);
  size_t fast = 0;
  for (uint32_t u : bits) {
    float v;
    std::memcpy(&v, &u, 4);
    char mine[64], lib[400];
    const size_t n = mutrc_real_text(mine, v);
    if (!n) continue;  // left to the library
    ++fast;
    std::snprintf(lib, sizeof lib, "%.16f", static_cast<double>(v));
    ASSERT_STREQ(mine, lib) << std::hex << u;
    ASSERT_EQ(n, std::strlen(lib));
  }
  EXPECT_GT(fast, bits.size() / 2);
  char out[64];
  for (uint32_t u : {0x4B800000u, 0x7F800000u, 0x7FC00000u, 0xFF7FFFFFu}) {  // 2^24, inf, no number, -max
    float v;
    std::memcpy(&v, &u, 4);
    EXPECT_EQ(mutrc_real_text(out, v), 0u) << std::hex << u;
  }
}

// An export over an earlier file of its name replaces it only once it is whole: a failing
// create or write leaves the earlier file as it was, and nothing beside it.
TEST_F(NcMutrcText, AFailedExportKeepsTheEarlierFile) {
  upload(scenario(), true);
  ASSERT_EQ(convert(MUTRC_FORMAT_CSV), 0u);
  const std::string earlier = file("trc.csv");
  ASSERT_FALSE(earlier.empty());
  auto count = [&] {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
    return n;
  };
  const size_t before = count();
  std::vector<Block> other = scenario();  // another export, of other content
  other[0].channels[0].values[0] = 4.5;
  upload(other, true);
  for (const char* point : {"file.write", "file.create"}) {
    SCOPED_TRACE(point);
    zr_fault_arm(point, 1);
    EXPECT_EQ(convert(MUTRC_FORMAT_CSV), 1u);
    EXPECT_NE(d.job_err.Number, 0u);
    zr_fault_clear_all();
    EXPECT_EQ(file("trc.csv"), earlier);
    EXPECT_EQ(count(), before) << "no new file left beside it";
  }
  ASSERT_EQ(convert(MUTRC_FORMAT_CSV), 0u) << d.job_err.Number;
  EXPECT_NE(file("trc.csv"), earlier) << "a whole export replaces it";
  EXPECT_EQ(count(), before);
}

TEST_F(NcMutrcText, TheFileAndItsBufferedWriter) {
  upload(scenario(), true);
  // Without a write buffer the record gets its 20,000 bytes, as for a binary file.
  ASSERT_EQ(convert(MUTRC_FORMAT_CSV), 0u);
  ASSERT_NE(d.file_buf, nullptr);
  EXPECT_EQ(d.file_buf_size, MUTRC_FILE_BUF_SIZE);
  const std::string buffered = file("trc.csv");
  EXPECT_EQ(d.file_buf_used, 0u);
  EXPECT_EQ(d.file_written, buffered.size());
  uint8_t* const kept = d.file_buf;
  ASSERT_EQ(convert(MUTRC_FORMAT_CSV, "again"), 0u);
  EXPECT_EQ(d.file_buf, kept);  // kept for the next upload
  // No memory for it: every line goes straight to the file, which is the same.
  SM_free(d.file_buf);
  d.file_buf = nullptr;
  d.file_buf_size = 0;
  zr_fault_arm("sm.malloc", 1);
  ASSERT_EQ(convert(MUTRC_FORMAT_CSV, "direct"), 0u);
  EXPECT_EQ(d.file_buf, nullptr);
  const std::regex date("\\d\\d/\\d\\d/\\d\\d, \\d\\d:\\d\\d:\\d\\d");
  EXPECT_EQ(std::regex_replace(file("direct.csv"), date, "D"), std::regex_replace(buffered, date, "D"));
  // Storage kind 2 adds the date and time to the name; a binary format has no text form.
  storage(MUTRC_KIND_FILE_TIME, "stamp", MUTRC_FORMAT_TAB);
  d.job_err = ErrorRecord{};
  ASSERT_EQ(mutrc_convert_bin_to_text_file(l, &d, image.data(), d.line_buf), 0u);
  bool stamped = false;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    stamped |= std::regex_match(e.path().filename().string(), std::regex("stamp_\\d{8}_\\d{8}\\.txt"));
  EXPECT_TRUE(stamped);
  storage(MUTRC_KIND_FILE, "bin", MUTRC_FORMAT_BIN);
  EXPECT_EQ(mutrc_convert_bin_to_text_file(l, &d, image.data(), d.line_buf), 1u);
  EXPECT_EQ(d.job_err.Number, 32428u);
  // No device: the file library's refusal.
  storage(MUTRC_KIND_FILE, "x", MUTRC_FORMAT_CSV);
  d.cfg.device[0] = 0;
  d.job_err = ErrorRecord{};
  EXPECT_EQ(mutrc_convert_bin_to_text_file(l, &d, image.data(), d.line_buf), 1u);
  EXPECT_EQ(d.job_err.Number, 32415u);
}

}  // namespace
