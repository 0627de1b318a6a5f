// The module loader: entries and their phases, look-up by name, copies under a second
// name (independent instances that join the boot), unload order and load errors.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/loader.h"
#include "zr/sim/module.h"
#include "zr/sim/reset.h"
#include "zr/sim/symbols.h"
#include "zr/sim/syslog.h"

namespace {

// One entry call as the probe module logs it: "ctor tag", "init tag 1", "exit tag 2".
std::vector<std::string> calls() {
  // The log's order is the order of the calls. Entries with other numbers are skipped, and the
  // constructor's line leaves out the information value because it has no phase.
  std::vector<std::string> out;
  for (uint32_t i = 0; i < zr_syslog_count(); ++i) {
    zr_syslog_entry e{};
    zr_syslog_get(i, &e);
    if (e.number == 7001) out.push_back(std::string("ctor ") + e.text);
    if (e.number == 7002) out.push_back(std::string("init ") + e.text + " " + std::to_string(e.info));
    if (e.number == 7003) out.push_back(std::string("exit ") + e.text + " " + std::to_string(e.info));
  }
  return out;
}

template <class F>
F sym(zr_module* m, const char* name) {
  // Nothing compares F with the exported function, so it must repeat the exact signature from the
  // probe module.
  return reinterpret_cast<F>(zr_module_symbol(m, name));
}

// The reset on both sides keeps modules, log entries and missed names from passing between tests.
// load() reports a failure without ending the test, so a test that uses the returned pointer
// should check it first.
class Loader : public ::testing::Test {
 protected:
  void SetUp() override { zr_platform_reset(); }
  void TearDown() override { zr_platform_reset(); }
  zr_module* load(const char* name) {
    zr_module* m = nullptr;
    EXPECT_EQ(zr_module_load(ZR_PROBE_MODULE, name, &m), ZR_LD_OK) << zr_loader_error();
    return m;
  }
};

TEST_F(Loader, BootCallsEveryPhasePhaseMajorAndExitRunsInReverseOrder) {
  zr_module* a = load("alpha");
  ASSERT_NE(a, nullptr);
  sym<void (*)(const char*)>(a, "probe_set_tag")("A");
  // A second, independent instance of the same file can only come as a copy.
  zr_module* b = nullptr;
  // The copy is constructed after the first instance was tagged "A" but still logs "ctor probe",
  // which shows that its static data starts afresh.
  ASSERT_EQ(zr_module_copy("alpha", "beta", &b), ZR_LD_OK) << zr_loader_error();
  sym<void (*)(const char*)>(b, "probe_set_tag")("B");
  EXPECT_FALSE(zr_module_initialised(a));
  zr_loader_boot();
  zr_loader_boot();  // once only
  EXPECT_TRUE(zr_module_initialised(a));
  // The probe answers 11 for phase 1 and 0 for any other phase, so the result is kept per phase.
  EXPECT_EQ(zr_module_init_result(a, 1), 11);
  EXPECT_EQ(zr_module_init_result(a, 0), 0);
  zr_loader_shutdown();
  EXPECT_EQ(zr_module_count(), 0u);
  // Initialisation finishes phase 0 for both modules before phase 1 starts. Exit instead runs
  // phases 1 and 2 of the module loaded last, then those of the one before it. A second boot that
  // was not ignored would add further init lines.
  std::vector<std::string> want = {"ctor probe", "ctor probe",  // tags set after construction
                                   "init A 0", "init B 0", "init A 1", "init B 1",
                                   "exit B 1", "exit B 2", "exit A 1", "exit A 2"};
  EXPECT_EQ(calls(), want);
}

TEST_F(Loader, LookUpByNameAndModuleStoreEntry) {
  zr_module* a = load("orv10hxr");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(zr_module_find("orv10hxr"), a);
  EXPECT_EQ(zr_module_find("ORV10HXR"), nullptr);
  EXPECT_STREQ(zr_module_name(a), "orv10hxr");
  ASSERT_NE(zr_module_entries_of(a), nullptr);
  EXPECT_STREQ(zr_module_entries_of(a)->name, "probe");
  UDINT h = 0;
  ASSERT_EQ(_moFindByName("orv10hxr", &h), ZR_MO_OK);
  USINT v = 0, type = 0;
  EXPECT_EQ(_moGetVersion(h, &v), ZR_MO_OK);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(_moGetType(h, &type), ZR_MO_OK);
  EXPECT_EQ(type, ZR_MO_TYPE_LIBRARY);
  // One unload has to clear both views, the loader's list and the module store, and a second
  // unload then finds nothing.
  ASSERT_EQ(zr_module_unload("orv10hxr"), ZR_LD_OK);
  EXPECT_EQ(zr_module_find("orv10hxr"), nullptr);
  EXPECT_NE(_moFindByName("orv10hxr", &h), ZR_MO_OK);
  EXPECT_EQ(zr_module_unload("orv10hxr"), ZR_LD_ERR_NOTFOUND);
}

// Each name that a look-up did not find is kept once, in the order first missed, from
// the loader's and the module store's look-ups alike; found names are not, and the
// platform's reset forgets them.
TEST_F(Loader, NamesThatALookUpMissedAreKeptOnceUntilTheReset) {
  ASSERT_NE(load("orv10hxr"), nullptr);
  // Loading a module under a new name must not itself count as a missed look-up.
  EXPECT_EQ(zr_module_missed_count(), 0u);
  EXPECT_EQ(zr_module_find("Orv10hxr"), nullptr);
  UDINT h = 0;
  EXPECT_NE(_moFindByName("orv10_mc", &h), ZR_MO_OK);
  EXPECT_NE(_MO_modul_search("cfg", &h), ZR_MO_OK);
  // This repeats the first miss after two other names, so a check against the latest entry alone
  // would not catch it; the count has to stay at 3.
  EXPECT_EQ(zr_module_find("Orv10hxr"), nullptr);
  EXPECT_NE(zr_module_find("orv10hxr"), nullptr);
  ASSERT_EQ(_moFindByName("orv10hxr", &h), ZR_MO_OK);
  ASSERT_EQ(zr_module_missed_count(), 3u);
  EXPECT_STREQ(zr_module_missed(0), "Orv10hxr");
  EXPECT_STREQ(zr_module_missed(1), "orv10_mc");
  EXPECT_STREQ(zr_module_missed(2), "cfg");
  EXPECT_EQ(zr_module_missed(3), nullptr);
  zr_platform_reset();
  EXPECT_EQ(zr_module_missed_count(), 0u);
}

TEST_F(Loader, NameWithoutArgumentIsTheRecordsName) {
  zr_module* m = nullptr;
  ASSERT_EQ(zr_module_load(ZR_PROBE_MODULE, nullptr, &m), ZR_LD_OK);
  EXPECT_EQ(zr_module_find("probe"), m);
}

TEST_F(Loader, CopyHasItsOwnStaticDataAndIsRemovedWithItsFile) {
  zr_module* a = load("orv10hxr");
  zr_module* b = nullptr;
  ASSERT_EQ(zr_module_copy("orv10hxr", "orv10hxr2", &b), ZR_LD_OK) << zr_loader_error();
  EXPECT_STRNE(zr_module_path(a), zr_module_path(b));
  // The path is copied into a string because it is needed after the unload.
  std::string copy_path = zr_module_path(b);
  zr_loader_boot();
  auto count_a = sym<int (*)()>(a, "probe_init_calls");
  auto count_b = sym<int (*)()>(b, "probe_init_calls");
  ASSERT_NE(count_b, count_a);
  // Two calls are phases 0 and 1, counted separately in each instance.
  EXPECT_EQ(count_a(), 2);
  EXPECT_EQ(count_b(), 2);
  ASSERT_EQ(zr_module_unload("orv10hxr2"), ZR_LD_OK);
  EXPECT_NE(access(copy_path.c_str(), F_OK), 0) << "the copy's file stays behind";
  // The original must stay callable after its copy is gone. count_b points into the unloaded copy
  // and must not be called any more.
  EXPECT_EQ(count_a(), 2);
}

TEST_F(Loader, CopyMadeInPhaseZeroJoinsTheRestOfTheBoot) {
  zr_module* m = load("orv10man");
  ASSERT_EQ(zr_module_copy("orv10man", "orv10hxr", nullptr), ZR_LD_OK);
  // The probe stores these names and makes the copy from inside its own phase 0, so the module
  // list grows while the boot is going through it. The new instance starts with empty names and
  // therefore copies nothing itself.
  sym<void (*)(const char*, const char*)>(m, "probe_copy_in_phase0")("orv10hxr", "orv10hxr2");
  zr_loader_boot();
  // The probe's result starts as 0xFFFF, so ZR_LD_OK also proves that the copy was attempted.
  EXPECT_EQ(sym<UINT (*)()>(m, "probe_copy_result")(), ZR_LD_OK);
  zr_module* c = zr_module_find("orv10hxr2");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(zr_module_initialised(c));
  // Exactly 2 means that the late copy neither missed phase 0 nor got a phase twice.
  EXPECT_EQ(sym<int (*)()>(c, "probe_init_calls")(), 2);
}

TEST_F(Loader, ModuleLoadedAfterBootGetsEveryInitPhaseAtOnce) {
  // The boot runs with nothing loaded; from then on a load has to run the init phases itself,
  // before it returns.
  zr_loader_boot();
  zr_module* m = load("late");
  EXPECT_TRUE(zr_module_initialised(m));
  EXPECT_EQ(sym<int (*)()>(m, "probe_init_calls")(), 2);
}

TEST_F(Loader, CopyThroughTheSymbolTable) {
  load("orv10hxr");
  UDINT addr = 0;
  USINT type = 0;
  ASSERT_EQ(sysSymFindByName("_CopyKvmModuleByName", &addr, &type), 0);
  // The symbol table holds addresses as UDINT, so the value is widened to pointer size before it
  // becomes a function pointer.
  auto copy = reinterpret_cast<UINT (*)(const char*, const char*)>(static_cast<uintptr_t>(addr));
  EXPECT_EQ(copy("orv10hxr", "orv10hxr2"), ZR_LD_OK);
  EXPECT_NE(zr_module_find("orv10hxr2"), nullptr);
  EXPECT_EQ(copy("orv10hxr", "orv10hxr2"), ZR_LD_ERR_EXISTS);
  EXPECT_EQ(copy("nothere", "x"), ZR_LD_ERR_NOTFOUND);
}

struct LoadError {
  const char* path;
  const char* name;
  UINT status;
};

TEST_F(Loader, LoadErrorsAreReportedAndLeaveNothingLoaded) {
  // Gives the two ZR_LD_ERR_EXISTS rows something to collide with: one repeats the name, the other
  // the file.
  load("taken");
  const LoadError cases[] = {
      {"/nonexistent/KsCom.so", "KsCom", ZR_LD_ERR_NOTFOUND},
      {ZR_PLAIN_MODULE, "plain", ZR_LD_ERR_ABI},
      {ZR_PROBE_MODULE, "taken", ZR_LD_ERR_EXISTS},
      {ZR_PROBE_MODULE, "other", ZR_LD_ERR_EXISTS},  // same file: only as a copy
      {ZR_PROBE_MODULE, "../evil", ZR_LD_ERR_PARAM},
      {ZR_PROBE_MODULE, "", ZR_LD_ERR_PARAM},
      {"", "x", ZR_LD_ERR_PARAM},
  };
  for (const LoadError& c : cases) {
    // Starting from a non-null value shows that a refused load writes null to the result instead
    // of leaving it alone.
    zr_module* m = reinterpret_cast<zr_module*>(1);
    EXPECT_EQ(zr_module_load(c.path, c.name, &m), c.status) << c.path << " " << c.name;
    EXPECT_EQ(m, nullptr);
    EXPECT_STRNE(zr_loader_error(), "");
  }
  EXPECT_EQ(zr_module_count(), 1u);
  EXPECT_EQ(zr_module_copy("taken", "a/b", nullptr), ZR_LD_ERR_PARAM);
  EXPECT_EQ(zr_module_copy("missing", "b", nullptr), ZR_LD_ERR_NOTFOUND);
  // The probe file is already loaded as "taken", so without the fault this call would answer
  // ZR_LD_ERR_EXISTS; ZR_LD_ERR_LOAD shows that the armed point was hit.
  zr_fault_arm("loader.load", 1);
  EXPECT_EQ(zr_module_load(ZR_PROBE_MODULE, "x", nullptr), ZR_LD_ERR_LOAD);
  zr_fault_arm("loader.copy", 1);
  EXPECT_EQ(zr_module_copy("taken", "copy", nullptr), ZR_LD_ERR_COPY);
  EXPECT_EQ(zr_module_find("copy"), nullptr);
  EXPECT_EQ(zr_module_count(), 1u);
}

// A cut or damaged module file is refused with a message that names it, before it is
// mapped (a mapping past the file's end would end the process at the first touch).
TEST_F(Loader, ACutOrDamagedModuleFileIsRefusedWithItsName) {
  std::ifstream in(ZR_PROBE_MODULE, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Guarantees that the 4096-byte case really cuts something off.
  ASSERT_GT(whole.size(), 4096u);
  struct Damage { const char* what; std::string bytes; };
  std::string bad_magic = whole;
  // An ELF file begins with 0x7F followed by "ELF"; this changes the E and leaves the size and the
  // rest intact.
  bad_magic[1] = 'X';
  const Damage cases[] = {
      {"empty", std::string()},
      {"the ELF header cut", whole.substr(0, 20)},
      {"the first page only", whole.substr(0, 4096)},
      {"half", whole.substr(0, whole.size() / 2)},
      {"the section headers cut", whole.substr(0, whole.size() - 16)},
      {"not an ELF file", bad_magic},
  };
  const std::string dir = ::testing::TempDir();
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/cut_module.so";
    {
      // The inner block destroys the stream, which flushes and closes the file before the loader
      // reads it.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    zr_module* m = reinterpret_cast<zr_module*>(1);
    EXPECT_EQ(zr_module_load(path.c_str(), "cut", &m), ZR_LD_ERR_LOAD);
    EXPECT_EQ(m, nullptr);
    EXPECT_NE(std::string(zr_loader_error()).find(path), std::string::npos) << zr_loader_error();
    EXPECT_EQ(zr_module_count(), 0u);
    std::remove(path.c_str());
  }
  EXPECT_NE(load("whole"), nullptr) << "the whole file still loads";
}

TEST_F(Loader, ExitEntryWaitingForBackgroundWorkSeesItDone) {
  ASSERT_EQ(zr_module_load(ZR_WAITER_MODULE, "waiter", nullptr), ZR_LD_OK) << zr_loader_error();
  zr_loader_boot();
  // The unload runs the exit entry, which polls for up to 5,000,000 microseconds. The job has to
  // run during that call, as the test itself does nothing to drive it.
  ASSERT_EQ(zr_module_unload("waiter"), ZR_LD_OK);
  zr_syslog_entry e{};
  ASSERT_EQ(zr_syslog_count(), 1u);
  ASSERT_TRUE(zr_syslog_get(0, &e));
  EXPECT_EQ(e.number, 7101);
  // The waiter logs 1 when the job ran, 0 when the time ran out and 2 when it could not post.
  EXPECT_EQ(e.info, 1u) << "the posted job did not run while the exit entry waited";
  // Neither threads nor real time may stay switched on after the unload, or later tests would
  // depend on timing.
  EXPECT_FALSE(zr_com_is_threaded());
  EXPECT_FALSE(zr_clock_is_realtime());
}

TEST_F(Loader, ResetUnloadsAndLeavesAnEmptyLogger) {
  load("alpha");
  zr_loader_boot();
  zr_platform_reset();
  EXPECT_EQ(zr_module_count(), 0u);
  // Unloading alpha runs its exit entries, which write to the log, so the log must be emptied
  // after the modules are gone.
  EXPECT_EQ(zr_syslog_count(), 0u);
  EXPECT_EQ(load("alpha") != nullptr, true);  // the same name and file load again
}

}  // namespace
