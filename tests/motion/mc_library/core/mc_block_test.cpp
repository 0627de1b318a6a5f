// The common block cycle on a minimal Execute-type block built from its pieces: the
// guard of an idle call, the error state of a block called while the library is not
// bound, and the way out of it.
#include <gtest/gtest.h>
#include "mc_axis_rig.hpp"
#include "mc_block.h"
#include "orv10/mc/mc_errors.h"

namespace {

// The instance of the test block, laid out as the library's blocks are.
struct TestBlock {
  ORV10AXIS_typ* Axis;
  uint16_t ErrorID;
  ORV10AXIS_typ* lastAxis;
  uint16_t internalError;
  uint8_t state;
  uint8_t Execute;
  uint8_t Done, Busy, CommandAborted, Error;
  uint8_t latch;
};

// Validates its axis on the rising edge and is done at once.
void runTestBlock(TestBlock* t) {
  const uint8_t* outs[] = {&t->Done, &t->Busy, &t->CommandAborted, &t->Error};
  if (McBlockGuard(t->Execute, outs, 4, t->latch)) return;
  t->Busy = 0;
  MC_BLOCK_COMMON b{t->Axis, &t->lastAxis, &t->internalError, &t->state, &t->latch, &t->Busy,
                    &t->Error, &t->ErrorID, 99, 0};
  for (;;) {
    const uint8_t before = t->state;
    switch (t->state) {
      case MC_STATE_IDLE:
        t->Done = 0;
        if (t->Execute && McBlockStart(&b)) t->state = 1;
        break;
      case 1:
        t->Done = t->Execute;
        if (!t->Execute) t->state = MC_STATE_IDLE;
        break;
      case MC_STATE_ERROR:
        McBlockErrorState(&b, t->Execute);
        break;
      default:
        break;
    }
    if (t->state == before || t->state == MC_STATE_ERROR) break;
  }
  McBlockEnd(&b);
}

TEST(McBlockCycle, IdleCallTouchesNothingEvenWithAnInvalidAxis) {
  TestBlock t{};
  std::memset(&t, 0, sizeof t);
  t.Axis = reinterpret_cast<ORV10AXIS_typ*>(8);  // not an axis
  t.ErrorID = 1234;
  t.internalError = 77;
  t.state = 3;
  TestBlock before = t;
  runTestBlock(&t);
  EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);
}

TEST(McBlockCycle, UnboundLibraryEndsInTheErrorStateUntilExecuteFalls) {
  TestBlock t{};
  std::vector<uint8_t> ax(NC_AXIS_SIZE);
  t.Axis = reinterpret_cast<ORV10AXIS_typ*>(ax.data());
  t.Execute = 1;
  runTestBlock(&t);
  EXPECT_EQ(t.state, MC_STATE_ERROR);
  EXPECT_EQ(t.ErrorID, mcERR_NOT_INITIALISED);
  EXPECT_EQ(t.Error, 1u);
  EXPECT_EQ(t.Busy, 0u);
  runTestBlock(&t);
  EXPECT_EQ(t.state, MC_STATE_ERROR) << "stays while Execute is TRUE";
  EXPECT_EQ(t.Error, 1u);
  t.Execute = 0;
  runTestBlock(&t);
  EXPECT_EQ(t.state, MC_STATE_IDLE);
  EXPECT_EQ(t.ErrorID, 0u);
  EXPECT_EQ(t.Error, 0u);
  EXPECT_EQ(t.latch, 0u);
}

TEST(McBlockCycle, ValidAxisRunsOnTheRisingEdge) {
  mctest::AxisRig rig(1);
  TestBlock t{};
  t.Axis = rig.ax(0);
  t.Execute = 1;
  runTestBlock(&t);
  EXPECT_EQ(t.Done, 1u);
  EXPECT_EQ(t.lastAxis, rig.ax(0));
  EXPECT_EQ(t.Error, 0u);
  t.Execute = 0;
  runTestBlock(&t);
  EXPECT_EQ(t.Done, 0u);
  EXPECT_EQ(t.state, MC_STATE_IDLE);
}

}  // namespace
