// Idle-time services over data modules and the network trace: a data module made from a
// caller's request with each refusal, the network trace reset with its ring, and the
// trace saved into an NC data module or a file (with the time in its name), starting
// with its "MTrcBinDat01" header, the ring switched back on from the setting.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "cmd/nc_action.h"
#include "config/nc_config.h"
#include "data/nc_datmod.h"
#include "data/nc_idle_services.h"
#include "startup/nc_idle_task.h"
#include "cmd/nc_axis_services.h"
#include "startup/nc_startup.h"
#include "zr/sim/clock.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"

namespace fs = std::filesystem;

namespace {

class NcIdleServices : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    block.reset(new MC_NC_LIST());
    mod_block.reset(new NC_MOD());
    l = block.get();
    m = mod_block.get();
    ASSERT_EQ(InitZrFunct(&l->zr_funct), 0u);
    nc_read_tamberlo_fun(l);
    char templ[] = "/tmp/nc_idle_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    ASSERT_EQ(zr_file_device_set("DEV", dir.c_str()), 0u);
    l->version = 0x5092;
    // A trace area: its header, then the ring header and a ring of 4 entries.
    area.assign(24 + sizeof(NET_TRACE_RING_SHORT) + 4 * sizeof(NET_TRACE_ENTRY), 0);
    for (size_t i = 0; i < 24; ++i) area[i] = static_cast<uint8_t>(0x30 + i);
    l->trace_area = reinterpret_cast<NET_TRACE_AREA_HDR*>(area.data());
    l->trace_area_len = static_cast<uint32_t>(area.size());
    m->trace_short = reinterpret_cast<NET_TRACE_RING_SHORT*>(area.data() + 24);
    m->trace_ring = reinterpret_cast<NET_TRACE_ENTRY*>(area.data() + 24 + sizeof(NET_TRACE_RING_SHORT));
    m->trace_short->capacity = 4;
    m->list = l;
    l->first_module = m;
    std::memset(ng, 0, sizeof ng);
  }
  void TearDown() override {
    zr_platform_reset();
    fs::remove_all(dir);
  }
  std::vector<std::string> files() const {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    return v;
  }
  std::string content(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A data-object save request for `data`.
  void request(uint8_t* r, const char* name, uint8_t type, const std::vector<uint8_t>& data, uint16_t word = 0) {
    std::memset(r, 0, 64);
    std::strncpy(reinterpret_cast<char*>(r + NC_DOSR_NAME), name, 32);
    nc_put16(r, NC_DOSR_TYPE, type);
    nc_put16(r, NC_DOSR_TYPEWORD, word);
    nc_put16(r, NC_DOSR_VERSION, 0x0203);
    nc_put32(r, NC_DOSR_LENGTH, static_cast<uint32_t>(data.size()));
    nc_put32(r, NC_DOSR_DATA, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data.data())));
  }
  void save_request(const char* name, uint16_t target, uint16_t format = 0) {
    std::memset(ng + NG_SAVE_IDENT, 0, sizeof ng - NG_SAVE_IDENT);
    std::strncpy(reinterpret_cast<char*>(ng + NG_SAVE_NAME), name, 32);
    std::strncpy(reinterpret_cast<char*>(ng + NG_SAVE_DEVICE), "DEV", 32);
    nc_put16(ng, NG_SAVE_TARGET, target);
    nc_put16(ng, NG_SAVE_FORMAT, format);
  }
  // Section 2 of the installed module of that name and NC type (null when there is none).
  const uint8_t* section2(const char* name, uint8_t type, NC_MOD_PROPS* p) {
    const uint8_t* sec = nullptr;
    uint32_t len = 0;
    NC_CFG_ERR_REC serr{};
    EXPECT_EQ(search_nc_mod(&l->zr_funct, name, type, &serr, 2, &sec, &len, p), 0u) << name << ": " << serr.nr;
    return sec;
  }
  ErrorRecord save_error() {
    ErrorRecord e;
    std::memcpy(&e, ng + NG_SAVE_ERR_REC, sizeof e);
    return e;
  }

  std::unique_ptr<MC_NC_LIST> block;
  std::unique_ptr<NC_MOD> mod_block;
  MC_NC_LIST* l = nullptr;
  NC_MOD* m = nullptr;
  std::string dir;
  std::vector<uint8_t> area;
  uint8_t ng[NC_NET_GLOBAL_SIZE];
};

