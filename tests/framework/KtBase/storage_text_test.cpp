// The hexadecimal text filters and the string streams: what reaches the target stream
// in which writes, how split pairs and digits outside 0-9/a-f read back, and the block
// an empty string hands out.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "kest/storage/HexStream.hpp"
#include "kest/storage/StringStream.hpp"

using kest::Storage::IInStream;
using kest::Storage::InStreamHex;
using kest::Storage::InStreamString;
using kest::Storage::IOutStream;
using kest::Storage::OutStreamHex;
using kest::Storage::OutStreamString;

namespace {

// An output stream that records every write and flush.
struct Recorder : IOutStream {
  // The bytes are copied, so the writer may reuse its buffer afterwards. Each call makes one
  // entry, even with length 0, which lets the tests count empty writes.
  void write(const void* data, unsigned long length) override {
    writes.emplace_back(static_cast<const char*>(data), length);
  }
  void flush() override { ++flushes; }
  std::string text() const {
    std::string s;
    for (auto& w : writes) s += w;
    return s;
  }
  std::vector<std::string> writes;
  int flushes = 0;
};

// An input stream that hands out the given blocks, then the end.
struct Blocks : IInStream {
  explicit Blocks(std::vector<std::string> b) : blocks(std::move(b)) {}
  bool read(const void** data, unsigned long* length) override {
    // The end can be read repeatedly: next stays at the size, and each further call clears both
    // outputs again.
    if (next == blocks.size()) {
      *data = nullptr;
      *length = 0;
      return true;
    }
    *data = blocks[next].data();
    *length = blocks[next].size();
    // The pointer handed out refers to the string inside blocks, so it stays valid as long as that
    // vector is not changed.
    ++next;
    return false;
  }
  std::vector<std::string> blocks;
  size_t next = 0;
};

// Every block the hex reader hands out, as byte strings, up to the end.
std::vector<std::string> readAll(IInStream& in) {
  std::vector<std::string> out;
  const void* data = nullptr;
  unsigned long length = 0;
  // The guard ends the loop after 100 blocks if a reader never reports its end. Each block is
  // copied before the next read, which may reuse the reader's buffer.
  for (int guard = 0; guard < 100 && !in.read(&data, &length); ++guard)
    out.emplace_back(static_cast<const char*>(data), length);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0u);
  return out;
}

}  // namespace

TEST(HexStream, ThreeBytesGoOutInOneWriteAtTheFlush) {
  Recorder target;
  {
    // The inner scope ends the filter's life while the recorder is still there to be checked.
    OutStreamHex hex(target);
    const unsigned char bytes[] = {0x00, 0xAB, 0x10};
    hex.write(bytes, sizeof bytes);
    EXPECT_TRUE(target.writes.empty()) << "buffered until full or flushed";
    hex.flush();
    ASSERT_EQ(target.writes.size(), 1u);
    EXPECT_EQ(target.writes[0], "00ab10");
    EXPECT_EQ(target.flushes, 1);
  }
  // Destruction flushes again: an empty write, then the target's flush.
  ASSERT_EQ(target.writes.size(), 2u);
  EXPECT_EQ(target.writes[1], "");
  EXPECT_EQ(target.flushes, 2);
}

