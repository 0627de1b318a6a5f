// The diagnostics pages as the diagnostics tool meets them: the entry handed out by the
// allocation service queues a request, the pages' task answers it while the test lets
// the simulated tasks run, and the request record shows status, answer and error list.
#include "nc_boot_fixture.hpp"
#include "diag/nc_diag.h"
#include "nc_tool_handoff.hpp"
#include "trace/nc_mutrc.h"
#include "zr/sim/clock.h"
#include "zr/sim/fault.h"
#include "zr/sim/task.h"
#include "zr/sim/sm.h"
#include "zr/module.h"
#include "zr/symbols.h"
#include <atomic>
#include <regex>
#include <thread>

namespace {
using Frame = unsigned short (*)(uint32_t, uint32_t, void*);
using EnterErr = unsigned short (*)(MC_NC_LIST*, void*, const ErrorRecord*);

uint32_t g_exit_arg = 0;
void tool_exit(uint32_t arg) { g_exit_arg = arg; }

std::string str(const char* p, uint32_t n) { return p ? std::string(p, n) : std::string(); }
size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

class NcDiag : public NcBootFixture {
 protected:
  void boot(const std::string& objects = axis("X1", 1) + axis("X2", 2)) {
    installModules(objects);
    if (HasFatalFailure()) return;
    load();
    if (HasFatalFailure()) return;
    zr_loader_boot();
    l = list();
    ASSERT_NE(l, nullptr) << logText();
    UDINT adr = 0;
    ASSERT_EQ(ncalloc(0x8FFF, 0xFFFF, 0xFFFF, 0xE000, &adr), 0u);
    frame = reinterpret_cast<Frame>(static_cast<uintptr_t>(adr));
  }
  struct Answer {
    int32_t status;
    std::string text, errors;
  };
  // One request as the tool sends it; the tasks run until it is done.
  Answer ask(uint32_t action, uint32_t ident = 0, const std::string& input = "") {
    TQB_REQUEST req{};
    std::string in = input;
    req.input = in.empty() ? nullptr : in.data();
    req.input_len = static_cast<uint32_t>(in.size());
    last_result = frame(ident, action, &req);
    for (int k = 0; k < 100 && req.status == 1; ++k) zr_task_run_for(10000);
    return {req.status, str(req.answer, req.answer_len), str(req.errors, req.errors_len)};
  }
  static std::string number(const Answer& a) {
    std::smatch m;
    return std::regex_search(a.errors, m, std::regex("Number=\"(\\d+)\"")) ? m[1].str() : "";
  }
  // The ident of the n-th axis (the NcObject list's Ident attributes).
  static uint32_t ident(const std::string& list, unsigned n) {
    std::regex re("Ident=\"0x([0-9A-F]{8})\"");
    auto it = std::sregex_iterator(list.begin(), list.end(), re);
    for (unsigned k = 0; k < n; ++k) ++it;
    return static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16));
  }
  void enterError(unsigned channel_axis, uint16_t number) {
    UDINT adr = 0;
    ASSERT_EQ(ncalloc(0x8000, 0xFFFF, 0xFFFF, 0xFFF5, &adr), 0u);
    NC_MOD* m = l->first_module;
    for (unsigned k = 0; k < channel_axis; ++k) m = m->next;
    NC_OBJ_ELE* e = &m->first_ele[namedChannel(m)];
    const ErrorRecord rec{0, number, 0};
    ASSERT_EQ(reinterpret_cast<EnterErr>(static_cast<uintptr_t>(adr))(l, e->data, &rec), 0u);
  }
  // A .mtc data module made by action 6 from a text in system memory.
  void traceConfigModule(const std::string& kvmod, const std::string& text) {
    char* block = static_cast<char*>(SM_malloc(1, static_cast<UDINT>(text.size())));
    memcpy(block, text.data(), text.size());
    const Answer a = ask(6, 0, "<TQB_Motion_CreateParTraceConfig FileName=\"t.mtc\" KvModName=\"" + kvmod +
                                   "\" DataLen=\"" + std::to_string(text.size()) + "\" DataAddress=\"" +
                                   std::to_string(reinterpret_cast<uintptr_t>(block)) + "\" />");
    SM_free(block);
    ASSERT_EQ(a.status, 0) << a.errors;
  }
  // Each row's input refused by the action with the row's number.
  struct Refusal {
    const char* what;
    std::string input;
    const char* number;
  };
  void expectRefused(uint32_t action, const std::vector<Refusal>& rows) {
    for (const Refusal& r : rows) {
      const Answer a = ask(action, 0, r.input);
      EXPECT_EQ(a.status, -1) << r.what;
      EXPECT_EQ(number(a), r.number) << r.what << ": " << a.errors;
    }
  }
  static std::string loadInput(const std::string& kvmod) {
    return "<TQB_Motion_LoadParTraceConfig KvModName=\"" + kvmod + "\" />";
  }
  static const std::string kMtc;
  MC_NC_LIST* l = nullptr;
  Frame frame = nullptr;
  unsigned short last_result = 0;
};
const std::string NcDiag::kMtc =
    "<Trace>\n<Configuration Type=\"PARID\" Active=\"true\">\n<Sampling SamplingTime=\"0.0004\" TracingTime=\"0.1\">\n"
    "<Trigger Delay=\"0\" Threshold=\"5\" Window=\"1\" Condition=\"ncABOVE_WINDOW+ncENTRY\" NetTriggerDelay=\"0\" "
    "NcObject=\"X1\" ID=\"111\" />\n</Sampling>\n<Channels>\n<Channel Traced=\"True\" NcObject=\"X1\" ID=\"111\" />\n"
    "<Channel Traced=\"True\" NcObject=\"X2\" ID=\"112\" />\n</Channels>\n</Configuration>\n</Trace>";

