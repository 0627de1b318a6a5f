// "kest.Com.PvConfig": a process variable's value member by member into or out of a
// configuration section (zr/pvconfig.h). A platform service of the communication service.
#include "../com/platform_service.hpp"
#include "../guard.hpp"
#include "pvconfig_io.h"
#include "zr/sim/fault.h"
#include "zr/pvconfig.h"

namespace {

class PvConfigService final : public zr::com::PlatformService<kest::IPVConfigService> {
 public:
  PvConfigService() : PlatformService("kest.Com.PvConfig") {}

  int32_t write(kest::IConfigAccessor* accessor, uint32_t address, const char*, uint32_t) override {
    if (zr_fault_hit("pvconfig.write")) return static_cast<int32_t>(ZR_PVCONFIG_ERR_REFUSED);
    return zr::guarded(static_cast<int32_t>(ZR_PVCONFIG_ERR_REFUSED), [&] { return zr::pvconfig::write(accessor, address); });
  }
  int32_t read(kest::IConfigReader* reader, uint32_t address, const char*, uint32_t) override {
    if (zr_fault_hit("pvconfig.read")) return static_cast<int32_t>(ZR_PVCONFIG_ERR_REFUSED);
    return zr::guarded(static_cast<int32_t>(ZR_PVCONFIG_ERR_REFUSED), [&] { return zr::pvconfig::read(reader, address); });
  }
};

PvConfigService& service() {
  static PvConfigService s;
  return s;
}

const bool g_published = zr::com::publish(&service(), nullptr, 60);

}  // namespace