TEST_F(NcIdleServices, ADataModuleIsMadeFromTheRequest) {
  const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7};
  uint8_t r[64];
  request(r, "CAMPRF1", 27, data);
  nc_idle_create_datmo(l, r);
  ASSERT_EQ(r[NC_DOSR_ERROR], 0) << nc_get16(r, NC_DOSR_ERR_REC + 2);
  EXPECT_EQ(r[NC_DOSR_DONE], 1);
  EXPECT_NE(nc_get32(r, NC_DOSR_IDENT), 0u);
  NC_MOD_PROPS p{};
  const uint8_t* sec = section2("CAMPRF1", 27, &p);
  ASSERT_NE(sec, nullptr);
  EXPECT_EQ(std::memcmp(sec, data.data(), data.size()), 0);
  EXPECT_EQ(p.version, 0x0203u);
  const uint8_t* type_rec = sec - NC_DATMOD_HDR_SIZE + 76;
  EXPECT_EQ(type_rec[0], 27u);
  EXPECT_EQ(type_rec[1], 0x80u) << "a type-record word of 0";
  EXPECT_EQ(type_rec[8], 16u);
  // With a type-record word its high byte is taken.
  request(r, "CAMPRF2", 27, data, 0x1234);
  nc_idle_create_datmo(l, r);
  EXPECT_EQ(r[NC_DOSR_DONE], 1);
  sec = section2("CAMPRF2", 27, &p);
  ASSERT_NE(sec, nullptr);
  EXPECT_EQ((sec - NC_DATMOD_HDR_SIZE + 76)[1], 0x12u);
}

TEST_F(NcIdleServices, DataModuleRequestRefusals) {
  const std::vector<uint8_t> data = {9, 9};
  uint8_t existing[64];
  request(existing, "OTHER", 16, data);
  nc_idle_create_datmo(l, existing);
  ASSERT_EQ(existing[NC_DOSR_DONE], 1);
  struct Row { const char* what; void (*arrange)(uint8_t*); uint16_t number; uint32_t info; };
  for (const Row& row : std::vector<Row>{
           {"empty name", [](uint8_t* r) { r[NC_DOSR_NAME] = 0; }, NC_ERR_DATOBJ_NO_NAME, 0},
           {"data address 0", [](uint8_t* r) { nc_put32(r, NC_DOSR_DATA, 0); }, NC_ERR_DATOBJ_NO_DATA, 0},
           {"data length 0", [](uint8_t* r) { nc_put32(r, NC_DOSR_LENGTH, 0); }, NC_ERR_DATOBJ_NO_LENGTH, 0},
           {"a module of another type", [](uint8_t* r) { std::memcpy(r + NC_DOSR_NAME, "OTHER", 6); },
            NC_ERR_DATMOD_TYPE, 27u * 256u + 16u},
           {"a name that cannot be packed", [](uint8_t* r) { std::memcpy(r + NC_DOSR_NAME, "AB-C", 5); },
            NC_ERR_DATMOD_NAME, 0}}) {
    uint8_t r[64];
    request(r, "NEWONE", 27, data);
    row.arrange(r);
    nc_idle_create_datmo(l, r);
    EXPECT_EQ(r[NC_DOSR_ERROR], 1) << row.what;
    EXPECT_EQ(r[NC_DOSR_DONE], 0) << row.what;
    ErrorRecord e;
    std::memcpy(&e, r + NC_DOSR_ERR_REC, sizeof e);
    EXPECT_EQ(e.Number, row.number) << row.what;
    if (row.info) {
      EXPECT_EQ(e.Info, row.info) << row.what;
    }
  }
  ErrorRecord err{};
  EXPECT_EQ(rzt_cmd_create_datmo(l, nullptr, &err), 1u);
  EXPECT_EQ(err.Number, NC_ERR_DATOBJ_NO_REQUEST);
}

TEST_F(NcIdleServices, ResetClearsTheRingAndRestoresTheSetting) {
  NET_TRACE_RING_SHORT* h = m->trace_short;
  h->wr = 3;
  h->retained = 2;
  h->on = 1;
  std::memset(m->trace_ring, 0xAB, 4 * sizeof(NET_TRACE_ENTRY));
  l->trace_retained = 7;
  l->trace_wrapped = 1;
  ng[NG_TRACE_ON] = 1;
  ng[NG_RESET_BUSY] = 1;
  ng[NG_MARK_98] = ng[NG_MARK_SET] = 5;
  zr_clock_advance_us(123456);
  nc_idle_reset_network_trace(l, m, ng);
  EXPECT_EQ(h->wr, 0u);
  EXPECT_EQ(h->retained, 0u);
  EXPECT_EQ(h->on, 1u) << "from the setting";
  EXPECT_EQ(h->capacity, 4u);
  for (size_t i = 0; i < 4 * sizeof(NET_TRACE_ENTRY); ++i)
    ASSERT_EQ(reinterpret_cast<uint8_t*>(m->trace_ring)[i], 0u) << i;
  EXPECT_EQ(l->trace_retained, 0u);
  EXPECT_EQ(l->trace_wrapped, 0u);
  EXPECT_EQ(ng[NG_MARK_98] | ng[NG_MARK_SET] | ng[NG_RESET_BUSY], 0);
  EXPECT_EQ(l->trace_newest_us, static_cast<uint32_t>(zr_clock_now_us()));
  ng[NG_TRACE_ON] = 0;
  nc_idle_reset_network_trace(l, m, ng);
  EXPECT_EQ(h->on, 0u);
}

