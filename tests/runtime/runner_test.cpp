// The simulation runner: a bounded run of the demo application, and the errors that
// stop it before anything is started or written (configuration, modules, variables).
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <csignal>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include <set>
#include "config.hpp"
#include "data_objects.hpp"
#include "kv_image.hpp"
#include "modbuild/modbuild.hpp"
#include "nc_classes.hpp"
#include "options.hpp"
#include "runner.hpp"
#include "zr/kvm.h"
#include "zr/sim/reset.h"

namespace {

bool exists(const std::string& p) {
  struct stat st{};
  return stat(p.c_str(), &st) == 0;
}

std::string slurp(const std::string& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The demo application, with the library whose blocks it calls.
const char* kDemo = R"(
cycles = 200
report = ["demo_count", "demo_slow", "demo_state"]
[[library]]
name = "KsCom"
file = ")" ZR_KSCOM_MODULE R"("
[application]
name = "demo"
file = "demo_app.so"
[variables]
demo_limit = 150
)";

class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/zrsimtest-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    tmp_ = templ;
    opt_.data = tmp_ + "/data";
    opt_.modules = ZR_DEMO_DIR;
  }
  void TearDown() override { std::filesystem::remove_all(tmp_); }
  int run(const std::string& text) {
    zrsim::Config c;
    std::string error;
    if (!zrsim::parseConfig(text, "test.toml", c, error)) {
      err_ << error;
      return -1;
    }
    return zrsim::run(c, opt_, out_, err_);
  }
  std::string tmp_;
  zrsim::Options opt_;
  std::ostringstream out_, err_;
};

TEST_F(Runner, BoundedRunOfTheDemoCountsCyclesPerTaskClassAndWritesItsFile) {
  ASSERT_EQ(run(kDemo), zrsim::kExitOk) << err_.str();
  std::string out = out_.str();
  EXPECT_NE(out.find("demo_count = 200\n"), std::string::npos) << out;
  EXPECT_NE(out.find("demo_slow = 20\n"), std::string::npos) << "class 4 runs every 10th cycle";
  EXPECT_NE(out.find("demo_state = \"demo.txt written on USER\"\n"), std::string::npos) << out;
  EXPECT_NE(out.find("stopped after 200 cycles, 2000 ms simulated"), std::string::npos) << out;
  EXPECT_EQ(slurp(opt_.data + "/USER/demo.txt"), "cycles=150\n");
}

TEST_F(Runner, LibrariesAreLoadedAndBootedBeforeTheApplication) {
  std::string text = std::string(kDemo) + "[[library]]\nname = \"probe\"\nfile = \"" ZR_PROBE_MODULE "\"\n";
  opt_.cycles = 3;
  ASSERT_EQ(run(text), zrsim::kExitOk) << err_.str();
  std::string out = out_.str();
  size_t lib = out.find("loaded library module probe");
  size_t app = out.find("loaded application module demo");
  ASSERT_NE(lib, std::string::npos) << out;
  ASSERT_NE(app, std::string::npos) << out;
  EXPECT_LT(lib, app);
  EXPECT_NE(out.find("booted (init phases 0 and 1 of 3 modules)"), std::string::npos) << out;
}

// A library built for the other target only is not loaded, and its file need not exist.
TEST_F(Runner, ALibraryOfAnotherTargetIsSkipped) {
#if ZR_TARGET_ARM
  const std::string other = "i386";
#else
  const std::string other = "arm";
#endif
  std::string text = std::string(kDemo) + "[[library]]\nname = \"elsewhere\"\nfile = \"nothere/Else.so\"\n" +
                     "targets = [\"" + other + "\"]\n";
  opt_.cycles = 3;
  ASSERT_EQ(run(text), zrsim::kExitOk) << err_.str();
  EXPECT_EQ(out_.str().find("elsewhere"), std::string::npos) << out_.str();
}

TEST_F(Runner, FailingApplicationInitCyclesNothing) {
  std::string text = "report = [\"fail_cycles\"]\n[application]\nname = \"failing\"\nfile = \"" ZR_FAILING_APP "\"\n";
  EXPECT_EQ(run(text), zrsim::kExitInit);
  EXPECT_NE(err_.str().find("the application's init answered 5; nothing was cycled"), std::string::npos)
      << err_.str();
  EXPECT_EQ(out_.str().find("running"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("unloaded all modules"), std::string::npos) << out_.str();
}

// The device secret comes from the file the configuration names (exactly 32 bytes) before
// anything starts; without one the platform keeps its fixed test value (0x00, 0x01, ...).
TEST_F(Runner, DeviceSecretComesFromItsFileBeforeTheApplicationStarts) {
  const std::string app = "cycles = 1\nreport = [\"secret_head\"]\n[application]\nname = \"secret\"\n"
                          "file = \"" ZR_SECRET_APP "\"\n";
  const std::string file = tmp_ + "/secret.bin";
  const auto write = [&](size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(0xA0 + i));
  };
  ASSERT_EQ(run(app), zrsim::kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("secret_head = 66051\n"), std::string::npos) << out_.str();  // 00 01 02 03

  write(32);
  out_.str("");
  ASSERT_EQ(run("secret_file = \"" + file + "\"\n" + app), zrsim::kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("secret_head = 2694947491\n"), std::string::npos) << out_.str();  // A0 A1 A2 A3

  const struct {
    size_t size;  // bytes in the file; 0: no file
    const char* message;
  } refused[] = {{0, "cannot be read"}, {31, "must hold exactly 32 bytes"}, {33, "must hold exactly 32 bytes"}};
  for (const auto& c : refused) {
    std::filesystem::remove(file);
    if (c.size != 0) write(c.size);
    err_.str("");
    EXPECT_EQ(run("secret_file = \"" + file + "\"\n" + app), zrsim::kExitConfig) << c.size;
    EXPECT_NE(err_.str().find("device secret file " + file + ": " + c.message), std::string::npos)
        << err_.str();
  }
}

