// The kernel core shared by the kernel services: one lock, the object table behind the
// RTK_HANDLE words, and the scheduler of simulated tasks with its blocking primitive.
// Every kernel object lives under the one kernel lock; plain host threads wait on a
// host condition variable, simulated tasks wait inside the scheduler. A simulated task
// runs on a stack of its own (task/fiber.hpp) on the thread that drives the run loop.
#pragma once
#include "task/fiber.hpp"
#include "zr/sim/task.h"
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The kernel core is the platform library's own: its calls bind within the library.
#pragma GCC visibility push(hidden)
namespace zr::kernel {

constexpr uint64_t kNever = UINT64_MAX;

struct Task;
// Simulated tasks waiting for a change of one object; each re-checks its condition.
using WaitList = std::vector<Task*>;

enum class Kind { CriticalSection, Semaphore, Task, Fifo };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  std::string name;
  bool deleted = false;
};

struct Task final : Object {
  Task() : Object(Kind::Task) {}
  enum class State { Ready, Running, Blocked, Dead };
  RTK_HANDLE handle = 0;
  UINT priority = 0;
  RTK_TASK_ENTRY entry = nullptr;
  void* arg = nullptr;
  State state = State::Ready;
  uint64_t ready_seq = 0;
  uint64_t wake_at = kNever;   // end of a sleep or time-out
  bool timed_out = false;
  bool yielding = false;       // a zero sleep: resumes at the next event
  bool killed = false;
  WaitList* waiting_on = nullptr;
  // The tag of a plain host thread that holds the critical section this task waits for
  // (0: none). That thread runs outside the scheduler and leaves on its own, as a lower
  // task would on a controller that lends it the waiter's priority: the run loop waits
  // for it instead of counting the task as idle.
  uint32_t held_by_plain = 0;
  UDINT events = 0;
  WaitList event_waiters;
  uint32_t tag = 0;                        // its thread tag while it runs (thread_tag)
  std::unique_ptr<unsigned char[]> locals;  // its own copies of the task-locals
  Fiber fiber;
  std::jmp_buf exit_point;
};

std::mutex& lock();
// The calling thread's simulated task (nullptr: a plain thread) and its tag (0: none
// given yet); kernel.cpp sets them, the rest only reads them through the calls below.
extern __thread Task* t_self __attribute__((tls_model("initial-exec")));
extern __thread uint32_t t_tag __attribute__((tls_model("initial-exec")));
// The calling thread's simulated task, or nullptr for a plain thread.
inline Task* self() { return t_self; }
// A tag per plain thread and per task, never given to another of the process: even (bit
// 0 stays free for the critical sections' waiter mark), with kPlainTag set for a plain
// host thread.
constexpr uint32_t kPlainTag = 2;
uint32_t new_thread_tag();
inline uint32_t thread_tag() { return t_tag != 0 ? t_tag : new_thread_tag(); }

// A thread-local of the platform that describes the code running on the thread (the
// critical sections it holds, the program it counts as): every task has its own copy,
// zero at its start, swapped in while it runs. Registered at static initialisation, by
// the address of the calling thread's variable.
void task_local(void* (*where)(), std::size_t size);
// Gives a new task (not yet entered anywhere) its tag, its task-locals and its stack, on
// which `entry` starts when the scheduler first picks it; false without host memory.
bool prepare(Task& t, std::size_t stack_size, void (*entry)());

// Object table (under the lock).
RTK_HANDLE insert(std::shared_ptr<Object> o);
std::shared_ptr<Object> find(RTK_HANDLE h, Kind k);
bool erase(RTK_HANDLE h, Kind k);
std::shared_ptr<Object> find_by_name(const char* name, RTK_HANDLE* handle);
// Every task whose body has not finished, in creation order.
std::vector<std::shared_ptr<Task>>& all_tasks();
template <class T> std::shared_ptr<T> get(RTK_HANDLE h, Kind k) {
  return std::static_pointer_cast<T>(find(h, k));
}
// The object without taking a share of it: valid only while the lock stays held (a call
// that may wait keeps a share from get instead).
Object* peek(RTK_HANDLE h, Kind k);
// Visits every live object of a kind (under the lock).
template <class F> void for_each(Kind k, F&& f);
std::vector<std::shared_ptr<Object>>& table();

// Makes the waiting tasks of a list ready and wakes plain threads (under the lock).
void wake(WaitList& wl);
void make_ready(Task* t);

// Waits, under lock l, until pred() holds or the time-out passes (0 = no wait). For a
// simulated task the time-out is simulated time; a task deleted meanwhile gets false and
// its call must end through leave_if_killed().
bool wait_for_impl(std::unique_lock<std::mutex>& l, WaitList& wl, bool (*pred)(void*), void* ctx,
                   UDINT timeout_us);
template <class P>
bool wait(std::unique_lock<std::mutex>& l, WaitList& wl, P pred, UDINT timeout_us) {
  return wait_for_impl(l, wl, [](void* c) { return (*static_cast<P*>(c))(); }, &pred, timeout_us);
}

// Blocks the running task until `at` (simulated), under lock l.
void sleep_until(std::unique_lock<std::mutex>& l, Task* t, uint64_t at);

// The kernel's shortest wait (a zero sleep): the other ready tasks of any priority run
// first; when none is ready, the clock moves to the next event (the earliest wake-up of
// any task or noted event, at the latest the next system tick) and the task resumes there.
void yield(std::unique_lock<std::mutex>& l, Task* t);
// A deleted task leaves here for its exit point. Blocking kernel calls return
// to their outermost scope after a wait (every lock and handle released) and call this
// without the lock, so the jump skips no destructor.
void leave_if_killed_task();
inline void leave_if_killed() {
  if (t_self) leave_if_killed_task();
}
// Under the lock, when a task's body is done: marks it dead; the task then leaves its
// fiber for good (Fiber::leave), which hands control back.
void finish(Task* t);
// Events outside the tasks (see zr_task_note_event): kept under their own lock, which
// takes no other, so a device can note one while it holds its own.
void note_event(uint64_t at);
// The earliest noted event after `now` (kNever: none); the ones up to `now` are dropped.
uint64_t next_event(uint64_t now);
void clear_events();
// The run loop of the driver (see zr_task_run_until).
void run_until(uint64_t deadline);
// True on a thread that has driven the run loop: the tasks run on it, so none of them
// runs while it does anything else.
bool drives_the_loop();

// Hook run under the lock when a task dies, on its own stack with its task-locals:
// releases what the holder of tag `tag` holds (critical sections).
void release_owned_by(uint32_t tag);

template <class F> void for_each(Kind k, F&& f) {
  for (auto& o : table())
    if (o && o->kind == k) f(*o);
}

}  // namespace zr::kernel
#pragma GCC visibility pop
