// Message texts: request checks, the line writer's cuts, parameter lines, value texts,
// block names, the built-in tables, and the checks of text modules.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "nc_etx_errors.h"
#include "nc_msg_text.h"
#include "zr/sim/fault.h"
#include "zr/sim/sm.h"
#include "modbuild/modbuild.hpp"
#include "zr/sim/module.h"
#include "zr/sim/reset.h"

namespace mb = zr::modbuild;

namespace {
struct Key { uint16_t key; uint8_t type; };
// Builds a table as the look-ups read it: a 16-bit count, then records of 4 bytes with the key low
// byte first, the type and a zero. With n at 16 that is 2 + 64 bytes. Records beyond the given
// keys get 0xFFFF, which keeps the keys in ascending order.
std::vector<uint8_t> desc_table(std::vector<Key> keys, uint32_t n) {
  std::vector<uint8_t> d{static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t k = i < keys.size() ? keys[i].key : 0xFFFF;
    d.insert(d.end(), {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8), i < keys.size() ? keys[i].type : uint8_t(0), 0});
  }
  return d;
}

class MsgText : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    std::memset(&f, 0, sizeof f);
    ASSERT_EQ(nc_zr_funct_find_module_functions(&f), 0u);
    ctx = NC_MSG_CTX{};
    // Text modules must carry this version: 0x50 and 0x92 together make 0x5092.
    ctx.man_version = 0x5092;
  }
  // Text elements live as long as the NC manager; the tests give theirs back.
  void TearDown() override {
    for (NC_ETX_ELE* e = ctx.etx_head; e;) {
      // The successor is read first, because the element may be gone after SM_free.
      NC_ETX_ELE* next = e->next;
      if (std::strcmp(e->name, "$$TqbEtxEn") != 0) SM_free(e);
      e = next;
    }
  }
  // A text module "etxtest" and matching descriptor tables of the test's own.
  void own_tables(const std::vector<mb::TextEntry>& errs, const std::vector<uint8_t>& types,
                  const std::vector<mb::TextEntry>& pars, uint8_t version = 0x50, uint8_t revision = 0x92) {
    std::vector<Key> ek, pk;
    // Types belong to the error texts by position, so both lists need the same length and order.
    // All parameters get type 7, a plain unsigned 32-bit value.
    for (size_t i = 0; i < errs.size(); ++i) ek.push_back({errs[i].key, types[i]});
    for (auto& p : pars) pk.push_back({p.key, 7});
    // More records than keys are asked for. The look-up never reaches a table's last record, and
    // the filler behind the real keys keeps them all within reach.
    err_desc = desc_table(ek, 16);
    par_desc = desc_table(pk, 8);
    // The context holds bare pointers into these vectors. They are members for that reason, and a
    // second call of own_tables replaces both tables together with the pointers.
    ctx.err_desc = err_desc.data();
    ctx.par_desc = par_desc.data();
    ctx.fb = &mc_fb_info_bin_dat;
    ASSERT_EQ(mb::text_module("etxtest", errs, pars, version, revision).install(), 0u);
    NC_CFG_ERR_REC se{};
    // The modules are gathered at this call, so the install has to come before it.
    ASSERT_EQ(read_nc_etx_ctx(&ctx, &f, &se), 0u);
  }
  std::string run(uint16_t par_id, uint16_t nr, uint32_t info, uint16_t cols, uint16_t format,
                  const char* element = "", uint16_t len = 200) {
    // The filler 0x7f is neither blank nor NUL, so a byte the writer left untouched shows up in a
    // comparison.
    buf.assign(len, '\x7f');
    req = MC_MSG_TEXT_REQ{};
    req.err = {par_id, nr, info};
    req.columns = cols;
    req.format = format;
    // A name that fills the field is copied without a closing NUL; shorter ones are ended by the
    // zeros of the cleared request.
    std::memcpy(req.etx_name, element, std::min(std::strlen(element), sizeof req.etx_name));
    req.buf = buf.data();
    req.buf_len = len;
    message_text_export_ctx(&ctx, &req, 0);
    // The string has the full buffer length, NULs included. Tests that want just the first text
    // compare buf.data() as a C string.
    return std::string(buf.data(), len);
  }
  // Lines have no separator: line i starts at i times the columns of the latest run, so this must
  // follow a run.
  std::string line(size_t i) const { return std::string(buf.data() + i * req.columns, req.columns); }

  NC_ZR_FUNCT f{};
  NC_MSG_CTX ctx{};
  std::vector<uint8_t> err_desc, par_desc;
  std::vector<char> buf;
  MC_MSG_TEXT_REQ req{};
};

