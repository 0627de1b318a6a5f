// The user manager's start among many users: the store holds N users, the
// configuration object "WardenMgmt" an entry of each ([[user]] with its id and full
// name), and the account file a record of each (a second start). UserStartup/N: one
// reload of the users (initUserRoles, as at a start: the store walked, every user's
// configuration entry read, its account record found), at three sizes, so the growth
// shows in the times (linear: four times the users, about four times the time), up to
// 16,000 users (the simulated user store finds a user through an index of names). Its
// floor ("x_floor") is the same walk written plainly: the store's user iteration and one
// configuration read per user through an index of the section.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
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

namespace {

std::string userName(int i) {
  char n[16];
  std::snprintf(n, sizeof n, "u%05d", i);
  return n;
}

void UserStartup(benchmark::State& state) {
  const int users = static_cast<int>(state.range(0));
  zr_platform_reset();
  char templ[] = "/tmp/bench_startup_XXXXXX";
  if (mkdtemp(templ) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  zr_file_device_set("KsUserRemData", templ);
  std::string config = "[WardenMgmt/Mgr]\n[WardenMgmt/Groups]\n[WardenMgmt/Users]\n";
  for (int i = 0; i < users; ++i) {
    const std::string n = userName(i);
    zr_user_seed_user(n.c_str(), "pw123");
    config += "User#" + std::to_string(i + 1) + "/id : STRING = " + n + "\n";
    config += "User#" + std::to_string(i + 1) + "/fullName : STRING = User " + n + "\n";
  }
  zr_config_load_text(config.c_str());
  kest::User::UserConfigBase::initialize("WardenMgmt");
  {
    kest::User::UrsUserFactory factory;
    auto* manager = new kest::User::Manager(factory, "WardenMgmt", "UsrMgmt.bin");
    manager->acquire();
    zr_com_pump_all(1000);  // every account record written once
    auto reload = [&] {
      manager->initUserRoles(false);
      zr_com_pump_all(1000);
    };
    for (auto _ : state) reload();
    // The floor: the store's users walked and each one's configuration entry read
    // through an index of the section built once.
    auto plain = [&] {
      kest::User::IdIndex index;
      index.build(kest::User::DOMAIN_USERS);
      uint32_t found = 0;
      for (kest::User::UrsIterator it(kest::User::UrsIterator::USERS, nullptr); it.valid; it.next_()) {
        kest::User::UserConfigRead read;
        if (read.init(kest::User::DOMAIN_USERS, it.name.c_str(), &index) >= 0) ++found;
      }
      benchmark::DoNotOptimize(found);
    };
    zrbench::reportFloor(state, reload, plain, 0.2, 3);
    state.counters["users"] = users;
    manager->release();
  }
  zr_com_pump_all(1000);
  kest::User::UserConfigBase::shutdown();
  zr_platform_reset();
  std::system((std::string("rm -rf '") + templ + "'").c_str());
}
BENCHMARK(UserStartup)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
