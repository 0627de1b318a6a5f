// The first basis initialisation's set-up on the loaded manager: the information entries
// that open the global trace, the output synchronism of task class 1 from the operating
// system's task-class data or its registry, the device-controller library started with its
// nodes' system-module data (or its absence reported into them), the start function that
// the library's copy entered moved into the original, and the extra HXR task that serves
// the second record in a task class of its own.
#include "nc_boot_fixture.hpp"
#include "boot/nc_basis_setup.h"
#include "boot/nc_boot.h"
#include "net/nc_nwc.h"
#include "net/nc_hxr.h"
#include "net/nc_net_if.h"
#include "net/nc_net_pdo.h"
#include "startup/nc_startup.h"
#include "zr/sim/task.h"
#include "zr/anchor.h"
#include "zr/module.h"
#include "zr/plk.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/plk.h"
#include <algorithm>
#include <array>
#include <memory>

namespace {

struct FakeTc {
  uint32_t tick = 400, displacement = 600;
  int32_t registry = 700;
  uint32_t registry_status = 0;
  std::string asked_key;
};
FakeTc g_tc;
uint32_t g_hxr2_cycles = 0;

extern "C" {
uint32_t fake_tick_usec(void) { return g_tc.tick; }
char* fake_tc_name(uint32_t, char* name, uint32_t size) {
  std::snprintf(name, size, "Cyclic #1");
  return name;
}
void* fake_tc_handle(const char* name) { return std::strcmp(name, "Cyclic #1") == 0 ? &g_tc : nullptr; }
uint32_t fake_displacement(void* h) { return h == &g_tc ? g_tc.displacement : 0; }
uint32_t fake_registry(const char* key, int32_t* v) {
  g_tc.asked_key = key;
  *v = g_tc.registry;
  return g_tc.registry_status;
}
void fake_hxr2_cycle(void) { ++g_hxr2_cycles; }
}

// Global trace entries of one event: the six data bytes after the event number.
using Data = std::array<uint8_t, 6>;
std::vector<Data> global_events(const MC_NC_LIST* l, uint16_t event) {
  std::vector<Data> v;
  const NET_TRACE_ENTRY* ring = l->first_module->trace_ring;
  for (uint32_t i = 0; i < l->trace_short->wr; ++i) {
    const NET_TRACE_ENTRY& e = ring[i];
    if (e.service != 0 || (e.data[0] | e.data[1] << 8) != event) continue;
    Data d{};
    std::memcpy(d.data(), e.data + 2, 6);
    v.push_back(d);
  }
  return v;
}
uint32_t u32(const Data& d) { return d[0] | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24; }

class NcBasisSetup : public NcBootFixture {
 protected:
  void SetUp() override {
    NcBootFixture::SetUp();
    g_tc = FakeTc{};
    g_hxr2_cycles = 0;
  }
  // The configuration with a trace ring that does not wrap in the first run and one
  // POWERLINK or HXR interface.
  void modules(const std::string& objects, bool hxr) {
    mb::CfgModule c = basisConfig(4000);  // the first module's ring holds the whole first run
    if (hxr) {
      c.hxr.push_back({"H1", {}, 0, 0, 0, 64});
    } else {
      c.plk.push_back({"IF1", {}});
    }
    installConfig(c, objects);
  }
  static std::string hxr_axis(const char* name, unsigned node) {
    return "<NcObject Name=\"" + std::string(name) + "\" Type=\"ncAXIS\" InterfaceName=\"H1\" InterfaceType=\"HXR\" "
           "NodeNumber=\"" + std::to_string(node) + "\"/>";
  }
  void boot() { bootLoaded(l); }
  // A booted manager whose extra HXR task this binary installs: its copy of the manager
  // binds the network library too; the cycle's time stamp not from the operating system.
  void extraTaskList() {
    modules(axis("X1", 1), false);
    if (HasFatalFailure()) return;
    boot();
    if (HasFatalFailure()) return;
    ASSERT_EQ(nc_net_read_plk_fkt(l), 0u);
    l->nwc_ctrl[NC_NWC_CTRL_OS_TIME] = 0;
  }
  // Cycles of the manager's task class until the first run has ended.
  void first_run() {
    for (int i = 0; i < 20000 && l->cycle_state != 100; ++i) zr_taskclass_step(l->cyc_task_class);
    ASSERT_EQ(l->cycle_state, 100u) << logText();
  }
  MC_NC_LIST* l = nullptr;
};

TEST_F(NcBasisSetup, FirstRunOpensTheGlobalTraceWithTheManagersInformation) {
  zr_sym_register("_siosGetTickUsec", reinterpret_cast<void*>(&fake_tick_usec));
  modules(axis("X1", 1), false);
  if (HasFatalFailure()) return;
  ZR_PLK_IF_CFG ifc{"IF1", 1, 1000, 2, 1, 0};
  ASSERT_EQ(zr_plk_add_interface(&ifc), 0u);
  ASSERT_EQ(zr_plk_add_node(1, 1, FALSE), 0u);
  ZR_DRIVE_BOOT_CFG drive{};
  zr_drive_boot_defaults(&drive);
  ASSERT_EQ(zr_drive_boot_on(1, 1, &drive), 0u);
  boot();
  if (HasFatalFailure()) return;
  first_run();
  if (HasFatalFailure()) return;
  UDINT adr = 0, len = 0;
  ASSERT_EQ(MO_read("orv10man", 0, &adr, &len), 0u);
  ASSERT_GE(len, 18u);
  const auto* sec0 = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(adr));
  const std::vector<std::pair<uint16_t, std::vector<uint8_t>>> expected = {
      {65477, {sec0[17], sec0[16], sec0[15], sec0[14]}},  // the big-endian module word, as the u32 it is
      {1010, {0x92, 0x50}},
      {1011, std::vector<uint8_t>(sec0 + 7, sec0 + 13)},
      {65486, {l->cyc_task_class, 0}},
      {65485, {static_cast<uint8_t>(l->cycle_us), static_cast<uint8_t>(l->cycle_us >> 8)}},
      {65484, {static_cast<uint8_t>(l->tolerance_us), static_cast<uint8_t>(l->tolerance_us >> 8)}},
      {65482, {0x90, 0x01, 0, 0}},  // the I/O tick, 400 us
  };
  int last = -1;
  for (const auto& [event, bytes] : expected) {
    SCOPED_TRACE(event);
    const auto found = global_events(l, event);  // the first is the run's (modules trace 1010, 1011 later)
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), found[0].begin()));
    // entries follow the table's order
    const NET_TRACE_ENTRY* ring = l->first_module->trace_ring;
    int at = -1;
    for (uint32_t i = 0; i < l->trace_short->wr && at < 0; ++i)
      if (ring[i].service == 0 && (ring[i].data[0] | ring[i].data[1] << 8) == event) at = static_cast<int>(i);
    EXPECT_GT(at, last);
    last = at;
  }
  // the anchor's first word (the operating system's version), then zeros
  const auto* anchor = static_cast<const uint8_t*>(GetRpsAnchorAddress(0));
  const auto word = global_events(l, 65481);
  ASSERT_EQ(word.size(), 1u);
  EXPECT_EQ(word[0], (Data{anchor[0], anchor[1], anchor[2], anchor[3], 0, 0}));
}