TEST(HexStream, SixteenBytesAreOneWriteOf32DigitsDuringWrite) {
  Recorder target;
  OutStreamHex hex(target);
  std::vector<unsigned char> bytes(16);
  // Multiples of 17 are 0x00, 0x11 up to 0xff, so each byte shows as a doubled digit.
  for (unsigned i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(i * 17);
  hex.write(bytes.data(), bytes.size());
  ASSERT_EQ(target.writes.size(), 1u);
  EXPECT_EQ(target.writes[0], "00112233445566778899aabbccddeeff");
  // The 32 digits have already gone out, so the flush passes on an empty write.
  hex.flush();
  ASSERT_EQ(target.writes.size(), 2u);
  EXPECT_EQ(target.writes[1].size(), 0u);
  // 40 bytes in pieces: one write per 32 digits, the rest at the flush.
  Recorder more;
  OutStreamHex pieces(more);
  std::vector<unsigned char> forty(40, 0x5A);
  // 7 bytes make 14 digits and stay in the buffer. The next 33 bring the total to 80: two writes
  // of 32, with 16 digits left for the flush.
  pieces.write(forty.data(), 7);
  pieces.write(forty.data() + 7, 33);
  EXPECT_EQ(more.writes.size(), 2u);
  pieces.flush();
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += "5a";
  EXPECT_EQ(more.text(), expected);
}

TEST(HexStream, ReadsPairsWhateverTheSourceBlocks) {
  struct Case {
    const char* name;
    std::vector<std::string> source;
    std::vector<std::string> blocks;
  };
  // The explicit length keeps the byte count independent of any terminator in the literal.
  const std::string sixteen("\x01\x23\x45\x67\x89\xab\xcd\xef\x01\x23\x45\x67\x89\xab\xcd\xef", 16);
  // In "pair split" the odd 4 at the end of "414" waits for the 2 of the next block and becomes
  // 0x42, 'B'. The 40 digits give 20 bytes, handed out as 16 and 4. With G as 16, "GG" is 16 * 16
  // + 16 = 0x110, of which the low byte 0x10 remains.
  const Case cases[] = {
      {"one block", {"4142"}, {"AB"}},
      {"two blocks", {"41", "42"}, {"A", "B"}},
      {"pair split", {"414", "2"}, {"A", "B"}},
      {"40 digits", {"0123456789abcdef0123456789ABCDEF01234567"}, {sixteen, std::string("\x01\x23\x45\x67", 4)}},
      {"G and g are 16", {"GG", "gg"}, {std::string("\x10", 1), std::string("\x10", 1)}},
      {"other characters are 0", {"zz"}, {std::string("\x00", 1)}},
      {"an empty block is passed over", {"41", "", "42"}, {"A", "B"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    Blocks source(c.source);
    InStreamHex hex(source);
    EXPECT_EQ(readAll(hex), c.blocks) << c.name;
  }
}

TEST(HexStream, RoundTripOfSixteenBytes) {
  OutStreamString text(32);
  {
    OutStreamHex hex(text);
    // The key holds zero bytes and bytes above 127, so neither a terminator nor a sign may disturb
    // the digits.
    const unsigned char key[16] = {0xde, 0xad, 0xbe, 0xef, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xfe, 0xff};
    hex.write(key, sizeof key);
  }
  EXPECT_EQ(text.str(), "deadbeef00010203040506070809feff");
  InStreamString in(text.str());
  InStreamHex hex(in);
  auto blocks = readAll(hex);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0], std::string("\xde\xad\xbe\xef\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\xfe\xff", 16));
}

TEST(StringStream, CollectsAndHandsOutOnce) {
  OutStreamString out(8);
  EXPECT_GE(out.str().capacity(), 8u);
  out.write("ab", 2);
  // A null pointer adds nothing, whatever the length says.
  out.write(nullptr, 3);
  out.write("cd", 2);
  out.flush();
  EXPECT_EQ(out.str(), "abcd");

  for (const std::string& text : {std::string("abcd"), std::string()}) {
    InStreamString in(text);
    const void* data = nullptr;
    // Starting at 99 proves that read() itself writes the 0 for the empty string.
    unsigned long length = 99;
    EXPECT_FALSE(in.read(&data, &length)) << "the whole string, even an empty one";
    // The same address comes back, so the stream hands out the caller's characters without a copy,
    // and the string must outlive that use.
    EXPECT_EQ(data, text.data());
    EXPECT_EQ(length, text.size());
    EXPECT_TRUE(in.read(&data, &length));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
  }
}
