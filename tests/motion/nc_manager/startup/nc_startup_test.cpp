// The NC manager loaded from its shared object: the two start-up phases, the kernel
// objects and tasks they create, the exit, and the refusals of the start-up.
#include <atomic>
#include <thread>
#include "nc_boot_fixture.hpp"
#include "net/nc_net_pdo.h"
#include "config/nc_initpar.h"
#include "zr/sim/symbols.h"
#include "zr/sim/task.h"
#include "zr/task.h"
#include "zr/sim/plk.h"
#include <algorithm>
#include <cstdio>

namespace {
// The handle is dropped and just the result code counts, so any lookup error reads as "not there",
// as a deleted object does.
bool exists(const char* name) {
  RTK_HANDLE h = 0;
  return RtkGetIdent(name, &h) == RTK_OK;
}
}  // namespace

class NcStartup : public NcBootFixture {};

// Both forms of the cyclic tasks: dynamic cyclic programs when the operating system
// offers them, kernel tasks when its program functions are removed.
TEST_F(NcStartup, PhasesBuildTheListCreateTheTasksAndTheExitDeletesThem) {
  for (bool dynamic : {true, false}) {
    SCOPED_TRACE(dynamic ? "dynamic cyclic programs" : "kernel tasks");
    reset();
    // The functions are taken away before the module is loaded, so both phases meet a system
    // without them from the start.
    if (!dynamic) withoutCyclicPrograms();
    installModules();
    // A failed ASSERT inside a helper returns from that helper alone; the test has to ask for the
    // failure itself, or it would go on with a half-prepared system.
    if (HasFatalFailure()) return;
    load();
    if (HasFatalFailure()) return;

    // The phases are called one by one here, so the state between them can be checked: after phase
    // 0 the list, the idle task and the named kernel objects exist, but no cyclic task does.
    EXPECT_EQ(phase(0), 0);
    nc_list_ele* e = element();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->revision, 2u);
    EXPECT_EQ(e->type, 128u);
    MC_NC_LIST* l = list();
    ASSERT_NE(l, nullptr) << logText();
    EXPECT_EQ(l->version, 0x5092u);
    EXPECT_EQ(l->module_count, 2u);
    EXPECT_EQ(l->startup_err, 0u) << logText();
    EXPECT_EQ(l->mc_loaded, 1u);
    ASSERT_NE(l->initpar, nullptr) << "the INIT records stay with the list";
    EXPECT_EQ(static_cast<const NC_INITPAR_CTX*>(l->initpar)->nobjs, l->element_count + 1u);
    UDINT adr = 0;
    ASSERT_EQ(ncaccess(0, "X1", &adr), 0u);
    // ncaccess() answers with a 32-bit address. It is widened through uintptr_t before it becomes
    // a pointer, which holds as long as the object lies in the range 32 bits can reach.
    EXPECT_STREQ(reinterpret_cast<ORV10AXIS_typ*>(static_cast<uintptr_t>(adr))->name, "X1");
    for (const char* n : {"Orv10MsgFifo", "Orv10NcIdleTask", "Orv10CmdSema", "Orv10GlVarCritS", "Orv10NetTrCritS",
                          "Orv10NwcCritS"})
      EXPECT_TRUE(exists(n)) << n;
    EXPECT_FALSE(exists("Orv10CyclicTC1"));

    EXPECT_EQ(phase(1), 0);
    EXPECT_EQ(l->nclink.phase2, 1u);
    EXPECT_EQ(l->cyc_task_class, 1u);
    EXPECT_EQ(l->cycle_us, 10000u);
    // A cycle of 10,000 us fits ten times into 100 ms; the count kept by the module is one more,
    // 11.
    EXPECT_EQ(l->first_module->cycles_100ms, 11u);
    EXPECT_EQ(l->nwc_ctrl[4], 1u) << "no network time: the clock's";
    // The two forms exclude each other: dynamic programs are counted per task class and leave no
    // kernel task of these names, while the kernel tasks are found by name and leave the counts at
    // 0.
    EXPECT_EQ(l->cyclic_task.dynamic, dynamic ? 1u : 0u);
    EXPECT_EQ(zr_cyp_count(1), dynamic ? 1u : 0u);
    EXPECT_EQ(zr_cyp_count(3), dynamic ? 1u : 0u);
    EXPECT_EQ(exists("Orv10CyclicTC1"), !dynamic);
    EXPECT_EQ(exists("Orv10NcLinkTask"), !dynamic);
    const NC_PDO_MAP* p = nc_pdo_map(l->first_module, 0);
    // The offsets follow from the lengths before them: the second point starts at 12, behind the
    // twelve bytes of the first, and channel 1 starts at 76, where the 76 bytes of channel 0 end.
    EXPECT_EQ(p->to[0].offset, 0u);
    EXPECT_EQ(p->to[1].offset, 12u);
    EXPECT_EQ(p->from[3].offset, 32u);
    EXPECT_EQ(p->from_total, 76u);
    EXPECT_EQ(nc_pdo_map(l->first_module, 1)->from[0].offset, 76u) << "channel 1 at 76 x channel";
    EXPECT_EQ(l->first_module->net_phase, l->first_module->basis_init_off ? 0u : 1u);
    // The counter is compared with its value just before the step, not with a fixed number, so
    // cycles already run do not matter.
    const uint32_t before = l->cycle_counter;
    zr_taskclass_step(1);
    EXPECT_EQ(l->cycle_counter, before + 1) << "the cyclic task runs in its class's cycle";

    // The identifiers are copied before the unload because the exit takes the list away from its
    // element; after it, nothing may be read through l.
    const RTK_HANDLE cyc = l->cyclic_task.ident, idle = l->idle_task.ident;
    ASSERT_EQ(zr_module_unload("orv10man"), ZR_LD_OK);
    zr_task_run_for(0);
    EXPECT_EQ(zr_cyp_count(0), 0u);
    EXPECT_TRUE(zr_task_ended(idle));
    // In the dynamic form the cyclic work is no kernel task, so there is no ended task to look
    // for.
    if (!dynamic) {
      EXPECT_TRUE(zr_task_ended(cyc));
    }
    EXPECT_EQ(element(), e) << "the element stays chained";
    // The element outlives the module, but with type 0 and no list; an access through it is
    // answered with NC_ERR_NO_MANAGER instead of reaching the deleted list.
    EXPECT_EQ(e->type, 0u);
    EXPECT_EQ(e->nc_list, nullptr);
    EXPECT_EQ(ncaccess(0, "X1", &adr), NC_ERR_NO_MANAGER);
  }
}

