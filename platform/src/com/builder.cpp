// "kest.Builder": the configuration builder. It records every build request for tests
// and answers 0; a request can be refused (fault "builder.build", or the host out of memory).
#include <mutex>
#include "com/platform_service.hpp"
#include "com/recorded_calls.hpp"
#include "kest/platform/IBuilderService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "copy_text.hpp"
#include "guard.hpp"

namespace zr::com {

namespace {

std::mutex& builderLock() { static auto* m = new std::mutex; return *m; }
RecordedCalls<zr_builder_call>& calls() {
  static auto* r = new RecordedCalls<zr_builder_call>(builderLock());
  return *r;
}

class Builder final : public PlatformService<kest::IBuilderService> {
 public:
  Builder() : PlatformService("kest.Builder") {}
  int32_t build(const char* type, const char* path, uint32_t word2, uint32_t word3, uint32_t arg5,
                uint32_t arg6) override {
    zr_builder_call call{};
    zr::copyText(call.type, sizeof call.type, type);
    zr::copyText(call.path, sizeof call.path, path);
    call.words[0] = word2;
    call.words[1] = word3;
    call.words[2] = arg5;
    call.words[3] = arg6;
    const bool refused = zr_fault_hit("builder.build");
    call.status = refused ? ZR_COM_ERR_REFUSED : 0;
    // A request the host has no memory left to record is refused, as if never made.
    return zr::guarded(ZR_COM_ERR_REFUSED, [&] {
      calls().add(call);
      return call.status;
    });
  }
};

Builder& builder() { static Builder* b = new Builder; return *b; }
void resetBuilder() { calls().clear(); }
const bool g_published = publish(&builder(), resetBuilder, 60);

}  // namespace
}  // namespace zr::com

using namespace zr::com;

extern "C" {
uint32_t zr_builder_count(void) { return calls().count(); }
BOOL zr_builder_get(uint32_t i, zr_builder_call* out) { return calls().get(i, out); }
}
