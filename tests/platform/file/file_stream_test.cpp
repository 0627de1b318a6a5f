// The stream files on the file devices: "<device>:<name>" confined to the device's
// folder as the file library confines names, the modes taken, stale handles refused,
// and a reset closing what is left open.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/symbols.h"

namespace fs = std::filesystem;

namespace {

// The tests work in a temporary directory with two sibling folders: C, registered as device "C",
// and outside, which no device names, so a name that escapes becomes visible there. Streams are
// opened and closed through _fopen and _fclose, while results are checked on the host's file
// system and by the count of open streams.
class FileStream : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    // mkdtemp overwrites the X characters in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/zr_stream_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    fs::create_directories(base_ + "/C");
    fs::create_directories(base_ + "/outside");
    ASSERT_EQ(zr_file_device_set("C", (base_ + "/C").c_str()), 0u);
  }
  void TearDown() override {
    // The reset goes first so that streams a test left open are closed before their folder is
    // deleted.
    zr_platform_reset();
    fs::remove_all(base_);
  }
  // Reads by host path, past the device mapping; a file that is missing gives an empty string.
  std::string read(const std::string& rel) {
    std::ifstream in(base_ + "/" + rel);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string base_;
};

TEST_F(FileStream, WritesIntoTheDevicesFolder) {
  // Each round writes its own spelling as the content, so the file of the round before cannot
  // satisfy the comparison.
  for (const char* name : {"C:\\tree.txt", "C:tree.txt", "C:/tree.txt"}) {
    void* f = _fopen(name, "w");
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(zr_file_open_streams(), 1u);
    EXPECT_EQ(std::fputs(name, static_cast<std::FILE*>(f)) >= 0, true);
    EXPECT_EQ(_fclose(f), 0);
    EXPECT_EQ(read("C/tree.txt"), name);
  }
  fs::create_directories(base_ + "/C/sub");
  void* f = _fopen("C:\\sub\\a.txt", "a+");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(_fclose(f), 0);
  EXPECT_TRUE(fs::exists(base_ + "/C/sub/a.txt"));
  EXPECT_EQ(zr_file_open_streams(), 0u);
  // Looked up by name, as a library finds it.
  UDINT adr = 0;
  EXPECT_EQ(sysSymFindByName("_fopen", &adr, nullptr), 0u);
  EXPECT_EQ(adr, static_cast<UDINT>(reinterpret_cast<uintptr_t>(&_fopen)));
}

TEST_F(FileStream, RefusedNamesAndModes) {
  // The name "C:\link\x" contains no "..", so its text alone does not show that it leaves the
  // folder.
  fs::create_directory_symlink(base_ + "/outside", base_ + "/C/link");
  struct Row { const char* name; const char* mode; };
  for (const Row& r : std::vector<Row>{{"tree.txt", "w"},            // no device
                                       {":tree.txt", "w"},           // empty device
                                       {"D:\\tree.txt", "w"},        // unknown device
                                       {"C:\\..\\outside\\x", "w"},  // leaves the folder
                                       {"C:\\\\x", "w"},             // absolute below the device
                                       {"C:\\link\\x", "w"},         // through a link
                                       {"C:\\x:y", "w"},             // a second device prefix
                                       {"C:\\", "w"},                // no file
                                       {"C:\\missing.txt", "r"},     // nothing to read
                                       {"C:\\t.txt", ""},
                                       {"C:\\t.txt", "x"},
                                       {"C:\\t.txt", "wbb"},
                                       {"C:\\t.txt", "w+x"},
                                       {nullptr, "w"},
                                       {"C:\\t.txt", nullptr}}) {
    EXPECT_EQ(_fopen(r.name, r.mode), nullptr) << (r.name ? r.name : "null") << " " << (r.mode ? r.mode : "null");
  }
  // Both the ".." row and the link row would have created this one file.
  EXPECT_FALSE(fs::exists(base_ + "/outside/x"));
  EXPECT_EQ(zr_file_open_streams(), 0u);
  // The order matters: "w" comes first and creates t.txt, which "r" and "rb" then need.
  for (const char* mode : {"w", "wb", "w+", "wb+", "w+b", "r", "rb", "a"}) {
    void* f = _fopen("C:\\t.txt", mode);
    ASSERT_NE(f, nullptr) << mode;
    EXPECT_EQ(_fclose(f), 0) << mode;
  }
}

TEST_F(FileStream, StaleHandlesAndReset) {
  void* f = _fopen("C:\\t.txt", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(_fclose(f), 0);
  EXPECT_EQ(_fclose(f), -1) << "closed twice";
  int other = 0;
  EXPECT_EQ(_fclose(&other), -1);
  EXPECT_EQ(_fclose(nullptr), -1);
  // The handles are dropped on purpose, so the reset has to find the open streams from its own
  // records.
  ASSERT_NE(_fopen("C:\\t.txt", "w"), nullptr);
  ASSERT_NE(_fopen("C:\\u.txt", "w"), nullptr);
  EXPECT_EQ(zr_file_open_streams(), 2u);
  zr_platform_reset();
  EXPECT_EQ(zr_file_open_streams(), 0u);
}

}  // namespace
