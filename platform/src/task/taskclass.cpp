// Task classes of the simulated controller: cycle time and tolerance of classes 1..8,
// subscriptions of tasks to the start of a class's cycle, dynamic cyclic programs, and
// stepping one cycle.
#include "task/cyclic_io.hpp"
#include "grow.hpp"
#include "guard.hpp"
#include "task/kernel.h"
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "zr/sim/task.h"
#include "zr/sim/reset.h"
#include "symbols.hpp"
#include "guard.hpp"
#include <atomic>
#include <string>

using namespace zr::kernel;

namespace {
// Classes are numbered from 1, so arrays indexed by class have nine entries. Entry 0 of g_cfg
// keeps a cycle time of 0 and is never a class.
constexpr USINT kClasses = 8;
struct ClassCfg { UDINT cycle_us = 0, tolerance_us = 0; };
ClassCfg g_cfg[kClasses + 1];
struct Subscription { UDINT handle; USINT cls; UDINT events; RTK_HANDLE task; };
std::vector<Subscription> g_subs;
// Counts from 1 because SubscribeTaskclassZrEvent answers 0 for a refusal.
UDINT g_next_sub = 1;
struct DynProg { UDINT handle; USINT cls; ZR_CYP_FN fn; void* arg; std::string name; };
std::vector<DynProg> g_progs;
UDINT g_next_prog = 1;
// Set once at static initialisation (before the kernel's lock may exist), read per step.
std::atomic<zr_taskclass_io_fn> g_inputs{nullptr}, g_outputs{nullptr};

// Gives classes 1 and 8 a cycle of 10000 us, and every class a tolerance equal to its cycle. Takes
// no lock: Boot calls it during static initialisation, reset_classes with the lock held.
void boot_config() {
  static const UDINT cycles[kClasses] = {10000, 20000, 50000, 100000, 200000, 500000, 1000000, 10000};
  for (USINT k = 1; k <= kClasses; ++k) g_cfg[k] = {cycles[k - 1], cycles[k - 1]};
}
// Restarts both handle counters, so a handle kept from before the reset can name a new entry
// afterwards. The input and output callbacks stay set.
void reset_classes() {
  std::unique_lock<std::mutex> l(lock());
  boot_config();
  g_subs.clear();
  g_next_sub = 1;
  g_progs.clear();
  g_next_prog = 1;
}
struct Boot {
  Boot() {
    boot_config();
    zr_platform_on_reset(&reset_classes, -80);
    zr_sym_register_default("_cypCreateDynamicProg", reinterpret_cast<void*>(&_cypCreateDynamicProg));
    zr_sym_register_default("_cypCreateDynamicProgEx", reinterpret_cast<void*>(&_cypCreateDynamicProgEx));
    zr_sym_register_default("_cypDeleteDynamicProg", reinterpret_cast<void*>(&_cypDeleteDynamicProg));
  }
} g_boot;

// A cycle time of 0 marks a class as absent. The range test comes first so that g_cfg is never
// indexed outside it. Call locked, as g_cfg is read.
bool valid(USINT k) { return k >= 1 && k <= kClasses && g_cfg[k].cycle_us != 0; }

UINT create_prog(const char* name, USINT k, ZR_CYP_FN fn, void* arg, UDINT* handle) {
  // Cleared before any check, so each refusal with a usable pointer leaves 0, which is no
  // program's handle.
  if (handle) *handle = 0;
  if (!fn || !handle) return ZR_CYP_ERR_PARAM;
  if (zr_fault_hit("cyp.create")) return ZR_CYP_ERR_REFUSED;
  return zr::guarded(static_cast<UINT>(ZR_CYP_ERR_REFUSED), [&]() -> UINT {
    // The name is copied before the lock is taken, so the caller's text need not outlive the call.
    DynProg p{0, k, fn, arg, name ? name : ""};
    std::unique_lock<std::mutex> l(lock());
    if (!valid(k)) return ZR_CYP_ERR_PARAM;
    p.handle = g_next_prog;
    // The counter advances only after the entry is in: a push_back that throws uses up no number
    // and leaves the handle at 0.
    g_progs.push_back(std::move(p));
    *handle = g_next_prog++;
    return 0;
  });
}

// Runs the dynamic programs of class k, each as a program of the class; a program that
// one of them deletes is not called any more.
void run_programs(USINT k) {
  // The handles of the class's programs, in a buffer this thread keeps from cycle to
  // cycle (a program that runs a class cycle itself finds it taken and uses its own).
  static thread_local std::vector<UDINT> spare;
  std::vector<UDINT> handles;
  handles.swap(spare);
  handles.clear();
  // Returns the buffer on every way out. After a nested cycle the spare is the inner call's
  // buffer; the swap puts the outer one back and the inner one is freed with `handles`.
  struct GiveBack {
    std::vector<UDINT>& from;
    ~GiveBack() { from.swap(spare); }
  } give_back{handles};
  {
    std::unique_lock<std::mutex> l(lock());
    // Only handles are collected, since the programs run without the lock and may add or remove
    // entries of g_progs meanwhile. A program created during this pass first runs in the next
    // cycle.
    for (auto& p : g_progs)
      if (p.cls == k) handles.push_back(p.handle);
  }
  for (UDINT h : handles) {
    ZR_CYP_FN fn = nullptr;
    void* arg = nullptr;
    {
      std::unique_lock<std::mutex> l(lock());
      for (auto& p : g_progs)
        if (p.handle == h) { fn = p.fn; arg = p.arg; }
    }
    // create_prog refuses a null function, so null here means that the handle is gone.
    if (!fn) continue;
    // The program runs under the identity of class k; afterwards the thread gets back the class of
    // the program it was before, which matters when a program itself runs a class cycle.
    const UDINT before = _TcGetCurrentProgramId();
    zr_task_be_program(k);
    fn(arg);
    zr_task_be_program(_cypGetTcNo(before));
  }
}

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
  // Room is made before a number is taken, so the push_back below cannot run out of memory.
  if (!zr::guarded(false, [&] { zr::reserve_one_more(g_subs); return true; })) return 0;  // out of memory
  const UDINT h = g_next_sub++;
  g_subs.push_back({h, k, events, task});
  // Class 1 gives 254 and class 8 gives 247.
  if (priority) *priority = static_cast<UINT>(255 - k);
  return h;
}

