// The cyclic-data slots of a drive channel and its per-frame processing, on a channel's
// section and the limits rows alone: where slots lie in the frames and the read image,
// what the allocations refuse, and what each frame unpacks, packs and requests.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "mc_cycdata.h"
#include "mc_tables.h"
#include "orv10/mc/mc_errors.h"

namespace {

const MC_CYC_LIMITS* const kPlk = &mc_cyc_limits[MC_CYC_ROW_PLK];

struct Channel {
  MC_CYC_SECTION c{};
  uint8_t to[32]{}, from[20]{};
  NC_CYC_DATA_REC frames{};
  explicit Channel(uint16_t from_length = 20, uint16_t to_length = 32) {
    c.readCap = mc_cyc_read_capacity(from_length, kPlk);
    c.writeCap = mc_cyc_write_capacity(to_length);
    c.divReload = c.divCount = 1;
    frames.to_present = 1;
    frames.to_frame = to;
    frames.to_length = to_length;
    frames.from_present = 1;
    frames.from_frame = from;
    frames.from_length = from_length;
  }
  struct Out {
    uint16_t err;
    int16_t img;
    uint8_t area, index, valid;
  };
  Out read(int16_t key, uint8_t size, uint16_t mode = 0, void* dest = nullptr) {
    Out o{};
    o.err = mc_cyc_read_alloc(&c, kPlk, key, size, dest, &o.img, &o.area, &o.index, &o.valid, mode);
    return o;
  }
  void frame() { mc_cyc_frame(&c, kPlk, &frames); }
};

TEST(McCycDataSlots, OneAreaPacksTheFrameAndAlignsTheImage) {
  Channel ch;
  struct { int16_t key; uint8_t size; uint16_t frame_ofs; int16_t img; } rows[] = {
      {101, 1, 0, 0}, {102, 2, 1, 2}, {104, 4, 3, 4}};
  for (const auto& r : rows) {
    const auto o = ch.read(r.key, r.size);
    ASSERT_EQ(o.err, 0u) << r.key;
    EXPECT_EQ(o.area, 0u);
    EXPECT_EQ(o.img, r.img) << r.key;
    EXPECT_EQ(ch.c.read[o.index].frameOfs, r.frame_ofs) << r.key;
  }
  EXPECT_EQ(ch.c.area[0].used, 7u);
  EXPECT_EQ(ch.c.areasInRotation, 1u);
  const auto again = ch.read(102, 2);
  EXPECT_EQ(again.err, 0u);
  EXPECT_EQ(again.index, 1u) << "an existing key shares its slot";
  EXPECT_EQ(ch.c.area[0].used, 7u);
}

TEST(McCycDataSlots, FifthOneByteSlotOpensTheNextArea) {
  Channel ch;
  for (int16_t k = 1; k <= 4; ++k) ASSERT_EQ(ch.read(k, 1).area, 0u);
  const auto o = ch.read(5, 1);
  ASSERT_EQ(o.err, 0u);
  EXPECT_EQ(o.area, 1u) << "four 1-byte slots per area on POWERLINK";
  EXPECT_EQ(o.img, 20) << "the second area's stride";
  EXPECT_EQ(ch.c.areasInRotation, 2u);
  EXPECT_EQ(mc_cyc_read_dealloc(&ch.c, kPlk, 5, 0), 0u);
  EXPECT_EQ(ch.c.areasInRotation, 1u) << "its opener released";
}

TEST(McCycDataSlots, AllAreasRefusals) {
  Channel ch;
  ASSERT_EQ(ch.read(7, 4).err, 0u);
  EXPECT_EQ(ch.read(7, 4, MC_CYC_ALL_AREAS).err, mcERR_CYC_MODE) << "the key lies in area 0 only";
  Channel full;
  for (int16_t k = 1; k <= 4; ++k) ASSERT_EQ(full.read(k, 4).err, 0u);  // area 0: 16 of 18 bytes
  const auto o = full.read(9, 4, MC_CYC_ALL_AREAS);
  EXPECT_EQ(o.err, mcERR_CYC_READ_FULL);
  EXPECT_EQ(full.c.area[0].used, 16u) << "area 0 could not take it";
  // area 0 with room for one more slot, area 1 full
  Channel half;
  for (int16_t k = 1; k <= 4; ++k) ASSERT_EQ(half.read(k, 1).area, 0u);
  for (int16_t k = 5; k <= 6; ++k) ASSERT_EQ(half.read(k, 2).area, 0u);
  for (int16_t k = 11; k <= 14; ++k) ASSERT_EQ(half.read(k, 1).area, 1u);
  for (int16_t k = 15; k <= 16; ++k) ASSERT_EQ(half.read(k, 2).area, 1u);
  ASSERT_EQ(mc_cyc_read_dealloc(&half.c, kPlk, 6, 0), 0u);
  EXPECT_EQ(half.read(20, 4, MC_CYC_ALL_AREAS).err, mcERR_CYC_READ_FULL);
  EXPECT_EQ(half.c.area[0].n4, 1u) << "area 0 keeps the slot it took before area 1 refused";
}

TEST(McCycDataSlots, ReleaseOnlyFromTheEndAndNeverAValidSlot) {
  Channel ch;
  ch.read(1, 2);
  ch.read(2, 2);
  EXPECT_EQ(mc_cyc_read_dealloc(&ch.c, kPlk, 1, 0), mcERR_CYC_CONFIG) << "the first of two";
  EXPECT_EQ(mc_cyc_read_valid(&ch.c, kPlk, 2, 0), 0u);
  EXPECT_EQ(mc_cyc_read_dealloc(&ch.c, kPlk, 2, 0), 0u);
  EXPECT_EQ(ch.c.area[0].used, 4u) << "a valid slot stays";
  EXPECT_EQ(mc_cyc_read_dealloc(&ch.c, kPlk, 99, 0), mcERR_CYC_CONFIG);
  EXPECT_EQ(mc_cyc_read_valid(&ch.c, kPlk, 99, 0), mcERR_CYC_CONFIG);
}

TEST(McCycDataSlots, CapacitiesAreBoundedByTheAreaAndTheWriteMap) {
  EXPECT_EQ(mc_cyc_read_capacity(60, kPlk), 18u) << "byte 1 of the limits row";
  EXPECT_EQ(mc_cyc_read_capacity(12, kPlk), 10u);
  EXPECT_EQ(mc_cyc_read_capacity(2, kPlk), 0u);
  EXPECT_EQ(mc_cyc_write_capacity(60), 31u) << "the write size map";
  EXPECT_EQ(mc_cyc_write_capacity(12), 10u);
  // a long from-drive frame: six 4-byte slots still keep each area within its stride
  Channel ch(60);
  for (int16_t k = 1; k <= 6; ++k) {
    const auto o = ch.read(k, 4);
    ASSERT_EQ(o.err, 0u);
    EXPECT_LE(o.img % 20 + 4, 20) << k;
    EXPECT_EQ(o.area, k <= 4 ? 0u : 1u) << k;
  }
}

TEST(McCycDataSlots, WriteSlotsFollowTheSizeMap) {
  Channel ch(20, 8);  // 6 data bytes to the drive
  uint8_t slot = 0, valid = 0;
  ASSERT_EQ(mc_cyc_write_alloc(&ch.c, kPlk, 1, 234, 1, nullptr, &slot, &valid), 0u);
  ASSERT_EQ(mc_cyc_write_alloc(&ch.c, kPlk, 1, 300, 4, nullptr, &slot, &valid), 0u);
  EXPECT_EQ(ch.c.write[slot].frameOfs, 1u);
  EXPECT_EQ(mc_cyc_write_alloc(&ch.c, kPlk, 1, 301, 2, nullptr, &slot, &valid), mcERR_CYC_WRITE_FULL);
  EXPECT_EQ(mc_cyc_write_alloc(&ch.c, kPlk, 1, 302, 3, nullptr, &slot, &valid), mcERR_CYC_SIZE);
  EXPECT_EQ(mc_cyc_write_dealloc(&ch.c, kPlk, 234), mcERR_CYC_CONFIG) << "in the middle";
  EXPECT_EQ(mc_cyc_write_dealloc(&ch.c, kPlk, 300), 0u);
  EXPECT_EQ(ch.c.writeMap[1], 0u);
  EXPECT_EQ(ch.c.writeInUse, 1u);
}

// The rotation's end measured along the way the from-drive counter moved since it began.
TEST(McCycDataFrames, RotationEndsOnlyOnceTheEchoReachesTheTarget) {
  struct Row { uint8_t from, target, received; int done; };
  for (const Row& r : {Row{0, 138, 0, 0},     // nothing came back (a signed byte distance says 118)
                       Row{0, 138, 137, 0}, Row{0, 138, 138, 1}, Row{0, 138, 200, 1},
                       Row{250, 3, 255, 0},   // across the wrap
                       Row{250, 3, 2, 0}, Row{250, 3, 3, 1}, Row{250, 3, 9, 1},
                       Row{7, 7, 7, 0}}) {    // a counter standing on the target from the start
    EXPECT_EQ(mc_cyc_rotation_done(r.from, r.target, r.received), r.done)
        << int(r.from) << " " << int(r.target) << " " << int(r.received);
  }
}

// Fresh values after a list: the from-drive counter has moved on by a rotation of the read
// areas since the list reached the drive, also across the counter's wrap.
TEST(McCycDataFrames, ValuesAreFreshOneRotationAfterTheSnapshot) {
  struct Row { uint8_t snapshot, areas, received; int fresh; };
  for (const Row& r : {Row{10, 2, 10, 0}, Row{10, 2, 11, 0}, Row{10, 2, 12, 1}, Row{10, 2, 40, 1},
                       Row{250, 8, 1, 0}, Row{250, 8, 2, 1},   // across the wrap
                       Row{5, 0, 5, 1}}) {                      // no rotation to wait for
    EXPECT_EQ(mc_cyc_fresh_since(r.snapshot, r.areas, r.received), r.fresh)
        << int(r.snapshot) << " " << int(r.areas) << " " << int(r.received);
  }
}

TEST(McCycDataFrames, SelectorStaysZeroWithOneArea) {
  Channel ch;
  ch.read(1, 4);
  for (int i = 0; i < 5; ++i) {
    ch.from[0] = ch.to[0];
    ch.frame();
    EXPECT_EQ(ch.to[2], 0u) << i;
  }
  EXPECT_EQ(ch.c.counterSent, 5u);
}

TEST(McCycDataFrames, UnpacksTheEchoedAreaAndSkipsAnUnknownCounter) {
  Channel ch;
  int32_t dest = 0;
  ASSERT_EQ(ch.read(1, 4, 0, &dest).err, 0u);
  for (int16_t k = 2; k <= 6; ++k) ch.read(k, 4);  // key 5 and 6 in area 1
  ASSERT_EQ(mc_cyc_read_valid(&ch.c, kPlk, 1, 0), 0u);
  ASSERT_EQ(ch.c.areasInRotation, 2u);
  ch.frame();  // counter 1 asks area 1
  EXPECT_EQ(ch.to[2], 1u);
  const uint8_t asked_area1 = ch.to[0];
  ch.frame();  // counter 2 asks area 0
  EXPECT_EQ(ch.to[2], 0u);
  const uint8_t asked_area0 = ch.to[0];
  const int32_t v = 4711;
  std::memcpy(ch.from + 2, &v, 4);
  ch.from[0] = 0x77;  // no such request
  ch.frame();
  EXPECT_EQ(dest, 0) << "nothing unpacked";
  ch.from[0] = asked_area1;
  ch.frame();
  EXPECT_EQ(ch.c.lastArea, 1u);
  EXPECT_EQ(dest, 0) << "area 1 holds other keys";
  ch.from[0] = asked_area0;
  ch.frame();
  EXPECT_EQ(ch.c.lastArea, 0u);
  EXPECT_EQ(dest, 4711) << "a valid slot's destination gets its bytes";
}

TEST(McCycDataFrames, SixteenOutstandingRequestsDropTheOldest) {
  Channel ch;
  int32_t dest = 0;
  ch.read(1, 4, 0, &dest);
  mc_cyc_read_valid(&ch.c, kPlk, 1, 0);
  std::vector<uint8_t> counters;
  ch.from[0] = 0xEE;  // the drive answers nothing known
  for (int i = 0; i < 17; ++i) {
    ch.frame();
    counters.push_back(ch.to[0]);
  }
  const int32_t v = 99;
  std::memcpy(ch.from + 2, &v, 4);
  ch.from[0] = counters[0];
  ch.frame();
  EXPECT_EQ(dest, 0) << "the oldest request was dropped";
  ch.from[0] = counters[16];
  ch.frame();
  EXPECT_EQ(dest, 99) << "a later answer still matches";
}

TEST(McCycDataFrames, DividerActsEveryNthCall) {
  Channel ch;
  ch.c.divReload = ch.c.divCount = 3;
  for (int i = 0; i < 9; ++i) ch.frame();
  EXPECT_EQ(ch.to[0], 3u);
}

}  // namespace
