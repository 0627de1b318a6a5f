// The CSV export: file contents (header, records oldest first, line ends, the kind
// texts, formatted messages), the quoting of texts that hold a separator, a quote or a
// line end, the leading "'" of a text that would start a formula, file naming (numbering, overwrite, a "." in a directory part, every number
// taken), an empty history and time stamp pattern, the failures and their log events,
// and an export on a second thread while changes are recorded.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "diag_records.hpp"
#include "history/HistoryExport.hpp"
#include "history/HistoryService.hpp"
#include "history/HistoryStatus.hpp"
#include "history_fixture.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "com_access.hpp"
#include "session/KeyValueContainer.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"

namespace {

using namespace historytest;
namespace HS = kest::KsAlarm::HistoryStatus;

const char* const kHeader =
    "Time, Instance, Name, Code, Severity, AdditionalInformation1, AdditionalInformation2, Change, Message";
constexpr int64_t kMarch5 = 1709634030000;  // 2024-03-05 10:20:30.000

// Exports go to a real temporary directory that stands for the device "USER", with a fixed clock
// and a registry named "Line1", so file names, rows and log events can be compared as exact texts.
class HistoryExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, and dir_ is
    // copied from it only afterwards.
    char pattern[] = "/tmp/vigil_export_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(zr_file_device_set("USER", dir_.c_str()), 0u);
    zr_clock_set_us(0);
    // The clock takes seconds while kMarch5 is in milliseconds. File name patterns and default
    // record times thus both give 10:20:30.
    zr_clock_set_epoch(static_cast<uint32_t>(kMarch5 / 1000));
    auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
    factory->create(registry_, "Line1", 1);
    HistoryConfiguration config;
    config.memorySize = 100000;  // room for every change of the threaded test
    ASSERT_EQ(history_.initialize("Line1", config), 0);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // Runs a new job to its end on the calling thread and returns its status. The device is always
  // "USER"; a test that needs another one builds the job itself.
  int32_t exportWith(const char* namePattern, const char* timePattern = "%H:%M:%S", bool overwrite = false) {
    HistoryWriteProcess job(*registry_, history_, texts_, "USER", namePattern, timePattern, overwrite);
    return job.execute();
  }
  // Opened as binary so that "\r\n" arrives unchanged. A file that can't be opened gives
  // "<missing>", which keeps it apart from an empty one.
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void touch(const std::string& name, const std::string& content = "old") const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
  }
  // Works on its own copy and replaces only a time of 0, so a test can still give a record its own
  // time.
  void store(SerializedChange c) {
    if (c.time == 0) c.time = kMarch5;
    history_.store(c);
  }

  std::string dir_;
  Tavik::Pointer<kest::IRegistry> registry_;
  HistoryService history_;
  kest::TextSystem texts_;
};

// Each record is written with its "\r\n" in front, not behind. An empty history therefore gives
// the bare header, and the last row ends without a line end.
TEST_F(HistoryExportTest, RecordsOldestFirstWithoutALineEndAfterTheLast) {
  ASSERT_EQ(exportWith("Empty.csv"), 0);
  EXPECT_EQ(read("Empty.csv"), kHeader);

  SerializedChange a = change("Temp", 2, kMarch5 + 250);
  // This first record fills nearly every column. The placeholder in its message is replaced from
  // the attached values, giving "T=-4"; the later records have empty texts and end in the
  // separator's space.
  a.instanceId = 7;
  a.code = 12;
  a.severity = 3;
  a.additionalInformation1 = "i1";
  a.message = "T={&Value}";
  a.values = Ref<KeyValueContainer>(new KeyValueContainerBuffer());
  a.values->attachInt32("Value", -4);
  store(a);
  // Stored after the kind 2 record, these must come out in the same order. Kinds 3 to 6 have texts
  // of their own, while 0 and 9 both print "Unknown".
  const uint32_t kinds[] = {3, 4, 5, 6, 0, 9};
  for (uint32_t k : kinds) store(change("Temp", k));
  ASSERT_EQ(exportWith("Alarms_%Y_%m_%d_%H_%M_%S.csv"), 0);
  EXPECT_EQ(read("Alarms_2024_03_05_10_20_30.csv"),
            std::string(kHeader) +
                "\r\n10:20:30, 7, Temp, 12, 3, i1, , Inactive -> Active, T=-4"
                "\r\n10:20:30, 0, Temp, 0, 0, , , Active -> Inactive, "
                "\r\n10:20:30, 0, Temp, 0, 0, , , Unacknowledged -> Acknowledged, "
                "\r\n10:20:30, 0, Temp, 0, 0, , , Acknowledged -> Unacknowledged, "
                "\r\n10:20:30, 0, Temp, 0, 0, , , Reactivate, "
                "\r\n10:20:30, 0, Temp, 0, 0, , , Unknown, "
                "\r\n10:20:30, 0, Temp, 0, 0, , , Unknown, ");

  // An empty time stamp pattern prints the default one.
  ASSERT_EQ(exportWith("Default.csv", ""), 0);
  // The 250 ms added to the first record show up only here, because the pattern used before stops
  // at seconds.
  EXPECT_NE(read("Default.csv").find("\r\n2024-03-05 10:20:30:250, 7, Temp"), std::string::npos);
}

