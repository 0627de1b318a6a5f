/* Loaded into the test binaries in the second pass of the race check (LD_PRELOAD, built
 * by scripts/race-check.sh): a thread that starts another hands the turn to it at once
 * (sched_yield after pthread_create). Valgrind runs one thread at a time and lets the
 * starting thread run on until its time slice ends, so in the first pass the threads a
 * test starts begin in the order it starts them, in the second the new one first. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

typedef int (*create_fn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

int pthread_create(pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* arg) {
  static create_fn next;
  create_fn n = __atomic_load_n(&next, __ATOMIC_ACQUIRE);
  if (!n) {
    n = (create_fn)dlsym(RTLD_NEXT, "pthread_create");
    __atomic_store_n(&next, n, __ATOMIC_RELEASE);
  }
  const int r = n(t, a, f, arg);
  sched_yield();
  return r;
}
