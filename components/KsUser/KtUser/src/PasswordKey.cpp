// PBKDF2-HMAC-SHA-256 password keys salted with the device secret and the user name.
#include "kest/user/PasswordKey.hpp"
#include <cstring>
#include "kest/crypto/Crypto.hpp"
#include "kest/user/Wipe.hpp"
#include "llvm/ADT/SmallVector.h"
#include "zr/secret.h"

namespace kest {
namespace User {

int32_t StdPassword::generateKey(llvm::StringRef password, llvm::StringRef userName, uint32_t rounds,
                                 PasswordKey& key) {
  std::memset(&key, 0, sizeof key);
  llvm::SmallVector<unsigned char, kSaltSecretBytes + 64> salt;
  salt.resize(kSaltSecretBytes);
  zrSecretRead(salt.data());
  salt.append(userName.bytes_begin(), userName.bytes_end());

  unsigned char out[sizeof key];
  int rc = Crypto::pbkdf2HmacSha256(password.data(), password.size(), salt.data(), salt.size(), rounds, out,
                                    sizeof out);
  secureWipe(salt.data(), kSaltSecretBytes);
  if (rc != 0) {
    secureWipe(out, sizeof out);
    return rc;
  }
  std::memcpy(&key, out, sizeof key);
  secureWipe(out, sizeof out);
  return 0;
}

}  // namespace User
}  // namespace kest