TEST_F(NcStartup, OperatingSystemVersions) {
  // The letter shifts the limit: with V or W, in either case for V, 282 is enough, while A is
  // refused at 282 and taken at 283.
  const struct { const char* version; bool accepted; } cases[] = {
      {"V281", false}, {"v282", true}, {"W282", true}, {"A283", true}, {"A282", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    reset();
    zr_anchor_set_os_version(c.version);
    installModules();
    load();
    if (HasFatalFailure()) return;
    zr_loader_boot();
    EXPECT_EQ(list() != nullptr, c.accepted) << logText();
    const zr_syslog_entry* refusal = logged("ORV10MAN: WQ4 ZR < V2.82");
    EXPECT_EQ(refusal != nullptr, !c.accepted);
    // EXPECT does not end the test, so the entry is tested for null before its number is read.
    if (refusal) {
      EXPECT_EQ(refusal->number, 10560u);
      EXPECT_EQ(element(), nullptr) << "no element";
    }
  }
}

TEST_F(NcStartup, TheOtherDriverOnTargetRefusesTheStartUp) {
  installModules();
  // The name is what matters: this module holds nothing but one section with a zero word, and its
  // presence alone stops the start-up before an element is made.
  mb::Module other;
  other.name = "YdnOrvDrv";
  other.mo_type = 'L';
  other.section(0).u32(0);
  ASSERT_EQ(other.install(), 0u);
  load();
  zr_loader_boot();
  EXPECT_NE(logged("\"orv10man\" and \"YdnOrvDrv\" exist on target"), nullptr);
  EXPECT_EQ(element(), nullptr);
}

TEST_F(NcStartup, IdleTaskPriority) {
  // A value outside 10 to 220 is not moved to the nearer limit: 221 becomes 10, not 220. The value
  // 0 also gives 10, but without a warning.
  const struct { const char* prio; unsigned expected; const char* warning; } cases[] = {
      {"0", 10, nullptr}, {"5", 10, "PrioNcIdleTask < 10 => 10"}, {"221", 10, "PrioNcIdleTask > 220 => 10"},
      {"30", 30, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prio);
    reset();
    installModules(axis("X1", 1) + "<NcObject Name=\"M\" Type=\"ncMANAGER\" PrioNcIdleTask=\"" + c.prio + "\"/>");
    load();
    if (HasFatalFailure()) return;
    zr_loader_boot();
    ASSERT_NE(list(), nullptr) << logText();
    EXPECT_EQ(list()->idle_prio, c.expected);
    // Both warnings are looked for in each case, so a wrong one is noticed too. The null test
    // comes first because a std::string must not be built from a null pointer.
    for (const char* w : {"PrioNcIdleTask < 10 => 10", "PrioNcIdleTask > 220 => 10"})
      EXPECT_EQ(logged(w) != nullptr, c.warning && std::string(c.warning) == w) << w;
  }
}

TEST_F(NcStartup, NetworkInitOfTheManager) {
  installModules(axis("X1", 1) + "<NcObject Name=\"M\" Type=\"ncMANAGER\" NetworkInit=\"BasisInitOff,AutomaticInitOn\"/>");
  load();
  zr_loader_boot();
  MC_NC_LIST* l = list();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->netinit[0], 1u);
  EXPECT_EQ(l->netinit[1], 0u);
  EXPECT_EQ(l->netinit_attr, 0x40u);
  EXPECT_EQ(l->first_module->net_phase, 0u) << "basis initialisation off";

  reset();
  // The small "o" in "off" is enough to make the word unknown. The list is still built, but the
  // error 32164 stays in it, and an access to the axis is then answered with 10600.
  installModules(axis("X1", 1) + "<NcObject Name=\"M\" Type=\"ncMANAGER\" NetworkInit=\"BasisInitoff\"/>");
  load();
  zr_loader_boot();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->startup_err, 32164u);
  EXPECT_EQ(list()->first_module->err_number, 32164u) << "phase 1 enters it into the modules";
  UDINT adr = 0;
  EXPECT_EQ(ncaccess(0, "X1", &adr), 10600u);
}

