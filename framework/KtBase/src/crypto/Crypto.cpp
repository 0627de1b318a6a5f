// The framework's cryptography over the crypto library (its 2.x interface): the only
// source that includes its headers. Each context sits in the object's own storage,
// whose size is checked here against the library's type.
#include "kest/crypto/Crypto.hpp"
#include <cstring>
#include <new>
#include <mbedtls/aes.h>
#include <mbedtls/md.h>
#include <mbedtls/pkcs5.h>
#include <mbedtls/sha256.h>

namespace kest {
namespace Crypto {
namespace {

// Wraps the library's hash, HMAC, AES-CBC and PBKDF2 calls. Constructors build and initialise the
// library's context inside context_, the other methods get it back through as(), which rejects too
// small a storage at compile time, and destructors release it. The hash and HMAC objects can take
// a new message after finish().
template <typename T, size_t N>
T* as(unsigned char (&storage)[N]) {
  static_assert(sizeof(T) <= N, "context storage too small");
  return reinterpret_cast<T*>(storage);
}

}  // namespace

void sha256(const void* data, size_t length, uint8_t out[kSha256Size]) {
  // The last argument 0 selects SHA-256; 1 would give SHA-224.
  mbedtls_sha256_ret(static_cast<const unsigned char*>(data), length, out, 0);
}

Sha256::Sha256() {
  mbedtls_sha256_context* c = new (context_) mbedtls_sha256_context;
  mbedtls_sha256_init(c);
  mbedtls_sha256_starts_ret(c, 0);
}

Sha256::~Sha256() { mbedtls_sha256_free(as<mbedtls_sha256_context>(context_)); }

void Sha256::update(const void* data, size_t length) {
  // An empty update is skipped, so data may be null when length is 0.
  if (length) mbedtls_sha256_update_ret(as<mbedtls_sha256_context>(context_), static_cast<const unsigned char*>(data), length);
}

void Sha256::finish(uint8_t out[kSha256Size]) {
  mbedtls_sha256_context* c = as<mbedtls_sha256_context>(context_);
  mbedtls_sha256_finish_ret(c, out);
  mbedtls_sha256_starts_ret(c, 0);
}

HmacSha256::HmacSha256(const void* key, size_t keyLength) {
  mbedtls_md_context_t* c = new (context_) mbedtls_md_context_t;
  mbedtls_md_init(c);
  // The key is set only after setup succeeded; the 1 asks for the buffers that HMAC needs.
  // update() and finish() go by valid_.
  valid_ = mbedtls_md_setup(c, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), 1) == 0 &&
           mbedtls_md_hmac_starts(c, static_cast<const unsigned char*>(key), keyLength) == 0;
}

HmacSha256::~HmacSha256() { mbedtls_md_free(as<mbedtls_md_context_t>(context_)); }

void HmacSha256::update(const void* data, size_t length) {
  if (valid_ && length) mbedtls_md_hmac_update(as<mbedtls_md_context_t>(context_), static_cast<const unsigned char*>(data), length);
}

void HmacSha256::finish(uint8_t out[kSha256Size]) {
  mbedtls_md_context_t* c = as<mbedtls_md_context_t>(context_);
  if (!valid_ || mbedtls_md_hmac_finish(c, out) != 0) {
    // finish() returns nothing, so a failure shows as an all-zero result.
    for (size_t i = 0; i < kSha256Size; ++i) out[i] = 0;
    return;
  }
  // Keeps the key, so the next message can start without it.
  mbedtls_md_hmac_reset(c);
}

Aes256Cbc::Aes256Cbc(const uint8_t key[kAes256KeySize], Direction direction) : direction_(direction) {
  mbedtls_aes_context* c = new (context_) mbedtls_aes_context;
  mbedtls_aes_init(c);
  // CBC decryption needs a different key schedule, so an object works just in the direction it was
  // made for.
  if (direction == Encrypt) mbedtls_aes_setkey_enc(c, key, 256);
  else mbedtls_aes_setkey_dec(c, key, 256);
}

Aes256Cbc::~Aes256Cbc() { mbedtls_aes_free(as<mbedtls_aes_context>(context_)); }

void Aes256Cbc::crypt(uint8_t iv[kAesBlockSize], const void* in, void* out, size_t length) {
  // Whole blocks only: of 20 bytes, 16 are processed and the last 4 left alone, with no padding
  // added. The library updates iv, so another call with the same array continues the chain.
  length -= length % kAesBlockSize;
  if (length == 0) return;
  mbedtls_aes_crypt_cbc(as<mbedtls_aes_context>(context_), direction_ == Encrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT,
                        length, iv, static_cast<const unsigned char*>(in), static_cast<unsigned char*>(out));
}

int pbkdf2HmacSha256(const void* password, size_t passwordLength, const void* salt, size_t saltLength,
                     uint32_t iterations, uint8_t* out, size_t outLength) {
  mbedtls_md_context_t md;
  mbedtls_md_init(&md);
  int rc = mbedtls_md_setup(&md, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), 1);
  if (rc == 0)
    rc = mbedtls_pkcs5_pbkdf2_hmac(&md, static_cast<const unsigned char*>(password), passwordLength,
                                   static_cast<const unsigned char*>(salt), saltLength, iterations,
                                   static_cast<uint32_t>(outLength), out);
  mbedtls_md_free(&md);
  // Leaves no partly derived key in out for a caller that overlooks the return code.
  if (rc != 0 && out != nullptr) std::memset(out, 0, outLength);
  return rc;
}

bool equalConstantTime(const void* a, const void* b, size_t length) {
  const volatile unsigned char* x = static_cast<const volatile unsigned char*>(a);
  const volatile unsigned char* y = static_cast<const volatile unsigned char*>(b);
  unsigned char diff = 0;
  // Differences are gathered with no early exit, so the running time does not depend on where the
  // first one lies.
  for (size_t i = 0; i < length; ++i) diff |= static_cast<unsigned char>(x[i] ^ y[i]);
  return diff == 0;
}

}  // namespace Crypto
}  // namespace kest
