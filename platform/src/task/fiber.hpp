// The stacks of the simulated tasks and the switch between them: a task runs on a stack
// of its own but on the host thread that drives the simulation, so handing the processor
// from the run loop to a task and back costs a user-space switch (the callee-saved
// registers and the stack pointer, no system call), not a host context switch. Knows
// nothing of the scheduler (kernel.cpp decides who runs); tells the address sanitizer and
// Valgrind about every stack it switches to, so both follow the switches.
#pragma once
#include <cstddef>

#pragma GCC visibility push(hidden)
namespace zr::kernel {

class Fiber {
 public:
  Fiber() = default;
  ~Fiber();
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // Maps a stack of at least `stack_size` bytes (below a guard page) on which `entry`
  // will start at the first resume(); false when the host has no memory for it.
  bool make(std::size_t stack_size, void (*entry)());
  // From the driving thread: runs the fiber until it calls suspend() or leave().
  void resume();
  // From the fiber: back to the thread that resumed it; returns at the next resume().
  void suspend();
  // From the fiber, for the last time: back to the resuming thread, never to return.
  [[noreturn]] void leave();

 private:
  void* sp_ = nullptr;                  // its stack pointer while it does not run
  void** back_ = nullptr;               // where the resuming thread's is kept
  void* map_ = nullptr;                 // the mapping: guard page, then the stack
  std::size_t map_size_ = 0;
  char* stack_ = nullptr;               // the stack within it
  std::size_t stack_size_ = 0;
  unsigned stack_id_ = 0;               // Valgrind's number of the stack
  // The resuming thread's stack, for the sanitizer's switch back to it.
  const void* back_bottom_ = nullptr;
  std::size_t back_size_ = 0;
  void* fake_stack_ = nullptr;          // the sanitizer's own, kept over a suspension
  void (*entry_)() = nullptr;
  static void trampoline();
};

}  // namespace zr::kernel
#pragma GCC visibility pop
