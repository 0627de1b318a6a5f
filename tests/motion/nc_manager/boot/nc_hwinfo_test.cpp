// Drive hardware information: a simulated drive that answers per component (10240 selects
// the drive or a slot; order texts and motor data blocks in 6-byte segments), read by the
// idle task for one module and for all modules, checked in the drive information record,
// the objects' hardware records, the network trace and the platform's hardware tree; and
// idle message 253 (sub-module identification into the trace only).
#include "boot/nc_hwinfo.h"
#include "boot/nc_boot.h"
#include "boot/nc_boot_acyc.h"
#include "nc_boot_fixture.hpp"
#include "zr/sim/drive_boot.h"
#include "zr/sim/drive_hwinfo.h"
#include "zr/sim/file.h"
#include "zr/sim/symbols.h"
#include "zr/sim/syslog.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The drive's hardware as the test describes it, given to the simulated drive's boot
// personality (zr/sim/drive_hwinfo.h) before each run: values per component and ParID,
// order texts, motor data, and ParIDs that every request of fails.
struct HwDrive {
  struct Comp {
    std::map<uint16_t, uint32_t> v;  // ParID -> value
    std::string order;               // order text (1171, then 1060 x 3)
  };
  std::map<unsigned, Comp> comp;     // 0 the drive, k + 2 slot k
  std::string motor_serial[3], motor_order[3];
  std::map<uint16_t, uint16_t> fail;  // ParID -> error number (every request)

  void apply(USINT node) const {
    constexpr USINT kBus = NcDriveFixture::kBus;
    if (zr_drive_boot_state(kBus, node) == 0) {
      ASSERT_EQ(zr_drive_boot_on(kBus, node, nullptr), 0u);
    }
    for (const auto& [k, c] : comp) {
      ASSERT_EQ(zr_drive_hw_clear(kBus, node, k), 0u);
      for (const auto& [par, value] : c.v) zr_drive_hw_value(kBus, node, k, par, value);
      zr_drive_hw_order(kBus, node, k, c.order.c_str());
    }
    for (USINT ch = 0; ch < 3; ++ch) zr_drive_hw_motor(kBus, node, ch, motor_serial[ch].c_str(), motor_order[ch].c_str());
    for (const auto& [par, number] : fail) zr_drive_error(kBus, node, par, number, 0, TRUE);
  }
};

// The ParIDs of the requests that reached a node since its log was cleared.
std::vector<uint16_t> seen(USINT node) {
  constexpr USINT kBus = NcDriveFixture::kBus;
  std::vector<uint16_t> v;
  for (UDINT i = 0; i < zr_drive_log_count(kBus, node); ++i) {
    ZR_DRIVE_LOG e{};
    if (zr_drive_log_get(kBus, node, i, &e)) v.push_back(static_cast<uint16_t>(e.par_id));
  }
  return v;
}

struct NcHwInfo : ::testing::Test, NcBootFixture {
  HwDrive drive;

  void SetUp() override {
    build();
    wire_channels(m, kNode);  // the motors are read over their channels' parameter channels
    m->drive_channels = 2;
    m->channel[1].present = 1;
    m->channel[2].present = 1;
    nc_boot(m)->hw_version = 3;
    nc_boot(m)->os.version = 0x5092;
  }
  // A drive of this ID with product type, code, serial, power stages and slots.
  void drive_is(uint8_t id, uint32_t type, uint32_t code, uint32_t serial, uint8_t stages, uint8_t slots) {
    nc_boot(m)->drive_id = id;
    auto& c = drive.comp[0].v;
    c[NC_PAR_FB_PRODUCT_TYPE] = type;
    c[NC_PAR_FB_PRODUCT_CODE] = code;
    c[NC_PAR_FB_SERIAL] = serial;
    c[NC_PAR_POWER_STAGES] = stages;
    c[NC_PAR_SLOTS] = slots;
    c[NC_PAR_FB_END_DATE] = 0;
    c[NC_PAR_FB_HW_REV] = 0;
  }
  void card_is(unsigned slot, uint32_t type, uint32_t status, uint32_t code = 0, uint32_t serial = 0, uint32_t rev = 0) {
    auto& c = drive.comp[slot + 2].v;
    c[NC_PAR_FB_PRODUCT_TYPE] = type;
    c[NC_PAR_FB_STATUS] = status;
    c[NC_PAR_FB_PRODUCT_CODE] = code;
    c[NC_PAR_FB_SERIAL] = serial;
    c[NC_PAR_FB_HW_REV] = rev;
  }
  // A new drive behind the same module (the module's tree set-up is kept).
  void fresh() {
    drive = HwDrive{};
    m->node_kind = NC_NODE_PLK;
    m->kind = NC_MOD_KIND_PLK;
  }
  void run_one() { idle([&] { OrvHwInfo_NcMod(m); }); }
  // Each run of the manager's tasks first gives the drive what the test described.
  void idle(std::function<void()> fn) {
    drive.apply(kNode);
    zr_drive_log_clear(kBus, kNode);
    NcBootFixture::idle(std::move(fn));
  }
  void in_task(std::function<void()> fn) {
    drive.apply(kNode);
    zr_drive_log_clear(kBus, kNode);
    NcBootFixture::in_task(std::move(fn));
  }
  NC_DRIVE_INFO& info() { return *nc_drive_info(m); }
  const uint8_t* obj_hw(const NC_OBJ_ELE* e) { return static_cast<const uint8_t*>(e->data) + 76; }

