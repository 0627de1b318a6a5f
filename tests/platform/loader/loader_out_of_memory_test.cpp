// Out of memory at the loader's boundary: every allocation of loading a module and of
// copying one under a second name is failed once in turn. The call answers its refusal
// (no exception leaves it), no half-loaded module stays in the loader or the module
// store, and a retry without the fault loads the module.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "alloc_fault.hpp"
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
    std::string before, plainEnd;
    uint32_t refused = 0;
    auto prepare = [&] {
      zr_platform_reset();
      if (t.setUp) t.setUp();
      before = held();
    };
    zrtest::alloc::sweepAllocations(prepare, t.operate, [&](const zrtest::alloc::Run& r) {
      SCOPED_TRACE("allocation " + std::to_string(r.k));
      if (r.k == 0 || !r.fired || r.status == 0) {
        EXPECT_EQ(0, r.status);
      } else {
        ++refused;
        EXPECT_TRUE(r.status == t.refusal || r.status == t.loadRefusal) << r.status;
        EXPECT_EQ(before, held());
        EXPECT_EQ(0, t.operate()) << "retry without the fault";
      }
      if (r.k == 0) plainEnd = held();
      else EXPECT_EQ(plainEnd, held());
    });
    EXPECT_GT(refused, 0u);
  }
  zr_platform_reset();
}

}  // namespace