TEST_F(NcBasisSetup, OutputSynchronismOfTaskClassOne) {
  modules(axis("X1", 1), false);
  if (HasFatalFailure()) return;
  boot();
  if (HasFatalFailure()) return;
  UDINT cycle = 0;
  ASSERT_EQ(GetTaskclassCycleTime(1, &cycle), 0u);
  struct Row {
    const char* what;
    bool tick, tc_info, registry;
    uint32_t tick_us, displacement;
    int32_t registry_value;
    uint32_t registry_status;
    int traced;  // -1 nothing traced, else the byte
    uint32_t shown;
  };
  const uint32_t c = cycle;
  const Row rows[] = {
      {"tick at cycle less displacement", true, true, true, 400, c - 400, 0, 0, 1, c - 400},
      {"tick below", true, true, false, 400, c - 401, 0, 0, 0, c - 401},
      {"from the registry", true, false, true, 400, 0, static_cast<int32_t>(c - 300), 0, 1, c - 300},
      {"registry unreadable", true, false, true, 400, 0, 0, 5, -1, 0},
      {"no source of the displacement", true, false, false, 400, 0, 0, 0, -1, 0},
      {"no tick function", false, true, true, 400, 0, 0, 0, -1, 0},
      {"tick 0", true, true, true, 0, 0, 0, 0, -1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    NC_ZR_FUNCT& f = l->zr_funct;
    f.pSiosGetTickUsec = row.tick ? reinterpret_cast<void*>(&fake_tick_usec) : nullptr;
    f.pTcNo2Name = reinterpret_cast<void*>(&fake_tc_name);
    f.pTcGetHandle = reinterpret_cast<void*>(&fake_tc_handle);
    f.pTcInfoGetCycleOutputReleaseDisplacement = row.tc_info ? reinterpret_cast<void*>(&fake_displacement) : nullptr;
    f.pZRRegDirectGetLong = row.registry ? reinterpret_cast<void*>(&fake_registry) : nullptr;
    g_tc.tick = row.tick_us;
    g_tc.displacement = row.displacement;
    g_tc.registry = row.registry_value;
    g_tc.registry_status = row.registry_status;
    nc_net_list(l)->tc1_out_sync = 0;
    const size_t before = global_events(l, 65446).size();
    nwc_init_tc1_output_synchron(l);
    const auto bytes = global_events(l, 65446);
    if (row.traced < 0) {
      EXPECT_EQ(bytes.size(), before) << "nothing done";
      EXPECT_EQ(nc_net_list(l)->tc1_out_sync, 0u);
      continue;
    }
    ASSERT_EQ(bytes.size(), before + 1);
    EXPECT_EQ(bytes.back()[0], static_cast<uint8_t>(row.traced));
    EXPECT_EQ(nc_net_list(l)->tc1_out_sync, static_cast<uint8_t>(row.traced));
    EXPECT_EQ(u32(global_events(l, 65445).back()), row.shown);
    if (!row.tc_info) {
      EXPECT_EQ(g_tc.asked_key, "CYCLICSYSTEM/TASKCLASSES/TC#1/OutputDisplacement");
    }
  }
}

// The HXR interface's node through the first run: the library started, the node's drive
// ID 128 and the library's version in its boot loader and operating system records. (The
// stand-in library echoes acyclic requests, so the node's boot-state reads end the run for
// it; only the set-up is looked at here.)
TEST_F(NcBasisSetup, DeviceControllerLibraryStartedWithItsNodesData) {
  modules(hxr_axis("A1", 1), true);
  if (HasFatalFailure()) return;
  UDINT cycle = 0;
  ASSERT_EQ(GetTaskclassCycleTime(1, &cycle), 0u);
  ASSERT_EQ(zr_taskclass_configure(1, cycle, 0), RTK_OK) << "the library starts only without a tolerance";
  boot();
  if (HasFatalFailure()) return;
  ASSERT_EQ(zr_module_load(FAKE_HXR_MODULE, "orv10hxr", nullptr), ZR_LD_OK) << zr_loader_error();
  first_run();
  if (HasFatalFailure()) return;
  NC_MOD* m = l->first_module;
  ASSERT_EQ(m->node_kind, NC_NODE_HXR);
  EXPECT_NE(l->hxr[0].cyclic_fn, nullptr) << "the start function ran " << logText();
  EXPECT_NE(l->hxr[0].cycle_us, 0u);
  const NC_BOOT_MOD* b = nc_boot(m);
  EXPECT_EQ(b->drive_id, NC_DRIVE_ID_HXR);
  for (const NC_SYSMOD_REC* r : {&b->bsl, &b->os}) {
    EXPECT_EQ(r->version, 0x5092u);
    EXPECT_EQ(r->ident[0], NC_DRIVE_ID_HXR);
    EXPECT_EQ(r->state, NC_SYSMOD_VALID);
  }
  EXPECT_EQ(m->drive_channels, 1u);
  EXPECT_EQ(m->err_number, 0u);
  EXPECT_EQ(logged("ORV10HXR StartFunction error"), nullptr);
  EXPECT_EQ(l->startup_err, 0u);
}

// The node data of a simulated node: drive ID 129, and the library's date and time only
// when its section 0 can be read.
TEST_F(NcBasisSetup, NodeDataOfAVirtualNode) {
  modules(axis("X1", 1), false);
  if (HasFatalFailure()) return;
  boot();
  if (HasFatalFailure()) return;
  NC_MOD* m = l->first_module;
  m->node_kind = NC_NODE_SIM;
  UDINT adr = 0, len = 0;
  ASSERT_EQ(MO_read("orv10man", 0, &adr, &len), 0u);
  const auto* sec0 = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(adr));
  for (const char* library : {"orv10man", "orv10sim"}) {
    SCOPED_TRACE(library);
    const size_t stamps = global_events(l, 1011).size();
    ErrorRecord err{1, 2, 3};
    EXPECT_EQ(HXR_Node_InitNcSysModDat(m, &err, 0x5093, NC_DRIVE_ID_SIM, library), 0u);
    EXPECT_EQ(err.Number, 0u);
    const NC_BOOT_MOD* b = nc_boot(m);
    EXPECT_EQ(b->drive_id, NC_DRIVE_ID_SIM);
    EXPECT_EQ(b->os.version, 0x5093u);
    EXPECT_EQ(b->bsl.ident[0], NC_DRIVE_ID_SIM);
    EXPECT_EQ(b->bsl.state, NC_SYSMOD_VALID);
    EXPECT_EQ(global_events(l, 65475).back()[0], NC_DRIVE_ID_SIM);
    EXPECT_EQ(u32(global_events(l, 1010).back()) & 0xFFFFu, 0x5093u);
    const auto stamp = global_events(l, 1011);
    if (std::string(library) == "orv10man") {
      ASSERT_EQ(stamp.size(), stamps + 1);
      EXPECT_TRUE(std::equal(sec0 + 7, sec0 + 13, stamp.back().begin()));
    } else {
      EXPECT_EQ(stamp.size(), stamps) << "a library that is not loaded has no date to trace";
    }
  }
}

