// Test helper: two simulated POWERLINK drives (IF1, nodes 1 and 2) whose behaviour is the
// loaded library, under the loaded NC manager at 1 ms, booted to phase 90, with a ".mtc"
// file on device "DEV" that traces a user variable on each drive with the trigger on X1's.
// The test steps the manager's cyclic task collecting each node's requests, sets the
// trace's storage, talks to a node's library directly and reads the saved data module.
#pragma once
#include <stdlib.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include "hxr_net_drive_rig.hpp"
#include "nc_boot_fixture.hpp"
#include "net/nc_net.h"
#include "Orv10hxr.h"
#include "trace/nc_mutrc.h"
#include "config/nc_config.h"
#include "zr/plk.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/file.h"
#include "zr/sim/plk.h"
#include "zr/sim/task.h"

namespace hxr_trace_rig {

using ActionFn = unsigned short (*)(NC_OBJ_ELE*, unsigned short, unsigned short, unsigned short);

inline const char* const kMtc =
    "<Trace>\n<Configuration Type=\"PARID\" Active=\"true\">\n"
    "<Sampling SamplingTime=\"0.001\" TracingTime=\"0.01\">\n"
    "<Trigger Delay=\"0\" Threshold=\"5\" Window=\"1\" Condition=\"ncABOVE_WINDOW+ncENTRY\" NetTriggerDelay=\"0\" "
    "NcObject=\"X1\" ID=\"584\" />\n</Sampling>\n<Channels>\n"
    "<Channel Traced=\"True\" NcObject=\"X1\" ID=\"584\" />\n<Channel Traced=\"True\" NcObject=\"X2\" ID=\"585\" />\n"
    "</Channels>\n</Configuration>\n</Trace>";

class HxrTraceNetRig : public HxrNetDriveRig {
 protected:
  void SetUp() override {
    HxrNetDriveRig::SetUp();
    char templ[] = "/tmp/hxr_trace_rig_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    ASSERT_EQ(zr_file_device_set("DEV", dir.c_str()), 0u);
    std::ofstream(dir + "/cfg.mtc", std::ios::binary) << kMtc;
    boot_net_drives(2, 1000, l);
    if (HasFatalFailure()) return;
    m1 = l->first_module;
    m2 = m1->next;
    ASSERT_NE(m2, nullptr);
    run_until([&] { return l->cycle_state == 100 && m1->net_phase == 90 && m2->net_phase == 90; });
    ASSERT_EQ(m2->net_phase, 90u) << logText();
    te = l->multi_trace_ele;
    d = static_cast<MUTRC_DATA*>(l->multi_trace_data);
    action = reinterpret_cast<ActionFn>(m1->action_slot);
    ASSERT_NE(action, nullptr);
  }
  void TearDown() override {
    NcBootFixture::TearDown();
    std::filesystem::remove_all(dir);
  }
  void step() { stepCollecting(l->cyc_task_class, requests); }
  template <class F> bool run_until(F done, int cycles = 30000) {
    for (int i = 0; i < cycles && !done(); ++i) step();
    return done();
  }
  void storage(uint16_t kind, const char* name, uint16_t format) {
    d->cfg.kind = kind;
    d->cfg.format = format;
    std::memset(d->cfg.name, 0, sizeof d->cfg.name);
    std::strncpy(d->cfg.name, name, sizeof d->cfg.name - 1);
    std::memset(d->cfg.device, 0, sizeof d->cfg.device);
    std::memcpy(d->cfg.device, "DEV", 3);
  }
  // One acyclic request straight to a node's library.
  static uint32_t node_rw(USINT node, uint16_t par_id, bool write, uint32_t value = 0) {
    uint8_t f[8] = {7, static_cast<uint8_t>(write ? 1 : 0), static_cast<uint8_t>(par_id), static_cast<uint8_t>(par_id >> 8)};
    std::memcpy(f + 4, &value, 4);
    uint8_t a[260] = {};
    UDINT n = 0;
    EXPECT_TRUE(zr_drive_dispatch_acyclic(1, node, f, write ? 8 : 4, a, 260, &n));
    uint32_t v = 0;
    std::memcpy(&v, a + 4, 4);
    return v;
  }
  static std::vector<uint8_t> saved(MC_NC_LIST* l, const char* name) {
    const uint8_t* sec = nullptr;
    uint32_t len = 0;
    NC_CFG_ERR_REC err{};
    NC_MOD_PROPS p{};
    if (search_nc_mod(&l->zr_funct, name, MUTRC_NC_DATMOD_TYPE, &err, 2, &sec, &len, &p) != 0 || !sec) return {};
    return std::vector<uint8_t>(sec, sec + len);
  }
  uint64_t command_time(USINT node, unsigned value) const {
    for (const ZR_DRIVE_LOG& g : requests.at(node))
      if (g.service == 1 && g.par_id == 137 && static_cast<unsigned>(g.data[0] | g.data[1] << 8) == value) return g.time_us;
    return 0;
  }

  MC_NC_LIST* l = nullptr;
  NC_MOD* m1 = nullptr;
  NC_MOD* m2 = nullptr;
  NC_OBJ_ELE* te = nullptr;
  MUTRC_DATA* d = nullptr;
  ActionFn action = nullptr;
  std::string dir;
  std::map<USINT, std::vector<ZR_DRIVE_LOG>> requests{{1, {}}, {2, {}}};
};

}  // namespace hxr_trace_rig
