// The kernel core: the kernel lock, the handle table and the scheduler that lets exactly
// one simulated task run at a time (see zr/task.h for the rules it keeps). The run loop
// resumes the task it picks on its own thread (Fiber::resume) with the task's
// task-locals swapped in; the task gives the processor back from inside its blocking
// call (Fiber::suspend) with the kernel lock still held, so the loop goes on under it.
#include "task/kernel.h"
#include "zr/sim/anchor.h"
#include "zr/sim/clock.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <set>
#include <thread>

namespace zr::kernel {
namespace {
// Never destroyed: detached task threads may still wait on them while the process exits.
std::mutex& g_lock = *new std::mutex;
std::condition_variable& g_host_cv = *new std::condition_variable;    // plain-thread waiters
uint32_t g_host_waiters = 0;  // plain threads waiting on g_host_cv; wake() tells them only then
std::condition_variable& g_driver_cv = *new std::condition_variable;  // the run loop
std::vector<std::shared_ptr<Object>>& g_table = *new std::vector<std::shared_ptr<Object>>;
uint64_t g_seq = 0;

void advance_clock(std::unique_lock<std::mutex>& l, uint64_t to) {
  if (zr_clock_is_realtime()) {
    l.unlock();
    for (uint64_t now = zr_clock_now_us(); now < to; now = zr_clock_now_us())
      std::this_thread::sleep_for(std::chrono::microseconds(std::min<uint64_t>(to - now, 1000)));
    l.lock();
  } else if (to > zr_clock_now_us()) {
    zr_clock_set_us(to);
  }
  zr_anchor_update_tick();
}

// The ready task to run next (a share of it: it may end while it runs).
std::shared_ptr<Task> pick() {
  const std::shared_ptr<Task>* best = nullptr;
  for (auto& t : all_tasks())
    if (t->state == Task::State::Ready &&
        (!best || t->priority > (*best)->priority ||
         (t->priority == (*best)->priority && t->ready_seq < (*best)->ready_seq)))
      best = &t;
  return best ? *best : nullptr;
}

// The task-locals: where each lies in a thread and in a task's copy.
struct LocalSlot { void* (*where)(); std::size_t size, offset; };
std::vector<LocalSlot>& local_slots() {
  static auto& v = *new std::vector<LocalSlot>;
  return v;
}
std::size_t g_locals_size = 0;
void exchange_locals(Task& t) {
  for (const LocalSlot& s : local_slots()) {
    auto* here = static_cast<unsigned char*>(s.where());
    unsigned char* own = t.locals.get() + s.offset;
    std::size_t i = 0;
    for (; i + 4 <= s.size; i += 4) {  // a word at a time, then the bytes left
      uint32_t a, b;
      std::memcpy(&a, here + i, 4);
      std::memcpy(&b, own + i, 4);
      std::memcpy(here + i, &b, 4);
      std::memcpy(own + i, &a, 4);
    }
    std::swap_ranges(here + i, here + s.size, own + i);
  }
}

// Gives the processor back to the run loop (under lock l, which stays held) and returns
// when the scheduler picks t again.
void block(std::unique_lock<std::mutex>& l, Task* t) {
  (void)l;
  t->fiber.suspend();
}
std::mutex& g_event_lock = *new std::mutex;
std::set<uint64_t>& g_events = *new std::set<uint64_t>;
}  // namespace

void note_event(uint64_t at) {
  const uint64_t now = zr_clock_now_us();
  std::lock_guard<std::mutex> g(g_event_lock);
  g_events.erase(g_events.begin(), g_events.upper_bound(now));  // only future ones are kept
  if (at > now) g_events.insert(at);
}
uint64_t next_event(uint64_t now) {
  std::lock_guard<std::mutex> g(g_event_lock);
  g_events.erase(g_events.begin(), g_events.upper_bound(now));
  return g_events.empty() ? kNever : *g_events.begin();
}
void clear_events() {
  std::lock_guard<std::mutex> g(g_event_lock);
  g_events.clear();
}

std::vector<std::shared_ptr<Task>>& all_tasks() {
  static auto& v = *new std::vector<std::shared_ptr<Task>>;
  return v;
}
std::mutex& lock() { return g_lock; }
// Initial-exec (kernel.h): the platform library is loaded with the program, and the
// calling thread's task is asked in every kernel call.
__thread Task* t_self = nullptr;
__thread uint32_t t_tag = 0;

namespace {
std::atomic<uint32_t> g_next_tag{1};

// Runs t on this thread (under lock l) until it blocks or ends, as this thread's task.
void resume(std::unique_lock<std::mutex>& l, Task& t) {
  (void)l;
  Task* const self_was = t_self;
  const uint32_t tag_was = t_tag;
  exchange_locals(t);
  t_self = &t;
  t_tag = t.tag;
  t.fiber.resume();
  t_self = self_was;
  t_tag = tag_was;
  exchange_locals(t);
}
}  // namespace
uint32_t new_thread_tag() {
  t_tag = (g_next_tag.fetch_add(1, std::memory_order_relaxed) << 2) | (t_self ? 0u : kPlainTag);
  return t_tag;
}

void task_local(void* (*where)(), std::size_t size) {
  local_slots().push_back({where, size, g_locals_size});
  g_locals_size += size;
}

bool prepare(Task& t, std::size_t stack_size, void (*entry)()) {
  t.tag = g_next_tag.fetch_add(1, std::memory_order_relaxed) << 2;
  t.locals.reset(new (std::nothrow) unsigned char[g_locals_size + 1]());
  return t.locals && t.fiber.make(stack_size, entry);
}
std::vector<std::shared_ptr<Object>>& table() { return g_table; }

// A slot is never given out again, so the handle of a deleted object stays refused
// instead of naming whatever was created after it.
RTK_HANDLE insert(std::shared_ptr<Object> o) {
  g_table.push_back(std::move(o));  // strong: out of memory it throws with nothing inserted
  return static_cast<RTK_HANDLE>(g_table.size());
}
std::shared_ptr<Object> find(RTK_HANDLE h, Kind k) {
  if (h == 0 || h > g_table.size() || !g_table[h - 1] || g_table[h - 1]->kind != k) return nullptr;
  return g_table[h - 1];
}
Object* peek(RTK_HANDLE h, Kind k) {
  if (h == 0 || h > g_table.size() || !g_table[h - 1] || g_table[h - 1]->kind != k) return nullptr;
  return g_table[h - 1].get();
}
bool erase(RTK_HANDLE h, Kind k) {
  if (!find(h, k)) return false;
  g_table[h - 1].reset();
  return true;
}
std::shared_ptr<Object> find_by_name(const char* name, RTK_HANDLE* h) {
  for (size_t i = 0; i < g_table.size(); ++i)
    if (g_table[i] && !g_table[i]->deleted && g_table[i]->name == name) {
      if (h) *h = static_cast<RTK_HANDLE>(i + 1);
      return g_table[i];
    }
  return nullptr;
}

void make_ready(Task* t) {
  if (t->waiting_on) {
    auto& w = *t->waiting_on;
    w.erase(std::remove(w.begin(), w.end(), t), w.end());
    t->waiting_on = nullptr;
  }
  if (t->held_by_plain) g_driver_cv.notify_all();  // the run loop may wait for this
  t->held_by_plain = 0;
  t->wake_at = kNever;
  t->yielding = false;
  t->state = Task::State::Ready;
  t->ready_seq = ++g_seq;
}

void wake(WaitList& wl) {
  if (!wl.empty()) {
    // The list is emptied whole below, so its tasks are not taken out one by one (which
    // would need a copy of it to walk): the walk runs over the list itself, in order.
    for (Task* t : wl)
      if (t->waiting_on == &wl) t->waiting_on = nullptr;
    for (Task* t : wl) make_ready(t);
    wl.clear();
  }
  if (g_host_waiters != 0) g_host_cv.notify_all();
}

bool wait_for_impl(std::unique_lock<std::mutex>& l, WaitList& wl, bool (*pred)(void*), void* ctx,
                   UDINT timeout_us) {
  if (pred(ctx)) return true;
  if (timeout_us == 0) return false;
  Task* t = t_self;
  if (!t) {
    auto p = [&] { return pred(ctx); };
    ++g_host_waiters;
    bool met = true;
    if (timeout_us == RTK_WAIT_FOREVER) g_host_cv.wait(l, p);
    else met = g_host_cv.wait_for(l, std::chrono::microseconds(timeout_us), p);
    --g_host_waiters;
    return met;
  }
  const uint64_t deadline = timeout_us == RTK_WAIT_FOREVER ? kNever : zr_clock_now_us() + timeout_us;
  for (;;) {
    t->state = Task::State::Blocked;
    t->wake_at = deadline;
    t->timed_out = false;
    wl.push_back(t);
    t->waiting_on = &wl;
    block(l, t);
    if (t->killed) return false;  // the caller leaves through leave_if_killed()
    if (pred(ctx)) return true;
    if (t->timed_out) return false;
  }
}

void sleep_until(std::unique_lock<std::mutex>& l, Task* t, uint64_t at) {
  t->state = Task::State::Blocked;
  t->wake_at = at;
  t->waiting_on = nullptr;
  block(l, t);
}

void yield(std::unique_lock<std::mutex>& l, Task* t) {
  constexpr uint64_t kTickUs = 10000;
  t->state = Task::State::Blocked;
  t->waiting_on = nullptr;
  t->yielding = true;
  t->wake_at = (zr_clock_now_us() / kTickUs + 1) * kTickUs;
  block(l, t);
}

void leave_if_killed_task() {
  Task* t = t_self;
  bool killed;
  {
    std::unique_lock<std::mutex> l(g_lock);
    killed = t->killed;
  }
  // No C++ object of the calling kernel function is alive here: the jump skips nothing.
  if (killed) std::longjmp(t->exit_point, 1);
}

void finish(Task* t) {
  t->state = Task::State::Dead;
  t->killed = true;
  if (t->waiting_on) make_ready(t);  // leaves any wait list
  t->state = Task::State::Dead;
  release_owned_by(t->tag);
  if (find(t->handle, Kind::Task).get() == t) g_table[t->handle - 1].reset();
  auto& v = all_tasks();
  v.erase(std::remove_if(v.begin(), v.end(), [t](auto& p) { return p.get() == t; }), v.end());
}

// A task that waits for a critical section held by a plain host thread (other than the
// thread driving the simulation) is not idle: the run loop waits until that thread leaves
// the section and the task is ready again. In case the holder itself waits for the
// simulation, the wait ends after a second of host time and the task counts as blocked.
// True when a task became ready.
bool wait_for_plain_holders(std::unique_lock<std::mutex>& l) {
  const uint32_t me = thread_tag();
  auto held = [me] {
    for (auto& t : all_tasks())
      if (t->state == Task::State::Blocked && t->held_by_plain && t->held_by_plain != me) return true;
    return false;
  };
  if (!held()) return false;
  g_driver_cv.wait_for(l, std::chrono::seconds(1), [&] { return pick() != nullptr || !held(); });
  return pick() != nullptr;
}

namespace {
__attribute__((tls_model("initial-exec"))) thread_local bool t_drives = false;
}
bool drives_the_loop() { return t_drives; }

void run_until(uint64_t deadline) {
  if (t_self) return;  // a task cannot drive the simulator
  t_drives = true;
  std::unique_lock<std::mutex> l(g_lock);
  for (;;) {
    if (std::shared_ptr<Task> next = pick()) {
      next->state = Task::State::Running;
      resume(l, *next);  // an ended task's stack goes with the last share of it
      continue;
    }
    if (wait_for_plain_holders(l)) continue;
    uint64_t wake = kNever;
    bool yielding = false;
    for (auto& t : all_tasks())
      if (t->state == Task::State::Blocked) {
        wake = std::min(wake, t->wake_at);
        yielding = yielding || t->yielding;
      }
    const uint64_t now = zr_clock_now_us();
    if (yielding) wake = std::min(wake, next_event(now));  // a zero sleep ends at the next event
    if (wake != kNever && wake <= deadline) {
      if (wake > now) advance_clock(l, wake);
      const uint64_t at = std::max(wake, now);
      for (auto& t : all_tasks())
        if (t->state == Task::State::Blocked && (t->wake_at <= at || t->yielding)) {
          t->timed_out = t->wake_at <= at;
          make_ready(t.get());
        }
      continue;
    }
    if (deadline != kNever && deadline > now) advance_clock(l, deadline);
    return;
  }
}

}  // namespace zr::kernel
