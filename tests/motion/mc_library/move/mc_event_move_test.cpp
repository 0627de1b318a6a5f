// The event move blocks on a drive channel wired by hand (mc_channel_rig.hpp), called once
// per task cycle. The NC manager's side (each list accepted, the cyclic areas rotating)
// and the drive's (the event-start status in the cyclic image, the command word and the
// movement-finished flag) are played by the test.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "../core/mc_channel_rig.hpp"
#include "mc_axis_state.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_event_move.h"
#include "orv10/mc/mc_move.h"

namespace {

// One parameter list entry as the checks see it: the parameter number and its value widened to 32
// bits. Signed values come back as their bit pattern, so a negative target has to be cast before
// it is compared.
struct Entry {
  uint16_t par;
  uint32_t value;
};
using List = std::vector<Entry>;

// Fixture with one homed, powered axis at standstill. A test alternates a call of its block with
// serve(), which stands for one task cycle; sent lists collect in lists, and status() and drive()
// set what the block reads back on its next call.
class McEventMove : public ::testing::Test {
 protected:
  void SetUp() override {
    MC_OBJ* o = rig.obj(0);
    // Scaling used by all expected numbers: 100 drive units per unit, so the period of 36000 is
    // 360 units and a position of 90 becomes 9000. invFactor and halfInvFactor must be changed
    // together with factor.
    o->factor = 100;
    o->invFactor = 0.01f;
    o->halfInvFactor = 0.005f;
    o->period = 36000;
    o->plcState = mcAXIS_STANDSTILL;
    o->axisReady = 1;
    o->speedLimitPos = o->speedLimitNeg = 1.0e6f;
    rig.axes[0].put8(NC_AX_CONTROLLER_ON, 1);
    rig.axes[0].put8(NC_AX_HOMING_OK, 1);
  }
  // The manager's half of a cycle, to be called after the block. A list is taken only if a new
  // call was made since the last serve() and its header shows it as neither transferred, accepted,
  // rejected nor aborted, so each list is recorded and accepted once.
  void serve() {
    MC_PAR_LIST_HDR& h = rig.obj(0)->parList.hdr;
    if (rig.calls.size() != served && h.transferred == 0 && !h.accepted && !h.rejected && !h.aborted) {
      List v;
      for (unsigned i = 0; i < rig.entries(); ++i) {
        const MC_PAR_ENTRY& e = rig.list().entry[i];
        // Values shorter than four bytes are zero-extended because x starts at 0, and the copy is
        // capped at four so that a longer value cannot write past x.
        uint32_t x = 0;
        std::memcpy(&x, e.Value, std::min<unsigned>(e.ValueLength, 4));
        v.push_back({e.ParID, x});
        // In lists of format 255 the value is also written through to the entry's shadow at its
        // full length, before the list is accepted.
        if (h.entryFormat == 255 && e.pShadow) std::memcpy(e.pShadow, e.Value, e.ValueLength);
      }
      lists.push_back(v);
      rig.accept();
    }
    served = rig.calls.size();
    MC_CYC_SECTION& c = rig.mcmod(0)->cyc;
    // Both counters become equal and one past the larger of the rotation target and the last sent
    // count: target 8 and sent 5 give 9. This happens in every cycle, with or without a list, and
    // the cast wraps 255 + 1 to 0.
    c.counterReceived = c.counterSent = static_cast<uint8_t>(std::max<int>(c.rotationTarget, c.counterSent) + 1);
  }
  // Calls the block and serves it until done() holds or max cycles have passed. done() is tested
  // before each call, so the block is not called again once the state is reached, though that last
  // call is still served. Running out of cycles reports nothing, hence the ASSERT on the state
  // after each run().
  template <class B, class F>
  void run(B& b, void (*fn)(B*), F done, int max = 40) {
    for (int i = 0; i < max && !done(); ++i) {
      fn(&b);
      serve();
    }
  }
  // pos is the block's own statusImgPos, so this is used only after run() has brought the block to
  // state 30.
  void status(int16_t pos, uint8_t s) { rig.mcmod(0)->cyc.image[pos] = s; }
  void drive(uint16_t cmd, uint8_t finished) {
    rig.axes[0].put16(NC_AX_DRIVE_CMD, cmd);
    rig.axes[0].put8(NC_AX_MOVE_FINISHED, finished);
  }
  // Returns the first entry with this number, or nullptr. For a parameter written twice in a list,
  // such as the event function's E, that is the earlier value. The pointer refers into l and is
  // valid only as long as l is unchanged.
  static const Entry* find(const List& l, uint16_t par) {
    for (const Entry& e : l)
      if (e.par == par) return &e;
    return nullptr;
  }
  // Ready-to-start block in mode 1 with edge 1; the tests override single inputs before the first
  // call. additive() differs in event parameter and edge, which lets a test tell the two blocks'
  // lists apart.
  MC_KV_EventMoveAbsolute_typ absolute(float pos) {
    MC_KV_EventMoveAbsolute_typ b{};
    b.Axis = rig.ax(0);
    b.Event = {463, 1, 0};
    b.Position = pos;
    b.Velocity = 10.0f;
    b.Acceleration = b.Deceleration = 100.0f;
    b.Mode = 1;
    b.Enable = 1;
    return b;
  }
  MC_KV_EventMoveAdditive_typ additive(float dist) {
    MC_KV_EventMoveAdditive_typ b{};
    b.Axis = rig.ax(0);
    b.Event = {464, 0, 0};
    b.Distance = dist;
    b.Velocity = 10.0f;
    b.Acceleration = b.Deceleration = 100.0f;
    b.Mode = 1;
    b.Enable = 1;
    return b;
  }
  mctest::ChannelRig rig;
  // Value of rig.calls.size() at the last serve(); a difference means that the block has issued a
  // call since.
  size_t served = 0;
  // Every accepted list in order of sending, so back() is the newest one.
  std::vector<List> lists;
};

// Mode 1: the list prepares the move, the block waits for the event, Done only after the
// event and the movement it started.
TEST_F(McEventMove, AbsoluteModeOneDoneAfterTheEventAndTheMovement) {
  auto b = absolute(90.0f);
  run(b, MC_KV_EventMoveAbsolute, [&] { return b.state == 30 || b.Error; });
  ASSERT_EQ(b.state, 30u) << b.ErrorID;
  const List& l = lists.back();
  // The parameter numbers depend on the slots the block was given, so they are computed from its
  // outputs instead of being written as constants.
  const uint16_t s = b.eventSlot, t = b.targetSlot, E = static_cast<uint16_t>(0x9220u + s), T = static_cast<uint16_t>(0x8800u + t);
  EXPECT_EQ(l.front().par, 777u);
  EXPECT_EQ(l.front().value, E);
  ASSERT_NE(find(l, 0x9208u + s), nullptr);
  EXPECT_EQ(find(l, 0x9200u + s)->value, 463u) << "the event ParID";
  EXPECT_EQ(find(l, E)->value, 0u) << "reset before the first edge code";
  EXPECT_EQ(find(l, 1016)->value, E + 8u) << "the event is the function's output";
  EXPECT_EQ(find(l, 1017)->value, T);
  // 90 units times factor 100.
  EXPECT_EQ(find(l, T)->value, 9000u);
  EXPECT_EQ(find(l, 1019)->value, 931u) << "on a period: the period target";
  // The start entry has to be last, after the event, the target and the mode have been written.
  EXPECT_EQ(l.back().par, 1015u);
  EXPECT_EQ(l.back().value, 1u);
  // find() would show only the first write to E, so all writes are gathered to check their order:
  // 0 first, then the code 10 for edge 1.
  std::vector<uint32_t> e_values;
  for (const Entry& e : l)
    if (e.par == E) e_values.push_back(e.value);
  EXPECT_EQ(e_values, (std::vector<uint32_t>{0u, 10u}));
  EXPECT_EQ(rig.calls.back().action, 2560u);
  EXPECT_EQ(rig.calls.back().fb, 61u);
  EXPECT_EQ(rig.obj(0)->plcState, 1538u);
  EXPECT_EQ(rig.obj(0)->activeFbId, 61u);
  EXPECT_FLOAT_EQ(rig.obj(0)->cmdTargetUnits, 90.0f);
  // the drive arms: status 1 (waiting)
  status(b.statusImgPos, 1);
  for (int i = 0; i < 3; ++i) {
    MC_KV_EventMoveAbsolute(&b);
    serve();
    EXPECT_TRUE(b.WaitingForEvent) << i;
    EXPECT_TRUE(b.Busy);
    EXPECT_FALSE(b.Done);
  }
  // the event: status 0, the drive moves
  status(b.statusImgPos, 0);
  // Status 0 alone must not count as finished: the command word is still 1 and the movement flag
  // 0, so Done has to wait for drive(0, 1).
  drive(1, 0);
  MC_KV_EventMoveAbsolute(&b);
  serve();
  EXPECT_FALSE(b.WaitingForEvent);
  EXPECT_FALSE(b.Done) << "still moving";
  drive(0, 1);
  MC_KV_EventMoveAbsolute(&b);
  EXPECT_TRUE(b.Done);
  EXPECT_FALSE(b.Busy);
  EXPECT_EQ(rig.obj(0)->plcState, mcAXIS_STANDSTILL);
  b.Enable = 0;
  MC_KV_EventMoveAbsolute(&b);
  EXPECT_FALSE(b.Done) << "the output falls with Enable";
}

TEST_F(McEventMove, TargetParIdGivenNoVariablesFunction) {
  auto b = absolute(90.0f);
  // With a parameter number given, the list points 1017 straight at it. No slot on stack 16 is
  // taken, and 1019 carries 115 instead of the 931 used for a period target.
  b.PositionParID = 1234;
  run(b, MC_KV_EventMoveAbsolute, [&] { return b.state == 30 || b.Error; });
  ASSERT_EQ(b.state, 30u) << b.ErrorID;
  EXPECT_EQ(rig.mcmod(0)->vlxStacks[16].used, 0u);
  EXPECT_EQ(find(lists.back(), 1017)->value, 1234u);
  EXPECT_EQ(find(lists.back(), 1019)->value, 115u);
}

TEST_F(McEventMove, SecondBlockFindsTheEventFunctionAndEdgeChangeResetsItFirst) {
  auto a = absolute(90.0f);
  run(a, MC_KV_EventMoveAbsolute, [&] { return a.state == 30 || a.Error; });
  ASSERT_EQ(a.state, 30u) << a.ErrorID;
  // The first block is released while still waiting for its event; its event function stays on the
  // channel and the second block takes over the same slot.
  a.Enable = 0;
  MC_KV_EventMoveAbsolute(&a);
  auto b = additive(5.0f);  // edge 0
  run(b, MC_KV_EventMoveAdditive, [&] { return b.state == 30 || b.Error; });
  ASSERT_EQ(b.state, 30u) << b.ErrorID;
  EXPECT_EQ(b.eventSlot, a.eventSlot);
  EXPECT_EQ(rig.mcmod(0)->vlxStacks[3].used, 1u) << "one event function on the channel";
  const List& l = lists.back();
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const Entry& e) { return e.par == 777u; }), 0)
      << "both functions were created already";
  const uint16_t E = static_cast<uint16_t>(0x9220u + b.eventSlot);
  std::vector<uint32_t> e_values;
  for (const Entry& e : l)
    if (e.par == E) e_values.push_back(e.value);
  EXPECT_EQ(e_values, (std::vector<uint32_t>{0u, 12u})) << "E = 0, then the new edge code";
  EXPECT_EQ(find(l, 0x9200u + b.eventSlot)->value, 464u);
}

