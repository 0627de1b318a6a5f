// The drive status, hardware and simulation blocks on a drive channel wired by hand
// (mc_channel_rig.hpp), called once per task cycle as an application calls them; the
// NC manager's part (status bytes, service answers, command flags, list outcomes) is
// played by the test between the calls.
#include <gtest/gtest.h>
#include <cstring>
#include "../core/mc_channel_rig.hpp"
#include "mc_drive_fields.h"
#include "orv10/mc/mc_drive.h"
#include "orv10/mc/mc_errors.h"

namespace {

using mctest::ChannelRig;

// Checks five drive blocks by setting the bytes they watch and then calling them again: a call
// either mirrors axis data at once or sends an action and waits over later calls for its answer.
// The rig records each action with subject, action code and block number, and count() picks out
// the ones a test cares about. axstate() and modbytes() give byte access to the axis state and the
// module record, where the command flags and the hardware information lie. The aliases below give
// each block its own suite name on this one fixture. Tests with a table build a new rig per row,
// so neither flags nor recorded calls carry over.
class DriveRig : public ::testing::Test {
 protected:
  size_t count(unsigned short subject, unsigned short action) {
    size_t n = 0;
    for (const auto& c : rig.calls) n += c.subject == subject && c.action == action;
    return n;
  }
  uint8_t* axstate(int i = 0) { return reinterpret_cast<uint8_t*>(&rig.axes[static_cast<size_t>(i)].state); }
  uint8_t* modbytes() { return reinterpret_cast<uint8_t*>(&rig.mod); }
  ChannelRig rig;
};

// ---- MC_KV_ReadDriveStatus ----
using McDriveStatus = DriveRig;

// The address stays null here. The error holds while Enable is 1, and the falling Enable clears
// both Error and ErrorID.
TEST_F(McDriveStatus, NoAddressIsRefused) {
  MC_KV_ReadDriveStatus_typ b{};
  b.Axis = rig.ax(0);
  b.Enable = 1;
  MC_KV_ReadDriveStatus(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, mcERR_DATA_ADDRESS);
  EXPECT_FALSE(b.Valid);
  b.Enable = 0;
  MC_KV_ReadDriveStatus(&b);
  EXPECT_FALSE(b.Error);
  EXPECT_EQ(b.ErrorID, 0u);
}

// Each source set alone shows in exactly its own byte of the structure.
TEST_F(McDriveStatus, EachSourceShowsInItsOwnByte) {
  struct Row {
    const char* name;
    // Byte position in MC_DRIVESTATUS_typ, counted from Simulation. Bytes 1 and 8 have no row, and
    // byte 11 has two, because either error flag alone must raise it.
    unsigned field;
    void (*set)(ChannelRig&);
  };
  static const Row rows[] = {
      {"simulation", 0, [](ChannelRig& r) { r.axes[0].put8(NC_AX_SIMULATION_ON, 1); }},
      {"reference switch", 2, [](ChannelRig& r) { r.axes[0].put8(MC_DRV_INPUTS + 0, 1); }},
      {"positive limit", 3, [](ChannelRig& r) { r.axes[0].put8(MC_DRV_INPUTS + 1, 1); }},
      {"negative limit", 4, [](ChannelRig& r) { r.axes[0].put8(MC_DRV_INPUTS + 2, 1); }},
      {"trigger 1", 5, [](ChannelRig& r) { r.axes[0].put8(MC_DRV_INPUTS + 3, 1); }},
      {"trigger 2", 6, [](ChannelRig& r) { r.axes[0].put8(MC_DRV_INPUTS + 4, 1); }},
      {"enable input", 7, [](ChannelRig& r) { r.axes[0].put8(MC_DRV_INPUTS + 5, 1); }},
      {"controller", 9, [](ChannelRig& r) { r.axes[0].put8(NC_AX_CONTROLLER_ON, 1); }},
      {"homed", 10, [](ChannelRig& r) { r.axes[0].put8(NC_AX_HOMING_OK, 1); }},
      {"error flag 0", 11, [](ChannelRig& r) { r.axes[0].put8(MC_DRV_ERR_FLAG0, 1); }},
      {"error flag 1", 11, [](ChannelRig& r) { r.axes[0].put8(MC_DRV_ERR_FLAG1, 1); }},
      {"bit 18", 12, [](ChannelRig& r) { r.axes[0].put8(MC_DRV_BIT18, 1); }},
      {"restart", 13, [](ChannelRig& r) { r.obj(0)->restartSeen = 1; }},
      {"channel bit 26", 14, [](ChannelRig& r) { r.mod.status_rec[0].status = 1u << 26; }},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    // A new rig starts with the drive ready and the network up; left that way, these two would set
    // bytes of their own in every row.
    r.axes[0].put8(NC_AX_DRIVE_READY, 0);
    r.axes[0].put8(NC_AX_NET_UP, 0);
    row.set(r);
    MC_DRIVESTATUS_typ s;
    // Filled with 0xAA so that a byte the block forgets to write shows up instead of passing as 0.
    std::memset(&s, 0xAA, sizeof s);
    MC_KV_ReadDriveStatus_typ b{};
    b.Axis = r.ax(0);
    b.DriveStatus = &s;
    b.Enable = 1;
    MC_KV_ReadDriveStatus(&b);
    ASSERT_TRUE(b.Valid) << row.name;
    // The walk over the structure relies on Simulation being its first member and on every member
    // being one byte wide.
    const uint8_t* bytes = &s.Simulation;
    for (unsigned k = 0; k < sizeof s; ++k) EXPECT_EQ(bytes[k], k == row.field ? 1u : 0u) << row.name << " byte " << k;
  }
}

TEST_F(McDriveStatus, NetworkAndReadyBytesAndInitialized) {
  MC_DRIVESTATUS_typ s{};
  MC_KV_ReadDriveStatus_typ b{};
  b.Axis = rig.ax(0);
  b.DriveStatus = &s;
  b.Enable = 1;
  MC_KV_ReadDriveStatus(&b);
  EXPECT_EQ(s.NetworkInitialized, 1u);
  EXPECT_EQ(s.DriveReady, 1u);
  EXPECT_TRUE(b.Initialized);
  // Only Initialized depends on this byte. Valid stays, since the status can still be read without
  // it.
  rig.axes[0].put8(NC_AX_NET_INIT, 0);
  MC_KV_ReadDriveStatus(&b);
  EXPECT_FALSE(b.Initialized) << "the network is up but not initialised";
  EXPECT_TRUE(b.Valid);
}

// The axis byte stays 1 throughout: the block hides it while the state is Homing and shows it
// again in StandStill without a new homing signal.
TEST_F(McDriveStatus, HomingOkIsZeroWhileHoming) {
  rig.axes[0].put8(NC_AX_HOMING_OK, 1);
  rig.obj(0)->plcState = mcAXIS_HOMING;
  MC_DRIVESTATUS_typ s{};
  MC_KV_ReadDriveStatus_typ b{};
  b.Axis = rig.ax(0);
  b.DriveStatus = &s;
  b.Enable = 1;
  MC_KV_ReadDriveStatus(&b);
  EXPECT_EQ(s.HomingOk, 0u);
  rig.obj(0)->plcState = mcAXIS_STANDSTILL;
  MC_KV_ReadDriveStatus(&b);
  EXPECT_EQ(s.HomingOk, 1u);
}

TEST_F(McDriveStatus, AddressZeroWhileEnabledKeepsTheOldOneAndEnableFallClearsIt) {
  MC_DRIVESTATUS_typ first{}, second{};
  MC_KV_ReadDriveStatus_typ b{};
  b.Axis = rig.ax(0);
  b.DriveStatus = &first;
  b.Enable = 1;
  MC_KV_ReadDriveStatus(&b);
  // The block works on the last address that was not null, so the structure behind it must stay
  // alive until Enable has fallen.
  b.DriveStatus = nullptr;
  rig.axes[0].put8(NC_AX_CONTROLLER_ON, 1);
  MC_KV_ReadDriveStatus(&b);
  EXPECT_EQ(first.ControllerOn, 1u) << "still written";
  b.DriveStatus = &second;
  MC_KV_ReadDriveStatus(&b);
  EXPECT_EQ(second.ControllerOn, 1u);
  // The axis still reports the controller on, so the zero read next comes from the block clearing
  // the structure, not from a fresh copy.
  b.Enable = 0;
  MC_KV_ReadDriveStatus(&b);
  EXPECT_EQ(second.ControllerOn, 0u) << "cleared when Enable falls";
  EXPECT_EQ(second.DriveReady, 0u);
  EXPECT_FALSE(b.Valid);
}

// The axis is bound when Enable rises. Switching it later is an error even though the new axis
// exists, and the caller's structure must read zero once Enable falls.
TEST_F(McDriveStatus, AnotherAxisWhileEnabledIs29208) {
  MC_DRIVESTATUS_typ s{};
  MC_KV_ReadDriveStatus_typ b{};
  b.Axis = rig.ax(0);
  b.DriveStatus = &s;
  b.Enable = 1;
  MC_KV_ReadDriveStatus(&b);
  b.Axis = rig.ax(1);
  MC_KV_ReadDriveStatus(&b);
  EXPECT_EQ(b.ErrorID, mcERR_AXIS_CHANGED);
  EXPECT_FALSE(b.Valid);
  b.Enable = 0;
  MC_KV_ReadDriveStatus(&b);
  EXPECT_EQ(s.DriveReady, 0u) << "cleared on leaving the error";
  EXPECT_FALSE(b.Error);
}

// ---- MC_KV_GetHardwareInfo ----
using McDriveStatusHwInfo = DriveRig;

TEST_F(McDriveStatusHwInfo, CopiesTheRecordOnceItIsPresentAndClearsItWhenExecuteFalls) {
  uint8_t* info = modbytes() + MC_DRV_INFO_OFS;
  // A running pattern (1, 8, 15, ...) makes a shifted copy visible. The data starts 4 bytes into
  // the record, and those first 4 bytes are not part of what is copied.
  for (unsigned k = 0; k < MC_DRV_INFO_LEN; ++k) info[4 + k] = static_cast<uint8_t>(k * 7 + 1);
  MC_KV_GetHardwareInfo_typ b{};
  b.Axis = rig.ax(0);
  b.Execute = 1;
  MC_KV_GetHardwareInfo(&b);
  EXPECT_TRUE(b.Busy) << "no information yet";
  EXPECT_FALSE(b.Done);
  // Until this flag is set the block stays Busy and does not hand out the record, although the
  // bytes are already there.
  modbytes()[MC_DRV_HWINFO_DONE] = 1;  // the NC manager has read the drive
  MC_KV_GetHardwareInfo(&b);
  ASSERT_TRUE(b.Done);
  EXPECT_FALSE(b.Busy);
  EXPECT_EQ(std::memcmp(&b.HardwareInfo, info + 4, MC_DRV_INFO_LEN), 0);
  uint32_t end = 0;
  // Two members are checked by offset, one near the start (44) and one far into the motor data
  // (403), to tie the structure's layout to the record's. A member added or resized in between
  // would break the second.
  std::memcpy(&end, info + 4 + 44, 4);
  EXPECT_EQ(b.HardwareInfo.Drive.MissionTimeEnd, end);
  EXPECT_EQ(b.HardwareInfo.Motor[2].Revision[3], static_cast<char>(info[4 + 403]));
  b.Execute = 0;
  MC_KV_GetHardwareInfo(&b);
  EXPECT_FALSE(b.Done);
  const uint8_t* out = reinterpret_cast<const uint8_t*>(&b.HardwareInfo);
  for (unsigned k = 0; k < MC_DRV_INFO_LEN; ++k) ASSERT_EQ(out[k], 0u) << k;
}

// A failed initialisation is passed on: the error code found in initState (29240) becomes the
// block's ErrorID.
TEST_F(McDriveStatusHwInfo, Refusals) {
  struct Row {
    const char* name;
    void (*set)(ChannelRig&);
    uint16_t error;
  };
  static const Row rows[] = {
      {"CAN axis", [](ChannelRig& r) { r.ax(0)->if_kind = 0; }, mcERR_NOT_ON_CAN},
      {"initialisation failed", [](ChannelRig& r) { r.obj(0)->initDoneFlag = 0; r.obj(0)->initState = 29240; }, 29240},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    row.set(r);
    MC_KV_GetHardwareInfo_typ b{};
    b.Axis = r.ax(0);
    b.Execute = 1;
    // Up to three calls, because a refusal may need more than the first one to appear.
    for (int i = 0; i < 3 && !b.Error; ++i) MC_KV_GetHardwareInfo(&b);
    EXPECT_TRUE(b.Error) << row.name;
    EXPECT_EQ(b.ErrorID, row.error) << row.name;
    EXPECT_FALSE(b.Busy) << row.name;
  }
}

// ---- MC_KV_SetHardwareInputs ----
using McDriveStatusInputs = DriveRig;

// The inputs are packed into one byte and sent as ParID 185. The list lock is held from the
// request until the answer, so a block that did not release it would stall others waiting for that
// list.
TEST_F(McDriveStatusInputs, WritesOnceAfterEnableThenOnlyOnChange) {
  MC_KV_SetHardwareInputs_typ b{};
  b.Axis = rig.ax(0);
  b.Enable = 1;
  b.PositiveLimitSwitch = 1;
  b.Trigger2 = 1;
  MC_KV_SetHardwareInputs(&b);
  ASSERT_EQ(count(165, 264), 1u);
  EXPECT_EQ(rig.ax(0)->par_id, 185u);
  // PositiveLimitSwitch is bit 1 and Trigger2 is bit 4: 0x02 + 0x10 = 0x12. Adding
  // ReferenceSwitch, bit 0, later gives 0x13.
  EXPECT_EQ(*static_cast<uint8_t*>(rig.ax(0)->par_pointer), 0x12u) << "bits 1 and 4";
  EXPECT_TRUE(b.Valid);
  MC_KV_SetHardwareInputs(&b);
  EXPECT_FALSE(b.InputsWritten) << "the drive has not answered";
  // The drive's consent is the ParID itself in the answer field; 0xFFFF there is a refusal, as the
  // next test shows.
  rig.axes[0].put16(NC_AX_SVC_ANSWER, 185);
  MC_KV_SetHardwareInputs(&b);
  EXPECT_TRUE(b.InputsWritten);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << "the list released";
  for (int i = 0; i < 5; ++i) MC_KV_SetHardwareInputs(&b);
  EXPECT_EQ(count(165, 264), 1u) << "unchanged inputs are not sent again";
  EXPECT_FALSE(b.InputsWritten) << "for one call only";
  b.ReferenceSwitch = 1;
  MC_KV_SetHardwareInputs(&b);
  EXPECT_EQ(count(165, 264), 2u);
  EXPECT_EQ(b.force, 0x13u);
}

TEST_F(McDriveStatusInputs, DriveRefusalIs29226AndAVirtualAxis29235) {
  MC_KV_SetHardwareInputs_typ b{};
  b.Axis = rig.ax(0);
  b.Enable = 1;
  MC_KV_SetHardwareInputs(&b);
  rig.axes[0].put16(NC_AX_SVC_ANSWER, 0xFFFF);
  MC_KV_SetHardwareInputs(&b);
  EXPECT_EQ(b.ErrorID, mcERR_DRIVE_ERROR);
  EXPECT_FALSE(b.Valid);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
  MC_KV_SetHardwareInputs_typ v{};
  v.Axis = rig.ax(1);
  v.Enable = 1;
  MC_KV_SetHardwareInputs(&v);
  EXPECT_EQ(v.ErrorID, mcERR_AXIS_TYPE);
}

// All inputs are 0 and a write is still sent, so the first one after Enable does not depend on a
// change. A refused action frees the lock and is tried again on the next call, without an error.
TEST_F(McDriveStatusInputs, ARefusedActionIsRetried) {
  rig.action_result = 1;
  MC_KV_SetHardwareInputs_typ b{};
  b.Axis = rig.ax(0);
  b.Enable = 1;
  MC_KV_SetHardwareInputs(&b);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u) << "released after the refusal";
  rig.action_result = 0;
  MC_KV_SetHardwareInputs(&b);
  EXPECT_EQ(count(165, 264), 2u);
  EXPECT_EQ(b.state, 3u);
}

