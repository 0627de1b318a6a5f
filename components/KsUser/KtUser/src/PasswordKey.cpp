// PBKDF2-HMAC-SHA-256 password keys salted with the device secret and the user name.
#include "kest/user/PasswordKey.hpp"
#include <cstring>
#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#include "kest/user/Wipe.hpp"
#include "llvm/ADT/SmallVector.h"
#include "zr/secret.h"

namespace kest {
namespace User {

int32_t StdPassword::generateKey(llvm::StringRef password, llvm::StringRef userName, PasswordKey& key) {
  std::memset(&key, 0, sizeof key);
  llvm::SmallVector<unsigned char, kSaltSecretBytes + 64> salt;
  salt.resize(kSaltSecretBytes);
  zrSecretRead(salt.data());
  salt.append(userName.bytes_begin(), userName.bytes_end());

  mbedtls_md_context_t md;
  mbedtls_md_init(&md);
  int rc = mbedtls_md_setup(&md, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), 1);
  unsigned char out[sizeof key];
  if (rc == 0)
    rc = mbedtls_pkcs5_pbkdf2_hmac(&md, password.bytes_begin(), password.size(), salt.data(), salt.size(),
                                   kIterations, sizeof out, out);
  mbedtls_md_free(&md);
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
