// "kest.Com.PVName": the process-variable name of an address, from the table of
// named variables (zr/pvconfig.h). A platform service of the communication service.
#include <cstring>
#include <string>
#include "../com/platform_service.hpp"
#include "../pv/pv_internal.h"
#include "zr/sim/fault.h"
#include "zr/pvconfig.h"
#include "copy_text.hpp"
#include "guard.hpp"

namespace {

class PvNameService final : public zr::com::PlatformService<kest::IPVNameServiceV1, kest::IPVNameService> {
 public:
  PvNameService() : PlatformService("kest.Com.PVName") {}

  int32_t getName(char* buffer, uint32_t size, uint32_t address, uint32_t, uint32_t) override {
    if (zr_fault_hit("pvname.getName")) return static_cast<int32_t>(ZR_PVCONFIG_ERR_REFUSED);
    if (buffer == nullptr || size == 0 || address == 0) return static_cast<int32_t>(ZR_PVCONFIG_ERR_NO_VARIABLE);
    return zr::guarded(static_cast<int32_t>(ZR_PVCONFIG_ERR_REFUSED), [&] {
      std::string name;
      if (!zr::pv::find_by_address(address, name)) return static_cast<int32_t>(ZR_PVCONFIG_ERR_NOT_PV);
      zr::copyText(buffer, size, name);
      return 0;
    });
  }
};

PvNameService& service() {
  static PvNameService s;
  return s;
}

const bool g_published = zr::com::publish(&service(), nullptr, 60);

}  // namespace
