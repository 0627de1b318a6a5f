// kest::File and kest::FileDevice over the platform's file library: buffered appends,
// reads across the device part and the waiting bytes, busy polling, stored failures.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "kest/Memory.hpp"
#include "kest/file/File.hpp"
#include "kest/file/FileDevice.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"

namespace fs = std::filesystem;
using kest::File;
using kest::FileDevice;
using kest::Status;

namespace {

constexpr int32_t platformError(UINT e) { return kest::statusWord(0xC0000000u + e); }

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    char tmpl[] = "/tmp/kest_file_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ASSERT_EQ(zr_file_device_set("USER", root_.c_str()), 0u);
  }
  void TearDown() override {
    zr_platform_reset();
    fs::remove_all(root_);
  }
  std::string onDevice(const char* name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string bytes(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i % 23);
    return s;
  }
  std::string root_;
};

}  // namespace

TEST_F(FileTest, ThreeWritesOf400IntoA1024Buffer) {
  File f(1024, "log.csv", "USER");
  ASSERT_EQ(f.status(), 0);
  const std::string a = bytes(400, 'a'), b = bytes(400, 'b'), c = bytes(400, 'c');
  EXPECT_EQ(f.write(a.data(), 400), 0);
  EXPECT_EQ(f.write(b.data(), 400), 0);
  EXPECT_EQ(onDevice("log.csv").size(), 0u);  // both still waiting
  EXPECT_EQ(f.write(c.data(), 400), 0);       // did not fit: the first 800 went out
  EXPECT_EQ(onDevice("log.csv"), a + b);
  EXPECT_EQ(f.size(), 1200u);
  const char* all = f.content();
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(std::string(all, 1200), a + b + c);
  char* own = f.contentOwn();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(std::string(own, 1200), a + b + c);
  kest_free(own);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(onDevice("log.csv"), a + b + c);
}

TEST_F(FileTest, ChunkedReadsAdvanceAcrossDeviceAndWaitingBytes) {
  File f(64, "r.bin", "USER");
  const std::string onDisk = bytes(100, 'A'), waiting = bytes(50, 'k');
  ASSERT_EQ(f.write(onDisk.data(), 100), 0);  // larger than the buffer: straight to the device
  EXPECT_EQ(onDevice("r.bin"), onDisk);
  ASSERT_EQ(f.write(waiting.data(), 50), 0);
  EXPECT_EQ(f.size(), 150u);
  // Chunks of 30 cross from the device part into the waiting bytes and walk through them.
  std::string got;
  for (int i = 0; i < 5; ++i) {
    char chunk[30];
    ASSERT_EQ(f.read(chunk, 30), 0);
    got.append(chunk, 30);
  }
  EXPECT_EQ(got, onDisk + waiting);
  EXPECT_EQ(f.readOffset(), 150u);
  char tail[10];
  ASSERT_EQ(f.readFromOffset(tail, 120, 10), 0);  // inside the waiting bytes
  EXPECT_EQ(std::string(tail, 10), waiting.substr(20, 10));
  ASSERT_EQ(f.readFromOffset(tail, 95, 10), 0);  // straddling both parts
  EXPECT_EQ(std::string(tail, 10), onDisk.substr(95) + waiting.substr(0, 5));
}

TEST_F(FileTest, ContentGrowsWithTheFileAndEmptyFileHasNone) {
  File f(16, "c.txt", "USER");
  EXPECT_EQ(f.content(), nullptr);
  ASSERT_EQ(f.write("hello", 5), 0);
  ASSERT_NE(f.content(), nullptr);
  EXPECT_EQ(std::string(f.content(), f.size()), "hello");
  const std::string more = bytes(40, 'm');
  ASSERT_EQ(f.write(more.data(), more.size()), 0);
  EXPECT_EQ(std::string(f.content(), f.size()), "hello" + more);
}

