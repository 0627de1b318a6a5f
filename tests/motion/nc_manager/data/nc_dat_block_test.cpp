// Data-block write and upload over the acyclic channel, against the platform's network
// drive, which keeps data blocks per ParID (a write opens with the length or a header and
// takes segments, a read answers the length and hands out segments of 252 bytes) and
// logs every request and every block write it receives.
#include "data/nc_dat_block.h"
#include "boot/nc_boot_acyc.h"
#include "cmd/nc_action.h"
#include "cmd/nc_par_data.h"
#include "link/nc_cam.h"
#include "link/nc_modcmd.h"
#include "modbuild/modbuild.hpp"
#include "nc_block_fixture.hpp"
#include "nc_drive_fixture.hpp"
#include "startup/nc_startup.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include "zr/sim/file.h"

namespace {

constexpr uint16_t kBlock = 500, kIndex = 501;
constexpr uint16_t kCamBlock = 432, kSequence = 544;  // data blocks opened with a header

struct NcDatBlock : ::testing::Test, NcBlockDriveFixture {
  void SetUp() override {
    ASSERT_TRUE(build_with_drive({kBlock, kCamBlock, kSequence}));
    nc_put16(axb, AX_DB_PARID, kBlock);
    nc_put16(axb, AX_DB_IDX1_PAR, kIndex);
    nc_put16(axb, AX_DB_IDX1, 7);
  }
  static std::vector<uint8_t> pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 1);
    return v;
  }
  unsigned download(const std::vector<uint8_t>& data) {
    unsigned r = 9;
    in_task([&] { r = rzt_cmd_dat_block_download_execute(m, ax_ele, &err, data.data(), static_cast<uint32_t>(data.size()), kBlock); });
    return r;
  }
  unsigned upload(uint8_t mode) {
    unsigned r = 9;
    in_task([&] { r = rzt_cmd_dat_block_upload(l, m, ax_ele, axb, mode, &err); });
    return r;
  }
};

// The length write, then segments: 1070 while data remain behind a segment, 1071 for the
// last, every request 252 bytes with the last one's bytes past the data zero.
TEST_F(NcDatBlock, WriteSendsTheLengthAndSegments) {
  struct Case { size_t n; std::vector<uint16_t> pars; } cases[] = {
      {252, {kBlock, NC_PAR_SEG_WRITE_LAST}},
      {253, {kBlock, NC_PAR_SEG_WRITE, NC_PAR_SEG_WRITE_LAST}},
      {600, {kBlock, NC_PAR_SEG_WRITE, NC_PAR_SEG_WRITE, NC_PAR_SEG_WRITE_LAST}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    clear_log();
    const auto data = pattern(c.n);
    ASSERT_EQ(download(data), 0u) << err.Number;
    ASSERT_EQ(pars(), c.pars);
    const auto reqs = log();
    ASSERT_EQ(reqs[0].length, 4u);
    EXPECT_EQ(nc_get32(reqs[0].head.data(), 0), c.n);
    for (size_t i = 1; i < reqs.size(); ++i) EXPECT_EQ(reqs[i].length, NC_SEG_MAX) << "segment " << i;
    size_t writes = 0;
    const std::vector<uint8_t> sent = received(&writes);
    EXPECT_EQ(writes, 1u);
    std::vector<uint8_t> expect = data;
    expect.resize((reqs.size() - 1) * NC_SEG_MAX, 0);  // the last segment filled up with zeros
    EXPECT_EQ(sent, expect);
    std::vector<uint8_t> held(c.n + 1, 0xEE);
    UDINT length = 0;
    ASSERT_EQ(zr_drive_block_get(kBus, kNode, kBlock, held.data(), static_cast<UDINT>(held.size()), &length), 0u);
    EXPECT_EQ(length, c.n);
    held.resize(c.n);
    EXPECT_EQ(held, data) << "the drive reads back what was written";
  }
}

// An open refused with error 9 is followed by 1072 and one more open; a second refusal
// ends it; a drive warning on a segment does not.
TEST_F(NcDatBlock, WriteOpenRefusedAndWarnings) {
  refuse_once(kBlock, NC_DRV_ERR_WRITE_OPEN);
  EXPECT_EQ(download(pattern(10)), 0u);
  EXPECT_EQ(pars(), (std::vector<uint16_t>{kBlock, NC_PAR_WRITE_ABORT, kBlock, NC_PAR_SEG_WRITE_LAST}));

  clear_log();
  refuse_once(NC_PAR_SEG_WRITE, 40000);
  EXPECT_EQ(download(pattern(300)), 0u);
  EXPECT_EQ(pars(), (std::vector<uint16_t>{kBlock, NC_PAR_SEG_WRITE, NC_PAR_SEG_WRITE_LAST}));

  clear_log();
  err = ErrorRecord{};
  refuse_once(NC_PAR_SEG_WRITE, 5);
  EXPECT_EQ(download(pattern(300)), 1u);
  EXPECT_EQ(err.Number, 5u);
  EXPECT_EQ(pars(), (std::vector<uint16_t>{kBlock, NC_PAR_SEG_WRITE}));
}

// Upload into the caller's buffer: the index written, the length read, the segments, and
// only the bytes of the block copied (the buffer's bytes behind it stay).
TEST_F(NcDatBlock, UploadIntoTheBufferCopiesOnlyTheBlock) {
  block(kBlock, pattern(300));
  std::vector<uint8_t> buf(320, 0xEE);
  nc_put32(axb, AX_DB_BUF_ADR, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf.data())));
  nc_put32(axb, AX_DB_BUF_LEN, 300);
  refuse_once(kBlock, NC_DRV_ERR_READ_OPEN);
  ASSERT_EQ(upload(7), 0u) << err.Number;
  EXPECT_EQ(pars(), (std::vector<uint16_t>{kIndex, kBlock, NC_PAR_READ_ABORT, kBlock, NC_PAR_SEG_READ,
                                                 NC_PAR_SEG_READ_LAST}));
  EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 300), pattern(300));
  EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 300, buf.end()), std::vector<uint8_t>(20, 0xEE));
  EXPECT_EQ(axb[AX_DB_DONE], 1);
  EXPECT_EQ(nc_get32(axb, AX_DB_LENGTH), 300u);
}

