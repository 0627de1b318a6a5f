// Password keys: the 128-bit value that the account's password history keeps in place
// of a password. A key is PBKDF2-HMAC-SHA-256 of the password, salted with the device
// secret followed by the user's name, truncated to 16 bytes: it cannot be turned back
// into the password, and a key read from one controller does not match on another.
//
// kIterations is fixed for good: a different count makes every stored key miss. It is
// chosen so that one derivation takes about 2 ms on the simulation target (see
// bench/warden), since a derivation runs within the caller's cycle.
#pragma once
#include <cstdint>
#include "llvm/ADT/StringRef.h"

namespace kest {
namespace User {

struct PasswordKey {
  uint32_t word[4];
};

class StdPassword {
 public:
  static constexpr uint32_t kIterations = 1400;
  static constexpr uint32_t kSaltSecretBytes = 32;

  // The key of `password` for user `userName`; 0, or the crypto library's negative
  // status (the key is then all zero).
  static int32_t generateKey(llvm::StringRef password, llvm::StringRef userName, PasswordKey& key);
};

}  // namespace User
}  // namespace kest
