// The library bound to a booted NC manager over simulated drives: the loaded module's
// binding (its records, the clamped end position, the channel's library byte, one block
// allocated and freed), and the command path of the linked core: a parameter list
// through the NC manager's action entry to the drive, a busy NC object retried, a block
// error reported into the network globals' queue.
#include <gtest/gtest.h>
#include "mc_fixture.hpp"
#include "mc_binding.h"
#include "mc_command.h"
#include "mc_globals.h"
#include "mc_locks.h"
#include "orv10/mc/mc_errors.h"
#include "zr/sim/drive_motion.h"
#include "zr/sim/sm.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>
#include "orv10/mc/mc_admin.h"
#include "orv10/mc/mc_axis_error.h"
#include "orv10/mc/mc_cam.h"
#include "orv10/mc/mc_cam_comp.h"
#include "orv10/mc/mc_cam_cutter.h"
#include "orv10/mc/mc_cam_dwell.h"
#include "orv10/mc/mc_cam_ext.h"
#include "orv10/mc/mc_cam_transition.h"
#include "orv10/mc/mc_camaut.h"
#include "orv10/mc/mc_camcoupling.h"
#include "orv10/mc/mc_couple.h"
#include "orv10/mc/mc_cyclic_move.h"
#include "orv10/mc/mc_cycuser.h"
#include "orv10/mc/mc_drive.h"
#include "orv10/mc/mc_event_move.h"
#include "orv10/mc/mc_gear_ext.h"
#include "orv10/mc/mc_home.h"
#include "orv10/mc/mc_move.h"
#include "orv10/mc/mc_net.h"
#include "orv10/mc/mc_parid.h"
#include "orv10/mc/mc_probe.h"
#include "orv10/mc/mc_probe_kv.h"
#include "orv10/mc/mc_torque.h"

