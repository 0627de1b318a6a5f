// Axis validation, the try-locks with their tickets and the admissibility checks of one
// axis and of a master and slave pair, on axes wired to their records by hand.
#include <gtest/gtest.h>
#include <ostream>
#include "mc_case_name.hpp"
#include "mc_axis_rig.hpp"
#include "mc_locks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::AxisRig;

// Each step breaks one condition, expects the refusal and puts the condition back, so every
// refusal has a single cause. The second argument is the axis validated last time; passing null
// forces the full check.
TEST(McLocksValidation, AxisValidNamesWhyAnAxisIsRefused) {
  AxisRig rig(2);
  ORV10AXIS_typ* x = rig.ax(0);
  uint16_t e = 7;
  EXPECT_EQ(axisValid(x, nullptr, &e), 1);
  EXPECT_EQ(e, 0u);
  EXPECT_EQ(axisValid(nullptr, nullptr, &e), 0);
  EXPECT_EQ(e, mcERR_AXIS_INVALID);
  rig.axes[0].ele.blocked = 1;
  EXPECT_EQ(axisValid(x, nullptr, &e), 0);
  EXPECT_EQ(e, mcERR_AXIS_INVALID);
  EXPECT_EQ(axisValid(x, x, &e), 1) << "the axis validated last time is not checked again";
  rig.axes[0].ele.blocked = 0;
  rig.mcmod(0)->channelBlocked = 1;
  EXPECT_EQ(axisValid(x, nullptr, &e), 0);
  EXPECT_EQ(e, mcERR_AXIS_INVALID);
  rig.mcmod(0)->channelBlocked = 0;
  rig.axes[0].ele.data = rig.ax(1);  // the element points elsewhere
  EXPECT_EQ(axisValid(x, nullptr, &e), 0);
  EXPECT_EQ(e, mcERR_AXIS_INVALID);
  rig.axes[0].ele.data = x;
  rig.axes[0].ele.mark = 0;
  EXPECT_EQ(axisValid(x, nullptr, &e), 0);
  rig.axes[0].ele.mark = NC_ELE_MARK;
  rig.axes[0].ele.mc_obj = nullptr;
  EXPECT_EQ(axisValid(x, nullptr, &e), 0);
  EXPECT_EQ(e, mcERR_AXIS_INVALID);
  rig.axes[0].ele.mc_obj = rig.obj(0);
  initError = 1;
  EXPECT_EQ(axisValid(x, nullptr, &e), 0);
  EXPECT_EQ(e, mcERR_NOT_INITIALISED);
  initError = 0;
  x->element = nullptr;
  EXPECT_EQ(axisValid(x, nullptr, &e), 0);
  EXPECT_EQ(e, mcERR_AXIS_INTERNALS);
  x->element = &rig.axes[0].ele;
  p_nc_list = nullptr;
  EXPECT_EQ(axisValid(x, nullptr, &e), 0);
  EXPECT_EQ(e, mcERR_NOT_INITIALISED);
  EXPECT_EQ(axisValid(x, x, &e), 0) << "not even the last validated axis while the library is not bound";
  EXPECT_EQ(e, mcERR_NOT_INITIALISED);
  p_nc_list = &rig.nc;
  initError = 1;
  EXPECT_EQ(axisValid(x, x, &e), 0) << "nor with an initialisation error";
  EXPECT_EQ(e, mcERR_NOT_INITIALISED);
  initError = 0;
  // Passing x as the last axis skips the blocked mark, as seen above, but not the state of the
  // library or the link from the element to its record.
  rig.axes[0].ele.mc_obj = nullptr;
  EXPECT_EQ(axisValid(x, x, &e), 0) << "nor once its record is unlinked";
  rig.axes[0].ele.mc_obj = rig.obj(0);
  EXPECT_EQ(axisValid(x, x, &e), 1);
}

TEST(McLocksValidation, AxesLinkable) {
  AxisRig rig(4);
  ORV10AXIS_typ *a = rig.ax(0), *b = rig.ax(2);
  a->if_kind = b->if_kind = 0;
  a->if_index = 1;
  b->if_index = 2;
  EXPECT_EQ(axesLinkable(a, b), 0) << "CAN axes on two interfaces";
  b->if_index = 1;
  EXPECT_EQ(axesLinkable(a, b), 1);
  a->if_kind = 1;
  b->if_index = 3;
  EXPECT_EQ(axesLinkable(a, b), 1) << "a POWERLINK first axis";
  // The indexes 1 and 3 are unchanged, yet swapping the two kinds turns the answer from 1 to 0, so
  // the order of the arguments matters.
  a->if_kind = 0;
  b->if_kind = 1;
  EXPECT_EQ(axesLinkable(a, b), 0);
  EXPECT_EQ(axesLinkable(a, nullptr), 0);
}