TEST_F(NcDiag, ObjectListOfTheScenarioAndItsRelease) {
  boot();
  ASSERT_FALSE(HasFatalFailure());
  RTK_HANDLE h = 0;
  EXPECT_NE(RtkGetIdent("Orv10TqbTask", &h), RTK_OK);  // made at the first request
  const Answer a = ask(2);
  EXPECT_EQ(last_result, 0u);
  ASSERT_EQ(a.status, 0) << a.errors;
  EXPECT_EQ(RtkGetIdent("Orv10TqbTask", &h), RTK_OK);
  EXPECT_EQ(RtkGetIdent("Orv10TqbFifo", &h), RTK_OK);
  EXPECT_EQ(a.text.rfind("<TQB_Motion_NcObjList NcSwId=\"ORV10\" NcSwVersionString=\"5.09.2\" NcObjNum=\"2\" "
                         "NcObjErrorListLen=\"20\"><NcObject Name=\"X1\" InterfaceName=\"IF1\" InterfaceType=\"POWERLINK\" "
                         "Type=\"ncAXIS\" NodeNumber=\"1\" Channel=\"1\" NcSwId=\"ORV10\" Ident=\"0x",
                         0),
            0u)
      << a.text;
  EXPECT_EQ(count(a.text, "<NcObject "), 2u);
  EXPECT_NE(a.text.find("<NcObject Name=\"X2\""), std::string::npos);
  EXPECT_EQ(a.text.substr(a.text.size() - 23), "</TQB_Motion_NcObjList>");
  const UDINT blocks = zr_sm_outstanding();
  const Answer r = ask(2 | TQB_RELEASE);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.text.empty());
  EXPECT_EQ(zr_sm_outstanding(), blocks - 1);
  // Action 11 answers the list again from the same table.
  const Answer again = ask(11);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.text, a.text);
}

// The longest name an object may have (the deployment refuses longer ones) is shown whole.
TEST_F(NcDiag, TheLongestNameIsShownWhole) {
  const std::string long_name(47, 'N');
  boot(axis(long_name.c_str(), 1));
  ASSERT_FALSE(HasFatalFailure());
  const Answer a = ask(2);
  ASSERT_EQ(a.status, 0) << a.errors;
  EXPECT_NE(a.text.find("Name=\"" + long_name + "\""), std::string::npos) << a.text;
}