// Kernel objects of that name that exist already, and a configuration with a CAN
// interface: start-up errors and refusals.
TEST_F(NcStartup, RefusedStartUps) {
  // The name is occupied before the module is loaded, so the manager's own attempt to create the
  // object fails.
  RTK_HANDLE h = 0;
  ASSERT_EQ(RtkCreateFifo("Orv10MsgFifo", 16, &h), RTK_OK);
  installModules();
  load();
  zr_loader_boot();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->startup_err, 32500u);
  EXPECT_FALSE(exists("Orv10NcIdleTask")) << "the start-up ends there";

  reset();
  ASSERT_EQ(RtkCreateCriticalSection("Orv10CmdSema", &h), RTK_OK);
  installModules();
  load();
  zr_loader_boot();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->startup_err, 32502u);
  // The OR is 0 only if both the handle and the identifier are 0, so one comparison covers the
  // two.
  EXPECT_EQ(list()->cyclic_task.handle | list()->cyclic_task.ident, 0u) << "no tasks with a start-up error";

  reset();
  // Unlike the two cases above, which leave a list with an error number in it, a CAN interface
  // leaves no list at all; the reason can be read only from the log.
  mb::CfgModule c;
  c.trace_per_node = 10;
  c.can.push_back({"CAN1", {5}});
  c.plk.push_back({"IF1", {}});
  ASSERT_EQ(mb::config_module(c, 0x50, 0x92).install(), 0u);
  ASSERT_EQ(mb::xml_module("ORV10MAP", 28, 128, "<NcDeployment>" + axis("X1", 1) + "</NcDeployment>").install(), 0u);
  load();
  zr_loader_boot();
  bool can = false;
  // Number and info have to match in the same entry; two entries that each hold one of them do not
  // count.
  for (auto& e : log()) can |= e.number == 10550u && e.info == 32086u;
  EXPECT_TRUE(can) << logText();
  EXPECT_EQ(list(), nullptr);
}

