// The network data and network initialisation blocks on hand-wired drive channels
// (mc_drives_rig.hpp). The devices and data points of MC_KV_InitReceiveNetworkEnc are
// declared on the simulated drive network, whose plAction the library's list names.
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "../core/mc_case_name.hpp"
#include "mc_drives_rig.hpp"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "orv10/mc/mc_net.h"
#include "zr/plk.h"
#include "zr/sim/plk.h"
#include "zr/sim/reset.h"

using mctest::Drives;

namespace {

// Sets up network data points, virtual encoders and network initialisation through the MC_KV
// blocks, on a rig that adds a simulated network with one device to the three drives.
// MC_KV_InitReceiveNetworkEnc looks the named points up there, fills receive channels with a first
// list (512) and then sends the encoder's parameters in a second (2560). Both lists use the same
// parList of the axis, so a test must read the first before the block goes on. MC_KV_NetworkInit
// works on status bytes that the tests write themselves, because the rig's `answer` deals only
// with subjects 567 and 568.
class NetRig : public Drives {
 public:
  NetRig() {
    // The simulated network is shared by the whole process, so it is reset before the set-up and
    // again in the destructor; points left over from another test would otherwise still be
    // declared.
    zr_platform_reset();
    ZR_PLK_IF_CFG c{"IF1", 1, 1000, 2, 1, 0};
    zr_plk_add_interface(&c);
    zr_plk_add_device("IO1", 1);
    // After the names come, among others, the bit offset, the length in bits, the station and the
    // type code: Pos1 is at bit 96, 32 bits long, on station 17 with code 11. Pos3 and Time are
    // 16-bit points of code 3, which the test for mismatched types needs.
    for (const ZR_PLK_DATAPOINT& p : {ZR_PLK_DATAPOINT{"IO1", "Pos1", 1, 96, 32, 17, 11},
                                      ZR_PLK_DATAPOINT{"IO1", "Pos2", 1, 128, 32, 17, 11},
                                      ZR_PLK_DATAPOINT{"IO1", "Pos3", 1, 160, 16, 17, 3},
                                      ZR_PLK_DATAPOINT{"IO1", "Pos4", 1, 176, 32, 17, 11},
                                      ZR_PLK_DATAPOINT{"IO1", "Time", 1, 208, 16, 17, 3}})
      zr_plk_add_datapoint(&p);
    // Must equal the interface number of the declared points; with 2 the device is not found, as a
    // row of the refusal table shows.
    mod.bus = 1;
    mclist()->pPlAction = reinterpret_cast<void*>(&plAction);
  }
  ~NetRig() { zr_platform_reset(); }
  // The ParIDs in list order, repeats included. The header's length is in bytes and an entry takes
  // 20, so a length of 80 gives four.
  std::vector<uint16_t> parIds(int i) {
    std::vector<uint16_t> v;
    const MC_PAR_LIST& l = obj(i)->parList;
    for (unsigned e = 0; e < l.hdr.length / 20u; ++e) v.push_back(l.entry[e].ParID);
    return v;
  }
  // Reads four bytes of the entry with this ParID; if it occurs twice, the last one counts.
  // Callers mask a 16-bit parameter with 0xFFFF. A ParID that is not in the list gives 0xDEADBEEF,
  // so a missing entry does not pass for a 0.
  uint32_t value(int i, uint16_t par) {
    const MC_PAR_LIST& l = obj(i)->parList;
    uint32_t v = 0xDEADBEEF;
    for (unsigned e = 0; e < l.hdr.length / 20u; ++e)
      if (l.entry[e].ParID == par) std::memcpy(&v, l.entry[e].Value, 4);
    return v;
  }
};

// A valid set-up with one position, with Execute already high so that the first call starts it.
// Tests change single inputs from here.
MC_KV_InitReceiveNetworkEnc_typ encoder(ORV10AXIS_typ* ax, uint8_t mode) {
  MC_KV_InitReceiveNetworkEnc_typ b{};
  b.Axis = ax;
  b.Mode = mode;
  b.Device = "IO1";
  b.Position1 = "Pos1";
  b.IncrementsPerRevolution = 4096;
  b.Units = 1000;
  b.Revolutions = 1;
  b.RangeHigh = 65535;
  b.MaxCycleTime = 0.002f;
  b.FilterTime = 0.001f;
  b.Execute = 1;
  return b;
}

TEST(McNetData, EncoderWithOnePositionUsesOneChannel) {
  NetRig d;
  auto b = encoder(d.ax(0), 2);
  // Stops at state 4, when the receive channel's list has been issued but the encoder's has not
  // yet overwritten it.
  d.cycles([&] { MC_KV_InitReceiveNetworkEnc(&b); }, [&] { return b.Done || b.Error || b.state == 4; });
  ASSERT_FALSE(b.Error) << b.ErrorID;
  ASSERT_EQ(d.count(567, 512), 1u) << "the receive channel's list";
  EXPECT_EQ(d.parIds(0), (std::vector<uint16_t>{922, 923, 602, 593}));
  EXPECT_EQ(d.value(0, 922) & 0xFFFF, 96u);
  EXPECT_EQ(d.value(0, 923) & 0xFFFF, 4u) << "code 11 is a 32-bit value";
  EXPECT_EQ(d.value(0, 593), 17u | 922u << 16) << "the device's station";
  d.cycles([&] { MC_KV_InitReceiveNetworkEnc(&b); }, [&] { return b.Done || b.Error; });
  ASSERT_TRUE(b.Done) << b.ErrorID;
  EXPECT_EQ(b.ReceiveParID, 1379u);
  ASSERT_EQ(d.count(567, 2560), 1u) << "the virtual encoder's list";
  const std::vector<uint16_t> ids = d.parIds(0);
  // 1320 occurs twice, as first and last entry, so the order matters and the mode is read below by
  // its index 11.
  EXPECT_EQ(ids, (std::vector<uint16_t>{1320, 1330, 1323, 1324, 1325, 1308, 1309, 1311, 1315, 1316, 1312, 1320}));
  EXPECT_EQ(d.value(0, 1312) & 0xFFFF, 542u) << "the one input, receive channel 1";
  EXPECT_EQ(d.value(0, 1311), 2000u) << "the cycle time in microseconds";
  const MC_PAR_LIST& l = d.obj(0)->parList;
  uint32_t mode = 0;
  std::memcpy(&mode, l.entry[11].Value, 4);
  EXPECT_EQ(mode, 131102u);
  const MC_RECV_CHANNEL& ch = d.mcmod(0)->recvChannels[0];
  EXPECT_EQ(ch.active, 1u);
  EXPECT_EQ(ch.station, 17u);
  EXPECT_EQ(d.mcmod(0)->recvChannels[1].active, 0u);
  EXPECT_EQ(d.mcmod(0)->posRecvLock.lock, 0u);
  EXPECT_EQ(d.obj(0)->parListLock.lock, 0u);
}

// The encoder's times: the maximum cycle time goes to the drive in microseconds (32
// bits), the filter and extrapolation times as they are. A time that is not finite or
// below 0, or a cycle time whose microseconds do not fit 32 bits, ends in 29217 before
// any list; the sound and the largest cycle time that fits are taken.
TEST(McNetData, EncoderTimesNonFinite) {
  // 4295 s are 4295000000 microseconds, just above the 32-bit limit of 4294967295, while 4294 s
  // still fit.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* input;
    float value;
    bool refused;
  } rows[] = {{"MaxCycleTime", nan, true},       {"MaxCycleTime", inf, true},     {"MaxCycleTime", -inf, true},
              {"MaxCycleTime", -1.0f, true},     {"MaxCycleTime", 4295.0f, true}, {"MaxCycleTime", 4294.0f, false},
              {"MaxCycleTime", 0.002f, false},   {"FilterTime", nan, true},       {"FilterTime", inf, true},
              {"FilterTime", -1.0f, true},       {"ExtrapolationTime", nan, true}, {"ExtrapolationTime", -inf, true},
              {"ExtrapolationTime", -1.0f, true}};
  for (const Row& r : rows) {
    NetRig d;
    auto b = encoder(d.ax(0), 2);
    const std::string in = r.input;
    if (in == "MaxCycleTime") b.MaxCycleTime = r.value;
    if (in == "FilterTime") b.FilterTime = r.value;
    if (in == "ExtrapolationTime") b.ExtrapolationTime = r.value;
    d.cycles([&] { MC_KV_InitReceiveNetworkEnc(&b); }, [&] { return b.Done || b.Error; });
    if (r.refused) {
      EXPECT_TRUE(b.Error) << r.input << "=" << r.value;
      EXPECT_EQ(b.ErrorID, 29217u) << r.input << "=" << r.value;
      EXPECT_EQ(d.count(567, 512) + d.count(567, 2560), 0u) << r.input << "=" << r.value << ": no list";
    } else {
      EXPECT_TRUE(b.Done) << r.input << "=" << r.value << ": " << b.ErrorID;
      // Half a microsecond is added before the cut to an integer: 0.002 gives 2000.5 and so 2000.
      // The test repeats the float arithmetic because 4294000000 has no exact float.
      EXPECT_EQ(d.value(0, 1311), static_cast<uint32_t>((r.value + 0.0000005f) * 1000000.0f));
    }
  }
}

