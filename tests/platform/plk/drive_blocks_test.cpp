// The data blocks of the network drive's boot personality: a block written in segments
// (after its length, or behind a header) is held cut to its length and read back in
// segments; the write is logged whole; refused lengths open nothing; a write given up
// keeps the old block; ParIDs that are no block and segments without an open block stay
// the behaviour's behind.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "zr/plk.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_blocks.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"

namespace {

// Drives one simulated node with raw request frames and checks three views of its blocks: the
// answer to each frame, the content held afterwards, and the log of block writes. The fixture puts
// a small parameter store behind the boot personality and gives it the same ParIDs that carry
// segments, so the answer shows which of the two took a request. A write must be opened on the
// block's own ParID before its segments count, and a read likewise. The tests send most requests
// through one acyclic helper, and the last test uses the cyclic dispatcher.
constexpr USINT kBus = 3, kNode = 1;
constexpr UINT kBlock = 700, kHeaderBlock = 701;

// Byte i is i * 5 + 3 cut to eight bits: 3, 8, 13, and at index 51 the sum 258 wraps to 2. The
// sequence repeats only after 256 bytes, so a segment placed 252 bytes off would not compare
// equal.
std::vector<uint8_t> pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 5 + 3);
  return v;
}

class DriveBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    ZR_PLK_IF_CFG c{"IF3", kBus, 400, 2, 4, 1};
    ASSERT_EQ(zr_plk_add_interface(&c), 0u);
    ASSERT_EQ(zr_plk_add_node(kBus, kNode, FALSE), 0u);
    // 1060, 1070 and 1071 double as segment ParIDs; two bytes each here, so a store answer differs
    // in length from a 252-byte segment. 86 is an ordinary parameter.
    const ZR_DRIVE_PARID_DESC store[] = {{1060, 2}, {1070, 2}, {1071, 2}, {86, 2}};
    ASSERT_EQ(zr_drive_set_parids(kBus, kNode, store, 4), 0u);
    ASSERT_EQ(zr_drive_boot_on(kBus, kNode, nullptr), 0u);
    ASSERT_EQ(zr_drive_block_set(kBus, kNode, kBlock, nullptr, 0), 0u);
    ASSERT_EQ(zr_drive_block_set(kBus, kNode, kHeaderBlock, nullptr, 0), 0u);
  }
  void TearDown() override { zr_platform_reset(); }
  // One acyclic request; the answer's data (or, for an error, its number as the only
  // element, negated).
  std::vector<int> request(USINT service, UINT par, const std::vector<uint8_t>& data = {}) {
    // Frame layout: sequence, service (0 reads, 1 writes), ParID low byte first, then the data.
    // Block 700 is 0x02BC and goes out as BC 02.
    std::vector<uint8_t> f = {++seq_, service, static_cast<uint8_t>(par), static_cast<uint8_t>(par >> 8)};
    f.insert(f.end(), data.begin(), data.end());
    uint8_t ans[300] = {};
    UDINT n = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(kBus, kNode, f.data(), static_cast<UDINT>(f.size()), ans, sizeof ans, &n));
    // ParID 0xFFFF in the answer marks an error, with its number in the next two bytes. Negating
    // it keeps it apart from data, whose elements lie between 0 and 255.
    if (ans[2] == 0xFF && ans[3] == 0xFF) return {-(ans[4] | ans[5] << 8)};
    return std::vector<int>(ans + 4, ans + n);
  }
  // Low byte first: 300 becomes 2C 01 00 00.
  static std::vector<uint8_t> u32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
  static std::vector<int> ints(const std::vector<uint8_t>& v) { return std::vector<int>(v.begin(), v.end()); }
  // Asks twice: without a buffer for the length alone, then with a buffer of just that length.
  std::vector<uint8_t> held(UINT par) {
    UDINT length = 0;
    EXPECT_EQ(zr_drive_block_get(kBus, kNode, par, nullptr, 0, &length), 0u);
    std::vector<uint8_t> b(length);
    zr_drive_block_get(kBus, kNode, par, b.data(), length, nullptr);
    return b;
  }
  uint8_t seq_ = 0;
};