// A field is quoted by what it finally prints. The message has no comma until "1,5" replaces its
// placeholder, and the time gets one from its pattern "%H:%M, %S". Quotes inside a quoted field
// are doubled.
TEST_F(HistoryExportTest, TextsWithSeparatorsQuotesOrLineEndsAreQuoted) {
  SerializedChange c = change("Tank, left", 2);
  c.additionalInformation1 = "say \"hi\"";
  c.additionalInformation2 = "two\r\nlines";
  c.message = "level {&Level}";
  c.values = Ref<KeyValueContainer>(new KeyValueContainerBuffer());
  c.values->attachString("Level", "1,5");
  store(c);
  ASSERT_EQ(exportWith("Q.csv", "%H:%M, %S"), 0);
  EXPECT_EQ(read("Q.csv"), std::string(kHeader) +
                               "\r\n\"10:20, 30\", 0, \"Tank, left\", 0, 0, \"say \"\"hi\"\"\", \"two\r\nlines\", "
                               "Inactive -> Active, \"level 1,5\"");
}

// A text that a spreadsheet would take for a formula is led by a "'", inside the quotes
// when it is quoted; a minus inside a text or a negative number is left alone.
TEST_F(HistoryExportTest, TextsThatWouldStartAFormulaAreLedByAQuote) {
  SerializedChange c = change("=HYPERLINK(1)", 2);
  c.additionalInformation1 = "+1";
  c.additionalInformation2 = "@SUM(A1, A2)";
  // The check has to look at the formatted text: "-" followed by the value -3 gives "--3", which
  // is then led by the quote. "@SUM(A1, A2)" above needs both treatments, as it also holds a
  // comma.
  c.message = "-{&Level}";
  c.values = Ref<KeyValueContainer>(new KeyValueContainerBuffer());
  c.values->attachInt32("Level", -3);
  store(c);
  SerializedChange plain = change("a-b", 3);
  plain.message = "x=1";
  store(plain);
  ASSERT_EQ(exportWith("F.csv"), 0);
  EXPECT_EQ(read("F.csv"), std::string(kHeader) +
                               "\r\n10:20:30, 0, '=HYPERLINK(1), 0, 0, '+1, \"'@SUM(A1, A2)\", Inactive -> Active, '--3"
                               "\r\n10:20:30, 0, a-b, 0, 0, , , Active -> Inactive, x=1");
}