  std::vector<ZR_PLK_HW_ENTRY> tree() {
    std::vector<ZR_PLK_HW_ENTRY> v(zr_plk_hwtree_count());
    for (UDINT i = 0; i < v.size(); ++i) zr_plk_hwtree_get(i, &v[i]);
    return v;
  }
  static const ZR_PLK_HW_ATTR* attr(const ZR_PLK_HW_ENTRY& e, const char* name) {
    for (UDINT i = 0; i < e.attr_count; ++i)
      if (std::strcmp(e.attr[i].name, name) == 0) return &e.attr[i];
    return nullptr;
  }
  // Trace entries of an event: {object type, index, data bytes}.
  struct Ev { uint8_t type, index; std::array<uint8_t, 6> d; };
  std::vector<Ev> events(uint16_t event) const {
    std::vector<Ev> v;
    for (uint32_t i = 0; i < trace_count(); ++i) {
      const NET_TRACE_ENTRY& e = trace(i);
      if (e.service == 0 && (e.data[0] | e.data[1] << 8) == event) {
        Ev x{e.obj_type, e.obj_index, {}};
        std::memcpy(x.d.data(), e.data + 2, 6);
        v.push_back(x);
      }
    }
    return v;
  }
  size_t count(uint16_t par) const {
    const auto v = seen(kNode);
    return std::count(v.begin(), v.end(), par);
  }
};