// ---- MC_KV_Simulation ----
using McDriveStatusSimulation = DriveRig;

// An admitted mode is passed on unchanged as the action code. The permitted state depends on the
// mode: 259 is refused in StandStill while 265 is admitted there, and 1282 also needs bit 7 of the
// hardware code to be clear (0x05 passes, 0x85 does not).
TEST_F(McDriveStatusSimulation, Admission) {
  struct Row {
    const char* name;
    int axis;
    uint16_t mode, plc;
    uint8_t hw;
    uint16_t error;
  };
  static const Row rows[] = {
      {"on in Disabled", 0, 258, mcAXIS_DISABLED, 0, 0},
      {"off in StandStill", 0, 259, mcAXIS_STANDSTILL, 0, mcERR_PLC_STATE},
      {"read back in StandStill", 0, 265, mcAXIS_STANDSTILL, 0, 0},
      {"write in Disabled", 0, 512, mcAXIS_DISABLED, 0, 0},
      {"write and on in Disabled", 0, 770, mcAXIS_DISABLED, 0, 0},
      {"hardware in the loop", 0, 1282, mcAXIS_DISABLED, 0x05, 0},
      {"hardware in the loop, code bit 7", 0, 1282, mcAXIS_DISABLED, 0x85, mcERR_SCALED_VALUE},
      {"unknown mode", 0, 260, mcAXIS_DISABLED, 0, mcERR_SCALED_VALUE},
      {"virtual axis", 1, 258, mcAXIS_DISABLED, 0, mcERR_AXIS_TYPE},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    r.obj(row.axis)->plcState = row.plc;
    r.axes[static_cast<size_t>(row.axis)].put8(NC_AX_HARDWARE_CODE, row.hw);
    MC_KV_Simulation_typ b{};
    b.Axis = r.ax(row.axis);
    b.Mode = row.mode;
    b.Execute = 1;
    MC_KV_Simulation(&b);
    EXPECT_EQ(b.ErrorID, row.error) << row.name;
    // A refused row must send nothing at all, and an admitted one exactly one action on its first
    // call.
    EXPECT_EQ(r.calls.size(), row.error ? 0u : 1u) << row.name;
    if (!row.error) {
      EXPECT_EQ(r.calls[0].subject, 150u) << row.name;
      EXPECT_EQ(r.calls[0].action, row.mode) << row.name;
      EXPECT_EQ(r.calls[0].fb, 71u) << row.name;
    }
  }
}