TEST(McNetData, EncoderOfFourPointsSendsTheInputsInListOrder) {
  NetRig d;
  auto b = encoder(d.ax(0), 3);
  b.Position3 = "Pos3";
  b.Position4 = "Pos4";
  b.Time = "Time";
  b.FilterOn = 1;
  d.cycles([&] { MC_KV_InitReceiveNetworkEnc(&b); }, [&] { return b.Done || b.Error; });
  EXPECT_TRUE(b.Error) << "third position of another type than the first";
  EXPECT_EQ(b.ErrorID, mcERR_SCALED_VALUE);
  // A call with Execute low clears the error, so that the next rising edge starts a new set-up
  // with the corrected position.
  b.Execute = 0;
  MC_KV_InitReceiveNetworkEnc(&b);
  b.Position3 = "Pos2";
  b.Execute = 1;
  d.cycles([&] { MC_KV_InitReceiveNetworkEnc(&b); }, [&] { return b.Done || b.Error; });
  ASSERT_TRUE(b.Done) << b.ErrorID;
  const std::vector<uint16_t> ids = d.parIds(0);
  // The first ten entries are the fixed part, the same count as in the list for one position; the
  // inputs follow from index 10. The third position (1313) comes after Time (1314), so the entries
  // do not follow the ParIDs' numeric order.
  EXPECT_EQ(std::vector<uint16_t>(ids.begin() + 10, ids.end()), (std::vector<uint16_t>{1312, 1314, 1313, 1327, 1320}))
      << "Position1, Time, third and fourth position, then the mode";
  uint32_t mode = 0;
  std::memcpy(&mode, d.obj(0)->parList.entry[ids.size() - 1].Value, 4);
  EXPECT_EQ(mode, 135198u + 0x100u);
}

