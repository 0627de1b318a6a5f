// The network ParID transfer blocks on hand-wired drive channels (mc_drives_rig.hpp),
// called once per task cycle; the NC manager's answers are played by the rig. The
// position conversion of a sent value is checked alone first.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <cstring>
#include "mc_drives_rig.hpp"
#include "mc_locks.h"
#include "mc_net_transfer.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_net.h"

using mctest::CanDrives;
using mctest::Drives;

namespace {

// Checks McNetPosition alone and then the MC_KV blocks built on the transfer engine, looking at
// their outputs as well as at the commands and tables behind them. A block is called through
// `cycles` until it reports an end or reaches its reading state, with the rig answering between
// calls. Values that a drive sends are placed with `sends` on the index the set-up chose. Blocks
// on one rig share its channel tables, so a transfer set up by one is found by the next, and
// several tests depend on that order.
TEST(McNetTransfer, SentPositionKeepsTheBlocksOwnPeriodBase) {
  // period 1000, factor 10, the block's base 0: one correction per call
  struct Step {
    // With base b the result is (raw - b) * 0.1, and a call moves b by at most one period. 1050
    // moves it to 1000 and gives 5. The first -30 is 1030 below that, moves it back to 0 and gives
    // -3; the second moves it on to -1000 and gives 97.
    int32_t raw;
    int32_t whole, base;
  } steps[] = {{990, 99, 0}, {1050, 5, 1000}, {-30, -3, 0}, {-30, 97, -1000}};
  // Declared outside the loop because the base carries over from call to call; with a new base for
  // each step the two equal raw values could not give different results.
  int32_t base = 0;
  for (const Step& s : steps) {
    int32_t whole = 0;
    float frac = 0;
    McNetPosition(s.raw, 0.0f, 1000, 0.1, &base, &whole, &frac);
    EXPECT_EQ(whole, s.whole) << s.raw;
    EXPECT_EQ(base, s.base) << s.raw;
  }
  int32_t whole = 0;
  float frac = 0;
  // The base is still -1000 from the loop but is not applied when the period is 0: 1234.5 * 0.1 =
  // 123.45, split into 123 and 0.45.
  McNetPosition(1234, 0.5f, 0, 0.1, &base, &whole, &frac);
  EXPECT_EQ(whole, 123) << "no period: the raw value";
  EXPECT_NEAR(frac, 0.45f, 1e-4f);
}

TEST(McNetTransfer, ReadCyclicPositionSendsThenReadsEveryCall) {
  Drives d;
  MC_OBJ* o = d.obj(0);
  o->period = 1000;
  o->factor = 10;
  o->invFactorD = 0.1;
  MC_KV_ReadCyclicPosition_typ b{};
  b.Axis = d.ax(0);
  b.Enable = 1;
  // State 9 is the reading state. Until then the block steps through the send configuration and
  // needs the rig's answers; afterwards it reads on every call and issues nothing, so it is called
  // directly.
  d.cycles([&] { MC_KV_ReadCyclicPosition(&b); }, [&] { return b.state == 9 || b.Error; });
  ASSERT_EQ(b.state, 9u) << b.ErrorID;
  EXPECT_EQ(d.count(568, 352), 1u);
  EXPECT_EQ(d.obj(0)->nwcCmd.sendParID, mc_parid_real[0]) << "ParID 0: the actual position";
  // The same sequence as in the McNetPosition test, now with the base held in the block. It gives
  // these results only if the base is still 0 when reading starts, which holds because the rig's
  // send data is zero during the set-up.
  const int32_t raws[] = {990, 1050, -30, -30};
  const int32_t expect[] = {99, 5, -3, 97};
  for (int i = 0; i < 4; ++i) {
    d.sends(0, b.setup.sendIndex, raws[i], 0.0f);
    MC_KV_ReadCyclicPosition(&b);
    EXPECT_TRUE(b.Valid);
    EXPECT_EQ(b.Position, expect[i]) << raws[i];
  }
  // A pending period change takes Valid away for that call, since the position could not be folded
  // into a settled period.
  o->moduloPending = 1;
  MC_KV_ReadCyclicPosition(&b);
  EXPECT_FALSE(b.Valid) << "while the period is set up";
  o->moduloPending = 0;
  b.Enable = 0;
  MC_KV_ReadCyclicPosition(&b);
  EXPECT_FALSE(b.Busy);
  EXPECT_EQ(b.state, 0u);
}

// A frame whose fraction is not finite, or whose position does not fit 32 bits once
// scaled, is not converted: the block keeps the last good position and reports it as not
// valid; the next good frame is taken again.
TEST(McNetTransfer, ReadCyclicPositionKeepsTheLastPositionForAFrameThatIsNoPositionNonFinite) {
  Drives d;
  MC_OBJ* o = d.obj(0);
  o->period = 0;
  o->factor = 1;
  o->invFactorD = 4.0;  // 4 user units per drive unit: 2^29 drive units reach 2^31
  MC_KV_ReadCyclicPosition_typ b{};
  b.Axis = d.ax(0);
  b.Enable = 1;
  d.cycles([&] { MC_KV_ReadCyclicPosition(&b); }, [&] { return b.state == 9 || b.Error; });
  ASSERT_EQ(b.state, 9u) << b.ErrorID;
  // `position` is what the block shows after the frame, also for a refused one, where it is the
  // last good value.
  struct Frame {
    int32_t raw;
    float fraction;
    bool valid;
    int32_t position;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const Frame frames[] = {
      {100, 0.0f, true, 400},          {100, nan, false, 400},       {100, inf, false, 400},
      // 2^31 user units, and one float step (64 drive units) below -2^31 and below 2^31
      {100, -inf, false, 400},         {536870912, 0.0f, false, 400},
      {-536870976, 0.0f, false, 400},  {536870848, 0.0f, true, 2147483392}, {-25, 0.0f, true, -100},
  };
  // One block takes the frames in order, so a refused row depends on the rows before it: the 400
  // comes from the first frame, 100 * 4. A row put in between with another good value would change
  // the expectations after it.
  for (const Frame& f : frames) {
    d.sends(0, b.setup.sendIndex, f.raw, f.fraction);
    MC_KV_ReadCyclicPosition(&b);
    EXPECT_EQ(b.Valid, f.valid) << f.raw << " " << f.fraction;
    EXPECT_EQ(b.Position, f.position) << f.raw << " " << f.fraction;
    // A NaN or infinite fraction must not reach the output, and a refused frame is not an error:
    // the block goes on reading.
    EXPECT_TRUE(std::isfinite(b.PositionFraction));
    EXPECT_FALSE(b.Error);
  }
}

TEST(McNetTransfer, ReadOnPlcRefusesCanAndMissingChannel) {
  CanDrives c;
  MC_KV_ReceiveParIDOnPLC_typ b{};
  b.Axis = c.ax(0);
  b.ParID = 428;
  b.Enable = 1;
  MC_KV_ReceiveParIDOnPLC(&b);
  EXPECT_EQ(b.ErrorID, mcERR_NOT_ON_CAN);
  Drives d;
  MC_KV_ReceiveParIDOnPLC_typ r{};
  r.Axis = d.ax(0);
  r.ParID = 428;
  r.Enable = 1;
  MC_KV_ReceiveParIDOnPLC(&r);
  EXPECT_EQ(r.ErrorID, mcERR_SCALED_VALUE) << "no send channel sends it";
  // The entry and the data must have the same index, because the block finds the channel by ParID
  // and then reads that channel's data.
  d.mcmod(0)->sendChannels[1] = {428, 1, 0};
  d.sends(0, 1, 4321, 0.25f);
  MC_KV_ReceiveParIDOnPLC_typ raw{};
  raw.Axis = d.ax(0);
  raw.ParID = 428;
  raw.Enable = 1;
  MC_KV_ReceiveParIDOnPLC(&raw);
  EXPECT_TRUE(raw.Valid) << raw.ErrorID;
  // The value comes out as the drive sent it, without the axis factor or period that
  // MC_KV_ReadCyclicPosition applies.
  EXPECT_EQ(raw.Value, 4321);
  EXPECT_FLOAT_EQ(raw.ValueFraction, 0.25f);
}

TEST(McNetTransfer, InitMasterParIdTransferGivesTheReceiveParId) {
  Drives d;
  MC_KV_InitMasterParIDTransfer_typ b{};
  b.Master = d.ax(0);
  b.Slave = d.ax(2);
  b.Execute = 1;
  d.cycles([&] { MC_KV_InitMasterParIDTransfer(&b); }, [&] { return b.Done || b.Error; });
  ASSERT_TRUE(b.Done) << b.ErrorID;
  // The ParID under which the slave reads the value depends on its receive channel: 542 for
  // channel 1, 543 for channel 2.
  EXPECT_EQ(b.ReceiveParID, 542u);
  EXPECT_EQ(d.count(568, 352), 1u);
  EXPECT_EQ(d.count(568, 353), 1u);
  MC_KV_InitMasterParIDTransfer(&b);
  EXPECT_TRUE(b.Done) << "held while Execute";
  b.Execute = 0;
  MC_KV_InitMasterParIDTransfer(&b);
  EXPECT_FALSE(b.Done);
  // a second slave of the same master: no new send configuration
  MC_KV_InitMasterParIDTransfer_typ c{};
  c.Master = d.ax(0);
  c.Slave = d.ax(4);
  c.SlaveChannel = 2;
  c.Execute = 1;
  d.cycles([&] { MC_KV_InitMasterParIDTransfer(&c); }, [&] { return c.Done || c.Error; });
  ASSERT_TRUE(c.Done) << c.ErrorID;
  EXPECT_EQ(c.ReceiveParID, 543u) << "the requested receive channel 2";
  EXPECT_EQ(d.count(568, 352), 1u);
}

TEST(McNetTransfer, RealAndVirtualAxisOfOneChannelAreDoneAtOnce) {
  Drives d;
  MC_KV_InitMasterParIDTransfer_typ b{};
  b.Master = d.ax(1);
  b.Slave = d.ax(0);
  b.MasterParID = 777;
  b.Execute = 1;
  // The engine's MC_MSI_SAME_CHANNEL becomes Done here. Nothing has to travel over the network, so
  // the slave reads the master's own ParID 777, and one call is enough.
  MC_KV_InitMasterParIDTransfer(&b);
  EXPECT_TRUE(b.Done);
  EXPECT_EQ(b.ReceiveParID, 777u);
  EXPECT_TRUE(d.calls.empty());
}

TEST(McNetTransfer, InitReceiveParIdOfAnUnsentParIdGives29217) {
  Drives d;
  MC_KV_InitReceiveParID_typ b{};
  b.Master = d.ax(0);
  b.Slave = d.ax(2);
  b.MasterParID = 777;
  b.Execute = 1;
  MC_KV_InitReceiveParID(&b);
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, mcERR_SCALED_VALUE);
  // once the master sends it, the receive side alone is configured
  MC_KV_InitSendParID_typ s{};
  s.Axis = d.ax(0);
  s.ParID = 777;
  // Naming the channel makes it reserved. The receive block then finds it by its ParID, which is
  // why masterChannel 2 appears in X2's command below.
  s.MasterChannel = 2;
  s.Execute = 1;
  d.cycles([&] { MC_KV_InitSendParID(&s); }, [&] { return s.Done || s.Error; });
  ASSERT_TRUE(s.Done) << s.ErrorID;
  EXPECT_EQ(s.SendChannel, 2u);
  EXPECT_EQ(d.mcmod(0)->sendChannels[1].reserved, 1u);
  // The block is still in its error with Execute high; a call with Execute low is needed before
  // the next one counts as a new start.
  b.Execute = 0;
  MC_KV_InitReceiveParID(&b);
  b.Execute = 1;
  b.InterpolationMode = 3;
  d.cycles([&] { MC_KV_InitReceiveParID(&b); }, [&] { return b.Done || b.Error; });
  ASSERT_TRUE(b.Done) << b.ErrorID;
  EXPECT_EQ(b.ReceiveParID, 542u);
  EXPECT_EQ(d.obj(2)->nwcCmd.masterChannel, 2u);
  EXPECT_EQ(d.obj(2)->nwcCmd.interpolation, 3u);
  // The one 352 came from MC_KV_InitSendParID; the receive block configures the slave alone.
  EXPECT_EQ(d.count(568, 352), 1u);
}

TEST(McNetTransfer, InitSendParIdChannel4Gives29217) {
  Drives d;
  MC_KV_InitSendParID_typ s{};
  s.Axis = d.ax(0);
  s.ParID = 777;
  // A drive has three send channels, so 4 is out of range; the refusal must leave both locks free.
  s.MasterChannel = 4;
  s.Execute = 1;
  MC_KV_InitSendParID(&s);
  EXPECT_TRUE(s.Error);
  EXPECT_EQ(s.ErrorID, mcERR_SCALED_VALUE);
  EXPECT_EQ(d.mcmod(0)->posSendLock.lock, 0u);
  EXPECT_EQ(d.obj(0)->parListLock.lock, 0u);
}

TEST(McNetTransfer, GetParIdTransferInfoListsTheChannels) {
  Drives d;
  MC_KV_InitMasterParIDTransfer_typ t{};
  t.Master = d.ax(0);
  t.Slave = d.ax(2);
  t.Execute = 1;
  d.cycles([&] { MC_KV_InitMasterParIDTransfer(&t); }, [&] { return t.Done || t.Error; });
  ASSERT_TRUE(t.Done);
  MC_KV_GetParIDTransferInfo_typ m{};
  m.Axis = d.ax(0);
  m.Execute = 1;
  MC_KV_GetParIDTransferInfo(&m);
  ASSERT_TRUE(m.Done) << m.ErrorID;
  // One of three send channels is in use on X0, and below one of five receive channels on X2.
  EXPECT_EQ(m.FreeSendChannels, 2u);
  EXPECT_EQ(m.SendChannelInfo[0].Active, 1u);
  EXPECT_EQ(m.SendChannelInfo[0].ParID, mc_parid_real[0]);
  MC_KV_GetParIDTransferInfo_typ s{};
  s.Axis = d.ax(2);
  s.Execute = 1;
  MC_KV_GetParIDTransferInfo(&s);
  ASSERT_TRUE(s.Done);
  EXPECT_EQ(s.FreeReceiveChannels, 4u);
  const MC_RECV_CHANNEL_INFO_typ& r = s.ReceiveChannelInfo[0];
  EXPECT_EQ(r.Active, 1u);
  EXPECT_EQ(r.ParID, mc_parid_real[0]);
  // The output holds the axis address in 32 bits, so the expectation is cut down in the same way.
  EXPECT_EQ(r.MasterAxis, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d.ax(0))));
  EXPECT_STREQ(r.MasterName, "X0");
  EXPECT_EQ(r.NodeNumber, 1u);
  EXPECT_EQ(r.MasterChannel, 1u);
  EXPECT_EQ(r.InterfaceKind, 1u);
  s.Execute = 0;
  MC_KV_GetParIDTransferInfo(&s);
  EXPECT_FALSE(s.Done);
  EXPECT_EQ(s.ReceiveChannelInfo[0].Active, 0u) << "outputs cleared when Execute falls";
  // a busy receive lock: the block waits, keeping the send lock
  uint8_t other = 0;
  ASSERT_TRUE(lockPositionReceive(d.ax(2), &other));
  s.Execute = 1;
  MC_KV_GetParIDTransferInfo(&s);
  EXPECT_FALSE(s.Done);
  EXPECT_TRUE(s.Busy);
  // The send lock is taken first and kept while waiting for the receive lock. After the release
  // one call completes the read and frees it.
  EXPECT_EQ(d.mcmod(1)->posSendLock.lock, 1u);
  unlockPositionReceive(d.ax(2), other);
  MC_KV_GetParIDTransferInfo(&s);
  EXPECT_TRUE(s.Done);
  EXPECT_EQ(d.mcmod(1)->posSendLock.lock, 0u);
}

TEST(McNetTransfer, GetParIdTransferInfoOnCanHasNoReceiveChannels) {
  CanDrives d;
  // The entry belongs to X0 while X2 is asked: on CAN the send channels are the interface's, so an
  // axis sees entries of other masters too. The five receive channels of the drive stay unused.
  d.can.send[0] = {777, 1, 0, d.ax(0)};
  MC_KV_GetParIDTransferInfo_typ m{};
  m.Axis = d.ax(2);
  m.Execute = 1;
  MC_KV_GetParIDTransferInfo(&m);
  ASSERT_TRUE(m.Done) << m.ErrorID;
  EXPECT_EQ(m.FreeReceiveChannels, 5u);
  EXPECT_EQ(m.FreeSendChannels, 2u) << "the interface's channel with a ParID";
  EXPECT_EQ(m.SendChannelInfo[0].ParID, 777u);
}

}  // namespace