// The area's checks and the buffer's, each with its number.
TEST_F(NcDatBlock, UploadRefusals) {
  block(kBlock, pattern(301));
  std::vector<uint8_t> buf(300);
  struct Case { uint16_t par, idx1, idx2; uint32_t adr, len; uint8_t mode; uint16_t number; } cases[] = {
      {0, kIndex, 0, 1, 300, 7, NC_ERR_DB_PARID},
      {kIndex, 0, 0, 1, 300, 7, NC_ERR_DB_PARID},    // not a data block
      {kBlock, 0, 0, 1, 300, 7, NC_ERR_DB_INDEX1},   // cam data need index 501
      {kBlock, kIndex, kIndex, 1, 300, 7, NC_ERR_DB_INDEX2},
      {kBlock, kIndex, 0, 0, 300, 7, NC_ERR_DB_BUF_ADR},
      {kBlock, kIndex, 0, 1, 0, 7, NC_ERR_DB_BUF_LEN},
      {kBlock, kIndex, 0, 1, 300, 7, NC_ERR_DB_BUF_SHORT},  // 301 bytes into 300
      {kBlock, kIndex, 0, 1, 300, 6, NC_ERR_DB_NAME_ZERO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    err = ErrorRecord{};
    nc_put16(axb, AX_DB_PARID, c.par);
    nc_put16(axb, AX_DB_IDX1_PAR, c.idx1);
    nc_put16(axb, AX_DB_IDX2_PAR, c.idx2);
    nc_put32(axb, AX_DB_BUF_ADR, c.adr ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf.data())) : 0u);
    nc_put32(axb, AX_DB_BUF_LEN, c.len);
    EXPECT_EQ(upload(c.mode), 1u);
    EXPECT_EQ(err.Number, c.number);
    EXPECT_EQ(axb[AX_DB_DONE], 0);
  }
}

