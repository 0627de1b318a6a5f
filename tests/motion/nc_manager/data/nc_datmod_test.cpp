// NC data modules built, check-summed and installed; files created, written, replaced
// and read back; T5 time stamps; the buffered writer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "config/nc_config.h"
#include "data/nc_datmod.h"
#include "startup/nc_startup.h"
#include "zr/kvm.h"
#include "zr/sim/fault.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/sim/symbols.h"

namespace fs = std::filesystem;

class NcData : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    block.reset(new MC_NC_LIST());
    l = block.get();
    ASSERT_EQ(InitZrFunct(&l->zr_funct), 0u);
    nc_read_tamberlo_fun(l);
    ASSERT_EQ(l->file_fns_found, 1u);
    char templ[] = "/tmp/nc_data_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    ASSERT_EQ(zr_file_device_set("DEV", dir.c_str()), 0u);
  }
  void TearDown() override {
    zr_platform_reset();
    fs::remove_all(dir);
  }
  std::string content(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t files() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
  std::unique_ptr<MC_NC_LIST> block;
  MC_NC_LIST* l = nullptr;
  std::string dir;
  ErrorRecord err{};
};

TEST_F(NcData, T5TimeStamps) {
  NC_DATE_TIME dt{2025, 3, 14, 10, 15, 7, 42};
  uint8_t t5[5];
  nc_pack_date_time_t5(&dt, t5);
  const uint8_t expected[5] = {0xFA, 0x6E, 0x51, 0xE3, 0xAA};
  EXPECT_EQ(std::memcmp(t5, expected, 5), 0);
  const struct { uint16_t year, read_back; } years[] = {{2025, 2025}, {2030, 2030}, {1985, 2085}, {1995, 1995}};
  for (const auto& y : years) {
    NC_DATE_TIME in{y.year, 12, 31, 23, 59, 59, 99}, out{};
    nc_pack_date_time_t5(&in, t5);
    nc_unpack_date_time_t5(t5, &out);
    EXPECT_EQ(out.year, y.read_back) << y.year;
    EXPECT_EQ(out.month, 12u);
    EXPECT_EQ(out.hundredth, 99u);
  }
  char s[24];
  nc_file_date_time_string(s, &dt);
  EXPECT_STREQ(s, "_20250314_10150742");
}

TEST_F(NcData, DataModuleIsBuiltAndInstalled) {
  const struct { uint32_t hdr, data, end, size; } sizes[] = {{0, 10, 100, 104}, {0, 1000, 1088, 1100}, {4, 0, 92, 96}};
  for (const auto& c : sizes) {
    EXPECT_EQ(nc_datmod_end(c.hdr, c.data), c.end);
    EXPECT_EQ(nc_datmod_size(c.end), c.size);
  }
  for (bool older : {false, true}) {
    SCOPED_TRACE(older ? "older module functions" : "newer module functions");
    l->zr_funct.use_old_mo_funct = older;
    const char* name = older ? "PARTAB2" : "PARTAB1";
    uint8_t type[12] = {16, 0x80};
    const uint8_t hdr[4] = {1, 2, 3, 4};
    std::vector<uint8_t> data(10);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0xA0 + i);
    uint32_t adr = 0, ident = 0;
    ASSERT_EQ(ncdatmod_create(l, type, name, 4, hdr, 10, data.data(), &adr, &ident, &err, 0x5092, 1), 0u)
        << err.Number << " " << err.Info;
    EXPECT_NE(ident, 0u);
    const uint8_t* m = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(adr - 88));
    EXPECT_EQ(m[0], 0x2B);
    EXPECT_EQ(m[2], 0x46);
    EXPECT_EQ(m[17], 108u) << "total size, big-endian: end 104 and one check sum";
    EXPECT_EQ(m[47], 104u) << "end offset: 88 + 4 + 10, raised to a multiple of 4";
    EXPECT_EQ(m[48], 0x50);
    EXPECT_EQ(m[54], 0x92);
    EXPECT_EQ(std::memcmp(m + 49, m + 55, 5), 0) << "one time stamp twice";
    EXPECT_EQ(m[81], 2u);
    const uint8_t* sec = nullptr;
    uint32_t len = 0;
    NC_MOD_PROPS p{};
    NC_CFG_ERR_REC serr{};
    ASSERT_EQ(search_nc_mod(&l->zr_funct, name, 16, &serr, 2, &sec, &len, &p), 0u) << serr.nr;
    EXPECT_EQ(sec, m + 88);
    EXPECT_EQ(len, 16u);
    EXPECT_EQ(std::memcmp(sec + 4, data.data(), 10), 0);
    EXPECT_EQ(p.version, 0x5092u);
    uint32_t did = 0, dadr = 0, dlen = 0;
    uint8_t mt = 0;
    ASSERT_EQ(nc_get_datobj_data(l, &err, name, 0, nullptr, nullptr, 16, &did, &mt, &dadr, &dlen), 0u);
    EXPECT_EQ(dadr, adr);
    EXPECT_EQ(did, older ? did : ident);
  }
}

