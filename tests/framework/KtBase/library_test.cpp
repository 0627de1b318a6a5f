// Loading and unloading a library: the KsVigil scenario (version report, library
// service, setup, a logged event, exit callback, unload report, exit list across its
// first block, unregistration), service mode, ignored phases, an information record of
// an unknown revision, the exit callback's 5 s bound, and the uncaught-exception path.
//
// The library singleton and the module's exit list live for the process, so every
// case runs in a process of its own (threadsafe death-test style re-runs the test).
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>
#include "kest/ExitList.hpp"
#include "kest/platform/IKitfoldService.hpp"
#include "kest/Library.hpp"
#include "kest/Log.hpp"
#include "kv/Exception.hpp"
#include "zr/sim/anchor.h"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"
#include "zr/sim/syslog.h"

namespace {

// A library information record as the generated initialiser lays it out: the string
// table's entries point forward into the texts that follow them.
class LibraryRecord {
 public:
  LibraryRecord(const std::vector<const char*>& texts, std::vector<uint32_t> words) : words_(std::move(words)) {
    const size_t n = texts.size();
    size_t textBytes = 0;
    for (const char* t : texts) textBytes += std::strlen(t) + 1;
    buffer_.assign(n * sizeof(kest::Internal::StringArrayData) + textBytes, 0);
    auto* entries = reinterpret_cast<kest::Internal::StringArrayData*>(buffer_.data());
    size_t pos = n * sizeof(kest::Internal::StringArrayData);
    for (size_t i = 0; i < n; ++i) {
      const size_t len = std::strlen(texts[i]);
      std::memcpy(buffer_.data() + pos, texts[i], len + 1);
      entries[i].offset = static_cast<uint32_t>(pos - i * sizeof(kest::Internal::StringArrayData));
      entries[i].length = static_cast<uint32_t>(len);
      pos += len + 1;
    }
  }
  void install() const {
    kest::Internal::registerLibraryInfo(reinterpret_cast<const kest::Internal::StringArrayData*>(buffer_.data()),
                                        words_.data());
  }

 private:
  std::vector<char> buffer_;  // aligned by the allocator
  std::vector<uint32_t> words_;
};

// Strings: 0 "", 1 package, 2 package version, 3 library, 4 library version, then
// property names and values.
LibraryRecord vigilRecord(uint32_t revision = 200) {
  return LibraryRecord({"", "kestServices", "6.1.0", "KsVigil", "6.1.2", "Shared", "S-77", "Library", "L-12"},
                       {revision, 1, 2, 3, 4, 2, 7, 5, 6, 7, 8});
}

std::vector<zr_kitfold_call> kitfoldCalls() {
  std::vector<zr_kitfold_call> v(zr_kitfold_count());
  for (uint32_t i = 0; i < v.size(); ++i) zr_kitfold_get(i, &v[i]);
  return v;
}

bool isRegistered(const char* name) {
  Tavik::Pointer<KV::IAbstractService> found;
  kest::kestCom::tryGetSafe()->findService(found, name, KV::kServiceKind);
  return static_cast<bool>(found);
}

// What setup and the exit callback saw.
int g_setupCalls = 0;
kest::IComService* g_setupCom = nullptr;
kest::ILibraryService* g_setupLibrary = nullptr;
int g_exitCalls = 0;
std::vector<int> g_atexitOrder;
template <int N>
void atexitFn() { g_atexitOrder.push_back(N); }

void setupLibrary(kest::IComService* com, kest::ILibraryService* library) {
  ++g_setupCalls;
  g_setupCom = com;
  g_setupLibrary = library;
  kest::Log::EventRef e = kest::Log::event(kest::Code::ERR_ACTIVATION, "KsVigil");
  if (e) {
    e->attach(5ul);
    e.send();
  }
  void (*fns[8])(void) = {atexitFn<1>, atexitFn<2>, atexitFn<3>, atexitFn<4>,
                          atexitFn<5>, atexitFn<6>, atexitFn<7>, atexitFn<8>};
  for (auto fn : fns) kest_atexit(fn);
}

bool exitLibrary(kest::IComService*) { return ++g_exitCalls == 3; }

// An exception that leaves a function that may not throw: the runtime terminates.
void throwRefused() { throw KV::RuntimeException(1, "refused"); }
void mayNotThrow() noexcept { throwRefused(); }

}  // namespace

class Library : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    zr_platform_reset();
  }
};

#define RUN_ISOLATED(body)                                                  \
  EXPECT_EXIT(                                                              \
      {                                                                     \
        body;                                                               \
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);                  \
      },                                                                    \
      ::testing::ExitedWithCode(0), "")