// Idle message 15 of a module object's job: an upload into a new NC data module, then the
// job's end marker 2.
TEST_F(NcDatBlock, UploadJobIntoADataModule) {
  block(kBlock, pattern(520));
  std::memcpy(axb + AX_DB_NAME, "CamUp", 6);
  nc_put16(axb, AX_DB_SOURCE, 0);
  NC_OBJ_ELE* mo = &m->first_ele[6];
  ASSERT_NE(mo->data, nullptr);
  uint8_t* data = static_cast<uint8_t*>(mo->data);
  std::vector<uint8_t> xfer(40, 0);
  xfer[0] = 6;
  nc_put32(xfer.data(), AS_XFER_SETUP_REF - AS_XFER_MODE, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(axb)));
  nc_put32(data, MO_XFER, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(xfer.data())));
  nc_put32(data, MO_XFER_ELE, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ax_ele)));
  mo->hp_state = NC_STATE_DATABLOCK;
  mo->hp_end = NC_HP_END_HANDED;
  const NC_IDLE_MSG msg{NC_IDLE_CODE_DB_UPLOAD, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m)),
                        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mo)),
                        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data))};
  in_task([&] { nc_idle_dispatch(l, &msg); });
  const ErrorRecord* e = reinterpret_cast<const ErrorRecord*>(data + NC_MO_HP_ERR);
  EXPECT_EQ(e->Number, 0u);
  EXPECT_EQ(mo->hp_end, NC_HP_END_ENDED);
  ASSERT_EQ(axb[AX_DB_DONE], 1);
  EXPECT_NE(nc_get32(axb, AX_DB_IDENT), 0u);
  const uint8_t* stored = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(nc_get32(axb, AX_DB_ADR)));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(stored, stored + 520), pattern(520));
  EXPECT_EQ(nc_get32(axb, AX_DB_LENGTH), 520u);
}

