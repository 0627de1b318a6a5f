// The master position transfer set-up on hand-wired drive channels (mc_drives_rig.hpp):
// the test plays the NC manager by setting the command record's done or failed byte, or
// the list's outcome on CAN.
#include <gtest/gtest.h>
#include <cstring>
#include "../core/mc_case_name.hpp"
#include "mc_drives_rig.hpp"
#include "mc_command.h"
#include "mc_cycle.h"
#include "mc_locks.h"
#include "mc_master_send.h"
#include "mc_owner.h"
#include "mc_tables.h"
#include "orv10/mc/mc_errors.h"

using mctest::CanDrives;
using mctest::Drives;

namespace {

// Steps MasterSendInit through a request and compares the commands recorded in `calls`, the
// command records of the axes and the channel tables of the drive channels. A coupling runs in a
// fixed order: the send side is configured on the master (352), then the receive side on the slave
// (353), so an error on the slave's side leaves one command behind. `run` answers after each call,
// so a command issued in one cycle is seen as done in the next. On CAN a parameter list of the
// master takes the place of both commands. The last two tests step ReceiveNetworkDataInit in the
// same way, but set the list's outcome by hand.
TEST(McNetTransfer, SendsOnTheMasterAndReceivesOnTheSlave) {
  Drives d;
  MC_MASTER_SEND_REQ r = d.request(0, 2);
  EXPECT_EQ(d.run(r, 13), MC_MSI_DONE);
  ASSERT_EQ(d.calls.size(), 2u);
  EXPECT_EQ(d.calls[0].ele, &d.axes[0].ele);
  EXPECT_EQ(d.calls[0].action, 352u);
  EXPECT_EQ(d.calls[0].fb, 13u);
  EXPECT_EQ(d.calls[1].ele, &d.axes[2].ele);
  EXPECT_EQ(d.calls[1].action, 353u);
  const MC_NWC_CMD& send = d.obj(0)->nwcCmd;
  // Channel numbers in the command records count from 1, while the channel tables and the
  // request's sendIndex and recvIndex count from 0: channel 1 here is sendChannels[0] below.
  EXPECT_EQ(send.channel, 1u);
  EXPECT_EQ(send.sendParID, mc_parid_real[0]) << "ParID 0: the master's actual position";
  const MC_NWC_CMD& recv = d.obj(2)->nwcCmd;
  EXPECT_EQ(recv.master, d.ax(0));
  EXPECT_EQ(recv.masterChannel, 1u);
  EXPECT_EQ(recv.channel, 1u);
  // The request left interpolation at 0: the command then carries 255 and the channel table
  // records 1. A value set by the caller goes into both unchanged, as the 3 in
  // ReceiveOnlyDoesNotWaitForTheMaster shows.
  EXPECT_EQ(recv.interpolation, 255u);
  EXPECT_EQ(d.mcmod(0)->sendChannels[0].active, 1u);
  EXPECT_EQ(d.mcmod(0)->sendChannels[0].ParID, mc_parid_real[0]);
  // Axis 2 is the real axis of the second drive channel (2 / 2 = 1), so its receive entries are in
  // mcmod(1).
  const MC_RECV_CHANNEL& ch = d.mcmod(1)->recvChannels[0];
  EXPECT_EQ(ch.active, 1u);
  EXPECT_EQ(ch.master, d.ax(0));
  EXPECT_EQ(ch.interpolation, 1u);
  EXPECT_EQ(r.recvIndex, 0u);
  EXPECT_TRUE(d.locksFree(0));
  EXPECT_TRUE(d.locksFree(2));
}

// X0 sends its position to X2; then the network of X0's drive is initialised again (pass 2
// of the cycle hook, state 0, on X0's channel): X2's receive channel that names X0 is
// cleared, so the next coupling configures the slave again (353); a drive that restarted
// sends nothing any more, so its send channels are free and the master is configured
// again too (352), while after a plain re-initialisation the drive keeps sending.
TEST(McNetTransfer, ANewNetworkOfTheMasterMakesTheNextCouplingConfigureAgain) {
  for (uint8_t restart : {0, 1}) {
    SCOPED_TRACE(restart ? "the drive restarted" : "initialised again");
    Drives d;
    // The cycle hook below is handed X0's node alone, yet an entry of X2's channel has to be
    // cleared, so the module list must cover the three channels. mcmod(0) serves as the start of
    // an array of three, with real axis 2k on channel k.
    d.mclist()->pMcMods = d.mcmod(0);
    d.mclist()->channelCount = 3;
    for (int k = 0; k < 3; ++k) d.mcmod(k)->pMcObjReal = d.obj(2 * k);
    MC_MASTER_SEND_REQ r = d.request(0, 2);
    ASSERT_EQ(d.run(r, 13), MC_MSI_DONE);
    ASSERT_EQ(d.mcmod(1)->recvChannels[0].active, 1u);
    ASSERT_EQ(d.mcmod(0)->sendChannels[0].active, 1u);

    MC_NODE node{};
    node.pNcModule = &d.mod;
    node.pMcMod = d.mcmod(0);
    d.mod.node_kind = 1;
    d.mcmod(0)->cycCfgState = 0;
    d.axes[0].put8(NC_AX_NET_INIT, 1);
    d.axes[0].put8(NC_AX_RESTART, restart);
    mc_cycle_channel(&node, 0);
    // A single call takes the channel from state 0 to 4, and the tables are compared right after
    // it, so the clearing has to happen within that one cycle.
    EXPECT_EQ(d.mcmod(0)->cycCfgState, 4u);
    EXPECT_EQ(d.mcmod(1)->recvChannels[0].active, 0u) << "X2's channel from X0";
    EXPECT_EQ(d.mcmod(1)->recvChannels[0].reserved, 0u);
    EXPECT_EQ(d.mcmod(0)->sendChannels[0].active, restart ? 0u : 1u);
    EXPECT_EQ(d.mcmod(0)->sendChannels[0].reserved, 0u);

    MC_MASTER_SEND_REQ again = d.request(0, 2);
    ASSERT_EQ(d.run(again, 13), MC_MSI_DONE);
    // The counts run on from the first coupling, which issued one 352 and one 353. The second adds
    // a 353 in both passes, and a 352 only where the restart freed the send channel: 1 + 1 = 2,
    // otherwise 1.
    EXPECT_EQ(d.count(568, 352), restart ? 2u : 1u) << "the master configured again";
    EXPECT_EQ(d.count(568, 353), 2u) << "the slave configured again";
    EXPECT_EQ(d.mcmod(1)->recvChannels[0].active, 1u);
    EXPECT_EQ(d.mcmod(0)->sendChannels[0].active, 1u);
  }
}

// A send channel that already carries the master's ParID is taken over by a further slave, which
// adds just its own receive configuration. The total of 3 calls is one 352 and two 353; the
// repeated request for X4 finds both of its entries in the tables and adds nothing.
TEST(McNetTransfer, SecondSlaveSharesTheSendChannel) {
  Drives d;
  MC_MASTER_SEND_REQ a = d.request(0, 2), b = d.request(0, 4);
  ASSERT_EQ(d.run(a, 13), MC_MSI_DONE);
  ASSERT_EQ(d.run(b, 13), MC_MSI_DONE);
  EXPECT_EQ(d.count(568, 352), 1u) << "no new send configuration";
  EXPECT_EQ(d.count(568, 353), 2u);
  EXPECT_EQ(b.sendIndex, 0u);
  EXPECT_EQ(d.mcmod(2)->recvChannels[0].master, d.ax(0));
  MC_MASTER_SEND_REQ again = d.request(0, 4);
  ASSERT_EQ(d.run(again, 13), MC_MSI_DONE);
  EXPECT_EQ(d.calls.size(), 3u) << "the same pair again: nothing on the drives";
}

// One row of the engine table. `prepare` runs after the request X0 to X2 with ParID 777 is built
// and before the first call, so it can change both the rig and the request. `error` is compared
// only when `result` is MC_MSI_ERROR; `commands` is compared for every row and shows how far the
// engine got.
struct EngineCase {
  // Names the test case and also steers it: the test compares it with "send configuration failed"
  // to choose the command that fails. Renaming that row alone would make its commands succeed.
  const char* name;
  void (*prepare)(Drives&, MC_MASTER_SEND_REQ&);
  uint16_t fb;
  uint16_t result;
  uint16_t error;
  unsigned commands;  // commands issued
};

const EngineCase engine_cases[] = {
    {"real and virtual axis of one channel", [](Drives& d, MC_MASTER_SEND_REQ& r) { r.slave = d.ax(1); }, 13,
     MC_MSI_SAME_CHANNEL, 0, 0},
    {"three busy send channels",
     [](Drives& d, MC_MASTER_SEND_REQ&) {
       // The entries are ParID, active and reserved. ParIDs 900 to 902 differ from the requested
       // 777, so there is neither a channel to share nor a free one.
       for (int c = 0; c < 3; ++c) d.mcmod(0)->sendChannels[c] = {static_cast<uint16_t>(900 + c), 1, 0};
     },
     13, MC_MSI_ERROR, mcERR_NO_SEND_CHANNEL, 0},
    {"no drive to drive send data", [](Drives& d, MC_MASTER_SEND_REQ&) { d.mod.cyc_data[0].send_present = 0; }, 13,
     MC_MSI_ERROR, mcERR_NO_SEND_CHANNEL, 0},
    {"five busy receive channels",
     [](Drives& d, MC_MASTER_SEND_REQ&) {
       // The five entries belong to master X4 with ParID 111, so none matches X0 with 777 and none
       // is free. The row still counts one command, because the master's send side is configured
       // before the search on the slave.
       for (auto& ch : d.mcmod(1)->recvChannels) {
         ch.active = 1;
         ch.master = d.ax(4);
         ch.masterParID = 111;
       }
     },
     13, MC_MSI_ERROR, mcERR_NO_RECV_CHANNEL, 1},
    {"send channel 4", [](Drives&, MC_MASTER_SEND_REQ& r) { r.reqSendChannel = 4, r.sendOnly = 1; }, 111,
     MC_MSI_ERROR, mcERR_SCALED_VALUE, 0},
    {"receive channel 6", [](Drives&, MC_MASTER_SEND_REQ& r) { r.reqRecvChannel = 6; }, 13, MC_MSI_ERROR,
     mcERR_SCALED_VALUE, 0},
    {"explicit send channel busy",
     [](Drives& d, MC_MASTER_SEND_REQ& r) {
       // Requested channel 2 is index 1. It is active with another ParID and not reserved, so an
       // explicit request may not overwrite it.
       d.mcmod(0)->sendChannels[1] = {900, 1, 0};
       r.reqSendChannel = 2, r.sendOnly = 1;
     },
     111, MC_MSI_ERROR, mcERR_MASTER_CHANNEL_USED, 0},
    {"explicit reserved send channel is configured anew",
     [](Drives& d, MC_MASTER_SEND_REQ& r) {
       // The same entry as in the row above but with reserved set, which marks a channel set up
       // under its number. Such a channel may be given a new ParID by number, at the cost of one
       // send command.
       d.mcmod(0)->sendChannels[1] = {900, 1, 1};
       r.reqSendChannel = 2, r.sendOnly = 1;
     },
     111, MC_MSI_DONE, 0, 1},
    {"explicit receive channel of another master",
     [](Drives& d, MC_MASTER_SEND_REQ& r) {
       // Requested receive channel 3 is index 2. It holds another master, which the engine finds
       // after the send command has gone out, hence one command.
       MC_RECV_CHANNEL& ch = d.mcmod(1)->recvChannels[2];
       ch.active = 1, ch.master = d.ax(4), ch.masterParID = 111;
       r.reqRecvChannel = 3;
     },
     13, MC_MSI_ERROR, mcERR_SLAVE_CHANNEL_USED, 1},
    {"send configuration failed", [](Drives&, MC_MASTER_SEND_REQ&) {}, 13, MC_MSI_ERROR, mcERR_DRIVE_ERROR, 2},
    {"slave in ErrorStop with command check",
     [](Drives& d, MC_MASTER_SEND_REQ& r) {
       // With commandCheck the slave's state is examined after the master's send configuration and
       // before the 353, so one command is counted here and in the row that aborts on cmdFbId.
       d.obj(2)->plcState = 0x400;
       r.commandCheck = 1;
     },
     23, MC_MSI_ERROR, mcERR_SYNC_NOT_POSSIBLE, 1},
    {"another command took the slave",
     [](Drives& d, MC_MASTER_SEND_REQ& r) {
       // The row runs with block number 23, so 32 in the slave's record means that a different
       // block commanded the axis last; the request ends aborted, not in error.
       d.obj(2)->cmdFbId = 32;
       r.commandCheck = 1;
     },
     23, MC_MSI_ABORTED, 0, 1},
    {"the slave's last command is the block's",
     [](Drives& d, MC_MASTER_SEND_REQ& r) {
       // The block number and a ticket drawn now make the request the owner of the slave's last
       // command, so the check passes and both commands go out.
       mc_set_cmd_fb(d.obj(2), 23);
       r.cmdTicket = McDrawTicket(d.obj(2), &r.cmdCount);
       r.commandCheck = 1;
     },
     23, MC_MSI_DONE, 0, 2},
    {"the block's ticket gone round to a later command of the same block",
     [](Drives& d, MC_MASTER_SEND_REQ& r) {
       mc_set_cmd_fb(d.obj(2), 23);
       r.cmdTicket = McDrawTicket(d.obj(2), &r.cmdCount);
       // 256 further draws bring the 8-bit counter back to the same value, as 256 mod 256 is 0.
       // Block number and ticket then both match, and only the count kept in cmdCount can tell
       // that the slave has been commanded since.
       for (int k = 0; k < 256; ++k) McDrawTicket(d.obj(2), nullptr);
       ASSERT_EQ(d.obj(2)->ticketCounter, r.cmdTicket);
       r.commandCheck = 1;
     },
     23, MC_MSI_ABORTED, 0, 1},
    {"new Execute edge", [](Drives&, MC_MASTER_SEND_REQ& r) { r.ExecuteLatch = 0; }, 13, MC_MSI_RESTART, 0, 0},
    {"Enable low", [](Drives&, MC_MASTER_SEND_REQ& r) { r.Enable = 0, r.sendOnly = 1; }, 83, MC_MSI_ENABLE_LOW, 0, 0},
};

class McNetTransferEngine : public ::testing::TestWithParam<EngineCase> {};

TEST_P(McNetTransferEngine, EndsAsTheTableSays) {
  const EngineCase& c = GetParam();
  Drives d;
  MC_MASTER_SEND_REQ r = d.request(0, 2, 777);
  c.prepare(d, r);
  // `answer` marks the command named here as failed and the others as done. The 0 used for the
  // other rows is no action that they issue, so nothing fails there.
  const unsigned fail = std::strcmp(c.name, "send configuration failed") == 0 ? 352u : 0u;
  EXPECT_EQ(d.run(r, c.fb, fail), c.result);
  if (c.result == MC_MSI_ERROR) {
    EXPECT_EQ(r.ErrorID, c.error);
    EXPECT_EQ(r.Error, 1u);
    EXPECT_EQ(r.Busy, 0u);
  }
  if (c.result == MC_MSI_ABORTED) {
    EXPECT_EQ(r.CommandAborted, 1u);
  }
  EXPECT_EQ(d.calls.size(), c.commands);
  // Checked whatever the result: a lock left behind by an error, abort or restart would block the
  // next request on that channel.
  EXPECT_TRUE(d.locksFree(0)) << "every lock of the request released";
  EXPECT_TRUE(d.locksFree(2));
}

INSTANTIATE_TEST_SUITE_P(Table, McNetTransferEngine, ::testing::ValuesIn(engine_cases), mctest::CaseName{});

TEST(McNetTransfer, ReservedChannelIsSkippedByTheSearch) {
  Drives d;
  // The entry carries the wanted ParID, yet the search passes it over because it is reserved, and
  // takes index 1, so a 352 is issued.
  d.mcmod(0)->sendChannels[0] = {777, 1, 1};  // set up under its number by another block
  MC_MASTER_SEND_REQ r = d.request(0, 2, 777);
  r.sendOnly = 1;
  ASSERT_EQ(d.run(r, 66), MC_MSI_DONE);
  EXPECT_EQ(r.sendIndex, 1u);
  EXPECT_EQ(d.count(568, 352), 1u);
  // The lookup returns a number counted from 1 and ignores the reserved mark, so it finds index 0
  // and not the entry just set up at index 1. A result of 0 means that no channel sends the ParID.
  EXPECT_EQ(FindMasterSendChannel(d.ax(0), 777), 1u) << "the lookup finds the first";
}

TEST(McNetTransfer, ExplicitSendChannelIsMarkedReserved) {
  Drives d;
  // Master and slave are the same axis, which an ordinary request would end as
  // MC_MSI_SAME_CHANNEL; with sendOnly the send side is configured all the same.
  MC_MASTER_SEND_REQ r = d.request(0, 0, 777);
  r.sendOnly = 1;
  r.reqSendChannel = 3;
  ASSERT_EQ(d.run(r, 111), MC_MSI_DONE);
  EXPECT_EQ(d.obj(0)->nwcCmd.channel, 3u);
  const MC_SEND_CHANNEL& s = d.mcmod(0)->sendChannels[2];
  EXPECT_EQ(s.active, 1u);
  EXPECT_EQ(s.reserved, 1u);
  EXPECT_EQ(FindMasterSendChannel(d.ax(0), 777), 3u);
  EXPECT_EQ(FindMasterSendChannel(d.ax(0), 778), 0u);
}

TEST(McNetTransfer, ReceiveOnlyDoesNotWaitForTheMaster) {
  Drives d;
  MC_MASTER_SEND_REQ r = d.request(0, 2, 777);
  // Starting at the receive step skips the search that would fill in the send channel, so the
  // caller names it twice: as number 2 in reqSendChannel and as index 1 in sendIndex. X0's own
  // table stays empty and is no obstacle.
  r.state = MC_MSI_START_RECV;
  r.receiveOnly = 1;
  r.reqSendChannel = 2;
  r.sendIndex = 1;
  r.reqRecvChannel = 4;
  r.interpolation = 3;
  ASSERT_EQ(d.run(r, 112), MC_MSI_DONE);
  EXPECT_EQ(d.count(568, 352), 0u);
  EXPECT_EQ(d.obj(2)->nwcCmd.masterChannel, 2u);
  EXPECT_EQ(d.obj(2)->nwcCmd.interpolation, 3u);
  const MC_RECV_CHANNEL& ch = d.mcmod(1)->recvChannels[3];
  EXPECT_EQ(ch.reserved, 1u);
  EXPECT_EQ(ch.interpolation, 3u);
  EXPECT_TRUE(d.locksFree(2));
}

TEST(McNetTransfer, RefusedCommandIsTriedAgain) {
  Drives d;
  MC_MASTER_SEND_REQ r = d.request(0, 2);
  d.action_result = 1;  // the NC object is busy
  // Called directly, not through `run`, so that no answer is written to the command record. The
  // refused 352 is recorded too, which is why the count below ends at 2.
  EXPECT_EQ(MasterSendInit(&r, 13), MC_MSI_PENDING);
  EXPECT_EQ(r.state, 2u);
  // The locks are given back between the tries, so a busy NC object does not keep other blocks
  // waiting on the channel.
  EXPECT_TRUE(d.locksFree(0));
  d.action_result = 0;
  EXPECT_EQ(d.run(r, 13), MC_MSI_DONE);
  EXPECT_EQ(d.count(568, 352), 2u);
}

TEST(McNetTransfer, PositionLocksAdmitTheirHolderAgain) {
  Drives d;
  uint8_t mine = 0, other = 0;
  ASSERT_EQ(lockPositionSend(d.ax(0), &mine), 1);
  EXPECT_EQ(lockPositionSend(d.ax(1), &other), 0) << "one lock per drive channel";
  // Each admission writes a new ticket through the pointer. The copy of the first one shows that a
  // release needs the latest ticket.
  const uint8_t first = mine;
  EXPECT_EQ(lockPositionSend(d.ax(0), &mine), 1) << "the holder's ticket admits it again";
  EXPECT_NE(mine, first);
  EXPECT_EQ(unlockPositionSend(d.ax(0), first), 0) << "a stale ticket releases nothing";
  EXPECT_EQ(unlockPositionSend(d.ax(0), mine), 1);
  EXPECT_EQ(d.mcmod(0)->posSendLock.lock, 0u);
  // Send and receive locks are separate objects, and `other` got nothing from the refused send
  // lock above, so it can start here as a new holder.
  EXPECT_EQ(lockPositionReceive(d.ax(0), &other), 1);
  EXPECT_EQ(unlockPositionReceive(d.ax(0), other), 1);
}

TEST(McNetTransfer, CanValueAlreadySentIsDoneAtOnce) {
  CanDrives d;
  // The fields are ParID, active, reserved and master. On CAN this table belongs to the interface,
  // so the master has to be part of the match.
  d.can.send[1] = {777, 1, 0, d.ax(0)};
  MC_MASTER_SEND_REQ r = d.request(0, 2, 777);
  EXPECT_EQ(MasterSendInit(&r, 13), MC_MSI_DONE);
  EXPECT_EQ(r.sendIndex, 1u);
  EXPECT_EQ(r.recvIndex, 1u);
  EXPECT_TRUE(d.calls.empty());
  // On CAN the send lock is the interface's own, which Drives::locksFree does not look at.
  EXPECT_EQ(d.can.posSendLock.lock, 0u);
  EXPECT_EQ(d.obj(0)->parListLock.lock, 0u);
}

TEST(McNetTransfer, CanSendListNamesTheChannel) {
  CanDrives d;
  d.can.send[0] = {900, 1, 0, d.ax(4)};  // another master's value
  MC_MASTER_SEND_REQ r = d.request(0, 2, 777);
  ASSERT_EQ(d.run(r, 13), MC_MSI_DONE);
  ASSERT_EQ(d.count(567, 512), 1u);
  const MC_PAR_LIST& l = d.obj(0)->parList;
  // The length counts bytes, 20 for an entry, so this is one entry; the data point list further
  // down has 80 for four.
  EXPECT_EQ(l.hdr.length, 20u);
  EXPECT_EQ(l.entry[0].ParID, 485u);
  uint16_t v = 0;
  std::memcpy(&v, l.entry[0].Value, 2);
  EXPECT_EQ(v, 777u);
  EXPECT_EQ(l.hdr.listMode, MC_LIST_MODE_PAR);
  EXPECT_EQ(d.can.send[1].active, 1u);
  EXPECT_EQ(d.can.send[1].master, d.ax(0));
  EXPECT_EQ(r.recvIndex, 1u) << "on CAN the slave receives on the send channel";
  EXPECT_EQ(d.can.posSendLock.lock, 0u);
}

// ---- network data points ----

TEST(McNetTransfer, NetworkDataPointListAndReuse) {
  Drives d;
  MC_NET_DATA_REQ r{};
  r.axis = d.ax(2);
  r.station = 17;
  r.bitOffset = 96;
  r.dataType = 5;
  r.interpolation = 2;
  r.state = MC_NDI_START;
  ASSERT_EQ(ReceiveNetworkDataInit(&r, 115), MC_MSI_PENDING);
  ASSERT_EQ(d.count(567, 512), 1u);
  const MC_PAR_LIST& l = d.obj(2)->parList;
  ASSERT_EQ(l.hdr.length, 80u);
  EXPECT_EQ(l.entry[0].ParID, 602u);
  EXPECT_EQ(l.entry[1].ParID, 922u);
  EXPECT_EQ(l.entry[2].ParID, 923u);
  EXPECT_EQ(l.entry[3].ParID, 593u);
  uint32_t st = 0;
  std::memcpy(&st, l.entry[3].Value, 4);
  // One 32-bit value holds two numbers: the station 17 in the low half and ParID 922 in the high
  // half.
  EXPECT_EQ(st, 17u | 922u << 16);
  EXPECT_EQ(l.hdr.tailCount, 1u);
  EXPECT_EQ(l.hdr.entryFormat, MC_ENTRY_PLAIN);
  // The test writes the list's outcome itself, so that the list could be inspected while still
  // pending.
  d.obj(2)->parList.hdr.accepted = 1;
  d.obj(2)->parList.hdr.transferred = 4;
  ASSERT_EQ(ReceiveNetworkDataInit(&r, 115), MC_MSI_DONE);
  const MC_RECV_CHANNEL& ch = d.mcmod(1)->recvChannels[0];
  EXPECT_EQ(ch.active, 1u);
  EXPECT_EQ(ch.master, d.ax(2)) << "a data point names the receiving axis";
  EXPECT_TRUE(d.locksFree(2));
  MC_NET_DATA_REQ again = r;
  // The copy keeps what the finished request holds; only the state is rewound, so the second pass
  // searches the channels anew and finds the entry.
  again.state = MC_NDI_START;
  EXPECT_EQ(ReceiveNetworkDataInit(&again, 115), MC_MSI_DONE) << "the same point: no list";
  EXPECT_EQ(d.count(567, 512), 1u);
}

TEST(McNetTransfer, NetworkDataPointAbortedListReleasesItsLocks) {
  Drives d;
  MC_NET_DATA_REQ r{};
  r.axis = d.ax(2);
  r.station = 3;
  r.state = MC_NDI_START;
  ASSERT_EQ(ReceiveNetworkDataInit(&r, 115), MC_MSI_PENDING);
  d.obj(2)->parList.hdr.aborted = 1;
  EXPECT_EQ(ReceiveNetworkDataInit(&r, 115), MC_MSI_ABORTED);
  EXPECT_TRUE(d.locksFree(2));
  // A channel is entered as active only once its list has been taken, so an aborted one leaves the
  // entry free for the next request.
  EXPECT_EQ(d.mcmod(1)->recvChannels[0].active, 0u);
}

}  // namespace