// Without overwrite the export takes the first free name, counting up from _1, and files already
// there keep their content. The history stays empty, so a written file is exactly the header.
TEST_F(HistoryExportTest, FileNaming) {
  struct Case {
    const char* what;
    std::vector<std::string> present;
    const char* pattern;
    bool overwrite;
    std::string written;
  } cases[] = {
      {"first free name", {}, "Alarms.csv", false, "Alarms.csv"},
      {"numbered", {"Alarms.csv"}, "Alarms.csv", false, "Alarms_1.csv"},
      {"next number", {"Alarms.csv", "Alarms_1.csv"}, "Alarms.csv", false, "Alarms_2.csv"},
      {"no extension", {"Log"}, "Log", false, "Log_1"},
      {"dot in a directory only", {"d.x/Log"}, "d.x/Log", false, "d_1.x/Log"},
      {"overwrite", {"Alarms.csv"}, "Alarms.csv", true, "Alarms.csv"},
  };
  // Both directories are made up front, because the case with a dot in its directory starts from a
  // file in one and reads its result from the other.
  ASSERT_EQ(std::system(("mkdir -p '" + dir_ + "/d.x' '" + dir_ + "/d_1.x'").c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files of the case before would shift the numbering of the next. The wildcards stand outside
    // the quotes so that the shell expands them, and -f accepts patterns that match nothing.
    ASSERT_EQ(std::system(("rm -f '" + dir_ + "'/*.csv '" + dir_ + "'/Log* '" + dir_ + "'/d*/Log*").c_str()), 0);
    for (const auto& p : c.present) touch(p);
    ASSERT_EQ(exportWith(c.pattern, "", c.overwrite), 0);
    EXPECT_EQ(read(c.written), kHeader);
    // The overwrite case writes to a file that was present, so that name is left out of the check
    // for old content.
    for (const auto& p : c.present)
      if (p != c.written) {
        EXPECT_EQ(read(p), "old");
      }
  }
}

TEST_F(HistoryExportTest, FailuresAreLoggedWithTheFileAndDevice) {
  touch("Full.csv");
  // With the plain name this makes 1000 files, so no number up to 999 is free and the export has
  // to give up.
  for (int n = 1; n <= 999; ++n) touch("Full_" + std::to_string(n) + ".csv");
  zr_diag_clear();
  EXPECT_EQ(exportWith("Full.csv"), HS::WRITE_EXPORT_FILE);
  auto events = zrtest::diagRecords(HS::EV_EXPORT_OPEN_FAILED);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_STREQ(events[0].registry, "Line1");
  // The count is checked with ASSERT, as the next lines index the arguments. They name the file by
  // its unnumbered pattern and then the device.
  ASSERT_GE(events[0].arg_count, 3u);
  EXPECT_STREQ(events[0].args[1].text, "Full.csv");
  EXPECT_STREQ(events[0].args[2].text, "USER");
  EXPECT_EQ(read("Full_1.csv"), "old");
  // A failed export must not leave a file handle open.
  EXPECT_EQ(zr_file_open_handles(), 0u);

  zr_diag_clear();
  HistoryWriteProcess job(*registry_, history_, texts_, "NODEVICE", "A.csv", nullptr, false);
  EXPECT_EQ(job.execute(), HS::WRITE_EXPORT_FILE);
  ASSERT_EQ(zrtest::diagRecords(HS::EV_EXPORT_OPEN_FAILED).size(), 1u);
  EXPECT_STREQ(zrtest::diagRecords(HS::EV_EXPORT_OPEN_FAILED)[0].args[2].text, "NODEVICE");
}

// The 20 "before" entries are stored ahead of both threads, so they must all be in the file. How
// many "during" entries get in depends on timing.
TEST_F(HistoryExportTest, AnExportOnAnotherThreadHoldsTheEntriesStoredWhenItStarted) {
  for (int i = 0; i < 20; ++i) store(change("before", 2));
  std::atomic<bool> go{false};
  std::thread task([&] {
    while (!go.load()) {
    }
    for (int i = 0; i < 200; ++i) store(change("during", 3));
  });
  go = true;
  int32_t result = -1;
  std::thread background([&] { result = exportWith("T.csv"); });
  // The result is written by the export's thread and may be read only after this join. The
  // recorder is joined as well before the ids are counted.
  background.join();
  task.join();
  ASSERT_EQ(result, 0);
  const std::string file = read("T.csv");
  // Whole lines only, every "before" line, and then a run of the first "during" ones.
  size_t lines = 0, before = 0;
  // Only records start with "\r\n", so each one found is a row, and stepping on by 2 skips the
  // pair just counted. The 24 characters compared are the whole start of a "before" row, up to the
  // severity.
  for (size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 2)) {
    ++lines;
    if (file.compare(at + 2, 24, "10:20:30, 0, before, 0, ") == 0) ++before;
  }
  EXPECT_EQ(before, 20u);
  // An upper bound is all that can be asked here: the file may hold anything from the 20 early
  // rows to all 220.
  EXPECT_LE(lines, 220u);
  // Newest minus oldest plus 1 gives the entries held, as ids are consecutive. It comes to 20 +
  // 200 only because the area is large enough that nothing is dropped.
  EXPECT_EQ(history_.newestId() - history_.oldestEntryId() + 1, 220u);
  store(change("after", 2));  // recording goes on
  EXPECT_EQ(history_.newestId() - history_.oldestEntryId() + 1, 221u);
}

}  // namespace
