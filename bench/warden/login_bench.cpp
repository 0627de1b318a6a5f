// The user manager's login among 1,000 users of the store.
// ManagerLogin/1: one login to completion (the checks before the store, the check job,
// its completion confirming the session, the account record written) and its logout,
// against one ZrUserAuthenticatePassword call of the same user as its floor
// ("x_floor"). ManagerLogin/5: five sessions logged in at once, their checks in flight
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
#include <new>
#include <string>
#include "floor_ratio.hpp"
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
    zrbench::reportFloor(
        state, [&] { round(); },
        [&] {
          for (int i = 0; i < sessions; ++i) {
            ZrUserAuthenticatePassword_typ b{};
            std::snprintf(b.userName, sizeof b.userName, "%s", names[i].c_str());
            std::snprintf(b.password, sizeof b.password, "pw123");
            b.enable = TRUE;
            ZrUserAuthenticatePassword(&b);
            benchmark::DoNotOptimize(b.authenticated);
          }
        });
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