TEST_F(FileTest, OpenCreateRemoveAndReopen) {
  File f(32);
  EXPECT_EQ(f.open("missing.txt", "USER", true), platformError(FILE_ERR_FILE_NOT_FOUND));
  EXPECT_FALSE(fs::exists(root_ + "/missing.txt"));
  EXPECT_EQ(f.error(), platformError(FILE_ERR_FILE_NOT_FOUND));
  EXPECT_EQ(f.open("new.txt", "USER", false), 0);  // created
  EXPECT_EQ(f.error(), 0);
  ASSERT_EQ(f.write("abc", 3), 0);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(f.create("new.txt", "USER", false), 0);  // opens the existing file
  EXPECT_EQ(f.size(), 3u);
  ASSERT_EQ(f.writeOffset("X", 1, 1), 0);  // patched in place, length unchanged
  EXPECT_EQ(f.size(), 3u);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(onDevice("new.txt"), "aXc");
  EXPECT_EQ(f.create("new.txt", "USER", true), 0);  // replaced
  EXPECT_EQ(f.size(), 0u);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(onDevice("new.txt"), "");
  EXPECT_EQ(f.remove("new.txt", "USER"), 0);
  EXPECT_FALSE(fs::exists(root_ + "/new.txt"));
  EXPECT_EQ(f.remove("new.txt", "USER"), platformError(FILE_ERR_FILE_NOT_FOUND));
}

// A block written at an offset holds in the file whether it lands in the device's part,
// among the bytes still waiting or past the end, and a later append comes after
// everything: a write past the end makes the file that long (a gap reads as zeros).
TEST_F(FileTest, WriteAtAnOffsetThenAppendKeepsTheBlock) {
  struct Case {
    const char* name;
    unsigned long capacity;
    const char* first;  // the appended start of the file
    unsigned long offset;
    std::string expected;  // after writing "XY" at the offset and appending "defg"
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"inside the device's part", 4, "abcdef", 1, "aXYdefdefg"},
      {"inside the waiting bytes", 16, "abcdef", 2, "abXYefdefg"},
      {"past the waiting bytes", 16, "abc", 5, "abc\0\0XYdefg"s},
      {"past the end, nothing waiting", 4, "abcdef", 8, "abcdef\0\0XYdefg"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File f(c.capacity, "patch.bin", "USER");
    ASSERT_EQ(f.write(c.first, std::strlen(c.first)), 0);
    ASSERT_EQ(f.writeOffset("XY", c.offset, 2), 0);
    ASSERT_EQ(f.write("defg", 4), 0);
    EXPECT_EQ(f.size(), c.expected.size());
    const char* content = f.content();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(std::string(content, f.size()), c.expected);
    EXPECT_EQ(f.close(), 0);
    EXPECT_EQ(onDevice("patch.bin"), c.expected);
    ASSERT_EQ(f.remove("patch.bin", "USER"), 0);
  }
}

TEST_F(FileTest, FailedFlushBeforeAWriteAtAnOffsetWritesNothing) {
  File f(16, "patch.bin", "USER");
  ASSERT_EQ(f.write("abc", 3), 0);
  zr_fault_arm("file.write", 1);
  EXPECT_EQ(f.writeOffset("XY", 5, 2), platformError(FILE_ERR_IO));
  EXPECT_EQ(f.status(), platformError(FILE_ERR_IO));
  EXPECT_EQ(f.size(), 3u);  // the waiting bytes kept, the block not written
  EXPECT_EQ(onDevice("patch.bin"), "");
  EXPECT_EQ(f.close(), 0);  // the waiting bytes go out now
  EXPECT_EQ(onDevice("patch.bin"), "abc");
}

TEST_F(FileTest, ArgumentAndStateErrors) {
  File f(8);
  char buffer[4];
  EXPECT_EQ(f.write("x", 1), kest::Code::FILE_NOT_OPEN);
  EXPECT_EQ(f.read(buffer, 1), kest::Code::FILE_NOT_OPEN);
  EXPECT_EQ(f.writeOffset("x", 0, 1), kest::Code::FILE_NOT_OPEN);
  EXPECT_EQ(f.close(), kest::Code::FILE_NOT_OPEN);
  ASSERT_EQ(f.open("a.txt", "USER", false), 0);
  EXPECT_EQ(f.write(nullptr, 1), kest::Code::NULL_POINTER);
  EXPECT_EQ(f.writeOffset(nullptr, 0, 1), kest::Code::NULL_POINTER);
  EXPECT_EQ(f.write(nullptr, 0), kest::Code::NULL_POINTER);
  EXPECT_EQ(f.write("x", 0), 0);
  EXPECT_EQ(f.open("../escape.txt", "USER", false), platformError(FILE_ERR_INVALID_PATH));
  EXPECT_FALSE(f.isOpen());  // the open file was closed first
}