TEST_F(DriveBlocks, ABlockWrittenInSegmentsIsHeldAndReadBackInSegments) {
  const std::vector<uint8_t> data = pattern(300);
  // 300 bytes split into 252 and 48; the second part is filled up with zeros, so 504 bytes travel
  // for a block of 300.
  std::vector<uint8_t> first(data.begin(), data.begin() + 252), last(data.begin() + 252, data.end());
  last.resize(252, 0);
  // Four bytes written to the block's own ParID are its length and open the write; 1070 then
  // brings a segment with more to follow, and 1071 the one that completes it.
  EXPECT_EQ(request(1, kBlock, u32(300)), std::vector<int>{});
  EXPECT_EQ(request(1, 1070, first), std::vector<int>{});
  EXPECT_EQ(request(1, 1071, last), std::vector<int>{});
  EXPECT_EQ(held(kBlock), data);

  ASSERT_EQ(zr_drive_block_write_count(kBus, kNode), 1u);
  ZR_DRIVE_BLOCK_WRITE w{};
  // The 0xEE filling differs from the zero padding, so padding the log did not copy would show.
  std::vector<uint8_t> got(600, 0xEE);
  ASSERT_EQ(zr_drive_block_write_get(kBus, kNode, 0, &w, got.data(), static_cast<UDINT>(got.size())), 0u);
  EXPECT_EQ(w.par_id, kBlock);
  EXPECT_EQ(w.length, 300u);
  EXPECT_EQ(w.received, 504u);
  EXPECT_EQ(w.segments, 2u);
  EXPECT_TRUE(w.complete);
  std::vector<uint8_t> sent = first;
  sent.insert(sent.end(), last.begin(), last.end());
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 504), sent) << "the segments whole, the padding too";

  // Reading the block's ParID answers the length and opens the read; the 1061 answer comes padded
  // to 252 bytes and closes it.
  EXPECT_EQ(request(0, kBlock), ints(u32(300)));
  EXPECT_EQ(request(0, 1060), ints(first));
  EXPECT_EQ(request(0, 1061), ints(last));
  EXPECT_EQ(request(0, 1060), (std::vector<int>{0, 0})) << "read out: the store's 1060 again";
  EXPECT_EQ(request(1, 1070, {1, 2}), std::vector<int>{}) << "no block write open: the store's 1070";
  EXPECT_EQ(request(1, 86, {9, 0}), std::vector<int>{}) << "no block: the store's parameter";
  EXPECT_EQ(zr_drive_block_write_count(kBus, kNode), 1u);
  EXPECT_EQ(zr_drive_block_write_count(kBus, 2), 0u);
  EXPECT_EQ(zr_drive_block_set(kBus, 2, kBlock, nullptr, 0), PL_ERR_NAME) << "no node 2";
}

TEST_F(DriveBlocks, AHeaderCarriesTheFirstBytesAndRefusedLengthsOpenNothing) {
  // The length stands at offset 2 of this twelve-byte header and the data starts at offset 12. The
  // 230 zeros behind the ten data bytes are cut off, and no segment has to follow.
  std::vector<uint8_t> h = {3, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<uint8_t> ten = pattern(10);
  h.insert(h.end(), ten.begin(), ten.end());
  h.resize(252, 0);
  EXPECT_EQ(request(1, kHeaderBlock, h), std::vector<int>{});
  EXPECT_EQ(held(kHeaderBlock), ten) << "the whole block came behind its header";

  const struct { const char* what; std::vector<uint8_t> data; } refused[] = {
      {"too long", u32(ZR_DRIVE_BLOCK_MAX + 1)},
      {"neither a length nor a header", {1, 0, 0}},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(request(1, kBlock, r.data), std::vector<int>{-static_cast<int>(ZR_DRIVE_ERR_REFUSED)});
    EXPECT_EQ(request(1, 1071, {1, 2}), std::vector<int>{}) << "no block write open: the store's";
  }
  // The header write is the only entry: neither refused opening was logged.
  EXPECT_EQ(zr_drive_block_write_count(kBus, kNode), 1u);

  // Given up: logged incomplete, the block as it was; a log cleared while a write is open
  // keeps that one for its segments.
  ASSERT_EQ(zr_drive_block_set(kBus, kNode, kBlock, ten.data(), 10), 0u);
  // Four bytes are announced and two arrive before 1072 gives the write up.
  request(1, kBlock, u32(4));
  request(1, 1070, {7, 7});
  request(1, 1072);
  EXPECT_EQ(held(kBlock), ten);
  request(1, kBlock, u32(2));
  ASSERT_EQ(zr_drive_block_write_clear(kBus, kNode), 0u);
  ASSERT_EQ(zr_drive_block_write_count(kBus, kNode), 1u);
  // Three bytes arrive for an announced length of two, so the last one is cut.
  request(1, 1071, {5, 6, 0});
  EXPECT_EQ(held(kBlock), (std::vector<uint8_t>{5, 6}));
  ZR_DRIVE_BLOCK_WRITE w{};
  ASSERT_EQ(zr_drive_block_write_get(kBus, kNode, 0, &w, nullptr, 0), 0u);
  EXPECT_TRUE(w.complete);
  EXPECT_EQ(zr_drive_block_write_get(kBus, kNode, 1, &w, nullptr, 0), PL_ERR_NAME);
}

// Over the cyclic parameter channel a segment carries 6 bytes.
TEST_F(DriveBlocks, CyclicSegmentsCarrySixBytes) {
  const std::vector<uint8_t> data = pattern(8);
  ASSERT_EQ(zr_drive_block_set(kBus, kNode, kBlock, data.data(), 8), 0u);
  // Sends one cyclic read: the ParID in bytes 0 and 1, the service in byte 10 left at 0, the
  // sequence in byte 11. Each call passes a new sequence number; the six data bytes of the answer
  // start at offset 2.
  auto cyclic = [&](UINT par, uint8_t sequence) {
    uint8_t req[12] = {static_cast<uint8_t>(par), static_cast<uint8_t>(par >> 8)};
    req[11] = sequence;
    uint8_t ans[12] = {};
    EXPECT_TRUE(zr_drive_dispatch_cyclic(kBus, kNode, 0, req, ans));
    return std::vector<uint8_t>(ans + 2, ans + 8);
  };
  EXPECT_EQ(cyclic(kBlock, 1), (std::vector<uint8_t>{8, 0, 0, 0, 0, 0}));
  EXPECT_EQ(cyclic(1060, 2), std::vector<uint8_t>(data.begin(), data.begin() + 6));
  // Eight bytes make one full segment of six and a last one of two, filled up with zeros.
  EXPECT_EQ(cyclic(1061, 3), (std::vector<uint8_t>{data[6], data[7], 0, 0, 0, 0}));
}

}  // namespace
