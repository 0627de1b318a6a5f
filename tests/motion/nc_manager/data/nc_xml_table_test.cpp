// Drive-parameter tables in XML against a drive that answers values per ParID and data
// blocks by segments and logs every request: the download of a table's parameters, the
// upload of the drive's values into a copy stored under the table's name (its copy grown
// for values longer than the 20 characters it starts with, or refused with 32173 when
// no block can be had), the setup list made from a table (a value longer than the list's
// 4-byte entry refused with 32330), the setup save, and the jobs of the high-priority FIFO
// ended by the idle task.
#include "data/nc_xml_table.h"
#include "boot/nc_boot.h"
#include "cmd/nc_action.h"
#include "cmd/nc_cmd_steps.h"
#include "cmd/nc_par_data.h"
#include "data/nc_dat_block.h"
#include "data/nc_datmod.h"
#include "data/nc_hprio.h"
#include "data/nc_setup_save.h"
#include "link/nc_cam.h"
#include "link/nc_modcmd.h"
#include "cmd/nc_axis_init.h"
#include "modbuild/modbuild.hpp"
#include "nc_block_fixture.hpp"
#include "nc_drive_fixture.hpp"
#include "startup/nc_startup.h"
#include "zr/kvm.h"
#include "zr/sim/fault.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace {

namespace mb = zr::modbuild;
constexpr uint16_t kDriveVersion = 0x0500;

struct Par { uint16_t id; std::string value; std::string extra; };
std::string table(const std::vector<Par>& pars) {
  std::string x = "<?xml version=\"1.0\"?>\n<OrvantParameterTable>\n <Group>\n";
  for (const Par& p : pars)
    x += "  <Parameter ID=\"" + std::to_string(p.id) + "\" Value=\"" + p.value + "\"" + p.extra + "/>\n";
  return x + " </Group>\n</OrvantParameterTable>\n";
}
std::vector<uint8_t> u32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> f32(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return u32(v);
}

struct NcXmlTable : ::testing::Test, NcBlockDriveFixture {
  std::vector<uint8_t> xfer = std::vector<uint8_t>(40, 0);
  std::vector<uint8_t> rec = std::vector<uint8_t>(64, 0);
  bool service_done = false;

  void SetUp() override {
    ASSERT_TRUE(build_with_drive({91, 432, 5555}));
    nc_boot(m)->os.version = kDriveVersion;
  }
  static uint32_t adr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
  void install(const std::string& name, const std::string& xml) {
    ASSERT_EQ(mb::xml_module(name, NC_XML_TABLE_TYPE, 0, xml).install(), 0u);
  }
  // The transfer record names the axis's data-block area with a table module of the name.
  void by_axis(const std::string& name) {
    std::memset(axb + AX_DB_NAME, 0, 32);
    std::memcpy(axb + AX_DB_NAME, name.c_str(), name.size());
    nc_put16(axb, AX_DB_SOURCE, 0);
    nc_put32(xfer.data(), 32, adr(axb));
  }
  // The transfer record names the caller's record, with a name or the table's text.
  void by_record(const std::string& name, const std::string* text = nullptr) {
    std::fill(rec.begin(), rec.end(), 0);
    std::memcpy(rec.data() + 20, name.c_str(), name.size());
    if (text) {
      nc_put32(rec.data(), 16, adr(text->data()));
      nc_put32(rec.data(), 12, static_cast<uint32_t>(text->size()));
    }
    nc_put32(xfer.data(), 32, 0);
    nc_put32(xfer.data(), 20, adr(rec.data()));
  }
  unsigned run(unsigned (*fn)(MC_NC_LIST*, NC_MOD*, NC_OBJ_ELE*, uint8_t*, ErrorRecord*)) {
    unsigned r = 9;
    err = ErrorRecord{};
    in_task([&] { r = fn(l, m, ax_ele, xfer.data(), &err); });
    return r;
  }
  // The date of the drive's operating system as the table shows it: the boot
  // personality answers 1011 itself.
  std::string module_date() const {
    const uint8_t req[4] = {1, 0, NC_PAR_MOD_STAMP & 0xFF, NC_PAR_MOD_STAMP >> 8};
    uint8_t ans[16] = {};
    UDINT n = 0;
    if (!zr_drive_dispatch_acyclic(kBus, kNode, req, sizeof req, ans, sizeof ans, &n) || n < 9) return "?";
    NC_DATE_TIME dt{};
    nc_unpack_date_time_t5(ans + 4, &dt);
    char text[32];
    std::snprintf(text, sizeof text, "%04u/%02u/%02u,%02u:%02u:%02u.%02u", unsigned(dt.year), unsigned(dt.month),
                  unsigned(dt.day), unsigned(dt.hour), unsigned(dt.minute), unsigned(dt.second),
                  unsigned(dt.hundredth));
    return text;
  }
  std::string stored(const std::string& name) {
    uint32_t ident = 0, data = 0, length = 0;
    ErrorRecord e{};
    if (nc_get_datobj_data(l, &e, name.c_str(), 0, "", "", NC_XML_TABLE_TYPE, &ident, nullptr, &data, &length)) return "?";
    std::string text(reinterpret_cast<const char*>(static_cast<uintptr_t>(data)), length);
    while (!text.empty() && text.back() == '\0') text.pop_back();  // the section's padding
    return text;
  }
};

