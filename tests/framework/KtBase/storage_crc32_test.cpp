// CRC-32 and the storage streams: check value, chunking, memory overflow, CRC filters.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "kest/storage/Crc32.hpp"
#include "kest/storage/Crc32Stream.hpp"
#include "kest/storage/MemoryStream.hpp"
#include "zr/sim/reset.h"

using kest::Storage::InStreamCrc32;
using kest::Storage::InStreamMemory;
using kest::Storage::OutStreamCrc32;
using kest::Storage::OutStreamMemory;
using kest::Storage::Internal::Crc32;

namespace {
// Data is fed through the CRC-32 class, the memory streams and the CRC filters, and the results
// are held against a byte-wise reference or the known check value of "123456789". The
// parameterised tests run the same checks with carry-less multiplication switched on and off. A
// generated byte pattern serves as input, so each run sees the same data.
class StorageCrc : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

// The byte-wise definition, as the reference for the eight-byte steps.
uint32_t referenceCrc(const unsigned char* p, size_t n) {
  // The register starts at all ones and is complemented at the end, so zero bytes of input give 0,
  // the same as a fresh Crc32.
  uint32_t c = 0xFFFFFFFFu;
  // The low byte of the register, mixed with the next input byte, picks the table entry; the other
  // 24 bits move down.
  for (size_t i = 0; i < n; ++i) c = kest::Storage::Internal::CRC_TABLE[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
  return ~c;
}

std::vector<unsigned char> pattern(size_t n) {
  std::vector<unsigned char> v(n);
  uint32_t x = 0x12345678u;
  // The top byte of each step is kept, because the low bits of such a generator repeat after short
  // periods.
  for (auto& b : v) { x = x * 1103515245u + 12345u; b = static_cast<unsigned char>(x >> 24); }
  return v;
}
}  // namespace

TEST_F(StorageCrc, CheckValueFreshAndNullInput) {
  Crc32 fresh;
  EXPECT_EQ(fresh.checksum(), 0u);
  // A null pointer is ignored even with a length of 10, and so is a valid pointer with length 0.
  fresh.calcData(nullptr, 10);
  fresh.calcData("x", 0);
  EXPECT_EQ(fresh.checksum(), 0u);
  Crc32 crc;
  crc.calcData("123456789", 9);
  EXPECT_EQ(crc.checksum(), 0xCBF43926u);
  EXPECT_EQ(crc.checksum(), 0xCBF43926u);  // reading does not reset
  EXPECT_EQ(kest::Storage::Internal::CRC_TABLE[1], 0x77073096u);
  EXPECT_EQ(kest::Storage::Internal::CRC_TABLE[255], 0x2D02EF8Du);
}

// Both paths: the 64-byte folding (where the processor has it) and the tables.
class StorageCrcPaths : public StorageCrc, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    StorageCrc::SetUp();
    // The call returns the previous setting, which TearDown puts back so that the choice does not
    // leak into later tests.
    old_ = kest::Storage::Internal::crc32UseCarrylessMultiply(GetParam());
  }
  void TearDown() override { kest::Storage::Internal::crc32UseCarrylessMultiply(old_); }
  bool old_ = true;
};
INSTANTIATE_TEST_SUITE_P(Crc, StorageCrcPaths, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Folding" : "Tables"; });

TEST_P(StorageCrcPaths, EveryLengthAndAlignmentMatchesByteWiseDefinition) {
  const auto data = pattern(300);
  // Eight start offsets with each length that still fits in 300 bytes make 2380 cases, down to the
  // empty one at each offset.
  for (size_t offset = 0; offset < 8; ++offset)
    for (size_t len = 0; len + offset <= data.size(); ++len) {
      Crc32 crc;
      crc.calcData(data.data() + offset, len);
      ASSERT_EQ(crc.checksum(), referenceCrc(data.data() + offset, len)) << offset << "/" << len;
    }
}

TEST_P(StorageCrcPaths, LargeBlockMatchesByteWiseDefinition) {
  // 1048576 is a multiple of 64, so 13 bytes are left over at the end.
  const auto data = pattern((1u << 20) + 13);  // the 64-byte steps, then the tables
  Crc32 crc;
  crc.calcData(data.data(), data.size());
  EXPECT_EQ(crc.checksum(), referenceCrc(data.data(), data.size()));
}

TEST_P(StorageCrcPaths, ChunkedFeedEqualsWholeFeed) {
  const auto data = pattern(4096 + 13);
  Crc32 whole;
  whole.calcData(data.data(), data.size());
  // The sizes lie on both sides of the 8-byte step, and most do not divide the 4109 bytes: chunks
  // of 1000 leave a last one of 109.
  const size_t chunkSizes[] = {1, 3, 7, 8, 9, 64, 255, 1000};
  for (size_t chunk : chunkSizes) {
    Crc32 parts;
    for (size_t at = 0; at < data.size(); at += chunk)
      parts.calcData(data.data() + at, std::min(chunk, data.size() - at));
    EXPECT_EQ(parts.checksum(), whole.checksum()) << "chunk " << chunk;
  }
}

TEST_F(StorageCrc, MemoryOutStreamCountsOverflowAndResets) {
  unsigned char buffer[256];
  const auto data = pattern(300);
  OutStreamMemory out(buffer, sizeof buffer);
  out.write(data.data(), 300);
  EXPECT_EQ(out.written(), 256u);
  EXPECT_EQ(out.overflow(), 44u);
  EXPECT_EQ(std::memcmp(buffer, data.data(), 256), 0);
  // The buffer is already full, so all 5 bytes add to the overflow: 44 + 5 = 49.
  out.write(data.data(), 5);
  EXPECT_EQ(out.overflow(), 49u);
  out.reset();
  EXPECT_EQ(out.written(), 0u);
  EXPECT_EQ(out.overflow(), 0u);
  out.write("ab", 2);
  EXPECT_EQ(out.written(), 2u);
  EXPECT_EQ(buffer[1], 'b');
}

TEST_F(StorageCrc, MemoryInStreamHandsOutOnceUntilReset) {
  const char block[] = "abcdef";
  InStreamMemory in(block, 6);
  const void* p = nullptr;
  unsigned long n = 0;
  // False means that a block was handed out; true means the end, with the pointer and the length
  // cleared.
  EXPECT_FALSE(in.read(&p, &n));
  EXPECT_EQ(p, block);
  EXPECT_EQ(n, 6u);
  EXPECT_TRUE(in.read(&p, &n));
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(n, 0u);
  in.reset();
  EXPECT_FALSE(in.read(&p, &n));
}

TEST_F(StorageCrc, InFilterGivesCrcOfBlockAndIgnoresExhaustedRead) {
  InStreamMemory source("123456789", 9);
  InStreamCrc32 in(source);
  const void* p = nullptr;
  unsigned long n = 0;
  EXPECT_FALSE(in.read(&p, &n));
  EXPECT_EQ(n, 9u);
  EXPECT_EQ(in.checksum(), 0xCBF43926u);
  // The second read reaches the end and must leave the checksum alone.
  EXPECT_TRUE(in.read(&p, &n));
  EXPECT_EQ(in.checksum(), 0xCBF43926u);
}

TEST_F(StorageCrc, OutFilterFeedsCrcAndPassesOn) {
  unsigned char buffer[16];
  OutStreamMemory memory(buffer, sizeof buffer);
  OutStreamCrc32 filter(&memory);
  // The split 4 + 5 shows that the CRC carries on from one write to the next.
  filter.write("1234", 4);
  filter.write("56789", 5);
  filter.flush();
  EXPECT_EQ(filter.checksum(), 0xCBF43926u);
  EXPECT_EQ(memory.written(), 9u);
  EXPECT_EQ(std::memcmp(buffer, "123456789", 9), 0);
  OutStreamCrc32 alone(nullptr);  // no next stream: only the CRC
  alone.write("123456789", 9);
  alone.flush();
  EXPECT_EQ(alone.checksum(), 0xCBF43926u);
}