// A host thread asks for the NC list while the loader boots: the manager is unknown
// until the element's entry is set, and from then on every answer is the whole list.
TEST_F(NcStartup, AllocationDuringTheBootSeesNoHalfBuiltList) {
  installModules();
  load();
  std::atomic<bool> done{false};
  std::atomic<int> unknown{0}, whole{0}, broken{0};
  std::thread t([&] {
    bool seen = false;
    while (!done.load()) {
      UDINT adr = 0;
      const UINT r = ncalloc(0x8000, 0xFFFF, 0xFFFF, 0xFFFF, &adr);
      // "No manager" is a proper answer only until the first whole list was seen. After that it
      // falls through to the test below, where the nonzero result counts it as broken.
      if (r == NC_ERR_NO_MANAGER && !seen) { ++unknown; continue; }
      const auto* l = reinterpret_cast<const MC_NC_LIST*>(static_cast<uintptr_t>(adr));
      // The order of the conditions matters: the result and the pointer are tested before the list
      // is read, and each link of the module chain before the next one is followed.
      if (r == 0 && l && l->module_count == 2 && l->element_count == 19 && l->first_module &&
          l->first_module->next && l->first_module->next->node == 2)
        ++whole, seen = true;
      else
        ++broken;
    }
  });
  while (unknown.load() == 0) std::this_thread::yield();
  // The wait above lets the boot begin only after the thread was refused once, so its questions
  // really span the change from no manager to the whole list.
  zr_loader_boot();
  UDINT adr = 0;
  while (ncalloc(0x8000, 0xFFFF, 0xFFFF, 0xFFFF, &adr) != 0 || whole.load() == 0) std::this_thread::yield();
  // The flag is set before join(), or the thread's loop would not end; the counters are judged
  // after join(), when nothing changes them any more.
  done = true;
  t.join();
  EXPECT_EQ(broken.load(), 0);
  EXPECT_GT(whole.load(), 0);
}

// The drive's own PDO mapping read at phase 1: a channel whose points all report no
// length is switched off with 32244 in its named objects; a length longer than the field
// its point fills is cut to the field and logged.
TEST_F(NcStartup, VariablePdoMappingOfTheDrives) {
  const struct { uint32_t len_bits; bool off; } cases[] = {{0, true}, {200, false}, {64, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.len_bits);
    reset();
    uint8_t answer[36] = {};
    // The answer carries the offset in bits at byte 8 and the length in bits at byte 12. The 200
    // bits make 25 bytes, more than a 12-byte field takes; 64 bits make 8 and fit.
    const uint32_t ofs_bits = 0;
    std::memcpy(answer + 8, &ofs_bits, 4);
    std::memcpy(answer + 12, &c.len_bits, 4);
    zr_plk_set_action(0, 22, 0, answer, sizeof answer);
    installModules();
    load();
    zr_loader_boot();
    MC_NC_LIST* l = list();
    ASSERT_NE(l, nullptr) << logText();
    NC_MOD* m = l->first_module;
    const unsigned ch = namedChannel(m);
    const NC_PDO_MAP* p = nc_pdo_map(m, ch);
    EXPECT_EQ(p->variable, 1u);
    EXPECT_EQ(m->channel[ch].present, c.off ? 0u : 1u);
    const auto* ax = static_cast<ORV10AXIS_typ*>(m->first_ele[ch].data);
    EXPECT_EQ(ax->err.current.Number, c.off ? 32244u : 0u);
    const uint16_t bytes = static_cast<uint16_t>(c.len_bits / 8);
    for (unsigned k = 0; k < 2; ++k) EXPECT_EQ(p->to[k].length, std::min(bytes, nc_pdo_to_max[k])) << k;
    for (unsigned k = 0; k < 7; ++k) EXPECT_EQ(p->from[k].length, std::min(bytes, nc_pdo_from_max[k])) << k;
    char cut[80];
    // The line names the first point of the channel under test. With 25 bytes it reads "Len:25 cut
    // to 12"; with 8 or 0 nothing is cut and the line must be missing.
    std::snprintf(cut, sizeof cut, "Node:1, Par:0x%04X,0x0001 Len:%u cut to 12", 0x2020 + ch, bytes);
    EXPECT_EQ(logged(cut) != nullptr, bytes > 12) << logText();
  }
}

