// KsComConfigManager and the configuration import through the loaded module: export
// of a component, a branch and everything; import with the legacy conversions; the
// choice of elements by component and scope; faulty files that leave the stored
// sections as they were; stale links refused before any job; the block's edges and
// the job's lifetime when Enable falls during a command.
#include <pugixml.hpp>
#include <unistd.h>
#include <cstdio>
#include "kest/Status.hpp"
#include "com_access.hpp"
#include "fault_sweep.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kscom_fixture.hpp"
#include "zr/sim/xml.h"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/heap.h"

namespace kscomtest {
namespace {

// The diagnostic an import logs for an element outside the chosen component and scope. The literal
// has its top bit set, so it needs the cast to become the negative int32_t that the records are
// compared with.
constexpr int32_t kElementRefused = static_cast<int32_t>(0xC090060Au);

// Three components with one section each. "Limits/Max" is the property Max inside a group Limits.
// Tests compare the stored text, so a change to a value or its spelling here, such as 1.5, changes
// what they must expect.
const char kFixture[] =
    "[Line1/Settings]\n"
    "Speed : REAL = 1.5\n"
    "Name : STRING = first line\n"
    "Auto : BOOL = 1\n"
    "[Axis1/Drive]\n"
    "Limits/Max : DINT = -100\n"
    "[Other/Stuff]\n"
    "X : UDINT = 3\n";

// Drives one function block, b_, the way a cyclic program does: set inputs, call it, look at the
// outputs. Jobs the block posts wait until zr_com_pump_all runs them, so each test decides when
// the background works; only the threaded test gives that up.
class ConfigManager : public KsComModule {
 protected:
  void SetUp() override {
    KsComModule::SetUp();
    line_ = makeRegistry("Line1");
    // Made below Line1, while Other stands apart. Branch scope from Line1 therefore covers Line1
    // and Axis1 but not Other, which the scope tests rely on.
    axis_ = makeRegistry("Axis1", line_);
    makeRegistry("Other");
    ASSERT_EQ(zr_config_load_text(kFixture), 0);
    lineLink_ = linkTo(line_);
    b_.KsLink = &lineLink_;
    b_.DeviceName = device_;
    b_.FileName = file_;
  }
  void TearDown() override {
    // A call with Enable off makes the block let go of a job it still holds; the pump then lets a
    // posted job end before the base fixture takes the module down.
    b_.Enable = 0;
    e_.configManager(&b_);
    zr_com_pump_all(10);
    KsComModule::TearDown();
  }
  void cycle() { e_.configManager(&b_); }
  // Enable, then a rising Export: the job is posted and not yet run.
  void postExport() {
    // The first call sees Export still FALSE, so the second one sees a rising edge.
    b_.Enable = 1;
    cycle();
    b_.Export = 1;
    cycle();
  }
  // One whole command: Enable, the edge, the background, the end; the job's status.
  int32_t command(bool exportCmd, const char* file, KsComConfigScopeEnum scope = ksCOM_CONFIG_SCOPE_COMPONENT) {
    // Copies at most 63 characters into the 64 byte buffer, whose last byte stays zero. strncpy
    // fills the rest with zeros, so nothing of a longer earlier name remains.
    std::strncpy(file_, file, sizeof file_ - 1);
    b_.Scope = scope;
    b_.Enable = 1;
    cycle();
    (exportCmd ? b_.Export : b_.Import) = 1;
    cycle();
    // A refused command shows Error in the same call and is never busy, so either output counts as
    // a reaction to the edge.
    EXPECT_TRUE(b_.CommandBusy || b_.Error);
    zr_com_pump_all(10);
    cycle();
    EXPECT_FALSE(b_.CommandBusy);
    // Read while the command input is still TRUE, because the call after the inputs fall may
    // change the outputs. That last call also shows the block the low level it needs to see an
    // edge in the next command().
    const int32_t st = b_.StatusID;
    b_.Export = b_.Import = 0;
    cycle();
    return st;
  }