// Mode 1 on a period: the target from the present position by the signed remainder.
TEST_F(McEventMove, AdditiveModeOneNegativeTargetKeepsItsSign) {
  // The sent target is base + pos + dist * 100, and it always equals targetBase + inPeriod. Row
  // two: 36000 + 100 - 300 = 35800, kept as base 36000 and position -200. Row three: 35000 + 2000
  // = 37000 passes the period end, giving base 36000 and position 1000. A floor remainder would
  // turn the -200 into 35800 and fail here.
  struct C {
    int32_t base, pos;
    float dist;
    int32_t start, inPeriod, targetBase;
  } const cases[] = {
      {0, 100, -3.0f, -200, -200, 0},
      {36000, 100, -3.0f, 35800, -200, 36000},
      {0, 35000, 20.0f, 37000, 1000, 36000},
  };
  for (const C& c : cases) {
    MC_OBJ* o = rig.obj(0);
    o->periodBase = c.base;
    o->periodPos = c.pos;
    // The previous pass left the axis claimed by an event move, so the state and the active block
    // are put back before a new block starts.
    o->plcState = mcAXIS_STANDSTILL;
    o->activeFbId = 0;
    auto b = additive(c.dist);
    run(b, MC_KV_EventMoveAdditive, [&] { return b.state == 30 || b.Error; });
    ASSERT_EQ(b.state, 30u) << b.ErrorID;
    const uint16_t T = static_cast<uint16_t>(0x8800u + b.targetSlot);
    EXPECT_EQ(static_cast<int32_t>(find(lists.back(), T)->value), c.start) << c.pos << " " << c.dist;
    EXPECT_EQ(o->cmdPeriodPos, c.inPeriod) << c.pos << " " << c.dist;
    EXPECT_EQ(o->cmdPeriodBase, c.targetBase) << c.pos << " " << c.dist;
    EXPECT_FLOAT_EQ(o->cmdTargetUnits, static_cast<float>(c.inPeriod) * 0.01f);
    EXPECT_EQ(find(lists.back(), 1019)->value, 115u);
    b.Enable = 0;
    MC_KV_EventMoveAdditive(&b);
  }
}

