// What the benchmarks of the user-management library's blocks share: a booted platform
// with the library started on its static twin, the registry "Line1" with a link to it,
// an active KsWardenLogin on that link, and a receiver that counts ends.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "KsWarden.h"
#include "kest/ComLookup.hpp"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/sim/user.h"

extern "C" long lib_init(long phase);
extern "C" long libraryExit(long phase);

namespace kswardenbench {

class Done final : public kest::IAsyncResult {
 public:
  bool started() override { return true; }
  bool completed() override { return ++ends, true; }
  bool failed(int32_t) override { return ++ends, true; }
  bool aborted() override { return ++ends, true; }
  int ends = 0;
};

// A booted platform with the library started, a registry and a link to it; the store
// holds op and `operators` more users of the role Operators (u0001, u0002, ...).
struct Library {
  explicit Library(int operators = 0) {
    zr_platform_reset();
    char templ[] = "/tmp/kswarden_bench_XXXXXX";
    if (mkdtemp(templ) == nullptr) std::abort();
    dir = templ;
    zr_file_device_set("KsUserRemData", dir.c_str());
    zr_user_seed_role("Operators");
    zr_user_seed_user("op", "abc12");
    zr_user_seed_assign("op", "Operators");
    for (int i = 1; i <= operators; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "u%04d", i);
      zr_user_seed_user(name, "abc12");
      zr_user_seed_assign(name, "Operators");
    }
    zr_config_load_text(
        "[WardenMgmt/Groups]\nGroup#1/id : STRING = Operators\nGroup#1/level : DINT = 10\n"
        "Group#1/rights/[0] : STRING = FullAccess\n[WardenMgmt/Mgr]\n[WardenMgmt/Users]\n");
    lib_init(0);
    lib_init(1);
    Tavik::Pointer<kest::IRegistryFactory> f =
        kest::Internal::findComService<kest::IRegistryFactory>(com(), "kest.Com.Factory");
    f->create(registry, "Line1", 1);
    GetServiceRegistry()->registerService(Tavik::Pointer<kest::IService>(registry.get()), nullptr);
    const uint32_t word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(registry.get()));
    link = KsComIdentType{{word, word ^ kest::IRegistry::kLinkIntegrity}};
  }
  ~Library() {
    registry.reset();
    zr_com_pump_all(50);  // the library's exit waits for its background work
    libraryExit(1);
    libraryExit(2);
    zr_platform_reset();
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  static kest::IComService* com() { return reinterpret_cast<kest::IComService*>(static_cast<uintptr_t>(KsComHandle())); }
  std::string dir;
  Tavik::Pointer<kest::IRegistry> registry;
  KsComIdentType link{};
};

struct LoginFb {
  explicit LoginFb(KsComIdentType* link) {
    std::memset(&fb, 0, sizeof fb);
    fb.KsLink = link;
    fb.UserName = user;
    fb.Password = password;
    fb.Enable = 1;
    for (int i = 0; i < 10 && !fb.Active; ++i) {
      KsWardenLogin(&fb);
      zr_com_pump_all(50);
    }
    if (!fb.Active) std::abort();
  }
  ~LoginFb() {
    fb.Enable = 0;
    for (int i = 0; i < 20 && fb.Internal[0] != 0; ++i) {
      KsWardenLogin(&fb);
      zr_com_pump_all(50);
    }
  }
  KsWardenLogin_typ fb;
  WCHAR_T user[8] = {'o', 'p', 0};
  WCHAR_T password[8] = {'a', 'b', 'c', '1', '2', 0};
};

}  // namespace kswardenbench
