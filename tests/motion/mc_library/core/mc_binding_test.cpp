// The library's binding on a hand-made NC list: one block laid out with the records of
// every module, channel and axis, the hooks entered last; each refused check logged with
// its text and ended with 29498; CAN modules counted per interface; unusable channels
// blocked; loader phases other than 1 ignored.
#include <gtest/gtest.h>
#include <ostream>
#include "mc_case_name.hpp"
#include "mc_hand_list.hpp"
#include "mc_binding.h"
#include "mc_globals.h"
#include "mc_hooks.h"
#include "mc_validate.h"
#include "orv10/mc/mc_errors.h"
#include "zr/sim/fault.h"
#include "zr/sim/sm.h"
#include "zr/sim/symbols.h"
#include <algorithm>
#include <cmath>

namespace {

using mctest::HandList;
using mctest::logged;

// A test arranges the hand-made list h, installs it and then calls Init, which looks up the NC
// manager's objects through it. The tests compare exact log entries and allocation counts, hence
// the platform reset around each of them.
class McBinding : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
  void TearDown() override {
    // The exit comes first: it takes the library's pointers out of the list, which still exists
    // because fixture members are destroyed after TearDown. Tests that have already called it make
    // this a second exit, which must do no harm.
    exitMCLibrary(1);
    initError = 0;  // a fresh load of the module starts unbound but without the mark
    zr_platform_reset();
  }
  // The axis structure is read by byte offset; memcpy avoids an access through a pointer of the
  // wrong type or alignment.
  static int32_t sw(const ORV10AXIS_typ* ax, unsigned ofs) {
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(ax) + ofs, 4);
    return v;
  }
  static void set_sw(ORV10AXIS_typ* ax, unsigned ofs, int32_t v) { std::memcpy(reinterpret_cast<uint8_t*>(ax) + ofs, &v, 4); }
  static bool contains(const std::vector<std::string>& log, const std::string& s) {
    return std::find(log.begin(), log.end(), s) != log.end();
  }
  HandList h;
};