// Nothing is sent because the axis already shows simulation off; Done comes from the first call.
TEST_F(McDriveStatusSimulation, OffWhileAlreadyOffIsDoneAtOnce) {
  MC_KV_Simulation_typ b{};
  b.Axis = rig.ax(0);
  b.Mode = 259;
  b.Execute = 1;
  MC_KV_Simulation(&b);
  EXPECT_TRUE(b.Done);
  EXPECT_FALSE(b.Busy);
  EXPECT_TRUE(rig.calls.empty());
}

// Each mode after the NC manager's done flag waits for its own flag.
TEST_F(McDriveStatusSimulation, DoneRuleByMode) {
  struct Row {
    uint16_t mode;
    unsigned flag;  // the byte that shows the mode took effect
    uint8_t value;
    // What the axis object must hold right after the command is sent: only 258 and 1282 leave
    // their mode there, the others 0.
    uint16_t simulationMode;
  };
  static const Row rows[] = {
      {258, NC_AX_SIMULATION_ON, 1, 258}, {259, NC_AX_SIMULATION_ON, 0, 0}, {265, MC_DRV_SIM_CMD, 1, 0},
      {512, MC_DRV_SIM_CMD, 1, 0},        {770, NC_AX_SIMULATION_ON, 1, 0}, {1282, NC_AX_SIMULATION_ON, 1, 1282},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    // Starts from the opposite of the wanted value. For 259 the flag must be 1 at first, or the
    // block would be done at once without sending anything.
    r.axes[0].put8(NC_AX_SIMULATION_ON, row.value ? 0 : 1);
    MC_KV_Simulation_typ b{};
    b.Axis = r.ax(0);
    b.Mode = row.mode;
    b.Execute = 1;
    MC_KV_Simulation(&b);
    ASSERT_EQ(r.calls.size(), 1u) << row.mode;
    EXPECT_EQ(r.obj(0)->simulationMode, row.simulationMode) << row.mode;
    MC_KV_Simulation(&b);
    EXPECT_TRUE(b.Busy) << row.mode;
    // The first of two conditions: the command's end alone does not give Done, because the mode's
    // own flag must follow.
    reinterpret_cast<uint8_t*>(&r.axes[0].state)[NC_AXST_CMD_DONE] = 1;
    MC_KV_Simulation(&b);
    EXPECT_FALSE(b.Done) << row.mode << ": the flag not yet";
    r.axes[0].put8(row.flag, row.value);
    MC_KV_Simulation(&b);
    EXPECT_TRUE(b.Done) << row.mode;
    EXPECT_FALSE(b.Busy) << row.mode;
    b.Execute = 0;
    MC_KV_Simulation(&b);
    EXPECT_FALSE(b.Done) << row.mode;
  }
}