// A try returns at once, 1 for taken and 0 for refused, so a refused caller has to try again
// later. unlockMcObj answers 1 even for a free lock, and the byte must then stay at 0: counting
// down from 0 would wrap it to 255 and leave the lock held. unlockTrcObj answers 0 in that case.
TEST(McLocks, TryLockHoldsUntilReleasedAndNeverGoesBelowFree) {
  AxisRig rig(1);
  ORV10AXIS_typ* x = rig.ax(0);
  EXPECT_EQ(lockMcObj(x), 1);
  EXPECT_EQ(lockMcObj(x), 0);
  EXPECT_EQ(rig.obj(0)->objLock, 1u) << "a refused try leaves the byte";
  EXPECT_EQ(unlockMcObj(x), 1);
  EXPECT_EQ(rig.obj(0)->objLock, 0u);
  EXPECT_EQ(unlockMcObj(x), 1);
  EXPECT_EQ(rig.obj(0)->objLock, 0u) << "a second release leaves the lock free";
  EXPECT_EQ(lockMcObj(x), 1);
  EXPECT_EQ(lockMcModVlx(x), 1);
  EXPECT_EQ(lockMcModVlx(x), 0);
  EXPECT_EQ(unlockMcModVlx(x), 1);
  uint8_t b = 0;
  EXPECT_EQ(unlockTrcObj(&b), 0);
  EXPECT_EQ(lockTrcObj(&b), 1);
  EXPECT_EQ(lockTrcObj(&b), 0);
  EXPECT_EQ(unlockTrcObj(&b), 1);
  EXPECT_EQ(b, 0u);
}

TEST(McLocks, StaleTicketReleasesNothing) {
  AxisRig rig(1);
  ORV10AXIS_typ* x = rig.ax(0);
  // Each taking adds one to the 8-bit ticket: 255 becomes 0 for the first holder and 1 for the
  // second. The refused try between them uses up no ticket.
  rig.obj(0)->parListLock.ticket = 255;
  uint8_t t1 = 0, t2 = 0;
  ASSERT_EQ(lockMcObjParArray(x, &t1), 1);
  EXPECT_EQ(t1, 0u) << "the ticket wraps";
  EXPECT_EQ(lockMcObjParArray(x, &t2), 0);
  ASSERT_EQ(unlockMcObjParArray(x, t1), 1);
  ASSERT_EQ(lockMcObjParArray(x, &t2), 1);
  EXPECT_EQ(t2, 1u);
  EXPECT_EQ(unlockMcObjParArray(x, t1), 0) << "a stale ticket";
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 1u) << "the lock stays held";
  EXPECT_EQ(unlockMcObjParArray(x, t2), 1);
  // The ticket still matches here, so the 0 comes from the lock byte: a release needs both a held
  // lock and the right ticket.
  EXPECT_EQ(unlockMcObjParArray(x, t2), 0) << "a free lock";
  uint8_t t = 0;
  ASSERT_EQ(lockMcObjMsgRecord(&t), 1);
  EXPECT_EQ(lockMcObjMsgRecord(&t), 0);
  EXPECT_EQ(unlockMcObjMsgRecord(static_cast<uint8_t>(t + 1)), 0);
  EXPECT_EQ(unlockMcObjMsgRecord(t), 1);
}

// A try during the manager's busy phase has to fail without setting the lock byte, or the lock
// would stay held by a caller that was told it had not got it.
TEST(McLocks, StopConfigurationIsRefusedWhileTheManagerUsesIt) {
  AxisRig rig(1);
  ORV10AXIS_typ* x = rig.ax(0);
  uint8_t* st = reinterpret_cast<uint8_t*>(&rig.axes[0].state);
  st[NC_AXST_STOP_BUSY] = 1;
  EXPECT_EQ(LockStopConfig(x), 0);
  EXPECT_EQ(st[NC_AXST_STOP_LOCK], 0u);
  st[NC_AXST_STOP_BUSY] = 0;
  EXPECT_EQ(LockStopConfig(x), 1);
  EXPECT_EQ(LockStopConfig(x), 0);
  UnlockStopConfig(x);
  EXPECT_EQ(st[NC_AXST_STOP_LOCK], 0u);
}

