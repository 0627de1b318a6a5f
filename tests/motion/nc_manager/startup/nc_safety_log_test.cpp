// The safety module's logbook entries moved into the axes' error records: the source
// named in the entry's text, the code's translation, and the entries that are skipped.
#include <cstring>
#include "nc_boot_fixture.hpp"
#include "startup/nc_startup.h"
#include "cyc/nc_cyclic.h"
#include "cmd/nc_action.h"
#include "zr/sim/zrlog.h"
#include "zr/module.h"

class NcSafetyLog : public NcBootFixture {
 protected:
  void SetUp() override {
    NcBootFixture::SetUp();
    installModules(axis("X1", 1) + axis("X3", 3), 1);
    if (HasFatalFailure()) return;
    load();
    zr_loader_boot();
    l = list();
    ASSERT_NE(l, nullptr) << logText();
    ASSERT_EQ(l->safety[NC_SAFETY_AVAILABLE], 1u) << logText();
    for (NC_MOD* m = l->first_module; m; m = m->next)
      if (m->node == 3) node3 = m;
    ASSERT_NE(node3, nullptr);
  }
  // Safety data: the code at +13 and +14, the axis of the AegisMOTION1 form at +15, the
  // information at +17 (big-endian).
  static std::vector<uint8_t> data(uint8_t code, uint8_t next = 0, uint16_t axis = 0, uint32_t info = 0x01020304) {
    std::vector<uint8_t> d(21, 0);
    d[13] = code;
    d[14] = next;
    d[15] = static_cast<uint8_t>(axis >> 8);
    d[16] = static_cast<uint8_t>(axis);
    for (int i = 0; i < 4; ++i) d[17 + i] = static_cast<uint8_t>(info >> (24 - 8 * i));
    return d;
  }
  // Reads what the logbook holds past the last read entry, as the idle task does.
  void readLogbook() {
    uint32_t newest = 0;
    ASSERT_EQ(_ZrLogGetInfo("$safety", &newest), 0u);
    nc_put32(l->safety, NC_SAFETY_NEWEST, newest);
    read_safety_logger(l);
  }
  uint16_t current(unsigned k) const {
    return static_cast<ORV10AXIS_typ*>(node3->first_ele[k].data)->err.current.Number;
  }
  MC_NC_LIST* l = nullptr;
  NC_MOD* node3 = nullptr;
};

TEST_F(NcSafetyLog, EntriesNameTheirAxis) {
  const struct {
    const char* what;
    const char* text;
    std::vector<uint8_t> d;
    UDINT event;
    int axis;
    uint16_t number;
  } cases[] = {
      {"IF1 node 3 axis 2, code 5", "IF1.ST3.SS2:", data(5), 0x1C400, 1, 35005},
      {"code from 0xC500 on", "IF1.ST3.SS1:", data(0xC6, 0x10), 0x1C8AB, 0, 35000 + 0xC6 + 256},
      {"the AegisMOTION1 form takes the axis from the data", "IF1.ST3.AegisMOTION1:", data(7, 0, 3), 0x1C400, 2,
       35007},
      {"code 241 is ignored", "IF1.ST3.SS1:", data(241), 0x1C400, -1, 0},
      {"another event", "IF1.ST3.SS1:", data(5), 0x1D400, -1, 0},
      {"unknown interface", "IF9.ST3.SS1:", data(5), 0x1C400, -1, 0},
      {"axis number beyond the module's three axes", "IF1.ST3.SS999:", data(5), 0x1C400, -1, 0},
      {"no colon", "IF1.ST3.SS1", data(5), 0x1C400, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (unsigned k = 0; k < 3; ++k) static_cast<ORV10AXIS_typ*>(node3->first_ele[k].data)->err.current.Number = 0;
    ASSERT_EQ(zr_zrlog_write_event("$safety", c.event, c.d.data(), static_cast<UDINT>(c.d.size()), c.text), 0u);
    readLogbook();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(current(static_cast<unsigned>(k)), k == c.axis ? c.number : 0u) << k;
    EXPECT_EQ(l->safety[NC_SAFETY_REQUEST], 0u);
  }
}

// A text whose offset and length pass the end of the 1,024-byte record is skipped, and
// so is one that starts beyond it: nothing is read outside the record.
TEST_F(NcSafetyLog, TextOutsideTheRecordIsSkipped) {
  const struct { uint32_t ofs, len; bool taken; } cases[] = {
      {21, 12, true}, {1024 - 88 - 12, 12, true}, {1024 - 88 - 11, 12, false}, {0xFFFFFFF0u, 0x20, false},
      {21, 0xFFFFFFFFu, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ofs);
    uint8_t e[1024] = {};
    std::memcpy(e + 16, &c.ofs, 4);
    std::memcpy(e + 20, &c.len, 4);
    const uint32_t ev = 0x1C400;
    std::memcpy(e + 40, &ev, 4);
    const auto d = data(5);
    std::memcpy(e + 88, d.data(), d.size());
    if (c.ofs < 1024 - 88 && c.ofs + 12 <= 1024 - 88) std::memcpy(e + 88 + c.ofs, "IF1.ST3.SS2:", 12);
    EXPECT_EQ(transfer_aegis_mc_logger_error_to_axis(l, e), c.taken ? 1u : 0u);
  }
}

class NcDataModuleTables : public NcBootFixture {};

// The NC manager's module names its data module in its last section; the data module's
// sections give the tables, among them the sorted rows that translate a safety code.
TEST_F(NcDataModuleTables, SafetyCodeTranslatedByTheDataModulesTable) {
  installModules(axis("X3", 3), 1);
  mb::Module dat;
  dat.name = "orv10dat";
  dat.section(0).u32(0);
  const uint32_t key = 5u * 65536u + 0x0304u;
  dat.section(3).u32(key).u16(9).u16(0);
  ASSERT_EQ(dat.install(), 0u);
  load();
  zr_loader_boot();
  MC_NC_LIST* l = list();
  ASSERT_NE(l, nullptr) << logText();
  UDINT h = 0, ofs = 0, len = 0;
  ASSERT_EQ(_moFindByName("orv10man", &h), 0u);
  ASSERT_EQ(_moOffset(h, 1, &ofs, &len), 0u) << "the module record's sections are in the store";
  EXPECT_EQ(len, 9u);
  EXPECT_NE(l->tables[2], 0u);
  EXPECT_EQ(l->tables[3], 8u);
  EXPECT_EQ(AegisMC_error_new_from_table(l, 5, 0x01020304), 9u);
  EXPECT_EQ(AegisMC_error_new_from_table(l, 6, 0x01020304), 0xFFFFu);
  std::vector<uint8_t> d(21, 0);
  d[13] = 5;
  d[17] = 1, d[18] = 2, d[19] = 3, d[20] = 4;
  ASSERT_EQ(zr_zrlog_write_event("$safety", 0x1C400, d.data(), 21, "IF1.ST3.SS1:"), 0u);
  uint32_t newest = 0;
  ASSERT_EQ(_ZrLogGetInfo("$safety", &newest), 0u);
  nc_put32(l->safety, NC_SAFETY_NEWEST, newest);
  read_safety_logger(l);
  EXPECT_EQ(static_cast<ORV10AXIS_typ*>(l->first_module->first_ele[0].data)->err.current.Number, 35009u);
}
