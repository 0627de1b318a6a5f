// The user-manager screen with the background and the event delivery on host threads:
// while the screen and a login block on its link are cycled (the login block logging
// root in and out), another party adds and removes users of the user store from a
// thread of its own, and the change hook reloads the manager's users and roles meanwhile.
// Once things are quiet the screen's list shows exactly the users that are left.
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include "warden_fixture.hpp"

namespace wardentest {
namespace {
// Waits for a block's or a job's state, each pass at most a millisecond of the
// communication service's idle wait: this many passes only catch a hang (a minute), not a
// machine too loaded to finish in a fixed time.
constexpr int kPatience = 60000;

class ThreadedManagerScreen : public WardenModule {
 protected:
  void TearDown() override {
    zr_com_wait_idle(60000);
    zr_com_set_threaded(FALSE);
    WardenModule::TearDown();
  }
};

TEST_F(ThreadedManagerScreen, ListIsRightOnceTheStoreIsQuiet) {
  auto screen = sym<void (*)(KsWardenManagerUI_typ*)>("KsWardenManagerUI");
  ASSERT_NE(screen, nullptr);
  std::unique_ptr<KsWardenMgrUIConnectType> ui(new KsWardenMgrUIConnectType);
  std::memset(ui.get(), 0, sizeof *ui);
  KsWardenManagerUI_typ b{};
  b.KsLink = &link_;
  b.UIConnect = ui.get();
  managerSetup(b.UISetup);
  LoginBlock l;
  initLogin(l, &link_);

  zr_com_set_threaded(TRUE);
  // One cycle of the application's task: the login block, then the screen.
  auto cycle = [&] {
    e_.login(&l.fb);
    screen(&b);
    zr_com_wait_idle(1000);
  };
  l.fb.Enable = 1;
  b.Enable = 1;
  for (int i = 0; i < kPatience && !(l.fb.Active && b.Active); ++i) cycle();
  ASSERT_TRUE(l.fb.Active);
  ASSERT_TRUE(b.Active) << std::hex << b.StatusID;

  std::atomic<bool> done{false};
  std::thread other([&] {
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 10; ++i) zr_user_external_create_user(("t" + std::to_string(i)).c_str());
      for (int i = 0; i < 10; ++i)
        if (round < 2 || i < 5) zr_user_external_delete_user(("t" + std::to_string(i)).c_str());
    }
    done.store(true);
  });
  for (int i = 0; i < 2000 && !done.load(); ++i) {
    l.set(u"root", u"Root1");
    l.fb.Login = (i % 8) < 4 ? 1 : 0;
    l.fb.Logout = (i % 8) >= 4 ? 1 : 0;
    cycle();
  }
  other.join();
  l.fb.Login = 0;
  l.fb.Logout = 0;
  // A detail read while the hook's reload had emptied the manager's users and roles may
  // have failed: the operator acknowledges it.
  UINT shown = 0;
  for (int i = 0; i < 10; ++i) {
    if (ui->Status == ksWARDEN_UI_STATUS_ERROR) {
      shown = ui->MessageBox.ErrorNumber;
      ui->MessageBox.Confirm = 1;
    }
    cycle();
  }
  if (shown != 0) {
    EXPECT_TRUE(shown == 0x7001u || shown == 0x7006u) << "only a user or role not found: " << shown;
  }

  const std::u16string expected[] = {u"op", u"root", u"t5", u"t6", u"t7", u"t8", u"t9"};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(text(ui->User.List.UserNames[i]), expected[i]) << i;
  EXPECT_EQ(text(ui->User.List.UserNames[7]), u"");
  EXPECT_EQ(ui->User.List.MaxSelection, 6u);
  EXPECT_EQ(ui->Status, ksWARDEN_UI_STATUS_IDLE) << ui->MessageBox.ErrorNumber;
  EXPECT_EQ(b.StatusID, 0);

  b.Enable = 0;
  l.fb.Enable = 0;
  for (int i = 0; i < kPatience && (b.Internal[0] != 0 || l.fb.Internal[0] != 0); ++i) cycle();
  EXPECT_EQ(b.Internal[0], 0u);
}

}  // namespace
}  // namespace wardentest
