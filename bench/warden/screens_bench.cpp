// The operator screens of the user-management library on its static twin.
// IdleLoginScreen: one cyclic call of an active KsWardenLoginUI with op logged in at the
// login block of its link and no request; "allocs_per_call" (operator new) and
// "heap_allocs_per_op" (platform heap) show that it allocates nothing; x_floor against
// the framework's own idle block (framework_idle_block.hpp: the link check, the
// runner's command and status handling and the component's call, which every block
// makes in each cycle).
// ManagerPageRefresh: one refresh of the user-manager screen's user page (20 rows from
// the middle of 1,001 users, the manager's query of the users as the screen makes it);
// "lock_held_us" is how long the manager's users lock is held in it (from the first
// user reported to the end of the walk); x_floor against the same refresh written
// plainly in the same run: the manager's update counter read, one walk of the users
// (traverseUsers, as any reader of the manager's users must make it) whose visitor
// counts them, skips to the page and writes the page's 20 rows (the name converted
// into the row's UTF-16 field by a plain loop, the option from whether the user is
// active), then clears the rows left over.
// IdleManagerScreen: one cyclic call of an active KsWardenManagerUI among the 1,001
// users with nothing changing; allocations per call as above; x_floor against the
// framework's own idle block, as above.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include "floor_ratio.hpp"
#include "framework_idle_block.hpp"
#include "heap_counter.hpp"
#include "host_new_counter.hpp"
#include "kswarden_fixture.hpp"
#include "plain_text.hpp"
#include "kest/user/UserLoginService.hpp"
#include "kest/user/UserManagerService.hpp"
#include "ui/ManagerLists.hpp"

namespace {

using kswardenbench::Library;
using kswardenbench::LoginFb;

// A login screen on the link, active, with op logged in through it.
struct LoginScreen {
  LoginScreen(KsComIdentType* link, LoginFb& login) : login_(login) {
    std::memset(&ui, 0, sizeof ui);
    std::memset(&fb, 0, sizeof fb);
    fb.KsLink = link;
    fb.UIConnect = &ui;
    fb.Enable = 1;
    for (int i = 0; i < 20 && !fb.Active; ++i) cycle();
    const char16_t user[] = u"op", password[] = u"abc12";
    std::memcpy(ui.Login.UserName, user, sizeof user);
    std::memcpy(ui.Login.Password, password, sizeof password);
    ui.Login.Login = 1;
    for (int i = 0; i < 20 && !(ui.LoggedIn && ui.Status == ksWARDEN_UI_STATUS_IDLE); ++i) cycle();
    if (!ui.LoggedIn) std::abort();
  }
  ~LoginScreen() {
    fb.Enable = 0;
    for (int i = 0; i < 30 && fb.Internal[0] != 0; ++i) cycle();
  }
  void cycle() {
    KsWardenLogin(&login_.fb);
    KsWardenLoginUI(&fb);
    zr_com_pump_all(50);
  }
  LoginFb& login_;
  KsWardenLoginUIConnectType ui;
  KsWardenLoginUI_typ fb;
};

void BM_IdleLoginScreen(benchmark::State& state) {
  Library lib;
  LoginFb login(&lib.link);
  LoginScreen screen(&lib.link, login);
  const uint64_t news = zrbench::hostNewCalls();
  zrbench::HeapCounter heap;
  for (auto _ : state) {
    KsWardenLoginUI(&screen.fb);
    benchmark::DoNotOptimize(screen.ui.Status);
  }
  heap.report(state);
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(zrbench::hostNewCalls() - news) / state.iterations());
  if (screen.ui.Status != ksWARDEN_UI_STATUS_IDLE || !screen.ui.LoggedIn) state.SkipWithError("the screen is not idle");
  zrbench::FrameworkIdleBlock idle;
  if (!idle.active()) return state.SkipWithError("the framework's idle block is not active");
  zrbench::reportFloor(state, [&] { KsWardenLoginUI(&screen.fb); }, [&] { idle.call(); });
}
BENCHMARK(BM_IdleLoginScreen);

using kest::IUserManagerService;
using Clock = std::chrono::steady_clock;

// The user manager as the screen's commands find it, forwarding to the library's and
// timing how long a walk of the users holds the users lock: the manager reports the
// users with the lock held and the walk's end once it has let it go.
class TimedManager final : public kest::ServiceBase<IUserManagerService> {
 public:
  explicit TimedManager(IUserManagerService& m) : ServiceBase("kest.User"), m_(m) {}

