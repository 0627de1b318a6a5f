// The task stacks and the user-space switch between the driving thread and a task (see
// fiber.hpp). The stacks are mapped like a host thread's (reserved, not committed, with
// a guard page below), so a task may use as much stack as it did on a thread of its own.
// The switch saves what the platform's calling convention asks a function to keep (on
// i386 also the SSE and x87 control words, on ARM the VFP registers d8-d15), stores the
// stack pointer and continues on the other stack, where the same registers come back.
#include "task/fiber.hpp"
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

// zr_fiber_switch(save, load): keeps the caller's registers on its stack, stores its
// stack pointer into *save, takes `load` as the stack pointer and returns into whatever
// that stack was switched away from (or into a new stack's entry, as laid out by
// initial_frame below).
extern "C" void zr_fiber_switch(void** save, void* load);
#if defined(__i386__)
__asm__(R"(
  .pushsection .text
  .globl zr_fiber_switch
  .hidden zr_fiber_switch
  .type zr_fiber_switch, @function
zr_fiber_switch:
  movl 4(%esp), %eax
  movl 8(%esp), %edx
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  subl $8, %esp
  stmxcsr 4(%esp)
  fnstcw (%esp)
  movl %esp, (%eax)
  movl %edx, %esp
  fldcw (%esp)
  ldmxcsr 4(%esp)
  addl $8, %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
  .size zr_fiber_switch, .-zr_fiber_switch
  .popsection
)");
#elif defined(__arm__)
__asm__(R"(
  .pushsection .text
  .syntax unified
  .arm
  .globl zr_fiber_switch
  .hidden zr_fiber_switch
  .type zr_fiber_switch, %function
zr_fiber_switch:
  push {r4-r11, lr}
  vpush {d8-d15}
  str sp, [r0]
  mov sp, r1
  vpop {d8-d15}
  pop {r4-r11, lr}
  bx lr
  .size zr_fiber_switch, .-zr_fiber_switch
  .popsection
)"
#if defined(__thumb__)
    "  .thumb\n"  // the compiler's own instruction set again for what follows
#endif
);
#else
#error "the task switch is written for i386 and 32-bit ARM"
#endif

namespace zr::kernel {
namespace {
// The stack of a host thread by default; a larger one when the task asks for it.
constexpr std::size_t kDefaultStack = std::size_t{8} << 20;
__attribute__((tls_model("initial-exec"))) thread_local void* t_driver_sp = nullptr;

// Lays out below `top` what zr_fiber_switch takes off a stack, so that the first switch
// to it enters `entry` as if called, with the stack aligned as a call leaves it; returns
// the stack pointer to switch to.
void* initial_frame(char* top, void (*entry)()) {
  auto at = reinterpret_cast<std::uintptr_t>(top) & ~std::uintptr_t{15};
#if defined(__i386__)
  // From the stack pointer up: x87 control word, MXCSR, edi, esi, ebx, ebp, the address
  // zr_fiber_switch returns to, and the place of entry's own return address (never used),
  // which a call leaves 4 below a 16-byte boundary.
  std::uint32_t frame[8] = {};
  std::uint16_t cw = 0;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  frame[0] = cw;
  frame[1] = __builtin_ia32_stmxcsr();
  frame[6] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(entry));
  at -= sizeof frame;
#elif defined(__arm__)
  // From the stack pointer up: d8-d15, r4-r11, and lr, which zr_fiber_switch branches
  // to; entry finds the stack pointer at an 8-byte boundary.
  std::uint32_t frame[25] = {};
  frame[24] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(entry));
  at -= sizeof frame;
#endif
  std::memcpy(reinterpret_cast<void*>(at), frame, sizeof frame);
  return reinterpret_cast<void*>(at);
}
__attribute__((tls_model("initial-exec"))) thread_local Fiber* t_starting = nullptr;

// The sanitizer's bookkeeping of a switch to the stack [bottom, bottom + size); `keep`
// receives the leaving stack's own data (nullptr: the leaving stack ends for good).
inline void switching(void** keep, const void* bottom, std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_start_switch_fiber(keep, bottom, size);
#else
  (void)keep, (void)bottom, (void)size;
#endif
}
// ... and its end on the stack arrived at; `from_*` receive the stack it came from.
inline void switched(void* kept, const void** from_bottom, std::size_t* from_size) {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_finish_switch_fiber(kept, from_bottom, from_size);
#else
  (void)kept, (void)from_bottom, (void)from_size;
#endif
}
}  // namespace

Fiber::~Fiber() {
  if (!map_) return;
#if defined(__SANITIZE_ADDRESS__)
  // The frames the stack ended in never returned: their red zones would stay marked in
  // the sanitizer's shadow and stand over whatever the addresses are mapped for next.
  __asan_unpoison_memory_region(stack_, stack_size_);
#endif
#if __has_include(<valgrind/valgrind.h>)
  VALGRIND_STACK_DEREGISTER(stack_id_);
#endif
  munmap(map_, map_size_);
}

bool Fiber::make(std::size_t stack_size, void (*entry)()) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (stack_size > SIZE_MAX / 2) return false;  // beyond any address space: no room for it
  std::size_t size = stack_size > kDefaultStack ? stack_size : kDefaultStack;
  size = (size + page - 1) / page * page;
  void* m = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                 -1, 0);
  if (m == MAP_FAILED) return false;
  if (mprotect(m, page, PROT_NONE) != 0) {
    munmap(m, size + page);
    return false;
  }
  map_ = m;
  map_size_ = size + page;
  char* stack = static_cast<char*>(m) + page;
  stack_ = stack;
  stack_size_ = size;
  entry_ = entry;
  sp_ = initial_frame(stack + size, &Fiber::trampoline);
#if __has_include(<valgrind/valgrind.h>)
  stack_id_ = VALGRIND_STACK_REGISTER(stack, stack + size);
#endif
  return true;
}

void Fiber::trampoline() {
  Fiber* f = t_starting;
  switched(nullptr, &f->back_bottom_, &f->back_size_);
  f->entry_();
  f->leave();
}

void Fiber::resume() {
  back_ = &t_driver_sp;
  t_starting = this;
  void* kept = nullptr;
  switching(&kept, stack_, stack_size_);
  zr_fiber_switch(&t_driver_sp, sp_);
  switched(kept, nullptr, nullptr);
}

void Fiber::suspend() {
  switching(&fake_stack_, back_bottom_, back_size_);
  zr_fiber_switch(&sp_, *back_);
  switched(fake_stack_, &back_bottom_, &back_size_);
}

void Fiber::leave() {
  switching(nullptr, back_bottom_, back_size_);
  void* gone = nullptr;  // the stack pointer of a stack that is never resumed
  zr_fiber_switch(&gone, *back_);
  __builtin_unreachable();
}

}  // namespace zr::kernel