// Data objects stay in the data directory between runs: a counter kept in one counts
// on in the next run with its option, a file that does not read back whole is moved
// aside and the run starts afresh, and a run that stops at its configuration writes
// nothing.
TEST_F(Runner, DataObjectsStayInTheDataDirectoryBetweenRuns) {
  const std::string app = "cycles = 5\nreport = [\"counter_value\", \"counter_option\"]\n[application]\n"
                          "name = \"counter\"\nfile = \"" ZR_DATOBJ_APP "\"\n";
  const std::string file = opt_.data + "/data_objects.bin";
  ASSERT_EQ(run(app), zrsim::kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("counter_value = 5\n"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("kept 1 data objects in " + file), std::string::npos) << out_.str();
  out_.str("");
  ASSERT_EQ(run(app), zrsim::kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("restored 1 data objects"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("counter_value = 10\ncounter_option = 7\n"), std::string::npos) << out_.str();

  // A configuration error: nothing runs, the file stays as it was.
  const std::string before = slurp(file);
  EXPECT_EQ(run(app + "[variables]\nno_such = 1\n"), zrsim::kExitConfig);
  EXPECT_EQ(slurp(file), before);

  // Damaged files: each is moved aside beside the ones before it (numbered, none
  // written over), and the run counts from 0 again.
  const struct {
    const char* what;
    size_t at;  // byte changed; SIZE_MAX: the file cut short instead
  } damaged[] = {{"its check sum does not match", 30},
                 {"not a data object file", 0},
                 {"its check sum does not match", SIZE_MAX}};
  std::vector<std::string> aside;
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    std::string bytes = before;
    if (d.at == SIZE_MAX) bytes.resize(bytes.size() - 3);
    else bytes[d.at] ^= 0x55;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    out_.str("");
    err_.str("");
    ASSERT_EQ(run(app), zrsim::kExitOk) << err_.str();
    EXPECT_NE(err_.str().find(file + " is not used: " + d.what), std::string::npos) << err_.str();
    aside.push_back(bytes);
    const std::string moved = file + ".unused." + std::to_string(aside.size());
    EXPECT_NE(err_.str().find("it was moved to " + moved), std::string::npos) << err_.str();
    for (size_t i = 0; i < aside.size(); ++i)
      EXPECT_EQ(slurp(file + ".unused." + std::to_string(i + 1)), aside[i]) << "copy " << i + 1;
    EXPECT_NE(out_.str().find("counter_value = 5\n"), std::string::npos) << out_.str();
  }
}

// A module that a library saved at run time in module memory of type 65 (as the NC
// manager saves a cam by name) is kept with the data objects and installed again at the
// next start: found by its NC type and name with the same bytes.
TEST_F(Runner, AModuleSavedAtRunTimeIsThereAfterARestart) {
  zr_platform_reset();
  zr::modbuild::Module cam = zr::modbuild::nc_data_module("CAMK", 27, 0, 1, 0);
  auto& data = cam.section(2).u32(360).u32(100).u32(1);
  for (int k = 0; k < 9; ++k) data.u32(0x3F800000u + static_cast<uint32_t>(k));
  zrtest::installKvImage(cam, 65);
  if (HasFatalFailure()) return;
  auto stored = [] {
    UDINT ident = 0, address = 0, length = 0, info = 0;
    if (ncda_id(27, "CAMK", &ident) != 0 || ncda_inf(ident, &address, &length, &info) != 0) return std::string();
    return std::string(reinterpret_cast<const char*>(static_cast<uintptr_t>(address)), length);
  };
  const std::string before = stored();
  ASSERT_EQ(before.size(), 48u);
  ASSERT_TRUE(std::filesystem::create_directories(opt_.data));
  const std::string file = opt_.data + "/data_objects.bin";
  unsigned kept = 0;
  ASSERT_EQ(zrsim::keepDataObjects(file, kept), "");
  EXPECT_EQ(kept, 1u);
  zr_platform_reset();  // the controller restarts
  ASSERT_EQ(stored(), "");
  unsigned restored = 0;
  ASSERT_EQ(zrsim::restoreDataObjects(file, restored), "");
  EXPECT_EQ(restored, 1u);
  EXPECT_EQ(stored(), before);
  zr_platform_reset();
}

// A runner killed while it runs loses at most the last simulated second of its data
// objects: the counter kept in one counts on in the next run from what the file held.
TEST_F(Runner, AKilledRunnerLosesAtMostTheLastSecondOfItsDataObjects) {
  const std::string config = tmp_ + "/counter.toml";
  std::ofstream(config) << "cycles = 0\n[application]\nname = \"counter\"\nfile = \"" ZR_DATOBJ_APP "\"\n";
  const std::string file = opt_.data + "/data_objects.bin";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(ZR_ZRSIM, ZR_ZRSIM, "--data", opt_.data.c_str(), config.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The counter as the file holds it: the 4 bytes before its check sum (one object).
  auto counted = [&]() -> uint32_t {
    const std::string b = slurp(file);
    if (b.size() < 8) return 0;
    uint32_t v = 0;
    std::memcpy(&v, b.data() + b.size() - 8, 4);
    return v;
  };
  // Until the file has been written with more than two simulated seconds counted (each
  // second is 100 cycles of 10 ms), while the runner goes on; a runner that ended by
  // itself (it failed to start) ends the wait at once.
  int status = 0;
  bool ended = false;
  for (long i = 0; i < 200000000 && counted() <= 200; ++i) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      break;
    }
    std::this_thread::yield();
  }
  ASSERT_FALSE(ended) << "the runner ended by itself, status " << status;
  ASSERT_GT(counted(), 200u) << "the running runner writes its data objects";
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const uint32_t left = counted();
  const std::string app = "cycles = 5\nreport = [\"counter_value\"]\n[application]\nname = \"counter\"\nfile = \"" ZR_DATOBJ_APP "\"\n";
  ASSERT_EQ(run(app), zrsim::kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("counter_value = " + std::to_string(left + 5) + "\n"), std::string::npos) << out_.str();
}

using RunnerDeathTest = Runner;

// An exception that escapes a library's call: on the PC simulation target the runner's
// framework handler raises fatal error 9130 with the exception's type; the ARM build
// ends in the standard runtime's terminate message and an abort.
TEST_F(RunnerDeathTest, ExceptionEscapingALibraryCallEndsInTheTargetsTerminateHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string text = "[[library]]\nname = \"KsThrow\"\nfile = \"" ZR_THROWING_LIB
                           "\"\n[application]\nname = \"throwing\"\nfile = \"" ZR_THROWING_APP "\"\n";
#if ZR_TARGET_ARM
  EXPECT_EXIT(run(text), testing::KilledBySignal(SIGABRT),
              "terminate called after throwing an instance of 'KV::RuntimeException'");
#else
  EXPECT_DEATH(run(text), "FATAL 9130 info=0: kest\\.Library: KV::RuntimeException");
#endif
}