  int32_t traverseUsers(IUserQuery& query) override {
    Timed t(query, held);
    return m_.traverseUsers(t);
  }
  uint32_t userUpdateCount() override { return m_.userUpdateCount(); }
  uint32_t roleUpdateCount() override { return m_.roleUpdateCount(); }
  int32_t traverseRoles(IRoleQuery& q) override { return m_.traverseRoles(q); }
  int32_t getUserInfo(llvm::StringRef n, IUserQuery& q) override { return m_.getUserInfo(n, q); }
  void loginUser(llvm::StringRef n, llvm::StringRef p, uint32_t* h, kest::IAsyncResult* r) override {
    m_.loginUser(n, p, h, r);
  }
  void tryLoginUser(llvm::StringRef n, llvm::StringRef p, kest::IAsyncResult* r) override { m_.tryLoginUser(n, p, r); }
  int32_t logoutUser(uint32_t h) override { return m_.logoutUser(h); }
  void addUser(uint32_t h, llvm::StringRef n, llvm::StringRef p, llvm::StringRef f, llvm::StringRef pr, Names r,
               kest::IAsyncResult* a) override {
    m_.addUser(h, n, p, f, pr, r, a);
  }
  void addUser(uint32_t h, llvm::StringRef n, llvm::StringRef p, llvm::StringRef f, llvm::StringRef pr, Names r,
               DataPairs d, kest::IAsyncResult* a) override {
    m_.addUser(h, n, p, f, pr, r, d, a);
  }
  int32_t removeUser(uint32_t h, llvm::StringRef n) override { return m_.removeUser(h, n); }
  int32_t changePassword(uint32_t h, llvm::StringRef p) override { return m_.changePassword(h, p); }
  int32_t changeUserData(uint32_t h, llvm::StringRef n, llvm::StringRef p, llvm::StringRef f, llvm::StringRef pr,
                         Names r) override {
    return m_.changeUserData(h, n, p, f, pr, r);
  }
  int32_t changeUserData(uint32_t h, llvm::StringRef n, llvm::StringRef p, llvm::StringRef f, llvm::StringRef pr,
                         Names r, DataPairs d) override {
    return m_.changeUserData(h, n, p, f, pr, r, d);
  }
  int32_t lockUser(uint32_t h, llvm::StringRef n) override { return m_.lockUser(h, n); }
  int32_t unlockUser(uint32_t h, llvm::StringRef n) override { return m_.unlockUser(h, n); }
  void addRole(uint32_t h, llvm::StringRef n, int32_t l, bool a, Rights r, kest::IAsyncResult* res) override {
    m_.addRole(h, n, l, a, r, res);
  }
  int32_t removeRole(uint32_t h, llvm::StringRef n) override { return m_.removeRole(h, n); }
  int32_t changeRoleData(uint32_t h, llvm::StringRef n, int32_t l, bool a, Rights r) override {
    return m_.changeRoleData(h, n, l, a, r);
  }
  PasswordCriteriaEnum checkPasswordStrength(llvm::StringRef p) override { return m_.checkPasswordStrength(p); }
  bool checkUserNameOk(llvm::StringRef n) override { return m_.checkUserNameOk(n); }
  uint32_t maxFailedLogins() override { return m_.maxFailedLogins(); }
  bool canEditUser(uint32_t h, llvm::StringRef n) override { return m_.canEditUser(h, n); }
  bool canEditRole(uint32_t h, llvm::StringRef n) override { return m_.canEditRole(h, n); }

  Clock::duration held{};

 private:
  class Timed final : public IUserQuery {
   public:
    Timed(IUserQuery& q, Clock::duration& held) : q_(q), held_(held) {}
    void onStart() override { q_.onStart(); }
    bool onUser(IUserInfo& u, IUserData& d) override {
      if (!locked_) {
        locked_ = true;
        from_ = Clock::now();
      }
      return q_.onUser(u, d);
    }
    void onEnd() override {
      if (locked_) held_ += Clock::now() - from_;
      q_.onEnd();
    }

   private:
    IUserQuery& q_;
    Clock::duration& held_;
    Clock::time_point from_{};
    bool locked_ = false;
  };

  IUserManagerService& m_;
};

class EmptyVisitor final : public IUserManagerService::IUserQuery {
 public:
  void onStart() override {}
  bool onUser(IUserManagerService::IUserInfo&, IUserManagerService::IUserData&) override {
    ++users;
    return true;
  }
  void onEnd() override {}
  int users = 0;
};

// The floor's visitor: the page's rows written plainly.
class PlainRows final : public IUserManagerService::IUserQuery {
 public:
  PlainRows(KsWardenMgrUIUserListType& list, int skip) : list_(list), skip_(skip) {}
  void onStart() override {}
  bool onUser(IUserManagerService::IUserInfo& user, IUserManagerService::IUserData&) override {
    if (seen++ < skip_) return true;
    if (written_ < 20) {
      const llvm::StringRef name = user.identifier();
      wardenbench::utf8ToWide(name.data(), name.size(), list_.UserNames[written_], 51);
      list_.UserOptions[written_] = user.isActive() ? 0 : 1;
      ++written_;
    }
    return true;
  }
  void onEnd() override {
    for (int i = written_; i < 20; ++i) list_.UserNames[i][0] = 0;
  }
  int seen = 0;