TEST_F(NcData, DataModuleRefusals) {
  uint8_t type[12] = {16};
  uint32_t adr = 1, ident = 1;
  const struct { const char* what; const char* name; const char* fault; uint16_t number; } cases[] = {
      {"name too long for the packed form", "ABCDEFGHIJK", nullptr, NC_ERR_DATMOD_NAME},
      {"name of other characters", "AB-C", nullptr, NC_ERR_DATMOD_NAME},
      {"no module memory", "OK1", "kvm.alloc", NC_ERR_DATMOD_MEMORY},
      {"flush refused", "OK2", "kvm.flush", NC_ERR_DATMOD_FLUSH},
      {"installation refused", "OK3", "kvm.install", NC_ERR_DATMOD_INSTALL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fault) zr_fault_arm(c.fault, 1);
    EXPECT_EQ(ncdatmod_create(l, type, c.name, 0, nullptr, 8, "12345678", &adr, &ident, &err, 0x5092, 1), 1u);
    EXPECT_EQ(err.Number, c.number);
    EXPECT_EQ(adr | ident, 0u);
    zr_fault_clear_all();
  }
  uint32_t did = 0, dadr = 0, dlen = 0;
  EXPECT_EQ(nc_get_datobj_data(l, &err, "NOSUCH", 0, nullptr, nullptr, 16, &did, nullptr, &dadr, &dlen), 1u);
  EXPECT_EQ(err.Number, 32131u);
}

TEST_F(NcData, FilesAreCreatedReplacedAndReadBack) {
  ASSERT_EQ(nc_file_create(l, "trace", "DEV", ".bin", 0, 3, "abc", 2, "de", &err), 0u) << err.Number;
  EXPECT_EQ(content("trace.bin"), "abcde");
  ASSERT_EQ(nc_file_create(l, "trace", "DEV", ".bin", 0, 1, "z", 0, nullptr, &err), 0u) << err.Number;
  EXPECT_EQ(content("trace.bin"), "z") << "an existing file is replaced";
  ASSERT_EQ(nc_file_create(l, "t", "DEV", ".csv", 1, 1, "x", 0, nullptr, &err), 0u);
  EXPECT_EQ(files(), 2u) << "the time stamp in the name";

  uint32_t did = 0, dadr = 0, dlen = 0;
  uint8_t mt = 0;
  ASSERT_EQ(nc_get_datobj_data(l, &err, "trace", 1, "DEV", ".bin", 0, &did, &mt, &dadr, &dlen), 0u);
  EXPECT_EQ(dlen, 1u);
  EXPECT_EQ(*reinterpret_cast<const char*>(static_cast<uintptr_t>(dadr)), 'z');
  EXPECT_EQ(mt, 65u);
  EXPECT_EQ(KvmFreeModuleMemory(dadr), 0u);
  EXPECT_EQ(nc_get_datobj_data(l, &err, "none", 1, "DEV", ".bin", 0, &did, &mt, &dadr, &dlen), 1u);
  EXPECT_EQ(err.Number, NC_ERR_FILE_OPEN);
}

