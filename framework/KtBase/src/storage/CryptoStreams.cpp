// The AES and SHA-256 stream filters.
#include <cstring>
#include "kest/storage/CryptoStream.hpp"

namespace kest {
namespace Storage {

// Encrypts, decrypts or hashes bytes as they pass between streams. The AES writer cuts input of
// any length into cipher blocks, keeps an unfinished block in staging_ and sends the cipher text
// to next_; the AES reader pulls chunks from source_ and hands out plain text from its own out_.
// Both start chain_ from the IV and pass it to each crypt call in stream order, so the calls must
// follow the order of the data. The SHA-256 filters feed digest_ and forward the data unchanged.
OutStreamAes::OutStreamAes(IOutStream& next, const uint8_t iv[Crypto::kAesBlockSize],
                           const uint8_t key[Crypto::kAes256KeySize])
    : aes_(key, Crypto::Aes256Cbc::Encrypt), next_(next) {
  std::memcpy(chain_, iv, sizeof chain_);
}

// The last partial block goes out here, so next_ must still exist when this object is destroyed.
OutStreamAes::~OutStreamAes() { flush(); }

// length must be a multiple of the block size, and so must sizeof out_, because longer input is
// cut into runs of that size.
void OutStreamAes::emit_(const uint8_t* plain, unsigned long length) {
  while (length) {
    const unsigned long run = length < sizeof out_ ? length : sizeof out_;
    aes_.crypt(chain_, plain, out_, run);
    next_.write(out_, run);
    plain += run;
    length -= run;
  }
}

void OutStreamAes::write(const void* data, unsigned long length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || length == 0) return;
  // With 16-byte blocks, 5 bytes staged and 30 written: 11 complete the staged block, 16 go out
  // directly and 3 stay staged.
  if (fill_) {
    const unsigned long take = length < sizeof staging_ - fill_ ? length : sizeof staging_ - fill_;
    std::memcpy(staging_ + fill_, p, take);
    fill_ += take;
    p += take;
    length -= take;
    if (fill_ < sizeof staging_) return;
    emit_(staging_, sizeof staging_);
    fill_ = 0;
  }
  const unsigned long whole = length - length % Crypto::kAesBlockSize;
  emit_(p, whole);
  std::memcpy(staging_, p + whole, length - whole);
  fill_ = length - whole;
}

void OutStreamAes::flush() {
  if (!fill_) return;
  // Zeros fill up the block: 20 bytes in all come out as 32, and nothing in the stream records the
  // true length.
  std::memset(staging_ + fill_, 0, sizeof staging_ - fill_);
  emit_(staging_, sizeof staging_);
  fill_ = 0;
}

InStreamAes::InStreamAes(IInStream& source, const uint8_t iv[Crypto::kAesBlockSize],
                         const uint8_t key[Crypto::kAes256KeySize])
    : aes_(key, Crypto::Aes256Cbc::Decrypt), source_(source) {
  std::memcpy(chain_, iv, sizeof chain_);
}

bool InStreamAes::read(const void** data, unsigned long* length) {
  unsigned long produced = 0;
  while (!ended_) {
    if (position_ == chunkLength_) {
      if (produced) break;
      const void* block = nullptr;
      unsigned long size = 0;
      if (source_.read(&block, &size)) {
        ended_ = true;
        break;
      }
      chunk_ = static_cast<const uint8_t*>(block);
      chunkLength_ = block ? size : 0;
      position_ = 0;
      continue;
    }
    unsigned long rest = chunkLength_ - position_;
    // A block is staged only when its chunk is used up, and a new chunk is fetched only while
    // produced is 0, so out_ has room here.
    if (fill_) {  // a block begun in the previous chunk
      const unsigned long take = rest < sizeof staging_ - fill_ ? rest : sizeof staging_ - fill_;
      std::memcpy(staging_ + fill_, chunk_ + position_, take);
      fill_ += take;
      position_ += take;
      if (fill_ < sizeof staging_) continue;
      aes_.crypt(chain_, staging_, out_ + produced, sizeof staging_);
      produced += sizeof staging_;
      fill_ = 0;
      rest -= take;
    }
    unsigned long whole = rest - rest % Crypto::kAesBlockSize;
    if (whole > sizeof out_ - produced) whole = sizeof out_ - produced;
    aes_.crypt(chain_, chunk_ + position_, out_ + produced, whole);
    produced += whole;
    position_ += whole;
    rest = chunkLength_ - position_;
    // The tail is copied because the next source read may replace the memory chunk_ points into.
    if (rest && rest < Crypto::kAesBlockSize) {
      std::memcpy(staging_, chunk_ + position_, rest);
      fill_ = rest;
      position_ = chunkLength_;
    }
    if (produced + Crypto::kAesBlockSize > sizeof out_) break;
  }
  if (produced) {
    if (data) *data = out_;
    if (length) *length = produced;
    return false;
  }
  if (data) *data = nullptr;
  if (length) *length = 0;
  return true;
}

// next_ gets the call even for null or empty data, which the digest skips.
void OutStreamSha256::write(const void* data, unsigned long length) {
  if (data && length) digest_.update(data, length);
  if (next_) next_->write(data, length);
}

bool InStreamSha256::read(const void** data, unsigned long* length) {
  const void* block = nullptr;
  unsigned long size = 0;
  // The digest covers the blocks read so far, so it is complete only after the caller has read to
  // the end.
  const bool ended = source_.read(&block, &size);
  if (block && size) digest_.update(block, size);
  if (data) *data = block;
  if (length) *length = size;
  return ended;
}

}  // namespace Storage
}  // namespace kest