 private:
  KsWardenMgrUIUserListType& list_;
  int skip_;
  int written_ = 0;
};

constexpr int kOperators = 1000;

void BM_ManagerPageRefresh(benchmark::State& state) {
  Library lib(kOperators);
  kest::IComService* com = Library::com();
  Tavik::Pointer<IUserManagerService> real = kest::Internal::findComService<IUserManagerService>(com, "kest.User");
  EmptyVisitor all;
  real->traverseUsers(all);
  if (all.users != kOperators + 1) return state.SkipWithError("the store does not hold the users");
  // The screen's command finds the timing manager under the manager's name.
  com->unregisterService(Tavik::Pointer<kest::IService>(real.get()));
  TimedManager timed(*real);
  timed.acquire();
  com->registerService(Tavik::Pointer<kest::IService>(&timed), nullptr);
  {
    static KsWardenMgrUIUserListType list;
    std::memset(&list, 0, sizeof list);
    kest::User::UserIf::CommandUserDetail detail(&list, nullptr, nullptr);
    kest::User::UserIf::CommandUpdateUserList refresh(&list, &detail, 20, 1);
    refresh.pager().offset = kOperators / 2;
    refresh.execute();
    timed.held = {};
    for (auto _ : state) benchmark::DoNotOptimize(refresh.execute());
    state.counters["lock_held_us"] = benchmark::Counter(
        std::chrono::duration<double, std::micro>(timed.held).count() / static_cast<double>(state.iterations()));
    if (list.UserNames[0][0] != 'u') state.SkipWithError("the page holds no users");
    static KsWardenMgrUIUserListType rows;
    zrbench::reportFloor(state, [&] { benchmark::DoNotOptimize(refresh.execute()); },
                         [&] {
                           uint32_t counter = timed.userUpdateCount();
                           PlainRows v(rows, kOperators / 2);
                           timed.traverseUsers(v);
                           benchmark::DoNotOptimize(counter);
                           benchmark::DoNotOptimize(v.seen);
                         });
    if (std::memcmp(rows.UserNames, list.UserNames, sizeof rows.UserNames) != 0 ||
        std::memcmp(rows.UserOptions, list.UserOptions, sizeof rows.UserOptions) != 0)
      state.SkipWithError("the floor's rows differ from the page's");
  }
  com->unregisterService(Tavik::Pointer<kest::IService>(&timed));
  com->registerService(Tavik::Pointer<kest::IService>(real.get()), nullptr);
}
BENCHMARK(BM_ManagerPageRefresh)->Unit(benchmark::kMicrosecond);

void BM_IdleManagerScreen(benchmark::State& state) {
  Library lib(kOperators);
  LoginFb login(&lib.link);
  static KsWardenMgrUIConnectType ui;
  std::memset(&ui, 0, sizeof ui);
  KsWardenManagerUI_typ fb;
  std::memset(&fb, 0, sizeof fb);
  fb.KsLink = &lib.link;
  fb.UIConnect = &ui;
  fb.UISetup.UserListSize = 20;
  fb.UISetup.ScrollWindow = 1;
  fb.UISetup.RoleListSize = 10;
  std::strcpy(fb.UISetup.FileDevice, "HD");
  std::strcpy(fb.UISetup.FileExtension, "usr");
  fb.Enable = 1;
  auto cycle = [&] {
    KsWardenLogin(&login.fb);
    KsWardenManagerUI(&fb);
    zr_com_pump_all(50);
  };
  for (int i = 0; i < 30 && !(fb.Active && ui.Status == ksWARDEN_UI_STATUS_IDLE && ui.User.List.UserNames[0][0]); ++i)
    cycle();
  for (int i = 0; i < 5; ++i) cycle();
  if (!fb.Active || ui.User.List.UserNames[0][0] == 0) return state.SkipWithError("the screen shows no users");
  const uint64_t news = zrbench::hostNewCalls();
  zrbench::HeapCounter heap;
  for (auto _ : state) {
    KsWardenManagerUI(&fb);
    benchmark::DoNotOptimize(ui.Status);
  }
  heap.report(state);
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(zrbench::hostNewCalls() - news) / state.iterations());
  {
    zrbench::FrameworkIdleBlock idle;
    if (!idle.active()) return state.SkipWithError("the framework's idle block is not active");
    zrbench::reportFloor(state, [&] { KsWardenManagerUI(&fb); }, [&] { idle.call(); });
  }
  fb.Enable = 0;
  for (int i = 0; i < 30 && fb.Internal[0] != 0; ++i) cycle();
}
BENCHMARK(BM_IdleManagerScreen);

}  // namespace