TEST_F(NcDiag, RefusedRequests) {
  boot();
  ASSERT_FALSE(HasFatalFailure());
  struct Row {
    const char* what;
    uint32_t action, ident;
    const char* number;
  };
  const Row before_list[] = {
      {"action 11 before 2", 11, 0, "32753"},
      {"action 3 before 2", 3, 0, "32753"},
      {"action 12 before 2", 12, 0, "32753"},
      {"action 0", 0, 0, "32767"},
      {"action 13", 13, 0, "32767"},
      {"an object ident for a page without object", 2, 4, "32759"},
      {"start without a configuration", 8, 0, "32744"},
  };
  for (const Row& r : before_list) {
    const Answer a = ask(r.action, r.ident);
    EXPECT_EQ(a.status, -1) << r.what;
    EXPECT_EQ(number(a), r.number) << r.what << ": " << a.errors;
  }
  const Answer thirteen = ask(13);
  EXPECT_NE(thirteen.errors.find("Text_Info=\"actionID: 0x0000000D\""), std::string::npos) << thirteen.errors;
  EXPECT_EQ(thirteen.errors.rfind("<TQB_Motion_ErrorList Name=\"\"> <ErrorRecord ParID=\"0\" Number=\"32767\"", 0), 0u);
  const Answer list = ask(2);
  ASSERT_EQ(list.status, 0);
  const Answer foreign = ask(3, ident(list.text, 0) + 4);
  EXPECT_EQ(number(foreign), "32758");
}

TEST_F(NcDiag, AxisInfoOfAllAxesAndOfOne) {
  boot(axis("X1", 1) + axis("X2", 2) + axis("X3", 3));
  ASSERT_FALSE(HasFatalFailure());
  const Answer list = ask(2);
  ASSERT_EQ(list.status, 0);
  const Answer all = ask(3);
  ASSERT_EQ(all.status, 0) << all.errors;
  EXPECT_EQ(count(all.text, "<TQB_Motion_AxisInfo Name="), 3u);
  EXPECT_EQ(all.text.rfind("<TQB_Motion_AxisInfo Name=\"X1\" Drive=\"", 0), 0u) << all.text;
  EXPECT_NE(all.text.find("</TQB_Motion_AxisInfo><TQB_Motion_AxisInfo Name=\"X2\""), std::string::npos);
  const auto* x1 = static_cast<const ORV10AXIS_typ*>(l->first_module->first_ele[namedChannel(l->first_module)].data);
  EXPECT_NE(all.text.find("<Status HomingOK=\"0\" ControllerON=\"0\" SimulationON=\"" + std::to_string(x1->sim_on) +
                          "\" MovementActive=\"0\" "
                          "Position=\"0\" Speed=\"0\" DigInEnable=\"0\""),
            std::string::npos)
      << all.text;
  const Answer one = ask(3, ident(list.text, 1));
  ASSERT_EQ(one.status, 0) << one.errors;
  EXPECT_EQ(count(one.text, "<TQB_Motion_AxisInfo "), 1u);
  EXPECT_NE(one.text.find("Name=\"X2\""), std::string::npos);
  const Answer basic = ask(12);
  EXPECT_EQ(basic.text, "<TQB_Motion_BasicInfo ParTraceStatus=\"0\" ParTraceKvModName=\"-\" AxesConfigured=\"3\" "
                        "AxesInError=\"0\" />");
}