  kest::IRegistry* line_ = nullptr;
  kest::IRegistry* axis_ = nullptr;
  KsComIdentType lineLink_{};
  // b_ points at this buffer and at file_, so a test changes the block's device or file name by
  // writing into them.
  char device_[16] = "USER";
  char file_[64] = "cfg.xml";
  KsComConfigManager_typ b_{};
};

// Keeps the order of the file, so comparing the result checks the order of the elements too.
// Without a Configuration root pugixml yields null nodes and the list is empty.
std::vector<std::string> elementIds(const pugi::xml_document& doc) {
  std::vector<std::string> ids;
  for (pugi::xml_node e : doc.child("Configuration").children("Element")) ids.push_back(e.attribute("ID").value());
  return ids;
}

TEST_F(ConfigManager, ExportOfABranchWritesVersionAndTheComponentAndItsChildren) {
  EXPECT_EQ(command(true, "cfg.xml", ksCOM_CONFIG_SCOPE_BRANCH), 0);
  EXPECT_FALSE(b_.Error);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(path("cfg.xml").c_str()));
  pugi::xml_node root = doc.document_element();
  EXPECT_STREQ(root.name(), "Configuration");
  EXPECT_EQ(root.child("Version").attribute("ID").as_int(), 1);
  EXPECT_EQ(elementIds(doc), (std::vector<std::string>{"Line1", "Axis1"}));
  // A step that finds nothing gives a null node, and its attributes read as empty text, so a
  // missing level fails the comparisons below instead of crashing.
  pugi::xml_node speed = root.find_child_by_attribute("Element", "ID", "Line1")
                             .find_child_by_attribute("Group", "ID", "Settings")
                             .find_child_by_attribute("Property", "ID", "Speed");
  EXPECT_STREQ(speed.attribute("DataType").value(), "REAL");
  EXPECT_STREQ(speed.attribute("Value").value(), "1.5");
}

TEST_F(ConfigManager, ExportScopesAndTheWholeConfiguration) {
  // The default scope is the component alone: Axis1 is a child of Line1 and still must not appear.
  EXPECT_EQ(command(true, "one.xml"), 0);
  pugi::xml_document one;
  ASSERT_TRUE(one.load_file(path("one.xml").c_str()));
  EXPECT_EQ(elementIds(one), (std::vector<std::string>{"Line1"}));

  b_.KsLink = nullptr;  // not connected: everything
  EXPECT_EQ(command(true, "all.xml"), 0);
  pugi::xml_document all;
  ASSERT_TRUE(all.load_file(path("all.xml").c_str()));
  EXPECT_EQ(elementIds(all), (std::vector<std::string>{"Line1", "Axis1", "Other"}));
}

TEST_F(ConfigManager, WholeExportImportedBackRestoresTheConfiguration) {
  b_.KsLink = nullptr;
  const std::string before = config();
  ASSERT_EQ(command(true, "all.xml"), 0);
  // Changes a value and adds a property the export does not have. Equal text afterwards therefore
  // shows that the import both overwrites values and removes what the file lacks.
  zr_config_load_text("[Line1/Settings]\nSpeed : REAL = 9\n[Axis1/Drive]\nExtra : INT = 1\n");
  ASSERT_NE(config(), before);
  EXPECT_EQ(command(false, "all.xml"), 0);
  EXPECT_EQ(config(), before);
}

TEST_F(ConfigManager, LegacyAlarmFileIsConvertedIntoAlarms) {
  // Without a Version element the file counts as legacy. The section DefaultAlarm becomes a group
  // inside the section Alarms, and the number in the name Alarm[12] becomes the property ID = 12,
  // placed before Code.
  writeFile("legacy.xml",
            "<Configuration><Element ID=\"Line1\"><Group ID=\"DefaultAlarm\"><Group ID=\"Alarm[12]\">"
            "<Property ID=\"Code\" DataType=\"UDINT\" Value=\"7\"/></Group></Group></Element></Configuration>");
  EXPECT_EQ(command(false, "legacy.xml"), 0);
  EXPECT_FALSE(b_.Error);
  const std::string c = config();
  EXPECT_NE(c.find("[Line1/Alarms]\n"
                   "DefaultAlarm/Alarm[12]/ID : UDINT = 12\nDefaultAlarm/Alarm[12]/Code : UDINT = 7\n"),
            std::string::npos)
      << c;
  EXPECT_NE(c.find("[Line1/Settings]"), std::string::npos);  // other sections stay
}

TEST_F(ConfigManager, VersionedFileIsWrittenAsItStands) {
  // The same shape of file, but with a Version. Nothing is converted: DefaultAlarm stays a section
  // of its own and Alarm[3] gets no ID.
  writeFile("v1.xml",
            "<Configuration><Version ID=\"1\"/><Element ID=\"Line1\"><Group ID=\"DefaultAlarm\">"
            "<Group ID=\"Alarm[3]\"><Property ID=\"Code\" DataType=\"UDINT\" Value=\"7\"/></Group></Group>"
            "</Element></Configuration>");
  EXPECT_EQ(command(false, "v1.xml"), 0);
  const std::string c = config();
  EXPECT_NE(c.find("[Line1/DefaultAlarm]\nAlarm[3]/Code : UDINT = 7\n"), std::string::npos) << c;
  EXPECT_EQ(c.find("Alarms"), std::string::npos);
}

TEST_F(ConfigManager, LegacySectionsShareTheirTargetWhichIsReplacedOnce) {
  // Both legacy groups below go into Line1/Alarms. The old content must vanish with the first of
  // them, but the second must add to it: replacing the section again would lose DefaultAlarm/A,
  // and not replacing it would leave Stale.
  zr_config_load_text("[Line1/Alarms]\nStale/\nStale/X : INT = 1\n");
  writeFile("two.xml",
            "<Configuration><Element ID=\"Line1\">"
            "<Group ID=\"DefaultAlarm\"><Property ID=\"A\" DataType=\"INT\" Value=\"1\"/></Group>"
            "<Group ID=\"UserAlarm\"><Property ID=\"B\" DataType=\"INT\" Value=\"2\"/></Group>"
            "</Element></Configuration>");
  EXPECT_EQ(command(false, "two.xml"), 0);
  const std::string c = config();
  EXPECT_NE(c.find("[Line1/Alarms]\nDefaultAlarm/A : INT = 1\nUserAlarm/B : INT = 2\n"),
            std::string::npos)
      << c;
  EXPECT_EQ(c.find("Stale"), std::string::npos);
}

TEST_F(ConfigManager, AlarmNumbersAreTakenOnlyWhenWellFormed) {
  struct Case {
    const char* group;
    const char* id;  // null: no "ID" written
  };
  // The number must be decimal digits closed by a bracket and must fit a UDINT: 4294967295 is the
  // largest taken, 4294967296 is one too many. Text after the bracket is ignored, so
  // "Alarm[3]tail" gives 3. A malformed name still keeps its group, only without an ID.
  const Case cases[] = {
      {"Alarm[12]", "12"},          {"Alarm[0]", "0"},
      {"Alarm[4294967295]", "4294967295"}, {"Alarm[3]tail", "3"},
      {"Alarm[4294967296]", nullptr}, {"Alarm[12345678901]", nullptr},
      {"Alarm[]", nullptr},         {"Alarm[7", nullptr},
      {"Alarm[1x]", nullptr},       {"Alarms", nullptr},
  };
  std::string file = "<Configuration><Element ID=\"Line1\"><Group ID=\"DefaultAlarm\">";
  for (const Case& c : cases) file += std::string("<Group ID=\"") + c.group + "\"/>";
  file += "</Group></Element></Configuration>";
  writeFile("ids.xml", file);
  ASSERT_EQ(command(false, "ids.xml"), 0);
  const std::string cfg = config();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    const std::string prefix = std::string("DefaultAlarm/") + c.group + "/";
    EXPECT_NE(cfg.find(c.id != nullptr ? prefix : prefix + "\n"), std::string::npos);  // an empty group has its own line
    // Searches without the number, so for a malformed name an ID with any value at all fails the
    // test.
    const size_t at = cfg.find(prefix + "ID : UDINT = ");
    if (c.id == nullptr) {
      EXPECT_EQ(at, std::string::npos);
    } else {
      EXPECT_NE(cfg.find(prefix + "ID : UDINT = " + c.id + "\n"), std::string::npos) << cfg;
    }
  }
}

