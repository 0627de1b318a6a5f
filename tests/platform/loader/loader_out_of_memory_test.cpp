// Out of memory at the loader's boundary: every allocation of loading a module and of
// copying one under a second name is failed once in turn. The call answers its refusal
// (no exception leaves it), no half-loaded module stays in the loader or the module
// store, and a retry without the fault loads the module.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "alloc_sweep.hpp"
#include "zr/sim/loader.h"
#include "zr/sim/module.h"
#include "zr/sim/reset.h"

namespace {

std::string held() {
  return "loaded " + std::to_string(zr_module_count()) + " stored " + std::to_string(zr_mo_count()) +
         (zr_module_find("a_probe_module_with_a_long_name") ? " probe" : "") + (zr_module_find("copy_of_probe") ? " copy" : "");
}

struct Case {
  const char* name;
  std::function<void()> setUp;
  std::function<int32_t()> operate;
  int32_t refusal;
  int32_t loadRefusal;  // a copy refused while it loads the copied file
};

TEST(LoaderOutOfMemory, LoadAndCopyAnswerTheirRefusalAndKeepNothingHalfLoaded) {
  const Case table[] = {
      {"load", nullptr, [] { return static_cast<int32_t>(zr_module_load(ZR_PROBE_MODULE, "a_probe_module_with_a_long_name", nullptr)); },
       ZR_LD_ERR_LOAD, ZR_LD_ERR_LOAD},
      {"copy", [] { ASSERT_EQ(ZR_LD_OK, zr_module_load(ZR_PROBE_MODULE, "a_probe_module_with_a_long_name", nullptr)); },
       [] { return static_cast<int32_t>(zr_module_copy("a_probe_module_with_a_long_name", "copy_of_probe", nullptr)); },
       ZR_LD_ERR_COPY, ZR_LD_ERR_LOAD},
  };
  for (const Case& t : table) {
    SCOPED_TRACE(t.name);
    auto prepare = [&] {
      zr_platform_reset();
      if (t.setUp) t.setUp();
    };
    const uint32_t refused = zrtest::alloc::sweepRefusals(
        prepare, t.operate, {held, [&](int32_t st) { return st == t.refusal || st == t.loadRefusal; }});
    EXPECT_GT(refused, 0u);
  }
  zr_platform_reset();
}

}  // namespace