TEST_F(NcDiag, ErrorListsNewestFirstWithTheirAcknowledgement) {
  boot();
  ASSERT_FALSE(HasFatalFailure());
  const Answer list = ask(2);
  ASSERT_EQ(list.status, 0);
  const Answer never = ask(4, ident(list.text, 0));
  EXPECT_EQ(never.text, "<TQB_Motion_ErrorList Name=\"X1\"> </TQB_Motion_ErrorList>");
  enterError(0, 32739);
  enterError(0, 32740);
  zr_task_run_for(50000);
  const Answer two = ask(4, ident(list.text, 0));
  ASSERT_EQ(two.status, 0);
  EXPECT_EQ(count(two.text, "<ErrorRecord "), 2u) << two.text;
  const size_t newer = two.text.find("Number=\"32740\""), older = two.text.find("Number=\"32739\"");
  ASSERT_NE(newer, std::string::npos);
  ASSERT_NE(older, std::string::npos);
  EXPECT_LT(newer, older);
  EXPECT_EQ(count(two.text, "Acknowledged=\"0\""), 2u) << two.text;
  std::smatch m;
  EXPECT_TRUE(std::regex_search(two.text, m, std::regex("Time=\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{6}\"")));
  // The older one acknowledged: the newer stays "0", the older shows "1".
  NC_OBJ_ELE* e = &l->first_module->first_ele[namedChannel(l->first_module)];
  ASSERT_NE(e->err_display, nullptr);
  const unsigned pending = e->err_display->counts[0] + e->err_display->counts[1] + e->err_display->counts[2];
  ASSERT_EQ(pending, 2u);
  e->err_display->counts[0] = static_cast<uint8_t>(e->err_display->counts[0] - 1);
  const Answer acked = ask(4, ident(list.text, 0));
  const size_t n0 = acked.text.find("Acknowledged=\"0\""), n1 = acked.text.find("Acknowledged=\"1\"");
  ASSERT_NE(n0, std::string::npos) << acked.text;
  ASSERT_NE(n1, std::string::npos);
  EXPECT_LT(n0, n1);
  // All axes: X1's list, then X2's empty one.
  const Answer all = ask(4);
  EXPECT_EQ(all.text.find("<TQB_Motion_ErrorList Name=\"X2\"> </TQB_Motion_ErrorList>"),
            all.text.size() - strlen("<TQB_Motion_ErrorList Name=\"X2\"> </TQB_Motion_ErrorList>"));
  const Answer basic = ask(12);
  EXPECT_EQ(all.status, 0);
}

TEST_F(NcDiag, AFailedFifoAnswersEveryRequestAndLogsOnce) {
  boot();
  ASSERT_FALSE(HasFatalFailure());
  zr_fault_arm("rtk.fifo", 1);
  const size_t logged_before = log().size();
  for (uint32_t action : {2u, 12u, 2u}) {
    const Answer a = ask(action);
    EXPECT_EQ(last_result, 0u);
    EXPECT_EQ(a.status, -1);
    EXPECT_EQ(number(a), "32739") << a.errors;
    EXPECT_EQ(a.errors.find("actionID"), std::string::npos) << "the set-up's error names no action: " << a.errors;
    EXPECT_NE(a.errors.find("Acknowledged=\"\" Time=\"\""), std::string::npos) << a.errors;
  }
  EXPECT_EQ(log().size(), logged_before + 2u) << logText();
  ASSERT_NE(logged("Error creating TQB Motion Fifo"), nullptr) << logText();
  RTK_HANDLE h = 0;
  EXPECT_NE(RtkGetIdent("Orv10TqbTask", &h), RTK_OK);
}

// The pages of the diagnostics trace object and the network-trace save.
TEST_F(NcDiag, TraceStatusAndNetworkTraceSaveUnderAValidModuleName) {
  boot();
  ASSERT_FALSE(HasFatalFailure());
  const Answer info = ask(10);
  ASSERT_EQ(info.status, 0) << info.errors;
  EXPECT_EQ(info.text, "<TQB_Motion_ParTraceInfo KvModName=\"-\" TraceStatus=\"0\" TraceError=\"0\"></TQB_Motion_ParTraceInfo>");
  EXPECT_EQ(ask(10 | TQB_RELEASE).status, 0);
  // The application's trace object active: status 2 in the basic information.
  ASSERT_EQ(ask(2).status, 0);
  l->active_trace = static_cast<uint8_t>(l->multi_trace_ele->own_index + 1u);
  EXPECT_NE(ask(12).text.find("ParTraceStatus=\"2\""), std::string::npos);
  l->trace_stop_request = 1;
  EXPECT_NE(ask(12).text.find("ParTraceStatus=\"3\""), std::string::npos);
  l->active_trace = 0;
  l->trace_stop_request = 0;
  const Answer save = ask(5);
  ASSERT_EQ(save.status, 0) << save.errors;
  bool found = false;
  UDINT h = 0;
  for (UINT st = _moGetFirst(&h); st == 0; st = _moGetNext(h, &h)) {
    const char* name = nullptr;
    if (_moGetNameRef(h, &name) == 0 && name && std::string(name).size() == 10 &&
        std::string(name).substr(8) == "_h")
      found = true;
  }
  EXPECT_TRUE(found) << "a network-trace module named by date and time with the key _h";
}

