// Out of memory at the boundary of the configuration service: every allocation of a
// representative call of the service, its section cursor and its component accessor
// is failed once in turn. Each call answers its refusal (no exception leaves it), what
// is stored stays as it was, a retry without the fault succeeds, and what the platform
// holds afterwards equals what the plain run left.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>
#include "alloc_sweep.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/platform/ITextService.hpp"
#include "support.hpp"
#include "zr/sim/eventlog.h"

using namespace comtest;

namespace {

const char* const kFixture =
    "@Press = KsVigilCore\n"
    "[Press/kest.Vigil.Core.Configuration]\n"
    "Version : UDINT = 2\n"
    "Alarms/[0]/Name : STRING = Overheat of the main press cylinder\n"
    "Alarms/[0]/Behavior/AutoReset : BOOL = 1\n"
    "Alarms/[1]/Name : STRING = Line break\n"
    "[Press/Other]\n";

// A text longer than any short-string buffer, so that storing it allocates.
const char* const kLong = "a value long enough to need its own storage on the heap";

std::string stored() { return configDump() + "rules=" + std::to_string(zr_config_rule_count()); }

struct Case {
  const char* name;
  std::function<void(kest::IConfigService&)> setUp;  // after the fixture is loaded
  std::function<int32_t(kest::IConfigService&)> operate;
  int32_t refusal;
  bool ends = false;                                        // the refused call ends its handle: retry from setUp
  std::function<std::string(kest::IConfigService&)> settle;  // what the platform holds afterwards
};

kest::IConfigAccessor* g_writer = nullptr;
kest::IConfigReader* g_reader = nullptr;
kest::IComponentConfigAccessor* g_staged = nullptr;

void openWriter(kest::IConfigService& c) { g_writer = c.openForWriting("Press", "kest.Vigil.Core.Configuration", 0); }
void openReader(kest::IConfigService& c) { g_reader = c.openForReading("Press", "kest.Vigil.Core.Configuration", 0); }
void openStaged(kest::IConfigService& c) { g_staged = c.openComponent("Press"); }

// The staged accessor's work becomes visible only through a commit.
std::string commitAndDump(kest::IConfigService& c) {
  EXPECT_EQ(0, c.closeComponent(g_staged, true));
  return stored();
}
std::string closeAndDump(kest::IConfigService& c) {
  if (g_writer != nullptr) {
    EXPECT_TRUE(c.closeSection(g_writer));
  }
  return stored();
}

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"createConfiguration", nullptr,
       [](kest::IConfigService& c) { return c.createConfiguration("Conveyor of the second line", kLong); },
       ZR_COM_ERR_REFUSED, false, nullptr},
      {"createSection in a new configuration", nullptr,
       [](kest::IConfigService& c) { return c.createSection("Conveyor of the second line", kLong); },
       ZR_COM_ERR_REFUSED, false, nullptr},
      {"createSection in a stored one", nullptr,
       [](kest::IConfigService& c) { return c.createSection("Press", kLong); }, ZR_COM_ERR_REFUSED, false, nullptr},
      {"addRule", nullptr,
       [](kest::IConfigService& c) { return c.addRule(kLong, "Alarms/*/Limit", "../Unit", kLong); },
       ZR_COM_ERR_REFUSED, false, nullptr},
      {"openForReading", nullptr,
       [](kest::IConfigService& c) {
         g_reader = c.openForReading("Press", "kest.Vigil.Core.Configuration", 0);
         return g_reader != nullptr ? 0 : ZR_COM_ERR_REFUSED;
       },
       ZR_COM_ERR_REFUSED, false, nullptr},
      {"openComponent", nullptr,
       [](kest::IConfigService& c) { return c.openComponent("Press") != nullptr ? 0 : ZR_COM_ERR_REFUSED; },
       ZR_COM_ERR_REFUSED, false, nullptr},
      {"cursor setProperty", openWriter,
       [](kest::IConfigService&) { return g_writer->setProperty("Description of the press", kLong, 10); },
       ZR_COM_ERR_REFUSED, false, closeAndDump},
      {"cursor enterGroup", openReader,
       [](kest::IConfigService&) {
         int32_t s = g_reader->enterGroup("Alarms/[0]/Behavior");
         g_reader->leaveGroup();  // one leave per attempt, refused or not
         return s;
       },
       ZR_COM_ERR_REFUSED, false, nullptr},
      {"staged enter of a stored section", openStaged,
       [](kest::IConfigService&) { return g_staged->enter("kest.Vigil.Core.Configuration"); }, ZR_COM_ERR_REFUSED,
       false, commitAndDump},
      {"staged write", [](kest::IConfigService& c) { openStaged(c); g_staged->enter("Other"); },
       [](kest::IConfigService&) { return g_staged->writeText("Description of the press", 10, kLong); },
       ZR_COM_ERR_REFUSED, false, commitAndDump},
      {"closeComponent with commit",
       [](kest::IConfigService& c) {
         openStaged(c);
         g_staged->enter("kest.Vigil.Core.Configuration");
         g_staged->writeText("Version", 7, "3");
         g_staged->leave();
         g_staged->enter(kLong);
         g_staged->writeText(kLong, 10, kLong);
       },
       [](kest::IConfigService& c) { return c.closeComponent(g_staged, true); }, ZR_COM_ERR_REFUSED, true, nullptr},
  };
  return table;
}

