// The library through the loaded module: what its start registers and asks for, the
// scenario of a login, a signature and a logout with their audit, the unload and a
// second load, the failures the start and the change hook log, and the IEC functions.
#include "kest/Service.hpp"
#include "kest/platform/IBuilderService.hpp"
#include "kest/user/SignatureService.hpp"
#include "kest/user/UserExportService.hpp"
#include "kest/user/UserLoginService.hpp"
#include "kest/user/UserManagerService.hpp"
#include "warden_fixture.hpp"

namespace wardentest {
namespace {

// The tests drive blocks cycle by cycle through the entry points e_ of the loaded module, and
// pump() lets the background work that answers them run, so a result appears some calls after its
// request. Waiting loops have an upper bound, so a missing answer fails the test instead of
// hanging it. Tests that unload the module first let their blocks finish and drop the services
// they hold. Services created on the stack are taken out of the registry before they go out of
// scope.
constexpr int32_t kLogRegisterManager = static_cast<int32_t>(0xC0901B69u);

class WardenLibrary : public WardenModule {};

// Waits for the outcome of a signature (the screens issue's screen does the same).
class SignResult final : public kest::IAsyncResult {
 public:
  bool started() override { return true; }
  bool completed() override {
    state = 1;
    return true;
  }
  bool failed(int32_t s) override {
    state = 2;
    status = s;
    return true;
  }
  bool aborted() override {
    state = 3;
    return true;
  }
  // 0 means that no answer has come yet, 1 completed, 2 failed with the code in status, and 3
  // aborted, so a missing answer can be told from a refusal.
  int state = 0;
  int32_t status = 0;
};

TEST_F(WardenLibrary, StartRegistersTheManagerAndAsksTheBuilderOnce) {
  EXPECT_TRUE(zrtest::findAs<kest::IUserManagerService>("kest.User"));
  EXPECT_TRUE(zrtest::findAs<kest::IUserExportService>("kest.User.Export"));
  // The count is asserted first because the call at index 0 is read next. It also shows that the
  // start asks once and not repeatedly.
  ASSERT_EQ(zr_builder_count(), 1u);
  zr_builder_call c;
  ASSERT_TRUE(zr_builder_get(0, &c));
  EXPECT_STREQ(c.type, "kswarden");
  EXPECT_STREQ(c.path, "Application/kest/Config");
  for (uint32_t w : c.words) EXPECT_EQ(w, 0u);
}

TEST_F(WardenLibrary, LoginSignatureLogoutAndReload) {
  LoginBlock b;
  initLogin(b, &link_);
  b.fb.LifeSign = 1;
  enable(b);
  ASSERT_TRUE(b.fb.Active);
  EXPECT_EQ(b.fb.StatusID, 0);

  b.set(u"op", u"abc12");
  b.fb.Login = 1;
  // The block is called without the background, so the login is started but cannot be answered
  // yet. This is the moment at which CommandBusy is set and CommandDone is not.
  e_.login(&b.fb);
  EXPECT_TRUE(b.fb.CommandBusy);
  EXPECT_FALSE(b.fb.CommandDone);
  for (int i = 0; i < 10 && !b.fb.CommandDone; ++i) cycle(b);
  EXPECT_TRUE(b.fb.CommandDone);
  EXPECT_FALSE(b.fb.CommandBusy);
  EXPECT_EQ(text(b.fb.CurrentUser), u"op");
  EXPECT_EQ(b.fb.CurrentLevel, 10);
  EXPECT_EQ(b.fb.AccessRights[0], ksWARDEN_ACCESS_FULL);
  EXPECT_EQ(b.fb.AccessRights[1], ksWARDEN_ACCESS_UNDEFINED);
  EXPECT_EQ(e_.level(&link_), 10);
  // CommandDone stays set while Login is held; the falling edge seen in the next cycle clears it.
  b.fb.Login = 0;
  cycle(b);
  EXPECT_FALSE(b.fb.CommandDone);

  // A signature on a second link, signed through its "Sign" service as the screen does.
  kest::IRegistry* line2 = makeRegistry("Line2");
  KsComIdentType link2 = zrtest::linkTo(line2);
  // Action 42 is configured with level 50. root, who signs below, logs in with level 100 in the
  // user-store test, while op has only 10.
  ASSERT_EQ(zr_config_load_text("[Line2/ESign]\nUserLevel : DINT = -1\nActions/[0]/ID : DINT = 42\n"
                                "Actions/[0]/UserLevel : DINT = 50\n"),
            0);
  KsWardenSignature_typ s{};
  s.KsLink = &link2;
  s.Enable = 1;
  for (int i = 0; i < 10 && !s.Active; ++i) {
    e_.signature(&s);
    pump();
  }
  ASSERT_TRUE(s.Active) << std::hex << s.StatusID;
  Tavik::Pointer<KV::IAbstractService> found;
  line2->find(found, "Sign", 0);
  // The interface is checked before the cast below, because static_cast does not verify the type
  // at run time.
  ASSERT_TRUE(found && found->hasInterface(kest::ISignatureService::id_));
  SignResult sr;
  // The service is given the bare address of sr, so sr has to outlive the answer, which the
  // following pump() delivers.
  static_cast<kest::ISignatureService*>(found.get())->sign("root", "Root1", "ok", 42, &sr);
  pump();
  EXPECT_EQ(sr.state, 1);
  // The block shows the signature for one call only: this call sets Released with action 42, and
  // the next one clears both, with ActionID back at 0.
  e_.signature(&s);
  EXPECT_TRUE(s.Released);
  EXPECT_FALSE(s.Rejected);
  EXPECT_EQ(s.ActionID, 42);
  e_.signature(&s);
  EXPECT_FALSE(s.Released);
  EXPECT_EQ(s.ActionID, 0);

  b.fb.Logout = 1;
  cycle(b);
  EXPECT_TRUE(b.fb.CommandDone);
  EXPECT_EQ(text(b.fb.CurrentUser), u"");
  // After a logout the level is 0, unlike the -1 that a link without a login block answers.
  EXPECT_EQ(e_.level(&link_), 0);
  pump();

  std::vector<std::string> acts;
  for (auto& e : userEvents()) acts.push_back(e["act"]);
  EXPECT_EQ(acts, (std::vector<std::string>{"1", "2"}));
  auto signs = signEvents();
  ASSERT_FALSE(signs.empty());
  EXPECT_EQ(signs[0]["typ"], "0");

  found.reset();  // before the block's recycling ends the service
  disable(b);
  s.Enable = 0;
  // Internal[0] stays nonzero until the block has let go of its instance. Disabling takes several
  // cycles with the background, and the module is unloaded only afterwards.
  for (int i = 0; i < 20 && s.Internal[0] != 0; ++i) {
    e_.signature(&s);
    pump();
  }
  recorder_.reset();
  ASSERT_EQ(zr_module_unload("KsWarden"), 0u);
  EXPECT_FALSE(zrtest::findAs<kest::IUserManagerService>("kest.User"));
  EXPECT_FALSE(zrtest::findAs<kest::IUserExportService>("kest.User.Export"));
  load();
  EXPECT_TRUE(zrtest::findAs<kest::IUserManagerService>("kest.User"));
  EXPECT_TRUE(zrtest::findAs<kest::IUserExportService>("kest.User.Export"));
  // The recycled login block took its registry with it: a fresh one, as a link block makes.
  KsComIdentType link3 = zrtest::linkTo(makeRegistry("Line3"));
  LoginBlock again;
  initLogin(again, &link3);
  enable(again);
  login(again, u"op", u"abc12");
  EXPECT_EQ(again.fb.CurrentLevel, 10);
  disable(again);
}

// A service that takes the manager's name first.
class Squatter final : public kest::ServiceBase<kest::IService> {
 public:
  Squatter() : ServiceBase("kest.User") {}
};

TEST_F(WardenLibrary, RefusedRegistrationOfTheManagerIsLoggedAndTheStartGoesOn) {
  ASSERT_EQ(zr_module_unload("KsWarden"), 0u);
  Squatter squatter;
  // The extra reference keeps the count of this stack object above zero while counted pointers to
  // it come and go, so that none of them tries to destroy it.
  squatter.acquire();
  ASSERT_GE(zrtest::com()->registerService(Tavik::Pointer<kest::IService>(&squatter), nullptr), 0);
  Squatter second;
  second.acquire();
  // A second service of the same name is registered only to learn the code of the refusal, so the
  // logged argument can be compared with the real value instead of a fixed number.
  const int32_t refusal = zrtest::com()->registerService(Tavik::Pointer<kest::IService>(&second), nullptr);
  ASSERT_LT(refusal, 0);
  // Cleared after the test's own refused attempt, so that the single record expected below can
  // only come from loading the module.
  zr_diag_clear();
  const uint32_t builds = zr_builder_count();
  load();
  auto logged = zrtest::diagRecords(kLogRegisterManager);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_STREQ(logged[0].source, "KsWarden");
  ASSERT_GE(logged[0].arg_count, 1u);
  // Unchanged by the user-management conversion (the log keeps the low word of a
  // facility-0 status).
  EXPECT_EQ(logged[0].args[0].i, refusal & 0xFFFF);
  EXPECT_EQ(zr_builder_count(), builds + 1) << "the start goes on after the refusal";
  // The module goes first, then the squatter leaves the registry, which must not keep a pointer to
  // a stack object after the test returns.
  ASSERT_EQ(zr_module_unload("KsWarden"), 0u);
  zrtest::com()->unregisterService(Tavik::Pointer<kest::IService>(&squatter));
}

TEST_F(WardenLibrary, ChangeOfTheUserStoreReloadsTheUsers) {
  ASSERT_EQ(zr_user_external_delete_user("op"), 0);
  LoginBlock b;
  initLogin(b, &link_);
  enable(b);
  loginAndRelease(b, u"op", u"abc12");
  EXPECT_EQ(b.fb.StatusID, 0) << "the failure was shown until Login fell";
  login(b, u"op", u"abc12");
  // A deleted user gets the same status as a wrong password, so the block's output does not reveal
  // that the name is unknown.
  EXPECT_EQ(b.fb.StatusID, ksWARDEN_ERR_PASSWORD_INCORRECT) << "op is gone from the manager too";
  cycle(b);
  login(b, u"root", u"Root1");
  EXPECT_EQ(b.fb.CurrentLevel, 100);
  disable(b);
}

// ---- IEC functions ----

TEST_F(WardenLibrary, FunctionsWithoutALoginBlockAnswerTheirDefaults) {
  KsComIdentType bad = link_;
  // Flipping the lowest bit makes the word differ from the right one whatever its value was, while
  // the first word of the copied link stays valid.
  bad.Internal[1] ^= 1;
  kest::IRegistry* empty = makeRegistry("Empty");
  KsComIdentType noLogin = zrtest::linkTo(empty);
  std::vector<WCHAR_T> role = wide(u"Operators");
  struct Case {
    const char* what;
    KsComIdentType* link;
  } cases[] = {{"null link", nullptr}, {"bad check word", &bad}, {"no Login", &noLogin}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(e_.level(c.link), -1);
    EXPECT_EQ(e_.accessRight(c.link, 0), ksWARDEN_ACCESS_UNDEFINED);
    EXPECT_FALSE(e_.hasRole(c.link, role.data()));
  }
}

TEST_F(WardenLibrary, FunctionsReadTheLoginOfTheLink) {
  LoginBlock b;
  initLogin(b, &link_);
  enable(b);
  login(b, u"op", u"abc12");
  ASSERT_EQ(b.fb.CurrentLevel, 10);
  EXPECT_EQ(e_.level(&link_), 10);
  EXPECT_EQ(e_.accessRight(&link_, 0), ksWARDEN_ACCESS_FULL);
  EXPECT_EQ(e_.accessRight(&link_, 7), ksWARDEN_ACCESS_UNDEFINED);
  // Valid indexes are 0 to 19. An index beyond them answers the same as an unassigned right such
  // as 7.
  EXPECT_EQ(e_.accessRight(&link_, 25), ksWARDEN_ACCESS_UNDEFINED) << "beyond the twenty rights";
  std::vector<WCHAR_T> role = wide(u"Operators"), other = wide(u"Admins");
  EXPECT_TRUE(e_.hasRole(&link_, role.data()));
  EXPECT_FALSE(e_.hasRole(&link_, other.data()));
  EXPECT_FALSE(e_.hasRole(&link_, nullptr)) << "a null role asks for the empty name";
  disable(b);
}

}  // namespace
}  // namespace wardentest