// Direction 8 takes a target outside the period; the commanded target is its place in the
// period by the floor remainder, 0 <= position < period (36000 drive units, factor 100),
// also for a negative target.
TEST_F(McEventMove, AbsoluteTargetWithinThePeriodIsNeverNegative) {
  // -90 units are -9000 drive units; the floor remainder by 36000 is 27000, or 270 units, where a
  // plain C++ remainder would stay at -9000. Likewise -0.5 gives -50, then 35950, or 359.5. The
  // exact multiple -360 must give 0 and not 360.
  const struct { float pos, in_period; } rows[] = {{-90.0f, 270.0f}, {450.0f, 90.0f}, {-360.0f, 0.0f}, {-0.5f, 359.5f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.pos);
    MC_OBJ* o = rig.obj(0);
    o->plcState = mcAXIS_STANDSTILL;
    o->activeFbId = 0;
    auto b = absolute(r.pos);
    b.Direction = 8;
    run(b, MC_KV_EventMoveAbsolute, [&] { return b.state == 30 || b.Error; });
    ASSERT_EQ(b.state, 30u) << b.ErrorID;
    EXPECT_NEAR(o->cmdTargetUnits, r.in_period, 1e-3f);
    EXPECT_GE(o->cmdTargetUnits, 0.0f);
    b.Enable = 0;
    MC_KV_EventMoveAbsolute(&b);
  }
}