// One channel with a real axis (element 0) and a virtual one (element 3) is given odd
// configuration values, bound, checked record by record and unbound again. The checks after the
// exit matter as much as those before: the NC manager must keep no pointer into the freed block.
TEST_F(McBinding, BindsTheAxesIntoOneBlockAndEntersItsHooksLast) {
  auto& m = h.add(NC_MOD_KIND_PLK, 0, 1);
  ORV10AXIS_typ* x1 = HandList::axis(m, 0);
  std::strcpy(x1->name, "X1");
  // 8388608 is 2^23, one more than the largest period that is accepted. The axis therefore counts
  // as one without a period, and that in turn makes its software end subject to the clamp.
  m.state[0].plc_period = 8388608;  // beyond the 24-bit range: no period
  m.state[0].plc_factor = 0;        // taken as 1
  set_sw(x1, NC_AX_SW_END_POS, 10000000);
  auto* xb = reinterpret_cast<uint8_t*>(x1);
  xb[NC_AX_HOMING_PROCEDURE] = 7;
  xb[NC_AX_HOMING_FLAGS + 3] = 1;
  xb[NC_AX_HOMING_FLAGS + 2] = 1;  // not one of the two configuration bytes
  h.install();
  ASSERT_EQ(Init(1), 0);
  // Init answers 0 even when the binding was refused, so success has to be read from initError.
  ASSERT_EQ(initError, 0u) << ::testing::PrintToString(logged());
  EXPECT_EQ(h.list.cycle_hook, reinterpret_cast<void*>(&cyclicBeginFunction));
  EXPECT_EQ(h.list.cycle_hook_arg, p_mc_list);
  EXPECT_EQ(h.list.cyc_data_hook, reinterpret_cast<void*>(&TcFunctCyclicPlkData));
  EXPECT_EQ(h.list.cyc_data_hook_arg, p_mc_list);
  ASSERT_NE(p_mc_list, nullptr);
  // The records of nodes, channels and axes share a single allocation, so one free at exit
  // releases them together.
  EXPECT_EQ(zr_sm_tmp_alloc_calls(), 1u);
  EXPECT_EQ(p_mc_list->nodeCount, 1u);
  EXPECT_EQ(p_mc_list->channelCount, 1u);

  MC_OBJ* o = &p_mc_list->pMcObjs[0];
  EXPECT_EQ(m.ele[0].mc_obj, o) << "element +32 names the axis's record";
  EXPECT_EQ(m.ele[3].mc_obj, o + 1) << "the virtual axis's record follows";
  // The NC manager's axis state points straight at the state word inside the library's block,
  // which is why the exit has to reset this pointer.
  EXPECT_EQ(m.state[0].plc_state_word, &o->plcState);
  EXPECT_EQ(o->factor, 1u);
  EXPECT_EQ(o->period, 0);
  EXPECT_FLOAT_EQ(o->invFactor, 1.0f);
  EXPECT_FLOAT_EQ(o->halfInvFactor, 0.5f);
  EXPECT_EQ(o->pParIdTab, p_mc_list->pParIdReal);
  EXPECT_EQ(o->pParIdTab[0], 428u);
  EXPECT_EQ(o[1].pParIdTab[0], 412u);
  EXPECT_EQ(o->pMcMod->pMcObjReal, o);
  EXPECT_EQ(o->pNode->pCycLimits, &p_mc_list->cycLimits[MC_CYC_ROW_PLK]);
  EXPECT_EQ(o->pNode->pCycLimits->v[1], 18u);
  // The clamped value is written back into the axis structure, not just into the library's record.
  // As a float 8388607 is still exact, being below 2^24.
  EXPECT_EQ(sw(x1, NC_AX_SW_END_POS), 8388607);
  EXPECT_FLOAT_EQ(o->swEndPos, 8388607.0f);
  EXPECT_EQ(o->dynamicsSource, 255u);
  EXPECT_EQ(std::string(o->axisText), "X1");
  EXPECT_EQ(o->cfgHomingProcedure, 7u);
  EXPECT_EQ(o->cfgHomingFlag4, 1u);
  EXPECT_EQ(o[1].cfgHomingProcedure, 0u) << "the virtual axis's own structure";
  EXPECT_EQ(m.mod.cyc_data[0].plcopen_reserved, 1u) << "the channel's library byte";
  EXPECT_EQ(o->automat.state[0].w[0], 0u);
  EXPECT_EQ(p_mc_list->pAutDefault->head[7], 1u);
  EXPECT_EQ(static_cast<int32_t>(p_mc_list->pAutDefault->state[14].w[9]), INT32_MIN);
  EXPECT_EQ(p_mc_list->pMessageText->fn != nullptr, true);
  EXPECT_EQ(p_mc_list->pNetGlobal, &h.net_global);
  const auto log = logged();
  // The exact count proves that the virtual axis adds no entry. The axis's name comes first, so
  // the two adjustments after it can be assigned to their axis.
  ASSERT_EQ(log.size(), 3u) << ::testing::PrintToString(log);
  EXPECT_EQ(log[0], "10561 0 X1");
  EXPECT_EQ(log[1], "10561 0 PLCopen MC axis period is zero");
  EXPECT_EQ(log[2], "10561 0 POS_SW_END adjusted to 8388607");

  // Address and size are taken before the exit, since the block that holds blockSize is gone by
  // the time the last message is built.
  void* block = p_mc_list;
  const uint32_t size = p_mc_list->blockSize;
  EXPECT_EQ(zr_sm_tmp_outstanding(), 1u);
  EXPECT_EQ(exitMCLibrary(2), 0);
  EXPECT_NE(h.list.cycle_hook, nullptr) << "phase 2 does nothing";
  EXPECT_EQ(exitMCLibrary(1), 0);
  EXPECT_EQ(h.list.cycle_hook, nullptr);
  EXPECT_EQ(h.list.cycle_hook_arg, nullptr);
  EXPECT_EQ(h.list.cyc_data_hook, nullptr);
  EXPECT_EQ(h.list.cyc_data_hook_arg, nullptr);
  EXPECT_EQ(m.ele[0].mc_obj, nullptr);
  EXPECT_EQ(m.ele[3].mc_obj, nullptr);
  EXPECT_EQ(m.state[0].plc_state_word, nullptr) << "the NC manager reads no state word of the freed block";
  EXPECT_EQ(zr_sm_tmp_outstanding(), 0u) << "freed with its size " << size << " at " << block;
}