// CheckFunctSingle: flags, the axis's state, result and ErrorID.
struct SingleCase {
  const char* name;
  uint32_t flags;
  int axis;  // 0 real, 1 virtual
  uint16_t plc_state;
  uint8_t controller, homed, sw_ignore;
  uint16_t drive_cmd;
  // An error number in the initialisation state ends the wait: with 29491 the check returns 1 and
  // hands that number on as ErrorID, while 5 keeps the caller waiting with 0.
  uint16_t init_state;
  uint8_t init_done;
  // 0 means not decided yet, ask again in a later cycle. 1 means the checks are finished, and
  // ErrorID tells a pass (0) from a refusal.
  int result;
  uint16_t error;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SingleCase; without it a failure would print the raw bytes of the row.
void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.name; }

// Rows are positional, so a field inserted in SingleCase shifts the values here. Neighbouring rows
// differ in few inputs: a real axis in StandStill (0x200) gives 29238, the same axis Disabled
// (0x100) gives 0. In the row with two flags, controller and homing are both 0; getting 29206 and
// not 29205 shows that the controller is tested first.
const SingleCase kSingle[] = {
    {"initialisation running", CHECK_INIT_DONE, 0, 0, 1, 1, 0, 0, 5, 0, 0, 0},
    {"initialisation failed", CHECK_INIT_DONE, 0, 0, 1, 1, 0, 0, 29491, 0, 1, 29491},
    {"initialisation done", CHECK_INIT_DONE, 0, 0, 1, 1, 0, 0, 19, 1, 1, 0},
    {"controller off", CHECK_CONTROLLER_ON, 0, 0x200, 0, 1, 0, 0, 0, 1, 1, 29206},
    {"virtual axis without controller", CHECK_CONTROLLER_ON, 1, 0x200, 0, 0, 0, 0, 0, 1, 1, 0},
    {"not homed", CHECK_HOMED, 0, 0x200, 1, 0, 0, 0, 0, 1, 1, 29205},
    {"end positions ignored", CHECK_HOMED, 0, 0x200, 1, 0, 1, 0, 0, 1, 1, 0},
    {"real axis in StandStill", CHECK_AXIS_DISABLED, 0, 0x200, 0, 1, 0, 0, 0, 1, 1, 29238},
    {"real axis Disabled", CHECK_AXIS_DISABLED, 0, 0x100, 0, 1, 0, 0, 0, 1, 1, 0},
    {"virtual axis in StandStill", CHECK_AXIS_DISABLED, 1, 0x200, 0, 1, 0, 0, 0, 1, 1, 0},
    {"virtual axis", CHECK_REAL_AXIS, 1, 0x200, 0, 1, 0, 0, 0, 1, 1, 29235},
    {"controller on", CHECK_CONTROLLER_OFF, 0, 0x200, 1, 1, 0, 0, 0, 1, 1, 29238},
    {"drive command", CHECK_NO_DRIVE_COMMAND, 0, 0x200, 1, 1, 0, 130, 0, 1, 1, 29238},
    {"homing", CHECK_NOT_HOMING, 0, 0x200, 1, 1, 0, 106, 0, 1, 1, 29238},
    {"first failure ends the checks", CHECK_CONTROLLER_ON | CHECK_HOMED, 0, 0x200, 0, 0, 0, 0, 0, 1, 1, 29206},
    {"send channel inactive", CHECK_CHANNEL_VALID, 0, 0x200, 1, 1, 0, 0, 0, 1, 1, 29315},
};

class McLocksSingle : public ::testing::TestWithParam<SingleCase> {};

TEST_P(McLocksSingle, Check) {
  const SingleCase& c = GetParam();
  AxisRig rig(2);
  auto& a = rig.axes[static_cast<size_t>(c.axis)];
  MC_OBJ* o = a.obj();
  o->plcState = c.plc_state;
  o->swLimitIgnore = c.sw_ignore;
  o->initState = c.init_state;
  o->initDoneFlag = c.init_done;
  a.put8(NC_AX_CONTROLLER_ON, c.controller);
  a.put8(NC_AX_HOMING_OK, c.homed);
  a.put16(NC_AX_DRIVE_CMD, c.drive_cmd);
  CheckFunctSingleData d{};
  d.Axis = d.LastAxis = a.ax();
  d.Flags = c.flags;
  // No row expects 99, so ErrorID has to be written by the call even where the result is 0.
  d.ErrorID = 99;
  EXPECT_EQ(CheckFunctSingle(&d), c.result);
  EXPECT_EQ(d.ErrorID, c.error);
}

