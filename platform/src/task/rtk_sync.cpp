// Kernel critical sections and counting semaphores, and the cyclic-context flag. Handles
// index the kernel's table, so a stale handle is refused, not followed. Both kinds of
// caller are served: plain threads wait on the host, simulated tasks in the scheduler.
//
// A critical section that is free, or held by the caller, is entered and left without the
// kernel lock: its state word holds the owner's tag with bit 0 set once somebody waits
// for it in the kernel, and a directory of sections by handle is read without the lock.
// Whoever finds the section held marks the word under the kernel lock before it waits,
// so the owner's leave sees the mark and wakes the waiters under the lock. A deleted
// section leaves the directory at once; it is freed as soon as no thread can still be on
// the lock-free path with its address (a count of the threads on that path, read by the
// deletion after the directory forgot the section), else kept until a later deletion
// finds that count at zero. Callers waiting in the kernel keep their own share of it.
// A held section is not freed either (its owner may be about to leave it): each thread
// notes the sections it holds (a few, in a list of its own), and a leave of one of them
// needs no count, so an uncontended enter and leave costs one counted look-up and two
// atomic steps. The owner's leave of a section deleted while it held it is refused and
// gives the section up, so that it is freed; so does the end of a task that still held it.
// Its handle is never given out again, so it stays refused.
#include "zr/sim/rtk.h"
#include "grow.hpp"
#include "guard.hpp"
#include "zr/race_marks.h"
#include "zr/sim/fault.h"
#include "kernel.h"
#include <algorithm>
#include <atomic>
#include <optional>
#include <chrono>
#include <thread>

using namespace zr::kernel;