// One refused set-up. `prepare` changes the rig or the block of a set-up for X0 in Mode 2 that
// would otherwise end Done, so the error comes from that one change.
struct EncCase {
  const char* name;
  void (*prepare)(NetRig&, MC_KV_InitReceiveNetworkEnc_typ&);
  uint16_t error;
};
const EncCase enc_cases[] = {
    {"no plAction", [](NetRig& d, MC_KV_InitReceiveNetworkEnc_typ&) { d.mclist()->pPlAction = nullptr; },
     mcERR_GENERAL_INTERNAL},
    {"unknown point", [](NetRig&, MC_KV_InitReceiveNetworkEnc_typ& b) { b.Position1 = "Nope"; }, mcERR_SCALED_VALUE},
    {"unknown device", [](NetRig&, MC_KV_InitReceiveNetworkEnc_typ& b) { b.Device = "IO9"; }, mcERR_SCALED_VALUE},
    {"device of another interface", [](NetRig& d, MC_KV_InitReceiveNetworkEnc_typ&) { d.mod.bus = 2; },
     mcERR_SCALED_VALUE},
    {"Position2 with Mode 2", [](NetRig&, MC_KV_InitReceiveNetworkEnc_typ& b) { b.Position2 = "Pos2"; },
     mcERR_SCALED_VALUE},
    {"Mode 5", [](NetRig&, MC_KV_InitReceiveNetworkEnc_typ& b) { b.Mode = 5; }, mcERR_SCALED_VALUE},
    {"virtual axis", [](NetRig& d, MC_KV_InitReceiveNetworkEnc_typ& b) { b.Axis = d.ax(1); }, mcERR_AXIS_TYPE},
    {"CAN axis", [](NetRig& d, MC_KV_InitReceiveNetworkEnc_typ&) { d.ax(0)->if_kind = 0; }, mcERR_NOT_ON_CAN},
    {"five used channels",
     [](NetRig& d, MC_KV_InitReceiveNetworkEnc_typ&) {
       // The channels are active for another axis and ParID, so none can be shared or taken.
       for (auto& ch : d.mcmod(0)->recvChannels) ch.master = d.ax(2), ch.active = 1, ch.masterParID = 1;
     },
     mcERR_NO_RECV_CHANNEL},
};
class McNetDataEnc : public ::testing::TestWithParam<EncCase> {};
TEST_P(McNetDataEnc, RefusesAsTheTableSays) {
  NetRig d;
  auto b = encoder(d.ax(0), 2);
  GetParam().prepare(d, b);
  d.cycles([&] { MC_KV_InitReceiveNetworkEnc(&b); }, [&] { return b.Done || b.Error; });
  EXPECT_TRUE(b.Error);
  EXPECT_EQ(b.ErrorID, GetParam().error);
  // The receive lock belongs to the drive channel, so this check also covers the row that uses the
  // virtual axis 1, which shares the channel with axis 0.
  EXPECT_EQ(d.mcmod(0)->posRecvLock.lock, 0u);
  EXPECT_EQ(d.obj(0)->parListLock.lock, 0u);
}
INSTANTIATE_TEST_SUITE_P(Table, McNetDataEnc, ::testing::ValuesIn(enc_cases), mctest::CaseName{});

