// A module for the loader tests whose exit entry posts a job to the communication
// service and polls for it in a busy loop bounded by 5 s on the microsecond counter, as
// a component library's exit callback does. It logs 7101 with information 1 when the
// job ran, 0 when the bound ended the wait.
#include <atomic>
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IComService.hpp"
#include "zr/clock.h"
#include "zr/loader.h"
#include "zr/syslog.h"

namespace {

std::atomic<bool> g_ran{false};

struct Job final : kest::IFunction {
  int32_t execute() override {
    g_ran = true;
    return 0;
  }
};
Job g_job;

long waiter_exit(long phase) {
  if (phase != 1) return 0;
  Tavik::Pointer<KV::IAbstractService> found;
  GetServiceRegistry()->find(found, "kest.Com", 0x300001u);
  auto* com = static_cast<kest::IComService*>(found.get());
  if (com == nullptr || com->post(&g_job, nullptr, 0, 0) < 0) {
    ER_write_string(7101, 2, 3, "no post");
    return 0;
  }
  const UDINT start = RtkReadUsecCounter();
  while (!g_ran && RtkReadUsecCounter() - start <= 5000000u) {
  }
  ER_write_string(7101, g_ran ? 1 : 0, 3, "waited");
  return 0;
}

}  // namespace

ZR_MODULE_DEFINE("waiter", nullptr, nullptr, waiter_exit, 1, 0);
