// The history's data objects and areas: names taken around loaded modules, header
// sizes, finding by prefix, tag and description, the buffered area's ranges, flushes and
// direct writes, and a buffered write whose commit fails.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "history/DataObject.hpp"
#include "history/HistoryStatus.hpp"
#include "history/MemoryAreas.hpp"
#include "history_fixture.hpp"
#include "zr/sim/datobj.h"
#include "zr/sim/fault.h"
#include "zr/sim/module.h"
#include "zr/sim/reset.h"

namespace {

using namespace historytest;
namespace HS = kest::KsAlarm::HistoryStatus;
constexpr auto ROM = DataObjectMemoryKind::USER_ROM;
constexpr auto RAM = DataObjectMemoryKind::USER_RAM;

// Makes a name count as taken by loading a data module under it. The ASSERT inside leaves only
// this helper; a calling test goes on after a failure.
void load(const char* name) {
  const zr_mo_section sec{"x", 1};
  ASSERT_EQ(zr_mo_install(name, ZR_MO_TYPE_DATA, ZR_MEM_DRAM, 1, 0, &sec, 1), 0u);
}

class DataObjects : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
};

TEST_F(DataObjects, NewObjectsTakeTheLowestFreeNames) {
  // Object and buffer take the first two free names in the order 0 to 9, then a to z. With 0 and 2
  // loaded they get 1 and 3. A loaded "Vigil$A" also blocks "a", so case does not count;
  // "Vigil$ab", "Vigil$" and "Vigi$0" block nothing.
  struct Case { std::vector<std::string> loaded; const char* object; const char* buffer; };
  const std::vector<Case> cases = {
      {{"Vigil$0", "Vigil$2"}, "Vigil$1", "Vigil$3"},
      {{"Vigil$0", "Vigil$1", "Vigil$2", "Vigil$3", "Vigil$4", "Vigil$5", "Vigil$6", "Vigil$7", "Vigil$8",
        "Vigil$9", "Vigil$A"},
       "Vigil$b", "Vigil$c"},
      {{"Vigil$ab", "Vigil$", "Vigi$0"}, "Vigil$0", "Vigil$1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    // Clears the modules and objects of the previous case, whose names would otherwise still be
    // taken.
    zr_platform_reset();
    for (const std::string& n : c.loaded) load(n.c_str());
    DataObjectIndex index;
    ASSERT_EQ(index.create("Vigil", "Line1", RAM, 4000, ROM, 1000), 0);
    EXPECT_STREQ(index.object().name(), c.object);
    EXPECT_STREQ(index.buffer().name(), c.buffer);
    // Payload sizes come back as requested, without the header that is stored in front.
    EXPECT_EQ(index.objectPayload(), 4000u);
    EXPECT_EQ(index.bufferPayload(), 1000u);
  }
}

TEST_F(DataObjects, HeaderSizesAndLimits) {
  // Four bytes of tag, the description and its terminating zero, rounded up to a multiple of four:
  // 5 gives 10 and so 12, 7 gives exactly 12, 8 gives 13 and so 16.
  for (auto c : {std::make_pair(5u, 12u), std::make_pair(7u, 12u), std::make_pair(8u, 16u)})
    EXPECT_EQ(DataObjectIndex::requiredHeaderSize(c.first), c.second) << c.first;
  DataObjectIndex index;
  // 252 characters would need 257 bytes before rounding; the 251 used below fill exactly 256, the
  // largest header accepted.
  EXPECT_EQ(index.create("Vigil", std::string(252, 'd'), RAM, 4000, ROM, 0), kest::Code::NULL_ARGUMENT);
  EXPECT_EQ(index.create("Vigil1234", "x", RAM, 4000, ROM, 0), HS::OBJECT_PREFIX_TOO_LONG);
  EXPECT_EQ(index.find("Vigil1234", "x"), HS::OBJECT_PREFIX_TOO_LONG);
  // The refused calls must leave no object behind.
  EXPECT_EQ(zr_datobj_count(), 0u);
  ASSERT_EQ(index.create("Vigil", std::string(251, 'd'), RAM, 100, ROM, 0), 0);
  EXPECT_EQ(index.headerSize(), 256u);
  // One object exists already, so 35 more use up the 36 names. A buffer size of 0 takes no name,
  // and the objects outlive the temporary index that created them.
  for (int i = 1; i < 36; ++i) ASSERT_EQ(DataObjectIndex().create("Vigil", "more", RAM, 10, ROM, 0), 0) << i;
  EXPECT_EQ(DataObjectIndex().create("Vigil", "full", RAM, 10, ROM, 0), HS::OBJECT_NO_FREE_NAME);
}

TEST_F(DataObjects, FoundByPrefixTagAndDescription) {
  DataObjectIndex made;
  ASSERT_EQ(made.create("Vigil", "Line1", RAM, 4000, ROM, 2000), 0);
  uint8_t header[12];
  ASSERT_EQ(made.object().read(header, sizeof header, 0), 0);
  // The tag in little-endian order, then "Line1" and its zero. The two padding bytes up to 12 are
  // left out of the comparison.
  EXPECT_EQ(hex(header, 10), "10 33 50 0F 4C 69 6E 65 31 00");
  // Another history, and an object with a foreign tag under the same description.
  ASSERT_EQ(DataObjectIndex().create("Vigil", "Line2", RAM, 100, ROM, 0), 0);
  DataObjectIndex foreign;
  ASSERT_EQ(foreign.create("Vigil", "Line1", RAM, 100, ROM, 0), 0);
  const uint32_t tag = DataObjectIndex::TAG + 2;
  // Replaces only the tag at offset 0. Prefix and description still match, so the tag alone must
  // keep this object from being found.
  ASSERT_EQ(foreign.object().write(&tag, 4, 0), 0);

  DataObjectIndex found;
  ASSERT_EQ(found.find("Vigil", "Line1"), 0);
  EXPECT_STREQ(found.object().name(), made.object().name());
  EXPECT_STREQ(found.buffer().name(), made.buffer().name());
  EXPECT_EQ(found.headerSize(), 12u);
  EXPECT_EQ(found.objectPayload(), 4000u);
  // The whole description must match: "Line" is merely the beginning of "Line1".
  EXPECT_EQ(DataObjectIndex().find("Vigil", "Line"), HS::OBJECT_NOT_FOUND);

  // A buffer object alone is not a history.
  ASSERT_EQ(made.object().remove(), 0);
  DataObjectIndex orphan;
  // The search fails without the object, yet the index still holds the buffer it came across, as
  // the two checks below show.
  EXPECT_EQ(orphan.find("Vigil", "Line1"), HS::OBJECT_NOT_FOUND);
  EXPECT_FALSE(orphan.hasObject());
  EXPECT_TRUE(orphan.hasBuffer());
}

class Buffered : public DataObjects {
 protected:
  void SetUp() override {
    DataObjects::SetUp();
    // The buffer's payload begins with eight bytes of info, the first offset and the count, so
    // 1032 leaves 1024 for data.
    ASSERT_EQ(index_.create("Vigil", "Line1", RAM, 4096, ROM, 1032), 0);  // capacity 1024
  }
  // Reads the object itself, past its header and around the buffered area, to tell what has been
  // flushed from what is only buffered.
  std::vector<uint8_t> objectBytes(uint32_t offset, uint32_t n) {
    std::vector<uint8_t> out(n);
    EXPECT_EQ(index_.object().read(out.data(), n, index_.headerSize() + offset), 0);
    return out;
  }
  DataObjectIndex index_;
};

TEST_F(Buffered, ConsecutiveWritesGatherUntilTheyNoLongerContinue) {
  BufferedObjectMemoryArea area(index_.object(), index_.buffer(), index_.headerSize());
  EXPECT_EQ(area.bufferCapacity(), 1024u);
  const std::vector<uint8_t> a(256, 0xA1), b(256, 0xB2), c(256, 0xC3), d(256, 0xD4);
  EXPECT_EQ(area.write(a.data(), 256, 256), 0);
  EXPECT_EQ(area.write(b.data(), 256, 512), 0);
  EXPECT_EQ(area.write(c.data(), 256, 768), 0);
  EXPECT_EQ(area.bufferedOffset(), 256u);
  EXPECT_EQ(area.bufferedCount(), 768u);
  EXPECT_EQ(objectBytes(512, 1)[0], 0);  // not yet in the object
  std::vector<uint8_t> back(256);
  // The range is still only in the buffer, so the read has to take it from there.
  EXPECT_EQ(area.read(back.data(), 256, 512), 0);
  EXPECT_EQ(back, b);

  // The buffered range ends at 256 + 768 = 1024, and this write starts at 256. The old bytes must
  // reach the object before the new ones are buffered, or a later flush could put old data over
  // new.
  EXPECT_EQ(area.write(d.data(), 256, 256), 0);  // does not continue: the 768 go first
  EXPECT_EQ(objectBytes(256, 1)[0], 0xA1);
  EXPECT_EQ(objectBytes(768, 1)[0], 0xC3);
  EXPECT_EQ(area.bufferedOffset(), 256u);
  EXPECT_EQ(area.bufferedCount(), 256u);
  EXPECT_EQ(area.read(back.data(), 256, 256), 0);
  EXPECT_EQ(back, d);

  // Longer than the buffer: emptied first, then written directly.
  const std::vector<uint8_t> big(2048, 0xEE);
  // The 256 pending bytes go to the object first, then 2048 bytes go to offsets 1024 to 3071, past
  // a buffer of 1024.
  EXPECT_EQ(area.write(big.data(), 2048, 1024), 0);
  EXPECT_EQ(area.bufferedCount(), 0u);
  EXPECT_EQ(objectBytes(256, 1)[0], 0xD4);
  EXPECT_EQ(objectBytes(3071, 1)[0], 0xEE);
}

TEST_F(Buffered, BufferedBytesStayOverARestart) {
  const std::vector<uint8_t> a(256, 0xA1);
  {
    BufferedObjectMemoryArea area(index_.object(), index_.buffer(), index_.headerSize());
    ASSERT_EQ(area.write(a.data(), 256, 512), 0);
  }
  // Destroying the area undoes its attachments but does not flush; the bytes are still in the
  // buffer object after the restart.
  EXPECT_EQ(zr_datobj_attach_balance(), 0);
  zr_sim_restart();
  DataObjectIndex found;
  ASSERT_EQ(found.find("Vigil", "Line1"), 0);
  BufferedObjectMemoryArea area(found.object(), found.buffer(), found.headerSize());
  EXPECT_EQ(area.bufferedCount(), 256u);
  std::vector<uint8_t> back(256);
  ASSERT_EQ(area.read(back.data(), 256, 512), 0);
  EXPECT_EQ(back, a);
}

TEST_F(Buffered, InfoThatCannotDescribeTheBufferReadsAsEmpty) {
  struct Info { uint32_t first, count; };
  // The first count exceeds the capacity of 1024; the second range ends at 4200, beyond the
  // object's 4096 bytes; the third end wraps around in 32 bits to 0x100, so a check of the sum
  // alone would accept it.
  for (const Info& bad : {Info{0, 1025}, Info{4000, 200}, Info{0xFFFFFF00u, 0x200}}) {
    SCOPED_TRACE(bad.count);
    ASSERT_EQ(index_.buffer().write(&bad, sizeof bad, index_.headerSize()), 0);
    BufferedObjectMemoryArea area(index_.object(), index_.buffer(), index_.headerSize());
    EXPECT_EQ(area.bufferedCount(), 0u);
    // Filled with 0xFF so that the zero checked below must come from the object.
    std::vector<uint8_t> back(256, 0xFF);
    EXPECT_EQ(area.read(back.data(), 256, 3840), 0);
    EXPECT_EQ(back[0], 0);
  }
}

TEST_F(Buffered, BytesAreCopiedBeforeTheInfoThatMakesThemValid) {
  const std::vector<uint8_t> fresh(256, 0x66), big(2048, 0x77);
  BufferedObjectMemoryArea area(index_.object(), index_.buffer(), index_.headerSize());
  // Gives the object known bytes at offset 512, so that the final read can tell them from the
  // uncommitted 0x66.
  ASSERT_EQ(area.write(big.data(), 2048, 0), 0);  // direct: longer than the buffer
  ASSERT_EQ(area.bufferedCount(), 0u);
  // The commit of the next buffered write fails, as a power loss right after the copy.
  zr_fault_arm("datobj.write", 1);
  EXPECT_EQ(area.write(fresh.data(), 256, 512), kest::statusWord(0xC0000000u + DATOBJ_ERR_IO));
  EXPECT_EQ(area.bufferedCount(), 0u);
  DataObjectAccess buffer(&index_.buffer());
  ASSERT_EQ(buffer.status(), 0);
  // The data starts behind the header and the eight bytes of info.
  EXPECT_EQ(buffer.memory()[index_.headerSize() + 8], 0x66);  // the bytes were there first
  // A second area over the same objects learns its state from the stored info alone, as after a
  // restart.
  BufferedObjectMemoryArea restarted(index_.object(), index_.buffer(), index_.headerSize());
  EXPECT_EQ(restarted.bufferedCount(), 0u);
  std::vector<uint8_t> back(256);
  ASSERT_EQ(restarted.read(back.data(), 256, 512), 0);
  EXPECT_EQ(back[0], 0x77);  // the object's own bytes, not the uncommitted ones
}

}  // namespace
