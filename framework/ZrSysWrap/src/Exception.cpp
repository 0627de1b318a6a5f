// The component family's exceptions and their throwing helpers.
#include "kv/Exception.hpp"
#include <cstdarg>
#include <cstdio>

namespace KV {
namespace {
// Gives the component family's two exception kinds their texts and their throwing entries. A text
// reaches std::runtime_error, which keeps its own copy, so a message formatted in a helper's local
// buffer outlives that helper. The formatting helpers end in the static Throw of their class,
// whose constructor puts the default name in place of an empty text.
const char* orDefault(const char* text, const char* fallback) {
  return (text == nullptr || *text == '\0') ? fallback : text;
}
}  // namespace

// std::runtime_error must not be built from a null pointer, so null becomes an empty text here.
Exception::Exception(long code, const char* text) : std::runtime_error(text ? text : ""), code_(code) {}
Exception::~Exception() = default;
const char* Exception::what() const noexcept { return std::runtime_error::what(); }

RuntimeException::RuntimeException(long code, const char* text)
    : Exception(code, orDefault(text, "<KV::RuntimeError>")) {}
void RuntimeException::Throw(long code, const char* text) { throw RuntimeException(code, text); }

ArgumentException::ArgumentException(long code, const char* text)
    : Exception(code, orDefault(text, "<KV::ArgumentError>")) {}
void ArgumentException::Throw(long code, const char* text) { throw ArgumentException(code, text); }

void ThrowRuntimeException(long code, const char* format, ...) {
  char text[80];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  // The argument list has to be ended before Throw, because control does not come back from there.
  va_end(args);
  RuntimeException::Throw(code, text);
}

void ThrowArgumentException(long code, const char* format, ...) {
  char text[80];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ArgumentException::Throw(code, text);
}

}  // namespace KV