// Keys ascend and end with 65535, in the same order as the descriptor table built from them. Text
// modules are checked against that table key by key.
const std::vector<mb::TextEntry> kErrs = {
    {29210, "Block error", "Function block"},
    {32189, "Timeout for cyclic data from drive - Indications invalid (network error ?)", "Timeout [usec]"},
    {32500, "ABCDEFGHIJKLMNOPQRST UVWXYZ", ""},
    {40000, "Parameter related", "Value"},
    {40001, "Second parameter", "ParID"},
    {65535, "Response error", ""}};
// One type for each error above: 7 prints the information as a 32-bit number, 0 prints none, 15
// takes the type of the parameter in the request, and 16 reads the information as a parameter
// number.
const std::vector<uint8_t> kTypes = {6, 7, 0, 15, 16, 0};
const std::vector<mb::TextEntry> kPars = {{100, "Speed limit", ""}, {3080, "Group of eight", ""}, {65535, "", ""}};
}  // namespace

TEST_F(MsgText, RequestChecks) {
  nc_etx_register_builtin(&ctx);
  char b[39];
  MC_MSG_TEXT_REQ r{};
  // One byte short of the 40 that the cases below get by with. Below that, the request is refused
  // by status alone and the buffer stays untouched.
  r.buf = b; r.buf_len = 39; r.columns = 39;
  std::memset(b, 'x', sizeof b);
  message_text_export_ctx(&ctx, &r, 0);
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(b[0], 'x') << "no text";
  // The length is still 39, so status 1 instead of 2 shows that the null check comes before the
  // length check.
  r.buf = nullptr;
  message_text_export_ctx(&ctx, &r, 0);
  EXPECT_EQ(r.status, 1u);
  struct Case { uint16_t cols, format, len; const char* text; };
  // Each row breaks one rule, and its message still fits into the 40 bytes. In the last row 41
  // columns do not fit into a buffer of 40.
  for (const Case& c : {Case{3, 0, 40, "columns < 4"}, Case{40, 4, 40, "format is invalid"},
                        Case{41, 0, 40, "data_len < columns"}}) {
    run(0, 32189, 0, c.cols, c.format, "", c.len);
    EXPECT_EQ(req.status, 3u);
    EXPECT_STREQ(buf.data(), c.text);
  }
  run(0, 12345, 0, 40, 0);
  EXPECT_STREQ(buf.data(), "Message number 12345 not found");
  run(0, 32189, 0, 40, 0, "nosuch");
  EXPECT_STREQ(buf.data(), "The Error Text table does not exist");
  r.buf = b; r.buf_len = 39;
  message_text_export_ctx(&ctx, &r, 7);
  EXPECT_EQ(r.status, 2u) << "the buffer check comes first";
  std::vector<char> big(64);
  r.buf = big.data(); r.buf_len = 64;
  message_text_export_ctx(&ctx, &r, 7);
  EXPECT_EQ(r.status, 3u);
  EXPECT_STREQ(big.data(), "Invalid mode: 7");
  // The request is still all zero in its error fields, and mode 1 refuses an ID of zero with a
  // text of its own.
  message_text_export_ctx(&ctx, &r, 1);
  EXPECT_STREQ(big.data(), "NcIdleTask ID zero: Text not possible");
}

TEST_F(MsgText, ScenarioWrappedTextAndInformationLine) {
  own_tables(kErrs, kTypes, kPars);
  run(0, 32189, 3000, 40, 1, "etxtest", 200);
  EXPECT_EQ(req.status, 0u);
  // The text has 74 characters. Line one takes 39 and a NUL, line two the other 35, a NUL and 4
  // blanks; the information line makes three.
  ASSERT_EQ(req.lines, 3u);
  // Format 1 cuts at the line end and ends each line's text with a NUL.
  EXPECT_EQ(line(0), std::string("Timeout for cyclic data from drive - In") + '\0');
  EXPECT_EQ(line(1), std::string("dications invalid (network error ?)") + '\0' + "    ");
  EXPECT_EQ(line(2), std::string("Timeout [usec]: 3000") + '\0' + std::string(19, ' '));
  // Index 120 is the start of the fourth line, 3 times 40. The writer has cleared it, since the
  // filler 0x7f is gone.
  EXPECT_EQ(buf[120], '\0') << "lines behind the text stay clear";
}