// The tool's task as a host thread: its requests are queued while the simulated tasks run
// and each is answered in turn while the application's trace is marked active: the start
// of the pages' own trace is refused with 32744 until the tool loads a configuration
// (action 7, half-way), then with 32745, one trace active at a time.
// The tool hands each queued request to this thread, which keeps the simulated tasks
// running and gives the request back once it is answered; a request still open after
// kAnswerSteps steps of simulated time fails the test instead of leaving the tool waiting.
TEST_F(NcDiag, RequestsFromTheToolsThreadWhileTheApplicationTraces) {
  boot();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(ask(2).status, 0);
  traceConfigModule("cfg", kMtc);
  ASSERT_FALSE(HasFatalFailure());
  l->active_trace = static_cast<uint8_t>(l->multi_trace_ele->own_index + 1u);
  constexpr int kAnswerSteps = 1000;  // of 1 ms each
  constexpr int kRequests = 40, kLoadAt = 20;
  std::atomic<int> answered{0}, wrong{0};
  zrtest::ToolHandOff h;
  std::thread tool([&] {
    const std::string load = loadInput("cfg");
    for (int k = 0; k < kRequests; ++k) {
      if (k == kLoadAt) {
        TQB_REQUEST req{};
        req.input = load.data();
        req.input_len = static_cast<uint32_t>(load.size());
        if (frame(0, 7, &req) != 0) { ++wrong; continue; }
        if (!h.await(&req)) break;
        if (req.status != 0) ++wrong;
      }
      TQB_REQUEST req{};
      const uint32_t action = k % 2 ? 12u : 8u;
      if (frame(0, action, &req) != 0) { ++wrong; continue; }
      if (!h.await(&req)) break;
      const std::string text = str(req.answer, req.answer_len), errors = str(req.errors, req.errors_len);
      const char* refusal = k < kLoadAt ? "Number=\"32744\"" : "Number=\"32745\"";
      const char* name = k < kLoadAt ? "ParTraceKvModName=\"-\"" : "ParTraceKvModName=\"cfg\"";
      const bool ok = action == 12 ? req.status == 0 && text.find("ParTraceStatus=\"2\"") != std::string::npos &&
                                         text.find(name) != std::string::npos
                                   : req.status == -1 && errors.find(refusal) != std::string::npos;
      if (!ok) ++wrong;
      if (action == 12) {
        frame(0, 12 | TQB_RELEASE, &req);
        if (!h.await(&req)) break;
      }
      ++answered;
    }
    h.done = true;
  });
  // The simulated tasks run all along; only the steps that a handed-over request stays
  // unanswered count against its limit. Its status is read by the thread that runs the
  // tasks, between steps.
  h.drive([] { zr_task_run_for(1000); }, kAnswerSteps, false);
  tool.join();
  EXPECT_FALSE(h.gave_up.load()) << "a request unanswered after " << kAnswerSteps << " ms of simulated time";
  EXPECT_EQ(answered.load(), kRequests);
  EXPECT_EQ(wrong.load(), 0);
  l->active_trace = 0;
}

