// The user-management library's blocks on its static twin.
// BlockLogin: a login through KsWardenLogin, from the Login edge to CommandDone with the
// background pumped between the cyclic calls, and its logout; "cycles_per_login" the
// block calls it took, x_floor against the manager-level login of the same user in the
// same run (loginUser, the background pumped, logoutUser).
// IdleLoginCycle: one cyclic call of an active, idle KsWardenLogin; "allocs_per_call"
// (operator new) and "heap_allocs_per_op" (platform heap) show that it allocates
// nothing; x_floor against the framework's own idle block (framework_idle_block.hpp:
// the link check, the runner's command and status handling and the component's call).
// FaceplateCyclic/Login and /ManagerUI: one "FBcyclic" reply; allocations per reply
// (none while every text fits 50 bytes); x_floor against the same number of values
// written with constant texts through the faceplate service.
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include "Faceplates.hpp"
#include "KsWarden.h"
#include "floor_ratio.hpp"
#include "framework_idle_block.hpp"
#include "heap_counter.hpp"
#include "kswarden_fixture.hpp"
#include "kest/ComLookup.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/user/LoginService.hpp"
#include "kest/user/UserManagerService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/sim/user.h"

namespace {
std::atomic<uint64_t> g_news{0};
}  // namespace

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

using kswardenbench::Done;
using kswardenbench::Library;
using kswardenbench::LoginFb;

class NullWriter final : public kest::IDataWriter {
 public:
  int32_t beginElement(const char*) override { return 0; }
  int32_t addAttribute(const char*, const char*) override { return 0; }
  int32_t endElement() override { return 0; }
  int32_t addAttributeInt(const char*, int32_t) override { return 0; }
  int32_t addAttributeUint(const char*, uint32_t) override { return 0; }
};

void BM_BlockLogin(benchmark::State& state) {
  Library lib;
  LoginFb b(&lib.link);
  int64_t cycles = 0;
  auto blockLogin = [&] {
    b.fb.Login = 1;
    do {
      KsWardenLogin(&b.fb);
      ++cycles;
      zr_com_pump_all(50);
    } while (b.fb.CommandBusy || !(b.fb.CommandDone || b.fb.Error));
    if (b.fb.Error) state.SkipWithError("the login was refused");
    b.fb.Login = 0;
    KsWardenLogin(&b.fb);
    b.fb.Logout = 1;
    KsWardenLogin(&b.fb);
    b.fb.Logout = 0;
    KsWardenLogin(&b.fb);
  };
  for (auto _ : state) blockLogin();
  state.counters["cycles_per_login"] = benchmark::Counter(static_cast<double>(cycles) / state.iterations());
  Tavik::Pointer<kest::IUserManagerService> manager =
      kest::Internal::findComService<kest::IUserManagerService>(Library::com(), "kest.User");
  auto managerLogin = [&] {
    Done d;
    uint32_t handle = 0;
    manager->loginUser("op", "abc12", &handle, &d);
    zr_com_pump_all(50);
    manager->logoutUser(handle);
  };
  zrbench::reportFloor(state, blockLogin, managerLogin);
}
BENCHMARK(BM_BlockLogin)->Unit(benchmark::kMicrosecond);

void BM_IdleLoginCycle(benchmark::State& state) {
  Library lib;
  LoginFb b(&lib.link);
  const uint64_t news = g_news.load();
  zrbench::HeapCounter heap;
  for (auto _ : state) {
    KsWardenLogin(&b.fb);
    benchmark::DoNotOptimize(b.fb.StatusID);
  }
  heap.report(state);
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(g_news.load() - news) / state.iterations());
  zrbench::FrameworkIdleBlock idle;
  if (!idle.active()) return state.SkipWithError("the framework's idle block is not active");
  zrbench::reportFloor(state, [&] { KsWardenLogin(&b.fb); }, [&] { idle.call(); });
}
BENCHMARK(BM_IdleLoginCycle);

template <class Fb, class Values>
void faceplateCyclic(benchmark::State& state, const Fb& fb,
                     void (*cyclic)(const Tavik::Pointer<kest::IFaceplateService>&, kest::IDataWriter&, uint32_t),
                     Values values) {
  Tavik::Pointer<kest::IFaceplateService> fp =
      kest::Internal::findComService<kest::IFaceplateService>(Library::com(), "kest.Faceplate");
  NullWriter w;
  const uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&fb));
  const uint64_t news = g_news.load();
  zrbench::HeapCounter heap;
  for (auto _ : state) cyclic(fp, w, address);
  heap.report(state);
  state.counters["allocs_per_reply"] =
      benchmark::Counter(static_cast<double>(g_news.load() - news) / state.iterations());
  zrbench::reportFloor(state, [&] { cyclic(fp, w, address); },
                       [&] {
                         for (int i = 0; i < values; ++i) fp->writeText(w, "Value", "text");
                       });
}

void BM_FaceplateCyclicLogin(benchmark::State& state) {
  Library lib;
  KsWardenLogin_typ fb{};
  WCHAR_T user[] = {'o', 'p', 0};
  fb.KsLink = &lib.link;
  fb.UserName = user;
  for (int i = 0; i < 49; ++i) fb.CurrentUser[i] = 'u';  // with its NUL the text fills the 50-byte buffer
  faceplateCyclic(state, fb, &kest::webServiceFBcyclicKsWardenLogin, 42);
}
BENCHMARK(BM_FaceplateCyclicLogin);

void BM_FaceplateCyclicManagerUI(benchmark::State& state) {
  Library lib;
  static KsWardenMgrUIConnectType ui{};
  KsWardenManagerUI_typ fb{};
  fb.KsLink = &lib.link;
  fb.UIConnect = &ui;
  for (int r = 0; r < 20; ++r)
    for (int i = 0; i < 20; ++i) ui.User.List.UserNames[r][i] = static_cast<WCHAR_T>('a' + r);
  faceplateCyclic(state, fb, &kest::webServiceFBcyclicKsWardenManagerUI, 600);
}
BENCHMARK(BM_FaceplateCyclicManagerUI);

}  // namespace