// The enabled parameters valid for the drive's version are written, each with its
// converted value; the count is that of all Parameter elements; by the axis area the
// table's module ident and data address come back too.
TEST_F(NcXmlTable, DownloadWritesTheTablesParameters) {
  const std::string xml = table({{86, "3", ""},
                                 {100, "1.5", ""},
                                 {126, "-7", " VersionFrom=\"0x0501\""},  // newer than the drive
                                 {126, "-8", " VersionFrom=\"0x0500\""},
                                 {98, "2", " Disabled=\"true\""}});
  by_record("", &xml);
  ASSERT_EQ(run(rzt_cmd_xml_orv_par_download), 0u) << err.Number;
  const auto w = writes();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].par, 86u);
  EXPECT_EQ(w[0].head, (std::vector<uint8_t>{3, 0}));
  EXPECT_EQ(w[1].par, 100u);
  EXPECT_EQ(w[1].head, f32(1.5f));
  EXPECT_EQ(w[2].par, 126u);
  EXPECT_EQ(w[2].head, u32(static_cast<uint32_t>(-8)));
  EXPECT_EQ(nc_get32(rec.data(), 0), 5u);
  EXPECT_EQ(rec[5], 1);

  install("PARTAB", xml);
  clear_log();
  by_axis("PARTAB");
  ASSERT_EQ(run(rzt_cmd_xml_orv_par_download), 0u) << err.Number;
  EXPECT_EQ(writes().size(), 3u);
  EXPECT_EQ(axb[AX_DB_DONE], 1);
  EXPECT_EQ(nc_get32(axb, AX_DB_LENGTH), 5u);
  EXPECT_NE(nc_get32(axb, AX_DB_IDENT), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(nc_get32(axb, AX_DB_ADR))), xml.size()), xml);
}