// Action 7: the diagnostics trace object's configuration from a .mtc data module.
TEST_F(NcDiag, TraceConfigurationLoadedFromItsModule) {
  boot();
  ASSERT_FALSE(HasFatalFailure());
  traceConfigModule("cfg", kMtc);
  traceConfigModule("nocfg", "<Trace><Configuration Type=\"parid\" Active=\"True\" /></Trace>");
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<Refusal> rows = {
      {"no input", "", "32766"},
      {"another root", "<TQB_Motion_CreateParTraceConfig KvModName=\"cfg\" />", "32762"},
      {"no module name", "<TQB_Motion_LoadParTraceConfig Other=\"cfg\" />", "32750"},
      {"a module name of 11 characters", loadInput("abcdefghijk"), "32749"},
      {"no module of that name", loadInput("none"), "32131"},
      {"a module without a used configuration", loadInput("nocfg"), "32421"},
  };
  expectRefused(7, rows);
  EXPECT_EQ(number(ask(7, 4, loadInput("cfg"))), "32759");
  EXPECT_EQ(number(ask(8)), "32744");  // nothing was loaded by the refusals
  // The load replaces the configuration and the storage fields, the shared head stays.
  auto* d = reinterpret_cast<MUTRC_DATA*>(l->trace2_data);
  ASSERT_NE(d, nullptr);
  d->cfg.kind = MUTRC_KIND_FILE;
  d->cfg.done = 1;
  const Answer ok = ask(7, 0, loadInput("cfg"));
  ASSERT_EQ(ok.status, 0) << ok.errors;
  EXPECT_TRUE(ok.text.empty());
  EXPECT_EQ(d->cfg.status, 0u);
  EXPECT_EQ(d->cfg.TriggerEvent, 44u);
  EXPECT_EQ(d->cfg.TriggerParID, 111u);
  ASSERT_NE(d->cfg.TriggerNcObject, nullptr);
  EXPECT_STREQ(static_cast<const ORV10AXIS_typ*>(d->cfg.TriggerNcObject)->name, "X1");
  EXPECT_EQ(d->cfg.channel[1].ParID, 112u);
  EXPECT_EQ(d->cfg.kind, 0u);  // the storage fields come from the zeroed buffer
  EXPECT_EQ(d->cfg.done, 0u);
  ASSERT_NE(d->element, nullptr);  // the record's shared head is kept
  EXPECT_EQ(d->element->data, d);
  EXPECT_NE(ask(10).text.find("KvModName=\"cfg\""), std::string::npos);
  // While a trace runs: the application's 32745, its own 32746 (also for a new load).
  l->active_trace = static_cast<uint8_t>(l->multi_trace_ele->own_index + 1u);
  EXPECT_EQ(number(ask(8)), "32745");
  l->active_trace = static_cast<uint8_t>(d->element->own_index + 1u);
  EXPECT_EQ(number(ask(8)), "32746");
  l->active_trace = 0;
  for (uint8_t status : {uint8_t{20}, uint8_t{21}}) {
    d->cfg.status = status;
    EXPECT_EQ(number(ask(7, 0, loadInput("cfg"))), "32746") << int(status);
  }
  d->cfg.status = 0;
  EXPECT_EQ(ask(7 | TQB_RELEASE).status, 0);
}

// The exit function: only one registered with the platform as a diagnostics exit
// function is stored, and the manager's exit calls it with its argument.
TEST_F(NcDiag, ExitFunctionOnlyWhenRegistered) {
  boot();
  ASSERT_FALSE(HasFatalFailure());
  char buf[32];
  snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&tool_exit)));
  const std::string fn = buf;
  auto input = [](const std::string& attrs) { return "<TQB_Motion_DefineExitFunction " + attrs + " />"; };
  const std::vector<Refusal> rows = {
      {"no input", "", "32766"},
      {"another root", "<Other PtrFunction=\"1\" />", "32762"},
      {"no element", "plain text", "32763"},
      {"an unregistered function", input("PtrFunction=\"" + fn + "\" PtrFunctionPar=\"7\""), "32761"},
      {"an address of data", input("PtrFunction=\"" + std::to_string(reinterpret_cast<uintptr_t>(buf)) +
                                   "\" PtrFunctionPar=\"7\""), "32761"},
  };
  expectRefused(1, rows);
  ASSERT_EQ(sysSymRegisterDiagExit("tool.exit", reinterpret_cast<void*>(&tool_exit)), 0u);
  EXPECT_EQ(number(ask(1, 0, input("PtrFunction=\"" + fn + "\""))), "32760");
  EXPECT_EQ(l->diag_close_fn, nullptr);
  const Answer ok = ask(1, 0, input("PtrFunction=\"" + fn + "\" PtrFunctionPar=\"0x2A\""));
  EXPECT_EQ(ok.status, 0) << ok.errors;
  g_exit_arg = 0;
  zr_loader_shutdown();
  EXPECT_EQ(g_exit_arg, 42u);
}