TEST_F(MsgText, BuiltInTablesWithoutInformationText) {
  nc_etx_register_builtin(&ctx);
  run(0, 32189, 3000, 40, 3);
  EXPECT_EQ(req.status, 0u);
  ASSERT_EQ(req.lines, 2u);
  // Format 3 cuts at a blank: 36 characters, then a NUL in place of the blank, then 3 blanks up to
  // column 40. Format 1 would have split the next word.
  EXPECT_EQ(line(0), std::string("Timeout for cyclic data from drive -") + '\0' + "   ");
  EXPECT_EQ(line(1).substr(0, 39), std::string("Indications invalid (network error ?)") + '\0' + " ");
  // This number does have an information text in the built-in tables, so a second line with the
  // value follows.
  run(0, 32046, 2, 80, 3);
  EXPECT_EQ(std::string(buf.data()), "The data section of module orv10cfg is empty");
  EXPECT_EQ(std::string(buf.data() + 80), "Number of data section: 2");
}

// The built-in tables hold the texts of the drives' errors (5001 to 5329) and of the
// motion library's (29200 to 29499) beside the NC manager's own; a number without a
// text stays "not found".
TEST_F(MsgText, BuiltInTextsOfTheDrivesAndTheMotionLibrary) {
  nc_etx_register_builtin(&ctx);
  // A null text marks a number that lies within the covered ranges but has no text of its own.
  const struct { uint16_t nr; const char* text; } rows[] = {
      {5001, "Target position exceeds positive SW limit"},
      {5002, "Target position exceeds negative SW limit"},
      {5010, "Move in pos. direction not possible: Pos. limit switch is closed"},
      {5011, "Move in neg. direction not possible: Neg. limit switch is closed"},
      {29207, "This movement type is currently not allowed"},
      {29208, "The axis object was changed since last function block call"},
      {29217, "Invalid input parameter"},
      {29226, "Drive error. Call MC_(KV_)ReadAxisError for details"},
      {29283, "Master or slave position of the first cam profile point not equal to 0"},
      {29291, "Turning point outside of cam profile section"},
      {32189, "Timeout for cyclic data from drive - Indications invalid (network error ?)"},
      {5007, nullptr},
      {29201, nullptr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.nr);
    // With 120 columns each of these texts fits on one line, so the comparison is not disturbed by
    // a cut.
    run(0, r.nr, 0, 120, 1, "", 480);
    if (r.text) {
      EXPECT_EQ(req.status, 0u);
      EXPECT_EQ(std::string(buf.data()), r.text);
    } else {
      EXPECT_EQ(std::string(buf.data()), "Message number " + std::to_string(r.nr) + " not found");
    }
  }
}

// Every record of the built-in error texts is found by its number (the records are
// sorted, each number once, and the tables hold them all).
TEST_F(MsgText, EveryBuiltInErrorTextIsFoundByItsNumber) {
  nc_etx_register_builtin(&ctx);
  // Guards the loops below: with an empty or shortened table they would pass without checking
  // much.
  ASSERT_GT(nc_etx_error_count, 400u);
  for (unsigned i = 1; i < nc_etx_error_count; ++i)
    ASSERT_LT(nc_etx_errors[i - 1].key, nc_etx_errors[i].key) << "record " << i;
  for (unsigned i = 0; i < nc_etx_error_count; ++i) {
    const NC_ETX_ERROR& e = nc_etx_errors[i];
    if (e.key == 65535u) continue;  // the end record
    // At 250 columns the error text stays on the first line, so the information text starts at
    // byte 250.
    run(0, e.key, 0, 250, 1, "", 1000);
    ASSERT_EQ(std::string(buf.data()), e.text) << "error " << e.key;
    if (e.info) {
      // Only the beginning is compared, because the value follows the information text on the same
      // line.
      EXPECT_EQ(std::string(buf.data() + 250).substr(0, std::strlen(e.info)), e.info) << "error " << e.key;
    }
  }
}

