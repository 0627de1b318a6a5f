// The user manager's login among 1,000 users of the store.
// ManagerLogin/1: one login to completion (the checks before the store, the check job,
// its completion confirming the session, the account record written) and its logout,
// against its floor ("x_floor"): the same login written plainly, as any login with
// sessions and account records must do it: the name and password checked for length,
// the account found in a hash map of the 1,000 accounts, a session (handle and name)
// appended to a vector, one ZrUserAuthenticatePassword call of the user, the session
// confirmed and the login time set in the account's 116-byte record, the record saved
// (FileOpen, FileWrite at its place, FileClose), and at the logout the session found
// and erased. ManagerLogin/5: five sessions logged in at once, their checks in flight
// together, then logged out; per login. Both report "allocs_per_login", the operator-new
// calls of this program per login, and "platform_allocs_per_check", those of the floor's
// store call alone: the simulated store counts its calls by name and the simulated file
// library resolves paths in strings, while the manager's session table and check
// contexts are pooled, so what a login allocates beyond the platform's share is the
// record write's file calls.
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>
#include "floor_ratio.hpp"
#include "record_file.hpp"
#include "kest/user/Manager.hpp"
#include "kest/user/RemData.hpp"
#include "kest/user/UrsStore.hpp"
#include "kest/user/UserConfig.hpp"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/sim/user.h"
#include "zr/user.h"

namespace {
std::atomic<uint64_t> g_news{0};
}  // namespace

// The counting allocator: new and delete go to malloc and free as a pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

class Done : public kest::IAsyncResult {
 public:
  bool started() override { return true; }
  bool completed() override { ++ok; return true; }
  bool failed(int32_t) override { ++bad; return true; }
  bool aborted() override { ++bad; return true; }
  int ok = 0, bad = 0;
};

std::string userName(int i) {
  char n[16];
  std::snprintf(n, sizeof n, "u%04d", i);
  return n;
}

void ManagerLogin(benchmark::State& state) {
  const int sessions = static_cast<int>(state.range(0));
  zr_platform_reset();
  char templ[] = "/tmp/bench_login_XXXXXX";
  if (mkdtemp(templ) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  zr_file_device_set("KsUserRemData", templ);
  zr_config_load_text("[WardenMgmt/Mgr]\nLoginAttempts : UDINT = 0\n[WardenMgmt/Users]\n[WardenMgmt/Groups]\n");
  for (int i = 0; i < 1000; ++i) zr_user_seed_user(userName(i).c_str(), "pw123");
  kest::User::UserConfigBase::initialize("WardenMgmt");
  {
    kest::User::UrsUserFactory factory;
    auto* manager = new kest::User::Manager(factory, "WardenMgmt", "UsrMgmt.bin");
    manager->acquire();
    std::string names[5];
    for (int i = 0; i < 5; ++i) names[i] = userName(100 + 200 * i);
    Done done;
    uint32_t handles[5] = {};
    auto round = [&] {
      for (int i = 0; i < sessions; ++i) manager->loginUser(names[i], "pw123", &handles[i], &done);
      zr_com_pump_all(20);
      for (int i = 0; i < sessions; ++i) manager->logoutUser(handles[i]);
    };
    round();  // the first login of each user writes its record's password time
    const uint64_t before = g_news.load();
    for (auto _ : state) round();
    state.counters["allocs_per_login"] = benchmark::Counter(
        static_cast<double>(g_news.load() - before) / static_cast<double>(state.iterations() * sessions));
    if (done.bad != 0) state.SkipWithError("a login failed");
    {
      const uint64_t b = g_news.load();
      ZrUserAuthenticatePassword_typ c{};
      std::snprintf(c.userName, sizeof c.userName, "%s", names[0].c_str());
      std::snprintf(c.password, sizeof c.password, "pw123");
      c.enable = TRUE;
      ZrUserAuthenticatePassword(&c);
      state.counters["platform_allocs_per_check"] = benchmark::Counter(static_cast<double>(g_news.load() - b));
    }
    // The floor's accounts, sessions and record file.
    struct Account {
      unsigned char record[116];
      uint32_t offset;
    };
    struct Session {
      uint32_t handle;
      bool confirmed;
      std::string name;
    };
    std::unordered_map<std::string, Account> accounts;
    for (int i = 0; i < 1000; ++i) accounts.emplace(userName(i), Account{{}, 0});
    for (int i = 0; i < 5; ++i) accounts[names[i]].offset = 12 + 116 * static_cast<uint32_t>(i);
    bool floorOk = wardenbench::createRecordFile("KsUserRemData", "LoginFloor.bin", 12 + 5 * 116);
    std::vector<Session> open;
    open.reserve(8);
    uint32_t counter = 0, now = 1000;
    auto plainLogin = [&](const std::string& name, const char* password) -> uint32_t {
      if (name.size() > ZR_USER_NAME_MAX || std::strlen(password) > ZR_USER_NAME_MAX || *password == '\0') return 0;
      auto it = accounts.find(name);
      if (it == accounts.end()) return 0;
      const uint32_t handle = ++counter;
      open.push_back(Session{handle, false, name});
      ZrUserAuthenticatePassword_typ b{};
      std::memcpy(b.userName, name.data(), name.size());
      std::memcpy(b.password, password, std::strlen(password));
      b.enable = TRUE;
      ZrUserAuthenticatePassword(&b);
      if (!b.authenticated) return 0;
      for (Session& s : open)
        if (s.handle == handle) s.confirmed = true;
      ++now;
      std::memcpy(it->second.record + 12, &now, 4);
      floorOk = wardenbench::saveRecord("KsUserRemData", "LoginFloor.bin", it->second.offset, it->second.record,
                                        sizeof it->second.record) && floorOk;
      return handle;
    };
    auto plainLogout = [&](uint32_t handle) {
      for (auto s = open.begin(); s != open.end(); ++s)
        if (s->handle == handle) {
          open.erase(s);
          return;
        }
    };
    uint32_t plain[5] = {};
    zrbench::reportFloor(
        state, [&] { round(); },
        [&] {
          for (int i = 0; i < sessions; ++i) plain[i] = plainLogin(names[i], "pw123");
          for (int i = 0; i < sessions; ++i) plainLogout(plain[i]);
        });
    if (!floorOk || plain[0] == 0) state.SkipWithError("the floor's login failed");
    manager->release();
    delete manager;
    zr_com_pump_all(50);
  }
  kest::User::UserConfigBase::shutdown();
  zr_platform_reset();
  std::string cmd = std::string("rm -rf '") + templ + "'";
  if (std::system(cmd.c_str()) != 0) state.SkipWithError("temporary folder not removed");
}
BENCHMARK(ManagerLogin)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace
