// The user manager over the simulated store: roles Admins (level 100, administrator)
// and Operators (level 10), users root (Admins, "Root1"), op and op2 (Operators,
// "abc12"), the rules given as the text of the section "Mgr" (none: no section), the
// audit events recorded, and helpers that log in and pump the background to the end.
#pragma once
#include <memory>
#include <string>
#include "event_records.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/user/Manager.hpp"
#include "kest/user/RemData.hpp"
#include "kest/user/UserEvent.hpp"
#include "user_fixture.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/user.h"

namespace usertest {

constexpr uint32_t kUserEvent = 0x4090F002u;
constexpr uint32_t kSignEvent = 0x4090F003u;
constexpr const char* kScenarioRules =
    "LoginAttempts : UDINT = 3\nPasswordLength : UDINT = 5\nPasswordAlpha : BOOL = TRUE\n";

inline int32_t code(uint32_t u) { return static_cast<int32_t>(u); }

class ManagerCore : public UserCore {
 protected:
  void SetUp() override { UserCore::SetUp(); }
  void TearDown() override {
    pump();
    if (manager_ != nullptr) delete manager_;
    manager_ = nullptr;
    recorder_.reset();
    UserCore::TearDown();
  }

  // Seeds the store and the configuration, then makes the manager.
  void start(const char* mgrRules = kScenarioRules, const std::string& moreConfig = "") {
    ASSERT_EQ(zr_user_seed_role("Admins"), 0);
    ASSERT_EQ(zr_user_seed_role("Operators"), 0);
    ASSERT_EQ(zr_user_seed_user("root", "Root1"), 0);
    ASSERT_EQ(zr_user_seed_assign("root", "Admins"), 0);
    for (const char* u : {"op", "op2"}) {
      ASSERT_EQ(zr_user_seed_user(u, "abc12"), 0);
      ASSERT_EQ(zr_user_seed_assign(u, "Operators"), 0);
    }
    std::string text =
        "[WardenMgmt/Groups]\n"
        "Group#1/id : STRING = Admins\nGroup#1/level : DINT = 100\nGroup#1/admin : BOOL = TRUE\n"
        "Group#1/rights/[0] : STRING = FullAccess\n"
        "Group#2/id : STRING = Operators\nGroup#2/level : DINT = 10\nGroup#2/admin : BOOL = FALSE\n"
        "Group#2/rights/[0] : STRING = ViewOnly\n";
    if (mgrRules != nullptr) text += std::string("[WardenMgmt/Mgr]\n") + mgrRules;
    text += moreConfig;
    if (mgrRules == nullptr) {
      // The fixture's object has every section: start it anew without "Mgr".
      ASSERT_NE(kest::User::UserConfigBase::service(), nullptr);
      kest::User::UserConfigBase::service()->deleteConfiguration("WardenMgmt");
      text += "[WardenMgmt/Users]\n";
    }
    ASSERT_EQ(zr_config_load_text(text.c_str()), 0);
    // The account store is the library's one: forget the records of earlier tests.
    ASSERT_GE(kest::User::RemDataMgr::instance().initialize("UsrMgmt.bin", "KsUserRemData"), 0);
    ASSERT_EQ(kest::User::RemDataMgr::instance().clear(), 0);
    recorder_.reset(new zrtest::EventRecorder({kUserEvent, kSignEvent}));
    manager_ = new kest::User::Manager(*factory_, "WardenMgmt", "UsrMgmt.bin");
    manager_->acquire();
  }
  struct Login {
    Result result;
    uint32_t handle = 0;
  };
  // A login through the manager, pumped to its end.
  void login(Login& l, const char* name, const char* password) {
    manager_->loginUser(name, password, &l.handle, &l.result);
    pump();
  }
  uint32_t loggedIn(const char* name, const char* password) {
    Login l;
    login(l, name, password);
    EXPECT_EQ(l.result.state, 1) << name << " " << std::hex << l.result.status;
    return l.handle;
  }
  kest::User::UserAccount& account(const char* name) {
    auto a = manager_->getAccount(name);
    EXPECT_TRUE(a) << name;
    return *a;
  }
  std::vector<zrtest::EventRecord> userEvents() const {
    std::vector<zrtest::EventRecord> out;
    for (auto& r : recorder_->records())
      if (r.type == kUserEvent) out.push_back(r);
    return out;
  }
  // A component registry of that name, attached to "kest.Com.Main" when asked.
  static Tavik::Pointer<kest::IRegistry> makeRegistry(const char* name, bool attachToMain) {
    Tavik::Pointer<kest::IRegistry> r;
    auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
    EXPECT_TRUE(factory);
    if (!factory) return r;
    factory->create(r, name, 1);
    EXPECT_TRUE(r) << name;
    if (r && attachToMain) {
      Tavik::Pointer<KV::IAbstractService> found;
      zrtest::com()->findService(found, "kest.Com.Main", 0x300002u);
      auto main = kest::serviceCast<kest::IRegistry>(found);
      EXPECT_GE(main->registerService(Tavik::Pointer<kest::IService>(r.get()), nullptr), 0);
    }
    return r;
  }
  void advanceSeconds(uint32_t s) { zr_clock_advance_us(uint64_t(s) * 1000000u); }

  kest::User::Manager* manager_ = nullptr;
  std::unique_ptr<zrtest::EventRecorder> recorder_;
};

}  // namespace usertest
