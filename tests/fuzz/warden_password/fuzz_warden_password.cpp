// Fuzzes the password strength test: the first byte chooses the rules (length in its
// low nibble, the alpha, case and special rules in its high bits), the rest is the
// password, copied into a block of exactly its size so that any read past it is found.
// The answer must be one of the five criteria and must not depend on bytes beyond the
// password.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include "kest/user/ManagerRules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  kest::User::ManagerRules rules;
  rules.passwordLength = data[0] & 0x0F;
  rules.passwordAlpha = (data[0] & 0x10) != 0;
  rules.passwordCase = (data[0] & 0x20) != 0;
  rules.passwordSpecial = (data[0] & 0x40) != 0;
  const size_t n = size - 1;
  std::unique_ptr<char[]> exact(new char[n == 0 ? 1 : n]);
  if (n != 0) std::memcpy(exact.get(), data + 1, n);
  auto criteria = kest::User::checkPasswordStrength(rules, llvm::StringRef(exact.get(), n));
  if (criteria > kest::IUserManagerService::CRITERIA_SPECIAL) std::abort();
  if (n < rules.passwordLength && criteria != kest::IUserManagerService::CRITERIA_LENGTH) std::abort();
  return 0;
}
