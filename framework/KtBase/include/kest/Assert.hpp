// Broken assumptions are reported to the system logger as platform warning 9109 with
// the text "file:line:message" and the line as information word; the failing forms
// then stop the program. Also checks the task context (cyclic task or background).
// The module's assertion hooks (kest_assert_func, kest_assert) lead to Assert::fail.
#pragma once

namespace kest {

class Assert {
 public:
  // Warning, then stop; nothing when text or file is null.
  [[noreturn]] static void fail(const char* text, const char* file, unsigned long line);
  // Warning only; nothing when text or file is null.
  static void log(const char* text, const char* file, unsigned long line);
  static void failIfNotCyclicContext(const char* file, unsigned long line);
  static void failIfNotIdleContext(const char* file, unsigned long line);
  static void logIfNotIdleContext(const char* file, unsigned long line);
};

}  // namespace kest

extern "C" {
// Routed from the runtime library's assert on the controller: Assert::fail(expr, file, line).
void kest_assert_func(const char* file, int line, const char* function, const char* expression);
void kest_assert(const char* file, int line, const char* expression);
}