TEST_F(NcBasisSetup, DeviceControllerLibraryMissingOrWithoutStartFunction) {
  struct Row {
    const char* what;
    bool loaded, start;
    uint16_t number;
    const char* logged;
  };
  const Row rows[] = {
      {"not loaded", false, false, NC_ERR_HXR_MISSING, "HXR object 'orv10hxr' does not exist"},
      {"no start function", true, false, NC_ERR_HXR_START, "ORV10HXR StartFunction missing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    reset();
    modules(hxr_axis("A1", 1), true);
    if (HasFatalFailure()) return;
    boot();
    if (HasFatalFailure()) return;
    if (row.loaded) {
      ASSERT_EQ(zr_module_load(FAKE_HXR_MODULE, "orv10hxr", nullptr), ZR_LD_OK) << zr_loader_error();
    }
    if (!row.start) l->hxr[0].start_fn = nullptr;
    ErrorRecord seen{};
    for (int i = 0; i < 20000 && l->cycle_state != 60 && l->cycle_state != 98 && l->cycle_state != 100; ++i) {
      zr_taskclass_step(l->cyc_task_class);
      if (l->first_module->netinit_err.Number) seen = l->first_module->netinit_err;
    }
    EXPECT_EQ(seen.Number, row.number) << logText();
    EXPECT_NE(logged(row.logged), nullptr) << logText();
    EXPECT_EQ(l->hxr[0].cyclic_fn, nullptr);
    EXPECT_NE(nc_boot(l->first_module)->drive_id, NC_DRIVE_ID_HXR) << "no system-module data";
    EXPECT_NE(l->first_module->net_phase, 90u);
  }
}

TEST(NcHxrStartFunctions, TheCopysStartFunctionMovesIntoTheOriginal) {
  struct Row {
    const char* what;
    uint8_t exists0, exists1;
    uint32_t sec1_original, sec1_copy;
    uint32_t start;
    bool second;
    uint32_t first_after, second_after;
  };
  // "orv10hxr" sections 1, 2 at 0x1000, 0x2000; the copy's at 0x8000, 0x9000 (0: unknown)
  const Row rows[] = {
      {"entered by the copy", 1, 1, 0x1000, 0x8000, 0x8010, true, 0x1010, 0x8010},
      {"the original's own", 1, 1, 0x1000, 0x8000, 0x1010, true, 0x1010, 0x8010},
      {"at the copy's section 1", 1, 1, 0x1000, 0x8000, 0x8000, false, 0x8000, 0},
      {"second record not in use", 1, 1, 0x1000, 0x8000, 0x8010, false, 0x1010, 0},
      {"no copy loaded", 1, 0, 0x1000, 0x8000, 0x8010, true, 0x8010, 0},
      {"the original's section unreadable", 1, 1, 0, 0x8000, 0x8010, true, 0x8010, 0},
      {"modules without sections", 1, 1, 0, 0, 0x4321, true, 0x4321, 0x4321},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto l = std::make_unique<MC_NC_LIST>();
    std::memset(l.get(), 0, sizeof(MC_NC_LIST));
    l->hxr[0].if_count = 1;
    l->hxr[1].if_count = row.second ? 1 : 0;
    l->hxr[0].start_fn = reinterpret_cast<void*>(static_cast<uintptr_t>(row.start));
    const NC_HXR_SECTIONS s{{row.exists0, row.exists1}, {row.sec1_original, row.sec1_copy}, {0x2000, 0x9000}};
    nc_hxr_move_start_functions(l.get(), &s);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(l->hxr[0].start_fn), row.first_after);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(l->hxr[1].start_fn), row.second_after);
  }
}

