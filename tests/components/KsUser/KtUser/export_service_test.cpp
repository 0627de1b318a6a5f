// The export service: the operator check of export and import, the skip flags, the
// configuration proxy's import settings, and an import in the background while the
// cyclic side logs in and lists users and another party changes the store.
#include <atomic>
#include <thread>
#include "export_fixture.hpp"

using namespace kest::User;
using usertest::code;
using usertest::Result;

namespace {

class ExportServiceTest : public usertest::ExportCore {};

// The values after begin() alone matter beyond this test: tests that import without calling
// setModes rely on mode 2, which takes new entries and overwrites existing ones, and on check
// values being verified.
TEST_F(ExportServiceTest, ServiceAnswersItsInterfaces) {
  begin();
  EXPECT_STREQ(service_->getInstanceName(), "kest.User.Export");
  EXPECT_TRUE(service_->hasInterface(kest::IUserExportService::id_));
  EXPECT_TRUE(service_->hasInterface(kest::IService::id_));
  EXPECT_EQ(kest::IUserExportService::id_.number, 0xD26D59E6u);
  EXPECT_EQ(service_->userImportMode(), 2u);
  EXPECT_EQ(service_->roleImportMode(), 2u);
  EXPECT_FALSE(service_->unchecked());
}

TEST_F(ExportServiceTest, OnlyAnAdministratorsSessionExportsOrImports) {
  begin();
  // A root export has to succeed first, so that "users.usr" exists and the refused imports below
  // cannot be explained by a missing file.
  ASSERT_EQ(exportTo("users.usr").state, 1);
  // This session is valid but belongs to no administrator, and it gets a status of its own,
  // 0xC092600B. A handle without a session gives 0xC0926004.
  uint32_t op = loggedIn("op", "abc12");
  struct Case {
    const char* who;
    uint32_t handle;
    int32_t status;
  };
  const Case cases[] = {
      {"nobody", 0, code(0xC0926004u)},
      {"an unknown handle", 999, code(0xC0926004u)},
      {"not an administrator", op, code(0xC092600Bu)},
  };
  for (const Case& c : cases) {
    // The counters are read inside the loop, after op's login, so only the two refused calls of
    // this round can move them.
    uint32_t calls = zr_user_calls("");
    uint32_t saves = zr_config_save_count("WardenMgmt");
    Result ex, im;
    // handle 0 means root in the fixture's helpers: call the service directly.
    EXPECT_EQ(service_->exportData(c.handle, "HD", "refused.usr", &ex), c.status) << c.who;
    EXPECT_EQ(service_->importData(c.handle, "HD", "users.usr", false, &im), c.status) << c.who;
    // The refusal is decided within the call itself, without a job. The observer is still served
    // as for a real run: exactly one start, one end, state 2 and the same status as the return
    // value.
    EXPECT_EQ(zr_com_pending_jobs(), 0u) << c.who << ": nothing posted";
    pump();
    for (Result* r : {&ex, &im}) {
      EXPECT_EQ(r->starts, 1) << c.who;
      EXPECT_EQ(r->ends, 1) << c.who;
      EXPECT_EQ(r->state, 2) << c.who;
      EXPECT_EQ(r->status, c.status) << c.who;
    }
    EXPECT_FALSE(std::ifstream(file("refused.usr")).good()) << c.who;
    EXPECT_EQ(zr_user_calls(""), calls) << c.who << ": the store untouched";
    EXPECT_EQ(zr_config_save_count("WardenMgmt"), saves) << c.who;
  }
}

TEST_F(ExportServiceTest, SkipFlagsHoldUntilCleared) {
  begin();
  ASSERT_EQ(exportTo("users.usr").state, 1);
  ASSERT_EQ(manager_->removeUser(root_, "op2"), 0);
  ASSERT_EQ(manager_->removeRole(root_, "Operators"), 0);
  pump();
  ASSERT_FALSE(zr_user_role_exists("Operators"));
  // With true as first argument the whole kind is skipped and the name list plays no part. With
  // false only the listed names are skipped, as the mode table of the import tests uses it.
  service_->setUserImportSkip(true, {});
  service_->setRoleImportSkip(true, {});
  ASSERT_EQ(importFrom("users.usr").state, 1);
  EXPECT_FALSE(zr_user_exists("op2"));
  EXPECT_FALSE(zr_user_role_exists("Operators"));
  // Only the role flag is cleared. The user flag must outlast the import just done, which is why
  // op2 is still missing after the next one.
  service_->setRoleImportSkip(false, {});
  ASSERT_EQ(importFrom("users.usr").state, 1);
  EXPECT_TRUE(zr_user_role_exists("Operators")) << "the configured role mode again";
  EXPECT_FALSE(zr_user_exists("op2"));
  service_->setUserImportSkip(false, {});
  ASSERT_EQ(importFrom("users.usr").state, 1);
  EXPECT_TRUE(zr_user_exists("op2"));
  // The assignment works because the import before this one brought the role Operators back.
  EXPECT_TRUE(zr_user_has_role("op2", "Operators"));
}

TEST_F(ExportServiceTest, ProxyReadsTheImportSettings) {
  begin();
  // All three settings differ from the service's values after begin(), which are 2, 2 and FALSE,
  // so the expectations below can hold only if the proxy has read the section.
  ASSERT_EQ(zr_config_load_text("[WardenMgmt/Mgr]\nImportUser : UDINT = 7\nImportRole : UDINT = 4\n"
                                "ImportUnchecked : BOOL = TRUE\n"),
            0);
  proxy_.reset(new ExportServiceConfigProxy(service_.get(), "WardenMgmt"));
  ASSERT_EQ(proxy_->start(), 0);
  EXPECT_EQ(service_->userImportMode(), 0u) << "7 is no mode: read as 0";
  EXPECT_EQ(service_->roleImportMode(), 4u);
  EXPECT_TRUE(service_->unchecked());

  ASSERT_EQ(exportTo("users.usr").state, 1);
  ASSERT_EQ(manager_->removeUser(root_, "op2"), 0);
  pump();
  ASSERT_EQ(importFrom("users.usr").state, 1);
  EXPECT_FALSE(zr_user_exists("op2")) << "no users imported";

  {  // a change of the section reaches the service
    // The access object lives in its own block and is gone before the service is asked. No call to
    // the proxy lies in between, so the new values must have come through its callback.
    UserConfigAccess access;
    ASSERT_GE(access.init(DOMAIN_MGR, nullptr, false), 0);
    ASSERT_GE(access.accessor()->setProperty("ImportUser", "5", kest::IConfigReader::UDINT), 0);
    ASSERT_GE(access.accessor()->setProperty("ImportUnchecked", "FALSE", kest::IConfigReader::BOOL), 0);
  }
  EXPECT_EQ(service_->userImportMode(), 5u);
  EXPECT_FALSE(service_->unchecked());
  // Modes run from 0 to 5. The values 0, 1 and 5 pass unchanged, while 6 and the largest uint32_t
  // become 0, the mode that imports nothing.
  for (uint32_t v : {0u, 1u, 5u, 6u, 0xFFFFFFFFu})
    EXPECT_EQ(ExportServiceConfigProxy::importType_(v), v <= 5 ? v : 0u) << v;
  proxy_.reset();  // its callback goes with it
  {
    UserConfigAccess access;
    ASSERT_GE(access.init(DOMAIN_MGR, nullptr, false), 0);
    ASSERT_GE(access.accessor()->setProperty("ImportUser", "1", kest::IConfigReader::UDINT), 0);
  }
  // The section now says 1, but with the proxy gone nobody passes it on and the service keeps the
  // last mode it was given, 5.
  EXPECT_EQ(service_->userImportMode(), 5u);
}

TEST_F(ExportServiceTest, TheImportsOwnChangesAreNotReportedByTheHook) {
  begin();
  ASSERT_EQ(exportTo("users.usr").state, 1);
  ASSERT_EQ(manager_->removeUser(root_, "op2"), 0);
  pump();
  // Counts how often the factory reports a change of the store made by someone else.
  struct Reload : kest::IFunction {
    int32_t execute() override { return ++runs; }
    int runs = 0;
  } reload;
  UrsUserFactory::setCallback(&reload);
  uint32_t fires = zr_user_hook_fires();
  ASSERT_EQ(importFrom("users.usr").state, 1);
  // The hook must have fired during the import. Otherwise zero runs of the callback would only
  // show that nothing was changed.
  EXPECT_GT(zr_user_hook_fires(), fires) << "the store told its hook";
  EXPECT_EQ(reload.runs, 0) << "but the import's count kept it quiet";
  // The count has to be back at 0 after the import, or later changes by other parties would be
  // swallowed too. The user "late" proves that they are reported again.
  EXPECT_EQ(UrsUserFactory::externalCallbackLock.load(), 0);
  ASSERT_EQ(zr_user_external_create_user("late"), 0);
  EXPECT_EQ(reload.runs, 1);
  // The callback is a local of this test, so the factory must drop it before the function returns.
  UrsUserFactory::setCallback(nullptr);
}

TEST_F(ExportServiceTest, ImportInTheBackgroundBesideLoginsAndOtherParties) {
  begin();
  ASSERT_EQ(exportTo("users.usr").state, 1);
  // These users are made after the export, so the document lacks them and user mode 5 has to
  // remove all 30 while the other threads are busy.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(zr_user_seed_user(("gone" + std::to_string(i)).c_str(), nullptr), 0);
  uint32_t fires = zr_user_hook_fires();
  setModes(5, 2);
  zr_com_set_threaded(TRUE);
  Result im;
  // A return of 0 says only that the import was accepted. Its outcome arrives in im from another
  // thread, so im is read only after the wait for idle further down.
  ASSERT_EQ(service_->importData(root_, "HD", "users.usr", false, &im), 0);
  std::thread other([&] {
    for (int i = 0; i < 20; ++i) zr_user_external_create_role(("Other" + std::to_string(i)).c_str());
  });
  // The number counted is not checked. The traversal is there to walk the manager's user list
  // while the import may be replacing it.
  struct Count : kest::IUserManagerService::IUserQuery {
    void onStart() override {}
    bool onUser(kest::IUserManagerService::IUserInfo&, kest::IUserManagerService::IUserData&) override {
      ++users;
      return true;
    }
    void onEnd() override {}
    int users = 0;
  };
  for (int i = 0; i < 20; ++i) {
    Count count;
    manager_->traverseUsers(count);
    Result l;
    uint32_t handle = 0;
    manager_->loginUser("op", "abc12", &handle, &l);
    zr_com_wait_idle(2000);
    // Whether a login succeeds during the import is left open. Only a session that was really
    // opened is closed again.
    if (l.state == 1) manager_->logoutUser(handle);
  }
  // Joining first makes sure that all 20 roles are created before the wait, so the work they cause
  // is waited for as well and the hook count below is complete.
  other.join();
  ASSERT_TRUE(zr_com_wait_idle(60000));
  zr_com_set_threaded(FALSE);
  EXPECT_EQ(im.ends, 1);
  EXPECT_EQ(im.state, 1) << std::hex << im.status;
  for (int i = 0; i < 30; ++i) EXPECT_FALSE(zr_user_exists(("gone" + std::to_string(i)).c_str())) << i;
  EXPECT_TRUE(zr_user_exists("op"));
  // op, op2 and root stand in the document and must be listed by the reloaded manager, while gone0
  // must be missing there as well as in the store.
  EXPECT_TRUE(manager_->getUser("op"));
  EXPECT_TRUE(manager_->getUser("op2"));
  EXPECT_TRUE(manager_->getUser("root"));
  EXPECT_FALSE(manager_->getUser("gone0"));
  // One firing for each of the 20 roles made by the other thread is the least to expect. The
  // import's own changes may add more.
  EXPECT_GE(zr_user_hook_fires(), fires + 20) << "the other party's changes were told";
}

}  // namespace
