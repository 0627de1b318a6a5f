// Drive parameters of the network initialisation over the cyclic parameter channel of a
// booted drive, polled from a task of the idle task's priority while the manager's cycles
// run: the configuration module's list of the channel, then the drive-parameter tables
// that the channel's objects name, each after the drive's status has cleared bit 5; long
// values in segments, failing tables reported into their object while the others go on.
#include <gtest/gtest.h>
#include "boot/nc_orvparinit.h"
#include "config/nc_config.h"
#include "modbuild/modbuild.hpp"
#include "nc_boot_fixture.hpp"
#include "zr/sim/syslog.h"
#include <algorithm>
#include <string>

namespace mb = zr::modbuild;

namespace {

// A request the drive received over its cyclic channels: ParID, read or write, channel
// and the six data bytes.
struct Sent {
  uint16_t par_id;
  uint8_t service, channel;
  std::vector<uint8_t> data;
  bool operator==(const Sent& o) const {
    return par_id == o.par_id && service == o.service && channel == o.channel && data == o.data;
  }
};
void PrintTo(const Sent& s, std::ostream* os) {
  *os << "{" << s.par_id << (s.service ? " write" : " read") << " ch " << unsigned(s.channel);
  for (uint8_t b : s.data) *os << " " << unsigned(b);
  *os << "}";
}
std::vector<uint8_t> bytes6(std::initializer_list<uint8_t> v) {
  std::vector<uint8_t> b(v);
  b.resize(6, 0);
  return b;
}
Sent write(uint16_t id, std::initializer_list<uint8_t> v, uint8_t ch = 0) { return {id, 1, ch, bytes6(v)}; }
Sent write_u32(uint16_t id, uint32_t v, uint8_t ch = 0) {
  return write(id, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}, ch);
}
std::string table(const std::string& params) { return "<OrvantParameters>" + params + "</OrvantParameters>"; }
std::string par(unsigned id, const std::string& value, const std::string& more = "") {
  return "<Parameter ID=\"" + std::to_string(id) + "\" Value=\"" + value + "\"" + more + "/>";
}

class NcOrvParInit : public ::testing::Test, protected NcBootFixture {
 protected:
  static constexpr uint16_t kNcSys = 0x5092;
  static constexpr uint16_t kStatus = 178;

  void SetUp() override { start(); }
  void TearDown() override {
    zr_platform_reset();
    c = TestConfig{};
  }
  template <class F> void start(F cfg) {
    build_boot(cfg);
    ASSERT_EQ(nc_zr_funct_find_module_functions(&l->zr_funct), 0u);
    nc_boot(m)->os.version = kNcSys;
    m->channel[1].present = m->channel[2].present = 0;
    zr_drive_log_clear(kBus, kNode);
  }
  void start() { start([](ZR_DRIVE_BOOT_CFG&) {}); }

  // The objects' table lists and the tables.
  void names(NC_OBJ_ELE* e, const char* list) {
    static_cast<NC_DEPL_REC*>(e->depl)->orv_par_mod = c.text(list);
  }
  static void install(const char* name, const std::string& xml) {
    ASSERT_EQ(mb::xml_module(name, 16, 128, xml).install(), 0u);
  }
  void transfer() {
    idle([&] { OrvParInit_transfer_par_NcMod(m); });
  }
  // What the drive received over its cyclic channels; the status reads apart.
  std::vector<Sent> sent(bool with_status = false, USINT node = kNode) const {
    std::vector<Sent> v;
    for (UDINT i = 0; i < zr_drive_log_count(kBus, node); ++i) {
      ZR_DRIVE_LOG g{};
      if (!zr_drive_log_get(kBus, node, i, &g) || g.transport != ZR_DRIVE_CYCLIC) continue;
      if (g.par_id == kStatus && !with_status) continue;
      v.push_back({static_cast<uint16_t>(g.par_id), g.service, g.channel,
                   g.service ? std::vector<uint8_t>(g.data, g.data + 6) : bytes6({})});
    }
    return v;
  }
  static std::vector<uint16_t> numbers(const NC_OBJ_ELE* e) {
    std::vector<uint16_t> v;
    for (const ErrorRecord& r : errors(e)) v.push_back(r.Number);
    return v;
  }
  static const ErrorRecord* find(const NC_OBJ_ELE* e, uint16_t number) {
    static ErrorRecord found;
    for (const ErrorRecord& r : errors(e))
      if (r.Number == number) return &(found = r);
    return nullptr;
  }
  NC_ORVPAR_CHANNEL& state(unsigned k) { return nc_orvpar_mod(m)->channel[k]; }
};

