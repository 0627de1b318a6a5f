// Cryptographic stream filters over the framework's crypto classes: AES-256-CBC with
// zero padding of the last block (output) and block-wise decryption (input), and
// SHA-256 or HMAC-SHA-256 digests of everything that passes (both directions).
//
// The AES output filter encrypts whole-block runs of each write straight into its
// output buffer and passes them on, buffering at most one partial block; `flush` pads
// that block with zeros and writes it (a plaintext that is a multiple of 16 bytes gets
// no padding) but does not flush the next stream; the destructor flushes. The AES input
// filter hands out the decrypted whole blocks of its source's chunks (a block that
// straddles two chunks is joined first); the zero padding comes out as data and the
// bytes of an incomplete last block are dropped.
#pragma once
#include <cstdint>
#include "kest/crypto/Crypto.hpp"
#include "kest/storage/Stream.hpp"

namespace kest {
namespace Storage {

class OutStreamAes : public IOutStream {
 public:
  OutStreamAes(IOutStream& next, const uint8_t iv[Crypto::kAesBlockSize], const uint8_t key[Crypto::kAes256KeySize]);
  ~OutStreamAes() override;
  void write(const void* data, unsigned long length) override;
  void flush() override;

 private:
  void emit_(const uint8_t* plain, unsigned long length);

  Crypto::Aes256Cbc aes_;
  IOutStream& next_;
  uint8_t chain_[Crypto::kAesBlockSize];
  uint8_t staging_[Crypto::kAesBlockSize];
  unsigned long fill_ = 0;
  uint8_t out_[1024];
};

class InStreamAes : public IInStream {
 public:
  InStreamAes(IInStream& source, const uint8_t iv[Crypto::kAesBlockSize], const uint8_t key[Crypto::kAes256KeySize]);
  bool read(const void** data, unsigned long* length) override;

 private:
  Crypto::Aes256Cbc aes_;
  IInStream& source_;
  uint8_t chain_[Crypto::kAesBlockSize];
  uint8_t staging_[Crypto::kAesBlockSize];
  unsigned long fill_ = 0;
  const uint8_t* chunk_ = nullptr;
  unsigned long chunkLength_ = 0;
  unsigned long position_ = 0;
  bool ended_ = false;
  uint8_t out_[4096];
};

// A digest of the bytes that pass: plain SHA-256, or HMAC-SHA-256 with a key.
class Sha256Digest {
 public:
  Sha256Digest() : hmac_(nullptr, 0), keyed_(false) {}
  Sha256Digest(const void* key, unsigned long keyLength) : hmac_(key, keyLength), keyed_(true) {}
  void update(const void* data, unsigned long length) {
    if (keyed_) hmac_.update(data, length);
    else sha_.update(data, length);
  }
  void finish(uint8_t out[Crypto::kSha256Size]) {
    if (keyed_) hmac_.finish(out);
    else sha_.finish(out);
  }

 private:
  Crypto::Sha256 sha_;
  Crypto::HmacSha256 hmac_;
  bool keyed_;
};

// Feeds the digest, then passes the data on (the next stream may be null: digest only).
class OutStreamSha256 : public IOutStream {
 public:
  explicit OutStreamSha256(IOutStream* next) : next_(next) {}
  OutStreamSha256(IOutStream* next, const void* key, unsigned long keyLength) : digest_(key, keyLength), next_(next) {}
  void write(const void* data, unsigned long length) override;
  void flush() override {}
  void getResult(uint8_t out[Crypto::kSha256Size]) { digest_.finish(out); }

 private:
  Sha256Digest digest_;
  IOutStream* next_;
};

// Reads one chunk of the source, feeds the digest and hands the chunk on.
class InStreamSha256 : public IInStream {
 public:
  explicit InStreamSha256(IInStream& source) : source_(source) {}
  InStreamSha256(IInStream& source, const void* key, unsigned long keyLength) : digest_(key, keyLength), source_(source) {}
  bool read(const void** data, unsigned long* length) override;
  void getResult(uint8_t out[Crypto::kSha256Size]) { digest_.finish(out); }

 private:
  Sha256Digest digest_;
  IInStream& source_;
};

}  // namespace Storage
}  // namespace kest