TEST_F(MsgText, FormatThreeCutsAtTheBlankInColumn21) {
  own_tables(kErrs, kTypes, kPars);
  // The blank behind the 20 letters sits exactly in column 21, the last one. It is replaced by the
  // NUL, so no letter is lost and no third line is needed.
  run(0, 32500, 0, 21, 3, "etxtest", 63);
  ASSERT_EQ(req.lines, 2u);
  EXPECT_EQ(line(0), std::string("ABCDEFGHIJKLMNOPQRST") + '\0');
  EXPECT_EQ(line(1), std::string("UVWXYZ") + '\0' + std::string(14, ' '));
}

TEST_F(MsgText, WrapAtBlanksWithoutNul) {
  own_tables(kErrs, kTypes, kPars);
  run(0, 32189, 1, 20, 2, "etxtest", 200);
  // The next word would need 23 columns, so the line is cut after 18 characters and filled with 2
  // blanks. In format 2 blanks fill the lines and no NUL ends them.
  EXPECT_EQ(line(0), "Timeout for cyclic  ");
  EXPECT_EQ(line(1), "data from drive -   ");
  EXPECT_EQ(line(2), "Indications invalid ");
  EXPECT_EQ(line(3), "(network error ?)   ");
  EXPECT_EQ(line(4), "Timeout [usec]: 1   ");
  EXPECT_EQ(req.lines, 5u);
}

TEST_F(MsgText, BufferTooSmall) {
  own_tables(kErrs, kTypes, kPars);
  // 80 bytes hold two lines of 40, but text and information need three. The text is given up as a
  // whole and the message takes its place.
  run(0, 32189, 3000, 40, 1, "etxtest", 80);
  EXPECT_EQ(req.status, 3u);
  EXPECT_STREQ(buf.data(), "Data buffer too small");
}

TEST_F(MsgText, ParameterLines) {
  nc_etx_register_builtin(&ctx);
  run(0x8500, 32189, 0, 60, 1);
  EXPECT_STREQ(buf.data(), "Request-Parameter: 34048");
  // 59 characters and the NUL fill the 60 columns; the parameter line has pushed the error text to
  // the second line.
  EXPECT_STREQ(buf.data() + 60, "Timeout for cyclic data from drive - Indications invalid (n");
  own_tables(kErrs, kTypes, kPars);
  run(0x8500, 32189, 0, 60, 1, "etxtest");
  EXPECT_STREQ(buf.data(), "Request-Parameter: 34048") << "even when a name exists for the folded ID";
  // 3085 is 0x0C0D. Dropping the low three bits gives 0x0C08, which is 3080, the first of the
  // eight IDs that share this name.
  run(3085, 40000, 7, 60, 1, "etxtest");
  EXPECT_STREQ(buf.data(), "Group of eight") << "one name for eight IDs";
  EXPECT_STREQ(buf.data() + 60, "Parameter related");
  EXPECT_STREQ(buf.data() + 120, "Value: 7");
  // Parameter 999 has no record, so neither its name nor its type is known, and type 15 cannot
  // print the value. The lines are still written, but the status is 3.
  run(999, 40000, 7, 60, 1, "etxtest");
  EXPECT_STREQ(buf.data(), "Request-Parameter: 999 (parameter id not found)");
  EXPECT_STREQ(buf.data() + 120, "Value: ??? (parameter type not found)");
  EXPECT_EQ(req.status, 3u);
  // Here the information is itself a parameter number, and its name is added in brackets. It is
  // looked up separately from parameter 100 in the first line.
  run(100, 40001, 3080, 60, 1, "etxtest");
  EXPECT_STREQ(buf.data(), "Speed limit");
  EXPECT_STREQ(buf.data() + 120, "ParID: 3080 (Group of eight)");
  run(100, 40001, 5, 60, 1, "etxtest");
  EXPECT_STREQ(buf.data() + 120, "ParID: 5 (parameter id not found)");
}

