// The fixture of the user-management library's tests: a fresh platform with the
// remanent device on a scratch folder, the user store seeded with the roles Admins
// (level 100, administrator, full access) and Operators (level 10, right 0 full
// access) and the users root ("Root1", Admins) and op ("abc12", Operators), the
// KsWarden module loaded and booted through the platform's loader, its exported
// entries, the registry "Line1" with a link to it, and helpers that cycle blocks with
// the background pumped between the calls.
#pragma once
#include <gtest/gtest.h>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "KsWarden.h"
#include "com_access.hpp"
#include "diag_records.hpp"
#include "event_records.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "registry_link.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/file.h"
#include "zr/sim/loader.h"
#include "zr/sim/reset.h"
#include "zr/sim/user.h"

namespace wardentest {

constexpr uint32_t kUserEvent = 0x4090F002u;
constexpr uint32_t kSignEvent = 0x4090F003u;

struct Entries {
  void (*login)(KsWardenLogin_typ*) = nullptr;
  void (*signature)(KsWardenSignature_typ*) = nullptr;
  void (*config)(KsWardenConfig_typ*) = nullptr;
  void (*loginConfig)(KsWardenLoginConfig_typ*) = nullptr;
  DINT (*level)(KsComIdentType*) = nullptr;
  KsWardenAccessRightEnum (*accessRight)(KsComIdentType*, UINT) = nullptr;
  BOOL (*hasRole)(KsComIdentType*, WCHAR_T*) = nullptr;
  DINT (*getData)(WCHAR_T*, WCHAR_T*, WCHAR_T*, UDINT) = nullptr;
};

// A WSTRING variable of the application.
inline std::vector<WCHAR_T> wide(const std::u16string& s, size_t units = 0) {
  std::vector<WCHAR_T> v(s.begin(), s.end());
  v.resize(std::max(units, s.size()) + 1, 0);
  return v;
}
inline std::u16string text(const WCHAR_T* w) {
  std::u16string s;
  while (*w != 0) s.push_back(static_cast<char16_t>(*w++));
  return s;
}

// UISetup of a user-manager screen as the application declares it: its defaults.
inline void managerSetup(KsWardenMgrUISetupType& s) {
  std::memset(&s, 0, sizeof s);
  s.UserListSize = 20;
  s.ScrollWindow = 1;
  std::strcpy(s.FileDevice, "HD");
  std::strcpy(s.FileExtension, "usr");
  s.RoleListSize = 10;
}

inline const char* kGroups =
    "[WardenMgmt/Groups]\n"
    "Group#1/id : STRING = Admins\nGroup#1/level : DINT = 100\nGroup#1/admin : BOOL = TRUE\n"
    "Group#1/rights/[0] : STRING = FullAccess\n"
    "Group#2/id : STRING = Operators\nGroup#2/level : DINT = 10\nGroup#2/admin : BOOL = FALSE\n"
    "Group#2/rights/[0] : STRING = FullAccess\n"
    "[WardenMgmt/Mgr]\nLoginAttempts : UDINT = 3\nPasswordLength : UDINT = 5\nPasswordAlpha : BOOL = TRUE\n"
    "[WardenMgmt/Users]\n";

class WardenModule : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    char templ[] = "/tmp/kswarden_test_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    ASSERT_EQ(zr_file_device_set("KsUserRemData", dir_.c_str()), 0u);
    // An empty account file whose password keys take 1000 rounds, not the default
    // 600,000 (the count is the file's).
    const unsigned char header[16] = {0x74, 0x73, 0x65, 0x6B, 0x44, 0x4D, 0x45, 0x52, 0x00, 0x41, 0x54, 0x32,
                                      0xE8, 0x03, 0, 0};
    std::ofstream(dir_ + "/UsrMgmt.bin", std::ios::binary).write(reinterpret_cast<const char*>(header), 16);
    ASSERT_EQ(zr_user_seed_role("Admins"), 0);
    ASSERT_EQ(zr_user_seed_role("Operators"), 0);
    ASSERT_EQ(zr_user_seed_user("root", "Root1"), 0);
    ASSERT_EQ(zr_user_seed_assign("root", "Admins"), 0);
    ASSERT_EQ(zr_user_seed_user("op", "abc12"), 0);
    ASSERT_EQ(zr_user_seed_assign("op", "Operators"), 0);
    ASSERT_EQ(zr_config_load_text(kGroups), 0);
    ASSERT_EQ(zr_config_load_text(extraConfig()), 0);
    seed();
    recorder_.reset(new zrtest::EventRecorder({kUserEvent, kSignEvent}));
    load();
    line1_ = makeRegistry("Line1");
    link_ = zrtest::linkTo(line1_);
  }
  void TearDown() override {
    pump();  // what the library posted is delivered before it goes
    recorder_.reset();
    zr_platform_reset();
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  virtual const char* extraConfig() { return ""; }
  // More of the user store, seeded before the module loads.
  virtual void seed() {}

  // Loads (and, with `boot`, boots) the module.
  void load(bool boot = true) {
    ASSERT_EQ(zr_module_load(KSWARDEN_MODULE, "KsWarden", &module_), ZR_LD_OK) << zr_loader_error();
    if (!boot) return;
    zr_loader_boot();
    ASSERT_TRUE(zr_module_initialised(module_));
    e_.login = sym<decltype(e_.login)>("KsWardenLogin");
    e_.signature = sym<decltype(e_.signature)>("KsWardenSignature");
    e_.config = sym<decltype(e_.config)>("KsWardenConfig");
    e_.loginConfig = sym<decltype(e_.loginConfig)>("KsWardenLoginConfig");
    e_.level = sym<decltype(e_.level)>("KsWardenLevel");
    e_.accessRight = sym<decltype(e_.accessRight)>("KsWardenAccessRight");
    e_.hasRole = sym<decltype(e_.hasRole)>("KsWardenHasRole");
    e_.getData = sym<decltype(e_.getData)>("KsWardenGetData");
    ASSERT_TRUE(e_.login && e_.signature && e_.config && e_.loginConfig && e_.level && e_.accessRight &&
                e_.hasRole && e_.getData);
  }

  template <class F>
  F sym(const char* name) {
    return reinterpret_cast<F>(zr_module_symbol(module_, name));
  }

  kest::IRegistry* makeRegistry(const char* name) {
    Tavik::Pointer<kest::IRegistry> r;
    auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
    factory->create(r, name, 1);
    EXPECT_TRUE(r) << name;
    if (!r) return nullptr;
    EXPECT_EQ(GetServiceRegistry()->registerService(Tavik::Pointer<kest::IService>(r.get()), nullptr), 0);
    return r.get();
  }
  static bool holds(kest::IRegistry* r, const char* name) {
    Tavik::Pointer<KV::IAbstractService> found;
    r->find(found, name, 0);
    return static_cast<bool>(found);
  }

  static void pump() { zr_com_pump_all(50); }

  // A login block on the fixture's link with its user name and password variables.
  struct LoginBlock {
    KsWardenLogin_typ fb{};
    std::vector<WCHAR_T> user = wide(u"", 60);
    std::vector<WCHAR_T> password = wide(u"", 60);
    void set(const std::u16string& u, const std::u16string& p) {
      user = wide(u, 60);
      password = wide(p, 60);
      fb.UserName = user.data();
      fb.Password = password.data();
    }
  };
  void initLogin(LoginBlock& b, KsComIdentType* link) {
    std::memset(&b.fb, 0, sizeof b.fb);
    b.fb.KsLink = link;
    b.fb.UserName = b.user.data();
    b.fb.Password = b.password.data();
  }
  // One cycle, then the background and event contexts pumped.
  void cycle(LoginBlock& b) {
    e_.login(&b.fb);
    pump();
  }
  // Enable and cycles until Active (at most 10).
  void enable(LoginBlock& b) {
    b.fb.Enable = 1;
    for (int i = 0; i < 10 && !b.fb.Active; ++i) cycle(b);
  }
  // Login edge, then cycles until the command is no longer busy.
  void login(LoginBlock& b, const std::u16string& user, const std::u16string& password) {
    b.set(user, password);
    b.fb.Login = 1;
    cycle(b);
    for (int i = 0; i < 10 && b.fb.CommandBusy; ++i) cycle(b);
    b.fb.Login = 0;
  }
  // login, then the falling edge of Login given (the outputs stay).
  void loginAndRelease(LoginBlock& b, const std::u16string& user, const std::u16string& password) {
    login(b, user, password);
    cycle(b);
  }
  void disable(LoginBlock& b) {
    b.fb.Enable = 0;
    for (int i = 0; i < 20 && (b.fb.Internal[0] != 0 || b.fb.Internal[2] != 0); ++i) cycle(b);
  }

  // A screen instance copied by the application to `copy` while active (the original
  // cleared): the first call there runs as if disabled with Enable kept, later calls
  // start the component again where it now lives. `others` calls the blocks the screen
  // works with, once per cycle.
  template <class Fb, class Others>
  void restartCopy(Fb& original, Fb& copy, void (*screen)(Fb*), Others others) {
    copy = original;
    std::memset(&original, 0, sizeof original);
    screen(&copy);
    EXPECT_FALSE(copy.Active) << "the first call runs as if disabled";
    EXPECT_EQ(copy.Enable, 1);
    for (int i = 0; i < 20 && !copy.Active; ++i) {
      others();
      screen(&copy);
      pump();
    }
    EXPECT_TRUE(copy.Active);
  }
  // Enable FALSE and calls until the runner's recycling has ended.
  template <class Fb>
  void stopScreen(Fb& fb, void (*screen)(Fb*)) {
    fb.Enable = 0;
    for (int i = 0; i < 30 && fb.Internal[2] != 0; ++i) {
      screen(&fb);
      pump();
    }
    EXPECT_EQ(fb.Internal[2], 0u);
  }

  std::vector<zrtest::EventRecord> userEvents() const {
    std::vector<zrtest::EventRecord> out;
    for (auto& r : recorder_->records())
      if (r.type == kUserEvent) out.push_back(r);
    return out;
  }
  std::vector<zrtest::EventRecord> signEvents() const {
    std::vector<zrtest::EventRecord> out;
    for (auto& r : recorder_->records())
      if (r.type == kSignEvent) out.push_back(r);
    return out;
  }

  Entries e_;
  zr_module* module_ = nullptr;
  std::string dir_;
  kest::IRegistry* line1_ = nullptr;
  KsComIdentType link_{};
  std::unique_ptr<zrtest::EventRecorder> recorder_;
};

// A screen block `Fb` of the loaded module (exported as `entry`) on the fixture's link,
// with its connection structure `Ui` cleared: `screen_` calls it, `b_` is its instance.
template <class Fb, class Ui>
class ScreenModule : public WardenModule {
 protected:
  explicit ScreenModule(const char* entry) : entry_(entry) {}
  void SetUp() override {
    WardenModule::SetUp();
    screen_ = sym<void (*)(Fb*)>(entry_);
    ASSERT_NE(screen_, nullptr) << entry_;
    std::memset(&ui_, 0, sizeof ui_);
    b_.KsLink = &link_;
    b_.UIConnect = &ui_;
  }

  const char* entry_;
  void (*screen_)(Fb*) = nullptr;
  Ui ui_;
  Fb b_{};
};

}  // namespace wardentest
