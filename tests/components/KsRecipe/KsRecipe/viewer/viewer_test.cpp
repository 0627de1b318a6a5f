// The recipe viewer on a CSV recipe core: listings through the file service and their
// failures, delete and rename with the signature file, the existence check, the
// device-change notice and the preview queue. The viewer sits in a child registry of
// the core's registry, as the recipe screen's block puts it; every operation is driven
// cycle by cycle with the background pumped in between.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "KsRecipe.h"
#include "RecipeViewer.hpp"
#include "core_fixture.hpp"
#include "diag_records.hpp"
#include "kest/Library.hpp"
#include "zr/sim/fault.h"

namespace recipetest {
namespace {

using kest::KsRecipe::PreviewQueue;
using kest::KsRecipe::RecipeViewer;

constexpr const char* kAuditing = "Auditing/Type : DINT = 1\n";

struct Listener : kest::KsRecipe::IRecipeListener {
  DINT order = 1;
  const char* filter = "*.csv";
  int listings = 0, changes = 0;
  std::vector<std::string> names;
  std::string loaded;
  kest::Status listRecipes(const std::vector<kest::IStorageItem*>& items) override {
    ++listings;
    names.clear();
    for (kest::IStorageItem* i : items) names.push_back(i->name());
    return 0;
  }
  DINT sortOrder() override { return order; }
  const char* fileFilter() override { return filter; }
  void recipesChanged() override { ++changes; }
  void recipeLoaded(const char* name) override { loaded = name; }
};

int32_t libraryCount() {
  const int32_t n = kest::KsLibrary::incrementReferenceCount();
  kest::KsLibrary::decrementReferenceCount();
  return n - 1;
}

class Viewer : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ASSERT_EQ(kest::KsLibrary::init(1, "KsRecipeViewerTest"), 0);
    references_ = libraryCount();
    ui_ = makeRegistry("Line1.Recipe.UI", coreRegistry_.get());
    viewer_ = new RecipeViewer(listener_, header_);
    viewerRef_ = Tavik::Pointer<kest::IService>(viewer_);
    ASSERT_EQ(ui_->registerService(viewerRef_, nullptr), 0);
  }
  void TearDown() override {
    ui_->unregisterService(viewerRef_);
    viewerRef_.reset();
    CoreFixture::TearDown();
    kest::KsLibrary::exit(1);
  }
  // The library references taken since SetUp and not given back.
  int32_t libraryReferences() const { return libraryCount() - references_; }
  // Cycles of the screen until `r` ends: its state and status ("2 -1064140790"). The
  // caller's reference, that the record's end gives back, is taken here, as the
  // screen's commands take it.
  std::string run(Result& r, int cycles = 20) {
    kest::KsLibrary::incrementReferenceCount();
    for (int i = 0; i < cycles && !r.isFinished(); ++i) {
      viewer_->cyclic();
      if (core_) core_->cyclic("");
      zr_com_pump_all(20);
    }
    viewer_->cyclic();
    std::string out = std::to_string(r.state()) + " " + std::to_string(r.status());
    r.setIdle();
    return out;
  }
  std::string refresh() {
    Result r;
    EXPECT_EQ(int32_t(viewer_->refreshAsync(&r)), 0);
    return run(r);
  }
  static std::string failedWith(int32_t status) { return "2 " + std::to_string(status); }

  int32_t references_ = 0;
  Listener listener_;
  HeaderInfo header_;
  Tavik::Pointer<kest::IRegistry> ui_;
  RecipeViewer* viewer_ = nullptr;
  Tavik::Pointer<kest::IService> viewerRef_;
};

TEST_F(Viewer, ListsTheCoresDeviceFilteredAndSortedWithoutItsSignatureFilter) {
  core();
  ASSERT_TRUE(viewer_->isReady());
  for (const char* n : {"b.csv", "a.csv", "c.txt", "C.CSV"}) writeHost(n, "x");
  EXPECT_EQ(refresh(), "1 0");
  EXPECT_EQ(listener_.names, (std::vector<std::string>{"C.CSV", "a.csv", "b.csv"}));
  listener_.order = 2;
  EXPECT_EQ(refresh(), "1 0");
  EXPECT_EQ(listener_.names, (std::vector<std::string>{"b.csv", "a.csv", "C.CSV"}));
  listener_.filter = nullptr;
  EXPECT_EQ(refresh(), "1 0");
  EXPECT_EQ(listener_.names.size(), 4u);
}

