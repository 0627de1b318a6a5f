// Kernel tasks of the task simulator: creation, deletion, identity, sleeping, priorities
// and task events, and the driver calls that run them (rules in zr/task.h).
#include "task/kernel.h"
#include "grow.hpp"
#include "guard.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/task.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

using namespace zr::kernel;

namespace {
void run_body(Task* t) {
  if (setjmp(t->exit_point) == 0) t->entry(t->arg);
}

// A task's stack starts here when the run loop first resumes it, as this thread's task
// and with the kernel lock held (the loop's): the body runs without the lock, and the
// task ends under it, leaving its stack for good.
void task_main() {
  Task* t = self();
  if (!t->killed) {
    lock().unlock();
    run_body(t);
    lock().lock();
  }
  finish(t);
  t->fiber.leave();
}

// Ends every task: each is made ready deleted and dies when the loop resumes it.
void reset_tasks() {
  {
    std::unique_lock<std::mutex> l(lock());
    for (auto& t : all_tasks()) {
      t->killed = true;
      if (t->state == Task::State::Blocked) make_ready(t.get());
    }
  }
  run_until(zr_clock_now_us());
  clear_events();
}
struct Boot { Boot() { zr_platform_on_reset(&reset_tasks, -100); } } g_boot;
}  // namespace

extern "C" {
void zr_task_note_event(uint64_t at_us) { note_event(at_us); }

RTK_STATUS RtkCreateTask(const char* name, UINT priority, UDINT stack_size, RTK_TASK_ENTRY entry,
                         void* arg, RTK_HANDLE* task) {
  if (!task) return RTK_ERR_PARAM;
  *task = 0;
  if (!entry || priority > 255) return RTK_ERR_PARAM;
  if (zr_fault_hit("rtk.task")) return RTK_ERR_NO_MEMORY;
  std::shared_ptr<Task> t;
  std::unique_lock<std::mutex> l(lock(), std::defer_lock);
  // Out of host memory (for its stack too) nothing of the task is entered.
  const bool made = zr::guarded(false, [&] {
    t = std::make_shared<Task>();
    t->name = name ? name : "";
    if (!prepare(*t, stack_size, &task_main)) return false;
    l.lock();
    zr::reserve_one_more(table());
    zr::reserve_one_more(all_tasks());
    return true;
  });
  if (!made) return RTK_ERR_NO_MEMORY;
  t->priority = priority;
  t->entry = entry;
  t->arg = arg;
  t->handle = insert(t);
  all_tasks().push_back(t);
  make_ready(t.get());
  *task = t->handle;
  return RTK_OK;
}

RTK_STATUS RtkDeleteTask(RTK_HANDLE h) {
  {
    std::unique_lock<std::mutex> l(lock());
    auto t = get<Task>(h, Kind::Task);
    if (!t || t->killed) return RTK_ERR_HANDLE;
    t->killed = true;
    erase(h, Kind::Task);
    if (t->state == Task::State::Blocked) make_ready(t.get());
  }
  leave_if_killed();  // a task that deleted itself ends here
  return RTK_OK;
}

RTK_STATUS RtkGetIdent(const char* name, RTK_HANDLE* ident) {
  if (!ident) return RTK_ERR_PARAM;
  *ident = 0;
  std::unique_lock<std::mutex> l(lock());
  if (!name) {
    Task* t = self();
    if (!t) return RTK_ERR_CONTEXT;
    *ident = t->handle;
    return RTK_OK;
  }
  return find_by_name(name, ident) ? RTK_OK : RTK_ERR_NOT_FOUND;
}

RTK_STATUS RtkSleepTaskUsec(UDINT us) {
  Task* t = self();
  if (!t) return RTK_OK;
  {
    std::unique_lock<std::mutex> l(lock());
    if (us == 0) yield(l, t);
    else sleep_until(l, t, zr_clock_now_us() + us);
  }
  leave_if_killed();
  return RTK_OK;
}

RTK_STATUS RtkSetTaskPriority(RTK_HANDLE h, UINT priority) {
  if (priority > 255) return RTK_ERR_PARAM;
  std::unique_lock<std::mutex> l(lock());
  auto t = get<Task>(h, Kind::Task);
  if (!t) return RTK_ERR_HANDLE;
  t->priority = priority;
  return RTK_OK;
}

RTK_STATUS RtkSendTaskEvents(RTK_HANDLE h, UDINT events) {
  std::unique_lock<std::mutex> l(lock());
  auto t = get<Task>(h, Kind::Task);
  if (!t) return RTK_ERR_HANDLE;
  t->events |= events;
  wake(t->event_waiters);
  return RTK_OK;
}

RTK_STATUS RtkWaitTaskEvents(UDINT mask, UDINT timeout_us, UDINT* received) {
  if (received) *received = 0;
  Task* t = self();
  if (!t) return RTK_ERR_CONTEXT;
  RTK_STATUS st = RTK_OK;
  {
    std::unique_lock<std::mutex> l(lock());
    if (!wait(l, t->event_waiters, [t, mask] { return (t->events & mask) != 0; }, timeout_us)) {
      st = RTK_ERR_TIMEOUT;
    } else {
      if (received) *received = t->events & mask;
      t->events &= ~mask;
    }
  }
  leave_if_killed();
  return st;
}

void zr_task_run_until(uint64_t deadline_us) { run_until(deadline_us); }
void zr_task_run_for(uint64_t duration_us) { run_until(zr_clock_now_us() + duration_us); }

UDINT zr_task_count(void) {
  std::unique_lock<std::mutex> l(lock());
  UDINT n = 0;
  for (auto& t : all_tasks()) n += t->killed ? 0 : 1;
  return n;
}
BOOL zr_task_ended(RTK_HANDLE h) {
  std::unique_lock<std::mutex> l(lock());
  auto t = get<Task>(h, Kind::Task);
  return (!t || t->killed || t->state == Task::State::Dead) ? TRUE : FALSE;
}
}
