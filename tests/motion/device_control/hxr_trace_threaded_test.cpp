// The NC manager's multi-axis trace over two simulated POWERLINK drives whose behaviour is
// the loaded library, run from the manager's cyclic task on the test's thread, while an
// application thread writes the traced user variable of X2's drive through the manager's
// parameter service (a write, then a read back, one after the other): every write lands
// at the drive's request point (the read back is the value written), and the uploaded
// samples are consecutive (each differs from the one before by no more than one write).
// The test waits for states, never for time.
#include <mutex>
#include <thread>
#include "cmd/nc_action.h"
#include "cmd/nc_par_data.h"
#include "cmd/nc_par_service.h"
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
#include <stdlib.h>
#include <filesystem>
#include <fstream>

namespace {

using ActionFn = unsigned short (*)(NC_OBJ_ELE*, unsigned short, unsigned short, unsigned short);

const char* const kMtc =
    "<Trace>\n<Configuration Type=\"PARID\" Active=\"true\">\n"
    "<Sampling SamplingTime=\"0.001\" TracingTime=\"0.01\">\n"
    "<Trigger Delay=\"0\" Threshold=\"5\" Window=\"1\" Condition=\"ncABOVE_WINDOW+ncENTRY\" NetTriggerDelay=\"0\" "
    "NcObject=\"X1\" ID=\"584\" />\n</Sampling>\n<Channels>\n"
    "<Channel Traced=\"True\" NcObject=\"X1\" ID=\"584\" />\n<Channel Traced=\"True\" NcObject=\"X2\" ID=\"585\" />\n"
    "</Channels>\n</Configuration>\n</Trace>";

class HxrTraceThreads : public NcBootFixture {
 protected:
  void SetUp() override {
    NcBootFixture::SetUp();
    char templ[] = "/tmp/hxr_trace_threaded_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    ASSERT_EQ(zr_file_device_set("DEV", dir.c_str()), 0u);
    std::ofstream(dir + "/cfg.mtc", std::ios::binary) << kMtc;
    ASSERT_EQ(zr_taskclass_configure(1, 1000, 0), 0u);
    mb::CfgModule c = basisConfig(2000);
    c.plk.push_back({"IF1", {}});
    installConfig(c, axis("X1", 1) + axis("X2", 2));
    if (HasFatalFailure()) return;
    ZR_PLK_IF_CFG ifc{"IF1", 1, 1000, 2, 1, 0};
    ASSERT_EQ(zr_plk_add_interface(&ifc), 0u);
    ASSERT_EQ(zr_module_load(ORV10HXR_MODULE, "orv10hxr", nullptr), ZR_LD_OK) << zr_loader_error();
    auto add = reinterpret_cast<HxrNetDriveAddFn>(zr_module_symbol(zr_module_find("orv10hxr"), HXR_NET_DRIVE_ADD));
    ASSERT_NE(add, nullptr);
    ZR_DRIVE_BOOT_CFG drive{};
    zr_drive_boot_defaults(&drive);
    for (USINT n : {1, 2}) {
      ASSERT_EQ(zr_plk_add_node(1, n, FALSE), 0u);
      HxrNetBehaviour b{};
      ASSERT_EQ(add(1, 1000, n, 1, nullptr, 0, &b), 0u);
      ASSERT_EQ(zr_drive_set_behaviour(1, n, reinterpret_cast<const ZR_DRIVE_BEHAVIOUR*>(&b)), 0u);
      ASSERT_EQ(zr_drive_boot_on(1, n, &drive), 0u);
    }
    const UDINT zero = 0;
    zr_plk_set_action(0, PL_ACT_BOOT_STATE, 0, &zero, 4);
    bootLoaded(l);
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


// A descriptor table with the two user variables as 4-byte words (record 0 unused).
std::vector<uint8_t> user_var_descriptors() {
  const uint16_t ids[] = {1, 584, 585};
  const uint32_t n = 8;
  std::vector<uint8_t> d{static_cast<uint8_t>(n), 0};
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t id = i < 3 ? ids[i] : 0xFFFF;
    d.insert(d.end(), {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(i && i < 3 ? 7 : 0), 0});
  }
  d.insert(d.end(), {3, 0, 4, 0, 0, 0, 0, 0});
  return d;
}

constexpr uint16_t kWriteBin = 264, kReadBin = 265;

TEST_F(HxrTraceThreads, ParameterWritesDuringTheTraceLandAndNoSampleIsSkipped) {
  const std::vector<uint8_t> desc = user_var_descriptors();
  l->tables[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(desc.data()));
  nc_list_init_pardatlen(l);
  NC_OBJ_ELE* x2 = &m2->first_ele[0];
  ASSERT_NE(x2->par_record, nullptr);
  uint8_t* rec = static_cast<uint8_t*>(x2->par_record);
  storage(MUTRC_KIND_FILE, "cfg", 0);
  ASSERT_EQ(action(te, 305, 276, 0), 0u);
  ASSERT_TRUE(run_until([&] { return (d->cfg.done || d->cfg.error) && !(te->cmd_pending & 1u) && !l->active_trace; }));
  ASSERT_EQ(d->cfg.error, 0u) << d->job_err.Number;
  storage(MUTRC_KIND_DATMOD, "MTRCSAVE", 0);
  node_rw(2, 585, true, 0);

  // The handshake: the thread places request `turn` (even: write turn/2 + 1, odd: read it
  // back) and sets `placed`; the cycling thread sees the service's result and hands out
  // the next turn. The record belongs to the thread between the turn and its placing; the two words
  // are handed over under a lock of the test's own.
  uint32_t turn = 0, placed = UINT32_MAX, stop = 0;
  std::mutex words;
  const auto load = [&](const uint32_t* w) {
    std::lock_guard<std::mutex> g(words);
    return *w;
  };
  const auto store = [&](uint32_t* w, uint32_t v) {
    std::lock_guard<std::mutex> g(words);
    *w = v;
  };
  static uint32_t value, readback;
  std::thread app([&] {
    for (uint32_t t = 0;; ++t) {
      while (load(&turn) != t && !load(&stop)) std::this_thread::yield();
      if (load(&stop)) return;
      value = t / 2 + 1;
      std::memset(rec, 0, 44);
      nc_put32(rec, NC_PAR_REC_ADR, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t % 2 ? &readback : &value)));
      nc_put16(rec, NC_PAR_REC_PARID, 585);
      unsigned short r;
      while ((r = action(x2, 165, t % 2 ? kReadBin : kWriteBin, 0)) == 1) std::this_thread::yield();
      ASSERT_EQ(r, 0u) << "turn " << t;
      store(&placed, t);
    }
  });
  uint32_t writes = 0, mismatches = 0;
  const auto serve = [&] {
    const uint32_t t = load(&turn);
    if (load(&placed) == t && nc_get16(rec, NC_PAR_REC_RESULT) != 0) {
      EXPECT_EQ(nc_get16(rec, NC_PAR_REC_RESULT), 585u) << "turn " << t;
      if (t % 2) {
        mismatches += readback != t / 2 + 1;
        ++writes;
      }
      store(&turn, t + 1);
    }
  };
  // the first write has landed before the start, and the trigger waits for another
  ASSERT_TRUE(run_until([&] { return serve(), writes >= 1; }));
  ASSERT_EQ(action(te, 304, 601, 0), 0u);
  bool triggered = false;
  uint32_t armed_at = 0;
  const bool ended = run_until([&] {
    serve();
    if (!triggered && (node_rw(1, 129, false) & 0xFF) == 3u) {
      if (!armed_at) armed_at = writes;
      if (writes > armed_at) {
        node_rw(1, 584, true, 10);
        triggered = true;
      }
    }
    return (d->cfg.done || d->cfg.error) && !(te->cmd_pending & 1u) && !l->active_trace;
  });
  store(&stop, 1);
  app.join();
  // a request placed and not yet seen ends before the table goes
  if (placed == turn) run_until([&] { return nc_get16(rec, NC_PAR_REC_RESULT) != 0; }, 200);
  l->tables[0] = 0;
  ASSERT_TRUE(ended) << "status " << int(d->cfg.status);
  ASSERT_EQ(d->cfg.error, 0u) << d->job_err.Number << logText();
  EXPECT_TRUE(triggered);
  EXPECT_GT(writes, 0u);
  EXPECT_EQ(mismatches, 0u) << "each write read back as written";
  const std::vector<uint8_t> sec = saved(l, "MTRCSAVE");
  ASSERT_GE(sec.size(), 144u + 2u * (60u + 10u * 4u));
  const auto word = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, sec.data() + at, 4);
    return v;
  };
  const size_t b2 = 144;
  ASSERT_EQ(word(b2), 10u) << "X2's sample count";
  EXPECT_EQ(word(b2 + 20) & 0xFFFF, 585u);
  EXPECT_GE(word(b2 + 60), 1u) << "recorded after the first write";
  EXPECT_LE(word(b2 + 60 + 36), writes + 1) << "no value beyond the writes placed";
  for (unsigned k = 1; k < 10; ++k) {
    const uint32_t a = word(b2 + 60 + 4 * (k - 1)), b = word(b2 + 60 + 4 * k);
    EXPECT_TRUE(b == a || b == a + 1) << "samples " << k - 1 << " and " << k << ": " << a << ", " << b;
  }
}

}  // namespace
