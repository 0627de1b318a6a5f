// The audit trail as a subscriber of the event service sees it: one table drives every
// user action (1 to 13) and every signature type (0 to 3) through the manager, a login
// service and a signature service, and checks each record's keys and values in order.
#include <functional>
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/user/LoginService.hpp"
#include "kest/user/Signature/Signature.hpp"
#include "manager_fixture.hpp"

using namespace kest::User;
using usertest::code;
using usertest::Result;
using Values = std::vector<std::pair<std::string, std::string>>;

namespace {

class AuditTest : public usertest::ManagerCore {};

Values user(const char* desc, const char* op, const char* map, const char* usr, int act) {
  return {{"desc", desc}, {"op", op}, {"map", map}, {"usr", usr}, {"act", std::to_string(act)}};
}
Values signature(const char* op, int typ, uint32_t err, const char* typt, const char* cmt) {
  return {{"desc", "ESignature"}, {"op", op},     {"map", "Line1"}, {"typ", std::to_string(typ)},
          {"err", std::to_string(code(err))}, {"act", "42"}, {"typt", typt}, {"id", "Press"}, {"cmt", cmt}};
}

TEST_F(AuditTest, EveryActionAndSignatureTypeInOrder) {
  start("LoginAttempts : UDINT = 1\nPasswordAlpha : BOOL = TRUE\nNoDelete : BOOL = FALSE\n"
        "SignAttempts : UDINT = 2\n");
  ASSERT_EQ(zr_config_load_text("[Line1/Login]\nAutoLogout : DINT = 1\n"
                                "[Line1/ESign]\nIdent : STRING = Press\nActions/[0]/ID : DINT = 42\n"
                                "Actions/[0]/UserLevel : DINT = 50\n"),
            0);
  Tavik::Pointer<kest::IRegistry> line = makeRegistry("Line1", false);
  ASSERT_TRUE(line);
  Tavik::Pointer<kest::IUserManagerService> mgr(manager_);
  Tavik::Pointer<LoginService> login(new LoginService(mgr));
  Tavik::Pointer<Signature> sign(new Signature(mgr));
  ASSERT_GE(line->registerService(Tavik::Pointer<kest::IService>(login.get()), nullptr), 0);
  ASSERT_GE(line->registerService(Tavik::Pointer<kest::IService>(sign.get()), nullptr), 0);
  ASSERT_EQ(sign->attachConfiguration("Line1"), 0);
  Result r;
  uint32_t root = 0;
  manager_->loginUser("root", "Root1", &root, &r);
  pump();
  ASSERT_EQ(r.state, 1);
  recorder_->clear();
  auto viaLogin = [&](const char* n, const char* p) { login->loginUser(n, p, &r); };
  auto signAs = [&](const char* n, const char* p, const char* c) { sign->sign(n, p, c, 42, &r); };

  struct Row {
    const char* what;
    std::function<void()> run;
    std::vector<Values> expected;
  } rows[] = {
      {"1", [&] { viaLogin("op", "abc12"); }, {user("User Logged In", "op", "Line1", "", 1)}},
      {"9 own", [&] { EXPECT_EQ(login->changePassword("new12"), 0); },
       {user("Password Changed", "op", "", "op", 9)}},
      {"2", [&] { EXPECT_EQ(login->logoutUser(), 0); }, {user("User Logged Out", "op", "Line1", "", 2)}},
      {"3", [&] { viaLogin("op2", "abc12"); pump(); zr_clock_advance_us(1000000u); login->cyclic(false); },
       {user("User Logged In", "op2", "Line1", "", 1), user("User Auto LogOut", "op2", "Line1", "", 3)}},
      {"4", [&] { manager_->addUser(root, "amy", "amy12", "", "", {"Operators"}, &r); },
       {user("New User Added", "root", "", "amy", 4)}},
      {"12", [&] { manager_->addRole(root, "Guests", 5, false, {}, &r); },
       {user("Group Added", "root", "", "Guests", 12)}},
      {"6", [&] { EXPECT_EQ(manager_->lockUser(root, "amy"), 0); }, {user("User Locked", "root", "", "amy", 6)}},
      {"7", [&] { EXPECT_EQ(manager_->unlockUser(root, "amy"), 0); },
       {user("User Unlocked", "root", "", "amy", 7)}},
      {"9 admin", [&] { EXPECT_EQ(manager_->changeUserData(root, "amy", "amy34", "", "", {"Operators"}), 0); },
       {user("Password Changed", "root", "", "amy", 9)}},
      {"5", [&] { EXPECT_EQ(manager_->removeUser(root, "amy"), 0); }, {user("User Deleted", "root", "", "amy", 5)}},
      {"13", [&] { EXPECT_EQ(manager_->removeRole(root, "Guests"), 0); },
       {user("Group Deleted", "root", "", "Guests", 13)}},
      {"10", [&] { viaLogin("ghost", "abc12"); }, {user("Failed Login (Name)", "", "Line1", "ghost", 10)}},
      {"11", [&] { viaLogin("op", "wrong"); }, {user("Failed Login (Password)", "op", "Line1", "", 11)}},
      {"8", [&] { viaLogin("op", "new12"); }, {user("User Password Locked", "", "", "op", 8)}},
      {"sign 0", [&] { signAs("root", "Root1", "batch"); }, {signature("root", 0, 0, "OK", "batch")}},
      {"sign 2", [&] { sign->state(); sign->abort(42); }, {signature("", 2, 0, "ABORT", "")}},
      {"sign 1", [&] { sign->state(); signAs("op2", "abc12", "low"); },
       {signature("op2", 1, 0xC0926005u, "FAIL", "")}},
      {"sign 3 (LoginAttempts 1 locks root at the second)", [&] { signAs("root", "bad", ""); pump(); signAs("root", "bad", ""); },
       {signature("root", 1, 0xC0926000u, "FAIL", ""), user("User Password Locked", "", "", "root", 8),
        signature("root", 1, 0xC0926008u, "FAIL", ""), signature("root", 3, 0xC0926026u, "FATAL", "")}},
  };
  for (auto& row : rows) {
    recorder_->clear();
    row.run();
    pump();
    auto got = recorder_->records();
    ASSERT_EQ(got.size(), row.expected.size()) << row.what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].values, row.expected[i]) << row.what << " #" << i;
  }
  sign->detachConfiguration();
  line->unregisterService(Tavik::Pointer<kest::IService>(sign.get()));
  line->unregisterService(Tavik::Pointer<kest::IService>(login.get()));
}

}  // namespace