TEST_F(ConfigManager, LegacyUserGroupsAndValueConversions) {
  // Legacy rights count from 1 and the stored ones from 0: right1 becomes rights/[0] and right12
  // becomes rights/[11], while right0 has no place and is dropped, as ftp is. The BOOL text "y" is
  // stored as 1 and "on" as 0; Gain keeps its text 2.50. Group#3 is renamed to DefGroup#3.
  writeFile("users.xml",
            "<Configuration><Element ID=\"Line1\"><Group ID=\"Groups\"><Group ID=\"Group#3\">"
            "<Property ID=\"right1\" DataType=\"BOOL\" Value=\"y\"/>"
            "<Property ID=\"right12\" DataType=\"BOOL\" Value=\"on\"/>"
            "<Property ID=\"right0\" DataType=\"BOOL\" Value=\"1\"/>"
            "<Property ID=\"ftp\" DataType=\"BOOL\" Value=\"1\"/>"
            "<Property ID=\"mapfp\" DataType=\"BOOL\" Value=\"1\"/>"
            "<Property ID=\"Gain\" DataType=\"REAL\" Value=\"2.50\"/>"
            "<Property ID=\"Offset\" DataType=\"INT\" Value=\"-4\"/>"
            "</Group></Group></Element></Configuration>");
  ASSERT_EQ(command(false, "users.xml"), 0);
  const std::string c = config();
  EXPECT_NE(c.find("[Line1/Groups]\nDefGroup#3/rights/[0] : BOOL = 1\n"
                   "DefGroup#3/rights/[11] : BOOL = 0\nDefGroup#3/Gain : REAL = 2.50\n"
                   "DefGroup#3/Offset : INT = -4\n"),
            std::string::npos)
      << c;
  EXPECT_EQ(c.find("ftp"), std::string::npos);
  EXPECT_EQ(c.find("right0"), std::string::npos);
}