TEST(McNetData, DataPointAlreadyReceivedNeedsNoList) {
  NetRig d;
  // Index 3 is channel 4. The entry agrees with the request in axis, station, offset, type and
  // interpolation, which is what lets the block end in one call without a list.
  MC_RECV_CHANNEL& ch = d.mcmod(1)->recvChannels[3];
  ch.active = 1;
  ch.master = d.ax(2);
  ch.station = 9;
  ch.bitOffset = 64;
  ch.dataType = 4;
  ch.interpolation = 1;
  MC_KV_InitReceiveNetworkData_typ b{};
  b.Axis = d.ax(2);
  b.StationNumber = 9;
  b.BitOffset = 64;
  b.DataType = 4;
  b.InterpolationMode = 1;
  b.Execute = 1;
  MC_KV_InitReceiveNetworkData(&b);
  EXPECT_TRUE(b.Done) << b.ErrorID;
  EXPECT_EQ(b.ReceiveParID, 902u) << "receive channel 4";
  EXPECT_TRUE(d.calls.empty());
  MC_KV_InitReceiveNetworkData_typ c = b;
  // The copy takes over Done and the high Execute, so it has to see Execute low once before it can
  // start again.
  c.Execute = 0;
  MC_KV_InitReceiveNetworkData(&c);
  c.BitOffset = 96;  // another point: a list on the first free channel
  c.Execute = 1;
  d.cycles([&] { MC_KV_InitReceiveNetworkData(&c); }, [&] { return c.Done || c.Error; });
  ASSERT_TRUE(c.Done) << c.ErrorID;
  // Index 0 is the first free channel, although index 3 is in use; this gives 542, where channel 4
  // gave 902.
  EXPECT_EQ(c.ReceiveParID, 542u);
  EXPECT_EQ(d.count(567, 512), 1u);
}