TEST_F(NcBasisSetup, ExtraHxrTaskServesTheSecondRecordInItsClass) {
  extraTaskList();
  if (HasFatalFailure()) return;
  l->hxr_task.task_class = 2;
  l->hxr[1].cyclic_fn = reinterpret_cast<void*>(&fake_hxr2_cycle);
  ASSERT_EQ(extra_HXR_task_install(l), 0u) << logText();
  EXPECT_EQ(l->hxr_task_err.Number, 0u);
  NC_CYCDATA_TASK_REC* rec = &l->cycdata_task[1];
  EXPECT_EQ(*nc_cycdata_extra_arg(rec), &l->hxr_task);
  l->hxr_task_stamp_us = 0;
  for (int i = 0; i < 3; ++i) zr_taskclass_step(2);
  EXPECT_EQ(g_hxr2_cycles, 3u) << "the second record's cyclic function, once per cycle of class 2";
  EXPECT_NE(l->hxr_task_stamp_us, 0u) << "the time stamp from the cyclic entry %ID.SYSTIME";
  // with the operating system's time the task takes the stamp itself
  l->nwc_ctrl[NC_NWC_CTRL_OS_TIME] = 1;
  l->hxr_task_stamp_us = 0;
  extra_HXR_task_TK_begin_funct(&l->hxr_task, 1);
  EXPECT_NE(l->hxr_task_stamp_us, 0u);
  EXPECT_EQ(g_hxr2_cycles, 3u) << "flag 1 alone calls no cyclic function";
  extra_HXR_task_TK_begin_funct(&l->hxr_task, 2);
  EXPECT_EQ(g_hxr2_cycles, 4u);
}

