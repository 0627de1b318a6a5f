// Attached values: where entries find room (the caller's buffer, the newest heap block,
// a new block of at least 500 bytes), what comes back by key, the exact-size copy, and
// that an entry which finds no room is dropped without changing the container.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "session/AttachedValue.hpp"
#include "session/KeyValueContainer.hpp"
#include "vigil_fixture.hpp"
#include "zr/sim/heap.h"

using namespace vigiltest;
using kest::KsAlarm::KeyValueContainer;
using kest::KsAlarm::KeyValueContainerBuffer;
using kest::KsAlarm::KeyValueContainerCompact;
using kest::KsAlarm::Variant;

namespace {

struct Listed {
  std::vector<std::string> rows;
  template <class V>
  void visit(llvm::StringRef key, llvm::StringRef unit, V value) {
    rows.push_back(key.str() + "|" + unit.str() + "|" + std::to_string(value));
  }
  void visit(llvm::StringRef key, llvm::StringRef unit, llvm::StringRef value) {
    rows.push_back(key.str() + "|" + unit.str() + "|" + value.str());
  }
};
std::vector<std::string> list(const KeyValueContainer& c) {
  Listed l;
  c.iterate(l);
  return l.rows;
}

class AttachedValuesTest : public SessionFixture {};

TEST_F(AttachedValuesTest, EntriesFillTheBufferThenOneBlockOfFiveHundredBytes) {
  Ref<KeyValueContainer> c(new KeyValueContainerBuffer());
  const std::string key(100, 'k');  // 32-byte head + 100 = 132 bytes each
  const zr_heap_stats before = zr_heap_get_stats();
  for (int i = 0; i < 3; ++i) c->attachInt32(key.c_str(), i);
  EXPECT_EQ(c->blockCount(), 0u);
  EXPECT_EQ(c->bufferLeft(), 500u - 3 * 132);
  c->attachInt32(key.c_str(), 3);
  c->attachInt32(key.c_str(), 4);
  EXPECT_EQ(c->blockCount(), 1u);
  EXPECT_EQ(zr_heap_get_stats().allocs - before.allocs, 1u);
  EXPECT_EQ(c->count(), 5u);
  EXPECT_EQ(c->bufferSize(), 5u * 132);
}

TEST_F(AttachedValuesTest, AnEntryOverFiveHundredBytesGetsABlockOfExactlyItsSize) {
  Ref<KeyValueContainer> c(new KeyValueContainer(nullptr, nullptr, 0, 0));
  const std::string key(601, 'k');  // 633 bytes, rounded to 636
  c->attachBoolean(key.c_str(), true);
  EXPECT_EQ(c->blockCount(), 1u);
  c->attachBoolean("x", false);  // no byte left in that block
  EXPECT_EQ(c->blockCount(), 2u);
  EXPECT_EQ(KeyValueContainer::alignedSize(601, 0, 0), 636u);
}

TEST_F(AttachedValuesTest, ValuesComeBackByKeyWithTypeAndUnit) {
  Ref<KeyValueContainer> c(new KeyValueContainerBuffer());
  c->attachString("Text", "abc");
  c->attachUnitValue("Temp", 71.5, "degC");
  c->attachUnitValue("Count", 7ul, "pcs");
  c->attachUnitValue("Delta", -3l, "K");
  c->attachUInt32("Temp", 9u);  // a second entry of a key: the first wins
  Variant v;
  llvm::StringRef unit = "unset";
  ASSERT_TRUE(c->tryGet("Text", v, unit));
  EXPECT_EQ(v.getType(), 4u);
  EXPECT_EQ(v.getString(), "abc");
  EXPECT_TRUE(unit.empty());
  ASSERT_TRUE(c->tryGet("Temp", v, unit));
  EXPECT_EQ(v.getType(), 2u);
  EXPECT_EQ(v.getFloat64(), 71.5);
  EXPECT_EQ(unit, "degC");
  ASSERT_TRUE(c->tryGet("Delta", v, unit));
  EXPECT_EQ(v.getType(), 0u);
  EXPECT_EQ(v.getInt32(), -3);
  EXPECT_FALSE(c->tryGet("Tem", v, unit));
  EXPECT_EQ(list(*c), (std::vector<std::string>{"Text||abc", "Temp|degC|71.500000", "Count|pcs|7", "Delta|K|-3",
                                                "Temp||9"}));
}

TEST_F(AttachedValuesTest, CompactCopyHoldsTheSameEntriesInOneExactBlock) {
  Ref<KeyValueContainer> c(new KeyValueContainerBuffer());
  const std::string key(200, 'k');
  for (int i = 0; i < 5; ++i) c->attachString(key.c_str(), std::to_string(i).c_str());  // buffer + two blocks
  c->linkLogEvent(kest::Log::event(0x40901111, "test"));
  ASSERT_EQ(c->blockCount(), 2u);
  Ref<KeyValueContainer> copy(new KeyValueContainerCompact(*c));
  EXPECT_EQ(list(*copy), list(*c));
  EXPECT_EQ(copy->blockCount(), 1u);
  EXPECT_EQ(copy->bufferSize(), c->bufferSize());
  EXPECT_TRUE(copy->logEvent().empty());
  copy->attachBoolean("more", true);  // the block was exact: a new one is needed
  EXPECT_EQ(copy->blockCount(), 2u);
}

// alloc_ has an answer when the heap refuses a block or a size wraps: the entry is
// dropped and count, chain and blocks stay as they were.
TEST_F(AttachedValuesTest, AnEntryWithoutRoomIsDroppedAndTheContainerStaysAsItWas) {
  Ref<KeyValueContainer> c(new KeyValueContainerBuffer());
  const std::string key(300, 'k');
  c->attachInt32(key.c_str(), 1);  // in the buffer
  c->attachInt32(key.c_str(), 2);  // a first block
  ASSERT_EQ(c->blockCount(), 1u);
  zr_fault_arm("heap.alloc", -1);
  c->attachInt32(key.c_str(), 3);
  zr_fault_clear("heap.alloc");
  EXPECT_EQ(c->count(), 2u);
  EXPECT_EQ(c->blockCount(), 1u);
  EXPECT_EQ(c->alloc_(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(KeyValueContainer::alignedSize(0xFFFFFFF0u, 0x20, 0), 0u);
  EXPECT_EQ(c->count(), 2u);
  c->attachInt32("after", 4);  // still usable
  EXPECT_EQ(c->count(), 3u);
  EXPECT_EQ(list(*c).back(), "after||4");
}

TEST_F(AttachedValuesTest, SetActivatesTheBoundSessionWithTheValues) {
  auto p = properties(1);
  Ref<AlarmSession> s = AlarmSession::create("Overheat", *p, nullptr, Registry());
  Ref<KeyValueContainer> c(new KeyValueContainerBuffer(s.get()));
  c->attachInt32("Level", 3);
  EXPECT_TRUE(c->set());
  EXPECT_EQ(c->referenceCount(), 2);  // ours and the change's
  pumped();
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0].values[0], c);
  recorder.events.clear();  // the recorder's reference; the change's went with delivery
  EXPECT_EQ(c->referenceCount(), 1);
  Ref<KeyValueContainer> unbound(new KeyValueContainerBuffer());
  EXPECT_FALSE(unbound->set());
}

// A session of an alarm with snippets collects the alarm's attached values itself.
TEST_F(AttachedValuesTest, SnippetsOfTheAlarmAreCollectedWhenNoValuesAreGiven) {
  struct Level final : kest::KsAlarm::AttachedValue {
    void attach(KeyValueContainer& values) const override { values.attachUnitValue("Level", 12l, "mm"); }
  };
  auto p = properties(1, kest::KsAlarm::Behavior::SNIPPETS);
  p->attachedValues = Ref<kest::KsAlarm::AttachedValue>(new Level());
  Ref<AlarmSession> s = AlarmSession::create("Overheat", *p, nullptr, Registry());
  s->activate();
  zr_com_set_deliver_at_post(TRUE);
  s->activate();  // a data update collects them again
  ASSERT_EQ(recorder.events.size(), 1u);
  ASSERT_TRUE(recorder.events[0].values[0]);
  EXPECT_EQ(list(*recorder.events[0].values[0]), (std::vector<std::string>{"Level|mm|12"}));
}

}  // namespace