TEST_F(ConfigManager, ElementsAreTakenByComponentAndScope) {
  struct Case {
    const char* what;
    const char* element;
    bool connected;
    KsComConfigScopeEnum scope;
    int32_t status;
  };
  // The order matters, because imported sections stay stored from case to case: for Axis1 and for
  // Other the refused case comes before the accepted one, otherwise the refused case would find
  // the section already there. The status column only says whether the element is expected to be
  // written.
  const Case cases[] = {
      {"own element", "Line1", true, ksCOM_CONFIG_SCOPE_COMPONENT, 0},
      {"child, component scope", "Axis1", true, ksCOM_CONFIG_SCOPE_COMPONENT, ksCOM_ERR_NO_CONFIG_IMPORT},
      {"child, branch scope", "Axis1", true, ksCOM_CONFIG_SCOPE_BRANCH, 0},
      {"not below, branch scope", "Other", true, ksCOM_CONFIG_SCOPE_BRANCH, ksCOM_ERR_NO_CONFIG_IMPORT},
      {"no component: every element", "Other", false, ksCOM_CONFIG_SCOPE_COMPONENT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leaves the records of this case alone in the log, so that exactly one refusal, or none, can
    // be expected below.
    zr_diag_clear();
    writeFile("e.xml", std::string("<Configuration><Version ID=\"1\"/><Element ID=\"") + c.element +
                           "\"><Group ID=\"Imported\"><Property ID=\"V\" DataType=\"DINT\" Value=\"5\"/>"
                           "</Group></Element></Configuration>");
    b_.KsLink = c.connected ? &lineLink_ : nullptr;
    const int32_t st = command(false, "e.xml", c.scope);
    // ksCOM_ERR_NO_CONFIG_IMPORT is no error for the block: the import ends with 0.
    EXPECT_EQ(st, 0);
    EXPECT_FALSE(b_.Error);
    const bool written = config().find(std::string("[") + c.element + "/Imported]") != std::string::npos;
    EXPECT_EQ(written, c.status == 0);
    EXPECT_EQ(diagRecords(kElementRefused).size(), c.status == 0 ? 0u : 1u);
  }
}

TEST_F(ConfigManager, FaultyElementLeavesTheStoredSectionAsItWas) {
  const char* faulty[] = {
      // a property without "Value"
      "<Property ID=\"Speed\" DataType=\"REAL\"/>",
      // an unknown data type
      "<Property ID=\"Speed\" DataType=\"FLOAT\" Value=\"2\"/>",
  };
  const std::string before = config();
  for (const char* p : faulty) {
    SCOPED_TRACE(p);
    // The valid Name stands before the faulty property. An import that stored properties as it
    // read them would already have changed Name, so an unchanged configuration shows that the
    // section is taken whole or not at all.
    writeFile("bad.xml", std::string("<Configuration><Version ID=\"1\"/><Element ID=\"Line1\"><Group ID=\"Settings\">"
                                     "<Property ID=\"Name\" DataType=\"STRING\" Value=\"new\"/>") +
                             p + "</Group></Element></Configuration>");
    EXPECT_EQ(command(false, "bad.xml"), ksCOM_ERR_CONFIG_IMPORT_ERR);
    EXPECT_TRUE(b_.Error);
    EXPECT_EQ(config(), before);
  }
  // Earlier elements of the file stay written.
  writeFile("bad.xml",
            "<Configuration><Version ID=\"1\"/><Element ID=\"Line1\"><Group ID=\"Fresh\">"
            "<Property ID=\"A\" DataType=\"INT\" Value=\"1\"/></Group></Element>"
            "<Element ID=\"Line1\"><Group ID=\"Settings\"><Property ID=\"Speed\"/></Group></Element>"
            "</Configuration>");
  EXPECT_EQ(command(false, "bad.xml"), ksCOM_ERR_CONFIG_IMPORT_ERR);
  const std::string after = config();
  EXPECT_NE(after.find("[Line1/Fresh]\nA : INT = 1\n"), std::string::npos);
  EXPECT_NE(after.find("Speed : REAL = 1.5"), std::string::npos);
}

TEST_F(ConfigManager, NestingBeyondTheLimitIsRefusedAndStoresNothing) {
  // A section holding `depth` nested groups, imported twice so that the second import
  // replaces what the first stored; 20,000 and 200,000 overflowed the stack once.
  struct Case {
    // Counts the groups below the section S, which itself does not count: 256 levels are accepted
    // and 257 are refused.
    size_t depth;
    int32_t status;
  } cases[] = {{256, 0}, {257, ksCOM_ERR_CONFIG_IMPORT_ERR}, {20000, ksCOM_ERR_CONFIG_IMPORT_ERR}, {200000, ksCOM_ERR_CONFIG_IMPORT_ERR}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    std::string file = "<Configuration><Element ID=\"Line1\"><Group ID=\"S\">";
    // Each level adds 22 characters, 14 to open and 8 to close, so 30 per level is enough. At a
    // depth of 200000 this avoids repeated growth of a text of about 4.4 million characters.
    file.reserve(c.depth * 30 + 200);
    for (size_t i = 0; i < c.depth; ++i) file += "<Group ID=\"g\">";
    file += "<Property ID=\"p\" DataType=\"INT\" Value=\"1\"/>";
    for (size_t i = 0; i < c.depth; ++i) file += "</Group>";
    file += "</Group></Element></Configuration>";
    writeFile("deep.xml", file);
    // Taken for each case, since the accepted depth of 256 leaves its section stored for the cases
    // after it.
    const std::string before = config();
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(command(false, "deep.xml"), c.status);
      if (c.status != 0) {
        EXPECT_EQ(config(), before) << "nothing of the element is stored";
      }
    }
    if (c.status == 0) {
      // The expected line spells out the whole path: "g/" once per level, then the property.
      std::string line = "[Line1/S]\n";
      for (size_t i = 0; i < c.depth; ++i) line += "g/";
      EXPECT_NE(config().find(line + "p : INT = 1\n"), std::string::npos);
    } else {
      // One record for each of the two rounds, which is why the log is cleared at the end of each
      // case.
      EXPECT_EQ(diagRecords(ksCOM_ERR_CONFIG_IMPORT_ERR).size(), 2u);
    }
    zr_diag_clear();
  }
}