// Each refusal of a download or an upload with its number and information; nothing is
// written to the drive past a refused parameter.
TEST_F(NcXmlTable, DownloadAndUploadRefusals) {
  const std::string good = table({{86, "1", ""}});
  const std::string reserved = table({{86, "1", ""}, {0x8400, "1", ""}, {90, "1", ""}});
  const std::string bad_text = table({{86, "x", ""}});
  const std::string no_desc = table({{5555, "1", ""}});
  install("GOOD", good);
  struct Row { const char* what; std::function<void()> arrange; bool upload; uint16_t number; uint32_t info; size_t writes; };
  const std::vector<Row> rows = {
      {"no record", [&] { nc_put32(xfer.data(), 20, 0); nc_put32(xfer.data(), 32, 0); }, false, NC_ERR_DB_NO_RECORD, 0, 0},
      {"name and address", [&] { by_record("GOOD", &good); }, false, NC_ERR_XML_NAME_AND_ADR, 0, 0},
      {"no name, no address", [&] { by_record(""); }, false, NC_ERR_DB_NO_DATA, 0, 0},
      {"no length", [&] { by_record("", &good); nc_put32(rec.data(), 12, 0); }, false, NC_ERR_DB_NO_LENGTH, 0, 0},
      {"axis without name", [&] { by_axis(""); }, false, NC_ERR_XML_NO_NAME, 0, 0},
      {"axis source 2", [&] { by_axis("GOOD"); nc_put16(axb, AX_DB_SOURCE, 2); }, false, NC_ERR_DATOBJ_TYPE, 2, 0},
      {"table missing", [&] { by_axis("NONE"); }, false, NC_ERR_DATOBJ_BASE, 0, 0},
      {"reserved ParID", [&] { by_record("", &reserved); }, false, NC_ERR_XML_RESERVED, 3, 1},
      {"value text", [&] { by_record("", &bad_text); }, false, NC_ERR_XML_PAR_CONVERT, 86, 0},
      {"no descriptor", [&] { by_record("", &no_desc); }, false, NC_ERR_XML_PAR_CONVERT, 5555, 0},
      {"upload of a record with an address", [&] { by_record("GOOD", &good); }, true, NC_ERR_XML_NAME_AND_ADR, 0, 0},
      {"upload of a record's text", [&] { by_record(""); }, true, NC_ERR_XML_NO_NAME, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    clear_log();
    row.arrange();
    EXPECT_EQ(run(row.upload ? rzt_cmd_xml_orv_par_upload : rzt_cmd_xml_orv_par_download), 1u);
    EXPECT_EQ(err.Number, row.number);
    EXPECT_EQ(err.Info, row.info);
    EXPECT_EQ(writes().size(), row.writes);
    EXPECT_EQ(rec[5], 0);
    EXPECT_EQ(axb[AX_DB_DONE], 0);
  }
  // A drive error ends the download at that parameter.
  const std::string two = table({{86, "1", ""}, {90, "2", ""}});
  by_record("", &two);
  refuse_once(86, 5);
  EXPECT_EQ(run(rzt_cmd_xml_orv_par_download), 1u);
  EXPECT_EQ(err.Number, 5u);
  EXPECT_EQ(pars(), std::vector<uint16_t>{86});
}

// The upload replaces each value by the drive's and keeps the rest of the table as it
// stands: a parameter newer than the drive keeps its value, 882 is written with the
// table's value and not read, a date of 22 characters and a data block of 300 characters
// need more room than the copy starts with; the copy replaces the table's module.
TEST_F(NcXmlTable, UploadCopiesTheTableWithTheDrivesValues) {
  const std::string xml = table({{86, "", ""},
                                 {126, "-1", " VersionFrom=\"0x0600\""},
                                 {882, "4", ""},
                                 {1011, "", ""},
                                 {5555, "old", ""},
                                 {98, "7", " Disabled=\"TRUE\""}});
  install("UPTAB", xml);
  value(86, {42, 0});
  const std::string longtext(300, 'q');
  std::vector<uint8_t> text(longtext.begin(), longtext.end());
  text.push_back(0);
  block(5555, text);
  by_axis("UPTAB");
  ASSERT_EQ(run(rzt_cmd_xml_orv_par_upload), 0u) << err.Number;
  EXPECT_EQ(pars(), (std::vector<uint16_t>{86, 882, 1011, 5555, NC_PAR_SEG_READ, NC_PAR_SEG_READ_LAST}));
  EXPECT_EQ(writes()[0].head, (std::vector<uint8_t>{4, 0}));
  const std::string expect = table({{86, "42", ""},
                                    {126, "-1", " VersionFrom=\"0x0600\""},
                                    {882, "4", ""},
                                    {1011, module_date(), ""},
                                    {5555, longtext, ""},
                                    {98, "7", " Disabled=\"TRUE\""}});
  EXPECT_EQ(stored("UPTAB"), expect);
  EXPECT_EQ(axb[AX_DB_DONE], 1);
  EXPECT_EQ(nc_get32(axb, AX_DB_LENGTH), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(nc_get32(axb, AX_DB_ADR))), expect.size()), expect);
}