// The refused action is recorded too, hence two calls after one retry. The block stays Busy in
// between, and only the command's error flag ends it.
TEST_F(McDriveStatusSimulation, CommandErrorIs29226AndARefusedActionRetries) {
  rig.action_result = 1;
  MC_KV_Simulation_typ b{};
  b.Axis = rig.ax(0);
  b.Mode = 258;
  b.Execute = 1;
  MC_KV_Simulation(&b);
  EXPECT_TRUE(b.Busy);
  rig.action_result = 0;
  MC_KV_Simulation(&b);
  EXPECT_EQ(rig.calls.size(), 2u);
  axstate()[NC_AXST_CMD_ERROR] = 1;
  MC_KV_Simulation(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_FALSE(b.Done);
  EXPECT_EQ(b.ErrorID, mcERR_DRIVE_ERROR);
}

// ---- MC_KV_ConfigPowerStageCheck ----
using McDriveStatusPowerStage = DriveRig;

// Option n goes to bit n - 1: options 1, 4 and 10 give 0x001 + 0x008 + 0x200 = 0x209, sent as one
// value in ParID 866. Done waits for the list's acceptance, which also frees the lock.
TEST_F(McDriveStatusPowerStage, OptionsAsBitsInOneList) {
  MC_KV_ConfigPowerStageCheck_typ b{};
  b.Axis = rig.ax(0);
  b.Configuration.Option1 = 1;
  b.Configuration.Option4 = 1;
  b.Configuration.Option10 = 1;
  b.Execute = 1;
  MC_KV_ConfigPowerStageCheck(&b);
  ASSERT_EQ(count(567, 2560), 1u);
  EXPECT_EQ(rig.calls[0].fb, 137u);
  ASSERT_EQ(rig.entries(), 1u);
  EXPECT_EQ(rig.list().entry[0].ParID, 866u);
  EXPECT_EQ(rig.value(0), 0x209u);
  EXPECT_EQ(rig.list().hdr.listMode, MC_LIST_MODE_PAR);
  EXPECT_EQ(rig.list().hdr.entryFormat, MC_ENTRY_PLAIN);
  MC_KV_ConfigPowerStageCheck(&b);
  EXPECT_TRUE(b.Busy);
  rig.accept();
  MC_KV_ConfigPowerStageCheck(&b);
  EXPECT_TRUE(b.Done);
  EXPECT_FALSE(b.Busy);
  EXPECT_EQ(rig.obj(0)->parListLock.lock, 0u);
}

// The virtual-axis row keeps if_kind 1, so its refusal comes from the axis itself and not from the
// interface. Two errors tell the stages apart: the first three rows fail on admission, the last
// only after its list was handed over.
TEST_F(McDriveStatusPowerStage, Refusals) {
  struct Row {
    const char* name;
    int axis;
    uint16_t if_kind, plc;
    int reject;
    uint16_t error;
  };
  static const Row rows[] = {
      {"HXR axis", 0, 129, mcAXIS_DISABLED, 0, mcERR_AXIS_TYPE},
      {"virtual axis", 1, 1, mcAXIS_DISABLED, 0, mcERR_AXIS_TYPE},
      {"StandStill", 0, 1, mcAXIS_STANDSTILL, 0, mcERR_PLC_STATE},
      {"list rejected", 0, 1, mcAXIS_DISABLED, 1, mcERR_PAR_LIST_OVERFLOW},
  };
  for (const Row& row : rows) {
    ChannelRig r;
    r.ax(row.axis)->if_kind = row.if_kind;
    r.obj(row.axis)->plcState = row.plc;
    MC_KV_ConfigPowerStageCheck_typ b{};
    b.Axis = r.ax(row.axis);
    b.Execute = 1;
    MC_KV_ConfigPowerStageCheck(&b);
    // Comes after the first call because only then is there a list to reject; the second call
    // picks up the outcome.
    if (row.reject) r.reject(row.axis);
    MC_KV_ConfigPowerStageCheck(&b);
    EXPECT_TRUE(b.Error) << row.name;
    EXPECT_EQ(b.ErrorID, row.error) << row.name;
    // The lock must be free after every kind of error, otherwise this axis could not send a
    // further list.
    EXPECT_EQ(r.obj(row.axis)->parListLock.lock, 0u) << row.name;
    b.Execute = 0;
    MC_KV_ConfigPowerStageCheck(&b);
    EXPECT_FALSE(b.Error) << row.name;
  }
}

}  // namespace
