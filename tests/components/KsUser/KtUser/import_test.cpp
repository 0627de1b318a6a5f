// The user database import: check values, the header, the import modes and skip lists,
// the replacing mode 5, "Ext" entries with their password, additional data, failing
// store and configuration steps, the missing raw property setter, and the check pass's
// conflict lists.
#include "export_fixture.hpp"

using namespace kest::User;
using usertest::code;
using usertest::logged;
using usertest::Result;

namespace {

class Import : public usertest::ExportCore {
 protected:
  // Exports the scenario's store to "users.usr".
  void exported(const std::string& moreConfig = "") {
    begin(moreConfig);
    Result r = exportTo("users.usr");
    ASSERT_EQ(r.state, 1) << std::hex << r.status;
  }
  // Removes a user from the store and the manager, as an administrator does.
  void removeUser(const char* name) {
    ASSERT_EQ(manager_->removeUser(root_, name), 0) << name;
    pump();
    ASSERT_FALSE(zr_user_exists(name));
  }
  // Cuts the first group `name` (with everything in it) out of the file.
  void cutGroup(const char* name) {
    std::string text = read("users.usr");
    // The search takes the tag without attributes and finds its first occurrence. Users have a
    // "Roles" group of their own, but the top-level one stands before all users and is therefore
    // the one cut out.
    size_t from = text.find(std::string("<") + name + ">");
    std::string close = std::string("</") + name + ">";
    size_t to = text.find(close, from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    write("users.usr", text.erase(from, to + close.size() - from));
  }
  // Adds an entry as the last child of the top-level group `group`.
  void append(const char* group, const std::string& entry) {
    // The closing tag is replaced by the entry followed by the same closing tag. The entry gets no
    // check value, so a test has to switch to unchecked or the import refuses it.
    edit("users.usr", std::string("</") + group + ">", entry + "</" + group + ">");
  }
  std::vector<std::string> list(kest::IUserExportService::Names names) {
    std::vector<std::string> out;
    // The names only refer to text held by the service, so they are copied into strings of the
    // test's own before they are compared.
    for (llvm::StringRef n : names) out.push_back(n.str());
    return out;
  }
};

TEST_F(Import, AChangedEntryIsRefusedAndTheOthersImported) {
  exported();
  removeUser("op2");
  // The value is changed without resealing, so the entry's stored check value no longer fits its
  // content.
  edit("users.usr", "Name=\"Op\"", "Name=\"Oq\"");
  Result r = importFrom("users.usr");
  EXPECT_EQ(r.state, 2);
  EXPECT_EQ(r.status, code(0xC092601Cu));
  EXPECT_TRUE(logged(0xC092701Cu, "op"));
  EXPECT_EQ(fullName("op"), "Op") << "nothing of op imported";
  EXPECT_TRUE(zr_user_exists("op2")) << "the other entries are imported";
  // An empty full name means that the manager lists op2, which has none. For an unknown user the
  // result would be "-".
  EXPECT_EQ(fullName("op2"), "") << "and the manager reloaded";

  // The same file is imported again. Without verification the changed name comes through, which
  // shows that only the check value had kept it out.
  service_->setUnchecked(true);
  r = importFrom("users.usr");
  EXPECT_EQ(r.state, 1) << std::hex << r.status;
  EXPECT_EQ(fullName("op"), "Oq");
}

TEST_F(Import, TheHeaderDecides) {
  struct Case {
    const char* from;
    const char* to;
    bool reseal;
    int32_t status;
  };
  // Version 2.00 and the type in lower case are refused although their check values are right.
  // Version 1.5 passes once resealed, so a header need not say exactly 1.00. The passing case must
  // stay last: it brings op2 back, and the others expect op2 to be missing.
  const Case cases[] = {
      {"Version=\"1.00\"", "Version=\"2.00\"", true, code(0xC0926029u)},
      {"Type=\"KsWarden\"", "Type=\"kswarden\"", true, code(0xC0926029u)},
      {"Version=\"1.00\"", "Version=\"1.5\"", false, code(0xC0926029u)},  // its check no longer verifies
      {"Version=\"1.00\"", "Version=\"1.5\"", true, 0},
  };
  exported();
  removeUser("op2");
  const std::string original = read("users.usr");
  for (const Case& c : cases) {
    // Each case starts from the exported text again, because edit and reseal change the file
    // itself.
    write("users.usr", original);
    edit("users.usr", c.from, c.to);
    if (c.reseal) reseal("users.usr");
    uint32_t creates = zr_user_calls("ZrUserCreate");
    Result r = importFrom("users.usr");
    EXPECT_EQ(r.status, c.status) << c.to << " " << c.reseal;
    if (c.status != 0) {
      EXPECT_EQ(zr_user_calls("ZrUserCreate"), creates) << c.to << ": nothing changed";
      EXPECT_FALSE(zr_user_exists("op2")) << c.to;
    } else {
      EXPECT_TRUE(zr_user_exists("op2"));
    }
  }
  EXPECT_TRUE(logged(0xC092701Cu, "")) << "the header's failed check is logged with an empty ID";
}

TEST_F(Import, ALoadFailureChangesNothing) {
  exported();
  // The document breaks off inside a tag and cannot be parsed. A file that does not exist, tried
  // below, ends with the same status.
  write("users.usr", "<Data><Format");
  Result r = importFrom("users.usr");
  EXPECT_EQ(r.status, code(0xC092601Du));
  EXPECT_TRUE(logged(0xC092701Du, "users.usr"));
  r = importFrom("missing.usr");
  EXPECT_EQ(r.status, code(0xC092601Du));
}

struct ModeCase {
  const char* name;
  uint32_t userMode;
  uint32_t roleMode;
  std::vector<llvm::StringRef> userSkip;
  std::vector<llvm::StringRef> roleSkip;
  bool op2Back;          // op2, removed after the export, is imported again
  const char* opName;    // op's full name, changed after the export
  int32_t operatorsLevel;  // the level of Operators, changed after the export
};

class ImportModes : public Import, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ImportModes, SelectEntries) {
  const ModeCase& c = GetParam();
  exported();
  removeUser("op2");
  // After the export op's name becomes "Changed" and the level of Operators 20, while the document
  // still holds "Op" and 10. The values found after the import thus tell whether an existing entry
  // was overwritten or left alone.
  ASSERT_EQ(manager_->changeUserData(root_, "op", "", "Changed", "", {"Operators"}), 0);
  kest::IUserManagerService::UserRightEnum rights[] = {kest::IUserManagerService::RIGHT_VIEW};
  ASSERT_EQ(manager_->changeRoleData(root_, "Operators", 20, false, rights), 0);
  pump();
  setModes(c.userMode, c.roleMode);
  // With false as first argument only the named entries are left out, and an empty list leaves out
  // none.
  service_->setUserImportSkip(false, c.userSkip);
  service_->setRoleImportSkip(false, c.roleSkip);
  Result r = importFrom("users.usr");
  ASSERT_EQ(r.state, 1) << std::hex << r.status;
  EXPECT_EQ(zr_user_exists("op2") != FALSE, c.op2Back);
  EXPECT_EQ(fullName("op"), c.opName);
  auto role = manager_->getRole("Operators");
  ASSERT_TRUE(role);
  EXPECT_EQ(role->userLevel(), c.operatorsLevel);
}

// As an example, "all but skipped" uses mode 2, so the missing op2 comes back, but op and
// Operators are on the skip lists and stay at "Changed" and 20. In the last row 7 and 6 are set on
// the service directly, without the proxy's mapping, and must act like mode 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ImportModes,
    ::testing::Values(ModeCase{"none", 0, 0, {}, {}, false, "Changed", 20},
                      ModeCase{"only new", 1, 1, {}, {}, true, "Changed", 20},
                      ModeCase{"all", 2, 2, {}, {}, true, "Op", 10},
                      ModeCase{"only existing", 4, 4, {}, {}, false, "Op", 10},
                      ModeCase{"all but skipped", 2, 2, {"op"}, {"Operators"}, true, "Changed", 20},
                      ModeCase{"skip a new one", 2, 2, {"op2"}, {}, false, "Op", 10},
                      ModeCase{"unknown mode", 7, 6, {}, {}, false, "Changed", 20}),
    [](const ::testing::TestParamInfo<ModeCase>& i) {
      // A parameterized test name may not contain spaces, so "only new" becomes "only_new".
      std::string n = i.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// One row describes how the file or the surroundings are changed before an import in mode 5, and
// which of the two entries unknown to the document, the user "extra" and the role "Spare", are
// still there afterwards.
struct ReplaceCase {
  const char* name;
  const char* tamper;     // a text of the file made different ("" none)
  const char* cut;        // a top-level group cut out ("" none)
  bool extraLoggedIn;     // "extra" has a session open during the import
  bool skipOp2;           // op2 (missing in the store) is skipped
  int32_t status;
  bool extraStays;
  bool spareStays;
};

class ImportReplace : public Import, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ImportReplace, RemovesOnlyWhatTheDocumentLacks) {
  const ReplaceCase& c = GetParam();
  exported();
  // Made after the export: a user and a role the document does not hold.
  ASSERT_EQ(zr_user_seed_user("extra", "Extra1"), 0);
  ASSERT_EQ(zr_user_seed_role("Spare"), 0);
  // "extra" gets a configuration entry as well, since the test also checks that a removal takes
  // this entry along and that a user who stays keeps it.
  ASSERT_EQ(zr_config_load_text("[WardenMgmt/Users]\nUser#9/id : STRING = extra\nUser#9/name : STRING = X\n"
                                "[WardenMgmt/Groups]\nGroup#9/id : STRING = Spare\nGroup#9/level : DINT = 5\n"),
            0);
  // The seeds and the configuration text were set up without the manager, so it loads again before
  // "extra" can log in.
  ASSERT_EQ(manager_->initUserRoles(false), 0);
  if (c.extraLoggedIn) loggedIn("extra", "Extra1");
  removeUser("op2");
  // The file is not resealed after this, so the changed user fails its check. That is the failed
  // entry which keeps the import from removing users.
  if (*c.tamper != '\0') edit("users.usr", c.tamper, "Name=\"Tampered\"");
  if (*c.cut != '\0') cutGroup(c.cut);
  std::vector<llvm::StringRef> skip;
  if (c.skipOp2) skip.push_back("op2");
  service_->setUserImportSkip(false, skip);
  setModes(5, 5);
  Result r = importFrom("users.usr");
  EXPECT_EQ(r.status, c.status) << std::hex << r.status;
  EXPECT_EQ(zr_user_exists("extra") != FALSE, c.extraStays);
  EXPECT_EQ(usertest::configText().find("= extra") != std::string::npos, c.extraStays) << "its configuration entry with it";
  EXPECT_EQ(zr_user_role_exists("Spare") != FALSE, c.spareStays);
  EXPECT_TRUE(zr_user_exists("__AUDITLISTENER__"));
  EXPECT_TRUE(zr_user_exists("root")) << "the importer stays";
  EXPECT_TRUE(zr_user_role_exists("Operators"));
}

// A user kept because of an open session does not count as a failure, so that row expects status
// 0. Cutting out a group is no failure either; it only spares the entries of that kind. Skipping
// op2, which the store lacks, does not protect "extra" from removal.
INSTANTIATE_TEST_SUITE_P(
    Table, ImportReplace,
    ::testing::Values(ReplaceCase{"missing_entries_go", "", "", false, false, 0, false, false},
                      // roles go before users: a failed user removes no user
                      ReplaceCase{"a_failed_entry_removes_nothing", "Name=\"Op\"", "", false, false,
                                  code(0xC092601Cu), true, false},
                      ReplaceCase{"no_Roles_removes_no_role", "", "Roles", false, false, 0, false, true},
                      ReplaceCase{"no_Users_removes_no_user", "", "Users", false, false, 0, true, false},
                      ReplaceCase{"an_open_session_stays", "", "", true, false, 0, true, false},
                      ReplaceCase{"a_skipped_entry_the_store_lacks", "", "", false, true, 0, false, false}),
    [](const ::testing::TestParamInfo<ReplaceCase>& i) { return std::string(i.param.name); });

TEST_F(Import, ReplacingModeKeepsTheStateOfTheUsersItKeepsAndIsAudited) {
  exported();
  ASSERT_EQ(zr_user_seed_user("extra", "Extra1"), 0);
  ASSERT_EQ(manager_->initUserRoles(false), 0);
  // Three states are set up: a deliberate lock on op, one failed login on op2 and one on "extra".
  // The first two users are in the document and must keep theirs, while the third is removed.
  account("op").lock(true);
  account("op2").failedLogin();
  account("extra").failedLogin();
  pump();
  // Events of the preparation are dropped here, so the single event with act 15 found below
  // belongs to the import.
  recorder_->clear();
  setModes(5, 5);
  Result r = importFrom("users.usr");
  ASSERT_EQ(r.state, 1) << std::hex << r.status;
  EXPECT_FALSE(zr_user_exists("extra"));
  EXPECT_TRUE(account("op").isLocked()) << "a deliberate lock survives the import";
  EXPECT_EQ(account("op2").loginFails(), 1u);
  auto imported = recorder_->where("act", "15");
  ASSERT_EQ(imported.size(), 1u);
  EXPECT_EQ(imported[0]["op"], "root");
  // The event names the device and file and then the modes in force for users and roles, both 5
  // here.
  EXPECT_EQ(imported[0]["usr"], "HD:users.usr users 5 roles 5");
  // A user of the removed one's name starts afresh.
  ASSERT_EQ(zr_user_seed_user("extra", "Extra1"), 0);
  ASSERT_EQ(manager_->initUserRoles(false), 0);
  // The failed login counted before the removal must not pass to a new user who happens to have
  // the same name.
  EXPECT_EQ(account("extra").loginFails(), 0u);
}

TEST_F(Import, FileNamesThatLeaveTheDeviceAreRefusedBeforeAnyFileCall) {
  begin();
  // Besides the parent path and the device prefix, both kinds of slash, an empty name and a
  // control character are tried.
  for (const char* name : {"../users.usr", "a/b.usr", "a\\b.usr", "C:users.usr", "", "u\x01.usr"}) {
    // The counters of these fault points tell whether a file or XML function was reached at all.
    // Their sum must be the same after all three operations, which means that the name was judged
    // before anything was opened.
    const uint32_t calls = zr_fault_checks("file.create") + zr_fault_checks("file.open") + zr_fault_checks("xml.load") +
                           zr_fault_checks("xml.save");
    Result e = exportTo(name), c = check(name), i = importFrom(name);
    EXPECT_EQ(e.status, code(0xC092601Eu)) << name;
    EXPECT_EQ(c.status, code(0xC092601Du)) << name;
    EXPECT_EQ(i.status, code(0xC092601Du)) << name;
    EXPECT_EQ(zr_fault_checks("file.create") + zr_fault_checks("file.open") + zr_fault_checks("xml.load") +
                  zr_fault_checks("xml.save"),
              calls)
        << name;
  }
  // The refused names come first, then the recorder is emptied, so the one event with act 14 stems
  // from the successful export.
  recorder_->clear();
  Result e = exportTo("users.usr");
  EXPECT_EQ(e.state, 1);
  auto exported = recorder_->where("act", "14");
  ASSERT_EQ(exported.size(), 1u) << "an export leaves its audit event";
  EXPECT_EQ(exported[0]["op"], "root");
}

TEST_F(Import, ReplacingModeReportsAFailedRemoval) {
  exported();
  ASSERT_EQ(zr_user_seed_user("extra", nullptr), 0);
  zr_fault_arm("user.delete", -1);
  // Role mode 0 keeps roles out of it, so the status can come only from the user part and its
  // failed removal.
  setModes(5, 0);
  Result r = importFrom("users.usr");
  zr_fault_clear("user.delete");
  EXPECT_EQ(r.status, code(0xC092601Cu));
  EXPECT_EQ(usertest::diagRecords(code(0xC0901B63u)).size(), 1u);
  EXPECT_TRUE(zr_user_exists("extra"));
}

TEST_F(Import, AnExtEntrySetsItsPasswordAndNoStoreProperty) {
  exported();
  // The entry appended below carries no check value, so it can be imported only without
  // verification.
  service_->setUnchecked(true);
  append("Users",
         "<User ID=\"ext1\" Ext=\"true\" Pwd=\"Secret1\"><URS><Property ID=\"Phone\" Value=\"1\" /></URS>"
         "<Roles><Role ID=\"Operators\" /></Roles></User>");
  Result r = importFrom("users.usr");
  ASSERT_EQ(r.state, 1) << std::hex << r.status;
  EXPECT_TRUE(zr_user_password_is("ext1", "Secret1"));
  EXPECT_TRUE(zr_user_has_role("ext1", "Operators"));
  char value[ZR_USER_PROPERTY_MAX];
  // The entry lists a Phone property under URS, but for an "Ext" user the import must not write it
  // to the store. The password and the role are taken over.
  EXPECT_FALSE(rbacGetProperty(ZR_USER_PROPERTY_USER, "ext1", "Phone", value, sizeof value));
  EXPECT_TRUE(loggedIn("ext1", "Secret1") != 0);
}

TEST_F(Import, AFailingCreateLosesNoUser) {
  exported();
  zr_fault_arm("user.create", -1);
  Result r = importFrom("users.usr");
  zr_fault_clear("user.create");
  EXPECT_EQ(r.status, code(0xC092601Cu));
  EXPECT_TRUE(logged(0xC0901B61u, "op"));
  EXPECT_TRUE(zr_user_exists("op"));
  EXPECT_TRUE(zr_user_password_is("op", "abc12")) << "the user was changed in place, not made anew";
  EXPECT_TRUE(zr_user_has_role("op", "Operators"));
  // If the import deleted a user in order to create it again, a failing create would lose the user
  // together with the password. No delete call at all shows that it does not work that way.
  EXPECT_EQ(zr_user_calls("ZrUserDelete"), 0u);
}

TEST_F(Import, AUserMadeWithoutPasswordCannotLogInUntilOneIsSet) {
  exported();
  removeUser("op2");
  ASSERT_EQ(importFrom("users.usr").state, 1);
  ASSERT_TRUE(zr_user_exists("op2"));
  // The document holds no password for op2. An empty one is tried too, because a user without a
  // password must not be open to a login with an empty string.
  for (const char* password : {"abc12", ""}) {
    Login l;
    login(l, "op2", password);
    EXPECT_EQ(l.result.state, 2) << '"' << password << '"';
  }
  ASSERT_EQ(manager_->changeUserData(root_, "op2", "New12", "", "", {"Operators"}), 0);
  pump();
  EXPECT_NE(loggedIn("op2", "New12"), 0u);
}

TEST_F(Import, AResettingImportLeavesALoginInFlightSound) {
  exported();
  auto before = manager_->getAccount("op");
  ASSERT_TRUE(before);
  before->setLoginTime(12345);
  Result im;
  // The import is only queued here. The login below starts before pump() runs it, so the login is
  // under way while the accounts are reset.
  ASSERT_EQ(service_->importData(root_, "HD", "users.usr", true, &im), 0);
  Login l;
  manager_->loginUser("op", "abc12", &l.handle, &l.result);  // its check ends after the import
  pump();
  EXPECT_EQ(im.state, 1) << std::hex << im.status;
  // Either outcome of the login is accepted. What counts is that its observer is told the end
  // exactly once.
  EXPECT_EQ(l.result.ends, 1);
  before->setLoginTime(1);  // an account of before the reset still writes to sound memory
  auto after = manager_->getAccount("op");
  ASSERT_TRUE(after);
  // The reset has to make a new account object. The old one stays valid through the pointer held
  // in before, but it no longer belongs to the manager.
  EXPECT_NE(after.get(), before.get());
  EXPECT_NE(after->lastLogin(), 12345u) << "the remanent data was cleared";
}

TEST_F(Import, ThreeAdditionalPairsLeaveTheRestEmpty) {
  exported();
  // Changing the pairs makes op's check value wrong, so verification is switched off for this
  // import.
  service_->setUnchecked(true);
  edit("users.usr", "<AdditionalData Key=\"Badge\" Value=\"17\" />",
       "<AdditionalData Key=\"k1\" Value=\"v1\" /><AdditionalData Key=\"k2\" Value=\"v2\" />"
       "<AdditionalData Key=\"k3\" Value=\"v3\" />");
  ASSERT_EQ(importFrom("users.usr").state, 1);
  auto op = manager_->getUser("op");
  ASSERT_TRUE(op);
  // The index counts from 0 while the configuration counts from 1, so pair 2 here is [3] there and
  // pair 3 is the first empty one, [4].
  EXPECT_EQ(op->additionalData(2).first, "k3");
  EXPECT_EQ(op->additionalData(3).first, "");
  std::string text = usertest::configText();
  // Entries [4] to [10] must be present with empty key and value, so that no pair of an earlier,
  // longer list remains behind the three new ones.
  for (int i = 4; i <= 10; ++i) {
    std::string pair = "User#2/addData/[" + std::to_string(i) + "]/";
    EXPECT_NE(text.find(pair + "key : STRING = \n"), std::string::npos) << pair << "\n" << text;
    EXPECT_NE(text.find(pair + "value : STRING = \n"), std::string::npos) << pair;
  }
}

TEST_F(Import, AConfigurationEntryThatCannotBeOpenedFailsOnlyItsUser) {
  exported();
  removeUser("op2");
  edit("users.usr", "Name=\"Root\"", "Name=\"Root2\"");
  service_->setUnchecked(true);
  // Role mode 0 matters for the fault below: with roles imported, a role's configuration entry
  // could be the one that uses up the two failures.
  setModes(2, 0);
  // root's is the first entry to open; the open and its retry fail.
  zr_fault_arm("config.openForWriting", 2);
  Result r = importFrom("users.usr");
  EXPECT_EQ(r.status, code(0xC092601Cu));
  EXPECT_TRUE(logged(0xC0901B61u, "root"));
  EXPECT_EQ(fullName("root"), "Root");
  EXPECT_TRUE(zr_user_exists("op2")) << "the following users are imported";
}

TEST_F(Import, WithoutTheRawSetterNothingIsRead) {
  exported();
  removeUser("op2");
  zr_sym_remove("rbacSetPropertyRaw");
  // The check pass succeeds without the setter. Only the import itself needs it, and it must fail
  // before the first user is touched.
  ASSERT_EQ(check("users.usr").state, 1);
  Result r = importFrom("users.usr");
  zr_sym_reset();
  EXPECT_EQ(r.status, code(0xC092601Cu));
  EXPECT_TRUE(logged(0xC0901B68u, "ZrUserSetProperty"));
  EXPECT_FALSE(zr_user_exists("op2"));
}

TEST_F(Import, CheckPassListsPerMode) {
  struct Case {
    uint32_t userMode, roleMode;
    std::vector<std::string> users, roles;
  };
  // The audit listener is in the exported document too, but it is not expected among the users to
  // overwrite.
  const std::vector<std::string> all{"root", "op", "op2"}, roles{"Admins", "Operators"};
  // Modes 0 and 1 leave existing entries alone, so there is nothing to report. Modes 2 to 5 list
  // the entries found both in the document and in the store. The last row shows that users and
  // roles are judged separately.
  const Case cases[] = {
      {0, 0, {}, {}}, {1, 1, {}, {}}, {2, 2, all, roles}, {3, 4, all, roles}, {5, 5, all, roles}, {4, 0, all, {}},
  };
  exported();
  for (const Case& c : cases) {
    setModes(c.userMode, c.roleMode);
    Result r = check("users.usr");
    ASSERT_EQ(r.state, 1) << c.userMode;
    EXPECT_EQ(list(service_->usersToOverwrite()), c.users) << c.userMode;
    EXPECT_EQ(list(service_->rolesToOverwrite()), c.roles) << c.roleMode;
  }
  // A missing group is logged but does not fail the check pass, and the other group is still
  // worked through. The log calls the Roles group GROUPS.
  cutGroup("Roles");
  setModes(2, 2);
  ASSERT_EQ(check("users.usr").state, 1);
  EXPECT_TRUE(logged(0xC092701Cu, "Section: GROUPS"));
  EXPECT_TRUE(list(service_->rolesToOverwrite()).empty());
  EXPECT_EQ(list(service_->usersToOverwrite()), all) << "users still listed";
  cutGroup("Users");
  ASSERT_EQ(check("users.usr").state, 1);
  EXPECT_TRUE(logged(0xC092701Cu, "Section: USERS"));

  Result missing = check("missing.usr");
  EXPECT_EQ(missing.status, code(0xC092601Du));
  EXPECT_TRUE(logged(0xC092701Du, "missing.usr"));
  EXPECT_TRUE(service_->usersToOverwrite().empty());
}

TEST_F(Import, ImportAfterCheckUsesTheLoadedDocument) {
  exported();
  removeUser("op2");
  ASSERT_EQ(check("users.usr").state, 1);
  // From here on the file can no longer be parsed, so the import can succeed only with the
  // document that the check pass has loaded.
  write("users.usr", "changed meanwhile");
  Result r = importFrom("users.usr");
  EXPECT_EQ(r.state, 1) << std::hex << r.status;
  EXPECT_TRUE(zr_user_exists("op2"));
  EXPECT_TRUE(service_->usersToOverwrite().empty()) << "the lists went with the document";
  // The held document serves a single import. The second one has to read the file, and that now
  // fails.
  r = importFrom("users.usr");
  EXPECT_EQ(r.status, code(0xC092601Du)) << "without a check pass the file is loaded";

  service_->skipImport();  // none held: nothing happens
  write("users.usr", "");
  ASSERT_EQ(exportTo("users.usr").state, 1);
  ASSERT_EQ(check("users.usr").state, 1);
  EXPECT_FALSE(service_->usersToOverwrite().empty());
  // Dropping the held document also empties the conflict lists. The next import goes back to the
  // file, which is why its failure proves that nothing was kept.
  service_->skipImport();
  EXPECT_TRUE(service_->usersToOverwrite().empty());
  write("users.usr", "changed again");
  EXPECT_EQ(importFrom("users.usr").status, code(0xC092601Du)) << "the skipped document is gone";
}

}  // namespace