namespace {
// The synchronous I/O service as far as the start-up looks it up, and the task-class
// functions that name the CAM-transfer task's class and give its priority.
extern "C" {
uint32_t sios_unused(void) { return 0; }
char* sios_tc_no2name(uint32_t cls, char* name, uint32_t size) {
  std::snprintf(name, size, "Cyclic #%u", static_cast<unsigned>(cls));
  return name;
}
// The name pointer itself serves as the handle. It is not null for a named class, and
// sios_tc_prio() does not look at it.
void* sios_tc_handle(const char* name) { return const_cast<char*>(name); }
uint32_t sios_tc_prio(void*) { return 120; }
}
// The service's functions; the last three are the task-class ones.
const char* const kSios[] = {"_siosGetTickUsec", "_siosTakeDataTypeMutex", "_siosReleaseDataTypeMutex",
                             "_siosCheckCycleTimeOn", "_siosActivateNotification", "_siosSubscribeNotification",
                             "_siosUnsubscribeNotification", "_imgConsumerAlloc", "_imgConsumerAct",
                             "_TcNo2Name", "_TcGetHandle", "_TcInfoGetCyclicPriority"};
void registerSios() {
  // The bound leaves out the last three of the twelve names: i runs from 0 to 8, and those three
  // get their own functions below. A new service name therefore belongs before them in the table.
  for (size_t i = 0; i + 3 < sizeof kSios / sizeof kSios[0]; ++i)
    zr_sym_register(kSios[i], reinterpret_cast<void*>(&sios_unused));
  zr_sym_register("_TcNo2Name", reinterpret_cast<void*>(&sios_tc_no2name));
  zr_sym_register("_TcGetHandle", reinterpret_cast<void*>(&sios_tc_handle));
  zr_sym_register("_TcInfoGetCyclicPriority", reinterpret_cast<void*>(&sios_tc_prio));
}
// A platform without the service: its functions are not in the symbol table.
void removeSios() {
  for (const char* n : kSios) zr_sym_remove(n);
}
}  // namespace

// Parallel CAM transfer configured (task class 2 for its task): with the network-cycle
// functions the CAM-transfer task is installed and the exit deletes it; without them the
// option is cleared with an information entry.
TEST_F(NcStartup, ParallelCamTransferTask) {
  for (bool sios : {true, false}) {
    SCOPED_TRACE(sios ? "with the network-cycle functions" : "without them");
    reset();
    if (sios) registerSios();
    else removeSios();
    // Set after reset() and before the modules are installed; the 2 is the task class expected
    // back in cam_task.task_class.
    cfg_bytes = {{20, 1}, {21, 2}};
    installModules();
    if (HasFatalFailure()) return;
    load();
    if (HasFatalFailure()) return;
    zr_loader_boot();
    MC_NC_LIST* l = list();
    ASSERT_NE(l, nullptr) << logText();
    EXPECT_EQ(l->cam_parallel, sios ? 1u : 0u);
    // The mask keeps the two lowest bits, so other options in this byte do not disturb the
    // comparison.
    EXPECT_EQ(l->netcyc_opts[0] & 0x03u, sios ? 0x03u : 0u)
        << "with the network-cycle task: lists streamed for the loaded motion library, cam transfers in parallel";
    EXPECT_EQ(exists("Orv10CamTrfTsk"), sios) << logText();
    const zr_syslog_entry* ok = logged("Orv10CamTrfTsk: Install OK");
    const zr_syslog_entry* refused = logged("Parallel transfer of CAM data not possible");
    EXPECT_EQ(ok != nullptr, sios) << logText();
    EXPECT_EQ(refused != nullptr, !sios) << logText();
    if (ok) {
      EXPECT_EQ(ok->number, 10561u);
      EXPECT_EQ(ok->cls, 3u);
    }
    if (!sios) continue;
    EXPECT_EQ(l->cam_task.task_class, 2u);
    EXPECT_NE(l->cam_fifo, 0u);
    // Copied before the unload, since the list cannot be asked for it afterwards.
    const RTK_HANDLE t = l->cam_task.ident;
    ASSERT_EQ(zr_module_unload("orv10man"), ZR_LD_OK);
    zr_task_run_for(0);
    EXPECT_TRUE(zr_task_ended(t));
  }
}
