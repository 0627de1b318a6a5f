// Named kernel critical section and counting semaphore: the locks with which the
// components guard what they share between the cyclic tasks and the background context.
// Creation refused by the kernel throws KV::RuntimeException (code 0xD0000000 plus the
// low 16 bits of the kernel's error).
#pragma once
#include "zr/rtk.h"

namespace KV {
namespace Core {

class Mutex {
 public:
  explicit Mutex(const char* name = nullptr);
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock();
  // Enters only when the section is free or already the caller's (then counted like
  // lock(); each success is left by one unlock()); false without waiting when another
  // thread or task holds it.
  bool tryLock();
  void unlock();

 private:
  RTK_HANDLE handle_ = 0;
};
static_assert(sizeof(Mutex) == 4, "a mutex is the kernel handle");

// Holds a Mutex for the current scope.
class MutexLock {
 public:
  explicit MutexLock(Mutex& m) : m_(m) { m_.lock(); }
  ~MutexLock() { m_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& m_;
};

class Semaphore {
 public:
  // `count` is given to the kernel as both the initial and the maximum count.
  Semaphore(unsigned long count, const char* name);
  Semaphore(const char* name, unsigned long initial, unsigned long maximum);
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // True when a count was taken within `timeout` (microseconds; 0 = do not wait).
  bool tryAcquire(unsigned long timeout);
  void acquire();
  void release();

 private:
  RTK_HANDLE handle_ = 0;
};
static_assert(sizeof(Semaphore) == 4, "a semaphore is the kernel handle");

}  // namespace Core
}  // namespace KV