// The two channels show both sides of the rule: -9000000 is raised to -8388608 on the axis without
// a period, while 20000000 stays on the one with a period. That period, 8388607, is the largest
// value accepted.
TEST_F(McBinding, NegativeEndBelowTheRangeIsClampedAndAPeriodKeepsBoth) {
  auto& m = h.add(NC_MOD_KIND_PLK, 0, 2);
  set_sw(HandList::axis(m, 0), NC_AX_SW_END_NEG, -9000000);
  m.state[1].plc_period = 8388607;
  m.state[1].plc_factor = 1000;
  set_sw(HandList::axis(m, 1), NC_AX_SW_END_POS, 20000000);
  h.install();
  ASSERT_EQ(Init(1), 0);
  EXPECT_EQ(sw(HandList::axis(m, 0), NC_AX_SW_END_NEG), -8388608);
  EXPECT_TRUE(contains(logged(), "10561 0 NEG_SW_END adjusted to -8388608"));
  EXPECT_EQ(sw(HandList::axis(m, 1), NC_AX_SW_END_POS), 20000000) << "an axis with a period keeps its end";
  // Records lie in the order real axis, virtual axis, channel by channel, so index 2 is the second
  // channel's real axis. Its end is 20000000 / 1000 = 20000 user units.
  const MC_OBJ* o2 = &p_mc_list->pMcObjs[2];
  EXPECT_EQ(o2->period, 8388607);
  EXPECT_EQ(o2->factor, 1000u);
  EXPECT_DOUBLE_EQ(o2->invFactorD, 0.001);
  EXPECT_FLOAT_EQ(o2->swEndPos, 20000.0f) << "drive units scaled to user units";
}

