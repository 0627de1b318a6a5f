// The fixture of a fuzz target that lives as long as its process. Booting the platform
// for every input costs more than most inputs, and what a boot allocates and frees in
// one input makes the leak check scan the whole heap after it. So the platform is booted
// once, and each input puts back only what it changed: the configuration it loaded is
// deleted, what it posted is delivered, and the diagnostic and system logs are emptied,
// so that an input frees what it allocated and the memory stays flat. The kernel never
// gives a handle out twice, so every `rebootEvery` inputs the platform is booted again.
#pragma once
#include <cstdint>
#include "com_access.hpp"
#include "kest/platform/IConfigService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/reset.h"
#include "zr/sim/syslog.h"

namespace zrfuzz {

class Fixture {
 public:
  // `boot` makes what every input shares (variables, devices, objects holding kernel
  // objects), after each boot; `shutdown` ends those objects before the next boot.
  explicit Fixture(void (*boot)(), void (*shutdown)() = nullptr, uint32_t rebootEvery = 4096)
      : boot_(boot), shutdown_(shutdown), rebootEvery_(rebootEvery) {}

  // Called first in every input.
  void begin() {
    if (inputs_++ % rebootEvery_ != 0) return;
    if (inputs_ > 1 && shutdown_) shutdown_();
    zr_platform_reset();
    if (boot_) boot_();
  }

  // Called last in every input: delivers what the input posted and drops the
  // configuration it loaded (nullptr: none) and its log records.
  void end(const char* configuration) {
    zr_com_pump_all(64);
    if (configuration) {
      Tavik::Pointer<kest::IConfigService> config = zrtest::findAs<kest::IConfigService>("kest.Com.Config");
      if (config) config->deleteConfiguration(configuration);
    }
    zr_com_pump_all(64);
    zr_diag_clear();
    zr_syslog_clear();
  }

 private:
  void (*boot_)();
  void (*shutdown_)();
  uint32_t rebootEvery_;
  uint32_t inputs_ = 0;
};

}  // namespace zrfuzz