namespace {

using mctest::McFixture;

// Adds nothing to the base fixture and only groups the two tests below. Each of them boots the
// system in its own body, because the boot arguments differ.
class McBindingLoaded : public McFixture {};

TEST_F(McBindingLoaded, ModuleBindsX1AndFreesItsBlockAtUnload) {
  // The callback plants values in the first axis structure of the manager's list. The expectations
  // further down show that the binding has already read them, so they must be in place before the
  // library binds.
  boot(1, Library::Module, [](MC_NC_LIST* l) {
    auto* x1 = static_cast<uint8_t*>(l->first_module->first_ele[0].data);
    // Lies above 8388607, the end position expected after the binding, so there is something to
    // clamp. A value at or below that limit would leave the adjustment and its log entry untested.
    const int32_t end = 10000000;
    std::memcpy(x1 + NC_AX_SW_END_POS, &end, 4);
    // This value and the flag below are nonzero and differ from each other, so the two cfgHoming
    // checks can't pass on a zeroed object or with the two fields swapped.
    x1[NC_AX_HOMING_PROCEDURE] = 4;
    x1[NC_AX_HOMING_FLAGS + 3] = 1;
  }, nullptr, nullptr, "8388608,0");
  // A failed ASSERT inside boot returns only from boot, not from the test. Without this check the
  // body would go on to use a list and axes that may not be set up.
  if (HasFatalFailure()) return;
  ORV10AXIS_typ* x1 = axis(1);
  auto* b = static_cast<MC_LIST*>(mcListWord());
  ASSERT_NE(b, nullptr);
  EXPECT_NE(nc->cycle_hook, nullptr);
  EXPECT_NE(nc->cyc_data_hook, nullptr);
  EXPECT_EQ(nc->cyc_data_hook_arg, b);
  EXPECT_EQ(nc->mc_loaded, 1u) << "the manager saw the module in phase 0";
  MC_OBJ* o = b->pMcObjs;
  EXPECT_EQ(x1->element->mc_obj, o);
  EXPECT_EQ(o->factor, 1u);
  EXPECT_EQ(o->period, 0);
  // Compares addresses, not values: the axis state record must point at the object's own plcState,
  // so a state change in the object shows there without being copied.
  EXPECT_EQ(static_cast<NC_AXIS_STATE*>(x1->element->axis_state)->plc_state_word, &o->plcState);
  int32_t end = 0;
  std::memcpy(&end, reinterpret_cast<uint8_t*>(x1) + NC_AX_SW_END_POS, 4);
  EXPECT_EQ(end, 8388607);
  std::vector<std::string> info;
  // Keeps the texts of this one entry number in the order log() gives them, so that unrelated
  // entries can't separate the three lines searched for below.
  for (auto& e : log())
    if (e.number == mcINF_AXIS_ADJUSTED) info.push_back(e.text);
  const std::vector<std::string> mine{"X1", "PLCopen MC axis period is zero", "POS_SW_END adjusted to 8388607"};
  // The search needs the three texts next to each other and in this order, but accepts further
  // adjustment entries before or after them, such as those of another axis.
  EXPECT_NE(std::search(info.begin(), info.end(), mine.begin(), mine.end()), info.end()) << ::testing::PrintToString(info);
  EXPECT_EQ(nc->first_module->cyc_data[0].plcopen_reserved, 1u);
  EXPECT_EQ(o->cfgHomingProcedure, 4u) << "the axis structure's HomingProcedure as the binding found it";
  EXPECT_EQ(o->cfgHomingFlag4, 1u) << "its fourth HomingFlags byte";
  // One allocation call with one block still outstanding is the reference for the check after the
  // unload, where the outstanding count must be back at 0.
  EXPECT_EQ(zr_sm_tmp_alloc_calls(), 1u);
  EXPECT_EQ(zr_sm_tmp_outstanding(), 1u);
  for (int i = 0; i < 10; ++i) cycle();  // the manager calls the hooks

  ASSERT_EQ(zr_module_unload("orv10_mc"), ZR_LD_OK);
  // The test has unloaded the module itself, so the fixture's own record of a loaded and bound
  // library is cleared by hand.
  mc = nullptr;
  bound = false;
  // Both hooks and their arguments must be gone. A hook left behind would point into code that is
  // no longer loaded, and the cycles at the end of the test would call it.
  EXPECT_EQ(nc->cycle_hook, nullptr);
  EXPECT_EQ(nc->cycle_hook_arg, nullptr);
  EXPECT_EQ(nc->cyc_data_hook, nullptr);
  EXPECT_EQ(nc->cyc_data_hook_arg, nullptr);
  // The object lived in the block that the unload freed, so a pointer kept in the element would
  // dangle.
  EXPECT_EQ(x1->element->mc_obj, nullptr);
  EXPECT_EQ(zr_sm_tmp_outstanding(), 0u);
  for (int i = 0; i < 10; ++i) cycle();  // and runs on without the library
}

// What the manager tells the library about X1's drive once the drive is at network
// phase 90: its element's bytes, the node's cycle, and the frames of the channel that
// the binding reserved, which carry the drive's positions.
TEST_F(McBindingLoaded, ManagerDescribesTheReservedChannelAtPhase90) {
  boot(1, Library::Module);
  if (HasFatalFailure()) return;
  NC_MOD* m = nc->first_module;
  NC_OBJ_ELE* x1 = axis(1)->element;
  EXPECT_EQ(x1->ready, 1u) << "communicating";
  EXPECT_EQ(x1->active, 1u) << "named by the deployment";
  EXPECT_EQ(x1->cyclic, 1u);
  EXPECT_EQ(x1->monitor, 1u);
  // Index 3 is the first element after the channel's three real axes at 0 to 2.
  EXPECT_EQ(m->first_ele[3].active, 0u) << "the channel's virtual axis is neither named nor taken into use";
  EXPECT_EQ(m->node_cycle_us, 1000u) << "the interface's POWERLINK cycle";
  EXPECT_EQ(m->node_cycle_mult, 1u);
  EXPECT_EQ(m->plcopen_cyclic, 1u);
  const NC_CYC_DATA_REC& cd = m->cyc_data[0];
  EXPECT_EQ(cd.to_present, 1u);
  EXPECT_GE(cd.to_length, 4u) << "room for the counter byte, a spare byte and data";
  EXPECT_EQ(cd.from_present, 1u);
  EXPECT_GE(cd.from_length, 3u);
  EXPECT_EQ(cd.monitor_present, 1u);
  EXPECT_EQ(cd.monitor_length, NC_CYC_MONITOR_SIZE);
  EXPECT_EQ(cd.task_class, 0);
  zr_drive_set_positions(1, 1, 0, 4321, 1.5f, 0, 0.0f);
  // The new position reaches the monitor frame only through the cyclic exchange, so some cycles
  // must run before the frame is read.
  for (int i = 0; i < 5; ++i) cycle();
  int32_t pos = 0;
  // The position occupies the first four bytes of the frame. It is copied out because the frame is
  // raw bytes with no promise of alignment.
  std::memcpy(&pos, cd.monitor_frame, 4);
  EXPECT_EQ(pos, 4321);
}

// Runs the library linked into the test program, bound through Init and exitMCLibrary, and starts
// each test with X1 fully initialised. The helpers split a transfer in two: handOver builds the
// list and passes it on, runUntilDone cycles until the manager has decided about it.
class McParListLoaded : public McFixture {
 protected:
  void SetUp() override {
    McFixture::SetUp();
    boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
    if (HasFatalFailure()) return;
    x1 = axis(1);
    ASSERT_EQ(initError, 0u) << logText();
    // the cycle hook initialises the axis first, as blocks wait for
    for (int i = 0; i < 5000 && mc_obj_of(x1)->initState != 18; ++i) cycle();
    // The loop above ends either on state 18 or after 5000 cycles, and this tells the two apart. A
    // fatal failure in SetUp also keeps the test body from running.
    ASSERT_EQ(mc_obj_of(x1)->initState, 18u) << logText();
    // Drops what the start-up sent to the drive, so that a test reading the log sees only its own
    // requests.
    zr_drive_log_clear(1, 1);
  }
  // Fills the three limits from `v` into the list and hands it over.
  uint16_t handOver(const float v[3]) {
    // Counts the entries really added. A value equal to its shadow adds none, so with shadows 0,
    // 0, 0 and values 1000, 900, 5000 it ends at 3, and with the same values after a successful
    // write it stays 0.
    uint16_t n = 0;
    for (int i = 0; i < 3; ++i)
      enterNewParamValueToParList(x1, &n, &v[i], &shadow[i], 4, static_cast<uint16_t>(119 + i));
    // Kept so that a refused hand-over can be repeated with the same count, without building the
    // list again.
    entries = n;
    return McParListHandOver(x1, n, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, 53);
  }
  // Returns true only for an accepted list; a rejected, an aborted and a timed-out one all give
  // false. The header is held by reference, so the loop sees the flags as the cycles change them.
  // A list that is already decided costs no cycle.
  bool runUntilDone(int cycles = 500) {
    const MC_PAR_LIST_HDR& h = mc_obj_of(x1)->parList.hdr;
    for (int i = 0; i < cycles && !h.accepted && !h.rejected && !h.aborted; ++i) cycle();
    return h.accepted;
  }
  ORV10AXIS_typ* x1 = nullptr;
  // Members, not locals of handOver, because the list keeps their addresses and the values are
  // copied into them cycles later, once written. They start at 0, so any nonzero limit counts as
  // new.
  float shadow[3] = {0, 0, 0};
  uint16_t entries = 0;
};

TEST_F(McParListLoaded, ThreeEntriesReachTheDriveInOrderAndUpdateTheirShadows) {
  const float v[3] = {1000.0f, 900.0f, 5000.0f};
  ASSERT_EQ(handOver(v), 0u);
  // Three entries of 20 bytes each.
  EXPECT_EQ(mc_obj_of(x1)->parList.hdr.length, 60u);
  ASSERT_TRUE(runUntilDone()) << logText();
  // Collects the parameter numbers in log order, restricted to cyclic transfers of 119 to 121.
  // Comparing the whole vector then catches a missing, a repeated and a misplaced write alike.
  std::vector<UINT> written;
  for (const ZR_DRIVE_LOG& r : requests(1))
    if (r.transport == ZR_DRIVE_CYCLIC && r.par_id >= 119 && r.par_id <= 121) written.push_back(r.par_id);
  EXPECT_EQ(written, (std::vector<UINT>{119, 120, 121}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(shadow[i], v[i]) << "format 255 copies each value once written";
  float stored = 0;
  ASSERT_EQ(zr_drive_motion_get(1, 1, 0, 120, &stored, 4), 0u);
  EXPECT_EQ(stored, 900.0f) << "the drive holds the value";
  // Starts a fresh count: the shadows now equal the values, so each of the three calls must leave
  // it at 0.
  uint16_t n = 0;
  for (int i = 0; i < 3; ++i) enterNewParamValueToParList(x1, &n, &v[i], &shadow[i], 4, static_cast<uint16_t>(119 + i));
  EXPECT_EQ(n, 0u) << "the same values again add nothing";
}

TEST_F(McParListLoaded, BusyNcObjectIsRetriedInTheNextCycle) {
  // Set by hand to imitate an object still working on another request; the hand-over must then
  // report busy instead of queuing the list.
  x1->element->busy = 1;
  const float v[3] = {10.0f, 20.0f, 30.0f};
  EXPECT_EQ(handOver(v), mcNC_BUSY);
  x1->element->busy = 0;
  cycle();
  // The entries built by handOver still stand in the axis object, so the retry only repeats the
  // call with the saved count and the same arguments.
  EXPECT_EQ(McParListHandOver(x1, entries, 0, MC_LIST_MODE_PAR, MC_ENTRY_SHADOWED, MC_ACTION_WRITE, 53), 0u);
  EXPECT_TRUE(runUntilDone()) << logText();
}

// The axes' INIT parameters reach their structures at start-up, and the global
// initialisation that the library asks for (4/512) sends them to the drive.
TEST_F(McParListLoaded, GlobalInitialisationFindsTheInitParameters) {
  const auto* ax = reinterpret_cast<const uint8_t*>(x1);
  const auto f32 = [&](unsigned ofs) { float v; std::memcpy(&v, ax + ofs, 4); return v; };
  int32_t neg = 0;
  std::memcpy(&neg, ax + NC_AX_SW_END_NEG, 4);
  EXPECT_EQ(f32(NC_AX_LIMITS), kSpeedLimit);
  EXPECT_EQ(f32(NC_AX_LIMITS + 20u), kAccLimit);
  EXPECT_EQ(f32(NC_AX_JOLT_TIME), kJoltTime);
  EXPECT_EQ(f32(NC_AX_LAG_ERROR), kLagError);
  EXPECT_EQ(neg, -kSwEnd);
  const MC_OBJ* o = mc_obj_of(x1);
  EXPECT_EQ(o->factor, 1000u) << "the fixture's PLCopen_ModPos";
  // The object holds the limit in PLCopen units, divided by the factor: 5000 axis units would read
  // as 5. The division can round, hence the tolerant comparison.
  EXPECT_FLOAT_EQ(o->maxVelPos, kSpeedLimit / 1000.0f) << "the binding took them as PLCopen parameters";
  EXPECT_FLOAT_EQ(o->lagError, kLagError / 1000.0f);
  ASSERT_EQ(McNcaction(x1, 4, 512, 1), 0u) << logText();
  // Leaves as soon as the groups are initialised; the assertion below catches the case where 2000
  // cycles were not enough.
  for (int i = 0; i < 2000 && x1->all_groups_init != 1; ++i) cycle();
  ASSERT_EQ(x1->all_groups_init, 1u) << "every group initialised: " << logText();
  // The expected values are undivided, because the drive receives the numbers of the axis
  // structure and not the scaled ones of the object. They are passed on unchanged, so exact
  // equality holds.
  const struct { UINT par_id; float value; } sent[] = {
      {119, kSpeedLimit}, {124, kAccLimit}, {125, kJoltTime}, {98, kLagError}};
  for (const auto& p : sent) {
    float stored = 0;
    ASSERT_EQ(zr_drive_motion_get(1, 1, 0, p.par_id, &stored, 4), 0u) << p.par_id;
    EXPECT_EQ(stored, p.value) << p.par_id;
  }
}

// The manager's stop of an axis uses the element's stop record from the accepted stop
// to its end: the library's stop-configuration lock is refused meanwhile.
TEST_F(McParListLoaded, StopConfigurationWaitsForTheManagersStop) {
  // Shows that the lock is free before the stop. It must be released again on the next line, or
  // the refusal further down could come from this test's own lock instead of the running stop.
  ASSERT_EQ(LockStopConfig(x1), 1);
  UnlockStopConfig(x1);
  ASSERT_EQ(McNcaction(x1, 3, 261, 53), 0u) << logText();
  EXPECT_EQ(LockStopConfig(x1), 0) << "the stop runs";
  // Starts nonzero so that the loop runs at least one cycle and a 0 can come only from the axis
  // structure.
  uint16_t mode = 1;
  for (int i = 0; i < 500 && mode != 0; ++i) {
    cycle();
    std::memcpy(&mode, reinterpret_cast<uint8_t*>(x1) + NC_AX_DRIVE_CMD, 2);
  }
  ASSERT_EQ(mode, 0u) << "MovementMode back at standstill";
  EXPECT_EQ(LockStopConfig(x1), 1) << "the stop has ended";
  UnlockStopConfig(x1);
}

TEST_F(McParListLoaded, BlockErrorWithoutObjectReachesTheNetworkGlobalsQueue) {
  auto* ng = static_cast<ncNET_GLOBAL*>(p_mc_list->pNetGlobal);
  ASSERT_NE(ng, nullptr);
  // The count is compared relative to this value, since the start-up may already have left errors
  // of this class.
  const uint8_t before = ng->err.counts[NC_ERR_CLASS_BLOCK];
  // The first argument packs the block number into the upper 16 bits and the event into the lower
  // ones. The null axis is what sends the error to the network globals.
  writeNetTraceInfo((53u << 16) | MC_EVENT_ERROR, nullptr, mcERR_AXIS_INVALID);
  EXPECT_EQ(ng->err.counts[NC_ERR_CLASS_BLOCK], before + 1);
  EXPECT_EQ(ng->err.current.Number, mcERR_AXIS_INVALID);
  EXPECT_EQ(ng->err.current.Info, 53u) << "the block's number as information";
}

// An unbound library: every block that validated X1 before reports 29490 for its next
// command once the library is unbound, and none follows the axis's freed record (the last
// validated axis is taken without its checks only while the library is bound).
namespace unbound {

// The traits from here to HasOutputAxis follow one pattern: the general template says false, and
// the specialisation is chosen only if the expression in decltype compiles for T. A missing member
// therefore gives false instead of a compile error.
template <class T, class = void> struct HasExecute : std::false_type {};
template <class T> struct HasExecute<T, std::void_t<decltype(std::declval<T&>().Execute = 1)>> : std::true_type {};
template <class T, class = void> struct HasEnable : std::false_type {};
template <class T> struct HasEnable<T, std::void_t<decltype(std::declval<T&>().Enable = 1)>> : std::true_type {};
template <class T, class = void> struct HasAxis : std::false_type {};
// Assigning nullptr also requires the member to be a pointer, so an integer member of the same
// name would not count as an axis input.
template <class T> struct HasAxis<T, std::void_t<decltype(std::declval<T&>().Axis = nullptr)>> : std::true_type {};
template <class T, class = void> struct HasSlave : std::false_type {};
template <class T> struct HasSlave<T, std::void_t<decltype(std::declval<T&>().Slave = nullptr)>> : std::true_type {};
template <class T, class = void> struct HasMaster : std::false_type {};
template <class T> struct HasMaster<T, std::void_t<decltype(std::declval<T&>().Master = nullptr)>> : std::true_type {};

template <class T, class = void> struct HasBusy : std::false_type {};
template <class T> struct HasBusy<T, std::void_t<decltype(std::declval<T&>().Busy)>> : std::true_type {};

template <class T, class = void> struct HasState : std::false_type {};
template <class T> struct HasState<T, std::void_t<decltype(std::declval<T&>().state)>> : std::true_type {};

template <class T, class = void> struct HasOutputAxis : std::false_type {};
template <class T> struct HasOutputAxis<T, std::void_t<decltype(std::declval<T&>().OutputAxis = nullptr)>> : std::true_type {};

// Branches whose trait is false are discarded at compile time, so one function serves blocks with
// either input. A block with neither is left unchanged.
template <class T> void command(T& b, bool on) {
  if constexpr (HasExecute<T>::value) b.Execute = on;
  if constexpr (HasEnable<T>::value) b.Enable = on;
}
// Gives the same axis to each axis input the block has, so a coupling gets X1 as both master and
// slave. Blocks that can't work that way are sorted out later by the idle check.
template <class T> void axes(T& b, ORV10AXIS_typ* x) {
  if constexpr (HasAxis<T>::value) b.Axis = x;
  if constexpr (HasSlave<T>::value) b.Slave = x;
  if constexpr (HasMaster<T>::value) b.Master = x;
  if constexpr (HasOutputAxis<T>::value) b.OutputAxis = x;
}

// One block type: its instance on the heap (zeroed once, as an application's), called
// with its command input set before the library is unbound and after it.
struct Case {
  const char* name;
  // Instances travel as void* so that different block types fit into one vector. An instance may
  // therefore be passed only to the functions of the Case that made it, and ends with that Case's
  // destroy.
  std::function<void*(ORV10AXIS_typ*)> make;      // the instance, its axes set, command set
  std::function<void(void*)> call;
  std::function<void(void*, bool)> set;           // the command input
  std::function<uint16_t(const void*)> error;
  std::function<bool(const void*)> busy;
  std::function<void(void*)> destroy;
};

// T is deduced from the block function's parameter, which ties the casts in the lambdas to the
// right type. ErrorID is read without a trait, so a block type lacking it does not compile.
template <class T> Case make_case(const char* name, void (*fn)(T*)) {
  return Case{name,
              [](ORV10AXIS_typ* x) -> void* {
                T* b = new T();
                axes(*b, x);
                command(*b, true);
                return b;
              },
              [fn](void* b) { fn(static_cast<T*>(b)); },
              [](void* b, bool on) { command(*static_cast<T*>(b), on); },
              [](const void* b) -> uint16_t { return static_cast<const T*>(b)->ErrorID; },
              [](const void* b) {  // busy, or not back in its idle state
                const T* t = static_cast<const T*>(b);
                // The state is looked at besides Busy because a block can have Busy at 0 and still
                // sit in a state other than idle, for instance its error state. It would then not
                // see a new rising edge.
                if constexpr (HasState<T>::value)
                  if (t->state != 0) return true;
                if constexpr (HasBusy<T>::value) return t->Busy != 0;
                return false;
              },
              [](void* b) { delete static_cast<T*>(b); }};
}

// Takes name and type from one token: ROW(MC_Stop) becomes make_case("MC_Stop", &MC_Stop).
#define ROW(fn) make_case(#fn, &fn)
std::vector<Case> cases() {
  return {
    ROW(MC_Power),
    ROW(MC_Reset),
    ROW(MC_ReadStatus),
    ROW(MC_ReadActualPosition),
    ROW(MC_ReadActualVelocity),
    ROW(MC_ReadActualTorque),
    ROW(MC_ReadParameter),
    ROW(MC_ReadBoolParameter),
    ROW(MC_WriteParameter),
    ROW(MC_WriteBoolParameter),
    ROW(MC_ReadDigitalInput),
    ROW(MC_WriteDigitalOutput),
    ROW(MC_SetOverride),
    ROW(MC_ReadAxisError),
    ROW(MC_KV_ReadAxisError),
    ROW(MC_KV_AxisErrorCollector),
    ROW(MC_KV_CommandError),
    ROW(MC_KV_GetCamSlavePosition),
    ROW(MC_KV_GetCamMasterPosition),
    ROW(MC_KV_DownloadCamProfileObj),
    ROW(MC_KV_DownloadCamProfileData),
    ROW(MC_CamTableSelect),
    ROW(MC_KV_MechPosDeviationComp),
    ROW(MC_KV_CrossCutterControl),
    ROW(MC_KV_CamDwell),
    ROW(MC_KV_AutoCamDwell),
    ROW(MC_KV_CamIn),
    ROW(MC_KV_CamTransition),
    ROW(MC_KV_InitAutData),
    ROW(MC_KV_InitAutPar),
    ROW(MC_KV_InitAutState),
    ROW(MC_KV_InitAutEvent),
    ROW(MC_KV_ResetAutPar),
    ROW(MC_KV_ReadAutPosition),
    ROW(MC_KV_AutControl),
    ROW(MC_KV_CheckAutCompensation),
    ROW(MC_KV_AutCommand),
    ROW(MC_CamIn),
    ROW(MC_GearIn),
    ROW(MC_KV_Phasing),
    ROW(MC_Phasing),
    ROW(MC_GearInPos),
    ROW(MC_KV_OffsetZone),
    ROW(MC_KV_MoveCyclicPosition),
    ROW(MC_KV_MoveCyclicPositionExt),
    ROW(MC_KV_MoveCyclicVelocity),
    ROW(MC_KV_MoveCyclicVelocityExt),
    ROW(MC_KV_InitCyclicRead),
    ROW(MC_KV_InitCyclicWrite),
    ROW(MC_KV_CyclicRead),
    ROW(MC_KV_CyclicWrite),
    ROW(MC_KV_CyclicReadDataInfo),
    ROW(MC_KV_ReadDriveStatus),
    ROW(MC_KV_GetHardwareInfo),
    ROW(MC_KV_SetHardwareInputs),
    ROW(MC_KV_Simulation),
    ROW(MC_KV_ConfigPowerStageCheck),
    ROW(MC_KV_InitParList),
    ROW(MC_KV_InitParTabObj),
    ROW(MC_KV_DownloadParSequ),
    ROW(MC_KV_InitAxisPar),
    ROW(MC_KV_InitAxisSubjectPar),
    ROW(MC_KV_SaveAxisPar),
    ROW(MC_KV_LoadAxisPar),
    ROW(MC_KV_BrakeOperation),
    ROW(MC_KV_BrakeControl),
    ROW(MC_KV_PowerMeter),
    ROW(MC_KV_SetupController),
    ROW(MC_KV_SetupInductionMotor),
    ROW(MC_KV_SetupSynchronMotor),
    ROW(MC_KV_SetupMotorPhasing),
    ROW(MC_KV_SetupIsqRipple),
    ROW(MC_KV_SetupFromParTabObj),
    ROW(MC_KV_EventMoveAbsolute),
    ROW(MC_KV_EventMoveAdditive),
    ROW(MC_KV_EventMoveVelocity),
    ROW(MC_KV_GearIn),
    ROW(MC_KV_OffsetVelocity),
    ROW(MC_KV_InitEndlessPosition),
    ROW(MC_KV_CheckEndlessPosition),
    ROW(MC_KV_InitEndlessPosOrvEnc),
    ROW(MC_Home),
    ROW(MC_KV_HomeOrvEncoder),
    ROW(MC_MoveAbsolute),
    ROW(MC_MoveAdditive),
    ROW(MC_MoveVelocity),
    ROW(MC_Halt),
    ROW(MC_CamOut),
    ROW(MC_KV_MoveAbsoluteTriggStop),
    ROW(MC_KV_MoveAdditiveTriggStop),
    ROW(MC_KV_MoveVelocityTriggStop),
    ROW(MC_Stop),
    ROW(MC_KV_InitModPos),
    ROW(MC_KV_JogVelocity),
    ROW(MC_KV_JogLimitPosition),
    ROW(MC_KV_JogTargetPosition),
    ROW(MC_KV_InitMasterParIDTransfer),
    ROW(MC_KV_InitSendParID),
    ROW(MC_KV_InitReceiveParID),
    ROW(MC_KV_ReceiveParIDOnPLC),
    ROW(MC_KV_ReadCyclicPosition),
    ROW(MC_KV_GetParIDTransferInfo),
    ROW(MC_KV_InitReceiveNetworkData),
    ROW(MC_KV_InitReceiveNetworkEnc),
    ROW(MC_KV_ReadParID),
    ROW(MC_KV_ReadParIDText),
    ROW(MC_KV_WriteParIDText),
    ROW(MC_TouchProbe),
    ROW(MC_AbortTrigger),
    ROW(MC_DigitalCamSwitch),
    ROW(MC_KV_TouchProbe),
    ROW(MC_KV_DigitalCamSwitch),
    ROW(MC_TorqueControl),
    ROW(MC_LimitLoad),
    ROW(MC_KV_VelocityControl),
    ROW(MC_KV_TorqueControl),
    ROW(MC_KV_LimitLoad),
    ROW(MC_KV_LimitLoadCam)};
}
#undef ROW

}  // namespace unbound

class McUnboundLibrary : public McFixture {};

TEST_F(McUnboundLibrary, EveryBlockThatKeptItsAxisReports29490) {
  boot(1, Library::Linked, {}, &Init, &exitMCLibrary);
  if (HasFatalFailure()) return;
  ORV10AXIS_typ* x1 = axis(1);
  for (int i = 0; i < 5000 && mc_obj_of(x1)->initState != 18; ++i) cycle();
  ASSERT_EQ(mc_obj_of(x1)->initState, 18u) << logText();
  std::vector<unbound::Case> cs = unbound::cases();
  std::vector<void*> inst(cs.size());
  std::vector<bool> idle(cs.size());
  for (size_t i = 0; i < cs.size(); ++i) {  // each block validates X1 while the library is bound
    inst[i] = cs[i].make(x1);
    cs[i].call(inst[i]);
    cs[i].set(inst[i], false);  // and ends its command
    // Gives a block up to 300 cycles to finish after its command input has dropped. It is called
    // before the cycle, so one that is idle at once uses none.
    for (int k = 0; k < 300; ++k) {
      cs[i].call(inst[i]);
      if (!cs[i].busy(inst[i])) break;
      cycle();
    }
    // Only a block that is back in idle without an error can take a fresh command, so only such a
    // block can show the error of the unbound library.
    idle[i] = !cs[i].busy(inst[i]) && cs[i].error(inst[i]) == 0;
  }
  ASSERT_EQ(exitMCLibrary(1), 0);
  bound = false;
  size_t tested = 0;
  for (size_t i = 0; i < cs.size(); ++i) {
    SCOPED_TRACE(cs[i].name);
    if (!idle[i]) {  // still in its command or its error, on an axis not set up for it
      cs[i].destroy(inst[i]);
      continue;
    }
    // The input was dropped before the unbinding, so this is a new rising edge. The block gets a
    // single call and must report the error in it.
    cs[i].set(inst[i], true);
    cs[i].call(inst[i]);
    EXPECT_EQ(cs[i].error(inst[i]), mcERR_NOT_INITIALISED);
    ++tested;
    cs[i].destroy(inst[i]);
  }
  // blocks that need a set-up this rig does not give (a drive answer, a cam, a second
  // axis) stay in their command or their error and are left out
  EXPECT_GE(tested + 10, cs.size()) << tested << " of " << cs.size();
}

}  // namespace