using LibraryDeathTest = Library;

TEST_F(LibraryDeathTest, LoadAndUnloadScenario) {
  RUN_ISOLATED({
    LibraryRecord record = vigilRecord();
    record.install();
    ASSERT_EQ(kest::KsLibrary::init(1, "KsVigil", setupLibrary).word(), 0);

    // Version report, then the library's registration at the package-version service.
    std::vector<zr_kitfold_call> k = kitfoldCalls();
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0].kind, ZR_KITFOLD_VERSION);
    EXPECT_STREQ(k[0].a, "kestServices");
    EXPECT_STREQ(k[0].b, "6.1.0");
    EXPECT_EQ(k[0].event_id, 0x40900407u);
    EXPECT_STREQ(k[0].c, "$kest");
    EXPECT_EQ(k[1].kind, ZR_KITFOLD_REGISTER);
    EXPECT_STREQ(k[1].b, "KsVigil");
    EXPECT_STREQ(k[1].c, "6.1.2");

    // The library service is registered; setup ran once with both.
    EXPECT_TRUE(isRegistered("KsVigil"));
    EXPECT_EQ(g_setupCalls, 1);
    EXPECT_EQ(g_setupCom, kest::kestCom::tryGetSafe());
    EXPECT_EQ(g_setupLibrary, kest::KsLibrary::getHandle());
    ASSERT_NE(g_setupLibrary, nullptr);
    EXPECT_STREQ(g_setupLibrary->getInstanceName(), "KsVigil");

    // The logged event reached the diagnostic service with its argument.
    ASSERT_EQ(zr_diag_count(), 1u);
    zr_diag_record r{};
    zr_diag_get(0, &r);
    EXPECT_EQ(static_cast<uint32_t>(r.status), 0xC0910001u);
    ASSERT_EQ(r.arg_count, 2u);
    EXPECT_EQ(r.args[1].kind, ZR_DIAG_ARG_UINT);
    EXPECT_EQ(r.args[1].u, 5u);

    const int32_t raised = kest::KsLibrary::incrementReferenceCount();
    EXPECT_EQ(kest::KsLibrary::decrementReferenceCount(), raised - 1);

    ASSERT_EQ(kest::KsLibrary::exit(1, exitLibrary).word(), 0);
    EXPECT_EQ(g_exitCalls, 3);
    k = kitfoldCalls();
    ASSERT_EQ(k.size(), 3u);
    EXPECT_EQ(k[2].kind, ZR_KITFOLD_UNLOADED);
    EXPECT_STREQ(k[2].a, "KsVigil");
    EXPECT_EQ(g_atexitOrder, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_FALSE(isRegistered("KsVigil"));
  });
}

TEST_F(LibraryDeathTest, ServiceModeStartsNothingButExitStillRunsTheExitList) {
  RUN_ISOLATED({
    zr_anchor_set_service_mode(TRUE);
    EXPECT_EQ(kest::KsLibrary::init(1, "KsVigil", setupLibrary).word(), 0);
    EXPECT_EQ(g_setupCalls, 0);
    EXPECT_EQ(kest::KsLibrary::getHandle(), nullptr);
    EXPECT_FALSE(isRegistered("KsVigil"));
    EXPECT_EQ(zr_kitfold_count(), 0u);
    kest_atexit(atexitFn<1>);
    EXPECT_EQ(kest::KsLibrary::exit(1).word(), 0);
    EXPECT_EQ(g_atexitOrder, std::vector<int>{1});
  });
}

TEST_F(LibraryDeathTest, OtherPhasesCreateNothing) {
  RUN_ISOLATED({
    EXPECT_EQ(kest::KsLibrary::init(0, "KsVigil", setupLibrary).word(), 0);
    EXPECT_EQ(kest::KsLibrary::init(2, "KsVigil", setupLibrary).word(), 0);
    EXPECT_EQ(kest::KsLibrary::getHandle(), nullptr);
    EXPECT_EQ(g_setupCalls, 0);
    EXPECT_STREQ(kest::KsLibrary::getName(), "KsVigil");  // the name is kept already
    EXPECT_EQ(kest::KsLibrary::init(1, nullptr).word(), kest::Code::NULL_ARGUMENT);
    EXPECT_EQ(kest::KsLibrary::incrementReferenceCount(), -1);
    // Phase 2 of the exit entry is ignored: the exit list stays.
    kest_atexit(atexitFn<1>);
    EXPECT_EQ(kest::KsLibrary::exit(2).word(), 0);
    EXPECT_TRUE(g_atexitOrder.empty());
    // The late phase starts the library.
    EXPECT_EQ(kest::KsLibrary::init(32768, "KsVigil", setupLibrary).word(), 0);
    EXPECT_EQ(g_setupCalls, 1);
  });
}