// Drive ID 5 with no slot, two power stages on two channels: the drive and two motors, the
// first motor's serial text split into revision, barcode and serial number.
TEST_F(NcHwInfo, DriveAndTwoMotorsIntoRecordObjectsTraceAndTree) {
  drive_is(5, 1, 0x12345, 42, 2, 0);
  drive.comp[0].v[NC_PAR_FB_HW_REV] = 'B' << 8 | '3';
  drive.comp[0].v[NC_PAR_FB_END_DATE] = 20250314;
  drive.comp[0].order = "ORVG.DRV1.0001";
  drive.motor_serial[0] = "12345678901AB";
  drive.motor_order[0] = "ORV-MOTOR-A";
  drive.motor_serial[1] = "";
  drive.motor_order[1] = "ORV-MOTOR-B";
  run_one();

  EXPECT_STREQ(info().order, "ORVG.DRV1.0001");
  EXPECT_STREQ(info().barcode, "123450000042");  // above 9999: the code in hexadecimal
  EXPECT_STREQ(info().revision, "B3");
  EXPECT_EQ(info().end_date, 20250314u);
  EXPECT_STREQ(info().motor[0].order, "ORV-MOTOR-A");
  EXPECT_STREQ(info().motor[0].barcode, "12345678901");
  EXPECT_STREQ(info().motor[0].revision, "AB");
  EXPECT_STREQ(info().motor[1].barcode, "-");
  EXPECT_STREQ(info().motor[2].order, "");
  EXPECT_EQ(count(NC_PAR_MOTOR_HW_DATA), 2u);

  const uint8_t* o = obj_hw(ax_ele);
  EXPECT_EQ(o[0], 1);
  EXPECT_EQ(o[2], 5);  // drive ID
  EXPECT_EQ(o[3], 3);  // NC hardware version
  EXPECT_EQ(o[4], 1);  // product type
  EXPECT_EQ(o[5], 2);  // power stages
  uint32_t code = 0, serial = 0;
  std::memcpy(&code, o + 8, 4);
  std::memcpy(&serial, o + 12, 4);
  EXPECT_EQ(code, 0x12345u);
  EXPECT_EQ(serial, 42u);
  EXPECT_EQ(std::memcmp(obj_hw(vax_ele), o, 16), 0);

  std::vector<Ev> sn;  // the motor's entry (the drive's requests of 10272 are traced as well)
  for (const Ev& e : events(NC_PAR_FB_SERIAL))
    if (e.type == 1) sn.push_back(e);
  ASSERT_EQ(sn.size(), 1u);
  uint32_t v = 0;
  std::memcpy(&v, sn[0].d.data(), 4);
  EXPECT_EQ(v, 5678901u);
  EXPECT_EQ(sn[0].type, 1);
  EXPECT_EQ(events(NC_EV_DRIVE_ID).size(), 1u);
  EXPECT_EQ(events(NC_EV_HW_PRODUCT_TYPE).size(), 1u);

  const auto t = tree();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].position, 0u);
  ASSERT_NE(attr(t[0], "PlugModuleSuppressWarning"), nullptr);
  ASSERT_NE(attr(t[0], "MissionTimeEndDate_String"), nullptr);
  EXPECT_STREQ(attr(t[0], "MissionTimeEndDate_String")->text, "2025-03-14");
  ASSERT_NE(attr(t[0], "FirmwareVersion_String"), nullptr);
  EXPECT_STREQ(attr(t[0], "FirmwareVersion_String")->text, "5.09.2");
  EXPECT_STREQ(t[1].family, "ORVANTmount");
  EXPECT_EQ(t[1].code, 1u);  // family index of drive ID 5
  EXPECT_EQ(t[1].position, 1u);
  ASSERT_NE(attr(t[1], "Serial_Number"), nullptr);
  EXPECT_EQ(attr(t[1], "Serial_Number")->value, 5678901u);
  EXPECT_NE(attr(t[1], "TqbType"), nullptr);
  EXPECT_EQ(t[2].position, 2u);
  EXPECT_EQ(nc_hwinfo(m)->done, 1);
}