TEST_F(ConfigManager, UnknownNodesArePassedOverAndTheRestIsWritten) {
  writeFile("odd.xml",
            "<Configuration><Version ID=\"1\"/><Element ID=\"Line1\"><Note/><Group ID=\"S\"><Comment>x</Comment>"
            "<Property ID=\"A\" DataType=\"INT\" Value=\"1\"/><Group ID=\"G\"><Property ID=\"B\" DataType=\"INT\" "
            "Value=\"2\"/></Group></Group></Element></Configuration>");
  EXPECT_EQ(command(false, "odd.xml"), 0);
  EXPECT_NE(config().find("[Line1/S]\nA : INT = 1\nG/B : INT = 2\n"), std::string::npos) << config();
  // Two nodes are unknown, Note under the element and Comment in the group, yet just one record
  // with this code is expected.
  EXPECT_EQ(diagRecords(static_cast<int32_t>(0xC0900638u)).size(), 1u);
}

TEST_F(ConfigManager, PatternImportReadsEveryMatchingFileOfTheDevice) {
  writeFile("a.xml", "<Configuration><Version ID=\"1\"/><Element ID=\"Line1\"><Group ID=\"FromA\"/></Element></Configuration>");
  writeFile("b.xml", "<Configuration><Version ID=\"1\"/><Element ID=\"Other\"><Group ID=\"FromB\"/></Element></Configuration>");
  writeFile("c.txt", "<Configuration><Version ID=\"1\"/><Element ID=\"Line1\"><Group ID=\"FromC\"/></Element></Configuration>");
  // A file whose name really contains a question mark. It matches "*.xml" but cannot be parsed, so
  // the pattern import has both a file that works and one that fails.
  writeFile("a?.xml", "not xml");
  EXPECT_EQ(command(false, "?.xml"), ksCOM_ERR_FILE_SYSTEM);  // no star: one file of that name, which is absent
  EXPECT_EQ(command(false, "*.xml"), ksCOM_ERR_FILE_SYSTEM);  // "a?.xml" cannot be loaded: the last failure
  // The failure of one file decides the status but does not undo a.xml, whose section must be
  // stored.
  const std::string c = config();
  EXPECT_NE(c.find("[Line1/FromA]"), std::string::npos);
  EXPECT_EQ(c.find("FromB"), std::string::npos);  // another component's element
  EXPECT_EQ(c.find("FromC"), std::string::npos);
}