// A failed MC_KV_InitReceiveNetworkEnc gives back the receive channels it took: with one of
// the five channels holding a data point of the axis, five points find four channels
// (29228), or the four-point list is rejected by the NC manager; a set-up of four points
// then finds its four channels free and ends Done.
TEST(McNetData, AFailedEncoderSetUpGivesBackItsChannels) {
  enum Fail { kNoChannel, kRejected };
  for (Fail fail : {kNoChannel, kRejected}) {
    SCOPED_TRACE(fail == kNoChannel ? "no channel for the fifth point" : "list rejected");
    NetRig d;
    // A fifth point for the encoder's Status input. With the data point set up below, 1 + 5
    // channels would be needed and there are five.
    const ZR_PLK_DATAPOINT status{"IO1", "Stat", 1, 240, 16, 17, 3};
    zr_plk_add_datapoint(&status);
    MC_KV_InitReceiveNetworkData_typ dp{};
    dp.Axis = d.ax(0);
    dp.StationNumber = 9;
    dp.BitOffset = 64;
    dp.DataType = 4;
    dp.Execute = 1;
    d.cycles([&] { MC_KV_InitReceiveNetworkData(&dp); }, [&] { return dp.Done || dp.Error; });
    ASSERT_TRUE(dp.Done) << dp.ErrorID;
    auto four = [&] {
      auto b = encoder(d.ax(0), 3);
      b.Position3 = "Pos2";
      b.Position4 = "Pos4";
      b.Time = "Time";
      return b;
    };
    auto first = four();
    if (fail == kNoChannel) first.Status = "Stat";
    if (fail == kNoChannel) {
      d.cycles([&] { MC_KV_InitReceiveNetworkEnc(&first); }, [&] { return first.Done || first.Error; });
      EXPECT_EQ(first.ErrorID, mcERR_NO_RECV_CHANNEL);
    } else {
      // Calls the block without `cycles`, whose answers would mark the list as accepted. It waits
      // in state 4 until the test writes the outcome.
      for (int i = 0; i < 20 && first.state != 4 && !first.Error; ++i) MC_KV_InitReceiveNetworkEnc(&first);
      ASSERT_EQ(first.state, 4u) << first.ErrorID;
      MC_PAR_LIST_HDR& h = d.obj(0)->parList.hdr;  // the NC manager takes the list and refuses it
      // Accepted and transferred are put to 0 so that rejected is the outcome the block sees.
      h.accepted = 0;
      h.transferred = 0;
      h.rejected = 1;
      MC_KV_InitReceiveNetworkEnc(&first);
      EXPECT_EQ(first.ErrorID, mcERR_SCALED_VALUE);
    }
    EXPECT_TRUE(first.Error);
    EXPECT_EQ(d.mcmod(0)->posRecvLock.lock, 0u);
    EXPECT_EQ(d.obj(0)->parListLock.lock, 0u);
    // Needs four channels with one of the five taken, so a single channel kept by the failed
    // set-up would end it in mcERR_NO_RECV_CHANNEL.
    auto second = four();
    d.cycles([&] { MC_KV_InitReceiveNetworkEnc(&second); }, [&] { return second.Done || second.Error; });
    EXPECT_TRUE(second.Done) << second.ErrorID;
    unsigned active = 0;
    for (const auto& ch : d.mcmod(0)->recvChannels) active += ch.active;
    EXPECT_EQ(active, 5u) << "the data point and the four positions";
  }
}

