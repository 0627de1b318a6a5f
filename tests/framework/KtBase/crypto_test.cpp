// The crypto classes against published vectors, and the AES and SHA-256 stream filters:
// the ciphertext does not depend on how the plaintext is cut into writes, the padding
// and the chunk joins of the input side, and digests of the bytes that pass.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "kest/crypto/Crypto.hpp"
#include "kest/storage/CryptoStream.hpp"
#include "kest/storage/MemoryStream.hpp"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace kest;  // NOLINT

// Known answers check the hash, MAC and cipher classes directly, and the same vectors then check
// the stream filters built on them. For the filters, one helper stream collects what is written
// and another hands out input in chosen chunk sizes, so that block boundaries fall in awkward
// places. A read returns false with data and true at the end. Encryption fills a partial last
// block with zeros and records no length, so decrypted text comes back with that padding still on
// it.
Bytes hex(const std::string& h) {
  Bytes b;
  // Two digits make one byte; a single digit left at the end is ignored.
  for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(static_cast<uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
  return b;
}

std::string toHex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  // The high half of the byte comes first; the comma joins both appends into one loop body.
  for (size_t i = 0; i < n; ++i) s += d[p[i] >> 4], s += d[p[i] & 15];
  return s;
}

TEST(Crypto, Sha256AndHmacMatchPublishedVectorsInOnePieceOrMany) {
  uint8_t out[32];
  Crypto::sha256("", 0, out);
  EXPECT_EQ(toHex(out, 32), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  Crypto::Sha256 sha;
  // Feeding "a" and then "bc" must give the digest of "abc".
  sha.update("a", 1);
  sha.update("bc", 2);
  sha.finish(out);
  EXPECT_EQ(toHex(out, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  sha.update("abc", 3);  // finish starts over
  sha.finish(out);
  EXPECT_EQ(toHex(out, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  const Bytes key(20, 0x0b);  // RFC 4231, test case 1
  Crypto::HmacSha256 mac(key.data(), key.size());
  ASSERT_TRUE(mac.valid());
  mac.update("Hi ", 3);
  mac.update("There", 5);
  mac.finish(out);
  EXPECT_EQ(toHex(out, 32), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  mac.update("Hi There", 8);  // the same key again after finish
  mac.finish(out);
  EXPECT_EQ(toHex(out, 32), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
}

// NIST SP 800-38A, F.2.5 and F.2.6 (CBC-AES256).
const char* kKey = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char* kIv = "000102030405060708090a0b0c0d0e0f";
const char* kPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char* kCipher =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";

TEST(Crypto, Aes256CbcMatchesTheStandardVectorAndCarriesTheChainingValue) {
  const Bytes key = hex(kKey), plain = hex(kPlain);
  // The vector is copied into a variable because crypt overwrites it with the chaining value for
  // the next call.
  Bytes iv = hex(kIv), out(plain.size());
  Crypto::Aes256Cbc enc(key.data(), Crypto::Aes256Cbc::Encrypt);
  enc.crypt(iv.data(), plain.data(), out.data(), 16);  // block by block as a stream would
  // Continues from the value the first call left in iv; starting again from the original vector
  // would make the second block wrong.
  enc.crypt(iv.data(), plain.data() + 16, out.data() + 16, 48);
  EXPECT_EQ(toHex(out.data(), out.size()), kCipher);
  // Decryption needs the original vector again, since iv has moved on by now.
  Bytes iv2 = hex(kIv), back(out);
  Crypto::Aes256Cbc dec(key.data(), Crypto::Aes256Cbc::Decrypt);
  // With CBC each ciphertext block is also needed to decrypt the next one, so working in place
  // requires keeping it before it is overwritten.
  dec.crypt(iv2.data(), back.data(), back.data(), back.size());  // in place
  EXPECT_EQ(back, plain);
}

TEST(Crypto, ConstantTimeCompareTellsEveryDifferingByte) {
  const Bytes a = hex(kPlain);
  EXPECT_TRUE(Crypto::equalConstantTime(a.data(), a.data(), a.size()));
  for (size_t i = 0; i < a.size(); ++i) {
    Bytes b = a;
    // A single changed bit, tried at each of the 64 positions, must be enough to make the result
    // false.
    b[i] ^= 0x80;
    EXPECT_FALSE(Crypto::equalConstantTime(a.data(), b.data(), a.size())) << i;
  }
  EXPECT_TRUE(Crypto::equalConstantTime(nullptr, nullptr, 0));
}

// Collects what a filter passes on.
struct Sink : Storage::IOutStream {
  Bytes bytes;
  std::vector<size_t> writes;
  int flushes = 0;
  void write(const void* d, unsigned long n) override {
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(d), static_cast<const uint8_t*>(d) + n);
    writes.push_back(n);
  }
  void flush() override { ++flushes; }
};

// Hands out a buffer in chunks of the given sizes (the last size repeats).
struct Chunks : Storage::IInStream {
  Bytes bytes;
  std::vector<size_t> sizes;
  size_t at = 0, turn = 0;
  bool read(const void** d, unsigned long* n) override {
    if (at >= bytes.size()) return *d = nullptr, *n = 0, true;
    // Needs at least one size, because the index of the last one is size() - 1.
    size_t s = sizes[turn < sizes.size() ? turn : sizes.size() - 1];
    ++turn;
    // The final chunk is shortened to what is left: 64 bytes with sizes 5, 11, 17 come out as 5,
    // 11, 17, 17, 14.
    if (s > bytes.size() - at) s = bytes.size() - at;
    *d = bytes.data() + at, *n = static_cast<unsigned long>(s);
    at += s;
    return false;
  }
};

Bytes decryptAll(const Bytes& cipher, std::vector<size_t> sizes, const Bytes& key, const Bytes& iv) {
  Chunks src;
  src.bytes = cipher;
  src.sizes = std::move(sizes);
  Storage::InStreamAes in(src, iv.data(), key.data());
  Bytes out;
  const void* d;
  unsigned long n;
  while (!in.read(&d, &n)) {
    // The filter answers in whole blocks, whatever the chunk sizes of its source.
    EXPECT_EQ(n % 16, 0u);
    out.insert(out.end(), static_cast<const uint8_t*>(d), static_cast<const uint8_t*>(d) + n);
  }
  return out;
}

TEST(CryptoStream, AesOutputIsTheSameForEveryCutOfThePlaintextAndPadsOnlyAPartialBlock) {
  const Bytes key = hex(kKey), iv = hex(kIv), plain = hex(kPlain);
  // Each cut adds up to 64 bytes, four full blocks, so no padding may appear; the zero-length
  // write must change nothing.
  const std::vector<std::vector<size_t>> cuts = {{64}, {1, 15, 16, 32}, {3, 3, 3, 55}, {17, 47}, {0, 64}};
  for (const auto& cut : cuts) {
    Sink sink;
    {
      // The inner scope destroys the filter before the sink is checked, so anything its destructor
      // writes is included.
      Storage::OutStreamAes aes(sink, iv.data(), key.data());
      size_t at = 0;
      for (size_t c : cut) aes.write(plain.data() + at, c), at += c;
      aes.flush();
    }
    EXPECT_EQ(toHex(sink.bytes.data(), sink.bytes.size()), kCipher);
    EXPECT_EQ(sink.flushes, 0);  // the next stream is not flushed
  }

  Sink sink;  // 33 bytes: two blocks and one padded block, written by the destructor
  const std::string text(33, 'x');
  {
    Storage::OutStreamAes aes(sink, iv.data(), key.data());
    aes.write(text.data(), text.size());
    // Full blocks are passed on at once; the 33rd byte waits in the filter until destruction.
    EXPECT_EQ(sink.bytes.size(), 32u);
  }
  ASSERT_EQ(sink.bytes.size(), 48u);
  Bytes expected(text.begin(), text.end());
  // The 33 bytes of text are followed by 15 zeros.
  expected.resize(48, 0);
  EXPECT_EQ(decryptAll(sink.bytes, {48}, key, iv), expected);
}

TEST(CryptoStream, AesInputJoinsBlocksAcrossChunksAndDropsAnIncompleteLastBlock) {
  const Bytes key = hex(kKey), iv = hex(kIv), plain = hex(kPlain), cipher = hex(kCipher);
  // Sizes such as 1, 5 or 15 make a block arrive in several pieces, which the filter must join.
  const std::vector<std::vector<size_t>> cuts = {{64}, {1}, {5, 11, 17}, {15, 33}, {16}};
  for (const auto& cut : cuts) EXPECT_EQ(decryptAll(cipher, cut, key, iv), plain);
  Bytes cut = cipher;
  // 60 bytes are three blocks and 12 bytes; the 12 cannot be decrypted, so 48 bytes are expected.
  cut.resize(60);
  EXPECT_EQ(decryptAll(cut, {7}, key, iv), Bytes(plain.begin(), plain.begin() + 48));

  Bytes big(10001, 0);  // longer than one answer of the filter
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  Sink sink;
  {
    Storage::OutStreamAes aes(sink, iv.data(), key.data());
    aes.write(big.data(), big.size());
  }
  Bytes padded = big;
  // 10001 bytes are 625 blocks and one byte, so the padded length is 626 * 16 = 10016.
  padded.resize(10016, 0);
  EXPECT_EQ(decryptAll(sink.bytes, {sink.bytes.size()}, key, iv), padded);
  // 4095 is 255 blocks and 15 bytes, so the first chunk already ends inside a block and the 3-byte
  // chunks keep shifting the joins.
  EXPECT_EQ(decryptAll(sink.bytes, {4095, 3}, key, iv), padded);
}

TEST(CryptoStream, DigestFiltersPassTheBytesOnAndDigestThem) {
  Sink sink;
  const Bytes key(20, 0x0b);
  // Given a key the filter computes an HMAC, without one a plain SHA-256.
  Storage::OutStreamSha256 mac(&sink, key.data(), key.size());
  mac.write("Hi ", 3);
  mac.write("There", 5);
  uint8_t out[32];
  mac.getResult(out);
  EXPECT_EQ(toHex(out, 32), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(std::string(sink.bytes.begin(), sink.bytes.end()), "Hi There");

  // With no next stream the bytes are digested and go nowhere else.
  Storage::OutStreamSha256 digestOnly(nullptr);
  digestOnly.write("abc", 3);
  digestOnly.getResult(out);
  EXPECT_EQ(toHex(out, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  Chunks src;
  src.bytes = Bytes{'a', 'b', 'c'};
  src.sizes = {1};
  Storage::InStreamSha256 in(src);
  const void* d;
  unsigned long n;
  std::string seen;
  while (!in.read(&d, &n)) seen.append(static_cast<const char*>(d), n);
  EXPECT_EQ(seen, "abc");
  // The digest covers the bytes read through the filter, so it is taken after reading to the end.
  in.getResult(out);
  EXPECT_EQ(toHex(out, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
