// "kest.Kitfold": the package-version service. It records every call for tests;
// registerLibrary can be refused (fault "kitfold.registerLibrary"). A call that the host
// has no memory left to record is refused (ZR_COM_ERR_REFUSED), as if never made.
#include <cstring>
#include <mutex>
#include "com/platform_service.hpp"
#include "com/recorded_calls.hpp"
#include "kest/platform/IKitfoldService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "copy_text.hpp"
#include "guard.hpp"

namespace zr::com {

namespace {

std::mutex& kitLock() { static auto* m = new std::mutex; return *m; }
RecordedCalls<zr_kitfold_call>& calls() {
  static auto* r = new RecordedCalls<zr_kitfold_call>(kitLock());
  return *r;
}

int32_t record(zr_kitfold_kind kind, const char* a, const char* b, const char* c, uint32_t id) {
  zr_kitfold_call call{};
  call.kind = kind;
  zr::copyText(call.a, sizeof call.a, a);
  zr::copyText(call.b, sizeof call.b, b);
  zr::copyText(call.c, sizeof call.c, c);
  call.event_id = id;
  return zr::guarded(ZR_COM_ERR_REFUSED, [&] {
    calls().add(call);
    return 0;
  });
}

class Kitfold final : public PlatformService<kest::IKitfoldServiceV1, kest::IKitfoldService> {
 public:
  Kitfold() : PlatformService("kest.Kitfold") {}
  int32_t versionEvent(const char* package, const char* version, uint32_t eventId, const char* origin) override {
    return record(ZR_KITFOLD_VERSION, package, version, origin, eventId);
  }
  int32_t registerLibrary(const char* package, const char* library, const char* version) override {
    if (record(ZR_KITFOLD_REGISTER, package, library, version, 0) != 0) return ZR_COM_ERR_REFUSED;
    if (zr_fault_hit("kitfold.registerLibrary")) return ZR_COM_ERR_REFUSED;
    return 0;
  }
  int32_t libraryUnloaded(const char* library) override {
    return record(ZR_KITFOLD_UNLOADED, library, nullptr, nullptr, 0);
  }
};

Kitfold& kitfold() { static Kitfold* k = new Kitfold; return *k; }
void resetKitfold() { calls().clear(); }
const bool g_published = publish(&kitfold(), resetKitfold, 60);

}  // namespace
}  // namespace zr::com

using namespace zr::com;

extern "C" {
uint32_t zr_kitfold_count(void) { return calls().count(); }
BOOL zr_kitfold_get(uint32_t i, zr_kitfold_call* out) { return calls().get(i, out); }
}