class ComOutOfMemory : public ConfigServiceFixture {
 protected:
  void prepare(const Case& t) {
    zr_platform_reset();
    g_writer = nullptr;
    g_reader = nullptr;
    g_staged = nullptr;
    ASSERT_EQ(0, zr_config_load_text(kFixture));
    cfg = findAs<kest::IConfigService>("kest.Com.Config");
    ASSERT_TRUE(cfg);
    if (t.setUp) t.setUp(*cfg);
  }
  std::string settle(const Case& t) { return t.settle ? t.settle(*cfg) : stored(); }
};

TEST_F(ComOutOfMemory, EveryAllocationOfACallFailedInTurnIsAnsweredWithItsRefusal) {
  for (const Case& t : cases()) {
    SCOPED_TRACE(t.name);
    zrtest::alloc::SweepCheck check{stored, [&](int32_t st) { return st == t.refusal; }};
    if (t.ends) check.beforeRetry = [&] { prepare(t); };
    check.settle = [&] { return settle(t); };
    EXPECT_GT(zrtest::alloc::sweepRefusals([&] { prepare(t); }, [&] { return t.operate(*cfg); }, check), 0u);
  }
}

// The communication service, its main registry, the text and the event service: the same sweep;
// what is stored is what the registry holds (the service looked up by name, the
// listener's standing), and a retried text call hands over the plain run's text.
struct RegistryCase {
  const char* name;
  std::function<void()> setUp;
  std::function<int32_t()> operate;
  bool refuses;  // false: every allocation comes after the change, which stands
};

// The doubles live as long as the program (the platform's reset forgets, never frees
// them); made in a plain run, never while an allocation is armed. `N` tells apart two of a kind.
template <class T, int N = 0>
T& kept() {
  static T* t = new T;
  return *t;
}

const char* const kServiceName = "kest.Test.A service whose name needs its own storage";
TestService& service() {
  static TestService* s = new TestService(kServiceName);
  return *s;
}
RecordingListener& listener() { return kept<RecordingListener>(); }
RecordingRef& watcher() { return kept<RecordingRef>(); }

struct Heard : kest::ITextObserver {
  void onText(const char* t, uint32_t n) override { text.assign(t, n); }
  std::string text;
};
Heard& heard() { return kept<Heard>(); }
int32_t textCall(bool format) {
  auto text = findAs<kest::ITextService>("kest.Com.Text");
  if (!text) return -1;
  heard().text.clear();
  if (format) {
    static const std::string pattern = std::string("{") + kLong + "} and " + kLong;  // made unarmed, in the plain run
    return text->formatText(pattern.c_str(), static_cast<uint32_t>(pattern.size()), "de", 2, heard());
  }
  return text->getText("Press.Alarms", 12, "Overheat.Long", 13, "de", 2, heard());
}

// Events: the subscriber counts what reaches it, the event how often it was finished.
struct Tally : kest::IEventSubscriber {
  void executeEvent(kest::Event&) override { ++seen; }
  int seen = 0;
};
struct Note : kest::Event {
  void dispose() override {}
  bool isOfType(unsigned long) override { return false; }
  bool finish() override { ++finished; return true; }
  int finished = 0;
};
Tally& tally() { return kept<Tally>(); }
Tally& second() { return kept<Tally, 1>(); }
Note& note() { return kept<Note>(); }
kest::IEventService* events() {
  static kest::IEventService* e = findAs<kest::IEventService>("kest.Com.Event").get();
  return e;
}
void subscribeBoth() {
  tally().seen = second().seen = 0;
  note().finished = 0;
  ASSERT_EQ(0, events()->subscribe(&tally()));
  ASSERT_EQ(0, events()->subscribe(&second()));
}

