// Recipe paths and devices with their file operations on a device of the simulated
// file library, and the recipe header record.
#include <filesystem>
#include <fstream>
#include "kest/KsRecipe/Filesystem.hpp"
#include "kest/KsRecipe/HeaderInfo.hpp"
#include "recipe_fixture.hpp"
#include "zr/sim/fault.h"
#include "zr/sim/file.h"

namespace recipetest {
namespace {

namespace fs = kest::Filesystem;

// Gives each test its own directory on disk, registered as the file device "RECIPES", with one
// file of known size in it.
class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    resetPlatform();
    // The seed together with the fixture's address keeps fixtures that are alive at the same time
    // in one process from sharing a directory, which TearDown deletes with everything in it.
    dir_ = std::filesystem::temp_directory_path() /
           ("ktrecipe_paths_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(zr_file_device_set("RECIPES", dir_.c_str()), 0u);
    // The temporary stream closes at the end of this statement, so the five bytes are on disk
    // before a test asks for the size.
    std::ofstream(dir_ / "a.csv") << "12345";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(Paths, ExtensionsAndKinds) {
  EXPECT_EQ(fs::Path("recipe").appendExtension("csv").str(), "recipe.csv");
  // Leading dots of the extension collapse into one separator.
  EXPECT_EQ(fs::Path("recipe").appendExtension("..csv").str(), "recipe.csv");
  // A dot anywhere in the path counts: the last part, "recipe", has none, yet the answer is true.
  EXPECT_TRUE(fs::Path("dir.v2\\recipe").hasExtension());
  EXPECT_FALSE(fs::Path("recipe").hasExtension());
  EXPECT_TRUE(fs::Path("sub\\").isDirectory());
  // An empty path is neither a directory nor a file, so isFile is not simply the opposite of
  // isDirectory.
  EXPECT_FALSE(fs::Path("").isDirectory());
  EXPECT_FALSE(fs::Path("").isFile());
  EXPECT_TRUE(fs::Path("a.csv").isFile());
  EXPECT_TRUE(fs::Path(static_cast<const char*>(nullptr)).isEmpty());
}

TEST_F(Paths, FileOperationsAnswerTheFileLibrarysStatus) {
  const fs::Device dev("RECIPES");
  EXPECT_TRUE(fs::exists(dev, "a.csv"));
  EXPECT_EQ(fs::fileSize(dev, "a.csv"), 5u);
  EXPECT_FALSE(fs::exists(dev, "missing.csv"));
  // A missing file has size 0 too, so a caller needs exists to tell it from an empty one.
  EXPECT_EQ(fs::fileSize(dev, "missing.csv"), 0u);
  EXPECT_EQ(static_cast<uint32_t>(fs::remove(dev, "missing.csv")), 0xC0000000u + FILE_ERR_FILE_NOT_FOUND);

  // The fault counters serve as call counters: equal sums before and after show that a trailing
  // backslash is refused before the file library is reached.
  const uint32_t calls = zr_fault_checks("file.delete") + zr_fault_checks("file.rename");
  EXPECT_EQ(static_cast<uint32_t>(fs::remove(dev, "a.csv\\")), 0xC09003F0u);
  EXPECT_EQ(static_cast<uint32_t>(fs::rename(dev, "a.csv", "b\\")), 0xC09003F0u);
  EXPECT_EQ(zr_fault_checks("file.delete") + zr_fault_checks("file.rename"), calls);  // no call made

  EXPECT_EQ(fs::rename(dev, "a.csv", "b.csv"), 0);
  EXPECT_TRUE(fs::exists(dev, "b.csv"));
  EXPECT_EQ(fs::remove(dev, "b.csv"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "b.csv"));

  // "x.csv" does not exist, so a second attempt would answer "not found"; the busy status coming
  // back shows there was no retry.
  zr_file_set_busy_calls(1);  // the first answer is taken, also a busy one
  EXPECT_EQ(static_cast<uint32_t>(fs::remove(dev, "x.csv")), 0xC0000000u + FILE_BUSY);
}

TEST(HeaderRecord, ResetKeepsThePreviewCount) {
  HeaderInfo h;
  h.setRecipeName("Mix");
  // A null text is stored as an empty string.
  h.setDescription(nullptr);
  h.setVersion("1.2");
  h.setCreatedDateTime(99);
  h.previewCount = 3;
  EXPECT_EQ(h.name, "Mix");
  EXPECT_EQ(h.description, "");
  // Reset clears the recipe's own data, while the count of 3 stays as it was.
  h.reset();
  EXPECT_TRUE(h.name.empty() && h.version.empty() && h.created == 0);
  EXPECT_EQ(h.previewCount, 3u);
}

}  // namespace
}  // namespace recipetest
