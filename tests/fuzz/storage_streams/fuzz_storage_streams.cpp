// Fuzzes the storage streams. The input's first bytes choose the chunk sizes of writing
// and reading, the key and iv bytes and the output capacity; the rest is the data. It is
// written in chunks through a CRC-32 and a SHA-256 filter into an AES output filter and
// a memory stream, read back in chunks through the AES input filter, the digest and the
// CRC-32 filters. What comes back is the data followed by its zero padding to whole
// blocks, both sides' checksums and digests agree with one pass over the whole, and a
// memory stream too small counts exactly what did not fit. Any bytes decrypt without
// harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "kest/storage/Crc32Stream.hpp"
#include "kest/storage/CryptoStream.hpp"
#include "kest/storage/MemoryStream.hpp"

namespace {

using namespace kest::Storage;

// Hands out a buffer in chunks of the given sizes (cycling; 0 counts as 1).
class Chunks final : public IInStream {
 public:
  Chunks(const std::vector<uint8_t>& data, const uint8_t* sizes, size_t n) : data_(data), sizes_(sizes), n_(n) {}
  bool read(const void** data, unsigned long* length) override {
    if (at_ >= data_.size()) {
      *data = nullptr;
      *length = 0;
      return true;
    }
    size_t len = n_ ? sizes_[turn_++ % n_] : 16;
    if (len == 0) len = 1;
    if (len > data_.size() - at_) len = data_.size() - at_;
    *data = data_.data() + at_;
    *length = static_cast<unsigned long>(len);
    at_ += len;
    return false;
  }

 private:
  const std::vector<uint8_t>& data_;
  const uint8_t* sizes_;
  size_t n_, at_ = 0, turn_ = 0;
};

std::vector<uint8_t> drain(IInStream& in) {
  std::vector<uint8_t> out;
  const void* d;
  unsigned long n;
  while (!in.read(&d, &n))
    if (n) out.insert(out.end(), static_cast<const uint8_t*>(d), static_cast<const uint8_t*>(d) + n);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const uint8_t* writeSizes = data;      // 3 chunk sizes for writing
  const uint8_t* readSizes = data + 3;   // 3 for reading
  const bool small = (data[6] & 1) != 0;  // an output too small for everything
  uint8_t key[32], iv[16];
  for (size_t i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(data[7] + i);
  for (size_t i = 0; i < 16; ++i) iv[i] = static_cast<uint8_t>(data[7] * 3 + i);
  const std::vector<uint8_t> plain(data + 8, data + size);

  const unsigned long padded = static_cast<unsigned long>((plain.size() + 15) / 16 * 16);
  std::vector<uint8_t> cipher(padded + 16);
  const unsigned long capacity = small ? padded / 2 : static_cast<unsigned long>(cipher.size());
  OutStreamMemory memory(cipher.data(), capacity);
  uint8_t digestWrite[32], digestOnce[32];
  uint32_t crcWrite;
  {
    OutStreamAes aes(memory, iv, key);
    OutStreamSha256 sha(&aes);
    OutStreamCrc32 crc(&sha);
    for (size_t at = 0, turn = 0; at < plain.size(); ++turn) {
      size_t len = writeSizes[turn % 3] ? writeSizes[turn % 3] : 1;
      if (len > plain.size() - at) len = plain.size() - at;
      crc.write(plain.data() + at, static_cast<unsigned long>(len));
      at += len;
    }
    crc.flush();
    aes.flush();
    crcWrite = crc.checksum();
    sha.getResult(digestWrite);
  }
  if (memory.written() + memory.overflow() != padded) std::abort();
  if (memory.written() != (padded < capacity ? padded : capacity)) std::abort();
  {
    OutStreamSha256 once(nullptr);
    once.write(plain.data(), static_cast<unsigned long>(plain.size()));
    once.getResult(digestOnce);
    if (std::memcmp(digestOnce, digestWrite, 32) != 0) std::abort();
    OutStreamCrc32 crcOnce(nullptr);
    crcOnce.write(plain.data(), static_cast<unsigned long>(plain.size()));
    if (crcOnce.checksum() != crcWrite) std::abort();
  }
  // Reading back what was written (all of it, or what fitted: any bytes decrypt).
  const std::vector<uint8_t> stored(cipher.begin(), cipher.begin() + static_cast<long>(memory.written()));
  Chunks chunks(stored, readSizes, 3);
  InStreamAes aesIn(chunks, iv, key);
  InStreamCrc32 crcIn(aesIn);
  const std::vector<uint8_t> back = drain(crcIn);
  if (back.size() != stored.size() / 16 * 16) std::abort();
  if (!small || memory.overflow() == 0) {
    if (back.size() != padded) std::abort();
    if (std::memcmp(back.data(), plain.data(), plain.size()) != 0) std::abort();
    for (size_t i = plain.size(); i < back.size(); ++i)
      if (back[i] != 0) std::abort();
    OutStreamCrc32 crcBack(nullptr);
    crcBack.write(back.data(), static_cast<unsigned long>(back.size()));
    if (crcIn.checksum() != crcBack.checksum()) std::abort();
  }
  return 0;
}