// The drive's order text, placeholders and the motors read, by drive ID and counts.
TEST_F(NcHwInfo, OrderTextsAndMotorCountByDrive) {
  const uint32_t in_table = ORV_SAP_INFO_BIN_DAT.rec[10].product_code;
  struct Case {
    uint8_t id;
    uint32_t type, code;
    uint8_t stages, channels;
    const char* order;
    size_t motors;
  } cases[] = {
      {1, 0, in_table, 1, 1, ORV_SAP_INFO_BIN_DAT.rec[10].order, 1},
      {1, 0, 0x0A01, 1, 1, "ORV1.xxxx.xxxx", 1},  // not in the table: the family's placeholder
      {5, 0, 7, 2, 2, "ORVG.Sxxx.xxxx", 2},
      {9, 1, 7, 3, 1, "ORVG.Mxxx.xxxx", 1},       // 3 power stages on 1 channel: one motor
      {5, 2, 7, 0, 2, "", 0},                     // product type 2 of ID 5: no placeholder
      {129, 0, 0, 1, 1, "ORVANT Simulation", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    fresh();
    drive_is(c.id, c.type, c.code, 1, c.stages, 0);
    m->drive_channels = c.channels;
    drive.motor_order[0] = drive.motor_order[1] = drive.motor_order[2] = "M";
    run_one();
    EXPECT_STREQ(info().order, c.order);
    EXPECT_EQ(count(NC_PAR_MOTOR_HW_DATA), c.motors);
    EXPECT_EQ(count(NC_PAR_ORDER_TEXT), c.id == 1 ? 0u : 1u);  // drives of ID 1 report none
  }
}

// Cards: a plugged card with its code, a card of status 2 with a product type (placeholder,
// entered into the tree), an empty slot; more slots than the record's four cards are read,
// traced and entered, but not stored over the motors.
TEST_F(NcHwInfo, CardsAndSlotsBeyondTheRecord) {
  drive_is(4, 1, 0x0777, 9, 1, 6);
  m->drive_channels = 1;
  card_is(0, 5, 3, 1234, 77, 'A' << 8 | '1');
  drive.comp[2].order = "ORVG.CARD";
  card_is(1, 17, 2);
  card_is(2, 0, 0);
  card_is(3, 8, 3, 99, 1);
  card_is(4, 9, 3, 4321, 5);
  card_is(5, 17, 2);
  drive.motor_order[0] = "MOTOR-0";
  run_one();

  EXPECT_STREQ(info().card[0].order, "ORVG.CARD");
  EXPECT_STREQ(info().card[0].barcode, "12340000077");
  EXPECT_STREQ(info().card[0].revision, "A1");
  EXPECT_STREQ(info().card[1].order, "ORVA.AC 17.xx");
  EXPECT_STREQ(info().card[1].barcode, "-");
  EXPECT_STREQ(info().card[2].order, "");
  EXPECT_STREQ(info().card[3].barcode, "00990000001");
  EXPECT_STREQ(info().motor[0].order, "MOTOR-0");  // slots 4 and 5 left the motors alone
  std::vector<uint8_t> slots;
  for (const Ev& e : events(NC_EV_HW_SLOT)) slots.push_back(e.d[0]);
  EXPECT_EQ(slots, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

  const auto t = tree();
  std::vector<UDINT> pos;
  for (const auto& e : t) pos.push_back(e.position);
  // drive, cards of slots 0, 1, 3, 4, 5 (slot 2 is empty) and the motor (channel 0)
  EXPECT_EQ(pos, (std::vector<UDINT>{0, 1, 2, 4, 5, 6, 1}));
  EXPECT_STREQ(t[2].family, "ORVANTgrid");
  EXPECT_EQ(t[2].code, 17u);
  EXPECT_STREQ(attr(t[2], "PluggedOrderNumber")->text, "ORVA.AC 17.xx");
  EXPECT_STREQ(attr(t[5], "PluggedOrderNumber")->text, "ORVA.AC 17.xx");
}

// A failed request ends the module at that component: the error goes to the objects, what
// was read before stays.
TEST_F(NcHwInfo, FailedRequestEndsTheModule) {
  drive_is(4, 1, 0x0777, 9, 1, 2);
  card_is(0, 5, 3, 1234, 77);
  drive.comp[0].order = "ORVG.D";
  drive.fail[NC_PAR_FB_STATUS] = 5;
  run_one();
  EXPECT_STREQ(info().order, "ORVG.D");
  EXPECT_GE(count(NC_PAR_FB_STATUS), 1u);
  EXPECT_EQ(count(NC_PAR_MOTOR_HW_DATA), 0u);
  const NC_ERR_DISPLAY* d = ax_ele->err_display;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->current.Number, 5u);
  EXPECT_EQ(d->current.ParID, NC_PAR_FB_STATUS);
  EXPECT_EQ(m->net_err.Number, 0u);
  EXPECT_EQ(nc_hwinfo(m)->done, 1);
}

// HXR node and a drive of another ID: no lists; only what the Part keeps for them.
TEST_F(NcHwInfo, HxrNodeAndOtherDriveId) {
  m->node_kind = NC_NODE_HXR;
  m->kind = NC_MOD_KIND_HXR;
  nc_boot(m)->drive_id = NC_DRIVE_ID_HXR;
  run_one();
  EXPECT_TRUE(seen(kNode).empty());
  EXPECT_STREQ(info().order, "ORVANT HXR");
  EXPECT_STREQ(info().barcode, "-");
  EXPECT_EQ(obj_hw(ax_ele)[4], 128);
  EXPECT_EQ(obj_hw(ax_ele)[5], 1);
  EXPECT_EQ(events(NC_EV_DRIVE_ID).size(), 1u);
  EXPECT_TRUE(events(NC_EV_HW_VERSION).empty());
  EXPECT_EQ(zr_plk_hwtree_count(), 0u);

  fresh();
  drive_is(2, 0x21, 5, 5, 1, 0);
  run_one();
  EXPECT_EQ(seen(kNode), (std::vector<uint16_t>{NC_PAR_FB_ID, NC_PAR_FB_PRODUCT_TYPE}));
  EXPECT_EQ(obj_hw(ax_ele)[0], 1);
  EXPECT_EQ(obj_hw(ax_ele)[4], 0x21);
  EXPECT_STREQ(info().order, "");
  EXPECT_EQ(zr_plk_hwtree_count(), 0u);
}

// All modules in passes, with the tree set up once and a failed set-up leaving no entries.
TEST_F(NcHwInfo, AllModulesAndTreeSetupKept) {
  drive_is(4, 1, 0x0777, 9, 0, 0);
  idle([&] { OrvHwInfo_AllNcMod(l); });
  EXPECT_EQ(zr_plk_hwtree_count(), 1u);
  EXPECT_EQ(nc_hwinfo(m)->tree_state, 1);
  idle([&] { OrvHwInfo_AllNcMod(l); });
  EXPECT_EQ(zr_plk_hwtree_count(), 2u);
}

// Two drives are read side by side, each over its own parameter channels: the second
// drive's first request leaves before the first drive's second, and both end complete.
TEST_F(NcHwInfo, TwoDrivesAreReadSideBySide) {
  zr_platform_reset();
  c = TestConfig{};
  build_two();
  HwDrive second;
  drive_is(4, 1, 0x0777, 9, 1, 0);
  second.comp = drive.comp;
  nc_boot(m2)->drive_id = 4;
  for (NC_MOD* x : {m, m2}) nc_boot(x)->hw_version = 3;
  drive.motor_order[0] = second.motor_order[0] = "MOTOR";
  second.apply(2);
  zr_drive_log_clear(kBus, kNode);
  zr_drive_log_clear(kBus, 2);
  idle([&] { OrvHwInfo_AllNcMod(l); });
  for (NC_MOD* x : {m, m2}) {
    EXPECT_EQ(nc_hwinfo(x)->done, 1);
    EXPECT_STREQ(nc_drive_info(x)->motor[0].order, "MOTOR") << x->node;
  }
  auto times = [](USINT node) {
    std::vector<uint64_t> t;
    for (UDINT i = 0; i < zr_drive_log_count(kBus, node); ++i) {
      ZR_DRIVE_LOG e{};
      zr_drive_log_get(kBus, node, i, &e);
      t.push_back(e.time_us);
    }
    return t;
  };
  const auto t1 = times(kNode), t2 = times(2);
  ASSERT_FALSE(t1.empty());
  ASSERT_FALSE(t2.empty());
  EXPECT_EQ(t1.size(), t2.size());
  ASSERT_GE(t1.size(), 2u);
  EXPECT_LT(t2.front(), t1[1]) << "the second drive does not wait for the first";
}

TEST_F(NcHwInfo, FailedTreeSetupLeavesNoEntries) {
  drive_is(4, 1, 0x0777, 9, 0, 0);
  zr_plk_set_action(0, PL_ACT_HWTREE_NODE, PL_ERR_NOT_AVAILABLE, nullptr, 0);
  run_one();
  EXPECT_EQ(nc_hwinfo(m)->tree_state, 2);
  EXPECT_EQ(zr_plk_hwtree_count(), 0u);
  EXPECT_STREQ(info().order, "ORVG.xxxx.xxxx");  // no order text from the drive: the placeholder
}

// With control bit 0x200000 the basis initialisation writes the hardware tree before and
// after its entries into "C:\ZrHwTree00.txt" and "C:\ZrHwTree01.txt"; without the bit,
// without the device or without the tree's function nothing is written, and the reading
// goes on all the same.
TEST_F(NcHwInfo, TreeTextFilesBeforeAndAfter) {
  char tmpl[] = "/tmp/nc_hwtree_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  auto text = [&](const char* name) {
    std::ifstream in(dir + "/" + name);
    std::stringstream str;
    str << in.rdbuf();
    return str.str();
  };
  struct Row { const char* what; bool bit, device, function; };
  for (const Row& r : std::vector<Row>{{"bit set", true, true, true},
                                       {"bit clear", false, true, true},
                                       {"no device C", true, false, true},
                                       {"no _hwtreeShowEx", true, true, false}}) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove(dir + "/ZrHwTree00.txt");
    std::filesystem::remove(dir + "/ZrHwTree01.txt");
    fresh();
    nc_hwinfo(m)->tree_state = 0;
    drive_is(4, 1, 0x0777, 9, 0, 0);
    l->ctrl_bits = r.bit ? NC_CTRL_HWTREE_FILES : 0u;
    if (r.device) {
      ASSERT_EQ(zr_file_device_set("C", dir.c_str()), 0u);
    } else {
      zr_file_device_remove("C");
    }
    if (!r.function) zr_sym_remove("_hwtreeShowEx");
    zr_syslog_clear();
    idle([&] { OrvHwInfo_AllNcMod(l); });
    EXPECT_EQ(nc_hwinfo(m)->done, 1);
    EXPECT_EQ(zr_file_open_streams(), 0u);
    const bool written = r.bit && r.device && r.function;
    EXPECT_EQ(std::filesystem::exists(dir + "/ZrHwTree00.txt"), written);
    if (written) {
      EXPECT_EQ(text("ZrHwTree00.txt").rfind("Hardware tree\n", 0), 0u);
      EXPECT_EQ(text("ZrHwTree00.txt").find("PlugModuleSuppressWarning"), std::string::npos) << "before the entries";
      const std::string after = text("ZrHwTree01.txt");
      EXPECT_NE(after.find("IF1.ST1\n  0: - code 0\n"), std::string::npos) << after;
      EXPECT_NE(after.find("    PlugModuleSuppressWarning = 1\n"), std::string::npos) << after;
    }
    if (!r.function) {
      zr_syslog_entry e{};
      ASSERT_GE(zr_syslog_count(), 1u);
      zr_syslog_get(0, &e);
      EXPECT_EQ(e.number, 10561u) << "the missing function is logged";
      EXPECT_NE(std::string(e.text).find("_hwtreeShowEx"), std::string::npos) << e.text;
      EXPECT_EQ(OrvHwInfo_CreateHwTreeTextFile("C:\\x.txt"), 1u);
      zr_sym_reset();
    }
  }
  EXPECT_EQ(OrvHwInfo_CreateHwTreeTextFile("C:\\..\\x.txt"), 0u) << "a name the device refuses: 0";
  std::filesystem::remove_all(dir);
}

