// The multi-axis trace through the loaded manager: two POWERLINK drives with the axes X1
// and X2 brought to phase 90, each drive tracing on simulated time. A ".mtc" file with
// the trigger on X1 and a channel on each axis is loaded; the start that saves sends 289
// to X2's drive trace object, then 280 to the trigger's, the cycle arms and triggers them
// through the frames, the status poll reads 129 until both are done, and the upload makes
// an NC data module of type 31 with both blocks, the trigger's last. Uploaded again as
// CSV, the shorter block's missing rows are blank fields. The diagnostics pages' own trace
// runs over the same drives.
#include "nc_boot_fixture.hpp"
#include "nc_mutrc_saved.hpp"
#include "nc_tool_handoff.hpp"
#include "diag/nc_diag.h"
#include "trace/nc_mutrc.h"
#include "zr/plk.h"
#include "zr/sim/clock.h"
#include "zr/sim/drive.h"
#include "zr/sim/drive_boot.h"
#include "zr/sim/drive_trace.h"
#include "zr/sim/file.h"
#include "zr/sim/plk.h"
#include "zr/sim/task.h"
#include "zr/sm.h"
#include <stdlib.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

namespace {

using ActionFn = unsigned short (*)(NC_OBJ_ELE*, unsigned short, unsigned short, unsigned short);

const char* const kMtc =
    "<Trace>\n<Configuration Type=\"PARID\" Active=\"true\">\n"
    "<Sampling SamplingTime=\"0.001\" TracingTime=\"0.01\">\n"
    "<Trigger Delay=\"0\" Threshold=\"5\" Window=\"1\" Condition=\"ncABOVE_WINDOW+ncENTRY\" NetTriggerDelay=\"0\" "
    "NcObject=\"X1\" ID=\"111\" />\n</Sampling>\n<Channels>\n"
    "<Channel Traced=\"True\" NcObject=\"X1\" ID=\"111\" />\n<Channel Traced=\"True\" NcObject=\"X2\" ID=\"112\" />\n"
    "</Channels>\n</Configuration>\n</Trace>";

class NcMutrcScenario : public NcBootFixture {
 protected:
  void SetUp() override {
    NcBootFixture::SetUp();
    char templ[] = "/tmp/nc_mutrc_sc_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    ASSERT_EQ(zr_file_device_set("DEV", dir.c_str()), 0u);
    std::ofstream(dir + "/cfg.mtc", std::ios::binary) << kMtc;
    mb::CfgModule c;
    c.trace_per_node = 2000;
    c.trace_extra = 100;
    c.set(6, 1);
    c.set(12, 1);
    c.set(13, 1);
    c.plk.push_back({"IF1", {}});
    ASSERT_EQ(mb::config_module(c, 0x50, 0x92).install(), 0u);
    ASSERT_EQ(mb::xml_module("ORV10MAP", 28, 128, "<NcDeployment>" + axis("X1", 1) + axis("X2", 2) + "</NcDeployment>")
                  .install(),
              0u);
    ZR_PLK_IF_CFG ifc{"IF1", 1, 1000, 2, 1, 0};
    ASSERT_EQ(zr_plk_add_interface(&ifc), 0u);
    ZR_DRIVE_BOOT_CFG drive{};
    zr_drive_boot_defaults(&drive);
    for (USINT n : {1, 2}) {
      ASSERT_EQ(zr_plk_add_node(1, n, FALSE), 0u);
      ASSERT_EQ(zr_drive_boot_on(1, n, &drive), 0u);
      // X2's drive keeps six rows of a recording, X1's all ten
      const ZR_DRIVE_TRACE_CFG tc{2, 3, n == 1 ? 1000u : 6u};
      ASSERT_EQ(zr_drive_trace_on(1, n, &tc), 0u);
    }
    const UDINT zero = 0;
    zr_plk_set_action(0, PL_ACT_BOOT_STATE, 0, &zero, 4);
    load();
    if (HasFatalFailure()) return;
    zr_loader_boot();
    l = list();
    ASSERT_NE(l, nullptr) << logText();
    ASSERT_EQ(l->startup_err, 0u) << logText();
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
  void step() {
    stepCollecting(l->cyc_task_class, requests);
  }
  template <class F> bool run_until(F done, int cycles = 30000) {
    for (int i = 0; i < cycles && !done(); ++i) step();
    return done();
  }
  // The storage fields as the motion library writes them.
  void storage(uint16_t kind, const char* name, uint16_t format) {
    d->cfg.kind = kind;
    d->cfg.format = format;
    std::memset(d->cfg.name, 0, sizeof d->cfg.name);
    std::strncpy(d->cfg.name, name, sizeof d->cfg.name - 1);
    std::memset(d->cfg.device, 0, sizeof d->cfg.device);
    std::memcpy(d->cfg.device, "DEV", 3);
  }
  // An action of the trace object and its end (the object free again, the outputs set).
  void command(uint16_t subject, uint16_t act) {
    ASSERT_EQ(action(te, subject, act, 0), 0u);
    ASSERT_TRUE(run_until([&] { return (d->cfg.done || d->cfg.error) && !(te->cmd_pending & 1u) && !l->active_trace; }))
        << "status " << int(d->cfg.status);
    ASSERT_EQ(d->cfg.error, 0u) << d->job_err.Number << " / " << te->err_display->current.Number;
  }
  // Time of the first write of 137 with the value on the node's channel 0.
  uint64_t command_time(USINT node, unsigned value) const {
    for (const ZR_DRIVE_LOG& g : requests.at(node))
      if (g.service == 1 && g.par_id == 137 && static_cast<unsigned>(g.data[0] | g.data[1] << 8) == value) return g.time_us;
    return 0;
  }
  std::string file(const std::string& n) const {
    std::ifstream in(dir + "/" + n, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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

TEST_F(NcMutrcScenario, LoadStartArmTriggerPollAndUploadOverTwoDrives) {
  // the .mtc file
  storage(MUTRC_KIND_FILE, "cfg", 0);
  command(305, 276);
  if (HasFatalFailure()) return;
  EXPECT_EQ(d->cfg.TriggerEvent, 44u);
  EXPECT_EQ(d->cfg.TriggerParID, 111u);
  EXPECT_EQ(d->cfg.TriggerNcObject, m1->first_ele[0].data);
  EXPECT_EQ(d->cfg.channel[0].NcObject, m1->first_ele[0].data);
  EXPECT_EQ(d->cfg.channel[1].NcObject, m2->first_ele[0].data);
  EXPECT_EQ(d->cfg.channel[1].ParID, 112u);
  // the start that saves into a data module
  storage(MUTRC_KIND_DATMOD, "MTRCSAVE", 0);
  for (auto& r : requests) r.second.clear();
  for (USINT n : {1, 2}) zr_drive_set_latency(1, n, 500, 0);  // each request takes its time
  command(304, 601);
  if (HasFatalFailure()) return;
  ASSERT_EQ(d->entries, 1u) << "one channel entry: X2's drive trace object";
  EXPECT_EQ(d->entry[0].ele, &m2->first_ele[6]);
  EXPECT_EQ(d->trigger.ele, &m1->first_ele[6]);
  EXPECT_EQ(d->trigger.count, 1u) << "the trigger's object records X1's channel";
  const uint64_t t289 = command_time(2, 289), t280 = command_time(1, 280);
  ASSERT_NE(t289, 0u);
  ASSERT_NE(t280, 0u);
  EXPECT_LT(t289, t280) << "the channel entries first, then the trigger";
  bool polled = false;
  for (USINT n : {1, 2})
    for (const ZR_DRIVE_LOG& g : requests[n]) polled |= g.service == 0 && g.par_id == 129;
  EXPECT_TRUE(polled);
  EXPECT_LE(d->cfg.status, 1u);
  EXPECT_EQ(d->cfg.done, 1u);
  EXPECT_NE(d->cfg.DataObjectIdent, 0u);
  const std::vector<uint8_t> b2 = drive_block(1, 2, 0), b1 = drive_block(1, 1, 0);
  ASSERT_EQ(b2.size(), 60u + 6u * 4u);
  ASSERT_EQ(b1.size(), 60u + 10u * 4u);
  const std::vector<uint8_t> saved = saved_trace(l, "MTRCSAVE");
  ASSERT_GE(saved.size(), 144u + b2.size() + b1.size());
  const uint8_t* sec = saved.data();
  EXPECT_EQ(std::memcmp(sec, "MTrcBinDat01\0\0\0\0", 16), 0);
  EXPECT_EQ(sec[24] | sec[25] << 8, 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(sec + 48), "X2");
  EXPECT_STREQ(reinterpret_cast<const char*>(sec + 96), "X1");
  EXPECT_EQ(std::memcmp(sec + 144, b2.data(), b2.size()), 0);
  EXPECT_EQ(std::memcmp(sec + 144 + b2.size(), b1.data(), b1.size()), 0) << "the trigger's block last";
  // the same data as CSV
  storage(MUTRC_KIND_FILE, "trc", MUTRC_FORMAT_CSV);
  command(304, 341);
  if (HasFatalFailure()) return;
  std::istringstream in(file("trc.csv"));
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);) lines.push_back(s);
  ASSERT_EQ(lines.size(), 2u + 10u) << "a header line per channel, the longer block's rows";
  const std::string blank = "       ";
  for (size_t j = 0; j < 10; ++j) {
    SCOPED_TRACE(j);
    const std::string& s = lines[2 + j];
    size_t commas = 0;
    for (char ch : s) commas += ch == ',';
    EXPECT_EQ(commas, 4u) << s;
    if (j < 6) {
      EXPECT_NE(s.compare(0, 7, blank), 0) << "X2's block has the row";
    } else {
      EXPECT_EQ(s.compare(0, 16, blank + "," + blank + ","), 0) << "X2's block ended: blank time and value";
    }
  }
}

// The diagnostics tool over the same drives: its entry, and a trace configuration
// module "dcfg" made from .mtc text (action 6) and loaded (action 7).
class NcMutrcScenarioPages : public NcMutrcScenario {
 protected:
  using Frame = unsigned short (*)(uint32_t, uint32_t, void*);
  struct Answer {
    int32_t status;
    std::string text, errors;
  };
  void SetUp() override {
    NcMutrcScenario::SetUp();
    if (HasFatalFailure()) return;
    UDINT adr = 0;
    ASSERT_EQ(ncalloc(0x8FFF, 0xFFFF, 0xFFFF, 0xE000, &adr), 0u);
    frame = reinterpret_cast<Frame>(static_cast<uintptr_t>(adr));
    const std::string text = kMtc;
    char* block = static_cast<char*>(SM_malloc(1, static_cast<UDINT>(text.size())));
    std::memcpy(block, text.data(), text.size());
    const Answer made = ask(6, "<TQB_Motion_CreateParTraceConfig FileName=\"d.mtc\" KvModName=\"dcfg\" DataLen=\"" +
                                   std::to_string(text.size()) + "\" DataAddress=\"" +
                                   std::to_string(reinterpret_cast<uintptr_t>(block)) + "\" />");
    SM_free(block);
    ASSERT_EQ(made.status, 0) << made.errors;
    const Answer loaded = ask(7, "<TQB_Motion_LoadParTraceConfig KvModName=\"dcfg\" />");
    ASSERT_EQ(loaded.status, 0) << loaded.errors;
    own = static_cast<MUTRC_DATA*>(l->trace2_data);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(ask(2).status, 0);
  }
  // One request, the manager's cycles stepped until it is answered.
  Answer ask(uint32_t act, const std::string& input = "") {
    TQB_REQUEST req{};
    req.input = input.empty() ? nullptr : input.data();
    req.input_len = static_cast<uint32_t>(input.size());
    EXPECT_EQ(frame(0, act, &req), 0u);
    run_until([&] { return req.status != 1; }, 1000);
    return {req.status, req.answer ? std::string(req.answer, req.answer_len) : std::string(),
            req.errors ? std::string(req.errors, req.errors_len) : std::string()};
  }
  Frame frame = nullptr;
  MUTRC_DATA* own = nullptr;
};

// The pages' own trace: while it runs the pages report it as their own (status 1) and
// refuse a second start (32746), the application's object shows 21, and the start that
// saves ends in a binary data module whose generated name carries the key "_j".
TEST_F(NcMutrcScenarioPages, ThePagesOwnTraceSavesIntoAGeneratedModule) {
  ASSERT_EQ(own->cfg.TriggerEvent, 44u);
  const Answer started = ask(8);
  ASSERT_EQ(started.status, 0) << started.errors;
  ASSERT_NE(l->active_trace, 0u);
  EXPECT_EQ(l->active_trace, own->element->own_index + 1u);
  EXPECT_EQ(d->cfg.status, MUTRC_STATUS_OTHER) << "the application's object while the pages trace";
  EXPECT_NE(ask(12).text.find("ParTraceStatus=\"1\" ParTraceKvModName=\"dcfg\""), std::string::npos);
  const Answer again = ask(8);
  EXPECT_EQ(again.status, -1);
  EXPECT_NE(again.errors.find("Number=\"32746\""), std::string::npos) << again.errors;
  ASSERT_TRUE(run_until([&] { return !l->active_trace && !(own->element->cmd_pending & 1u); }));
  EXPECT_EQ(own->cfg.done, 1u) << own->job_err.Number;
  EXPECT_EQ(own->cfg.error, 0u);
  EXPECT_EQ(d->cfg.status, 0u) << "the application's object no longer held at 21 once the pages' trace ended";
  const std::string name(own->cfg.name, strnlen(own->cfg.name, sizeof own->cfg.name));
  ASSERT_EQ(name.size(), 10u) << name;
  EXPECT_EQ(name.substr(8), "_j");
  const std::vector<uint8_t> saved = saved_trace(l, name.c_str());
  ASSERT_GE(saved.size(), 48u) << name;
  EXPECT_EQ(std::memcmp(saved.data(), "MTrcBinDat01", 12), 0);
  const Answer info = ask(10);
  EXPECT_EQ(info.text, "<TQB_Motion_ParTraceInfo KvModName=\"dcfg\" TraceStatus=\"0\" TraceError=\"0\"></TQB_Motion_ParTraceInfo>");
}

// The tool's requests from a thread of its own while the application's trace runs: the
// tool hands each queued request to this thread, which steps the manager's cycles only
// while a request is open, and the drives answer the trace's requests slowly, so the
// application's trace outlasts the tool's requests. One trace
// is active at a time: every start of the pages' own is refused with 32745 and the basic
// information shows the application's (status 2); the application's trace ends and saves
// as it would without the tool, and the pages' object never started.
TEST_F(NcMutrcScenarioPages, RequestsFromTheToolsThreadWhileTheApplicationTraces) {
  storage(MUTRC_KIND_FILE, "cfg", 0);
  command(305, 276);
  if (HasFatalFailure()) return;
  storage(MUTRC_KIND_DATMOD, "APPSAVE", 0);
  for (USINT n : {1, 2}) zr_drive_set_latency(1, n, 20000, 0);  // its drive requests take 20 ms each
  ASSERT_EQ(action(te, 304, 601, 0), 0u);
  ASSERT_EQ(l->active_trace, te->own_index + 1u);
  constexpr int kRequests = 40, kAnswerSteps = 1000;
  std::atomic<int> answered{0}, wrong{0};
  zrtest::ToolHandOff h;
  std::string first_wrong;  // written by the tool's thread, read after it ended
  std::thread tool([&] {
    for (int k = 0; k < kRequests && !h.gave_up; ++k) {
      TQB_REQUEST req{};
      const uint32_t act = k % 2 ? 12u : 8u;
      if (frame(0, act, &req) != 0) { ++wrong; continue; }
      if (!h.await(&req)) break;
      const std::string text = req.answer ? std::string(req.answer, req.answer_len) : std::string();
      const std::string errors = req.errors ? std::string(req.errors, req.errors_len) : std::string();
      const bool ok = act == 12 ? req.status == 0 && text.find("ParTraceStatus=\"2\"") != std::string::npos
                                : req.status == -1 && errors.find("Number=\"32745\"") != std::string::npos;
      if (!ok) ++wrong;
      if (!ok && wrong == 1) first_wrong = std::to_string(k) + ": " + text + errors;
      if (act == 12) {
        frame(0, 12 | TQB_RELEASE, &req);
        if (!h.await(&req)) break;
      }
      ++answered;
    }
    h.done = true;
  });
  h.drive([&] { step(); }, kAnswerSteps, true);
  tool.join();
  EXPECT_FALSE(h.gave_up.load()) << "a request unanswered after " << kAnswerSteps << " cycles";
  EXPECT_EQ(answered.load(), kRequests);
  EXPECT_EQ(wrong.load(), 0) << first_wrong << " (the application's error " << te->err_display->current.Number << ")";
  EXPECT_EQ(l->active_trace, te->own_index + 1u) << "the application's trace outlasted the requests";
  for (USINT n : {1, 2}) zr_drive_set_latency(1, n, 500, 0);
  ASSERT_TRUE(run_until([&] { return !l->active_trace && !(te->cmd_pending & 1u); }));
  EXPECT_EQ(d->cfg.done, 1u) << d->job_err.Number;
  EXPECT_FALSE(saved_trace(l, "APPSAVE").empty());
  EXPECT_EQ(own->cfg.status, 0u);
  EXPECT_EQ(own->cfg.done, 0u);
}

}  // namespace
