// Kernel critical sections and counting semaphores, and the cyclic-context flag. Handles
// index the kernel's table, so a stale handle is refused, not followed. Both kinds of
// caller are served: plain threads wait on the host, simulated tasks in the scheduler.
#include "zr/sim/rtk.h"
#include "zr/sim/fault.h"
#include "kernel.h"

using namespace zr::kernel;

namespace {
struct Section final : Object {
  Section() : Object(Kind::CriticalSection) {}
  std::thread::id owner{};
  UDINT depth = 0;
  WaitList waiters;
};
struct Semaphore final : Object {
  Semaphore() : Object(Kind::Semaphore) {}
  UDINT count = 0, maximum = 0;
  WaitList waiters;
};

template <class T>
RTK_STATUS create(const char* name, RTK_HANDLE* h, UDINT init = 0, UDINT max = 0) {
  if (!h) return RTK_ERR_HANDLE;
  *h = 0;
  if (zr_fault_hit("rtk.create")) return RTK_ERR_NO_MEMORY;
  auto o = std::make_shared<T>();
  o->name = name ? name : "";
  if constexpr (std::is_same_v<T, Semaphore>) { o->count = init; o->maximum = max; }
  std::unique_lock<std::mutex> l(lock());
  *h = insert(o);
  return RTK_OK;
}
RTK_STATUS destroy(RTK_HANDLE h, Kind k) {
  std::unique_lock<std::mutex> l(lock());
  auto o = find(h, k);
  if (!o) return RTK_ERR_HANDLE;
  o->deleted = true;
  erase(h, k);
  if (k == Kind::CriticalSection) wake(static_cast<Section&>(*o).waiters);
  else wake(static_cast<Semaphore&>(*o).waiters);
  return RTK_OK;
}
thread_local bool t_cyclic = false;
}  // namespace

namespace zr::kernel {
void release_owned_by(std::thread::id tid) {
  for_each(Kind::CriticalSection, [tid](Object& o) {
    auto& s = static_cast<Section&>(o);
    if (s.depth && s.owner == tid) { s.depth = 0; s.owner = {}; wake(s.waiters); }
  });
}
}  // namespace zr::kernel

extern "C" {
RTK_STATUS RtkCreateCriticalSection(const char* name, RTK_HANDLE* h) { return create<Section>(name, h); }
RTK_STATUS RtkDeleteCriticalSection(RTK_HANDLE h) { return destroy(h, Kind::CriticalSection); }
RTK_STATUS RtkEnterCriticalSection(RTK_HANDLE h) {
  RTK_STATUS st = RTK_OK;
  const auto me = std::this_thread::get_id();
  {
    std::unique_lock<std::mutex> l(lock());
    // Free or already ours: taken at once, without a share of the object or a wait.
    if (auto* free = static_cast<Section*>(peek(h, Kind::CriticalSection));
        free != nullptr && (free->depth == 0 || free->owner == me)) {
      free->owner = me;
      ++free->depth;
      l.unlock();
      leave_if_killed();
      return RTK_OK;
    }
    auto s = get<Section>(h, Kind::CriticalSection);
    if (!s) return RTK_ERR_HANDLE;
    Section* sp = s.get();
    if (!wait(l, s->waiters, [sp, me] { return sp->deleted || sp->depth == 0 || sp->owner == me; },
              RTK_WAIT_FOREVER) || s->deleted) {
      st = RTK_ERR_HANDLE;
    } else {
      s->owner = me;
      ++s->depth;
    }
  }
  leave_if_killed();
  return st;
}
RTK_STATUS RtkLeaveCriticalSection(RTK_HANDLE h) {
  const auto me = std::this_thread::get_id();
  std::unique_lock<std::mutex> l(lock());
  auto* s = static_cast<Section*>(peek(h, Kind::CriticalSection));
  if (!s || s->depth == 0 || s->owner != me) return RTK_ERR_HANDLE;
  if (--s->depth == 0) {
    s->owner = {};
    wake(s->waiters);
  }
  return RTK_OK;
}
RTK_STATUS RtkCreateSemaphoreEx(const char* name, UDINT init, UDINT max, RTK_HANDLE* h) {
  return create<Semaphore>(name, h, init, max);
}
RTK_STATUS RtkDeleteSemaphore(RTK_HANDLE h) { return destroy(h, Kind::Semaphore); }
RTK_STATUS RtkAcquireSemaphore(RTK_HANDLE h, UDINT timeout_us) {
  RTK_STATUS st = RTK_OK;
  {
    std::unique_lock<std::mutex> l(lock());
    auto s = get<Semaphore>(h, Kind::Semaphore);
    if (!s) return RTK_ERR_HANDLE;
    Semaphore* sp = s.get();
    if (!wait(l, s->waiters, [sp] { return sp->deleted || sp->count > 0; }, timeout_us)) st = RTK_ERR_TIMEOUT;
    else if (s->deleted) st = RTK_ERR_HANDLE;
    else --s->count;
  }
  leave_if_killed();
  return st;
}
RTK_STATUS RtkReleaseSemaphore(RTK_HANDLE h) {
  std::unique_lock<std::mutex> l(lock());
  auto s = get<Semaphore>(h, Kind::Semaphore);
  if (!s) return RTK_ERR_HANDLE;
  if (s->maximum && s->count >= s->maximum) return RTK_ERR_HANDLE;
  ++s->count;
  wake(s->waiters);
  return RTK_OK;
}
BOOL TcIsCyclicContext(UDINT) { return t_cyclic ? TRUE : FALSE; }
void zr_set_cyclic_context(BOOL on) { t_cyclic = on != 0; }
}
