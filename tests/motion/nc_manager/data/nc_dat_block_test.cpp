// Data-block write and upload over the acyclic channel, against a drive that keeps data
// blocks per ParID (a write opens with the length and takes segments, a read answers the
// length and hands out segments of 252 bytes) and logs every request it receives.
#include "data/nc_dat_block.h"
#include "boot/nc_boot_acyc.h"
#include "cmd/nc_action.h"
#include "cmd/nc_par_data.h"
#include "link/nc_modcmd.h"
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

struct BlockDrive {
  struct Req { uint8_t service; uint16_t par; std::vector<uint8_t> data; };
  std::vector<Req> log;
  std::map<uint16_t, std::vector<uint8_t>> blocks;
  std::map<uint16_t, uint16_t> refuse_once;  // ParID -> error number of its next request
  std::vector<uint8_t> reading;
  size_t read_pos = 0;

  UINT refused(uint16_t par) {
    auto it = refuse_once.find(par);
    if (it == refuse_once.end()) return 0;
    const UINT n = it->second;
    refuse_once.erase(it);
    return n;
  }
  static UINT rd(void* ctx, USINT, UINT par, USINT* data, UINT* len, UDINT* info) {
    auto* d = static_cast<BlockDrive*>(ctx);
    d->log.push_back({0, static_cast<uint16_t>(par), {}});
    *info = 0;
    if (UINT n = d->refused(static_cast<uint16_t>(par))) return n;
    if (par == NC_PAR_SEG_READ || par == NC_PAR_SEG_READ_LAST) {
      std::memset(data, 0, NC_SEG_MAX);
      for (unsigned i = 0; i < NC_SEG_MAX && d->read_pos < d->reading.size(); ++i) data[i] = d->reading[d->read_pos++];
      *len = NC_SEG_MAX;
      return 0;
    }
    auto it = d->blocks.find(static_cast<uint16_t>(par));
    if (it == d->blocks.end()) return 1;
    d->reading = it->second;
    d->read_pos = 0;
    const uint32_t n = static_cast<uint32_t>(it->second.size());
    std::memcpy(data, &n, 4);
    *len = 4;
    return 0;
  }
  static UINT wr(void* ctx, USINT, UINT par, const USINT* data, UINT len, UDINT* info) {
    auto* d = static_cast<BlockDrive*>(ctx);
    d->log.push_back({1, static_cast<uint16_t>(par), std::vector<uint8_t>(data, data + len)});
    *info = 0;
    return d->refused(static_cast<uint16_t>(par));
  }
  std::vector<uint16_t> pars() const {
    std::vector<uint16_t> v;
    for (const Req& r : log) v.push_back(r.par);
    return v;
  }
};

struct NcDatBlock : ::testing::Test, NcDriveFixture {
  BlockDrive drive;
  ErrorRecord err{};
  uint8_t* axb = nullptr;

  void SetUp() override {
    build();
    ASSERT_EQ(InitZrFunct(&l->zr_funct), 0u);
    ASSERT_EQ(nc_read_ncda_fun(l), 0u);
    ZR_DRIVE_BEHAVIOUR b{&BlockDrive::rd, &BlockDrive::wr, nullptr, &drive};
    zr_drive_set_behaviour(kBus, kNode, &b);
    axb = reinterpret_cast<uint8_t*>(ax);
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
    drive.log.clear();
    const auto data = pattern(c.n);
    ASSERT_EQ(download(data), 0u) << err.Number;
    ASSERT_EQ(drive.pars(), c.pars);
    uint32_t len = 0;
    std::memcpy(&len, drive.log[0].data.data(), 4);
    EXPECT_EQ(len, c.n);
    std::vector<uint8_t> sent;
    for (size_t i = 1; i < drive.log.size(); ++i) {
      ASSERT_EQ(drive.log[i].data.size(), NC_SEG_MAX);
      sent.insert(sent.end(), drive.log[i].data.begin(), drive.log[i].data.end());
    }
    std::vector<uint8_t> expect = data;
    expect.resize(sent.size(), 0);  // the last segment filled up with zeros
    EXPECT_EQ(sent, expect);
  }
}

// An open refused with error 9 is followed by 1072 and one more open; a second refusal
// ends it; a drive warning on a segment does not.
TEST_F(NcDatBlock, WriteOpenRefusedAndWarnings) {
  drive.refuse_once[kBlock] = NC_DRV_ERR_WRITE_OPEN;
  EXPECT_EQ(download(pattern(10)), 0u);
  EXPECT_EQ(drive.pars(), (std::vector<uint16_t>{kBlock, NC_PAR_WRITE_ABORT, kBlock, NC_PAR_SEG_WRITE_LAST}));

  drive.log.clear();
  drive.refuse_once[NC_PAR_SEG_WRITE] = 40000;
  EXPECT_EQ(download(pattern(300)), 0u);
  EXPECT_EQ(drive.pars(), (std::vector<uint16_t>{kBlock, NC_PAR_SEG_WRITE, NC_PAR_SEG_WRITE_LAST}));

  drive.log.clear();
  err = ErrorRecord{};
  drive.refuse_once[NC_PAR_SEG_WRITE] = 5;
  EXPECT_EQ(download(pattern(300)), 1u);
  EXPECT_EQ(err.Number, 5u);
  EXPECT_EQ(drive.pars(), (std::vector<uint16_t>{kBlock, NC_PAR_SEG_WRITE}));
}

// Upload into the caller's buffer: the index written, the length read, the segments, and
// only the bytes of the block copied (the buffer's bytes behind it stay).
TEST_F(NcDatBlock, UploadIntoTheBufferCopiesOnlyTheBlock) {
  drive.blocks[kBlock] = pattern(300);
  std::vector<uint8_t> buf(320, 0xEE);
  nc_put32(axb, AX_DB_BUF_ADR, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf.data())));
  nc_put32(axb, AX_DB_BUF_LEN, 300);
  drive.refuse_once[kBlock] = NC_DRV_ERR_READ_OPEN;
  ASSERT_EQ(upload(7), 0u) << err.Number;
  EXPECT_EQ(drive.pars(), (std::vector<uint16_t>{kIndex, kBlock, NC_PAR_READ_ABORT, kBlock, NC_PAR_SEG_READ,
                                                 NC_PAR_SEG_READ_LAST}));
  EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 300), pattern(300));
  EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 300, buf.end()), std::vector<uint8_t>(20, 0xEE));
  EXPECT_EQ(axb[AX_DB_DONE], 1);
  EXPECT_EQ(nc_get32(axb, AX_DB_LENGTH), 300u);
}

// The area's checks and the buffer's, each with its number.
TEST_F(NcDatBlock, UploadRefusals) {
  drive.blocks[kBlock] = pattern(301);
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
  drive.blocks[kBlock] = pattern(520);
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
  drive.blocks[kBlock] = pattern(700);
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

}  // namespace