TEST(NcHwInfoTable, SearchFindsEveryRecordInUse) {
  const NC_SAP_TABLE& t = ORV_SAP_INFO_BIN_DAT;
  unsigned used = 0;
  for (unsigned i = 0; i < 128; ++i) {
    if (t.rec[i].product_code == 0xFFFFFFFFu) continue;
    ++used;
    EXPECT_EQ(OrvHwInfo_OrvSapInfo(&t, t.rec[i].product_code), &t.rec[i]) << i;
    if (i > 0) {
      EXPECT_LT(t.rec[i - 1].product_code, t.rec[i].product_code);
    }
  }
  EXPECT_EQ(used, 72u);
  EXPECT_EQ(OrvHwInfo_OrvSapInfo(&t, 1), nullptr);
  EXPECT_EQ(OrvHwInfo_OrvSapInfo(&t, 0x7FFFFFFF), nullptr);
}

// Idle message 253: the drive and its slots into the trace; a slot without a sub-module is
// passed over, the first failing request ends the module's slots.
TEST_F(NcHwInfo, SubModuleInformationIntoTheTrace) {
  drive_is(4, 0x33, 1, 1, 1, 4);
  m->boot_state = NC_BOOT_SYSTEM;
  nc_boot(m)->hw_version = 7;
  card_is(0, 5, 3, 1234, 1, 0x4142);
  card_is(1, 0, 0);
  card_is(2, 6, 3, 0xABCDE, 2, 0xFFFF);
  drive.comp[5].v.clear();  // slot 3 answers nothing: its first read fails
  in_task([&] { const NC_IDLE_MSG msg{253, 0, 0, 0};
    nc_idle_dispatch(l, &msg); });
  EXPECT_EQ(events(NC_EV_DRIVE_ID)[0].d[0], 4);
  EXPECT_EQ(events(NC_EV_HW_VERSION)[0].d[0], 7);
  EXPECT_EQ(events(NC_EV_HW_PRODUCT_TYPE)[0].d[0], 0x33);
  std::vector<uint8_t> slots;
  for (const Ev& e : events(NC_EV_HW_SLOT)) slots.push_back(e.d[0]);
  EXPECT_EQ(slots, (std::vector<uint8_t>{1, 2, 3, 4}));
  const auto bc = events(NC_EV_HW_BARCODE);
  ASSERT_EQ(bc.size(), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bc[0].d.data()), 4), "1234");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bc[1].d.data()), 4), "ABCD");
  const auto rv = events(NC_EV_HW_REVISION);
  ASSERT_EQ(rv.size(), 1u);  // 0xFFFF is no revision
  EXPECT_EQ(rv[0].d[0], 'A');  // the answer's bytes 0x42 0x41, second byte first
  EXPECT_EQ(rv[0].d[1], 'B');

  fresh();
  drive_is(4, 0x33, 1, 1, 1, 1);
  m->boot_state = 16;  // still in the boot loader: left out
  in_task([&] { rzt_read_drive_hw_info_all_ncmod(l); });
  EXPECT_TRUE(seen(kNode).empty());
}

}  // namespace