namespace {
std::atomic<UDINT> g_sections{0};  // Section objects in memory
struct Section final : Object {
  Section() : Object(Kind::CriticalSection) { g_sections.fetch_add(1, std::memory_order_relaxed); }
  ~Section() override { g_sections.fetch_sub(1, std::memory_order_relaxed); }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
  std::atomic<uint32_t> word{0};  // owner's tag (0: free), bit 0: waited for
  UDINT depth = 0;                // written by the owner only
  RTK_HANDLE handle = 0;          // set before the section is entered in the directory
  WaitList waiters;
};

constexpr uint32_t kWaited = 1;
// How long a plain thread that left a section others wait for lets them take it first.
constexpr int kHandOverUs = 200;

// The waiting task notes a plain thread as the holder (under the kernel lock); false, the
// section is not taken.
bool held_by(uint32_t word) {
  if (Task* t = self()) t->held_by_plain = (word & kPlainTag) ? (word & ~kWaited) : 0u;
  return false;
}

uint32_t my_tag() { return thread_tag(); }

// The sections the calling thread holds (taken at depth 1, not yet left), as far as the
// list reaches; one held beyond it is left through the counted path. Zero-initialised
// as every thread's own (no constructor: no guard on each access).
struct HeldList {
  static constexpr int kMax = 8;
  const void* s[kMax];
  int n;
  void add(const void* p) {
    if (n < kMax) s[n++] = p;
  }
  // Removes p; false when p is not listed.
  bool remove(const void* p) {
    for (int i = n - 1; i >= 0; --i)
      if (s[i] == p) {
        s[i] = s[--n];
        return true;
      }
    return false;
  }
  bool has(const void* p) const {
    for (int i = n - 1; i >= 0; --i)
      if (s[i] == p) return true;
    return false;
  }
};
__attribute__((tls_model("initial-exec"))) thread_local HeldList t_held;

// Sections by handle, for handles up to kChunks * kChunkSize; chunks are made under the
// kernel lock and never given back.
constexpr uint32_t kChunkSize = 1024, kChunks = 1024;
std::atomic<std::atomic<Section*>*> g_directory[kChunks];
// Deleted sections that a thread on the lock-free path might still touch (under the
// kernel lock); emptied by the first deletion that finds nobody on that path.
std::vector<std::shared_ptr<Object>>& deleted_sections() {
  static auto& v = *new std::vector<std::shared_ptr<Object>>;
  return v;
}
// Threads between their look-up in the directory and their last touch of the section
// found there. With the directory's entries this count is read and written in one total
// order (sequentially consistent): a deletion that removed the entry and then finds the
// count at zero knows that every later look-up finds no entry.
std::atomic<uint32_t> g_lock_free{0};
struct LockFreePath {
  LockFreePath() { g_lock_free.fetch_add(1, std::memory_order_seq_cst); }
  ~LockFreePath() {
    zr_race_before(&g_lock_free);  // what this thread did to the section comes before its freeing
    g_lock_free.fetch_sub(1, std::memory_order_release);
  }
  LockFreePath(const LockFreePath&) = delete;
  LockFreePath& operator=(const LockFreePath&) = delete;
};
// Only on the lock-free path (a LockFreePath alive) or under the kernel lock.
Section* directory_find(RTK_HANDLE h) {
  const uint32_t i = h - 1u;
  if (h == 0 || i / kChunkSize >= kChunks) return nullptr;
  std::atomic<Section*>* chunk = g_directory[i / kChunkSize].load(std::memory_order_acquire);
  Section* s = chunk ? chunk[i % kChunkSize].load(std::memory_order_seq_cst) : nullptr;
  if (s) zr_race_after(&chunk[i % kChunkSize]);  // the section as its creator made it
  return s;
}
// Under the kernel lock.
void directory_set(RTK_HANDLE h, Section* s) {
  const uint32_t i = h - 1u;
  if (h == 0 || i / kChunkSize >= kChunks) return;
  std::atomic<Section*>* chunk = g_directory[i / kChunkSize].load(std::memory_order_relaxed);
  if (!chunk) {
    if (!s) return;
    chunk = new std::atomic<Section*>[kChunkSize]();
    g_directory[i / kChunkSize].store(chunk, std::memory_order_release);
  }
  if (s) zr_race_before(&chunk[i % kChunkSize]);
  chunk[i % kChunkSize].store(s, std::memory_order_seq_cst);
}
// Under the kernel lock, after the directory forgot them: frees the kept sections once no
// thread is on the lock-free path (a waiter in the kernel still holds its own share),
// but for those still held: their owner leaves them without the count.
bool section_held(const Object& o);
void free_deleted_sections() {
  if (deleted_sections().empty() || g_lock_free.load(std::memory_order_seq_cst) != 0) return;
  zr_race_after(&g_lock_free);
  auto& v = deleted_sections();
  v.erase(std::remove_if(v.begin(), v.end(), [](const std::shared_ptr<Object>& o) { return !section_held(*o); }),
          v.end());
}

// Takes a free section for the caller or counts the caller's own once more; false when
// another thread holds it.
bool try_enter(Section& s, uint32_t me) {
  uint32_t w = s.word.load(std::memory_order_acquire);
  if ((w & ~kWaited) == me) {
    ++s.depth;
    return true;
  }
  while ((w & ~kWaited) == 0) {
    if (s.word.compare_exchange_weak(w, me | (w & kWaited), std::memory_order_acquire)) {
      zr_race_after(&s.word);
      s.depth = 1;
      t_held.add(&s);
      return true;
    }
  }
  return false;
}

// Under the kernel lock: a deleted section that the caller (tag me) still holds by
// handle h is given up and freed once nobody is on the lock-free path.
void give_up_deleted(RTK_HANDLE h, uint32_t me) {
  for (auto& o : deleted_sections()) {
    auto& s = static_cast<Section&>(*o);
    if (s.handle != h || (s.word.load(std::memory_order_acquire) & ~kWaited) != me) continue;
    s.depth = 0;
    t_held.remove(&s);
    zr_race_before(&s.word);
    s.word.store(0, std::memory_order_release);
    break;
  }
  free_deleted_sections();
}

bool section_held(const Object& o) {
  const auto& s = static_cast<const Section&>(o);
  if ((s.word.load(std::memory_order_acquire) & ~kWaited) != 0) return true;
  zr_race_after(&s.word);  // its last holder's leave comes before its freeing
  return false;
}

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
  // Everything that may run out of memory comes before the object is entered.
  return zr::guarded(static_cast<RTK_STATUS>(RTK_ERR_NO_MEMORY), [&] {
    auto o = std::make_shared<T>();
    o->name = name ? name : "";
    if constexpr (std::is_same_v<T, Semaphore>) { o->count = init; o->maximum = max; }
    std::unique_lock<std::mutex> l(lock());
    zr::reserve_one_more(table());
    if constexpr (std::is_same_v<T, Section>) {
      o->handle = static_cast<RTK_HANDLE>(table().size() + 1);
      directory_set(o->handle, o.get());
    }
    *h = insert(o);
    return static_cast<RTK_STATUS>(RTK_OK);
  });
}
RTK_STATUS destroy(RTK_HANDLE h, Kind k) {
  std::unique_lock<std::mutex> l(lock());
  auto o = find(h, k);
  if (!o) return RTK_ERR_HANDLE;
  // A deleted section may have to be kept for a thread on the lock-free path: room made
  // first, so that out of host memory the section stays whole (refused).
  if (k == Kind::CriticalSection &&
      !zr::guarded(false, [&] { zr::reserve_one_more(deleted_sections()); return true; }))
    return RTK_ERR_NO_MEMORY;
  o->deleted = true;
  erase(h, k);
  if (k == Kind::CriticalSection) {
    directory_set(h, nullptr);
    deleted_sections().push_back(o);
    wake(static_cast<Section&>(*o).waiters);
    free_deleted_sections();
  } else {
    wake(static_cast<Semaphore&>(*o).waiters);
  }
  return RTK_OK;
}
RTK_STATUS try_enter_section(RTK_HANDLE h) {
  const uint32_t me = my_tag();
  LockFreePath path;
  Section* s = directory_find(h);
  std::shared_ptr<Section> held;
  if (!s) {  // beyond the directory (or no section): through the table
    std::unique_lock<std::mutex> l(lock());
    held = get<Section>(h, Kind::CriticalSection);
    s = held.get();
  }
  if (!s) return RTK_ERR_HANDLE;
  return try_enter(*s, me) ? RTK_OK : RTK_ERR_TIMEOUT;
}
__attribute__((tls_model("initial-exec"))) thread_local bool t_cyclic = false;
// A task's held sections and cyclic flag are its own, not its driving thread's.
struct Boot {
  Boot() {
    task_local([]() -> void* { return &t_held; }, sizeof t_held);
    task_local([]() -> void* { return &t_cyclic; }, sizeof t_cyclic);
  }
} g_boot;
}  // namespace