// A descriptor table in which ParID 115 is the 10-byte structure {I4, R4, UI2}.
std::vector<uint8_t> ten_byte_descriptors() {
  std::vector<uint8_t> d(NC_PAR_DESC_SIZE);
  nc_par_desc_build(d.data());
  const uint16_t count = static_cast<uint16_t>(d[0] | d[1] << 8);
  auto record = [&](uint16_t id) {
    for (uint16_t r = 0; r < count; ++r)
      if ((d[2 + 4 * r] | d[3 + 4 * r] << 8) == id) return r;
    return uint16_t{0};
  };
  const uint8_t e = d[2 + 4 * record(115) + 3];
  const uint16_t members[4] = {record(152), record(130), record(501), 0};
  std::memcpy(d.data() + 2 + 4 * count + 8 * e, members, sizeof members);
  return d;
}

// The built-in descriptor table with further 4-byte ParIDs (UI4) in their sorted places.
std::vector<uint8_t> descriptors_with(std::initializer_list<uint16_t> extra) {
  std::vector<uint8_t> d(NC_PAR_DESC_SIZE);
  nc_par_desc_build(d.data());
  const uint16_t count = static_cast<uint16_t>(d[0] | d[1] << 8);
  struct Rec { uint16_t id; uint8_t type, arg; int old; };
  std::vector<Rec> recs;
  for (uint16_t r = 0; r < count; ++r) {
    const uint16_t id = static_cast<uint16_t>(d[2 + 4 * r] | d[3 + 4 * r] << 8);
    if (id != 0xFFFFu) recs.push_back({id, d[4 + 4 * r], d[5 + 4 * r], r});
  }
  for (uint16_t id : extra) recs.push_back({id, NC_PT_UI4, 0, -1});
  std::stable_sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) { return a.id < b.id; });
  std::vector<uint16_t> moved(count, 0);
  std::vector<uint8_t> out(d);
  for (uint16_t r = 0; r < count; ++r) {
    const Rec x = r < recs.size() ? recs[r] : Rec{0xFFFFu, 0, 0, -1};
    out[2 + 4 * r] = static_cast<uint8_t>(x.id);
    out[3 + 4 * r] = static_cast<uint8_t>(x.id >> 8);
    out[4 + 4 * r] = x.type;
    out[5 + 4 * r] = x.arg;
    if (x.old >= 0) moved[x.old] = r;
  }
  for (uint32_t k = 0; k < 4 * NC_PAR_STRUCT_MAX; ++k) {
    uint8_t* p = out.data() + 2 + 4 * count + 2 * k;
    const uint16_t r = static_cast<uint16_t>(p[0] | p[1] << 8);
    if (r == 0 || r >= count) continue;
    p[0] = static_cast<uint8_t>(moved[r]);
    p[1] = static_cast<uint8_t>(moved[r] >> 8);
  }
  return out;
}

}  // namespace

TEST_F(NcOrvParInit, ConfigurationListThenTheTablesAfterTheStatus) {
  // channel 0 of node 1 on interface 0: a record for a later NCSYS (skipped), a 2-byte
  // and an 8-byte one; the end
  mb::Bytes s;
  s.u8(0).u8(0).u8(kNode).u8(0).u32(16).zero(4).u32(1);
  s.u16(1179).u16(kNcSys + 1).u16(4).u32(77);
  s.u16(110).u16(0).u16(2).u16(0x0201);
  s.u16(1583).u16(kNcSys).u16(8).u32(0x04030201).u32(0x08070605);
  s.u16(0);
  NC_ORVPAR_LIST* kept = nc_orvpar_list(l);
  kept->sec = s.b.data();
  kept->sec_len = static_cast<uint32_t>(s.size());
  install("T1", table(par(1179, "5000") + par(189, "1", " VersionFrom=\"0x5093\"") + par(144, "9")));
  names(ax_ele, "T1");
  transfer();
  EXPECT_EQ(sent(), (std::vector<Sent>{write(110, {1, 2}), write_u32(1583, 8), write(1070, {1, 2, 3, 4, 5, 6}),
                                       write(1071, {7, 8}), write_u32(1179, 5000), write_u32(144, 9)}));
  const std::vector<Sent> all = sent(true);
  ASSERT_GE(all.size(), 5u);
  EXPECT_EQ(all[4].par_id, kStatus) << "the status is read before the table";
  EXPECT_EQ(all[4].service, 0u);
  EXPECT_TRUE(errors(ax_ele).empty());
  EXPECT_TRUE(events(kStatus).empty()) << "a status whose bit 5 stays clear is not traced";
  EXPECT_EQ(state(0).state, NC_OPI_DONE);
  EXPECT_EQ(state(0).source, NC_OPI_SRC_DONE);
}