// A data block whose text holds the quote that delimits the Value would end the attribute
// early in the stored copy: the upload is refused with 32156 and the ParID, and the table
// stays as it was.
TEST_F(NcXmlTable, UploadRefusesAValueHoldingTheAttributesQuote) {
  const std::string xml = table({{5555, "old", ""}});
  install("QTAB", xml);
  const std::string quoted = "ab\" Disabled=\"TRUE";
  std::vector<uint8_t> text(quoted.begin(), quoted.end());
  text.push_back(0);
  block(5555, text);
  by_axis("QTAB");
  EXPECT_EQ(run(rzt_cmd_xml_orv_par_upload), 1u);
  EXPECT_EQ(err.Number, NC_ERR_XML_PAR_CONVERT);
  EXPECT_EQ(err.Info, 5555u);
  EXPECT_EQ(stored("QTAB"), xml);
}

// The copier over a drive of its own: ten dates of 22 characters into empty values need
// more than the 200 characters of room it starts with; when the larger block cannot be
// had the upload fails with 32173 and the size, and holds no block; so does a failing
// first block.
TEST_F(NcXmlTable, UploadCopyGrowsOrFailsWith32173) {
  std::vector<Par> pars(10, Par{1011, "", ""});
  const std::string xml = table(pars);
  struct Fake {
    static unsigned read(void*, uint16_t, uint8_t out[6], ErrorRecord*) {
      NC_DATE_TIME dt{2024, 12, 31, 23, 59, 58, 99};
      std::memset(out, 0, 6);
      nc_pack_date_time_t5(&dt, out);
      return 0;
    }
    static unsigned write(void*, uint16_t, const uint8_t*, uint32_t, ErrorRecord*) { return 0; }
    static unsigned segment(void*, int, uint8_t out[252], ErrorRecord*) { std::memset(out, 0, 252); return 0; }
  };
  const NC_XML_DRIVE d{nullptr, kDriveVersion, 0, &Fake::read, &Fake::write, &Fake::segment};
  NC_XML_COPY copy{};
  ASSERT_EQ(rzt_cmd_xml_orv_par_upload_execute(l, xml.data(), static_cast<uint32_t>(xml.size()), &d, &copy, &err), 0u);
  const std::string got(reinterpret_cast<const char*>(static_cast<uintptr_t>(copy.address)), copy.length);
  EXPECT_EQ(got, table(std::vector<Par>(10, Par{1011, "2024/12/31,23:59:58.99", ""})));
  EXPECT_EQ(copy.count, 10u);
  EXPECT_GE(copy.size, copy.length);
  EXPECT_EQ(KvmFreeModuleMemory(copy.address), 0u);

  for (int32_t nth : {1, 2}) {
    SCOPED_TRACE(nth);
    err = ErrorRecord{};
    zr_fault_clear_all();
    if (nth == 2) zr_fault_arm_nth(2);  // the block grown for the values
    else zr_fault_arm("kvm.alloc", 1);
    EXPECT_EQ(rzt_cmd_xml_orv_par_upload_execute(l, xml.data(), static_cast<uint32_t>(xml.size()), &d, &copy, &err), 1u);
    EXPECT_EQ(err.Number, NC_ERR_DATMOD_MEMORY);
    EXPECT_GT(err.Info, nth == 1 ? xml.size() - 1 : xml.size() + 200u);
    EXPECT_EQ(copy.address, 0u);
  }
  zr_fault_clear_all();
}

