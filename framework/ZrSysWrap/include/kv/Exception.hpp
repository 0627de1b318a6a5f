// The exceptions of the component family. Only the operating-system wrappers throw
// (a kernel object that cannot be created); everything else reports a status word.
#pragma once
#include <stdexcept>

namespace KV {

class Exception : public std::runtime_error {
 public:
  Exception(long code, const char* text);
  ~Exception() override;
  const char* what() const noexcept override;
  long code() const { return code_; }

 private:
  long code_;
};

class RuntimeException : public Exception {
 public:
  // An empty or null text becomes "<KV::RuntimeError>".
  RuntimeException(long code, const char* text);
  [[noreturn]] static void Throw(long code, const char* text);
};

class ArgumentException : public Exception {
 public:
  // An empty or null text becomes "<KV::ArgumentError>".
  ArgumentException(long code, const char* text);
  [[noreturn]] static void Throw(long code, const char* text);
};

// Format the text (at most 79 characters are kept) and throw.
[[noreturn]] void ThrowRuntimeException(long code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
[[noreturn]] void ThrowArgumentException(long code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace KV
