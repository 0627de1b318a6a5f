// toml++ as the runner includes it: without exceptions, header only, and with the
// library's internal checks neither aborting nor taken as assumptions. Its parser
// checks some preconditions (a key's first character, for one) with an assertion before
// the code that reports the same fault as a parse error: with the assertions on
// (sanitizer builds) an input such as "[+a]" aborted, and with NDEBUG the check became
// an assumption the compiler may build on (clang). Here every build parses as the
// library's checked paths do and reports the parse error.
#pragma once
#pragma push_macro("NDEBUG")
#undef NDEBUG
#define TOML_ASSERT(expr) static_assert(true)
#define TOML_EXCEPTIONS 0
#define TOML_HEADER_ONLY 1
#include <toml++/toml.h>
#pragma pop_macro("NDEBUG")