TEST_F(MsgText, BlockNamesAndValueTexts) {
  own_tables(kErrs, kTypes, kPars);
  run(0, 29210, 5, 60, 1, "etxtest");
  EXPECT_STREQ(buf.data() + 60, "Function block: FB_MC_KV_DownloadCamProfileData");
  // The value is printed as a bare number when the block list has no name for it, and this is no
  // error.
  run(0, 29210, 150, 60, 1, "etxtest");
  EXPECT_STREQ(buf.data() + 60, "Function block: 150") << "no block of that number";
  NC_CFG_ERR_REC r{0, 1, 0xFFFFFFFEu};
  char v[64];
  struct Case { uint32_t type; const char* text; };
  // The same 32 bits read in different widths: types 2 to 4 are signed and give -2 each, types 5
  // to 7 are unsigned with 8, 16 and 32 bits, so 0xFE gives 254 and 0xFFFE gives 65534. Type 16
  // also takes the low 16 bits.
  for (const Case& c : {Case{2, "-2"}, Case{3, "-2"}, Case{4, "-2"}, Case{5, "254"}, Case{6, "65534"},
                        Case{7, "4294967294"}, Case{16, "65534"}, Case{0, ""}}) {
    EXPECT_EQ(info_value_to_text(&ctx, &r, v, c.type, 0), 0u);
    EXPECT_STREQ(v, c.text) << c.type;
  }
  float fl = 1.5f;
  // Type 8 reads the information as the bit pattern of a float, so the bytes are copied; an
  // assignment would convert 1.5 to the integer 1.
  std::memcpy(&r.info, &fl, 4);
  info_value_to_text(&ctx, &r, v, 8, 0);
  EXPECT_STREQ(v, "1.5");
  EXPECT_EQ(info_value_to_text(&ctx, &r, v, 9, 0), 1u);
}

TEST_F(MsgText, InfoOnlyWithoutAnyTextElement) {
  // No text element is registered in this test, only the tables. Each key stands for one way of
  // printing the value: a number, none at all, the parameter's own type, and 12 as a type that
  // does not exist.
  std::vector<uint8_t> e = desc_table({{1, 7}, {2, 0}, {3, 15}, {4, 12}, {65535, 0}}, 8);
  std::vector<uint8_t> p = desc_table({{65535, 0}}, 2);
  ctx.err_desc = e.data();
  ctx.par_desc = p.data();
  run(0, 1, 3000, 40, 1);
  EXPECT_STREQ(buf.data(), "Info: 3000");
  // Without texts there is no line for the error itself; the information line stands alone at the
  // start of the buffer.
  EXPECT_EQ(req.lines, 1u);
  run(0, 2, 3000, 40, 1);
  EXPECT_STREQ(buf.data(), "Info: Not existing for this number");
  // Type 15 needs the type of parameter 7, and the parameter table has no record for it.
  run(7, 3, 3000, 40, 1);
  EXPECT_STREQ(buf.data(), "Info: ??? (parameter type not found)");
  EXPECT_EQ(req.status, 3u);
  run(0, 4, 3000, 40, 1);
  EXPECT_STREQ(buf.data(), "Info: ??? (invalid data type)");
}

TEST_F(MsgText, SortedLookUps) {
  std::vector<uint8_t> d = desc_table({{1, 0}, {5, 0}, {9, 0}, {0x0C08, 0}, {0x0C10, 0}, {0xF800, 0}}, 8);
  // The result is the record's index, not its key. 9 is found as it stands, so the low three bits
  // are not dropped for small IDs.
  EXPECT_EQ(ptr_par_desc(d.data(), 9), 2);
  EXPECT_EQ(ptr_par_desc(d.data(), 0x0C0F), 3) << "low three bits dropped";
  EXPECT_EQ(ptr_par_desc(d.data(), 0x8410), 4) << "0x8410 folds to 0x0C10";
  // 0xF800 has its top bit set like 0x8410, yet it is found unfolded in record 5.
  EXPECT_EQ(ptr_par_desc(d.data(), 0xF800), 5);
  EXPECT_EQ(ptr_par_desc(d.data(), 6), -1);
  std::vector<uint8_t> four = desc_table({{1, 0}, {2, 0}, {3, 0}, {50, 0}}, 4);
  EXPECT_EQ(ptr_errinf_desc(four.data(), 3), 2);
  // A key can be found only if another record stands behind it, which is why tables need an end
  // record or filler.
  EXPECT_EQ(ptr_errinf_desc(four.data(), 50), -1) << "the last record is never reached";
  std::vector<uint8_t> one = desc_table({{1, 0}}, 1);
  EXPECT_EQ(ptr_errinf_desc(one.data(), 1), -1) << "fewer than 2 records find nothing";
  EXPECT_EQ(ptr_mc_fb_info_rec(&mc_fb_info_bin_dat, 149)->name, std::string("FB_MC_KV_WriteLoadSimTwoEncPos"));
  EXPECT_EQ(ptr_mc_fb_info_rec(&mc_fb_info_bin_dat, 1)->name, std::string("MC_InitFunction"));
  // Block numbers start at 1, so 0 has no record and gives null.
  EXPECT_EQ(ptr_mc_fb_info_rec(&mc_fb_info_bin_dat, 0), nullptr);
  nc_etx_register_builtin(&ctx);
  for (uint16_t k : {32041, 32231, 64016, 65535}) EXPECT_GE(ptr_errinf_desc(ctx.err_desc, k), 0) << k;
}

