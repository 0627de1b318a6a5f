// Two POWERLINK drives brought up by the loaded manager on its own: the first basis
// initialisation resets both drives into the boot loader, identifies them, starts their
// operating systems and waits for them, each module passing the network phases in order
// to phase 90; a drive that then stops its frames is lost and brought back by the
// supervisor from step 900 without a reset. A network initialisation commanded from an
// application thread while the run is under way is refused and leaves no flag taken.
#include "nc_boot_fixture.hpp"
#include "boot/nc_boot.h"
#include "nc_trace.h"
#include "orv10/orv_atomic.h"
#include "zr/plk.h"
#include "zr/sim/clock.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/plk.h"
#include "zr/sim/task.h"
#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace {

using ActionFn = unsigned short (*)(NC_OBJ_ELE*, unsigned short, unsigned short, unsigned short);

class NcBasisScenario : public NcBootFixture {
 protected:
  void SetUp() override {
    NcBootFixture::SetUp();
    mb::CfgModule c = basisConfig(20000);  // the shared ring holds the whole scenario
    c.plk.push_back({"IF1", {}});
    installConfig(c, axis("X1", 1) + axis("X2", 2));
    if (HasFatalFailure()) return;
    ZR_PLK_IF_CFG ifc{"IF1", 1, 1000, 2, 1, 0};
    ASSERT_EQ(zr_plk_add_interface(&ifc), 0u);
    ZR_DRIVE_BOOT_CFG drive{};
    zr_drive_boot_defaults(&drive);  // drive ID 4, operating system 0x5092, boot state 32
    for (USINT n : {1, 2}) {
      ASSERT_EQ(zr_plk_add_node(1, n, FALSE), 0u);
      ASSERT_EQ(zr_drive_boot_on(1, n, &drive), 0u);
    }
    const UDINT zero = 0;
    zr_plk_set_action(0, PL_ACT_BOOT_STATE, 0, &zero, 4);  // the module data are read acyclically
    bootLoaded(l);
    if (HasFatalFailure()) return;
    m1 = l->first_module;
    m2 = m1->next;
    ASSERT_NE(m2, nullptr);
  }
  // One cycle of the manager's task class; the drives' acyclic requests are collected.
  void step() {
    stepCollecting(l->cyc_task_class, requests);
  }
  template <class F> void run_until(F done, int cycles = 30000) {
    for (int i = 0; i < cycles && !done(); ++i) step();
  }
  // Events of the trace channels of a module (its interface's channel is shared with the
  // other drive of the interface), with their first data word, oldest first.
  std::vector<uint16_t> events(const NC_MOD* m, uint16_t event) const {
    std::vector<uint16_t> v;
    const NET_TRACE_ENTRY* ring = l->first_module->trace_ring;
    for (uint32_t i = 0; i < l->trace_short->wr; ++i) {
      const NET_TRACE_ENTRY& e = ring[i];
      if (e.service != 0 || (e.data[0] | e.data[1] << 8) != event) continue;
      if (std::find(m->trace_id + 1, m->trace_id + 15, e.id) == m->trace_id + 15) continue;
      v.push_back(static_cast<uint16_t>(e.data[2] | e.data[3] << 8));
    }
    return v;
  }
  long first(USINT node, USINT service, UINT par_id) const {
    const auto& v = requests.at(node);
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].service == service && v[i].par_id == par_id) return static_cast<long>(i);
    return -1;
  }
  static uint8_t axis_byte(const NC_MOD* m, unsigned ofs) {
    return static_cast<const uint8_t*>(m->first_ele[0].data)[ofs];
  }
  uint8_t ng(unsigned ofs) const { return static_cast<const uint8_t*>(l->net_global)[ofs]; }
  void first_run() {
    run_until([&] { return l->cycle_state == 100 && m1->net_phase == 90 && m2->net_phase == 90; });
    ASSERT_EQ(l->cycle_state, 100u) << logText();
    ASSERT_EQ(l->trace_wrapped, 0u);
    for (int i = 0; i < 5; ++i) step();  // the cycle mirrors the modules into the axes
  }
  // Both modules pass each phase before either passes the next; the interface's trace
  // channel carries both modules' phases.
  static std::vector<uint16_t> both(std::initializer_list<uint16_t> phases) {
    std::vector<uint16_t> v;
    for (uint16_t p : phases) v.insert(v.end(), {p, p});
    return v;
  }

  MC_NC_LIST* l = nullptr;
  NC_MOD* m1 = nullptr;
  NC_MOD* m2 = nullptr;
  std::map<USINT, std::vector<ZR_DRIVE_LOG>> requests{{1, {}}, {2, {}}};
};

