// The program pretence of the task simulator: a thread can count as a cyclic program of
// a task class, so that code asking which program runs (and in which class) sees what a
// test sets up.
#include "symbols.hpp"
#include "task/kernel.h"
#include "zr/sim/task.h"

namespace {
constexpr UDINT kProgramBase = 0x50470000u;  // program identifiers: base + task class
__attribute__((tls_model("initial-exec"))) thread_local USINT t_class = 0;

struct Boot {
  Boot() {
    // A task counts as the program it made itself, not as its driving thread's.
    zr::kernel::task_local([]() -> void* { return &t_class; }, sizeof t_class);
    zr_sym_register_default("_TcGetCurrentProgramId", reinterpret_cast<void*>(&_TcGetCurrentProgramId));
    zr_sym_register_default("_cypGetTcNo", reinterpret_cast<void*>(&_cypGetTcNo));
  }
} g_boot;
}  // namespace

extern "C" {
UDINT _TcGetCurrentProgramId(void) { return t_class ? kProgramBase + t_class : 0; }
USINT _cypGetTcNo(UDINT program) {
  if (program <= kProgramBase || program > kProgramBase + 8) return 0;
  return static_cast<USINT>(program - kProgramBase);
}
void zr_task_be_program(USINT taskclass) { t_class = taskclass <= 8 ? taskclass : 0; }
}
