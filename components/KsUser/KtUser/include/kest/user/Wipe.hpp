// Clearing memory that held a secret (a password copied into a job or a store block's
// input) so that the compiler cannot drop the stores as dead.
#pragma once
#include <cstddef>

namespace kest {
namespace User {

inline void secureWipe(void* data, std::size_t size) {
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  while (size-- > 0) *p++ = 0;
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

}  // namespace User
}  // namespace kest
