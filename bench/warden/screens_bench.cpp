// The operator screens of the user-management library on its static twin.
// IdleLoginScreen: one cyclic call of an active KsWardenLoginUI with op logged in at the
// login block of its link and no request; "allocs_per_call" (operator new) and
// "heap_allocs_per_op" (platform heap) show that it allocates nothing; x_floor against
// the login service's own answer of the session handle, which every call asks.
#include <benchmark/benchmark.h>
#include <cstring>
#include "floor_ratio.hpp"
#include "heap_counter.hpp"
#include "host_new_counter.hpp"
#include "kswarden_fixture.hpp"
#include "kest/user/UserLoginService.hpp"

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
  Tavik::Pointer<KV::IAbstractService> found;
  lib.registry->find(found, "Login", 0);
  auto* service = static_cast<kest::IUserLoginService*>(found.get());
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
  zrbench::reportFloor(state, [&] { KsWardenLoginUI(&screen.fb); },
                       [&] { benchmark::DoNotOptimize(service->actUserHandle()); });
}
BENCHMARK(BM_IdleLoginScreen);

}  // namespace