TEST_F(McEventMove, RefusedStarts) {
  struct C {
    const char* what;
    float pos;
    uint8_t dir, edge;
    // Each row spoils one input of an otherwise valid block. Position 360 is the first value
    // outside, since the period includes 0 but not its end. The error must show after a single
    // call, without serve().
    uint16_t mode, err;
  } const cases[] = {{"outside the period", 360.0f, 0, 0, 1, 29225},
                     {"direction", 10.0f, 4, 0, 1, 29217},
                     {"edge", 10.0f, 0, 2, 1, 29217},
                     {"mode", 10.0f, 0, 0, 4, 29217}};
  for (const C& c : cases) {
    auto b = absolute(c.pos);
    b.Direction = c.dir;
    b.Event.Edge = c.edge;
    b.Mode = c.mode;
    MC_KV_EventMoveAbsolute(&b);
    EXPECT_TRUE(b.Error) << c.what;
    EXPECT_EQ(b.ErrorID, c.err) << c.what;
  }
  MC_KV_EventMoveVelocity_typ v{};
  v.Axis = rig.ax(0);
  v.Velocity = 10.0f;
  v.Mode = 2;
  v.Event.ParID = 463;
  v.Enable = 1;
  MC_KV_EventMoveVelocity(&v);
  EXPECT_EQ(v.ErrorID, 29217u) << "mode 2 is not a velocity mode";
}