TEST_F(LibraryDeathTest, UnknownRecordRevision) {
  RUN_ISOLATED({
    LibraryRecord record = vigilRecord(199);
    record.install();
    EXPECT_EQ(kest::KsLibrary::init(1, "MyLib", nullptr).word(), 0);
    EXPECT_EQ(zr_kitfold_count(), 0u);  // no version event
    const kest::KsLibraryInfo* info = kest::KsLibrary::getInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name(), "");
    EXPECT_STREQ(info->version(), "");
    EXPECT_EQ(info->propertyCount(), 0u);
    EXPECT_STREQ(kest::KsLibrary::getName(), "MyLib");
    // One 0xC09003FB with 200 and 199, and the library details with an empty version.
    int revisionEvents = 0;
    bool details = false;
    for (uint32_t i = 0; i < zr_diag_count(); ++i) {
      zr_diag_record r{};
      zr_diag_get(i, &r);
      if (static_cast<uint32_t>(r.status) == 0xC09003FBu) {
        ++revisionEvents;
        EXPECT_STREQ(r.source, "kest.Library");
        ASSERT_EQ(r.arg_count, 3u);
        EXPECT_EQ(r.args[1].u, 200u);
        EXPECT_EQ(r.args[2].u, 199u);
      }
      if (r.status == kest::Code::DEBUG_TEXT) {
        details = true;
        EXPECT_STREQ(r.args[0].text, "<Version:>");
      }
    }
    EXPECT_EQ(revisionEvents, 1);
    EXPECT_TRUE(details);
  });
}

TEST_F(LibraryDeathTest, RecordPropertiesAndUnknownPackage) {
  RUN_ISOLATED({
    LibraryRecord record({"", "thirdParty", "1.0", "Lib", "2.0", "Shared", "S-1"}, {200, 1, 2, 3, 4, 1, 7, 5, 6});
    record.install();
    const kest::KsLibraryInfo* info = kest::KsLibrary::getInfo();
    EXPECT_STREQ(info->property(0).name(), "Shared");
    EXPECT_STREQ(info->property(0).value(), "S-1");
    EXPECT_STREQ(info->property(1).name(), "");  // beyond the count
    EXPECT_STREQ(kest::KsLibrary::getName(), "Lib");
    kest::KsLibrary::init(1, "Lib");
    EXPECT_EQ(zr_kitfold_count(), 0u);  // no event identifier for this package
    ASSERT_EQ(zr_diag_count(), 1u);
    zr_diag_record r{};
    zr_diag_get(0, &r);
    EXPECT_EQ(r.status, kest::Code::DEBUG_TEXT);
    EXPECT_STREQ(r.source, "Lib");
    EXPECT_STREQ(r.args[0].text, "<Version:2.0><Shared:S-1>");
  });
}

TEST_F(LibraryDeathTest, RefusedRegistrationLogsTheDetails) {
  RUN_ISOLATED({
    LibraryRecord record = vigilRecord();
    record.install();
    zr_fault_arm("kitfold.registerLibrary", 1);
    kest::KsLibrary::init(1, "KsVigil");
    ASSERT_EQ(zr_diag_count(), 1u);
    zr_diag_record r{};
    zr_diag_get(0, &r);
    EXPECT_STREQ(r.args[0].text, "<Version:6.1.2><Shared:S-77><Library:L-12>");
  });
}

TEST_F(LibraryDeathTest, ExitCallbackIsBoundedByFiveSeconds) {
  RUN_ISOLATED({
    kest::KsLibrary::init(1, "KsVigil");
    static int calls = 0;
    // Each call takes a simulated second and never reports completion.
    auto slow = [](kest::IComService*) {
      ++calls;
      zr_clock_advance_us(1000000);
      return false;
    };
    kest_atexit(atexitFn<1>);
    EXPECT_EQ(kest::KsLibrary::exit(1, slow).word(), 0);
    EXPECT_EQ(calls, 6);  // abandoned once more than 5 s passed
    EXPECT_EQ(g_atexitOrder, std::vector<int>{1});  // unloading went on
    static int quick = 0;
    kest::KsLibrary::exit(1, [](kest::IComService*) { return ++quick > 0; });
    EXPECT_EQ(quick, 1);
  });
}