TEST_F(NcBasisScenario, TwoDrivesThroughResetIdentificationAndStartToPhase90) {
  first_run();
  if (HasFatalFailure()) return;
  EXPECT_EQ(events(m1, NC_EV_NET_PHASE), both({9, 20, 10, 50, 60, 70, 80, 90}));
  for (NC_MOD* m : {m1, m2}) {
    const USINT n = m->node;
    SCOPED_TRACE(n);
    EXPECT_EQ(m->net_phase, 90u);
    EXPECT_EQ(m->netinit_step, NC_NI_STEP_DONE);
    EXPECT_EQ(m->boot_state, NC_BOOT_SYSTEM);
    EXPECT_EQ(axis_byte(m, 172), 1u) << "network.init of the axis";
    EXPECT_EQ(nc_boot(m)->drive_id, 4u);
    EXPECT_EQ(nc_boot(m)->os.version, 0x5092u);
    EXPECT_EQ(zr_drive_boot_resets(1, n), 1u);
    EXPECT_EQ(zr_drive_boot_starts(1, n), 1u);
    EXPECT_EQ(zr_drive_boot_state(1, n), 32u);
    // the boot state read, the reset, the identification, the start, the status
    const long read = first(n, 0, 1052), reset = first(n, 1, 1050), ident = first(n, 0, 1438),
               start = first(n, 1, 1051), status = first(n, 0, 178);
    ASSERT_TRUE(read >= 0 && reset >= 0 && ident >= 0 && start >= 0 && status >= 0);
    EXPECT_LT(read, reset);
    EXPECT_LT(reset, ident);
    EXPECT_LT(ident, start);
    EXPECT_LT(start, status);
    const ZR_DRIVE_LOG& s = requests[n][static_cast<size_t>(start)];
    EXPECT_EQ(s.length, 2u);
    EXPECT_EQ(s.data[0], 24u);
    EXPECT_EQ(s.data[1], 0u);
    EXPECT_EQ(first(n, 0, 1001), -1) << "the identification block replaces the older reads";
  }
  EXPECT_EQ(ng(NC_NG_BASIS_PHASE), 90u);
  EXPECT_EQ(l->cycle_state, 100u);
}

TEST_F(NcBasisScenario, LostDriveComesBackThroughTheSupervisorWithoutReset) {
  first_run();
  if (HasFatalFailure()) return;
  zr_drive_hold_frames(1, 2, TRUE);
  run_until([&] { return m2->net_phase == 0; }, 2000);
  ASSERT_EQ(m2->net_phase, 0u);
  const auto errors = events(m2, NC_EV_NCMAN_ERROR);
  EXPECT_NE(std::find(errors.begin(), errors.end(), 32189u), errors.end()) << "the cyclic time-out";
  EXPECT_EQ(m1->net_phase, 90u) << "the other drive stays";
  // The node is in POWERLINK state 7 for a while; its frames come again.
  zr_plk_set_state(1, 2, 7, zr_clock_now_us() + 500'000, 5);
  zr_drive_hold_frames(1, 2, FALSE);
  const size_t phases = events(m2, NC_EV_NET_PHASE).size();
  run_until([&] { return m2->net_phase == 90; });
  EXPECT_EQ(m2->net_phase, 90u) << logText();
  EXPECT_EQ(m2->idle_msg.arg2, NC_NI_STEP_REINIT) << "boot state 32 after step 800: start step 900";
  const auto after = events(m2, NC_EV_NET_PHASE);
  EXPECT_EQ(std::vector<uint16_t>(after.begin() + static_cast<long>(phases), after.end()), (std::vector<uint16_t>{1, 90}))
      << "posted to the idle task in phase 1, and from step 900 straight to phase 90";
  EXPECT_EQ(zr_drive_boot_resets(1, 2), 1u) << "no reset was sent";
  EXPECT_EQ(zr_drive_boot_starts(1, 2), 1u);
  EXPECT_EQ(m1->net_phase, 90u);
}

// (403, 512) on the network globals from an application thread while the first run is
// under way: every call is refused with 10733, no module's initialisation flag stays
// taken, and the run reaches phase 90 as without the calls.
TEST_F(NcBasisScenario, NetworkInitialisationFromAnApplicationThreadDuringTheRun) {
  NC_OBJ_ELE* globals = static_cast<ncNET_GLOBAL*>(l->net_global)->element;
  // the loaded manager's action entry, as the motion library calls it
  const auto action = reinterpret_cast<ActionFn>(m1->action_slot);
  ASSERT_NE(action, nullptr);
  run_until([&] { return orv_atomic_acquire_u8(&l->cycle_state) == 12; });
  ASSERT_EQ(l->cycle_state, 12u);
  std::atomic<bool> ended{false}, stop{false};
  std::atomic<int> refused{0}, other{0};
  std::thread app([&] {
    while (!stop.load()) {
      const uint8_t s = orv_atomic_acquire_u8(&l->cycle_state);
      if (s != 11 && s != 12) break;  // the run is over: the thread never sees state 100
      const unsigned short r = action(globals, 403, 512, 0);
      if (r == 10733) ++refused;
      else ++other;
    }
    ended = true;
  });
  // Each cycle waits for a call of the application thread, so that the calls fall into
  // the run. The thread is stopped once both modules are past phase 80, while the run
  // still has its last steps to go: a call that read the state just before the run's
  // last step would otherwise rightly start a network initialisation after it.
  for (int i = 0; i < 30000 && !ended.load(); ++i) {
    if (m1->net_phase >= 80 && m2->net_phase >= 80) break;
    const int before = refused.load() + other.load();
    step();
    while (!ended.load() && refused.load() + other.load() == before) std::this_thread::yield();
  }
  stop = true;
  app.join();
  ASSERT_NE(l->cycle_state, 100u) << "the thread was stopped before the run's end";
  EXPECT_GT(refused.load(), 0);
  EXPECT_EQ(other.load(), 0);
  for (NC_MOD* m : {m1, m2}) EXPECT_EQ(m->netinit_running, 0u) << m->node;
  first_run();
  if (HasFatalFailure()) return;
  EXPECT_EQ(events(m1, NC_EV_NET_PHASE), both({9, 20, 10, 50, 60, 70, 80, 90}));
  for (NC_MOD* m : {m1, m2}) {
    SCOPED_TRACE(m->node);
    EXPECT_EQ(m->net_phase, 90u);
    EXPECT_EQ(zr_drive_boot_resets(1, m->node), 1u);
  }
  EXPECT_EQ(l->prologue_next, 0u) << "no second run was requested";
}

}  // namespace