// A file target: the segments go through the write buffer into a file of the name on the
// device, which holds exactly the block.
TEST_F(NcDatBlock, UploadIntoAFile) {
  char templ[] = "/tmp/nc_dat_block_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string dir = templ;
  ASSERT_EQ(zr_file_device_set("DEV", dir.c_str()), 0u);
  nc_read_tamberlo_fun(l);
  block(kBlock, pattern(700));
  std::memcpy(axb + AX_DB_NAME, "cam.bin", 8);
  std::memcpy(axb + AX_DB_DEVICE, "DEV", 4);
  nc_put16(axb, AX_DB_SOURCE, 1);
  ASSERT_EQ(upload(6), 0u) << err.Number;
  std::ifstream f(dir + "/cam.bin", std::ios::binary);
  const std::vector<uint8_t> got((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, pattern(700));
  EXPECT_EQ(nc_get32(axb, AX_DB_IDENT), 0u);
  EXPECT_EQ(nc_get32(axb, AX_DB_LENGTH), 700u);
  EXPECT_EQ(axb[AX_DB_DONE], 1);
  std::filesystem::remove_all(dir);
}

// ---- downloads of transfer mode 1 ----

struct NcDatBlockDownload : NcDatBlock {
  std::vector<uint8_t> xfer = std::vector<uint8_t>(40, 0);
  std::vector<uint8_t> rec = std::vector<uint8_t>(40, 0);
  static uint32_t adr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
  // The caller's record: block kind, index, the data (address and length).
  void user(uint16_t kind, uint16_t index, const void* data, uint32_t length, uint16_t format = 0) {
    std::fill(xfer.begin(), xfer.end(), 0);
    std::fill(rec.begin(), rec.end(), 0);
    nc_put16(xfer.data(), 4, kind);
    nc_put32(xfer.data(), 20, adr(rec.data()));
    nc_put16(rec.data(), NC_DBREC_INDEX, index);
    nc_put32(rec.data(), NC_DBREC_DATA, adr(data));
    nc_put32(rec.data(), NC_DBREC_LEN, length);
    nc_put16(rec.data(), 36, format);
  }
  unsigned run() {
    unsigned r = 9;
    err = ErrorRecord{};
    clear_log();
    in_task([&] { r = rzt_cmd_dat_block_download(l, m, ax_ele, xfer.data(), &err); });
    return r;
  }
};

// Cam data: the first request (432) carries the index, the length and 6 zero bytes ahead
// of 240 data bytes, so 240 bytes need one request and 241 a second one (1071) with the
// last byte; the command ParID then gets the index, and the record the length.
TEST_F(NcDatBlockDownload, CamDataBehindTheHeader) {
  struct Case { size_t n; std::vector<uint16_t> pars; } cases[] = {
      {240, {432, 752}}, {241, {432, NC_PAR_SEG_WRITE_LAST, 752}}, {600, {432, NC_PAR_SEG_WRITE, NC_PAR_SEG_WRITE_LAST, 752}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const auto data = pattern(c.n);
    user(500, 3, data.data(), static_cast<uint32_t>(c.n));
    nc_put16(xfer.data(), 6, 752);
    ASSERT_EQ(run(), 0u) << err.Number;
    ASSERT_EQ(pars(), c.pars);
    const auto reqs = log();
    for (size_t i = 0; i + 1 < reqs.size(); ++i) EXPECT_EQ(reqs[i].length, NC_SEG_MAX) << "request " << i;
    const auto& first = reqs[0].head;
    EXPECT_EQ(nc_get16(first.data(), 0), 3u);
    EXPECT_EQ(nc_get32(first.data(), 2), c.n);
    EXPECT_EQ(std::vector<uint8_t>(first.begin() + 6, first.end()), std::vector<uint8_t>(2, 0));
    ZR_DRIVE_BLOCK_WRITE w{};
    std::vector<uint8_t> sent(NC_SEG_MAX * reqs.size());
    ASSERT_EQ(zr_drive_block_write_get(kBus, kNode, 0, &w, sent.data(), static_cast<UDINT>(sent.size())), 0u);
    EXPECT_EQ(w.length, c.n);
    EXPECT_TRUE(w.complete);
    EXPECT_EQ(w.received, NC_SEG_MAX * (reqs.size() - 1) - 12);  // behind the first request's 12-byte header
    sent.resize(w.received);
    std::vector<uint8_t> expect = data;
    expect.resize(sent.size(), 0);
    EXPECT_EQ(sent, expect);
    EXPECT_EQ(reqs.back().head, (std::vector<uint8_t>{3, 0}));
    EXPECT_EQ(xfer[29], 1);
    EXPECT_EQ(xfer[30], 1);
    EXPECT_EQ(rec[NC_DBREC_DONE], 1);
    EXPECT_EQ(nc_get32(rec.data(), 0), c.n);
  }
}

// A parameter sequence goes as 6-byte records: a 6-byte value of a ParID below 3072 is
// followed by a continuation record with its last two bytes, one from 3072 on is cut to 4
// bytes; the announced length counts the records; with the switch set each entry is
// traced.
TEST_F(NcDatBlockDownload, ParameterSequenceRecords) {
  std::vector<uint8_t> entries(36, 0);
  const uint8_t v1[6] = {1, 2, 3, 4, 5, 6}, v2[6] = {7, 8, 9, 10, 11, 12};
  nc_put16(entries.data(), 0, 2000);
  std::memcpy(entries.data() + 4, v1, 6);
  nc_put16(entries.data(), 12, 4000);
  std::memcpy(entries.data() + 16, v2, 6);
  nc_put16(entries.data(), 24, 86);
  entries[28] = 3;
  user(750, 9, entries.data(), 36, 2);
  uint32_t traced = trace_count();
  ASSERT_EQ(run(), 0u) << err.Number;
  const uint32_t untraced = trace_count() - traced;  // the requests' own entries
  m->trace_init_par = 1;
  traced = trace_count();
  ASSERT_EQ(run(), 0u) << err.Number;
  ASSERT_EQ(pars(), std::vector<uint16_t>{kSequence});
  const auto reqs = log();
  EXPECT_EQ(reqs[0].length, NC_SEG_MAX);
  EXPECT_EQ(nc_get16(reqs[0].head.data(), 0), 9u);
  EXPECT_EQ(nc_get32(reqs[0].head.data(), 2), 24u);
  std::vector<uint8_t> records = {0xD0, 0x07, 1, 2, 3, 4, 0, 0, 5, 6, 0, 0,
                                  0xA0, 0x0F, 7, 8, 9, 10, 86, 0, 3, 0, 0, 0};
  records.resize(NC_SEG_MAX - 12, 0);  // the rest of the request behind its header
  EXPECT_EQ(received(), records);
  EXPECT_EQ(trace_count() - traced - untraced, 3u);
  EXPECT_EQ(nc_get32(rec.data(), 0), 24u);
}

// The record's refusals, each with its number and the entry's index as information.
TEST_F(NcDatBlockDownload, UserRecordRefusals) {
  std::vector<uint8_t> e12(24, 0), e8(8, 0);
  const auto data = pattern(10);
  struct Row { const char* what; std::function<void()> arrange; uint16_t number; uint32_t info; };
  const std::vector<Row> rows = {
      {"no record", [&] { user(500, 1, data.data(), 10); nc_put32(xfer.data(), 20, 0); }, NC_ERR_DB_NO_RECORD, 0},
      {"index zero", [&] { user(500, 0, data.data(), 10); }, NC_ERR_DB_INDEX_ZERO, 0},
      {"name and address", [&] { user(500, 1, data.data(), 10); std::memcpy(rec.data() + 20, "CAM", 4); }, 32140, 0},
      {"no data", [&] { user(500, 1, nullptr, 10); }, NC_ERR_DB_NO_DATA, 0},
      {"no length", [&] { user(500, 1, data.data(), 0); }, NC_ERR_DB_NO_LENGTH, 0},
      {"no cam module", [&] { user(500, 1, nullptr, 0); std::memcpy(rec.data() + 20, "NOCAM", 6); }, 32131, 0},
      {"format 4", [&] { user(750, 1, e12.data(), 24, 4); }, 32141, 0},  // the first entry's index
      {"text without NUL", [&] { nc_put16(e12.data(), 0, 86); std::memcpy(e12.data() + 2, "1", 2);
                                 std::memset(e12.data() + 14, 'x', 10); nc_put16(e12.data(), 12, 86);
                                 user(750, 1, e12.data(), 24, 1); }, 32176, 1},
      {"text not a number", [&] { std::memset(e12.data(), 0, 24); nc_put16(e12.data(), 0, 86);
                                  std::memcpy(e12.data() + 2, "abc", 4); user(750, 1, e12.data(), 24, 1); }, 32142, 0},
      {"reserved ParID", [&] { nc_put16(e8.data(), 0, 0x8400); user(750, 1, e8.data(), 8, 0); }, 32191, 2},
      {"value address 0", [&] { nc_put16(e8.data(), 0, 86); nc_put32(e8.data(), 4, 0); user(750, 1, e8.data(), 8, 0); }, 32235, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.arrange();
    EXPECT_EQ(run(), 1u);
    EXPECT_EQ(err.Number, row.number);
    EXPECT_EQ(err.Info, row.info);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(rec[NC_DBREC_DONE], 0);
  }
}

// From the axis structure: the area's data module (type 27 for ParID 500) is written with
// its index ahead; its ident, address and length come back into the area.
TEST_F(NcDatBlockDownload, TheAreasDataModule) {
  zr::modbuild::Module cam = zr::modbuild::nc_data_module("CAMDAT", 27, 0, 0, 0);
  cam.section(2).raw(pattern(300));
  ASSERT_EQ(cam.install(), 0u);
  std::memcpy(axb + AX_DB_NAME, "CAMDAT", 7);
  nc_put16(axb, AX_DB_SOURCE, 0);
  nc_put32(xfer.data(), 32, adr(axb));
  ASSERT_EQ(run(), 0u) << err.Number;
  EXPECT_EQ(pars(), (std::vector<uint16_t>{kIndex, kBlock, NC_PAR_SEG_WRITE, NC_PAR_SEG_WRITE_LAST}));
  EXPECT_EQ(log()[0].head, (std::vector<uint8_t>{7, 0}));
  EXPECT_EQ(nc_get32(log()[1].head.data(), 0), 300u);
  EXPECT_EQ(axb[AX_DB_DONE], 1);
  EXPECT_EQ(nc_get32(axb, AX_DB_LENGTH), 300u);
  EXPECT_NE(nc_get32(axb, AX_DB_IDENT), 0u);
  const uint8_t* at = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(nc_get32(axb, AX_DB_ADR)));
  EXPECT_EQ(std::vector<uint8_t>(at, at + 300), pattern(300));

  axb[AX_DB_DONE] = 0;
  std::memcpy(axb + AX_DB_NAME, "NOSUCH", 7);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(err.Number, 32131u);
  EXPECT_TRUE(log().empty());
  std::memset(axb + AX_DB_NAME, 0, 32);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(err.Number, NC_ERR_DB_NAME_ZERO);
  EXPECT_EQ(axb[AX_DB_DONE], 0);
}

}  // namespace