TEST_F(NcOrvParInit, TableCases) {
  struct Row {
    const char* what;
    const char* x1_tables;   // the axis's list
    const char* v1_tables;   // the virtual axis's (the next object of the channel)
    const char* failed;      // the table named in the logger, "": none
    uint8_t reserved_ok;
    std::vector<Sent> want;
    std::vector<uint16_t> x1_errors;
    int32_t table_index;     // information of 32144, -1: none
  };
  const std::string t1 = table(par(1179, "1"));
  const std::string reserved = table(par(0x8400, "1") + par(0xF800, "2"));
  const Row rows[] = {
      {"two names and an empty one between", "T1,,T2", "", "T2", 0, {write_u32(1179, 1), write_u32(0xF800, 2)},
       {NC_ERR_ORVPAR_TABLE, NC_ERR_RESERVED_PARID}, 1},
      {"a missing table, the next object's still sent", "NONE", "T1", "NONE", 0, {write_u32(1179, 1)},
       {NC_ERR_ORVPAR_TABLE, NC_ERR_ORVPAR_NO_TABLE}, 0},
      {"reserved ParID 0x8400 refused, 0xF800 passes", "T2", "", "T2", 0, {write_u32(0xF800, 2)},
       {NC_ERR_ORVPAR_TABLE, NC_ERR_RESERVED_PARID}, 0},
      {"reserved ParIDs permitted", "T2", "", "", 1, {write_u32(0x8400, 1), write_u32(0xF800, 2)}, {}, -1},
      {"a value the text conversion refuses", "T3", "", "T3", 0, {write_u32(1179, 1)},
       {NC_ERR_ORVPAR_TABLE, NC_ERR_ORVPAR_TEXT}, 0},
  };
  // 0x8400 has the descriptor of 0x0C00 (the reserved range shares the descriptors of 0x0C00 on)
  const std::vector<uint8_t> desc = descriptors_with({0x0C00, 0xF800});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    start();
    l->tables[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(desc.data()));
    std::vector<ZR_DRIVE_PARID_DESC> pars = catalogue_parids();
    pars.push_back({0x8400, 4});
    pars.push_back({0xF800, 4});
    zr_drive_set_parids(kBus, kNode, pars.data(), static_cast<UDINT>(pars.size()));
    install("T1", t1);
    install("T2", table(par(0x8400, "1") + par(0xF800, "2")));
    install("T3", table(par(1179, "x")) );
    install("T4", t1);
    names(ax_ele, row.x1_tables);
    if (*row.v1_tables) names(vax_ele, row.v1_tables);
    if (std::string(row.x1_tables) == "T3") names(vax_ele, "T4");
    m->reserved_parid_ok = row.reserved_ok;
    transfer();
    EXPECT_EQ(sent(), row.want);
    EXPECT_EQ(numbers(ax_ele), row.x1_errors);
    if (row.table_index >= 0) {
      const ErrorRecord* t = find(ax_ele, NC_ERR_ORVPAR_TABLE);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->Info, static_cast<uint32_t>(row.table_index)) << "the table's index in its object's list";
    }
    if (const ErrorRecord* r = find(ax_ele, NC_ERR_RESERVED_PARID)) {
      EXPECT_EQ(r->ParID, 0x8400u);
      EXPECT_EQ(r->Info, 3u);
    }
    if (const ErrorRecord* r = find(ax_ele, NC_ERR_ORVPAR_TEXT)) {
      EXPECT_EQ(r->Info, 1179u);
    }
    EXPECT_TRUE(errors(vax_ele).empty());
    std::vector<std::string> logged;
    for (uint32_t i = 0; i < zr_syslog_count(); ++i) {
      zr_syslog_entry e{};
      if (zr_syslog_get(i, &e) && e.number == NC_LOG_ERR && std::strstr(e.text, "Orvant Parameter table")) logged.push_back(e.text);
    }
    if (*row.failed) {
      EXPECT_EQ(logged, std::vector<std::string>{"NC object 'X1': Orvant Parameter table '" + std::string(row.failed) +
                                                 "' caused an error"});
    } else {
      EXPECT_TRUE(logged.empty());
    }
  }
}

TEST_F(NcOrvParInit, TenByteValueGoesAsItsLengthThenInSegments) {
  const std::vector<uint8_t> desc = ten_byte_descriptors();
  l->tables[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(desc.data()));
  install("T1", table(par(115, "-2,1.5,772")));
  names(ax_ele, "T1");
  transfer();
  // -2 as I4, 1.5 as R4 (0x3FC00000), 772 as UI2
  EXPECT_EQ(sent(), (std::vector<Sent>{write_u32(115, 10), write(1070, {0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00}),
                                       write(1071, {0xC0, 0x3F, 0x04, 0x03})}));
  EXPECT_TRUE(errors(ax_ele).empty());
}

