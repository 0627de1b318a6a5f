// Password keys: the 128-bit value that the account's password history keeps in place
// of a password. A key is PBKDF2-HMAC-SHA-256 of the password, salted with the device
// secret followed by the user's name, truncated to 16 bytes: it cannot be turned back
// into the password, and a key read from one controller does not match on another.
//
// The round count is the account file's (RemDataMgr::keyRounds): 600,000 by default,
// as a word list must pay that for every guess. A derivation therefore takes far longer
// than a cycle and runs in background jobs only (see bench/warden).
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
  static constexpr uint32_t kDefaultIterations = 600000;
  static constexpr uint32_t kSaltSecretBytes = 32;

  // The key of `password` for user `userName` with `rounds` rounds; 0, or the crypto
  // library's negative status (the key is then all zero).
  static int32_t generateKey(llvm::StringRef password, llvm::StringRef userName, uint32_t rounds, PasswordKey& key);
};

}  // namespace User
}  // namespace kest