// The manager in task class 2, every HXR interface in class 1: the first record is not in
// use, the second one runs in the extra HXR task, which the first run installs for it all
// the same.
TEST_F(NcBasisSetup, SecondRecordAloneGetsItsExtraTask) {
  mb::CfgModule c = basisConfig(100);
  c.set(6, 2);
  c.hxr.push_back({"H2", {}, 1, 0, 0, 32});
  installConfig(c, "<NcObject Name=\"B1\" Type=\"ncAXIS\" InterfaceName=\"H2\" InterfaceType=\"HXR\" NodeNumber=\"7\"/>");
  if (HasFatalFailure()) return;
  for (USINT k : {1, 2}) {
    UDINT cycle = 0;
    ASSERT_EQ(GetTaskclassCycleTime(k, &cycle), 0u);
    ASSERT_EQ(zr_taskclass_configure(k, cycle, 0), RTK_OK);
  }
  load();
  if (HasFatalFailure()) return;
  ASSERT_EQ(zr_module_load(FAKE_HXR_MODULE, "orv10hxr", nullptr), ZR_LD_OK) << zr_loader_error();
  zr_loader_boot();
  l = list();
  ASSERT_NE(l, nullptr) << logText();
  ASSERT_EQ(l->hxr[0].if_count, 0u);
  ASSERT_EQ(l->hxr[1].if_count, 1u);
  first_run();
  if (HasFatalFailure()) return;
  ASSERT_EQ(l->cyc_task_class, 2u);
  EXPECT_EQ(l->hxr_task.task_class, 1u);
  EXPECT_EQ(l->hxr_task_err.Number, 0u) << logText();
  EXPECT_NE(*nc_cycdata_extra_fn(&l->cycdata_task[0]), nullptr) << "the extra task is installed";
  ASSERT_NE(l->hxr[1].cyclic_fn, nullptr) << "the copy started " << logText();
  zr_module* copy = zr_module_find("orv10hxr2");
  ASSERT_NE(copy, nullptr);
  auto* cycles = static_cast<uint32_t*>(zr_module_symbol(copy, "fake_hxr_cycles"));
  ASSERT_NE(cycles, nullptr);
  const uint32_t before = *cycles;
  zr_taskclass_step(1);
  EXPECT_EQ(*cycles, before + 1) << "class 1's cycle runs the second record's function";
  EXPECT_EQ(nc_boot(l->first_module)->drive_id, NC_DRIVE_ID_HXR);
  // connecting the interface traced the extra task's class, cycle time and tolerance
  const auto classes = global_events(l, 65486);
  ASSERT_GE(classes.size(), 2u) << "the manager's in the first run's entries, then the extra task's";
  EXPECT_EQ(classes[0][0], 2u);
  EXPECT_EQ(classes[1][0], 1u);
  EXPECT_EQ(u32(global_events(l, 65485)[1]), l->hxr[1].cycle_us);
  EXPECT_EQ(u32(global_events(l, 65484)[1]), 0u);
}

TEST_F(NcBasisSetup, ExtraHxrTaskWithoutItsTimeStampEntry) {
  extraTaskList();
  if (HasFatalFailure()) return;
  l->hxr_task.task_class = 9;  // a class the network library refuses
  EXPECT_EQ(extra_HXR_task_install(l), 1u);
  EXPECT_EQ(l->hxr_task_err.Number, NC_ERR_HXR_START);
  const std::string text = "plCECreate(%ID.SYSTIME)=" + std::to_string(PL_ERR_PARAM) + " for tc_no=9";
  const zr_syslog_entry* e = logged(text);
  ASSERT_NE(e, nullptr) << logText();
  EXPECT_EQ(e->number, 10560u);
  EXPECT_EQ(e->cls, 3u);
}

}  // namespace