// A trace configuration from .mtc text: the range must lie in memory the platform handed
// out, the FileDescription element is inserted behind the root's start tag.
TEST_F(NcDiag, TraceConfigurationFromText) {
  boot();
  ASSERT_FALSE(HasFatalFailure());
  const std::string mtc = "<Trace Version=\"1\"><Configuration Type=\"PARID\" Active=\"TRUE\"/></Trace>";
  char* block = static_cast<char*>(SM_malloc(1, static_cast<UDINT>(mtc.size())));
  memcpy(block, mtc.data(), mtc.size());
  std::string stack_copy = mtc;
  char* other = static_cast<char*>(SM_malloc(1, 8));
  memcpy(other, "<Other/>", 8);
  auto input = [](const std::string& file, const std::string& name, size_t len, const void* adr) {
    return "<TQB_Motion_CreateParTraceConfig FileName=\"" + file + "\" KvModName=\"" + name + "\" DataLen=\"" +
           std::to_string(len) + "\" DataAddress=\"" + std::to_string(reinterpret_cast<uintptr_t>(adr)) + "\" />";
  };
  const std::vector<Refusal> rows = {
      {"no file name", input("", "cfg", mtc.size(), block), "32751"},
      {"no module name", input("a.mtc", "", mtc.size(), block), "32750"},
      {"module name of 11 characters", input("a.mtc", "abcdefghijk", mtc.size(), block), "32749"},
      {"no length", input("a.mtc", "cfg", 0, block), "32748"},
      {"no address", input("a.mtc", "cfg", mtc.size(), nullptr), "32747"},
      {"memory the platform did not hand out", input("a.mtc", "cfg", mtc.size(), stack_copy.data()), "32747"},
      {"a range past the block's end", input("a.mtc", "cfg", mtc.size() + 1, block), "32747"},
      {"a text without element", input("a.mtc", "cfg", 5, block + 1), "32418"},
      {"another root", input("a.mtc", "cfg", 8, other), "32419"},
  };
  expectRefused(6, rows);
  const Answer ok = ask(6, 0, input("a.mtc", "cfg", mtc.size(), block));
  ASSERT_EQ(ok.status, 0) << ok.errors;
  UDINT handle = 0;
  ASSERT_EQ(_moFindByName("cfg", &handle), 0u);
  std::string image(4096, '\0');
  UDINT ofs = 0, len = 0;
  ASSERT_EQ(_moOffset(handle, 2, &ofs, &len), 0u);
  image.resize(len);
  ASSERT_EQ(_moReadS(handle, 2, 0, image.data(), len), 0u);
  EXPECT_NE(image.find("<Trace Version=\"1\"> <FileDescription Name=\"a.mtc\" /><Configuration Type=\"PARID\""),
            std::string::npos)
      << image;
  SM_free(block);
  SM_free(other);
  // A text that does not fit the work area with the inserted element.
  const std::string big = "<Trace>" + std::string(TQB_WORK_SIZE - 20, ' ') + "</Trace>";
  char* large = static_cast<char*>(SM_malloc(1, static_cast<UDINT>(big.size())));
  memcpy(large, big.data(), big.size());
  EXPECT_EQ(number(ask(6, 0, input("a.mtc", "cfg2", big.size(), large))), "32748");
  SM_free(large);
}
}  // namespace