INSTANTIATE_TEST_SUITE_P(Table, McLocksSingle, ::testing::ValuesIn(kSingle), mctest::CaseName());

TEST(McLocksSingleInputs, ChangedAxisOrInputIsRefused) {
  AxisRig rig(2);
  CheckFunctSingleData d{};
  d.Axis = rig.ax(0);
  d.LastAxis = rig.ax(1);
  d.Flags = CHECK_AXIS_UNCHANGED;
  EXPECT_EQ(CheckFunctSingle(&d), 1);
  EXPECT_EQ(d.ErrorID, mcERR_AXIS_CHANGED);
  d.LastAxis = d.Axis;
  d.Flags = CHECK_INPUT2_UNCHANGED;
  // The flag compares the pair in Input[1]: 3 against 4 is a change. Later 3 against 3 passes,
  // although Input[0] still holds 9 against 0.
  d.Input[1][0] = 3;
  d.Input[1][1] = 4;
  d.Input[0][0] = 9;  // not asked for
  EXPECT_EQ(CheckFunctSingle(&d), 1);
  EXPECT_EQ(d.ErrorID, mcERR_INPUT_CHANGED);
  d.Input[1][1] = 3;
  EXPECT_EQ(CheckFunctSingle(&d), 1);
  EXPECT_EQ(d.ErrorID, 0u);
  rig.mcmod(0)->sendChannels[2].active = 1;
  d.Flags = CHECK_CHANNEL_VALID;
  d.Channel = 2;
  EXPECT_EQ(CheckFunctSingle(&d), 1);
  EXPECT_EQ(d.ErrorID, 0u);
}

TEST(McLocksMulti, MasterAndSlaveChecks) {
  AxisRig rig(4);
  ORV10AXIS_typ *slave = rig.ax(0), *master = rig.ax(2);
  CheckFunctMultiData d{};
  d.Slave = d.LastSlave = slave;
  d.Master = master;
  d.Flags = CHECK_MASTER_UNCHANGED;
  EXPECT_EQ(CheckFunctMulti(&d), 1);
  EXPECT_EQ(d.ErrorID, mcERR_AXIS_CHANGED) << "no last master: the master must be the slave";
  d.LastMaster = master;
  // The same flag also covers the parameter ID: 5 against the initial 0 is a change, although the
  // master itself now matches.
  d.MasterParID = 5;
  EXPECT_EQ(CheckFunctMulti(&d), 1);
  EXPECT_EQ(d.ErrorID, mcERR_MASTER_PARID_CHANGED);
  d.LastMasterParID = 5;
  EXPECT_EQ(CheckFunctMulti(&d), 1);
  EXPECT_EQ(d.ErrorID, 0u);
  // The slave's controller is off all along, but that is reported only once the master's
  // initialisation is done, so the wait comes before the controller check.
  d.Flags = CHECK_MASTER_INIT_DONE | CHECK_SLAVE_CONTROLLER_ON;
  EXPECT_EQ(CheckFunctMulti(&d), 0) << "the master's initialisation runs";
  rig.obj(2)->initDoneFlag = 1;
  EXPECT_EQ(CheckFunctMulti(&d), 1);
  EXPECT_EQ(d.ErrorID, mcERR_CONTROLLER_OFF);
  d.Flags = CHECK_CHANNEL_VALID;
  master->node = 2;
  d.Channel = 1;
  EXPECT_EQ(CheckFunctMulti(&d), 1);
  EXPECT_EQ(d.ErrorID, mcERR_CHANNEL_INVALID);
  rig.mcmod(1)->sendChannels[1].active = 1;
  EXPECT_EQ(CheckFunctMulti(&d), 1);
  EXPECT_EQ(d.ErrorID, 0u);
  // The channel is switched off again before the nodes are made equal, so the pass can only come
  // from the shared node: within one drive no send channel is needed.
  rig.mcmod(1)->sendChannels[1].active = 0;
  master->node = slave->node;
  EXPECT_EQ(CheckFunctMulti(&d), 1);
  EXPECT_EQ(d.ErrorID, 0u) << "master and slave on one drive";
}

}  // namespace