// Idle message 17: the setup table's parameters valid for the drive become write entries
// of the channel list and the setup step moves on; errors go into the element's own
// record and leave the step waiting for it.
TEST_F(NcXmlTable, SetupListFromATable) {
  install("SETUPT", table({{86, "5", ""}, {100, "0.25", ""}, {126, "1", " VersionFrom=\"0x9999\""}}));
  std::memcpy(axb + AX_SETUP_TABLE_NAME, "SETUPT", 7);
  NC_CHAN_PAR_LIST* list = nc_chan_par_list(m, 0);
  nc_init_list_clear(list);
  ErrorRecord* own = reinterpret_cast<ErrorRecord*>(reinterpret_cast<uint8_t*>(ax_ele) + ELE_OWN_ERROR);
  auto post = [&] {
    ax_ele->cmd_end = 1;
    *own = ErrorRecord{};
    nc_init_list_clear(list);
    ASSERT_EQ(nc_idle_post(l, NC_IDLE_CODE_SETUP_LIST, adr(ax_ele), adr(axb), adr(list)), 0u);
    zr_task_run_for(100'000);
  };
  post();
  EXPECT_EQ(own->Number, 0u);
  EXPECT_EQ(ax_ele->cmd_end, 2u);
  ASSERT_EQ(list->count, 2u);
  EXPECT_EQ(nc_get16(list->room, NC_INIT_ENTRY_PARID), 86u);
  EXPECT_EQ(list->room[NC_INIT_ENTRY_LEN], 2u);
  EXPECT_EQ(nc_get32(list->room, NC_INIT_ENTRY_VALUE), 5u);
  EXPECT_EQ(nc_get16(list->room + 12, NC_INIT_ENTRY_PARID), 100u);
  EXPECT_EQ(nc_get32(list->room + 12, NC_INIT_ENTRY_VALUE), nc_get32(f32(0.25f).data(), 0));

  std::vector<Par> fifty(50, Par{86, "1", ""});
  install("FULL", table(fifty));
  install("LONG", table({{86, "1", ""}, {1011, "2025/03/14,12:34:56.78", ""}}));
  install("RESV", table({{0x8400, "1", ""}}));
  install("TEXT", table({{100, "fast", ""}}));
  struct Row { const char* name; uint16_t number; uint32_t info; };
  for (const Row& row : std::vector<Row>{{"", NC_ERR_NO_NAME, 0},
                                         {"MISSING", NC_ERR_XML_NO_TABLE, 0},
                                         {"FULL", NC_ERR_SETUP_LIST_FULL, 49},
                                         {"LONG", NC_ERR_SETUP_VALUE_LONG, 1011},
                                         {"RESV", NC_ERR_XML_RESERVED, 3},
                                         {"TEXT", NC_ERR_XML_PAR_CONVERT, 100}}) {
    SCOPED_TRACE(row.name);
    std::memset(axb + AX_SETUP_TABLE_NAME, 0, 32);
    std::memcpy(axb + AX_SETUP_TABLE_NAME, row.name, std::strlen(row.name));
    post();
    EXPECT_EQ(own->Number, row.number);
    EXPECT_EQ(own->Info, row.info);
    EXPECT_EQ(ax_ele->cmd_end, 1u);
    EXPECT_LE(list->count, NC_SETUP_LIST_MAX);
  }
}

// The setup save of a drive-parameter table: the table of the name, filled with the
// drive's values, replaces it; without one a motor setup takes the table that the
// manager's data module carries, an identification setup fails with 32145; a table
// without parameters gives 32154; an INIT range needs the INIT module of the name.
TEST_F(NcXmlTable, SetupSave) {
  uint8_t* as = static_cast<uint8_t*>(ax_ele->axis_state);
  std::memcpy(axb + AX_SETUP_TABLE_NAME, "MOTTAB", 7);
  value(86, {9, 0});
  auto save = [&](uint8_t subject) {
    as[AS_SETUP_SAVE_REQ] = subject;
    axb[AX_SETUP_SAVE_DONE] = 0;
    nc_put32(axb, AX_SETUP_SAVE_IDENT, 0);
    err = ErrorRecord{};
    unsigned r = 9;
    in_task([&] { r = rzt_save_setup_parameters(l, m, ax_ele, &err); });
    return r;
  };
  EXPECT_EQ(save(0), 1u);  // subject 0 saves as 1: no table, no built-in one
  EXPECT_EQ(err.Number, NC_ERR_XML_NO_TABLE);
  const std::string builtin = table({{86, "0", ""}});
  l->tables[4] = adr(builtin.data());
  l->tables[5] = static_cast<uint32_t>(builtin.size());
  ASSERT_EQ(save(141), 0u) << err.Number;
  EXPECT_EQ(stored("MOTTAB"), table({{86, "9", ""}}));
  EXPECT_EQ(axb[AX_SETUP_SAVE_DONE], 1);
  const uint32_t first = nc_get32(axb, AX_SETUP_SAVE_IDENT);
  EXPECT_NE(first, 0u);
  value(86, {10, 0});
  ASSERT_EQ(save(1), 0u) << err.Number;  // now from the saved table
  EXPECT_EQ(stored("MOTTAB"), table({{86, "10", ""}}));
  EXPECT_NE(nc_get32(axb, AX_SETUP_SAVE_IDENT), first);
  EXPECT_EQ(save(143), 0u);

  install("EMPTYT", "<OrvantParameters></OrvantParameters>");
  std::memcpy(axb + AX_SETUP_TABLE_NAME, "EMPTYT", 7);
  const auto ident_of = [&](const char* name) {
    uint32_t ident = 0, data = 0, length = 0;
    ErrorRecord e{};
    nc_get_datobj_data(l, &e, name, 0, "", "", NC_XML_TABLE_TYPE, &ident, nullptr, &data, &length);
    return ident;
  };
  const uint32_t empty_ident = ident_of("EMPTYT");
  EXPECT_EQ(save(1), 1u);
  EXPECT_EQ(err.Number, NC_ERR_XML_NO_PARAMETERS);
  EXPECT_EQ(ident_of("EMPTYT"), empty_ident) << "refused before anything was stored under the name";
  std::memcpy(axb + AX_SETUP_TABLE_NAME, "NOINIT", 7);
  EXPECT_EQ(save(3), 1u);
  EXPECT_EQ(err.Number, NC_ERR_DATOBJ_BASE);
  std::memset(axb + AX_SETUP_TABLE_NAME, 0, 32);
  EXPECT_EQ(save(1), 1u);
  EXPECT_EQ(err.Number, NC_ERR_NO_NAME);
  EXPECT_EQ(axb[AX_SETUP_SAVE_DONE], 0);
}

// Jobs of the module object through the high-priority FIFO: two handed over in one go
// are carried out by the idle task in turn after one message 6, each ending with the end
// marker 2 and its outcome in the object's job record.
TEST_F(NcXmlTable, HighPriorityJobsEndThroughTheIdleTask) {
  NC_OBJ_ELE* mo = &m->first_ele[6];
  uint8_t* data = static_cast<uint8_t*>(mo->data);
  ASSERT_NE(data, nullptr);
  const std::string xml = table({{86, "2", ""}});
  by_record("", &xml);
  xfer[0] = 4;
  nc_put32(data, MO_XFER, adr(xfer.data()));
  nc_put32(data, MO_XFER_ELE, adr(ax_ele));
  mo->hp_state = NC_STATE_DATABLOCK;
  mo->hp_end = 0;
  in_task([&] { transfer_hprio_mod_cmd_to_nc_idle_task(l, m, mo, data); }, 200);
  for (int i = 0; i < 50 && mo->hp_end != NC_HP_END_ENDED; ++i) zr_task_run_for(10'000);
  ASSERT_EQ(mo->hp_end, NC_HP_END_ENDED);
  EXPECT_EQ(reinterpret_cast<const ErrorRecord*>(data + NC_MO_HP_ERR)->Number, 0u);
  EXPECT_EQ(rec[5], 1);
  EXPECT_EQ(l->hprio_posted, 0u);
  EXPECT_EQ(l->idle_fifo->rd, l->idle_fifo->wr);

  // A setup save without a name ends with 32401; an unknown state ends doing nothing.
  NC_OBJ_ELE* mo2 = &m->first_ele[7];
  std::vector<uint8_t> data2(NC_MODOBJ_AREA_SIZE, 0);
  nc_put32(data2.data(), MO_XFER_ELE, adr(ax_ele));
  mo->hp_state = NC_STATE_SETUP_SAVE;
  mo->hp_end = 0;
  mo2->hp_state = 999;
  mo2->hp_end = 0;
  in_task([&] {
    transfer_hprio_mod_cmd_to_nc_idle_task(l, m, mo, data);
    transfer_hprio_mod_cmd_to_nc_idle_task(l, m, mo2, data2.data());
  }, 200);
  for (int i = 0; i < 50 && mo2->hp_end != NC_HP_END_ENDED; ++i) zr_task_run_for(10'000);
  EXPECT_EQ(mo->hp_end, NC_HP_END_ENDED);
  EXPECT_EQ(mo2->hp_end, NC_HP_END_ENDED);
  EXPECT_EQ(reinterpret_cast<const ErrorRecord*>(data + NC_MO_HP_ERR)->Number, NC_ERR_NO_NAME);
  EXPECT_EQ(reinterpret_cast<const ErrorRecord*>(data2.data() + NC_MO_HP_ERR)->Number, 0u);
}

// A blocking service that names its module serves the queued jobs first, but each only
// once no parallel CAM transfer of POWERLINK modules runs; modes 1 and 5 of a queued
// transfer reach their transfers.
TEST_F(NcXmlTable, HighPriorityJobsWaitForParallelCamTransfers) {
  NC_OBJ_ELE* mo = &m->first_ele[6];
  uint8_t* data = static_cast<uint8_t*>(mo->data);
  const std::string xml = table({{86, "2", ""}});
  install("WAITT", xml);
  value(86, {6, 0});
  const auto block = std::vector<uint8_t>(20, 3);
  struct Row { uint8_t mode; uint16_t first_par; } rows[] = {{5, 86}, {1, 500}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    if (row.mode == 5) by_record("WAITT");
    else {
      by_record("");
      nc_put16(xfer.data(), 4, 500);
      nc_put16(rec.data(), 32, 1);
      nc_put32(rec.data(), 16, adr(block.data()));
      nc_put32(rec.data(), 12, 20);
    }
    xfer[0] = row.mode;
    nc_put32(data, MO_XFER, adr(xfer.data()));
    nc_put32(data, MO_XFER_ELE, adr(ax_ele));
    mo->hp_state = NC_STATE_DATABLOCK;
    mo->hp_end = NC_HP_END_HANDED;
    const NC_IDLE_MSG msg{NC_IDLE_CODE_HPRIO_FIFO, adr(m), adr(mo), adr(data)};
    void* slot = nullptr;
    uint16_t next = 0;
    ASSERT_EQ(nc_fifo_get_p_wr_data(l->idle_fifo, &slot, &next), 0u);
    std::memcpy(slot, &msg, sizeof msg);
    l->idle_fifo->wr = next;
    clear_log();
    l->cam_running[1] = 1;
    service_done = false;
    RTK_HANDLE t = 0;
    RtkCreateTask("svc", 10, 0x4000, [](void* a) {
      auto* f = static_cast<NcXmlTable*>(a);
      rzt_hprio_command_execute(f->l, f->m);
      f->service_done = true;
    }, this, &t);
    zr_task_run_for(200'000);
    EXPECT_NE(mo->hp_end, NC_HP_END_ENDED);
    EXPECT_TRUE(log().empty());
    l->cam_running[1] = 0;
    for (int i = 0; i < 100 && !service_done; ++i) zr_task_run_for(10'000);
    EXPECT_TRUE(service_done);
    EXPECT_EQ(mo->hp_end, NC_HP_END_ENDED);
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log()[0].par, row.first_par == 500 ? 432u : row.first_par);
    EXPECT_EQ(rec[5], 1);
    EXPECT_EQ(reinterpret_cast<const ErrorRecord*>(data + NC_MO_HP_ERR)->Number, 0u);
  }
  EXPECT_EQ(stored("WAITT"), table({{86, "6", ""}}));
}

// A value longer than 6 bytes goes down as a data block of its text, cut or zero-padded
// to the parameter's length, and comes up as the text of the block read. The built-in
// descriptors have no such value (a position pair's ParID is its 4-byte integer), so the
// list brings a descriptor table of its own in which 91 is the 8-byte structure {I4, R4}.
TEST_F(NcXmlTable, ValuesBeyondSixBytesTravelAsDataBlocksOfTheirText) {
  std::vector<uint8_t> own(2 + 4 * 8 + 8, 0);
  own[0] = 8;
  const uint8_t recs[][4] = {{91, 0, 12, 0}, {130, 0, 8, 0}, {152, 0, 4, 0}};  // {I4, R4}, R4, I4
  std::memcpy(own.data() + 2, recs, sizeof recs);
  for (unsigned i = 3; i < 8; ++i) own[2 + 4 * i] = own[3 + 4 * i] = 0xFF;
  own[2 + 4 * 8] = 2;      // structure 0: record 2 (the I4) ...
  own[2 + 4 * 8 + 2] = 1;  // ... then record 1 (the R4)
  struct Own {
    MC_NC_LIST* l;
    ~Own() { l->tables[0] = 0; }
  } restore{l};
  l->tables[0] = adr(own.data());
  ASSERT_EQ(len_par_dat(l, 91), 8u);
  const std::string xml = table({{91, "5 0.5", ""}});
  by_record("", &xml);
  ASSERT_EQ(run(rzt_cmd_xml_orv_par_download), 0u) << err.Number;
  ASSERT_EQ(pars(), (std::vector<uint16_t>{91, NC_PAR_SEG_WRITE_LAST}));
  EXPECT_EQ(log()[0].head, u32(8));
  EXPECT_EQ(log()[1].length, NC_SEG_MAX);
  const std::vector<uint8_t> text = {'5', ' ', '0', '.', '5', 0, 0, 0};
  std::vector<uint8_t> segment = text;
  segment.resize(NC_SEG_MAX, 0);
  EXPECT_EQ(received(), segment);
  std::vector<uint8_t> held(8);
  ASSERT_EQ(zr_drive_block_get(kBus, kNode, 91, held.data(), 8, nullptr), 0u);
  EXPECT_EQ(held, text) << "the drive holds the block cut to its length";

  install("PAIRT", xml);
  clear_log();
  block(91, {'7', ' ', '1', '.', '2', '5', 0, 0});
  by_axis("PAIRT");
  ASSERT_EQ(run(rzt_cmd_xml_orv_par_upload), 0u) << err.Number;
  EXPECT_EQ(pars(), (std::vector<uint16_t>{91, NC_PAR_SEG_READ_LAST}));
  EXPECT_EQ(stored("PAIRT"), table({{91, "7 1.25", ""}}));
}

}  // namespace