const char* const kRegistryName = "kest.Test.Registry whose name needs its own storage";
Tavik::Pointer<kest::IRegistryFactory>& factory() {
  static auto* f = new Tavik::Pointer<kest::IRegistryFactory>;
  return *f;
}
Tavik::Pointer<kest::IRegistry>& made() {
  static auto* r = new Tavik::Pointer<kest::IRegistry>;
  return *r;
}

std::string held() {
  Tavik::Pointer<KV::IAbstractService> found;
  com()->findService(found, kServiceName, 0x300001u);
  const int32_t again = GetServiceRegistry()->addListener(&listener());  // 0 also when already one
  const bool wasListening = GetServiceRegistry()->removeListener(&listener()) == 0;
  Tavik::Pointer<kest::IRegistry> registry;
  if (factory()) factory()->find(registry, kRegistryName);
  return std::string(registry ? "registry " : "") + "seen " + std::to_string(tally().seen) + "/" + std::to_string(second().seen) + " finished " +
         std::to_string(note().finished) + " " + std::string(found ? "registered" : "absent") + (wasListening ? "" : " listener refused") +
         (again == 0 ? "" : " add refused");
}

TEST_F(ComOutOfMemory, RegistryTextAndEventCallsAnswerTheirRefusalAndStoreNothing) {
  const std::vector<RegistryCase> table = {
      {"registerService", nullptr, [] { return com()->registerService(&service(), nullptr); }, true},
      {"unregisterService", [] { ASSERT_EQ(0, com()->registerService(&service(), nullptr)); },
       [] { return com()->unregisterService(&service()); }, false},
      {"addListener replaying the present services",
       [] { ASSERT_EQ(0, com()->registerService(&service(), nullptr)); },
       [] {
         int32_t s = GetServiceRegistry()->addListener(&listener());
         std::string state = s == 0 ? "" : (GetServiceRegistry()->removeListener(&listener()) == 0 ? "stayed" : "");
         if (!state.empty()) ADD_FAILURE() << "a refused listener " << state;
         if (s == 0) GetServiceRegistry()->removeListener(&listener());
         return s;
       }, true},
      {"text getText", [] { zr_text_set("Press.Alarms", "Overheat.Long", "de", kLong); },
       [] { return textCall(false); }, true},
      {"text formatText", nullptr, [] { return textCall(true); }, true},
      {"event send to two subscribers", subscribeBoth,
       [] { return events()->send(&note(), Tavik::Pointer<kest::IRegistry>()); }, true},
      {"factory create", [] { factory() = findAs<kest::IRegistryFactory>("kest.Com.Factory"); },
       [] {
         factory()->create(made(), kRegistryName, 0);
         const int32_t st = made() ? 0 : ZR_COM_ERR_REFUSED;
         made().reset();
         return st;
       }, true},
      {"watch", [] { ASSERT_EQ(0, com()->registerService(&service(), nullptr)); },
       [] {
         int32_t s = com()->watch(kServiceName, 0x300001u, &watcher());
         com()->untrack(&watcher());
         return s;
       }, true},
  };
  for (const RegistryCase& t : table) {
    SCOPED_TRACE(t.name);
    auto prepare = [&] {
      zr_platform_reset();
      if (t.setUp) t.setUp();
    };
    auto refusal = [](int32_t st) { return st == ZR_COM_ERR_REFUSED || st == kest::TextStatus::REFUSED; };
    const uint32_t refused = zrtest::alloc::sweepRefusals(
        prepare, t.operate, {held, refusal, nullptr, nullptr, [] { return held() + " heard: " + heard().text; }});
    EXPECT_EQ(t.refuses, refused > 0u);
  }
}

// Only the host's allocation failures are answered as a refusal: an exception of a
// component's own callback inside the call goes on to the caller (uncaught, to the
// terminate handler), and the service stays usable.
struct Thrower : kest::IEventSubscriber {
  void executeEvent(kest::Event&) override { throw std::runtime_error("a faulty subscriber"); }
};

TEST_F(ComOutOfMemory, AComponentsOwnExceptionIsNotTakenForARefusal) {
  zr_platform_reset();
  Thrower& thrower = kept<Thrower>();
  ASSERT_EQ(0, events()->subscribe(&thrower));
  EXPECT_THROW(events()->send(&note(), Tavik::Pointer<kest::IRegistry>()), std::runtime_error);
  ASSERT_EQ(0, events()->unsubscribe(&thrower));
  tally().seen = 0;
  ASSERT_EQ(0, events()->subscribe(&tally()));
  EXPECT_EQ(0, events()->send(&note(), Tavik::Pointer<kest::IRegistry>()));
  EXPECT_EQ(1, tally().seen);
  events()->unsubscribe(&tally());
}

}  // namespace
