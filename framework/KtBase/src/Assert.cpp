// Assertion warnings (9109) and task-context checks.
#include "kest/Assert.hpp"
#include <cstdlib>
#include "kest/String.hpp"
#include "zr/rtk.h"
#include "zr/syslog.h"

namespace kest {
namespace {
constexpr unsigned kAssertWarning = 9109;

void warn(const char* text, const char* file, unsigned long line) {
  AssertString s;
  s.append(file);
  s.push_back(':');
  appendUnsignedNumber(s, line, 10);
  s.push_back(':');
  s.append(text);
  ERRxwarning(kAssertWarning, static_cast<UDINT>(line), s.c_str());
}

[[noreturn]] void stop() { std::abort(); }
}  // namespace

void Assert::fail(const char* text, const char* file, unsigned long line) {
  // A failing form never returns, also when it cannot say what failed.
  if (text != nullptr && file != nullptr) warn(text, file, line);
  stop();
}

void Assert::log(const char* text, const char* file, unsigned long line) {
  if (text == nullptr || file == nullptr) return;
  warn(text, file, line);
}

void Assert::failIfNotCyclicContext(const char* file, unsigned long line) {
  if (file == nullptr || TcIsCyclicContext(0)) return;
  warn("Expected call from cyclic context but was from idle context", file, line);
  stop();
}

void Assert::failIfNotIdleContext(const char* file, unsigned long line) {
  if (file == nullptr || !TcIsCyclicContext(0)) return;
  warn("Expected call from idle context but was from cyclic context", file, line);
  stop();
}

void Assert::logIfNotIdleContext(const char* file, unsigned long line) {
  if (file == nullptr || !TcIsCyclicContext(0)) return;
  warn("Expected call from idle context but was from cyclic context", file, line);
}

}  // namespace kest

extern "C" {
void kest_assert_func(const char* file, int line, const char*, const char* expression) {
  kest::Assert::fail(expression, file, static_cast<unsigned long>(line));
}
void kest_assert(const char* file, int line, const char* expression) {
  kest::Assert::fail(expression, file, static_cast<unsigned long>(line));
}
}