// Mode 260 is Done only once the initialisation it started has ended: on an axis, when its
// network-initialised byte is back (a restart byte left at 1 from an earlier boot counts
// for nothing); for the whole network, when every drive the NC manager marked started has
// its network back, although the network-global done byte is set from the start.
TEST(McNetData, NetworkInitIsDoneWhenTheInitialisationHasEnded) {
  NetRig d;
  MC_KV_NetworkInit_typ a{};
  a.Axis = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d.ax(0)));
  a.Mode = 260;
  a.Execute = 1;
  d.axes[0].put8(NC_AX_NET_INIT, 0);  // as the NC manager leaves them when it takes the command
  d.axes[0].put8(NC_AX_NET_PHASE, 1);
  d.axes[0].put8(NC_AX_RESTART, 1);   // from the first boot
  // Several calls, so that a Done given too early, in a cycle after the command, would show.
  for (int i = 0; i < 3; ++i) MC_KV_NetworkInit(&a);
  EXPECT_FALSE(a.Done) << "the initialisation still runs";
  EXPECT_TRUE(a.Busy);
  d.axes[0].put8(NC_AX_NET_INIT, 1);
  MC_KV_NetworkInit(&a);
  EXPECT_TRUE(a.Done);

  alignas(8) uint8_t global[NC_NET_GLOBAL_SIZE] = {};
  NC_OBJ_ELE ge{};  // the network-global object's element, as the NC manager keeps it
  ge.self = &ge;
  ge.data = global;
  ge.module = &d.mod;
  NC_OBJ_ELE* pge = &ge;
  // The object's data starts with a pointer to its own element, and that element points back to
  // the data and to itself. The buffer is aligned to 8 for this pointer.
  std::memcpy(global, &pge, sizeof pge);
  global[92] = 1;  // running
  global[93] = 1;  // done: set when the initialisation starts
  d.mclist()->pNetGlobal = global;
  d.mclist()->channelCount = 3;
  for (int i : {0, 2}) {  // two drives started, the third channel has none
    d.axes[static_cast<size_t>(i)].put8(NC_AX_NET_INIT, 0);
    d.axes[static_cast<size_t>(i)].put8(NC_AX_NET_PHASE, 1);
  }
  // This drive has no network either, but its phase byte 0 says that it was not started. Done must
  // not wait for it, or the block would stay busy for ever.
  d.axes[4].put8(NC_AX_NET_INIT, 0);
  d.axes[4].put8(NC_AX_NET_PHASE, 0);
  MC_KV_NetworkInit_typ g{};
  // This value in place of an axis address means the whole network.
  g.Axis = 0xFFFFFFFFu;
  g.Mode = 260;
  g.Execute = 1;
  for (int i = 0; i < 3; ++i) MC_KV_NetworkInit(&g);
  EXPECT_FALSE(g.Done);
  EXPECT_FALSE(g.Error) << g.ErrorID;
  d.axes[0].put8(NC_AX_NET_INIT, 1);
  MC_KV_NetworkInit(&g);
  EXPECT_FALSE(g.Done) << "one drive still initialising";
  d.axes[2].put8(NC_AX_NET_INIT, 1);
  MC_KV_NetworkInit(&g);
  EXPECT_TRUE(g.Done);
}

TEST(McNetData, NetworkInitModesAndTargets) {
  NetRig d;
  MC_KV_NetworkInit_typ b{};
  b.Axis = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d.ax(0)));
  // The axis itself is valid; the refusal comes from the mode, which needs the whole network as
  // target.
  b.Mode = 2;
  b.Execute = 1;
  MC_KV_NetworkInit(&b);
  EXPECT_EQ(b.ErrorID, mcERR_SCALED_VALUE) << "Mode 2 only for the whole network";
  MC_KV_NetworkInit_typ g{};
  g.Axis = 0xFFFFFFFFu;
  g.Mode = 260;
  g.Execute = 1;
  MC_KV_NetworkInit(&g);
  EXPECT_EQ(g.ErrorID, mcERR_NOT_INITIALISED) << "no network-global object";
  MC_KV_NetworkInit_typ v{};
  v.Axis = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d.ax(1)));
  v.Mode = 260;
  v.Execute = 1;
  MC_KV_NetworkInit(&v);
  EXPECT_EQ(v.ErrorID, mcERR_AXIS_TYPE) << "a real axis only";
  MC_KV_NetworkInit_typ a{};
  a.Axis = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d.ax(0)));
  a.Mode = 260;
  a.Execute = 1;
  // The bytes are set before the call because the rig records the command and leaves them as they
  // are; they stand for a drive that has begun its initialisation.
  d.axes[0].put8(NC_AX_NET_INIT, 0);
  d.axes[0].put8(NC_AX_NET_PHASE, 1);  // started
  MC_KV_NetworkInit(&a);
  ASSERT_EQ(d.count(403, 512), 1u);
  EXPECT_TRUE(a.Busy);
  MC_KV_NetworkInit(&a);
  EXPECT_TRUE(a.Busy) << "waiting while the initialisation runs";
  d.axes[0].put8(NC_AX_NET_INIT, 1);
  MC_KV_NetworkInit(&a);
  EXPECT_TRUE(a.Done);
  // From here on the rig refuses each command. A refusal ends this block in an error at once,
  // unlike the transfer engine, which tries its command again in the next cycle.
  d.action_result = 7;  // refused
  MC_KV_NetworkInit_typ r{};
  r.Axis = a.Axis;
  r.Mode = 261;
  r.Execute = 1;
  MC_KV_NetworkInit(&r);
  EXPECT_EQ(r.ErrorID, mcERR_SCALED_VALUE) << "command not accepted";
}

}  // namespace