namespace {
class RecordingWriter : public kest::IDataWriter {
 public:
  std::string text;
  int32_t endElement() override { text += ")"; return 0; }
  int32_t addAttribute(const char* n, const char* v) override { text += std::string(" ") + n + "=" + v; return 0; }
  int32_t beginElement(const char* n) override { text += std::string("(") + n; return 0; }
  int32_t addAttributeInt(const char* n, int32_t v) override { text += std::string(" ") + n + "=" + std::to_string(v); return 0; }
  int32_t addAttributeUint(const char* n, uint32_t) override { text += std::string(" ") + n + "=#"; return 0; }
};
}  // namespace

TEST_F(LibraryDeathTest, LibraryServiceDumpsItsRecordAndIsNeverRemoved) {
  RUN_ISOLATED({
    LibraryRecord record = vigilRecord();
    record.install();
    kest::KsLibrary::init(1, "KsVigil");
    kest::ILibraryService* lib = kest::KsLibrary::getHandle();
    ASSERT_NE(lib, nullptr);
    RecordingWriter w;
    lib->dumpInfo(w);
    EXPECT_EQ(w.text,
              "(BaseInfo Name=KsVigil Classification=# UID=# RefCnt=1"  // held by the registry
              "(LibraryInfo Name=KsVigil Version=6.1.2"
              "(Properties(Property Name=Shared Value=S-77)(Property Name=Library Value=L-12))))");
    kest::KsLibrary::exit(1);
    EXPECT_EQ(lib->remove(), 0);  // remove reports the count and keeps the service
    EXPECT_STREQ(lib->getInstanceName(), "KsVigil");
    EXPECT_TRUE(lib->hasInterface(kest::ILibraryService::id_));
  });
}

TEST_F(LibraryDeathTest, FaceplateInitialisationOnce) {
  RUN_ISOLATED({
    kest::KsLibrary::init(0, "KsVigil");
    EXPECT_EQ(kest::KsLibrary::initFaceplate(1, nullptr, "b").word(), kest::Code::NULL_ARGUMENT);
    EXPECT_EQ(kest::KsLibrary::initFaceplate(5, "a", "b").word(), 0);  // other phase: not done
    EXPECT_EQ(zr_faceplate_count(), 0u);
    zr_com_withdraw("kest.Faceplate");
    EXPECT_EQ(kest::KsLibrary::initFaceplate(1, "a", "b").word(), 0);  // no faceplate service: not done
    zr_com_republish("kest.Faceplate");
    zr_fault_arm("faceplate.initLibrary", 1);
    EXPECT_EQ(kest::KsLibrary::initFaceplate(1, "a", "b").word(), 0);
    ASSERT_EQ(zr_faceplate_count(), 1u);
    ASSERT_EQ(zr_diag_count(), 1u);
    zr_diag_record r{};
    zr_diag_get(0, &r);
    EXPECT_EQ(r.status, kest::Code::FACEPLATE_INIT_REFUSED);
    EXPECT_STREQ(r.source, "KsVigil");
    EXPECT_EQ(r.args[0].kind, ZR_DIAG_ARG_INT);
    EXPECT_EQ(zr_faceplate_count(), 1u);
    EXPECT_EQ(kest::KsLibrary::initFaceplate(1, "a", "b").word(), 0);  // done: not again
    EXPECT_EQ(zr_faceplate_count(), 1u);
  });
}

TEST_F(LibraryDeathTest, FaceplateWithoutCommunicationService) {
  RUN_ISOLATED({
    zr_com_withdraw("kest.Com");
    EXPECT_EQ(kest::KsLibrary::initFaceplate(1, "a", "b").word(), kest::Code::COM_NOT_AVAILABLE);
    // Without the communication service the library starts without registering.
    EXPECT_EQ(kest::KsLibrary::init(1, "KsVigil", setupLibrary).word(), 0);
    EXPECT_EQ(g_setupCalls, 1);
    EXPECT_EQ(g_setupCom, nullptr);
    EXPECT_NE(g_setupLibrary, nullptr);
  });
}

TEST_F(LibraryDeathTest, UncaughtExceptionEndsInFatal9130) {
  EXPECT_DEATH(
      {
        kest::KsLibrary::init(0, "KsVigil");
        std::set_terminate(kest::Internal::terminateHandler);
        mayNotThrow();
      },
      "FATAL 9130 info=0: KsVigil: KV::RuntimeException");
  EXPECT_DEATH(
      {
        kest::KsLibrary::init(0, "KsVigil");
        std::set_terminate(kest::Internal::terminateHandler);
        std::terminate();
      },
      "FATAL 9130 info=0: KsVigil: Terminate called without active exception");
}