TEST_F(Runner, TheFirstBoundReachedEndsTheRun) {
  opt_.time_ms = 500;  // 50 cycles of 10 ms, before the cycle bound of 200
  ASSERT_EQ(run(kDemo), zrsim::kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("demo_count = 50\n"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("demo_state = \"counting\"\n"), std::string::npos);
  EXPECT_FALSE(exists(opt_.data + "/USER/demo.txt"));
}

TEST_F(Runner, DriveNetworksAreSetUpBeforeTheLibrariesStart) {
  std::string text = std::string(kDemo) +
                     "[[drive_network]]\nname = \"IF1\"\nbus = 1\ncycle_us = 400\nnodes = [1, 2]\nmux_prescale = 2\n";
  opt_.cycles = 2;
  opt_.verbosity = 1;
  ASSERT_EQ(run(text), zrsim::kExitOk) << err_.str();
  const std::string out = out_.str();
  const size_t net = out.find("zrsim: drive network IF1 on bus 1 with 2 nodes\n");
  ASSERT_NE(net, std::string::npos) << out;
  EXPECT_LT(net, out.find("zrsim: loaded library module KsCom")) << out;
  zrsim::Config c;
  std::string error;
  ASSERT_TRUE(zrsim::parseConfig(text, "t.toml", c, error)) << error;
  ASSERT_EQ(c.drive_networks.size(), 1u);
  EXPECT_EQ(c.drive_networks[0].nodes, (std::vector<unsigned>{1, 2}));
  EXPECT_EQ(c.drive_networks[0].mux_prescale, 2u);
  EXPECT_EQ(c.drive_networks[0].protocol_version, 2u);
}

TEST_F(Runner, TaskClassCycleTimesComeFromTheConfiguration) {
  std::string text = std::string(kDemo) + "[tasks]\n1 = 5\n4 = 20\n";
  opt_.cycles = 40;
  ASSERT_EQ(run(text), zrsim::kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("demo_slow = 10\n"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("200 ms simulated"), std::string::npos) << out_.str();
}

struct SetUpError {
  const char* what;
  std::string config;
  const char* message;
};

TEST_F(Runner, ErrorsStopBeforeAnythingIsStartedOrWritten) {
  const std::string app = "[application]\nname = \"demo\"\nfile = \"demo_app.so\"\n";
  const std::string cut = ::testing::TempDir() + "/cut_library.so";  // a module file cut short
  {
    std::ifstream in(ZR_PROBE_MODULE, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(whole.data(), static_cast<std::streamsize>(whole.size() / 2));
  }
  const SetUpError cases[] = {
      {"cut library", "[[library]]\nname = \"cut\"\nfile = \"" + cut + "\"\n" + app,
       "library module \"cut\": cannot load"},
      {"missing library", "[[library]]\nname = \"KsCom\"\nfile = \"nothere/KsCom.so\"\n" + app,
       "library module \"KsCom\": file not found: "},
      {"missing application", "[application]\nname = \"demo\"\nfile = \"gone.so\"\n",
       "application module \"demo\": file not found: "},
      {"not an application", "[application]\nname = \"probe\"\nfile = \"" ZR_PROBE_MODULE "\"\n",
       "exports no zr_app_entries record"},
      {"not a module", "[application]\nname = \"plain\"\nfile = \"" ZR_PLAIN_MODULE "\"\n",
       "exports no zr_module_entries record"},
      {"unknown variable", app + "[variables]\ndemo_limt = 3\n",
       "start value of \"demo_limt\": unknown variable"},
      {"unknown report", "report = [\"nothing\"]\n" + app, "report of \"nothing\": unknown variable"},
      {"negative for UDINT", app + "[variables]\ndemo_limit = -1\n", "does not fit a UDINT"},
      {"text for UDINT", app + "[variables]\ndemo_limit = \"x\"\n", "does not fit a UDINT"},
      {"string too long", app + "[variables]\ndemo_state = \"" + std::string(41, 'x') + "\"\n",
       "does not fit a STRING[40]"},
  };
  for (const SetUpError& c : cases) {
    out_.str("");
    err_.str("");
    EXPECT_EQ(run(c.config), zrsim::kExitConfig) << c.what;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << c.what << ": " << err_.str();
    EXPECT_FALSE(exists(opt_.data)) << c.what << ": the data directory was created";
    EXPECT_EQ(out_.str().find("booted"), std::string::npos) << c.what;
  }
}

struct BadConfig {
  const char* text;
  const char* message;
};

TEST(RunnerConfig, BadFilesAreRefusedWithWhereAndWhy) {
  const BadConfig cases[] = {
      {"cycles = \n", "test.toml:1:"},
      {"cycle = 10\n", "test.toml:1:1: unknown key \"cycle\""},
      {"cycles = -1\n", "\"cycles\" must be a whole number"},
      {"cycles = 1.5\n", "\"cycles\" must be a whole number"},
      {"report = \"x\"\n", "\"report\" must be a list"},
      {"", "no [application]"},
      {"[application]\nname = \"demo\"\n", "needs both name and file"},
      {"[application]\nname = \"de/mo\"\nfile = \"x.so\"\n", "module name \"de/mo\" must be"},
      {"[application]\nname = \"demo\"\nfile = \"x.so\"\nextra = 1\n",
       "test.toml:4:1: unknown key \"extra\" in [application]"},
      {"[[library]]\nname = \"a\"\nfile = \"a.so\"\ntargets = [\"mips\"]\n", "target \"mips\" must be i386 or arm"},
      {"[tasks]\n9 = 10\n", "task class \"9\" must be 1 to 8"},
      {"[tasks]\n1 = 0\n", "cycle time of task class 1 must be 1 to 60000 ms"},
      {"[tasks]\n1 = { tolerance_us = 0 }\n", "task class 1 needs cycle_ms"},
      {"[tasks]\n1 = { cycle_ms = 10, tolerance_us = -1 }\n", "tolerance of task class 1 must be 0 to 60000000 us"},
      {"[tasks]\n1 = { cycle_ms = 10, tol = 0 }\n", "unknown key \"tol\" of task class 1"},
      {"[devices]\nUSER = \"../outside\"\n", "must be a relative folder inside the data directory"},
      {"[devices]\nUSER = \"/etc\"\n", "must be a relative folder inside the data directory"},
      {"[variables]\nx = [1]\n", "must be a number, true/false or a text"},
      {"[[library]]\nname = \"demo\"\nfile = \"a.so\"\n[application]\nname = \"demo\"\nfile = \"b.so\"\n",
       "module name \"demo\" is used twice"},
      // A time bound whose microseconds would not fit 64 bits.
      {"time_ms = 18446744073709552\n", "test.toml:1:11: \"time_ms\" must be a whole number of 0 to 18446744073709551"},
      // Keys the parser checks with an assertion first: the same error in every build.
      {"[+a]\n", "test.toml:1:2: Error while parsing key: expected bare key starting character"},
      {"[[+a]]\n", "test.toml:1:3: Error while parsing key: expected bare key starting character"},
      {"x = {+a = 1}\n", "test.toml:1:6: Error while parsing inline table"},
      {"[[drive_network]]\nname = \"IF1\"\nbus = 1\n", "needs name, bus and cycle_us"},
      {"[[drive_network]]\nname = \"IF1\"\nbus = 255\ncycle_us = 400\n", "\"bus\" must be a whole number of 1 to 254"},
      {"[[drive_network]]\nname = \"IF1\"\nbus = 1\ncycle_us = 400\nnodes = [1, 240]\n",
       "\"nodes\" must be a whole number of 1 to 239"},
      {"[[drive_network]]\nname = \"IF1\"\nbus = 1\ncycle_us = 400\nnodes = [3, 3]\n", "node 3 is given twice"},
      {"[[drive_network]]\nname = \"IF1\"\nbus = 1\ncycle_us = 400\n[[drive_network]]\nname = \"IF2\"\nbus = 1\n"
       "cycle_us = 400\n",
       "bus or name used twice"},
  };
  for (const BadConfig& c : cases) {
    zrsim::Config cfg;
    std::string error;
    EXPECT_FALSE(zrsim::parseConfig(c.text, "test.toml", cfg, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(RunnerConfig, UserEntriesAreRefusedWithWhereAndWhy) {
  const BadConfig cases[] = {
      {"[[user]]\nname = \"op\"\n", "[[user]] needs name and password"},
      {"[[user]]\nname = \"\"\npassword = \"x\"\n", "\"name\" must be 1 to 128 bytes"},
      {"[[user]]\nname = \"op\"\npassword = \"x\"\nroles = \"Operators\"\n", "\"roles\" must be a list of role names"},
      {"[[user]]\nname = \"op\"\npassword = \"x\"\nroles = [\"\"]\n", "\"roles\" must be 1 to 128 bytes"},
      {"[[user]]\nname = \"op\"\npassword = \"x\"\n[[user]]\nname = \"op\"\npassword = \"y\"\n",
       "user \"op\" is given twice"},
      {"[[user]]\nname = \"op\"\npassword = \"x\"\nlevel = 3\n", "unknown key \"level\" in [[user]]"},
      {"configuration = \"a.cfg\"\n", "\"configuration\" must be a list of file names"},
  };
  for (const BadConfig& c : cases) {
    zrsim::Config cfg;
    std::string error;
    EXPECT_FALSE(zrsim::parseConfig(c.text, "test.toml", cfg, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
  zrsim::Config cfg;
  std::string error;
  ASSERT_TRUE(zrsim::parseConfig("configuration = [\"a.cfg\", \"/b.cfg\"]\n[application]\nname = \"a\"\nfile = \"a.so\"\n",
                                 "dir/test.toml", cfg, error))
      << error;
  EXPECT_EQ(cfg.configuration, (std::vector<std::string>{"dir/a.cfg", "/b.cfg"})) << "relative to the file";
}

// With users to seed and no secret file, the device secret is made once in the data
// directory from the host's random source and the next run takes the same one, so the
// account file written in one run matches in the next.
TEST_F(Runner, UsersAndConfigurationFilesComeBeforeTheStartAndTheSecretStaysInTheDataDirectory) {
  const std::string cfg = tmp_ + "/users.cfg";
  std::ofstream(cfg) << "[WardenMgmt/Mgr]\nLoginAttempts : UDINT = 3\n";
  const std::string app = "cycles = 1\nreport = [\"secret_head\"]\nconfiguration = [\"" + cfg +
                          "\"]\n[[user]]\nname = \"op\"\npassword = \"abc12\"\nroles = [\"Operators\"]\n"
                          "[application]\nname = \"secret\"\nfile = \"" ZR_SECRET_APP "\"\n";
  const auto head = [&] {
    const std::string o = out_.str();
    const size_t at = o.find("secret_head = ");
    return at == std::string::npos ? std::string() : o.substr(at, o.find('\n', at) - at);
  };
  ASSERT_EQ(run(app), zrsim::kExitOk) << err_.str();
  const std::string first = head();
  ASSERT_FALSE(first.empty()) << out_.str();
  EXPECT_NE(first, "secret_head = 66051") << "not the platform's fixed test value";
  EXPECT_EQ(std::filesystem::file_size(opt_.data + "/device_secret.bin"), 32u);
  out_.str("");
  ASSERT_EQ(run(app), zrsim::kExitOk) << err_.str();
  EXPECT_EQ(head(), first) << "the same secret in the next run";

  std::filesystem::remove(cfg);
  err_.str("");
  EXPECT_EQ(run(app), zrsim::kExitConfig);
  EXPECT_NE(err_.str().find("configuration file " + cfg + ": cannot be loaded"), std::string::npos) << err_.str();
}

TEST(RunnerConfig, LargestBoundsAreTaken) {
  zrsim::Config c;
  std::string error;
  ASSERT_TRUE(zrsim::parseConfig("cycles = 9223372036854775807\ntime_ms = 18446744073709551\n"
                                 "[application]\nname = \"demo\"\nfile = \"x.so\"\n",
                                 "test.toml", c, error))
      << error;
  EXPECT_EQ(*c.cycles, 9223372036854775807u);
  EXPECT_EQ(*c.time_ms, zrsim::kMaxTimeMs);
}

struct CommandLine {
  std::vector<std::string> args;
  int exit;             // -1: the run goes on
  const char* message;  // on the error stream, or (exit 0) on the output
};

TEST(RunnerOptions, NumbersAreDigitsWithinTheirRangeAndTheOptionIsNamed) {
  const CommandLine cases[] = {
      {{"-c", " -1"}, zrsim::kExitConfig, "--cycles needs a whole number of 0 to 18446744073709551615, not \" -1\""},
      {{"-c", "-1"}, zrsim::kExitConfig, "--cycles needs a whole number"},
      {{"-c", "+1"}, zrsim::kExitConfig, "--cycles needs a whole number"},
      {{"-c", "1 "}, zrsim::kExitConfig, "--cycles needs a whole number"},
      {{"-c", ""}, zrsim::kExitConfig, "--cycles needs a whole number"},
      {{"-c", "18446744073709551616"}, zrsim::kExitConfig, "--cycles needs a whole number"},
      {{"--time=18446744073709552"}, zrsim::kExitConfig, "--time needs a whole number of 0 to 18446744073709551 ms"},
      {{"-t", "0x10"}, zrsim::kExitConfig, "--time needs a whole number"},
      {{"-c"}, zrsim::kExitConfig, "option -c needs a value"},
      {{"--bogus"}, zrsim::kExitConfig, "unknown option --bogus"},
      {{}, zrsim::kExitConfig, "no configuration file given"},
      {{""}, zrsim::kExitConfig, "no configuration file given"},
      {{"a.toml", "b.toml"}, zrsim::kExitConfig, "one configuration file only"},
      {{"-c", "18446744073709551615", "-t", "18446744073709551"}, -1, ""},
      {{"--help"}, zrsim::kExitOk, "usage: zrsim"},
      {{"--web", "65536"}, zrsim::kExitConfig, "--web needs a whole number of 0 to 65535, not \"65536\""},
      {{"-w", "0"}, -1, ""},
  };
  for (const CommandLine& c : cases) {
    std::vector<std::string> words{"zrsim"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    if (c.exit == -1) words.push_back("x.toml");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    zrsim::Options o;
    std::string file;
    std::ostringstream out, err;
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(zrsim::parseCommandLine(static_cast<int>(words.size()), argv.data(), o, file, out, err), c.exit);
    const std::string text = c.exit == zrsim::kExitOk ? out.str() : err.str();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    if (c.exit == -1) {
      EXPECT_EQ(*o.cycles, UINT64_MAX);
      EXPECT_EQ(*o.time_ms, zrsim::kMaxTimeMs);
      EXPECT_EQ(file, "x.toml");
    }
  }
}

TEST(RunnerOptions, WholeNumbersKeepToTheirLargestValue) {
  struct Case {
    const char* text;
    uint64_t max;
    bool taken;
    uint64_t value;
  } cases[] = {{"0", 0, true, 0},          {"2", 0, false, 0},        {"9", 9, true, 9},
               {"10", 9, false, 0},        {"255", 255, true, 255},   {"256", 255, false, 0},
               {"007", 7, true, 7},        {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
               {"18446744073709551616", UINT64_MAX, false, 0}, {"99999999999999999999", UINT64_MAX, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " max " + std::to_string(c.max));
    uint64_t v = 12345;
    EXPECT_EQ(zrsim::wholeNumber(c.text, c.max, v), c.taken);
    if (c.taken) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(RunnerOptions, HelpListsEveryOptionWithItsMeaningAndDefault) {
  std::ostringstream out;
  zrsim::printHelp(out);
  const std::string help = out.str();
  for (const char* option : {"-c, --cycles N", "-t, --time MS", "-r, --realtime", "-d, --data DIR", "-m, --modules DIR",
                             "-v, --verbose", "-q, --quiet", "-h, --help"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  for (const char* fallback : {"(default: the configuration's \"cycles\")", "(default: the configuration's \"time_ms\")",
                               "(default: the configuration's \"data\", else ./zrsim-data)",
                               "(default: the build tree this zrsim belongs to)"})
    EXPECT_NE(help.find(fallback), std::string::npos) << fallback;
  EXPECT_NE(help.find("exit codes: 0 done, 1 the application's init failed, 2 configuration"), std::string::npos);
}

// The help names every key of the configuration file and the page that describes them.
TEST(RunnerOptions, HelpListsTheConfigurationKeys) {
  std::ostringstream out;
  zrsim::printHelp(out);
  const std::string help = out.str();
  EXPECT_NE(help.find("docs/motion.md"), std::string::npos);
  for (const char* key : {"cycles", "time_ms", "report", "data,", "data_modules", "configuration", "secret_file",
                          "[devices]", "[tasks]", "cycle_ms", "tolerance_us", "[[library]]", "targets",
                          "[[drive_network]]", "cycle_us", "nodes", "mux_prescale", "protocol_version",
                          "[[simulated_drive]]", "interface", "drive_id", "os_version", "bsl_version", "[[user]]",
                          "password", "roles", "[application]", "[variables]"})
    EXPECT_NE(help.find(key), std::string::npos) << key;
}

TEST_F(Runner, DeviceFolderResolvingOutsideTheDataDirectoryIsRefused) {
  const std::string outside = tmp_ + "/outside";
  ASSERT_TRUE(std::filesystem::create_directories(outside));
  ASSERT_TRUE(std::filesystem::create_directories(opt_.data + "/in"));
  std::filesystem::create_directory_symlink(outside, opt_.data + "/away");
  std::filesystem::create_directory_symlink("in", opt_.data + "/near");
  struct Case {
    const char* folder;
    bool refused;
  } cases[] = {{"away", true}, {"away/sub", true}, {"near", false}, {"near/sub", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    err_.str("");
    const int exit = run(std::string(kDemo) + "[devices]\nUSER = \"" + c.folder + "\"\n");
    if (c.refused) {
      EXPECT_EQ(exit, zrsim::kExitConfig);
      EXPECT_NE(err_.str().find("device USER: folder "), std::string::npos) << err_.str();
      EXPECT_NE(err_.str().find("resolves outside the data directory"), std::string::npos) << err_.str();
    } else {
      EXPECT_EQ(exit, zrsim::kExitOk) << err_.str();
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(outside)) << "nothing was created outside";
  EXPECT_TRUE(exists(opt_.data + "/in/sub"));
}

TEST(RunnerConfig, FullFileIsRead) {
  zrsim::Config c;
  std::string error;
  ASSERT_TRUE(zrsim::parseConfig(R"(
cycles = 5
time_ms = 70
data = "d"
report = ["a", "b"]
[devices]
USER = "U"
CF = "cf/x"
[tasks]
2 = 25
3 = { cycle_ms = 4, tolerance_us = 0 }
[[library]]
name = "KsCom"
file = "components/KsCom/KsCom.so"
[application]
name = "demo"
file = "/abs/demo.so"
[variables]
i = 3
r = 2.5
b = true
s = "text"
)", "t.toml", c, error)) << error;
  EXPECT_EQ(*c.cycles, 5u);
  EXPECT_EQ(*c.time_ms, 70u);
  EXPECT_EQ(c.data, "d");
  EXPECT_EQ(c.report, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c.devices, (std::vector<std::pair<std::string, std::string>>{{"CF", "cf/x"}, {"USER", "U"}}));
  ASSERT_EQ(c.tasks.size(), 2u);
  EXPECT_EQ(c.tasks[0], (std::pair<unsigned, uint32_t>{2, 25}));
  EXPECT_EQ(c.tasks[1], (std::pair<unsigned, uint32_t>{3, 4}));
  EXPECT_EQ(c.tolerances, (std::vector<std::pair<unsigned, uint32_t>>{{3, 0}})) << "class 2 keeps its cycle";
  ASSERT_EQ(c.libraries.size(), 1u);
  EXPECT_EQ(c.libraries[0].name, "KsCom");
  EXPECT_EQ(c.application.file, "/abs/demo.so");
  ASSERT_EQ(c.variables.size(), 4u);  // in name order
  EXPECT_EQ(c.variables[0], (std::pair<std::string, zrsim::Value>{"b", true}));
  EXPECT_EQ(c.variables[1], (std::pair<std::string, zrsim::Value>{"i", int64_t{3}}));
  EXPECT_EQ(c.variables[2], (std::pair<std::string, zrsim::Value>{"r", 2.5}));
  EXPECT_EQ(c.variables[3], (std::pair<std::string, zrsim::Value>{"s", std::string("text")}));
}

}  // namespace

// The data modules of the configuration's description files are in the module store
// when the NC manager starts: the demo application finds both axes. A faulty
// description is a configuration error naming its file and line, and nothing starts.
TEST_F(Runner, DataModulesAreInstalledBeforeTheLibrariesStart) {
  const std::string base = std::string("cycles = 20\nreport = [\"nc_axes\"]\n") +
                           "[[library]]\nname = \"KsCom\"\nfile = \"" ZR_KSCOM_MODULE "\"\n" +
                           "[[library]]\nname = \"orv10man\"\nfile = \"" ZR_ORV10MAN_MODULE "\"\n" +
                           "[[drive_network]]\nname = \"IF1\"\nbus = 1\ncycle_us = 400\nnodes = [1, 2]\n" +
                           "[application]\nname = \"demo\"\nfile = \"demo_app.so\"\n";
  EXPECT_EQ(run("data_modules = [\"" ZR_DEMO_SOURCE_DIR "/nc_two_axes.desc\"]\n" + base), zrsim::kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("nc_axes = \"X1 phase 1 init 0 plc 0 errors 0 error 0, X2 phase 1 init 0 plc 0 errors 0 error 0\""), std::string::npos)
      << out_.str();

  const std::string bad = tmp_ + "/bad.desc";
  {
    std::ofstream f(bad);
    f << "module orv10cfg config version=0x5092\ntrace_per_node many\n";
  }
  out_.str("");
  err_.str("");
  EXPECT_EQ(run("data_modules = [\"" + bad + "\"]\n" + base), zrsim::kExitConfig);
  EXPECT_NE(err_.str().find(bad + ": line 2:"), std::string::npos) << err_.str();
  EXPECT_EQ(out_.str().find("booted"), std::string::npos);
  out_.str("");
  err_.str("");
  EXPECT_EQ(run("data_modules = [\"" + tmp_ + "/none.desc\"]\n" + base), zrsim::kExitConfig);
  EXPECT_NE(err_.str().find("none.desc: cannot be read"), std::string::npos) << err_.str();
}

// A simulated drive names a node of a drive network once, with its optional identity.
TEST(RunnerConfig, SimulatedDrivesAreCheckedWithWhereAndWhy) {
  const std::string net = "[[drive_network]]\nname = \"IF1\"\nbus = 3\ncycle_us = 400\nnodes = [1, 2]\n";
  const BadConfig cases[] = {
      {"simulated_drive = 1\n", "given as [[simulated_drive]] tables"},
      {"[[simulated_drive]]\nnode = 1\n", "needs interface and node"},
      {"[[simulated_drive]]\ninterface = \"IF2\"\nnode = 1\n", "test.toml:2:13: interface \"IF2\" is no [[drive_network]]"},
      {"[[simulated_drive]]\ninterface = \"IF1\"\nnode = 3\n", "node 3 is not a node of IF1"},
      {"[[simulated_drive]]\ninterface = \"IF1\"\nnode = 1\n[[simulated_drive]]\ninterface = \"IF1\"\nnode = 1\n",
       "IF1 node 1 is given twice"},
      {"[[simulated_drive]]\ninterface = \"IF1\"\nnode = 1\ndrive_id = 256\n", "\"drive_id\" must be a whole number of 0 to 255"},
      {"[[simulated_drive]]\ninterface = \"IF1\"\nnode = 1\nos_version = -1\n", "\"os_version\" must be a whole number"},
      {"[[simulated_drive]]\ninterface = \"IF1\"\nnode = 1\nmotion = true\n", "unknown key \"motion\" in [[simulated_drive]]"},
      {"[[simulated_drive]]\ninterface = \"IF1\"\nnode = 1\nspeed = 1\n", "unknown key \"speed\" in [[simulated_drive]]"},
      {"[[simulated_drive]]\ninterface = \"IF1\"\nnode = 1\ndrive = \"other\"\n", "\"drive\" must be \"orv10hxr\""},
  };
  for (const BadConfig& c : cases) {
    zrsim::Config cfg;
    std::string error;
    EXPECT_FALSE(zrsim::parseConfig(c.text + net, "test.toml", cfg, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
  zrsim::Config cfg;
  std::string error;
  ASSERT_TRUE(zrsim::parseConfig(net + "\n[[simulated_drive]]\ninterface = \"IF1\"\nnode = 2\ndrive_id = 12\n"
                                       "bsl_version = 0x5091\n[application]\nname = \"a\"\nfile = \"a.so\"\n",
                                 "test.toml", cfg, error))
      << error;
  ASSERT_EQ(cfg.simulated_drives.size(), 1u);
  const zrsim::SimDriveSpec& d = cfg.simulated_drives[0];
  EXPECT_EQ(d.bus, 3u);
  EXPECT_EQ(d.node, 2u);
  EXPECT_EQ(d.drive_id, 12u);
  EXPECT_EQ(d.os_version, 0x5092u);
  EXPECT_EQ(d.bsl_version, 0x5091u);
  EXPECT_EQ(d.drive, "orv10hxr") << "the library is the drive by default";
}

// A task class that carries a device-controller interface of the loaded NC configuration
// gets tolerance 0 (the device-controller library refuses any other); the other classes
// keep their cycle, and a tolerance given in [tasks] holds for either.
TEST(RunnerNcClasses, DeviceControllerInterfacesNameTheirClasses) {
  using zr::modbuild::CfgInterface;
  const struct {
    const char* what;
    uint8_t manager;  // byte 6
    std::vector<CfgInterface> plk, hxr;
    std::set<unsigned> classes;
  } cases[] = {
      {"POWERLINK only", 0, {{"IF1", {1}, 2}}, {}, {}},
      {"own class and the manager's", 3, {{"IF1", {1}, 2}}, {{"HX1", {1}, 2}, {"HX2", {2}, 0}}, {2, 3}},
      {"the manager's class 1 by default", 0, {}, {{"HX1", {1}, 0}}, {1}},
      {"a POWERLINK interface named HXR.", 2, {{"HXR.IF1", {1}, 0}}, {}, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zr::modbuild::CfgModule m;
    m.set(6, c.manager);
    m.can.push_back({"CAN1", {1}});
    m.plk = c.plk;
    m.hxr = c.hxr;
    const zr::modbuild::Bytes s = m.section2();
    EXPECT_EQ(zrsim::deviceControllerClasses(s.b.data(), s.size()), c.classes);
    for (size_t cut : {size_t{0}, size_t{20}, s.size() / 2, s.size() - 1})
      EXPECT_TRUE(zrsim::deviceControllerClasses(s.b.data(), cut).empty()) << "a section cut to " << cut << " bytes";
  }
}

TEST_F(Runner, AClassOfADeviceControllerInterfaceGetsToleranceZero) {
  const std::string desc = tmp_ + "/hxr.desc";
  std::ofstream(desc) << "module orv10cfg config version=0x5092\nplk IF1 nodes=1\nhxr HX1 nodes=2 tc=2\n";
  opt_.verbosity = 1;
  ASSERT_EQ(run("data_modules = [\"" + desc + "\"]\n" + std::string(kDemo) +
                "[tasks]\n1 = 10\n2 = 4\n3 = { cycle_ms = 20, tolerance_us = 700 }\n"),
            zrsim::kExitOk)
      << err_.str();
  for (const char* line : {"zrsim: task class 1: cycle 10000 us, tolerance 10000 us\n",
                           "zrsim: task class 2: cycle 4000 us, tolerance 0 us\n",
                           "zrsim: task class 3: cycle 20000 us, tolerance 700 us\n"})
    EXPECT_NE(out_.str().find(line), std::string::npos) << line << out_.str();
  out_.str("");
  ASSERT_EQ(run("data_modules = [\"" + desc + "\"]\n" + std::string(kDemo) +
                "[tasks]\n2 = { cycle_ms = 4, tolerance_us = 900 }\n"),
            zrsim::kExitOk)
      << err_.str();
  EXPECT_NE(out_.str().find("zrsim: task class 2: cycle 4000 us, tolerance 900 us\n"), std::string::npos) << out_.str();
}

// With simulated drives the NC manager boots them itself: both axes reach network phase
// 90 without an error; drives without a boot loader keep their axes below it.
TEST_F(Runner, SimulatedDrivesBootAndTheAxesComeUp) {
  const std::string base = std::string("cycles = 300\nreport = [\"nc_axes\"]\n") +
                           "data_modules = [\"" ZR_DEMO_SOURCE_DIR "/nc_two_axes.desc\"]\n" +
                           "[[library]]\nname = \"KsCom\"\nfile = \"" ZR_KSCOM_MODULE "\"\n" +
                           "[[library]]\nname = \"orv10man\"\nfile = \"" ZR_ORV10MAN_MODULE "\"\n" +
                           "[[library]]\nname = \"orv10hxr\"\nfile = \"" ZR_ORV10HXR_MODULE "\"\n" +
                           "[[drive_network]]\nname = \"IF1\"\nbus = 1\ncycle_us = 400\nnodes = [1, 2]\n" +
                           "[application]\nname = \"demo\"\nfile = \"demo_app.so\"\n";
  const std::string drives = "[[simulated_drive]]\ninterface = \"IF1\"\nnode = 1\n"
                             "[[simulated_drive]]\ninterface = \"IF1\"\nnode = 2\nos_version = 0x5092\n";
  opt_.verbosity = 1;
  ASSERT_EQ(run(base + drives), zrsim::kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("zrsim: 2 simulated drives with boot loader and operating system\n"), std::string::npos)
      << out_.str();
  const char* up = "nc_axes = \"X1 phase 90 init 1 plc 0 errors 0 error 0, X2 phase 90 init 1 plc 0 errors 0 error 0\"";
  EXPECT_NE(out_.str().find(up), std::string::npos) << out_.str();
  out_.str("");
  ASSERT_EQ(run(base), zrsim::kExitOk) << err_.str();
  EXPECT_EQ(out_.str().find("phase 90"), std::string::npos) << out_.str();
}

// drive = "orv10hxr": the loaded device-controller library is the drive behind the boot
// loader, which answers the drive's hardware information; the NC manager boots both to
// phase 90 without an error, as with the motion behaviour. Without the library loaded the
// run does not start.
TEST_F(Runner, DrivesRunByTheDeviceControllerLibraryComeUp) {
  const std::string base = std::string("cycles = 300\nreport = [\"nc_axes\"]\n") +
                           "data_modules = [\"" ZR_DEMO_SOURCE_DIR "/nc_two_axes.desc\"]\n" +
                           "[[library]]\nname = \"KsCom\"\nfile = \"" ZR_KSCOM_MODULE "\"\n" +
                           "[[library]]\nname = \"orv10man\"\nfile = \"" ZR_ORV10MAN_MODULE "\"\n";
  const std::string rest = "[[drive_network]]\nname = \"IF1\"\nbus = 1\ncycle_us = 400\nnodes = [1, 2]\n"
                           "[[simulated_drive]]\ninterface = \"IF1\"\nnode = 1\ndrive = \"orv10hxr\"\n"
                           "[[simulated_drive]]\ninterface = \"IF1\"\nnode = 2\ndrive = \"orv10hxr\"\n"
                           "[application]\nname = \"demo\"\nfile = \"demo_app.so\"\n";
  const std::string hxr = "[[library]]\nname = \"orv10hxr\"\nfile = \"" ZR_ORV10HXR_MODULE "\"\n";
  ASSERT_EQ(run(base + hxr + rest), zrsim::kExitOk) << err_.str();
  const char* up = "nc_axes = \"X1 phase 90 init 1 plc 0 errors 0 error 0, X2 phase 90 init 1 plc 0 errors 0 error 0\"";
  EXPECT_NE(out_.str().find(up), std::string::npos) << out_.str();
  EXPECT_NE(run(base + rest), zrsim::kExitOk);
  EXPECT_NE(err_.str().find("the library orv10hxr is not loaded"), std::string::npos) << err_.str();
}

// With the motion library (here its stand-in "orv10_mc") loaded the drives' parameters
// stream over the network cycle, which the runner runs once per cycle of the interface:
// both axes come up as without it. (One start of the NC manager per test: its kernel
// objects outlive a platform reset.)
TEST_F(Runner, WithTheMotionLibraryLoadedTheNetworkCycleBringsTheAxesUp) {
  const std::string text = std::string("cycles = 300\nreport = [\"nc_axes\"]\n") +
                           "data_modules = [\"" ZR_DEMO_SOURCE_DIR "/nc_two_axes.desc\"]\n" +
                           "[[library]]\nname = \"KsCom\"\nfile = \"" ZR_KSCOM_MODULE "\"\n" +
                           "[[library]]\nname = \"orv10man\"\nfile = \"" ZR_ORV10MAN_MODULE "\"\n" +
                           "[[library]]\nname = \"orv10_mc\"\nfile = \"" ZR_FAKE_MC_MODULE "\"\n" +
                           "[[library]]\nname = \"orv10hxr\"\nfile = \"" ZR_ORV10HXR_MODULE "\"\n" +
                           "[[drive_network]]\nname = \"IF1\"\nbus = 1\ncycle_us = 400\nnodes = [1, 2]\n" +
                           "[[simulated_drive]]\ninterface = \"IF1\"\nnode = 1\n" +
                           "[[simulated_drive]]\ninterface = \"IF1\"\nnode = 2\n" +
                           "[application]\nname = \"demo\"\nfile = \"demo_app.so\"\n";
  opt_.verbosity = 1;
  ASSERT_EQ(run(text), zrsim::kExitOk) << err_.str();
  EXPECT_NE(out_.str().find("loaded library module orv10_mc"), std::string::npos) << out_.str();
  // with the motion library loaded the NC manager keeps the PLCopen state: 1, Disabled
  EXPECT_NE(out_.str().find("nc_axes = \"X1 phase 90 init 1 plc 1 errors 0 error 0, X2 phase 90 init 1 plc 1 errors 0 "
                            "error 0\""),
            std::string::npos)
      << out_.str();
}

// ---- what the runner tells a new user about the motion family -------------------------
// Each run below starts the NC manager once (one test each: its kernel objects outlive a
// platform reset). The demo application's motion part powers, homes and moves X1 and X2
// of the demo's description, changed per test where the test says so; the runner speaks
// at its default verbosity.
namespace {
class MotionRun : public Runner {
 protected:
  // The demo's NC data modules with `from` replaced by `to` (once per occurrence).
  std::string description(const std::string& from = "", const std::string& to = "") {
    std::string d = slurp(ZR_DEMO_SOURCE_DIR "/nc_two_axes.desc");
    for (size_t at = from.empty() ? std::string::npos : d.find(from); at != std::string::npos;
         at = d.find(from, at + to.size()))
      d.replace(at, from.size(), to);
    const std::string path = tmp_ + "/axes.desc";
    std::ofstream(path) << d;
    return path;
  }
  // The configuration: the NC manager (unless `manager` is false), the device-controller
  // library, the motion library under `mc_name`, IF1 with both drives, the demo.
  std::string config(const std::string& desc, const std::string& mc_name = "orv10_mc", bool manager = true,
                     unsigned cycles = 400) {
    std::string t = "cycles = " + std::to_string(cycles) + "\nreport = [\"nc_axes\", \"motion_state\"]\n" +
                    "data_modules = [\"" + desc + "\"]\n" +
                    "[[library]]\nname = \"KsCom\"\nfile = \"" ZR_KSCOM_MODULE "\"\n";
    if (manager) t += "[[library]]\nname = \"orv10man\"\nfile = \"" ZR_ORV10MAN_MODULE "\"\n";
    t += "[[library]]\nname = \"orv10hxr\"\nfile = \"" ZR_ORV10HXR_MODULE "\"\n"
         "[[library]]\nname = \"" + mc_name + "\"\nfile = \"" ZR_ORV10MC_MODULE "\"\n"
         "[[drive_network]]\nname = \"IF1\"\nbus = 1\ncycle_us = 400\nnodes = [1, 2]\n"
         "[[simulated_drive]]\ninterface = \"IF1\"\nnode = 1\n"
         "[[simulated_drive]]\ninterface = \"IF1\"\nnode = 2\n"
         "[application]\nname = \"demo\"\nfile = \"demo_app.so\"\n";
    return t;
  }
  // The lines of the run's output that begin with `head`.
  std::vector<std::string> lines(const std::string& head) const {
    std::vector<std::string> found;
    std::istringstream in(out_.str());
    for (std::string l; std::getline(in, l);)
      if (l.compare(0, head.size(), head) == 0) found.push_back(l);
    return found;
  }
};
}  // namespace

// The motion library loaded as "Orv10_MC": the NC manager binds "orv10_mc" (names compare
// with case) and runs without it, so the axes keep PLCopen state 0. The runner says both
// at the default verbosity, once each.
TEST_F(MotionRun, AMotionLibraryNamedWithOtherCaseIsWarnedAndItsAxesKeepState0) {
  ASSERT_EQ(run(config(description(), "Orv10_MC", true, 300)), zrsim::kExitOk) << err_.str();
  const std::vector<std::string> warned = lines("zrsim: warning: ");
  ASSERT_EQ(warned.size(), 2u) << out_.str();
  EXPECT_EQ(warned[0], "zrsim: warning: library \"Orv10_MC\" is loaded under a name that differs only by case from "
                       "\"orv10_mc\", which a loaded module looks for (names compare with case)");
  EXPECT_EQ(warned[1], "zrsim: warning: the NC manager started without the motion library: it binds \"orv10_mc\", "
                       "and the motion library is loaded as \"Orv10_MC\" (its axes keep PLCopen state 0); name the "
                       "library \"orv10_mc\" in the configuration");
  EXPECT_NE(out_.str().find("nc_axes = \"X1 phase 90 init 1 plc 0 errors 0 error 0, X2 phase 90 init 1 plc 0"),
            std::string::npos)
      << out_.str();
}

// Under the name the NC manager binds there is no warning, and the axis structures carry
// the PLCopen state: at 3 s X1 moves (6, DiscreteMotion) and X2 stands (2, StandStill).
TEST_F(MotionRun, UnderItsOwnNameTheMotionLibraryGivesTheAxesTheirPlcOpenState) {
  ASSERT_EQ(run(config(description(), "orv10_mc", true, 300)), zrsim::kExitOk) << err_.str();
  EXPECT_TRUE(lines("zrsim: warning").empty()) << out_.str();
  EXPECT_TRUE(lines("X").empty()) << out_.str();  // no axis error
  EXPECT_NE(out_.str().find("nc_axes = \"X1 phase 90 init 1 plc 6 errors 0 error 0, X2 phase 90 init 1 plc 2 errors 0 "
                            "error 0\""),
            std::string::npos)
      << out_.str();
}

// Each new axis error is printed once, with its text: X1's positive software end at 50.0
// (50000 drive units) refuses the demo's move to 90.0 with the drive's 5001.
TEST_F(MotionRun, EachNewAxisErrorIsPrintedWithItsText) {
  ASSERT_EQ(run(config(description("block 408 u32 8000000", "block 408 u32 50000"))), zrsim::kExitOk) << err_.str();
  const std::vector<std::string> errors = lines("X1 error ");
  ASSERT_FALSE(errors.empty()) << out_.str();
  EXPECT_EQ(errors[0].rfind("X1 error 5001: Target position exceeds positive SW limit", 0), 0u) << errors[0];
  std::set<std::string> once(errors.begin(), errors.end());
  EXPECT_EQ(once.size(), errors.size()) << out_.str();
  EXPECT_TRUE(lines("X2 error ").empty()) << out_.str();
}

// An INIT parameter module that is not there: X2 is never initialised and MC_Power waits
// for ever; the runner names the axis and the module, and the NC manager's 32088 follows.
TEST_F(MotionRun, AMissingInitParameterModuleIsNamedWithItsAxis) {
  ASSERT_EQ(run(config(description("InitParameterModule=\"INITX2\"", "InitParameterModule=\"INITX9\""))),
            zrsim::kExitOk)
      << err_.str();
  EXPECT_EQ(lines("zrsim: X2 waits: "),
            std::vector<std::string>{"zrsim: X2 waits: its INIT parameter module \"INITX9\" is not loaded, so the axis "
                                     "is not initialised (MC_Power waits)"})
      << out_.str();
  EXPECT_TRUE(lines("zrsim: X1").empty()) << out_.str();
  EXPECT_TRUE(lines("zrsim: X2:").empty()) << out_.str();  // no speed-limit line for an axis never initialised
  ASSERT_FALSE(lines("X2 error 32088: ").empty()) << out_.str();
}

// Speed limits of 0 in the INIT parameters: the move never starts and never fails; the
// runner names each axis and the limit.
TEST_F(MotionRun, ASpeedLimitOf0IsNamedWithItsAxis) {
  ASSERT_EQ(run(config(description("block 376 real 50000 50000", "block 376 real 0 0"))), zrsim::kExitOk) << err_.str();
  for (const char* axis : {"X1", "X2"})
    EXPECT_EQ(lines(std::string("zrsim: ") + axis + ":"),
              std::vector<std::string>{std::string("zrsim: ") + axis +
                                       ": a speed limit of its INIT parameters is 0 (offset 376, positive direction), "
                                       "so a move in that direction never starts"})
        << out_.str();
}

// No NC manager: the application asks for its axes and gets none; the runner names the
// first axis asked for.
TEST_F(MotionRun, WithoutTheNcManagerTheWaitingAxisIsNamed) {
  ASSERT_EQ(run(config(description(), "orv10_mc", false, 50)), zrsim::kExitOk) << err_.str();
  EXPECT_EQ(lines("zrsim: X"), std::vector<std::string>{"zrsim: X1 waits: no NC manager is loaded (no library "
                                                        "\"orv10man\"), so no axis is handed out"})
      << out_.str();
}

// An axis on an interface that no [[drive_network]] configures (nor the NC manager's
// configuration): the NC manager builds no NC objects; the runner names the axis and its
// interface, and that no axis is handed out.
TEST_F(MotionRun, AnAxisOnAnInterfaceWithoutDriveNetworkIsNamed) {
  ASSERT_EQ(run(config(description("InterfaceName=\"IF1\" InterfaceType=\"Powerlink\"\n            NodeNumber=\"2\"",
                                   "InterfaceName=\"IF2\" InterfaceType=\"Powerlink\"\n            NodeNumber=\"2\""),
                       "orv10_mc", true, 50)),
            zrsim::kExitOk)
      << err_.str();
  EXPECT_EQ(lines("zrsim: X"), std::vector<std::string>{"zrsim: X2 waits: its interface IF2 is configured by no "
                                                        "[[drive_network]], so no drive answers on it"})
      << out_.str();
  EXPECT_EQ(lines("zrsim: the NC manager"),
            std::vector<std::string>{"zrsim: the NC manager is loaded but did not build its NC objects (its start-up "
                                     "errors show with -v), so no axis is handed out"})
      << out_.str();
}
