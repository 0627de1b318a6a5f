// The framework's cryptography: SHA-256, HMAC-SHA-256 fed in pieces, AES-256 in CBC
// mode over whole blocks, PBKDF2 over HMAC-SHA-256, and a comparison whose time does not depend on where two
// byte strings differ. This header and its one source are the only code of the
// framework and the components that reach the crypto library; everything else uses
// these classes. The contexts live inside the objects (no heap use except the HMAC's
// own key pads, allocated once at construction).
#pragma once
#include <cstddef>
#include <cstdint>

namespace kest {
namespace Crypto {

constexpr size_t kSha256Size = 32;
constexpr size_t kAesBlockSize = 16;
constexpr size_t kAes256KeySize = 32;

// One-shot SHA-256 of `length` bytes.
void sha256(const void* data, size_t length, uint8_t out[kSha256Size]);

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(const void* data, size_t length);
  // Writes the digest; the object then starts over for a new message.
  void finish(uint8_t out[kSha256Size]);

 private:
  alignas(8) unsigned char context_[128];
};

class HmacSha256 {
 public:
  HmacSha256(const void* key, size_t keyLength);
  ~HmacSha256();
  HmacSha256(const HmacSha256&) = delete;
  HmacSha256& operator=(const HmacSha256&) = delete;
  // FALSE when the context could not be set up (no memory); update and finish then do
  // nothing and finish writes zeros.
  bool valid() const { return valid_; }
  void update(const void* data, size_t length);
  // Writes the MAC; the object then starts over with the same key.
  void finish(uint8_t out[kSha256Size]);

 private:
  alignas(8) unsigned char context_[16];
  bool valid_ = false;
};

// AES-256-CBC without padding. The chaining value is the caller's: `iv` holds it
// before the call and the last ciphertext block after it.
class Aes256Cbc {
 public:
  enum Direction { Encrypt, Decrypt };
  Aes256Cbc(const uint8_t key[kAes256KeySize], Direction direction);
  ~Aes256Cbc();
  Aes256Cbc(const Aes256Cbc&) = delete;
  Aes256Cbc& operator=(const Aes256Cbc&) = delete;
  // `length` is a multiple of 16 (a rest is left untouched); `in` and `out` may be the
  // same buffer.
  void crypt(uint8_t iv[kAesBlockSize], const void* in, void* out, size_t length);

 private:
  alignas(8) unsigned char context_[288];
  Direction direction_;
};

// PBKDF2 with HMAC-SHA-256: `outLength` bytes of key from the password and the salt
// after `iterations` rounds. 0, or the crypto library's negative status (out then holds
// zeros).
int pbkdf2HmacSha256(const void* password, size_t passwordLength, const void* salt, size_t saltLength,
                     uint32_t iterations, uint8_t* out, size_t outLength);

// TRUE when the `length` bytes are equal; the time taken depends only on `length`.
bool equalConstantTime(const void* a, const void* b, size_t length);

}  // namespace Crypto
}  // namespace kest