TEST_F(ConfigManager, CommandRefusalsShowTheirStatusWithoutAJob) {
  struct Case {
    const char* what;
    bool file, device, stale;
    int32_t status;
  };
  const Case cases[] = {
      {"file name not connected", false, true, false, ksCOM_ERR_INVALID_FILE_NAME},
      {"device name not connected", true, false, false, ksCOM_ERR_INVALID_FILE_DEV},
      {"link to a registry that is gone", true, true, true, ksCOM_ERR_ACTIVATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KsComIdentType stale{};
    // Declared inside the loop body, so the block may point at it during this case only.
    if (c.stale) {
      kest::IRegistry* gone = makeRegistry("Gone");
      // The link is taken while the registry still exists; unregistering and removing the registry
      // then leaves the link pointing at something that is gone.
      stale = linkTo(gone);
      ASSERT_EQ(GetServiceRegistry()->unregisterService(Tavik::Pointer<kest::IService>(gone)), 0);
      ASSERT_EQ(gone->remove(), 0);
      b_.KsLink = &stale;
    }
    b_.FileName = c.file ? file_ : nullptr;
    b_.DeviceName = c.device ? device_ : nullptr;
    for (bool exportCmd : {true, false}) {
      b_.Enable = 1;
      cycle();
      (exportCmd ? b_.Export : b_.Import) = 1;
      cycle();
      // The refusal happens within the block's own call, so nothing may be waiting for the
      // background.
      EXPECT_EQ(zr_com_pending_jobs(), 0u);
      EXPECT_TRUE(b_.Error);
      EXPECT_FALSE(b_.CommandBusy);
      EXPECT_EQ(b_.StatusID, c.status);
      EXPECT_EQ(static_cast<int32_t>(b_.Info.Diag.StatusID.ID), c.status);
      EXPECT_EQ(b_.Info.Diag.StatusID.Severity, ksCOM_SEV_ERROR);
      EXPECT_EQ(b_.Info.Diag.StatusID.Facility, ksCOM_FAC_KEST_CORE);
      // The code is the low 16 bits of the status; a status 0xC090060A, for example, would show
      // the code 0x060A, which is 1546.
      EXPECT_EQ(b_.Info.Diag.StatusID.Code, static_cast<UINT>(c.status & 0xFFFF));
      b_.Export = b_.Import = 0;
      // The error has to be cleared between the two commands, or the import would start with the
      // error of the export still shown and prove nothing.
      b_.ErrorReset = 1;
      cycle();
      EXPECT_FALSE(b_.Error);
      EXPECT_EQ(b_.Info.Diag.StatusID.Code, 0u);
      b_.ErrorReset = 0;
    }
    // Must happen before `stale` goes out of scope, since later calls, including the one in
    // TearDown, would otherwise hand the block a dangling pointer.
    b_.KsLink = &lineLink_;
  }
  EXPECT_FALSE(std::ifstream(path("cfg.xml")).good());
}

TEST_F(ConfigManager, ExportThatCannotBeSavedReportsTheFileSystem) {
  // Changes the block's device through the buffer DeviceName points at; the new name reappears as
  // the last argument of the logged record.
  std::strncpy(device_, "NODEV", sizeof device_);
  EXPECT_EQ(command(true, "cfg.xml"), ksCOM_ERR_FILE_SYSTEM);
  EXPECT_TRUE(b_.Error);
  auto logged = diagRecords(ksCOM_ERR_FILE_SYSTEM);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_STREQ(logged[0].source, "kest.Com.Config.Export");
  ASSERT_EQ(logged[0].arg_count, 3u);
  EXPECT_STREQ(logged[0].args[1].text, "cfg.xml");
  EXPECT_STREQ(logged[0].args[2].text, "NODEV");
}

TEST_F(ConfigManager, EdgesDoneAndErrorReset) {
  b_.Enable = 1;
  cycle();
  EXPECT_TRUE(b_.Active);
  b_.Export = b_.Import = 1;  // both rise: an export
  cycle();
  EXPECT_TRUE(b_.CommandBusy);
  b_.Import = 0;
  cycle();
  b_.Import = 1;  // rises while the job runs: ignored, not remembered
  cycle();
  zr_com_pump_all(10);
  cycle();
  EXPECT_TRUE(b_.CommandDone);
  EXPECT_TRUE(std::ifstream(path("cfg.xml")).good());
  // Both inputs are still TRUE here. A held level starts no second job, and the Import edge that
  // came while the job ran is not made up for.
  cycle();
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
  b_.Export = 0;
  cycle();
  EXPECT_TRUE(b_.CommandDone);  // Import still TRUE
  b_.Import = 0;
  cycle();
  EXPECT_FALSE(b_.CommandDone);
}

TEST_F(ConfigManager, EnableFallingDuringACommandLeavesTheJobToFinish) {
  postExport();
  ASSERT_TRUE(b_.CommandBusy);
  b_.Enable = 0;
  cycle();
  EXPECT_FALSE(b_.Active);
  // The block gives up its pointer, but the posted job is still queued and must stay alive until
  // the service has run it; from here on the job frees itself.
  EXPECT_EQ(b_.Job, nullptr);
  EXPECT_EQ(zr_com_pending_jobs(), 1u);
  zr_com_pump_all(10);  // the job runs and then goes by itself (checked by the sanitizers)
  EXPECT_TRUE(std::ifstream(path("cfg.xml")).good());
  EXPECT_EQ(zr_xml_live_documents(), 0u);
}

// A job that the communication service drops unrun ends the command with the abort
// status instead of leaving CommandBusy set; the next command runs.
TEST_F(ConfigManager, DroppedJobEndsTheCommandWithTheAbortStatus) {
  postExport();
  ASSERT_TRUE(b_.CommandBusy);
  // Makes the service drop the queued job instead of running it when it is pumped next.
  zr_fault_arm("com.abort", 1);
  zr_com_pump_all(10);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
  cycle();
  EXPECT_FALSE(b_.CommandBusy);
  EXPECT_TRUE(b_.CommandDone);
  EXPECT_TRUE(b_.Error);
  EXPECT_EQ(b_.StatusID, kest::Code::ASYNC_ABORTED);
  int32_t shownId = 0;  // not one of the enumeration's values: read as the word it is
  std::memcpy(&shownId, &b_.Info.Diag.StatusID.ID, sizeof shownId);
  EXPECT_EQ(shownId, kest::Code::ASYNC_ABORTED);
  EXPECT_FALSE(std::ifstream(path("cfg.xml")).good());
  // Export has to be seen FALSE once before a new edge can start the next command.
  b_.Export = 0;
  cycle();
  b_.Export = 1;
  cycle();
  EXPECT_TRUE(b_.CommandBusy);
  zr_com_pump_all(10);
  cycle();
  EXPECT_TRUE(b_.CommandDone);
  EXPECT_FALSE(b_.Error);
  EXPECT_EQ(b_.StatusID, 0);
  EXPECT_TRUE(std::ifstream(path("cfg.xml")).good());
}

// A job let go while posted is freed also when the service drops it instead of running it.
TEST_F(ConfigManager, AbandonedJobThatIsDroppedIsFreed) {
  // Allocations less frees on the library's heap. It is compared only with its own earlier value,
  // so whatever the set-up holds does not matter.
  auto outstanding = [] {
    const zr_heap_stats s = zr_heap_get_stats();
    return static_cast<int64_t>(s.allocs) - static_cast<int64_t>(s.frees);
  };
  const int64_t before = outstanding();
  postExport();
  ASSERT_TRUE(b_.CommandBusy);
  EXPECT_EQ(outstanding(), before + 1);  // the job, on the library's heap
  b_.Enable = 0;
  cycle();
  EXPECT_EQ(b_.Job, nullptr);
  EXPECT_EQ(outstanding(), before + 1);  // still posted: kept for the service
  zr_fault_arm("com.abort", 1);
  zr_com_pump_all(10);
  EXPECT_EQ(zr_com_pending_jobs(), 0u);
  EXPECT_EQ(outstanding(), before);
}

}  // namespace
}  // namespace kscomtest