UINT UnsubscribeZrEvent(UDINT subscription) {
  std::unique_lock<std::mutex> l(lock());
  for (auto it = g_subs.begin(); it != g_subs.end(); ++it)
    if (it->handle == subscription) { g_subs.erase(it); return 0; }
  return RTK_ERR_HANDLE;
}

UINT _cypCreateDynamicProg(USINT k, ZR_CYP_FN fn, void* arg, UDINT* handle) {
  return create_prog(nullptr, k, fn, arg, handle);
}

UINT _cypCreateDynamicProgEx(const char* name, USINT k, ZR_CYP_FN fn, void* arg, UDINT flags, UDINT* handle) {
  (void)flags;
  return create_prog(name, k, fn, arg, handle);
}

UINT _cypDeleteDynamicProg(UDINT handle) {
  std::unique_lock<std::mutex> l(lock());
  for (auto it = g_progs.begin(); it != g_progs.end(); ++it)
    if (it->handle == handle) { g_progs.erase(it); return 0; }
  return ZR_CYP_ERR_HANDLE;
}

// Class 0 counts the programs of all classes together.
UDINT zr_cyp_count(USINT k) {
  std::unique_lock<std::mutex> l(lock());
  UDINT n = 0;
  for (auto& p : g_progs)
    if (k == 0 || p.cls == k) ++n;
  return n;
}

// A cycle time of 0 is accepted and switches the class off: valid() then refuses it, while its
// subscriptions and programs stay registered.
RTK_STATUS zr_taskclass_configure(USINT k, UDINT cycle_us, UDINT tolerance_us) {
  if (k < 1 || k > kClasses) return RTK_ERR_PARAM;
  std::unique_lock<std::mutex> l(lock());
  g_cfg[k] = {cycle_us, tolerance_us};
  return RTK_OK;
}

// One pass in fixed order: inputs, events to subscribed tasks, those tasks up to the present time,
// programs, outputs. The lock is held only around table access, because it is not recursive and
// the callbacks may call functions that take it.
RTK_STATUS zr_taskclass_cycle(USINT k) {
  zr_taskclass_io_fn inputs, outputs;
  {
    std::unique_lock<std::mutex> l(lock());
    if (!valid(k)) return RTK_ERR_PARAM;
    inputs = g_inputs;
    outputs = g_outputs;
  }
  if (inputs) inputs(k);
  {
    std::unique_lock<std::mutex> l(lock());
    for (auto& s : g_subs) {
      if (s.cls != k) continue;
      // A subscription outlives its task; once the handle no longer resolves, it is passed over.
      if (auto t = get<Task>(s.task, Kind::Task)) {
        // Bits are added to those still pending, so two cycles before the task waits are received
        // as one event.
        t->events |= s.events;
        wake(t->event_waiters);
      }
    }
  }
  zr_task_run_for(0);
  run_programs(k);
  if (outputs) outputs(k);
  return RTK_OK;
}

RTK_STATUS zr_taskclass_step(USINT k) {
  UDINT cycle = 0;
  {
    std::unique_lock<std::mutex> l(lock());
    if (!valid(k)) return RTK_ERR_PARAM;
    cycle = g_cfg[k].cycle_us;
  }
  // Taken before the cycle, so time spent inside it counts: starting at 5000 with a cycle of
  // 10000, tasks run until 15000 even if the clock already stands at 8000.
  const uint64_t start = zr_clock_now_us();
  const RTK_STATUS r = zr_taskclass_cycle(k);
  if (r != RTK_OK) return r;
  zr_task_run_until(start + cycle);
  return RTK_OK;
}
}

void zr_taskclass_set_io(zr_taskclass_io_fn inputs, zr_taskclass_io_fn outputs) {
  g_inputs = inputs;
  g_outputs = outputs;
}