// One way for the binding to fail: arrange spoils the list, info and text are what the log entry
// must then carry. The arranging functions capture nothing, so they convert to plain function
// pointers.
struct Refusal {
  const char* name;
  void (*arrange)(HandList&);
  uint32_t info;
  const char* text;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// The info number is the offending value where a check compares one (revision 1, size 230) and the
// status where a request or the allocation fails. The failed allocation's 0x2001 appears in the
// log in decimal, as 8193.
const Refusal kRefusals[] = {
    {"revision 1", [](HandList& h) { h.list.revision = 1; }, 1, "wrong revision MC_NC_LIST_REV"},
    {"version 0x1108", [](HandList& h) { h.list.version = 0x1108; }, 0x1108, "NC-Man not supporting MC-lib"},
    {"version 0x5100", [](HandList& h) { h.list.version = 0x5100; }, 0x5100, "NC-Man, MC-Lib version mismatch"},
    {"module count 0", [](HandList& h) { h.module_count = 0; }, 0, "no NC-objects found"},
    {"list refused", [](HandList& h) { h.answer(0xFFFF, 0xFFFF, 0xFFFF, 10703); }, 10703,
     "ORV10_MC: Error when accessing ORV10MAN NcConfig"},
    {"block refused", [](HandList&) { zr_fault_arm("sm.tmp_alloc", 1); }, 0x2001, "error allocating global memory"},
    {"network globals refused", [](HandList& h) { h.answer(1, 12, 1, 10703); }, 10703,
     "ORV10_MC: ORV10MAN pNetGlobal not available"},
    {"network globals' size", [](HandList& h) { h.net_global.size = 230; }, 230, "ncNET_GLOBAL, invalid size"},
    {"network globals' version", [](HandList& h) { h.net_global.version = 0x5100; }, 0x5100,
     "NC-Man, MC-Lib version mismatch"},
    {"message texts refused", [](HandList& h) { h.answer(0xFFFF, 0xFFFF, 0xFFF8, 0); }, 0,
     "ORV10_MC: ORV10MAN pMessageText not available"},
    {"trace object refused", [](HandList& h) { h.answer(1, 11, 1, 10703); }, 10703,
     "ORV10_MC: ORV10MAN pMultiAxTrace not available"},
    {"trace object's size", [](HandList& h) { h.trace.size = 1096; }, 1096, ""},
    {"trace object's version", [](HandList& h) { h.trace.version = 0x5080; }, 0x5080, "NC-Man, MC-Lib version mismatch"},
    {"trace function refused", [](HandList& h) { h.answer(0xFFFF, 0xFFFF, 0xFFF7, 10703); }, 10703,
     "ORV10_MC: ORV10MAN p_NetTraceInfo_MC_FB not available"},
    {"service function with a start-up error", [](HandList& h) { h.answer(0xFFFF, 0xFFFF, 0xFFFC, 10600, 4); }, 10600,
     "ORV10_MC: ORV10MAN p_McNcaction_pParStruct not available"},
    {"error-record function refused", [](HandList& h) { h.answer(0xFFFF, 0xFFFF, 0xFFF5, 10703); }, 10703,
     "ORV10_MC: ORV10MAN p_EnterErrorRecord not available"},
    {"axis structure of 1227 bytes", [](HandList& h) { HandList::axis(h.modules[1], 0)->size = 1227; }, 1227,
     "ORV10AXIS_typ, invalid size"},
};

// Adds the row parameter to the fixture, so the refusals run with the same reset and exit as the
// other tests.
class McBindingRefusal : public McBinding, public ::testing::WithParamInterface<Refusal> {};

TEST_P(McBindingRefusal, IsLoggedWithItsTextAndAbortsWithoutHooks) {
  const Refusal& r = GetParam();
  // Two modules are needed because the last row spoils an axis of the second one, to show how far
  // the set-up of the first had come.
  h.add(NC_MOD_KIND_PLK, 0, 1);
  h.add(NC_MOD_KIND_PLK, 0, 1);
  r.arrange(h);
  h.install();
  ASSERT_EQ(Init(1), 0);
  EXPECT_EQ(initError, 1u);
  const auto log = logged();
  ASSERT_GE(log.size(), 2u) << ::testing::PrintToString(log);
  // The cause is the last entry but one and the closing 29498 the last. Earlier entries are
  // allowed, since a refusal late in the set-up may follow messages about axes already handled.
  EXPECT_EQ(log[log.size() - 2], "29499 " + std::to_string(r.info) + " " + r.text);
  EXPECT_EQ(log.back(), "29498 128 ");
  EXPECT_EQ(h.list.cycle_hook, nullptr);
  EXPECT_EQ(h.list.cyc_data_hook, nullptr);
  // The sizes of the axis structures are checked during the walk over the modules, so this refusal
  // leaves the first module set up, with pointers into a block that still exists. The exit has to
  // undo them.
  if (std::string(r.name) == "axis structure of 1227 bytes") {
    EXPECT_NE(h.modules[0].ele[0].mc_obj, nullptr) << "the axes before it were set up";
    EXPECT_EQ(h.modules[0].state[0].plc_state_word, &p_mc_list->pMcObjs[0].plcState);
    EXPECT_EQ(h.modules[1].ele[3].mc_obj, nullptr) << "nothing after it";
  }
  // Even an axis whose record was completed is refused, because the failed binding as a whole
  // counts and not the state of the single axis.
  uint16_t err = 0;
  EXPECT_EQ(axisValid(HandList::axis(h.modules[0], 0), nullptr, &err), 0);
  EXPECT_EQ(err, mcERR_NOT_INITIALISED);
  exitMCLibrary(1);
  EXPECT_EQ(zr_sm_tmp_outstanding(), 0u) << "a block allocated before the failure goes at exit";
}

INSTANTIATE_TEST_SUITE_P(Table, McBindingRefusal, ::testing::ValuesIn(kRefusals), mctest::CaseName());

// The list is not installed, so there is no NC manager to ask. Unlike the refusals in the table
// this leaves the log empty, yet it sets the same error mark.
TEST_F(McBinding, WithoutNcManagerNothingIsLoggedAndEveryAxisIsUnbound) {
  ASSERT_EQ(Init(1), 0);
  EXPECT_EQ(zr_syslog_count(), 0u);
  EXPECT_EQ(initError, 1u);
  std::vector<uint8_t> ax(NC_AXIS_SIZE);
  uint16_t err = 0;
  EXPECT_EQ(axisValid(reinterpret_cast<ORV10AXIS_typ*>(ax.data()), nullptr, &err), 0);
  EXPECT_EQ(err, mcERR_NOT_INITIALISED);
}

// Status 10600 is accepted for the network globals and the trace object when an address comes with
// it. The same status on the service function is a refusal, as its row in the table shows.
TEST_F(McBinding, StartUpErrorOfTheObjectsIsAccepted) {
  h.add(NC_MOD_KIND_PLK, 0, 1);
  h.answer(1, 12, 1, 10600, static_cast<UDINT>(reinterpret_cast<uintptr_t>(&h.net_global)));
  h.answer(1, 11, 1, 10600, static_cast<UDINT>(reinterpret_cast<uintptr_t>(&h.trace)));
  h.install();
  ASSERT_EQ(Init(1), 0);
  EXPECT_EQ(initError, 0u) << ::testing::PrintToString(logged());
  EXPECT_EQ(p_mc_list->pNetGlobal, &h.net_global);
  EXPECT_EQ(p_mc_list->pMultiAxTrace, &h.trace);
}

// A bad first element costs its channel both axes, real (0) and virtual (3), but not the binding:
// initError stays 0 and the second channel works.
TEST_F(McBinding, UnusableFirstElementBlocksItsChannel) {
  auto& m = h.add(NC_MOD_KIND_PLK, 0, 2);
  m.ele[0].other_product = 1;
  h.install();
  ASSERT_EQ(Init(1), 0);
  ASSERT_EQ(initError, 0u);
  uint16_t err = 0;
  for (int i : {0, 3}) {
    EXPECT_EQ(axisValid(HandList::axis(m, i), nullptr, &err), 0) << i;
    EXPECT_EQ(err, mcERR_AXIS_INVALID);
  }
  EXPECT_EQ(m.state[3].plc_state_word, nullptr) << "the channel's virtual axis is not set up";
  // Set-up turns a factor of 0 into 1, so a factor still at 0 proves that this record was left
  // untouched.
  EXPECT_EQ(p_mc_list->pMcObjs[1].factor, 0u);
  EXPECT_EQ(m.mod.cyc_data[0].plcopen_reserved, 0u);
  EXPECT_EQ(axisValid(HandList::axis(m, 1), nullptr, &err), 1) << "the second channel serves";
  EXPECT_EQ(m.mod.cyc_data[1].plcopen_reserved, 1u);
}

// Modules on interfaces 0, 0 and 1 are CAN nodes, the one on interface 2 is not. Node indexes
// start again at 0 on each interface, giving 0, 1, 0 and 0. The count of 3 for the other kind
// follows from the interface number 2, not from its single module.
TEST_F(McBinding, CanModulesAreCountedPerInterface) {
  h.add(NC_MOD_KIND_BASE, 0, 1);
  h.add(NC_MOD_KIND_BASE, 0, 1);
  h.add(NC_MOD_KIND_BASE, 1, 1);
  h.add(NC_MOD_KIND_PLK, 2, 1);
  // interface 0: an entry with its first word set, one with only the half-word behind it,
  // both in the table behind the descriptor's header (whose first word is its element)
  static NC_OBJ_ELE desc_ele{};
  h.can_desc[0].element = &desc_ele;
  h.can_desc[0].entry[0].word = 0x11;
  h.can_desc[0].entry[1].served = 0x22;
  h.answer(1 + 256, 255, 1, 10703);  // interface 1 has none
  h.install();
  ASSERT_EQ(Init(1), 0);
  ASSERT_EQ(initError, 0u) << ::testing::PrintToString(logged());
  ASSERT_EQ(p_mc_list->canIfCount, 2u);
  EXPECT_EQ(p_mc_list->hxrIfCount, 3u);
  EXPECT_EQ(p_mc_list->pNodes[0].ifNodeIndex, 0u);
  EXPECT_EQ(p_mc_list->pNodes[1].ifNodeIndex, 1u);
  EXPECT_EQ(p_mc_list->pNodes[2].ifNodeIndex, 0u);
  EXPECT_EQ(p_mc_list->pNodes[3].ifNodeIndex, 0u);
  EXPECT_EQ(p_mc_list->pHxrIfs[2].nodeCount, 1u);
  EXPECT_EQ(p_mc_list->pCanIfs[0].nodeCount, 2u);
  EXPECT_EQ(p_mc_list->pCanIfs[1].nodeCount, 1u);
  EXPECT_EQ(p_mc_list->pCanIfs[0].usedEntries, 2u);
  EXPECT_EQ(p_mc_list->pCanIfs[1].pCycDesc, nullptr);
  EXPECT_EQ(p_mc_list->pCanIfs[1].usedEntries, 0u);
  // The missing descriptor of interface 1 is logged with 29499 but no 29498 follows: the binding
  // goes on, and the interface just has no entries to request.
  EXPECT_EQ(logged(), std::vector<std::string>{"29499 256 Cyc. to drive (info=mod_adr,cob_idx)"});
  EXPECT_EQ(h.modules[0].mod.cyc_data[0].plcopen_reserved, 0u) << "no library byte on a CAN node";
  EXPECT_EQ(p_mc_list->pNodes[0].pCycLimits, &p_mc_list->cycLimits[MC_CYC_ROW_OTHER]);
}

// Pass 3 of the cycle hook: every entry of a CAN interface's descriptor that the NC
// manager has not served yet (its 16-bit word 0) is requested with 320/368 on the
// descriptor's object, FB id 0, the entry's index and the interface's result record for
// it in the header; served entries are passed over, an accepted request counts.
struct CanRequest {
  // Entry index and result pointer are copied at the moment of the call, because the descriptor's
  // one header is filled anew for the next request.
  unsigned short subject, action, fb_id;
  uint8_t entry;
  const void* result;
};
// The action entry is a plain function without a context argument, so the recorder and its
// settings have to live in globals.
std::vector<CanRequest> can_requests;
NC_CAN_CYC_DESC* can_desc_seen = nullptr;
uint8_t can_refused_entry = 255;
// Stands for the NC manager's action entry: it notes the request and answers 1, a refusal, for the
// chosen entry and 0 otherwise.
unsigned short record_can_request(NC_OBJ_ELE*, unsigned short subject, unsigned short action, unsigned short fb_id) {
  can_requests.push_back({subject, action, fb_id, can_desc_seen->entry_index, can_desc_seen->result});
  return can_desc_seen->entry_index == can_refused_entry ? 1 : 0;
}

TEST_F(McBinding, CycleHookRequestsTheCanDescriptorsUnservedEntries) {
  h.add(NC_MOD_KIND_BASE, 0, 1);
  NC_MOD desc_mod{};
  desc_mod.action_slot = reinterpret_cast<void*>(&record_can_request);
  NC_OBJ_ELE desc_ele{};
  desc_ele.self = &desc_ele;
  desc_ele.module = &desc_mod;
  NC_CAN_CYC_DESC& d = h.can_desc[0];
  d.element = &desc_ele;
  // The words 0x180 to 0x182 are non-zero, so the three entries count as used, including entry 1,
  // which is then marked as served and must not be requested.
  for (unsigned e = 0; e < 3; ++e) d.entry[e].word = 0x180u + e;
  d.entry[1].served = 1;  // the manager has served it already
  can_desc_seen = &d;
  can_requests.clear();
  can_refused_entry = 255;
  h.install();
  ASSERT_EQ(Init(1), 0);
  ASSERT_EQ(initError, 0u) << ::testing::PrintToString(logged());
  MC_CAN_IF& ci = p_mc_list->pCanIfs[0];
  ASSERT_EQ(ci.usedEntries, 3u);
  ASSERT_EQ(ci.pCycDesc, &d);

  // The steps build on one another, as the served marks and the request count carry over. Entry 2
  // was accepted in the first cycle and is still asked again in the second: the served mark ends
  // the requests, not the acceptance. Counted are 2, then 2 + 0 for the refusal, then 2 + 1 = 3,
  // and 3 again.
  struct Cycle {
    const char* name;
    int serve;               // the entry the manager serves before the cycle (-1 none)
    uint8_t refuse;          // the entry it refuses in the cycle (255 none)
    std::vector<uint8_t> requested;
    uint8_t requests;        // the interface's count after the cycle
  } cycles[] = {
      {"first cycle: the two unserved entries", -1, 255, {0, 2}, 2},
      {"entry 0 served, entry 2 refused", 0, 2, {2}, 2},
      {"entry 2 asked again and taken", -1, 255, {2}, 3},
      {"every entry served: nothing asked", 2, 255, {}, 3},
  };
  for (const Cycle& c : cycles) {
    SCOPED_TRACE(c.name);
    if (c.serve >= 0) d.entry[c.serve].served = 1;
    can_refused_entry = c.refuse;
    can_requests.clear();
    cyclicBeginFunction(p_mc_list);
    // Asserted rather than expected, because the loop below indexes the recorded requests by the
    // expected count.
    ASSERT_EQ(can_requests.size(), c.requested.size());
    for (size_t k = 0; k < c.requested.size(); ++k) {
      const uint8_t e = c.requested[k];
      EXPECT_EQ(can_requests[k].subject, 320u);
      EXPECT_EQ(can_requests[k].action, 368u);
      EXPECT_EQ(can_requests[k].fb_id, 0u);
      EXPECT_EQ(can_requests[k].entry, e);
      // Results go to a slot chosen by the entry's index, not by the order of the requests, so
      // skipping entry 1 does not shift entry 2.
      EXPECT_EQ(can_requests[k].result, static_cast<const void*>(ci.results[e]));
    }
    EXPECT_EQ(ci.requests, c.requests);
  }
  // The descriptor belongs to the fixture, so the global pointer must not outlive this test.
  can_desc_seen = nullptr;
}

// A function looked up by name: found, the pointer; missing, null and, with a message
// mode, "Function <name> not found" (fatal in mode 1, tested by death).
TEST(McGetFPAsLibDeathTest, FoundMissingAndTheMessageModes) {
  zr_platform_reset();
  static int target;
  zr_sym_register("mcTestFunction", &target);
  void* fn = nullptr;
  EXPECT_EQ(GetFPAsLib("mcTestFunction", &fn, 2, 0), 0u);
  EXPECT_EQ(fn, &target);
  EXPECT_TRUE(logged().empty());
  // The pointer is set to a valid address first, to prove that a failed lookup overwrites it with
  // null instead of leaving the old function in place.
  fn = &target;
  EXPECT_NE(GetFPAsLib("mcNoSuchFunction", &fn, 0, 0), 0u);
  EXPECT_EQ(fn, nullptr);
  EXPECT_TRUE(logged().empty()) << "mode 0: no message";
  const uint16_t r = GetFPAsLib("mcNoSuchFunction", &fn, 2, 0);
  EXPECT_EQ(logged(), std::vector<std::string>{"29499 " + std::to_string(r) + " Function mcNoSuchFunction not found"});
  // The death test runs the call in a child process, so this process goes on and can reset the
  // platform.
  EXPECT_DEATH(GetFPAsLib("mcNoSuchFunction", &fn, 1, 0), "");
  zr_platform_reset();
}

// The empty request list shows that Init returns before it asks the NC manager anything, although
// a usable list is installed.
TEST_F(McBinding, PhasesOtherThanOneDoNothing) {
  h.add(NC_MOD_KIND_PLK, 0, 1);
  h.install();
  for (long phase : {0L, 2L, 32768L}) {
    EXPECT_EQ(Init(phase), 0);
    EXPECT_EQ(h.requests.size(), 0u) << phase;
    EXPECT_EQ(exitMCLibrary(phase), 0);
  }
  EXPECT_EQ(p_mc_list, nullptr);
  EXPECT_EQ(h.list.cycle_hook, nullptr);
}

}  // namespace