TEST_F(NcIdleServices, TheTraceIsSavedToAModuleOrAFile) {
  m->trace_short->on = 1;
  ng[NG_TRACE_ON] = 1;
  uint8_t hdr[NC_TRACE_SAVE_HDR];
  nc_net_trace_save_header(l, hdr);
  EXPECT_EQ(std::memcmp(hdr, "MTrcBinDat01\0\0\0\0", 16), 0);
  EXPECT_EQ(nc_get16(hdr, 16), 0x8000u);
  EXPECT_EQ(nc_get16(hdr, 18), 48u);
  EXPECT_EQ(nc_get16(hdr, 20), 0x5092u);
  const std::string expected = std::string(reinterpret_cast<char*>(hdr), 48) +
                               std::string(reinterpret_cast<char*>(area.data()), area.size());
  // Target 0: an NC data module of type 30.
  save_request("NETTRC", 0);
  nc_idle_save_network_trace(l, m, nullptr, ng + NG_TRACE_ON);
  ASSERT_EQ(ng[NG_SAVE_ERROR], 0) << save_error().Number;
  EXPECT_EQ(ng[NG_SAVE_DONE], 1);
  EXPECT_NE(nc_get32(ng, NG_SAVE_IDENT), 0u);
  NC_MOD_PROPS p{};
  const uint8_t* sec = section2("NETTRC", 30, &p);
  ASSERT_NE(sec, nullptr);
  std::string still = expected;
  still[48 + 24 + 4] = 0;  // the ring stood still while it was copied
  EXPECT_EQ(std::memcmp(sec, still.data(), still.size()), 0);
  EXPECT_EQ(p.version, 0x1000u);
  EXPECT_EQ(m->trace_short->on, 1u) << "back on from the setting";
  // Targets 1 and 2: files, the second named from the name, the time and ".bin".
  save_request("trc", 1);
  nc_idle_save_network_trace(l, m, nullptr, ng + NG_TRACE_ON);
  EXPECT_EQ(ng[NG_SAVE_DONE], 1);
  EXPECT_EQ(content("trc.bin"), expected);
  save_request("trc", 2);
  nc_idle_save_network_trace(l, m, nullptr, ng + NG_TRACE_ON);
  EXPECT_EQ(ng[NG_SAVE_DONE], 1);
  std::string timed;
  for (auto& f : files())
    if (f != "trc.bin") timed = f;
  ASSERT_EQ(timed.size(), std::string("trc_20250314_10150742.bin").size()) << timed;
  EXPECT_EQ(timed.substr(0, 4), "trc_");
  EXPECT_EQ(timed.substr(timed.size() - 4), ".bin");
  EXPECT_EQ(content(timed), expected);
}

TEST_F(NcIdleServices, TraceSaveRefusals) {
  uint8_t other[64];
  const std::vector<uint8_t> data = {1};
  request(other, "NOTTRC", 16, data);
  nc_idle_create_datmo(l, other);
  ASSERT_EQ(other[NC_DOSR_DONE], 1);
  struct Row { const char* what; const char* name; uint16_t target, format, number; };
  for (const Row& row : std::vector<Row>{{"target 3", "T", 3, 0, NC_ERR_TRACE_TARGET},
                                         {"format 1", "T", 0, 1, NC_ERR_DATOBJ_FORMAT},
                                         {"empty name", "", 0, 0, NC_ERR_NO_NAME},
                                         {"a module of another type", "NOTTRC", 0, 0, NC_ERR_DATMOD_TYPE}}) {
    save_request(row.name, row.target, row.format);
    nc_idle_save_network_trace(l, m, nullptr, ng + NG_TRACE_ON);
    EXPECT_EQ(ng[NG_SAVE_ERROR], 1) << row.what;
    EXPECT_EQ(ng[NG_SAVE_DONE], 0) << row.what;
    EXPECT_EQ(save_error().Number, row.number) << row.what;
  }
}

// The idle task hands messages 12, 13 and 14 to the services.
TEST_F(NcIdleServices, TheIdleTaskDispatchesTheMessages) {
  auto adr = [](const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); };
  const std::vector<uint8_t> data = {4, 5};
  uint8_t r[64];
  request(r, "BYMSG", 27, data);
  NC_IDLE_MSG msg = {NC_IDLE_CODE_DATOBJ_SAVE, adr(r), 0, 0};
  nc_idle_dispatch(l, &msg);
  EXPECT_EQ(r[NC_DOSR_DONE], 1);
  save_request("bymsg", 1);
  msg = NC_IDLE_MSG{NC_IDLE_CODE_NETTRACE_SAVE, adr(m), 0, adr(ng + NG_TRACE_ON)};
  nc_idle_dispatch(l, &msg);
  EXPECT_EQ(ng[NG_SAVE_DONE], 1);
  EXPECT_FALSE(content("bymsg.bin").empty());
  ng[NG_RESET_BUSY] = 1;
  m->trace_short->wr = 2;
  msg = NC_IDLE_MSG{NC_IDLE_CODE_NETTRACE_RESET, adr(m), adr(ng), 0};
  nc_idle_dispatch(l, &msg);
  EXPECT_EQ(ng[NG_RESET_BUSY], 0);
  EXPECT_EQ(m->trace_short->wr, 0u);
}

}  // namespace
