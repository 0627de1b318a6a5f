// Drive function-block resources of one channel: slots handed out from slot 7 down,
// found again by owner, resource id and axis, the channel's owner keys up to 254.
#include <gtest/gtest.h>
#include "mc_axis_rig.hpp"
#include "mc_vlx.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::AxisRig;

TEST(McVlx, SlotsFromTheTopAndFoundAgainByTheirOwner) {
  AxisRig rig(2);
  ORV10AXIS_typ* x = rig.ax(0);
  uint8_t first = 0, second = 0;
  uint16_t slot = 99;
  // The slot reported is the lowest of the block taken: 2 slots from an empty stack are 7 and 6,
  // reported as 6; the next 3 are 5, 4 and 3, reported as 3.
  ASSERT_EQ(VlxAlloc(&first, x, 26, 3, 2, &slot), 0u);
  EXPECT_EQ(slot, 6u) << "slots 7 and 6";
  EXPECT_EQ(first, 1u);
  ASSERT_EQ(VlxAlloc(&second, x, 26, 3, 3, &slot), 0u);
  EXPECT_EQ(slot, 3u);
  EXPECT_EQ(second, 2u);
  // Types count from 1 and the stacks from index 0, so type 3 uses vlxStacks[2].
  const MC_VLX_STACK& s = rig.mcmod(0)->vlxStacks[2];
  EXPECT_EQ(s.used, 5u);
  EXPECT_EQ(s.ownerKey[7], 1u);
  EXPECT_EQ(s.ownerKey[3], 2u);
  EXPECT_EQ(s.axis[5], x);
  EXPECT_EQ(s.created[7], 0u) << "the blocks mark what they created";

  EXPECT_EQ(VlxFind(&first, x, 26, 3, 2, &slot), 0u);
  EXPECT_EQ(slot, 6u);
  // A find must name the number of slots the owner holds: first holds 2, so asking for 1 gives the
  // count error rather than not found.
  EXPECT_EQ(VlxFind(&first, x, 26, 3, 1, &slot), mcERR_VLX_COUNT);
  EXPECT_EQ(VlxFind(&second, x, 26, 3, 3, &slot), 0u);
  EXPECT_EQ(slot, 3u);
  EXPECT_EQ(VlxFind(&first, x, 27, 3, 2, &slot), MC_VLX_NOT_FOUND) << "another resource id";
  EXPECT_EQ(VlxFind(&first, rig.ax(1), 26, 3, 2, &slot), MC_VLX_NOT_FOUND) << "another axis";
  EXPECT_EQ(VlxFind(nullptr, x, 26, 3, 2, &slot), mcERR_VLX_COUNT) << "without a key every owner matches";
  EXPECT_EQ(VlxFind(&first, x, 26, 4, 2, &slot), MC_VLX_NOT_FOUND) << "an empty stack";

  uint8_t third = 0;
  // With 5 of 8 slots used only 3 are free, too few for 7; the request for 3 below takes exactly
  // these, 2 down to 0.
  EXPECT_EQ(VlxAlloc(&third, x, 26, 3, 7, &slot), mcERR_VLX_NOT_AVAILABLE);
  EXPECT_EQ(third, 0u) << "no key for a refused request";
  EXPECT_EQ(VlxFindAlloc(&first, x, 26, 3, 2, &slot), 0u);
  EXPECT_EQ(slot, 6u) << "found, not taken again";
  EXPECT_EQ(VlxFindAlloc(&third, x, 30, 3, 3, &slot), 0u);
  EXPECT_EQ(slot, 0u);
  EXPECT_EQ(s.used, 8u);
}

TEST(McVlx, RefusedTypesAndCounts) {
  AxisRig rig(1);
  uint16_t slot = 5;
  uint8_t key = 0;
  // Both values lie just outside the accepted types 1 to 20. The slot starts at 5, so the 0 shows
  // that a refusal writes it.
  for (uint16_t type : {0, 21}) {
    EXPECT_EQ(VlxAlloc(&key, rig.ax(0), 1, type, 1, &slot), mcERR_VLX_TYPE) << type;
    EXPECT_EQ(VlxFind(&key, rig.ax(0), 1, type, 1, &slot), mcERR_VLX_TYPE) << type;
    EXPECT_EQ(slot, 0u);
  }
  EXPECT_EQ(VlxAlloc(&key, rig.ax(0), 1, 1, 9, &slot), mcERR_VLX_COUNT);
  MC_VLX_STACK* s = nullptr;
  EXPECT_EQ(SelectVlxResource(rig.ax(0), 20, &s), 0u);
  EXPECT_EQ(s, &rig.mcmod(0)->vlxStacks[19]);
}

TEST(McVlx, TheChannelGivesOut254Keys) {
  AxisRig rig(1);
  uint16_t slot = 0;
  for (int i = 1; i <= 254; ++i) {
    uint8_t key = 0;
    // Asking for 0 slots draws a key without using up the stack, which would otherwise be full
    // after 8 rounds.
    ASSERT_EQ(VlxAlloc(&key, rig.ax(0), 1, 1, 0, &slot), 0u) << i;
    ASSERT_EQ(key, i);
  }
  uint8_t key = 0;
  EXPECT_EQ(VlxAlloc(&key, rig.ax(0), 1, 1, 0, &slot), mcERR_VLX_NOT_AVAILABLE);
  EXPECT_EQ(rig.mcmod(0)->ownerKeyCounter, 254u);
  // A non-zero key needs no new one, so the exhausted counter does not block this request.
  uint8_t own = 7;
  EXPECT_EQ(VlxAlloc(&own, rig.ax(0), 1, 1, 1, &slot), 0u) << "an owner with a key goes on";
  EXPECT_EQ(VlxAlloc(nullptr, rig.ax(0), 1, 1, 1, &slot), 0u) << "and one without";
}

}  // namespace