TEST_F(MsgText, TextModuleChecks) {
  std::vector<mb::TextEntry> wrong = kErrs;
  // The descriptor table has 32500 in this place, so the keys of module and table no longer agree.
  wrong[2].key = 32501;
  std::vector<mb::TextEntry> nolast = kErrs;
  // Called for its descriptor tables, which the checks need. Its own module is then removed and
  // its element freed, so only the faulty modules remain.
  own_tables(kErrs, kTypes, kPars);
  zr_mo_remove("etxtest");
  TearDown();
  // TearDown leaves the head pointing at freed elements. Without this line the fixture's second
  // TearDown would free them again.
  ctx.etx_head = nullptr;
  struct Case { const char* name; mb::Module m; uint16_t nr; uint16_t info; };
  std::vector<Case> cases;
  cases.push_back({"etxver", mb::text_module("etxver", kErrs, kPars, 0x50, 0x91), 32102, 0x5091});
  cases.push_back({"etxkey", mb::text_module("etxkey", wrong, kPars, 0x50, 0x92), 32106, 32501});
  mb::Module ms = mb::text_module("etxsec", kErrs, kPars, 0x50, 0x92);
  // The check answers with the number of sections it found, 4.
  ms.sections.resize(4);
  cases.push_back({"etxsec", ms, 32103, 4});
  mb::Module mt = mb::text_module("etxtxt", kErrs, kPars, 0x50, 0x92);
  // Section 2 is cut to 10 bytes, and the error names the section by its index.
  mt.sections[2].b.resize(10);
  cases.push_back({"etxtxt", mt, 32105, 2});
  // The parameter keys must agree with the table as well: it has 65535 in the third place, so
  // 65534 is reported.
  mb::Module mp = mb::text_module("etxpar", kErrs, {{100, "Speed limit", ""}, {3080, "Group", ""}, {65534, "", ""}}, 0x50, 0x92);
  cases.push_back({"etxpar", mp, 32107, 65534});
  for (auto& c : cases) ASSERT_EQ(c.m.install(), 0u) << c.name;
  NC_CFG_ERR_REC se{};
  // Faulty modules do not fail the start-up. Each one still gets an element that carries its
  // error, and the call returns 0.
  ASSERT_EQ(read_nc_etx_ctx(&ctx, &f, &se), 0u);
  for (auto& c : cases) {
    NC_ETX_ELE* e = ptr_etx_ele(&ctx, c.name);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->init_err, c.nr) << c.name;
    EXPECT_EQ(e->init_info, c.info) << c.name;
  }
  // The error kept in the element shows up when a text is asked of it, in place of that text.
  run(0, 32189, 1, 60, 1, "etxkey");
  EXPECT_STREQ(buf.data(), "Error Text init error: 32106 (Info: 32501)");
  EXPECT_EQ(req.status, 3u);
}

// No memory for a text module's element: the start-up error 32100 carries the status
// that the system memory answered.
TEST_F(MsgText, NoMemoryForATextElementIsAStartUpErrorWithTheStatus) {
  ASSERT_EQ(mb::text_module("etxmem", kErrs, kPars, 0x50, 0x92).install(), 0u);
  NC_CFG_ERR_REC se{};
  // Armed after the install, so the failure hits the allocation of the element and not the loading
  // of the module.
  zr_fault_arm("sm.malloc", 1);
  EXPECT_EQ(read_nc_etx_ctx(&ctx, &f, &se), 1u);
  // Disarmed before the checks, so no armed fault is left for what follows.
  zr_fault_clear_all();
  EXPECT_EQ(se.nr, 32100u);
  EXPECT_EQ(se.info, ZR_SM_ERR_NO_MEMORY);
  EXPECT_EQ(ptr_etx_ele(&ctx, "etxmem"), nullptr) << "no element half made";
}