TEST_F(Viewer, ListingFailuresReachTheCallerAsTheirOwnStatuses) {
  // No core yet: the file service is there.
  EXPECT_FALSE(viewer_->isReady());
  EXPECT_EQ(refresh(), failedWith(ksRECIPE_ERR_MISSING_RECIPE));
  core();
  listener_.order = 0;
  EXPECT_EQ(refresh(), failedWith(ksRECIPE_ERR_INVALID_SORT_ORDER));
  listener_.order = 1;
  zr_diag_clear();
  zr_fault_arm("filecore.list", 1);
  EXPECT_EQ(refresh(), failedWith(ksRECIPE_ERR_LISTING_FILES));
  auto logged = zrtest::diagRecords(kest::statusWord(0xC09008B5u));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_STREQ(logged[0].source, "kest.Recipe.Viewer");
  EXPECT_EQ(listener_.listings, 0);
  EXPECT_EQ(libraryReferences(), 0);
}

TEST_F(Viewer, AListingWithoutTheFileServiceFails) {
  ASSERT_TRUE(zr_com_withdraw("kest.FileMan.Core"));
  core();
  EXPECT_EQ(refresh(), failedWith(ksRECIPE_ERR_MISSING_KSFILE));
  zr_com_republish("kest.FileMan.Core");
}

TEST_F(Viewer, DeleteRemovesTheRecipeAndItsSignatureOnceAuditedThenRefreshes) {
  core(kAuditing);
  writeHost("a.csv", "x");
  writeHost("a.csv.ksrecipesgn", "s");
  writeHost("b.csv", "x");
  Result r;
  ASSERT_EQ(int32_t(viewer_->deleteAsync(&r, "a.csv")), 0);
  EXPECT_EQ(run(r), "1 0");
  EXPECT_FALSE(hostExists("a.csv"));
  EXPECT_FALSE(hostExists("a.csv.ksrecipesgn"));
  ASSERT_EQ(audit_.lines.size(), 1u);
  EXPECT_EQ(audit_.lines[0].rfind("Delete a.csv", 0), 0u);
  EXPECT_EQ(listener_.names, (std::vector<std::string>{"b.csv"}));
}

TEST_F(Viewer, RenameCompletesTheNewNameAndMovesTheSignatureAlong) {
  core(kAuditing);
  writeHost("a.csv", "x");
  writeHost("a.csv.ksrecipesgn", "s");
  Result r;
  ASSERT_EQ(int32_t(viewer_->renameAsync(&r, "a.csv", "b")), 0);
  EXPECT_EQ(run(r), "1 0");
  EXPECT_TRUE(hostExists("b.csv"));
  EXPECT_TRUE(hostExists("b.csv.ksrecipesgn"));
  EXPECT_FALSE(hostExists("a.csv.ksrecipesgn"));
  ASSERT_EQ(audit_.lines.size(), 1u);
  EXPECT_EQ(audit_.lines[0].rfind("Rename", 0), 0u);
  EXPECT_EQ(listener_.listings, 1);
}

