// Task classes of the simulated controller: cycle time and tolerance of classes 1..8,
// subscriptions of tasks to the start of a class's cycle, and stepping one cycle.
#include "task/cyclic_io.hpp"
#include "task/kernel.h"
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "zr/sim/task.h"
#include "zr/sim/reset.h"
#include <atomic>

using namespace zr::kernel;

namespace {
constexpr USINT kClasses = 8;
struct ClassCfg { UDINT cycle_us = 0, tolerance_us = 0; };
ClassCfg g_cfg[kClasses + 1];
struct Subscription { UDINT handle; USINT cls; UDINT events; RTK_HANDLE task; };
std::vector<Subscription> g_subs;
UDINT g_next_sub = 1;
// Set once at static initialisation (before the kernel's lock may exist), read per step.
std::atomic<zr_taskclass_io_fn> g_inputs{nullptr}, g_outputs{nullptr};

void boot_config() {
  static const UDINT cycles[kClasses] = {10000, 20000, 50000, 100000, 200000, 500000, 1000000, 10000};
  for (USINT k = 1; k <= kClasses; ++k) g_cfg[k] = {cycles[k - 1], cycles[k - 1]};
}
void reset_classes() {
  std::unique_lock<std::mutex> l(lock());
  boot_config();
  g_subs.clear();
  g_next_sub = 1;
}
struct Boot { Boot() { boot_config(); zr_platform_on_reset(&reset_classes, -80); } } g_boot;

bool valid(USINT k) { return k >= 1 && k <= kClasses && g_cfg[k].cycle_us != 0; }

// One time of class k's configuration (its cycle time or its tolerance), 0 when refused.
UINT classTime(USINT k, UDINT* out, const char* point, UDINT ClassCfg::*time) {
  if (!out) return ZR_TC_ERR_CLASS;
  *out = 0;
  if (zr_fault_hit(point)) return ZR_TC_ERR_CLASS;
  std::unique_lock<std::mutex> l(lock());
  if (!valid(k)) return ZR_TC_ERR_CLASS;
  *out = g_cfg[k].*time;
  return 0;
}
}  // namespace

extern "C" {
UINT GetTaskclassCycleTime(USINT k, UDINT* cycle_us) {
  return classTime(k, cycle_us, "taskclass.cycle", &ClassCfg::cycle_us);
}

UINT GetTaskclassMaxCycleTime(USINT k, UDINT* tolerance_us) {
  return classTime(k, tolerance_us, "taskclass.maxcycle", &ClassCfg::tolerance_us);
}

UDINT SubscribeTaskclassZrEvent(USINT k, UDINT events, RTK_HANDLE task, UDINT mode, UINT* priority) {
  (void)mode;
  if (priority) *priority = 0;
  if (zr_fault_hit("taskclass.subscribe")) return 0;
  std::unique_lock<std::mutex> l(lock());
  if (!valid(k) || events == 0 || !find(task, Kind::Task)) return 0;
  const UDINT h = g_next_sub++;
  g_subs.push_back({h, k, events, task});
  if (priority) *priority = static_cast<UINT>(255 - k);
  return h;
}

UINT UnsubscribeZrEvent(UDINT subscription) {
  std::unique_lock<std::mutex> l(lock());
  for (auto it = g_subs.begin(); it != g_subs.end(); ++it)
    if (it->handle == subscription) { g_subs.erase(it); return 0; }
  return RTK_ERR_HANDLE;
}

RTK_STATUS zr_taskclass_configure(USINT k, UDINT cycle_us, UDINT tolerance_us) {
  if (k < 1 || k > kClasses) return RTK_ERR_PARAM;
  std::unique_lock<std::mutex> l(lock());
  g_cfg[k] = {cycle_us, tolerance_us};
  return RTK_OK;
}

RTK_STATUS zr_taskclass_step(USINT k) {
  UDINT cycle = 0;
  zr_taskclass_io_fn inputs, outputs;
  {
    std::unique_lock<std::mutex> l(lock());
    if (!valid(k)) return RTK_ERR_PARAM;
    inputs = g_inputs;
    outputs = g_outputs;
  }
  const uint64_t start = zr_clock_now_us();
  if (inputs) inputs(k);
  {
    std::unique_lock<std::mutex> l(lock());
    cycle = g_cfg[k].cycle_us;
    for (auto& s : g_subs) {
      if (s.cls != k) continue;
      if (auto t = get<Task>(s.task, Kind::Task)) {
        t->events |= s.events;
        wake(t->event_waiters);
      }
    }
  }
  zr_task_run_for(0);
  if (outputs) outputs(k);
  zr_task_run_until(start + cycle);
  return RTK_OK;
}
}

void zr_taskclass_set_io(zr_taskclass_io_fn inputs, zr_taskclass_io_fn outputs) {
  g_inputs = inputs;
  g_outputs = outputs;
}