namespace kscomtest {
namespace {

// The background context on a host thread: a block that lets go of its job at every
// moment of a run never frees it under the running job (checked by the sanitizers).
TEST_F(ConfigManager, JobsLetGoWhileTheBackgroundRunsThemOnItsThread) {
  zr_com_set_threaded(1);
  // The rounds do not wait for each other, so Enable can fall while a job is still queued, is
  // running or has just ended, depending on how the two threads happen to run.
  for (int i = 0; i < 50; ++i) {
    b_.Enable = 1;
    cycle();
    b_.Export = 1;
    cycle();
    EXPECT_TRUE(b_.CommandBusy);
    b_.Export = 0;
    b_.Enable = 0;
    cycle();
  }
  // The background must be idle before the switch back to pumped mode and before the documents are
  // counted, since a running job may still hold one.
  ASSERT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(0);
  EXPECT_EQ(zr_xml_live_documents(), 0u);
}

// Every fault check an import passes, failed in turn: the command ends with an error
// and the stored configuration is what it was, or (a fault it rides out) the import is
// complete; nothing is half-written, no document or file stays, and a retry imports.
TEST_F(ConfigManager, ImportSweptOverEveryFaultCheck) {
  writeFile("sweep.xml",
            "<Configuration><Version ID=\"1\"/><Element ID=\"Line1\"><Group ID=\"Settings\">"
            "<Property ID=\"Speed\" DataType=\"REAL\" Value=\"7.5\"/><Group ID=\"Deep\">"
            "<Property ID=\"N\" DataType=\"UDINT\" Value=\"9\"/></Group></Group>"
            "<Group ID=\"Added\"><Property ID=\"A\" DataType=\"INT\" Value=\"-1\"/></Group>"
            "</Element></Configuration>");
  auto cfg = zrtest::findAs<kest::IConfigService>("kest.Com.Config");
  ASSERT_TRUE(cfg);
  std::string before, after;
  // Takes three steps: the first restores the starting state, the second runs the command, the
  // third judges the result. In the result, k is 0 for the plain run without a fault, and retry
  // marks a repeat after a failed run.
  const uint32_t checks = zrtest::sweepFaults(
      [&] {
        // A successful run adds the section Added, which is not part of the fixture; loading the
        // fixture alone does not name it, so the component is deleted first.
        cfg->deleteConfiguration("Line1");
        ASSERT_EQ(zr_config_load_text(kFixture), 0);
        // Recorded once, in the first preparation; each later one must arrive at the same text, or
        // the comparisons after the command would mean nothing.
        if (before.empty()) before = config();
        ASSERT_EQ(config(), before);
      },
      [&] { return command(false, "sweep.xml"); },
      [&](const zrtest::FaultRun& r) {
        SCOPED_TRACE(zrtest::describe(r));
        const std::string now = config();
        if (r.k == 0) {
          // The plain run supplies the reference for a complete import, so it has to come before
          // the runs with faults.
          after = now;
          EXPECT_NE(after.find("Settings]\nSpeed : REAL = 7.5\n"), std::string::npos) << after;
          EXPECT_NE(after.find("Deep/N : UDINT = 9\n"), std::string::npos) << after;
        }
        if (r.status == 0) {
          EXPECT_EQ(now, after);
        } else {
          EXPECT_TRUE(r.k != 0 && !r.retry) << "the plain run and every retry succeed";
          // A failed command may leave the old configuration or the complete new one, but never a
          // mixture of the two.
          EXPECT_TRUE(now == before || now == after) << now;
        }
        EXPECT_EQ(zr_xml_live_documents(), 0u);
        EXPECT_EQ(zr_file_open_handles(), 0u);
        EXPECT_EQ(zr_com_pending_jobs(), 0u);
      });
  // Guards against a sweep that passes only because the import met hardly any fault checks.
  EXPECT_GE(checks, 5u);
}

// The same for an export: the file holds the earlier text or the whole export.
TEST_F(ConfigManager, ExportSweptOverEveryFaultCheck) {
  const std::string earlier = "<Configuration><Earlier/></Configuration>";
  std::string exported;
  const uint32_t checks = zrtest::sweepFaults(
      [&] {
        // Each run starts from the same earlier file, without a temporary or backup file that a
        // previous run may have left.
        writeFile("out.xml", earlier);
        std::remove(path("out.xml.~tmp").c_str());
        std::remove(path("out.xml.~bak").c_str());
      },
      [&] { return command(true, "out.xml"); },
      [&](const zrtest::FaultRun& r) {
        SCOPED_TRACE(zrtest::describe(r));
        const std::string now = readFile("out.xml");
        if (r.k == 0) {
          exported = now;
          EXPECT_NE(exported.find("<Element ID=\"Line1\">"), std::string::npos) << exported;
        }
        if (r.status == 0) EXPECT_EQ(now, exported);
        else {
          EXPECT_TRUE(r.k != 0 && !r.retry) << "the plain run and every retry succeed";
          // Stricter than for the import: after a failed export the file must hold its earlier
          // text, and a complete new export does not pass.
          EXPECT_EQ(now, earlier);
        }
        EXPECT_NE(access(path("out.xml.~tmp").c_str(), F_OK), 0) << "temporary file left";
        EXPECT_EQ(zr_xml_live_documents(), 0u);
        EXPECT_EQ(zr_file_open_handles(), 0u);
        EXPECT_EQ(zr_com_pending_jobs(), 0u);
      });
  EXPECT_GE(checks, 5u);
}

}  // namespace
}  // namespace kscomtest