// A failed step ends its sequence: no refresh follows, nothing moves.
TEST_F(Viewer, FailedFileStepsEndTheirSequenceWithoutARefresh) {
  core(kAuditing);
  writeHost("a.csv", "x");
  writeHost("a.csv.ksrecipesgn", "s");
  writeHost("b.csv.ksrecipesgn", "foreign");  // the signature cannot follow
  struct Case {
    const char* what;
    std::function<kest::Status(Result&)> start;
    int32_t status;
  } cases[] = {
      {"empty new name", [&](Result& r) { return viewer_->renameAsync(&r, "a.csv", ""); }, ksRECIPE_ERR_RENAMING_FILE},
      {"signature blocked", [&](Result& r) { return viewer_->renameAsync(&r, "a.csv", "b"); },
       ksRECIPE_ERR_RENAMING_FILE},
      {"missing file", [&](Result& r) { return viewer_->deleteAsync(&r, "none.csv"); }, ksRECIPE_ERR_DELETING_FILE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r;
    ASSERT_EQ(int32_t(c.start(r)), 0);
    EXPECT_EQ(run(r), failedWith(c.status));
    EXPECT_TRUE(hostExists("a.csv"));
    EXPECT_TRUE(hostExists("a.csv.ksrecipesgn"));
    EXPECT_FALSE(hostExists("b.csv"));
  }
  EXPECT_EQ(listener_.listings, 0);
  EXPECT_TRUE(audit_.lines.empty()) << "no Rename audit event without both renames";
  EXPECT_EQ(host("b.csv.ksrecipesgn"), "foreign");
  EXPECT_EQ(libraryReferences(), 0);
}

TEST_F(Viewer, NullNamesAreRefusedAtOnceAndWithoutCoreEveryOperationFails) {
  Result r;
  EXPECT_EQ(int32_t(viewer_->loadAsync(&r, nullptr)), ksRECIPE_ERR_INVALID_FILE_NAME);
  EXPECT_EQ(int32_t(viewer_->renameAsync(&r, "a", nullptr)), ksRECIPE_ERR_INVALID_FILE_NAME);
  EXPECT_EQ(r.state(), Result::Idle);
  EXPECT_EQ(int32_t(viewer_->requestUpdate()), ksRECIPE_ERR_MISSING_RECIPE);
  const std::function<kest::Status(Result&)> starts[] = {
      [&](Result& x) { return viewer_->loadAsync(&x, "a.csv"); },
      [&](Result& x) { return viewer_->saveAsync(&x, "a.csv"); },
      [&](Result& x) { return viewer_->createAsync(&x, "a.csv"); },
      [&](Result& x) { return viewer_->previewAsync(&x, "a.csv"); },
      [&](Result& x) { return viewer_->deleteAsync(&x, "a.csv"); },
      [&](Result& x) { return viewer_->renameAsync(&x, "a.csv", "b.csv"); },
      [&](Result& x) { return viewer_->existsAsync(&x, "a.csv"); },
  };
  for (const auto& start : starts) {
    ASSERT_EQ(int32_t(start(r)), 0);
    EXPECT_EQ(run(r), failedWith(ksRECIPE_ERR_MISSING_RECIPE));
  }
  EXPECT_EQ(libraryReferences(), 0);
}

TEST_F(Viewer, TheExistenceCheckFailsForAnExistingFileWithTheExtensionCompleted) {
  core();
  writeHost("old.csv", "x");
  Result r;
  ASSERT_EQ(int32_t(viewer_->existsAsync(&r, "old")), 0);
  EXPECT_EQ(run(r), failedWith(kest::statusWord(0xC090089Fu)));
  ASSERT_EQ(int32_t(viewer_->existsAsync(&r, "new")), 0);
  EXPECT_EQ(run(r), "1 0");
}

TEST_F(Viewer, TheCoresDeviceChangeAndFinishedLoadReachTheListener) {
  core();
  core_->setFileDevice("OTHER");
  EXPECT_EQ(listener_.changes, 1);
  info_.last = "r7.csv";
  viewer_->loadedFileChanged();
  EXPECT_EQ(listener_.loaded, "r7.csv");
}

TEST_F(Viewer, SaveAndLoadRunThroughTheCore) {
  core();
  Result r;
  ASSERT_EQ(int32_t(viewer_->createAsync(&r, "n1")), 0);
  EXPECT_EQ(run(r), "1 0");
  EXPECT_TRUE(hostExists("n1.csv"));
  EXPECT_EQ(listener_.names, (std::vector<std::string>{"n1.csv"}));
  ASSERT_EQ(int32_t(viewer_->loadAsync(&r, "n1.csv")), 0);
  EXPECT_EQ(run(r), "1 0");
}

// The queue posts only from an idle record: names asked for while a preview runs wait,
// the latest one runs next, and a failed preview frees the record as a completed one.
TEST_F(Viewer, ThePreviewQueueRunsOnePreviewAtATimeAndGivesEveryReferenceBack) {
  core();
  ASSERT_EQ(save("p1"), 0);
  references_ = libraryCount();  // the fixture's save gives back a reference it never took
  PreviewQueue queue(*viewer_);
  queue.setEnabled(true);
  const UDINT refills = header_.previewCount;
  queue.preview("missing.csv");
  EXPECT_TRUE(queue.busy());
  queue.preview("other.csv");
  queue.preview("p1.csv");
  EXPECT_EQ(libraryReferences(), 1) << "one preview posted, the later names wait";
  for (int i = 0; i < 20; ++i) {
    core_->cyclic("");
    zr_com_pump_all(20);
    queue.update();
  }
  EXPECT_FALSE(queue.busy());
  EXPECT_EQ(queue.record().state(), Result::Idle);
  EXPECT_GT(header_.previewCount, refills);
  EXPECT_EQ(header_.name, "R1");
  EXPECT_EQ(libraryReferences(), 0);
}

}  // namespace
}  // namespace recipetest