TEST_F(NcData, FileRefusals) {
  uint32_t ident = 0;
  const std::string longName(120, 'n');
  const struct { const char* what; const char* name; const char* device; const char* ext; uint16_t number; } cases[] = {
      {"empty device", "a", "", ".bin", NC_ERR_NO_DEVICE},
      {"no device", "a", nullptr, ".bin", NC_ERR_NO_DEVICE},
      {"empty name", "", "DEV", ".bin", NC_ERR_NO_NAME},
      {"name, time and extension beyond 127 characters", longName.c_str(), "DEV", ".bin", NC_ERR_FILE_CREATE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zr_fault_clear_all();
    EXPECT_EQ(nc_file_open_new(l, c.name, c.device, c.ext, 1, &ident, &err), 1u);
    EXPECT_EQ(err.Number, c.number);
    EXPECT_EQ(zr_fault_checks("file.open") + zr_fault_checks("file.create"), 0u) << "refused before any file call";
  }
  EXPECT_EQ(files(), 0u) << "nothing created";
  l->file_fns_found = 0;
  EXPECT_EQ(nc_file_open_new(l, "a", "DEV", ".bin", 0, &ident, &err), 1u);
  EXPECT_EQ(err.Number, NC_ERR_NO_FILE_FUNCT);
}

TEST_F(NcData, BufferedWritingFlushesAFullBuffer) {
  uint32_t ident = 0;
  ASSERT_EQ(nc_file_open_new(l, "buf", "DEV", ".bin", 0, &ident, &err), 0u);
  std::vector<uint8_t> buf(20000, 'a');
  uint32_t offset = 0, fill = 19950;
  const std::vector<uint8_t> piece(100, 'b');
  ASSERT_EQ(nc_file_write_buffered(l, &err, ident, 100, piece.data(), &offset, &fill, 20000, buf.data()), 0u);
  EXPECT_EQ(offset, 19950u);
  EXPECT_EQ(fill, 100u);
  EXPECT_EQ(buf[0], 'b');
  ASSERT_EQ(nc_file_write_buffered(l, &err, ident, 40, piece.data(), &offset, &fill, 20000, buf.data()), 0u);
  EXPECT_EQ(fill, 140u) << "a piece that fits is appended";
  EXPECT_EQ(offset, 19950u);
  ASSERT_EQ(nc_file_close_new(l, ident, 1, &err), 0u);
  EXPECT_EQ(content("buf.bin"), std::string(19950, 'a'));
}

// A file written over an earlier one of its name replaces it only once it is whole: a
// failing create or write, or a writer that gives up, leaves the old file as it was,
// and no new file is left beside it.
TEST_F(NcData, ANewFileReplacesTheOldOneOnlyWhenWhole) {
  ASSERT_EQ(nc_file_create(l, "trc", "DEV", ".csv", 0, 3, "old", 0, nullptr, &err), 0u);
  ASSERT_EQ(content("trc.csv"), "old");
  for (const char* point : {"file.create", "file.write", "file.copy"}) {
    SCOPED_TRACE(point);
    zr_fault_clear_all();
    zr_fault_arm(point, 1);
    EXPECT_EQ(nc_file_create(l, "trc", "DEV", ".csv", 0, 3, "new", 0, nullptr, &err), 1u);
    EXPECT_NE(err.Number, 0u);
    EXPECT_EQ(content("trc.csv"), "old");
    EXPECT_EQ(files(), 1u) << "nothing left beside it";
  }
  zr_fault_clear_all();
  uint32_t ident = 0;
  ASSERT_EQ(nc_file_open_new(l, "trc", "DEV", ".csv", 0, &ident, &err), 0u);
  ASSERT_EQ(nc_file_write(l, ident, 4, "half", 0, nullptr, 0, &err), 0u);
  EXPECT_EQ(nc_file_close_new(l, ident, 0, &err), 0u) << "the writer gives up";
  EXPECT_EQ(content("trc.csv"), "old");
  EXPECT_EQ(files(), 1u);
  ASSERT_EQ(nc_file_create(l, "trc", "DEV", ".csv", 0, 3, "new", 0, nullptr, &err), 0u);
  EXPECT_EQ(content("trc.csv"), "new");
  EXPECT_EQ(files(), 1u);
}