TEST_F(NcOrvParInit, StatusBit5HeldDelaysTheTableThenInformation) {
  TearDown();
  start([](ZR_DRIVE_BOOT_CFG& b) {
    b.boot_state = 16;
    b.par_enable_us = 4'000'000'000u;
  });
  ErrorRecord err{};
  idle([&] { ChangeBootState(m, &err, NC_BOOT_SYSTEM, 0, 1); });
  ASSERT_EQ(zr_drive_boot_state(kBus, kNode), NC_BOOT_SYSTEM);
  install("T1", table(par(1179, "3")));
  names(ax_ele, "T1");
  zr_drive_log_clear(kBus, kNode);
  const uint32_t t0 = nc_boot_now();
  idle([&] { OrvParInit_transfer_par_NcMod(m); }, 400);
  EXPECT_GE(nc_boot_now() - t0, NC_ORVPAR_STATUS_TICKS);
  EXPECT_EQ(sent(), (std::vector<Sent>{write_u32(1179, 3)})) << "the table is still sent";
  const ErrorRecord* i = find(ax_ele, NC_INF_ENCODER_INIT);
  ASSERT_NE(i, nullptr);
  EXPECT_TRUE(i->Info & 0x20u) << "the status word";
  EXPECT_EQ(events(kStatus).size(), 1u) << "bit 5 traced once, when it was found set";
}

TEST_F(NcOrvParInit, ChannelStopsWhenTheDriveFallsSilentAndTheErrorGoesToTheObject) {
  install("T1", table(par(1179, "1") + par(144, "2")));
  names(ax_ele, "T1");
  zr_drive_lose(kBus, kNode, ZR_DRIVE_LOSE_ANSWER, ZR_DRIVE_FOREVER);
  transfer();
  EXPECT_EQ(state(0).state, NC_OPI_DONE);
  EXPECT_EQ(numbers(ax_ele), (std::vector<uint16_t>{NC_NET_ERR_CYC_READ_TIMEOUT})) << "the status read timed out";
  EXPECT_TRUE(sent().empty()) << "nothing after the failed request";
}

TEST_F(NcOrvParInit, NoListNoTablesNothingSent) {
  transfer();
  EXPECT_TRUE(sent(true).empty());
  EXPECT_EQ(state(0).state, NC_OPI_DONE);
}

TEST_F(NcOrvParInit, AllModulesSideBySide) {
  TearDown();
  build_two();
  ASSERT_EQ(nc_zr_funct_find_module_functions(&l->zr_funct), 0u);
  nc_boot(m)->os.version = nc_boot(m2)->os.version = kNcSys;
  install("T1", table(par(1179, "1")));
  names(ax_ele, "T1");
  // node 2's channel 0 has a list in the configuration module's section
  mb::Bytes s;
  s.u8(0).u8(0).u8(2).u8(0).u32(16).zero(4).u32(1);
  s.u16(189).u16(0).u16(4).u32(3).u16(0);
  nc_orvpar_list(l)->sec = s.b.data();
  nc_orvpar_list(l)->sec_len = static_cast<uint32_t>(s.size());
  for (bool second_excluded : {false, true}) {
    SCOPED_TRACE(second_excluded ? "node 2 excluded" : "both");
    m2->netinit_err.Number = second_excluded ? 4711 : 0;
    zr_drive_log_clear(kBus, kNode);
    zr_drive_log_clear(kBus, 2);
    idle([&] { OrvParInit_transfer_par_AllNcMod(l); });
    EXPECT_EQ(sent(), (std::vector<Sent>{write_u32(1179, 1)}));
    EXPECT_EQ(sent(false, 2), second_excluded ? std::vector<Sent>{} : std::vector<Sent>{write_u32(189, 3)});
  }
}

TEST_F(NcOrvParInit, NetworkInitSendsModuleDataWhileFlaggedThenTheTables) {
  ASSERT_EQ(mb::drive_data_module("dbl1", 1547, kNode, std::vector<uint8_t>(8, 0x11)).install(), 0u);
  install("T1", table(par(1179, "2")));
  names(ax_ele, "T1");
  for (uint8_t flag : {0, 1}) {
    SCOPED_TRACE(flag ? "module-data flag set" : "module-data flag clear");
    nc_orvpar_list(l)->module_data = flag;
    zr_drive_log_clear(kBus, kNode);
    ErrorRecord err{};
    unsigned r = 99;
    idle([&] { r = NetworkInit(l, m, &err, 700); });
    EXPECT_EQ(r, 0u) << "error " << err.Number << " of ParID " << err.ParID;
    EXPECT_EQ(m->net_phase, 90u);
    const std::vector<uint16_t> acyclic = requests(1);
    EXPECT_EQ(has(acyclic, 1547), flag == 1) << "the module data's download ParID";
    EXPECT_EQ(has(acyclic, 1071), flag == 1);
    EXPECT_EQ(sent(), (std::vector<Sent>{write_u32(1179, 2)})) << "the tables in step 700";
  }
}