TEST_F(FileTest, FailedFlushKeepsWaitingBytesAndCloseReportsIt) {
  File f(10, "w.txt", "USER");
  ASSERT_EQ(f.write("0123456789", 10), 0);
  zr_fault_arm("file.write", 1);
  EXPECT_EQ(f.write("abc", 3), platformError(FILE_ERR_IO));
  EXPECT_EQ(f.size(), 10u);  // nothing lost, nothing added
  EXPECT_EQ(onDevice("w.txt"), "");
  EXPECT_EQ(f.status(), platformError(FILE_ERR_IO));
  EXPECT_EQ(f.error(), platformError(FILE_ERR_IO));
  // close writes the waiting bytes (now succeeding) and then reports the close's result.
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(onDevice("w.txt"), "0123456789");

  File g(10, "v.txt", "USER");
  ASSERT_EQ(g.write("abc", 3), 0);
  zr_fault_arm("file.write", 1);
  EXPECT_EQ(g.close(), platformError(FILE_ERR_IO));  // the flush failed, the file is closed
  EXPECT_FALSE(g.isOpen());
  EXPECT_EQ(zr_file_open_handles(), 0u);
}

TEST_F(FileTest, EveryOperationPollsThroughBusyAnswers) {
  zr_file_set_busy_calls(4);
  File f(8, "busy.txt", "USER");
  ASSERT_EQ(f.status(), 0);  // open failed (busy x4, then not found), create (busy x4, then done)
  const std::string data = bytes(20, 'q');
  ASSERT_EQ(f.write(data.data(), 5), 0);
  ASSERT_EQ(f.write(data.data() + 5, 15), 0);  // flush, then direct write
  char back[20];
  ASSERT_EQ(f.readFromOffset(back, 0, 20), 0);
  EXPECT_EQ(std::string(back, 20), data);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(onDevice("busy.txt"), data);
  EXPECT_EQ(zr_file_busy_answers(), 4u * 6);  // open, create, flush, direct write, read, close
  FileDevice dev("USER");
  EXPECT_TRUE(dev.checkValid());
  EXPECT_EQ(dev.createFolder("sub"), 0);
  EXPECT_EQ(zr_file_busy_answers(), 4u * 8);
}

TEST_F(FileTest, DeviceFoldersAndLinks) {
  FileDevice dev("USER");
  EXPECT_TRUE(dev.checkValid());
  EXPECT_FALSE(FileDevice("NONE").checkValid());
  EXPECT_EQ(dev.createFolder("recipes"), 0);
  EXPECT_EQ(dev.createFolder("recipes"), 0);  // exists: success
  EXPECT_TRUE(fs::is_directory(root_ + "/recipes"));
  EXPECT_EQ(dev.createFolder("a/b"), platformError(FILE_ERR_DIR_NOT_FOUND));
  EXPECT_EQ(dev.createFolder("../up"), platformError(FILE_ERR_INVALID_PATH));

  FileDevice linked("RECIPES");
  EXPECT_EQ(linked.unlink(), 0);  // not linked
  EXPECT_FALSE(linked.checkValid());
  ASSERT_EQ(linked.link("/DEVICE=USER/recipes"), 0);
  EXPECT_NE(linked.linkHandle(), 0u);
  EXPECT_TRUE(linked.checkValid());
  {
    File f(0, "r1.csv", "RECIPES");
    ASSERT_EQ(f.write("x;y", 3), 0);  // capacity 0: straight through
    EXPECT_EQ(onDevice("recipes/r1.csv"), "x;y");
  }
  EXPECT_EQ(linked.unlink(), 0);
  EXPECT_EQ(linked.linkHandle(), 0u);
  EXPECT_FALSE(linked.checkValid());

  EXPECT_EQ(dev.removeFolder("recipes"), 0);
  EXPECT_FALSE(fs::exists(root_ + "/recipes"));
  EXPECT_EQ(dev.removeFolder("recipes"), 0);  // missing: success
}
