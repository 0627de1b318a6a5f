// The fixture of a fuzz target that lives as long as its process. Booting the platform
// for every input costs more than most inputs, and what a boot allocates and frees in
// one input makes the leak check scan the whole heap after it (libFuzzer runs that
// scan, and the input a second time, whenever an input allocated more than it freed).
// So the platform is booted once, and each input puts back only what it changed: the
// configuration it loaded is deleted, what it posted is delivered, and the diagnostic
// and system logs are emptied, so that an input frees what it allocated and the memory
// stays flat. The diagnostic service's logbook keeps its newest entries only; it is
// filled up at boot, so that an entry an input adds replaces one instead of growing it.
// The kernel never gives a handle out twice (its table grows with every object made),
// so every `rebootEvery` inputs, and after an input whose state the target could not
// put back (rebootNext), the platform is booted again.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include "com_access.hpp"
#include "kest/platform/IConfigService.hpp"
#include "zr/sim/com.h"
#include "zr/sim/eventlog.h"
#include "zr/sim/reset.h"
#include "zr/sim/syslog.h"

namespace zrfuzz {

// A new folder for the files of one process: in memory (/dev/shm) where the host has
// it, so that the file an input writes costs no disk, else under /tmp. It goes with
// what it holds when the process exits.
inline std::string scratchFolder(const char* name) {
  static std::string made;
  if (!made.empty()) return made;
  for (const char* root : {"/dev/shm", "/tmp"}) {
    if (access(root, W_OK) != 0) continue;
    std::string templ = std::string(root) + "/" + name + "_XXXXXX";
    if (mkdtemp(&templ[0]) == nullptr) continue;
    made = templ;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return made;
  }
  std::abort();
}

// Writes `size` bytes as the whole content of the file at `path`.
inline void writeFile(const std::string& path, const void* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size != 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

class Fixture {
 public:
  // `boot` makes what every input shares (variables, devices, objects holding kernel
  // objects), after each boot; `shutdown` ends those objects before the next boot.
  explicit Fixture(void (*boot)(), void (*shutdown)() = nullptr, uint32_t rebootEvery = 1u << 15)
      : boot_(boot), shutdown_(shutdown), rebootEvery_(rebootEvery) {}

  // Called first in every input.
  void begin() {
    if (inputs_++ % rebootEvery_ != 0 && !reboot_) return;
    reboot_ = false;
    if (inputs_ > 1 && shutdown_) shutdown_();
    zr_platform_reset();
    fillLogbook();
    if (boot_) boot_();
  }

  // Fills the diagnostic service's logbook to the entries it keeps, each with data
  // beyond the entry's own bytes: from then on every event an input sends takes the
  // place of the oldest, which frees at least what the new one allocates, so that the
  // leak check does not count a logbook entry as a leak of the input.
  static void fillLogbook() {
    static const unsigned char data[300] = {};
    const zr_eventlog_record filler{0, 0, 0, data, sizeof data, 0, 0, "fuzz"};
    for (uint32_t i = zr_eventlog_count("$kest"); i < EVLOG_KEEP; ++i) zr_eventlog_write_record("$kest", &filler);
  }

  // The next input boots the platform again (an input left a state that the target
  // cannot put back).
  void rebootNext() { reboot_ = true; }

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
  bool reboot_ = false;
};

}  // namespace zrfuzz
