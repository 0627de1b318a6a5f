// The recipe viewer on a CSV recipe core: listings through the file service and their
// failures, delete and rename with the signature file, the existence check, the
// device-change notice and the preview queue.
#include "viewer_fixture.hpp"

namespace recipetest {
namespace {

// The filter ignores case while the sort does not: "*.csv" lets C.CSV through and drops c.txt, and
// in order 1 C.CSV comes first because the byte 'C' (0x43) is below 'a' (0x61). Order 2 gives the
// exact reverse.
TEST_F(Viewer, ListsTheCoresDeviceFilteredAndSortedWithoutItsSignatureFilter) {
  core();
  ASSERT_TRUE(viewer_->isReady());
  for (const char* n : {"b.csv", "a.csv", "c.txt", "C.CSV"}) writeHost(n, "x");
  EXPECT_EQ(refresh(), "1 0");
  EXPECT_EQ(listener_.names, (std::vector<std::string>{"C.CSV", "a.csv", "b.csv"}));
  listener_.order = 2;
  EXPECT_EQ(refresh(), "1 0");
  EXPECT_EQ(listener_.names, (std::vector<std::string>{"b.csv", "a.csv", "C.CSV"}));
  // A null filter means no filtering, so c.txt is listed too: 3 CSV names plus 1 make 4.
  listener_.filter = nullptr;
  EXPECT_EQ(refresh(), "1 0");
  EXPECT_EQ(listener_.names.size(), 4u);
}

TEST_F(Viewer, ListingFailuresReachTheCallerAsTheirOwnStatuses) {
  // No core yet: the file service is there.
  EXPECT_FALSE(viewer_->isReady());
  // refreshAsync itself still returns 0, which refresh() checks; the missing core shows only in
  // the record, as state 2 with this status.
  EXPECT_EQ(refresh(), failedWith(ksRECIPE_ERR_MISSING_RECIPE));
  core();
  listener_.order = 0;
  EXPECT_EQ(refresh(), failedWith(ksRECIPE_ERR_INVALID_SORT_ORDER));
  listener_.order = 1;
  // The log is emptied first so that the single record expected below can only come from the
  // listing that hits the armed fault.
  zr_diag_clear();
  zr_fault_arm("filecore.list", 1);
  EXPECT_EQ(refresh(), failedWith(ksRECIPE_ERR_LISTING_FILES));
  auto logged = zrtest::diagRecords(kest::statusWord(0xC09008B5u));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_STREQ(logged[0].source, "kest.Recipe.Viewer");
  // None of the three failures calls listRecipes, so a listener keeps the names it had instead of
  // being handed an empty list.
  EXPECT_EQ(listener_.listings, 0);
  EXPECT_EQ(libraryReferences(), 0);
}

TEST_F(Viewer, AListingWithoutTheFileServiceFails) {
  ASSERT_TRUE(zr_com_withdraw("kest.FileMan.Core"));
  core();
  // An EXPECT does not leave the test, so the service is published again below even if this check
  // fails; otherwise later tests in the same process would run without it.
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
  // Two files go but one line is written. The rfind at position 0 is a starts-with test, so
  // whatever follows the name in the line is left open.
  ASSERT_EQ(audit_.lines.size(), 1u);
  EXPECT_EQ(audit_.lines[0].rfind("Delete a.csv", 0), 0u);
  // Only listRecipes fills the names, so finding b.csv here shows that a listing followed the
  // removal without the test asking for one.
  EXPECT_EQ(listener_.names, (std::vector<std::string>{"b.csv"}));
}

// Only the signature's removal fails (the last file call of a removal, found by a dry
// run's count of fault checks): the removal still succeeds and the signature is named.
TEST_F(Viewer, ASignatureThatCannotBeRemovedIsLoggedAndTheRemovalStillSucceeds) {
  core(kAuditing);
  // Both recipes get the same pair of files so that the dry run and the real removal take the same
  // path. Without a signature for dry.csv the counts could differ, and the armed check would hit
  // another call.
  for (const char* n : {"dry.csv", "dry.csv.ksrecipesgn", "a.csv", "a.csv.ksrecipesgn"}) writeHost(n, "x");
  zr_fault_clear_all();
  // The removal is called directly, without a record or cycles, so that no file call of a
  // following listing enters the count.
  ASSERT_EQ(int32_t(viewer_->performRemove_("dry.csv", "")), 0);
  const uint32_t checks = zr_fault_checks_all();
  ASSERT_GT(checks, 0u);
  zr_diag_clear();
  zr_fault_arm_nth(checks);
  EXPECT_EQ(int32_t(viewer_->performRemove_("a.csv", "")), 0);
  zr_fault_clear_all();
  EXPECT_FALSE(hostExists("a.csv"));
  EXPECT_TRUE(hostExists("a.csv.ksrecipesgn"));
  auto logged = zrtest::diagRecords(ksRECIPE_ERR_DELETING_FILE);
  ASSERT_EQ(logged.size(), 1u);
  ASSERT_GE(logged[0].arg_count, 3u);  // the cause, the signature file, the device
  EXPECT_STREQ(logged[0].args[1].text, "a.csv.ksrecipesgn");
  EXPECT_STREQ(logged[0].args[2].text, "RCP");
}

TEST_F(Viewer, RenameCompletesTheNewNameAndMovesTheSignatureAlong) {
  core(kAuditing);
  writeHost("a.csv", "x");
  writeHost("a.csv.ksrecipesgn", "s");
  Result r;
  ASSERT_EQ(int32_t(viewer_->renameAsync(&r, "a.csv", "b")), 0);
  EXPECT_EQ(run(r), "1 0");
  EXPECT_TRUE(hostExists("b.csv"));
  // The signature's name is built on the completed name: "b" becomes b.csv, and its signature
  // b.csv.ksrecipesgn.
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
  // The cases share one set of files that is not restored in between, so each must leave a.csv and
  // its signature in place for the next; the checks in the loop hold that after every case.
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
    // Even the empty name is accepted here and fails later through the record, unlike a null name,
    // which the call itself refuses.
    ASSERT_EQ(int32_t(c.start(r)), 0);
    EXPECT_EQ(run(r), failedWith(c.status));
    EXPECT_TRUE(hostExists("a.csv"));
    EXPECT_TRUE(hostExists("a.csv.ksrecipesgn"));
    EXPECT_FALSE(hostExists("b.csv"));
  }
  EXPECT_EQ(listener_.listings, 0);
  EXPECT_TRUE(audit_.lines.empty()) << "no Rename audit event without both renames";
  // The file that blocked the rename keeps its content: a signature already at the target is not
  // overwritten.
  EXPECT_EQ(host("b.csv.ksrecipesgn"), "foreign");
  EXPECT_EQ(libraryReferences(), 0);
}

TEST_F(Viewer, NullNamesAreRefusedAtOnceAndWithoutCoreEveryOperationFails) {
  Result r;
  // A refusal comes as the return value and leaves the record idle. No operation has begun, so
  // run() is not called and no library reference is taken for it.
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
  // One record serves all seven starts, because run() sets it back to idle after reading its state
  // and status.
  for (const auto& start : starts) {
    ASSERT_EQ(int32_t(start(r)), 0);
    EXPECT_EQ(run(r), failedWith(ksRECIPE_ERR_MISSING_RECIPE));
  }
  EXPECT_EQ(libraryReferences(), 0);
}

// The answer is carried by the way the record ends: an existing file fails it, with 0xC090089F
// read as a signed number ("2 -1064302433"), and a free name completes it ("1 0"). Callers must
// not take this failure for an error of the check.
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
  // No cycle or pump runs in between, so the notice arrives within setFileDevice itself.
  EXPECT_EQ(listener_.changes, 1);
  // loadedFileChanged takes no name; the one the listener receives is the one set here beforehand.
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
  // Creating ends with a listing as well, which is how the listener knows the new file without a
  // refresh.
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
  // The record is idle, so this preview is posted at once. The next two names meet a busy record,
  // and p1.csv replaces other.csv as the waiting one.
  queue.preview("missing.csv");
  EXPECT_TRUE(queue.busy());
  queue.preview("other.csv");
  queue.preview("p1.csv");
  EXPECT_EQ(libraryReferences(), 1) << "one preview posted, the later names wait";
  // The loop stands in for run(), which would take a library reference of its own and set the
  // queue's record idle. Here update() has to do that: it ends the failed preview, posts p1.csv
  // and ends that one too.
  for (int i = 0; i < 20; ++i) {
    core_->cyclic("");
    zr_com_pump_all(20);
    queue.update();
  }
  EXPECT_FALSE(queue.busy());
  EXPECT_EQ(queue.record().state(), Result::Idle);
  // Neither missing.csv nor other.csv was ever written, so the refilled header comes from p1.csv.
  EXPECT_GT(header_.previewCount, refills);
  EXPECT_EQ(header_.name, "R1");
  EXPECT_EQ(libraryReferences(), 0);
}

}  // namespace
}  // namespace recipetest
