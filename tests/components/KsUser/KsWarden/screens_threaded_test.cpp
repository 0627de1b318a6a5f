// The login and user-manager screens with the background and the event delivery on
// host threads: round after round the login block on their link starts, the screens
// bind its login service and the operator logs in through the login screen, then the
// login block stops and its recycler unregisters and removes the service in the
// background while the application's task keeps calling the screens without waiting.
// Each round both screens show the service gone, and the service is destroyed once
// they let it go (its destruction closes the session the login opened).
#include <cstdint>
#include <cstring>
#include <memory>
#include "kest/user/UserLoginService.hpp"
#include "kest/user/UserManagerService.hpp"
#include "screen_fields.hpp"
#include "warden_fixture.hpp"

namespace wardentest {
namespace {
// Waits for a block's or a job's state, each pass at most a millisecond of the
// communication service's idle wait: this many passes only catch a hang (a minute), not a
// machine too loaded to finish in a fixed time.
constexpr int kPatience = 60000;

class ThreadedScreens : public WardenModule {
 protected:
  void TearDown() override {
    zr_com_wait_idle(60000);
    zr_com_set_threaded(FALSE);
    WardenModule::TearDown();
  }
};

constexpr uint32_t kLoginGone = 0xC0927019u;

TEST_F(ThreadedScreens, ServiceRemovedWhileTheScreensCycleIsFreedOnceTheyLetItGo) {
  auto loginScreen = sym<void (*)(KsWardenLoginUI_typ*)>("KsWardenLoginUI");
  auto managerScreen = sym<void (*)(KsWardenManagerUI_typ*)>("KsWardenManagerUI");
  ASSERT_TRUE(loginScreen && managerScreen);
  std::unique_ptr<KsWardenLoginUIConnectType> lui(new KsWardenLoginUIConnectType);
  std::unique_ptr<KsWardenMgrUIConnectType> mui(new KsWardenMgrUIConnectType);
  std::memset(lui.get(), 0, sizeof *lui);
  std::memset(mui.get(), 0, sizeof *mui);
  KsWardenLoginUI_typ ls{};
  ls.KsLink = &link_;
  ls.UIConnect = lui.get();
  KsWardenManagerUI_typ ms{};
  ms.KsLink = &link_;
  ms.UIConnect = mui.get();
  managerSetup(ms.UISetup);
  LoginBlock l;
  initLogin(l, &link_);
  Tavik::Pointer<kest::IUserManagerService> manager = zrtest::findAs<kest::IUserManagerService>("kest.User");
  ASSERT_TRUE(manager);

  zr_com_set_threaded(TRUE);
  // The application's task: the login block, then the screens.
  auto calls = [&] {
    e_.login(&l.fb);
    loginScreen(&ls);
    managerScreen(&ms);
  };
  // One cycle with the background given its turn.
  auto paced = [&] {
    calls();
    zr_com_wait_idle(1000);
  };
  ls.Enable = 1;
  ms.Enable = 1;
  for (int round = 0; round < 12; ++round) {
    l.fb.Enable = 1;
    auto bound = [&] { return l.fb.Active && ls.Active && ms.Active && ls.StatusID == 0 && ms.StatusID == 0; };
    for (int i = 0; i < kPatience && !bound(); ++i) paced();
    ASSERT_TRUE(bound()) << round << std::hex << " " << ls.StatusID << " " << ms.StatusID;
    put(lui->Login.UserName, u"op");
    put(lui->Login.Password, u"abc12");
    lui->Login.Login = 1;
    for (int i = 0; i < kPatience && !(lui->LoggedIn && lui->Status == ksWARDEN_UI_STATUS_IDLE); ++i) paced();
    ASSERT_TRUE(lui->LoggedIn) << round;
    uint32_t session = 0;
    {
      Tavik::Pointer<KV::IAbstractService> found;
      line1_->find(found, "Login", 0);
      ASSERT_TRUE(found);
      session = static_cast<kest::IUserLoginService*>(found.get())->actUserHandle();
    }
    ASSERT_NE(session, 0u);

    // The recycler takes the service away while the task calls the screens unpaced.
    l.fb.Enable = 0;
    auto gone = [&] {
      return l.fb.Internal[0] == 0 && static_cast<uint32_t>(ls.StatusID) == kLoginGone &&
             static_cast<uint32_t>(ms.StatusID) == kLoginGone;
    };
    for (long i = 0; i < 50000000L && !gone(); ++i) calls();
    ASSERT_TRUE(gone()) << round << std::hex << " " << l.fb.Internal[0] << " " << ls.StatusID << " " << ms.StatusID;
    zr_com_wait_idle(60000);
    EXPECT_EQ(manager->logoutUser(session), static_cast<int32_t>(0xC092600Du))
        << round << ": the service was destroyed and closed its session";
  }
  ls.Enable = 0;
  ms.Enable = 0;
  for (int i = 0; i < kPatience && (ls.Internal[0] != 0 || ms.Internal[0] != 0); ++i) paced();
  EXPECT_EQ(ls.Internal[0], 0u);
  EXPECT_EQ(ms.Internal[0], 0u);
}

}  // namespace
}  // namespace wardentest