namespace zr::kernel {
void release_owned_by(uint32_t tag) {
  // A task calls this as it ends, with its own list of held sections swapped in.
  auto release = [tag](Object& o) {
    auto& s = static_cast<Section&>(o);
    if ((s.word.load(std::memory_order_acquire) & ~kWaited) == tag) {
      s.depth = 0;
      t_held.remove(&s);
      zr_race_before(&s.word);
      s.word.store(0, std::memory_order_release);
      wake(s.waiters);
    }
  };
  for_each(Kind::CriticalSection, release);
  // Those deleted while the task held them are kept for a leave that no longer comes:
  // given up here too, and freed (now, or by a later deletion).
  for (auto& o : deleted_sections()) release(*o);
  free_deleted_sections();
}
}  // namespace zr::kernel

extern "C" {
RTK_STATUS RtkCreateCriticalSection(const char* name, RTK_HANDLE* h) { return create<Section>(name, h); }
RTK_STATUS RtkDeleteCriticalSection(RTK_HANDLE h) { return destroy(h, Kind::CriticalSection); }
RTK_STATUS RtkEnterCriticalSection(RTK_HANDLE h) {
  const uint32_t me = my_tag();
  bool entered = false;
  {
    LockFreePath path;
    Section* free = directory_find(h);
    entered = free != nullptr && try_enter(*free, me);
  }
  if (entered) {
    leave_if_killed();
    return RTK_OK;
  }
  RTK_STATUS st = RTK_OK;
  {
    std::unique_lock<std::mutex> l(lock());
    auto s = get<Section>(h, Kind::CriticalSection);
    if (!s) return RTK_ERR_HANDLE;
    Section* sp = s.get();
    // Taken, or marked as waited for while another thread holds it (then its leave
    // comes through the kernel lock and wakes this waiter).
    auto taken_or_marked = [sp, me] {
      for (;;) {
        if (try_enter(*sp, me)) return true;
        uint32_t w = sp->word.load(std::memory_order_acquire);
        if ((w & kWaited) != 0) return held_by(w);  // marked already: only its owner's leave clears it
        if ((w & ~kWaited) != 0 && sp->word.compare_exchange_strong(w, w | kWaited, std::memory_order_acq_rel))
          return held_by(w);
        // left or taken by another thread meanwhile: look again
      }
    };
    if (!wait(l, s->waiters, [&] { return sp->deleted || taken_or_marked(); }, RTK_WAIT_FOREVER) || s->deleted) {
      st = RTK_ERR_HANDLE;
    }
  }
  leave_if_killed();
  return st;
}
RTK_STATUS RtkTryEnterCriticalSection(RTK_HANDLE h) {
  const RTK_STATUS st = try_enter_section(h);
  if (st == RTK_OK) leave_if_killed();
  return st;
}
namespace {
// A leave's own steps, by the holder of tag me: RTK_ERR_HANDLE when the section is not
// its own, RTK_OK when it is still held (counted down) or left with nobody waiting, and
// kToWaiters when it was left with waiters, who must be woken (leave_to_waiters).
constexpr int kToWaiters = -1;
inline int leave_step(Section* s, uint32_t me) {
  if ((s->word.load(std::memory_order_acquire) & ~kWaited) != me) return RTK_ERR_HANDLE;
  if (--s->depth != 0) return RTK_OK;
  t_held.remove(s);
  zr_race_before(&s->word);
  uint32_t w = me;
  return s->word.compare_exchange_strong(w, 0, std::memory_order_release) ? RTK_OK : kToWaiters;
}

// The leave of a section with waiters, after its count went to 0 (s is the caller's until
// its word is cleared here): the word cleared and the waiters woken under the kernel lock.
RTK_STATUS leave_to_waiters(Section* s, std::optional<LockFreePath>& path) {
  {
    std::unique_lock<std::mutex> l(lock());
    // Left, the section may be freed by a deletion: from here the thread is on the
    // counted path (counted under the kernel lock, which the deletion takes).
    if (!path) path.emplace();
    s->word.store(0, std::memory_order_release);
    wake(s->waiters);
  }
  // The controller's kernel gives a left section to the task waiting for it. A plain
  // host thread here would otherwise take it again at once, before the waiter it woke
  // is running, and could keep a waiter out across a whole series of short holds (a
  // copy taken piece by piece): it lets the waiter in first, for a short while at most
  // (the waiter may be a task that the scheduler does not run just now). A simulated
  // task needs none of it: the scheduler decides who runs; nor does the thread that
  // drives the run loop, on which the waiting tasks run.
  if (self() == nullptr && !drives_the_loop()) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kHandOverUs);
    while (s->word.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::yield();
  }
  return RTK_OK;
}

// The leave of a section the caller has not listed (held beyond the list, not held, or
// beyond the directory): the look-up and the first touch are counted, or go through the
// table.
RTK_STATUS leave_counted(RTK_HANDLE h, uint32_t me) {
  std::shared_ptr<Section> held;
  std::optional<LockFreePath> path;
  path.emplace();
  Section* s = directory_find(h);
  if (!s) {  // beyond the directory: through the table
    std::unique_lock<std::mutex> l(lock());
    held = get<Section>(h, Kind::CriticalSection);
    s = held.get();
    if (!s) {  // deleted, perhaps while the caller held it
      path.reset();
      give_up_deleted(h, me);
      return RTK_ERR_HANDLE;
    }
  }
  const int left = leave_step(s, me);
  return left == kToWaiters ? leave_to_waiters(s, path) : left;
}

// The leave of a listed section with waiters (its holder's: not freed before the word is
// cleared).
__attribute__((noinline)) RTK_STATUS leave_listed_to_waiters(Section* s) {
  std::optional<LockFreePath> path;
  return leave_to_waiters(s, path);
}
}  // namespace

RTK_STATUS RtkLeaveCriticalSection(RTK_HANDLE h) {
  const uint32_t me = my_tag();
  // One the caller holds and has listed is not freed until it is left: no count needed.
  Section* const s = directory_find(h);
  if (!s || !t_held.has(s)) return leave_counted(h, me);
  const int left = leave_step(s, me);
  return left == kToWaiters ? leave_listed_to_waiters(s) : left;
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
UDINT zr_rtk_section_count(void) { return g_sections.load(std::memory_order_relaxed); }
BOOL TcIsCyclicContext(UDINT) { return t_cyclic ? TRUE : FALSE; }
void zr_set_cyclic_context(BOOL on) { t_cyclic = on != 0; }
}