TEST_F(McEventMove, VelocityInVelocityAfterTheEvent) {
  MC_KV_EventMoveVelocity_typ v{};
  v.Axis = rig.ax(0);
  v.Velocity = 10.0f;
  v.Acceleration = v.Deceleration = 100.0f;
  v.Direction = 0;
  v.Mode = 1;
  v.Event = {463, 1, 0};
  v.Enable = 1;
  run(v, MC_KV_EventMoveVelocity, [&] { return v.state == 30 || v.Error; });
  ASSERT_EQ(v.state, 30u) << v.ErrorID;
  const uint16_t T = static_cast<uint16_t>(0x8800u + v.targetSlot);
  EXPECT_EQ(find(lists.back(), 1018)->value, T + 32u);
  EXPECT_EQ(find(lists.back(), 1019)->value, 169u);
  status(v.statusImgPos, 1);
  MC_KV_EventMoveVelocity(&v);
  serve();
  EXPECT_TRUE(v.WaitingForEvent);
  EXPECT_FALSE(v.InVelocity);
  status(v.statusImgPos, 0);
  // The commanded speed is 10 units/s times 100, so 1000 drive units/s. At 500 the event has
  // passed but the speed is not reached; 1000.2 is accepted, so the comparison allows a small
  // deviation.
  rig.axes[0].putf(NC_AX_MONITOR_SPEED, 500.0f);
  MC_KV_EventMoveVelocity(&v);
  serve();
  EXPECT_FALSE(v.InVelocity) << "accelerating";
  rig.axes[0].putf(NC_AX_MONITOR_SPEED, 1000.2f);
  MC_KV_EventMoveVelocity(&v);
  EXPECT_TRUE(v.InVelocity);
  EXPECT_EQ(rig.obj(0)->plcState, 1793u);
}

// The event move's ticket after 256 commands: a block waiting for its event that was not
// called meanwhile, whose old ticket the 256th command (another event move's) holds
// again, is not the owner: it ends with CommandAborted, and the later block keeps the
// axis.
TEST_F(McEventMove, An8BitTicketThatWentRoundIsNotTheOwnersAgain) {
  rig.obj(0)->period = 0;
  auto a = absolute(90.0f);
  run(a, MC_KV_EventMoveAbsolute, [&] { return a.state == 30 || a.Error; });
  ASSERT_EQ(a.state, 30u) << a.ErrorID;
  ASSERT_EQ(rig.obj(0)->activeTicket, a.ticket);
  MC_MoveVelocity_typ m{};
  m.Axis = rig.ax(0);
  m.Velocity = 6.0f;
  m.Acceleration = m.Deceleration = 100.0f;
  // 255 velocity moves plus the later event move make 256 commands, which brings an 8-bit ticket
  // back to the value a holds. Block a must not be called in between, or it would notice the loss
  // of the axis early.
  for (int k = 0; k < 255; ++k) {
    m.Execute = 1;
    MC_MoveVelocity(&m);
    serve();
    // The second call lets the block see its accepted list; Execute then falls with a call of its
    // own, so that the next pass gives a fresh rising edge and a new ticket.
    MC_MoveVelocity(&m);
    ASSERT_EQ(rig.obj(0)->activeTicket, m.ticket) << k;
    m.Execute = 0;
    MC_MoveVelocity(&m);
  }
  auto b = absolute(45.0f);
  run(b, MC_KV_EventMoveAbsolute, [&] { return b.state == 30 || b.Error; });
  ASSERT_EQ(b.state, 30u) << b.ErrorID;
  ASSERT_EQ(rig.obj(0)->activeTicket, a.ticket) << "the 8-bit ticket has gone round";
  // Ticket and block type now both match a, so neither of them can tell a from b; a has to
  // recognise by other means that it lost the axis.
  ASSERT_EQ(rig.obj(0)->activeFbId, mcFB_EVENT_MOVE_ABSOLUTE);
  MC_KV_EventMoveAbsolute(&a);
  EXPECT_TRUE(a.CommandAborted);
  EXPECT_FALSE(a.Busy);
  MC_KV_EventMoveAbsolute(&b);
  EXPECT_TRUE(b.Busy) << "the later block keeps the axis";
  EXPECT_FALSE(b.CommandAborted);
}

}  // namespace
