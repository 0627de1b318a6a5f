// Kernel critical sections and counting semaphores on host primitives, and the
// cyclic-context flag. Handles index a table, so a stale handle is refused, not followed.
#include "zr/rtk.h"
#include "zr/fault.h"
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {
struct Object {
  bool is_sem = false;
  std::string name;
  std::recursive_mutex cs;
  std::mutex m;
  std::condition_variable cv;
  UDINT count = 0, maximum = 0;
};
std::mutex g_table_lock;
std::vector<std::shared_ptr<Object>>& table() { static std::vector<std::shared_ptr<Object>> t; return t; }

RTK_STATUS create(bool sem, const char* name, UDINT init, UDINT max, RTK_HANDLE* h) {
  if (!h) return RTK_ERR_HANDLE;
  *h = 0;
  if (zr_fault_hit("rtk.create")) return RTK_ERR_NO_MEMORY;
  auto o = std::make_shared<Object>();
  o->is_sem = sem; o->name = name ? name : ""; o->count = init; o->maximum = max;
  std::lock_guard<std::mutex> g(g_table_lock);
  auto& t = table();
  for (size_t i = 0; i < t.size(); ++i)
    if (!t[i]) { t[i] = o; *h = static_cast<RTK_HANDLE>(i + 1); return RTK_OK; }
  t.push_back(o);
  *h = static_cast<RTK_HANDLE>(t.size());
  return RTK_OK;
}
std::shared_ptr<Object> get(RTK_HANDLE h, bool sem) {
  std::lock_guard<std::mutex> g(g_table_lock);
  auto& t = table();
  if (h == 0 || h > t.size() || !t[h - 1] || t[h - 1]->is_sem != sem) return nullptr;
  return t[h - 1];
}
RTK_STATUS destroy(RTK_HANDLE h, bool sem) {
  std::lock_guard<std::mutex> g(g_table_lock);
  auto& t = table();
  if (h == 0 || h > t.size() || !t[h - 1] || t[h - 1]->is_sem != sem) return RTK_ERR_HANDLE;
  t[h - 1].reset();
  return RTK_OK;
}
thread_local bool t_cyclic = false;
}  // namespace

extern "C" {
RTK_STATUS RtkCreateCriticalSection(const char* name, RTK_HANDLE* h) { return create(false, name, 0, 0, h); }
RTK_STATUS RtkDeleteCriticalSection(RTK_HANDLE h) { return destroy(h, false); }
RTK_STATUS RtkEnterCriticalSection(RTK_HANDLE h) {
  auto o = get(h, false);
  if (!o) return RTK_ERR_HANDLE;
  o->cs.lock();
  return RTK_OK;
}
RTK_STATUS RtkLeaveCriticalSection(RTK_HANDLE h) {
  auto o = get(h, false);
  if (!o) return RTK_ERR_HANDLE;
  o->cs.unlock();
  return RTK_OK;
}
RTK_STATUS RtkCreateSemaphoreEx(const char* name, UDINT init, UDINT max, RTK_HANDLE* h) {
  return create(true, name, init, max, h);
}
RTK_STATUS RtkDeleteSemaphore(RTK_HANDLE h) { return destroy(h, true); }
RTK_STATUS RtkAcquireSemaphore(RTK_HANDLE h, UDINT timeout_us) {
  auto o = get(h, true);
  if (!o) return RTK_ERR_HANDLE;
  std::unique_lock<std::mutex> l(o->m);
  auto ready = [&] { return o->count > 0; };
  if (!ready()) {
    if (timeout_us == 0) return RTK_ERR_TIMEOUT;
    if (timeout_us == RTK_WAIT_FOREVER) o->cv.wait(l, ready);
    else if (!o->cv.wait_for(l, std::chrono::microseconds(timeout_us), ready)) return RTK_ERR_TIMEOUT;
  }
  --o->count;
  return RTK_OK;
}
RTK_STATUS RtkReleaseSemaphore(RTK_HANDLE h) {
  auto o = get(h, true);
  if (!o) return RTK_ERR_HANDLE;
  {
    std::lock_guard<std::mutex> l(o->m);
    if (o->maximum && o->count >= o->maximum) return RTK_ERR_HANDLE;
    ++o->count;
  }
  o->cv.notify_one();
  return RTK_OK;
}
BOOL TcIsCyclicContext(UDINT) { return t_cyclic ? TRUE : FALSE; }
void zr_set_cyclic_context(BOOL on) { t_cyclic = on != 0; }
}
