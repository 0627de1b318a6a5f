// A CSV or XML recipe core on a small registry tree, as a recipe block and its neighbours set
// it up: the parent "Line1" with the core's registry "Line1.Recipe" (core, viewer,
// login service) and the registering block's "Line1.Params" (parameter provider and
// service, "Recipe.par" registered), the device "RCP" over a fresh host folder, the
// recording basic alarm factory and an audit subscriber. Requests are driven cycle by
// cycle with the background queue pumped between cycles.
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "com_access.hpp"
#include "kest/KsRecipe/Csv/CsvRecipeCore.hpp"
#include "kest/KsRecipe/DataModel/DataModelRecipeCore.hpp"
#include "kest/KsRecipe/ParameterRegistry.hpp"
#include "kest/KsRecipe/RecipeAuditEvent.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/user/UserLoginService.hpp"
#include "recipe_fixture.hpp"
#include "zr/sim/alarm.h"
#include "zr/sim/clock.h"
#include "zr/sim/file.h"

namespace recipetest {

// Lets a recipe core run against doubles for its block, viewer, login service and audit receiver.
// SetUp builds the registry tree and declares the variable "Recipe" over the fixture's own struct;
// core() then makes the core on first use. save() and load() start a request and hand its Result
// to drive(), which alternates block cycles with background work until the request ends. What
// happened is then read from the host folder, the alarm list, the log and the counters in the
// doubles. TearDown takes the objects apart again, the cores first.
struct TestInfo : IRecipeInfo {
  HeaderInfo in, out;
  UDINT size = 0;
  // Starts at -1 because the core reports 1 while a save waits for a confirmation and 0 once it
  // has it; -1 therefore shows that nothing was reported yet.
  DINT pending = -1;
  std::string category, last;
  bool writeHeader = true;
  HeaderInfo& inbound() override { return in; }
  // Returned by value, so a header the core has taken does not follow later changes of `out`,
  // while inbound() hands out a reference that the core fills in place.
  HeaderInfo outbound() override { return out; }
  UDINT getFileSize() override { return size; }
  void setFileSize(UDINT s) override { size = s; }
  DINT getPendingSync() override { return pending; }
  void setPendingSync(DINT p) override { pending = p; }
  std::string getCategory() override { return category; }
  bool getWriteHeader() override { return writeHeader; }
  void setLastLoadedRecipe(const char* n) override { last = n ? n : ""; }
  // snprintf cuts the name to n - 1 characters and ends it with a zero, so a short buffer of the
  // caller is not overrun.
  void getLastLoadedRecipe(char* b, UDINT n) override { std::snprintf(b, n, "%s", last.c_str()); }
};

struct TestBlock : kest::IParameterChangeListener {
  bool confirms = false;
  int updates = 0, saves = 0;
  void notifyUpdate() override { ++updates; }
  // Counts the announcement first and then answers: true tells the core to wait for confirmSave(),
  // false that this block needs no confirmation.
  bool notifySave() override { return ++saves, confirms; }
};

struct TestViewer : kest::ServiceBase<IRecipeViewer> {
  TestViewer() : ServiceBase("kest.Recipe.Viewer") {}
  int loaded = 0, deviceChanges = 0;
  void fileDeviceChanged() override { ++deviceChanges; }
  void loadedFileChanged() override { ++loaded; }
};

// Only actUser() matters to these tests: audit lines end with its name once the service is
// registered, and with an empty operator name when no login service is there.
struct FakeLogin : kest::ServiceBase<kest::IUserLoginService> {
  FakeLogin() : ServiceBase("Login") {}
  std::string user = "anna";
  int32_t loginUser(const char*, const char*, kest::IAsyncResult*) override { return 0; }
  int32_t changePassword(const char*) override { return 0; }
  int32_t forceUser(const char*, uint32_t, int32_t*) override { return 0; }
  int32_t logoutUser() override { return 0; }
  int32_t actUserLevel() override { return 0; }
  uint32_t actUserRight(uint32_t) override { return 0; }
  const char* actUser() override { return user.c_str(); }
  const char* actPreferences() override { return ""; }
  uint32_t actUserHandle() override { return 0; }
  bool actAdmin() override { return false; }
  bool hasRole(const char*) override { return false; }
};

// Audit events as "kind file op" lines.
struct AuditLog : kest::IEventSubscriber {
  std::vector<std::string> lines;
  void executeEvent(kest::Event& e) override {
    // The type is checked before the cast, since the subscriber may be handed other events and
    // treating those as a RecipeAuditEvent would be undefined.
    if (!e.isOfType(0x4090F030u)) return;
    auto& a = static_cast<RecipeAuditEvent&>(e);
    static const char* kKinds[] = {"StartLoad", "EndLoad", "Save", "Rename", "Delete"};
    // The kind is used as an index, so kKinds has to keep the order of the event's enumeration. A
    // save of r1.csv by anna gives "Save r1.csv anna".
    lines.push_back(std::string(kKinds[a.kind]) + " " + a.file + " " + a.operatorName);
  }
};

// The layout is described a second time in SetUp with ZR_PV_MEMBER; a member added or retyped here
// must be changed there and in the expected file text too.
struct Par {
  float speed;
  int32_t pos[2];
};
struct RecipeT {
  Par par;
};

using Result = Internal::AsyncResultImpl;

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resetPlatform();
    // mkdtemp writes the chosen name over the X characters, so the template has to be a writable
    // array and not a string literal.
    char templ[] = "/tmp/r2core-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    ASSERT_EQ(zr_file_device_set("RCP", dir_.c_str()), 0u);
    recipe_.par = Par{1.5f, {3, -4}};
    zr_pv_type* par = zr_pv_struct("Par", sizeof(Par));
    ZR_PV_MEMBER(par, Par, speed, zr_pv_basic(ZR_IEC_REAL));
    ZR_PV_MEMBER(par, Par, pos, zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 0, 1));
    zr_pv_type* rec = zr_pv_struct("RecipeT", sizeof(RecipeT));
    ZR_PV_MEMBER(rec, RecipeT, par, par);
    // The variable is declared over recipe_ itself: a test sets values there before a save and
    // looks there for what a load wrote.
    ASSERT_EQ(zr_pv_declare("Recipe", &recipe_, rec), 0u);
    zr_alarm_basic_register(TRUE);

    parent_ = makeRegistry("Line1", nullptr);
    coreRegistry_ = makeRegistry("Line1.Recipe", parent_.get());
    params_ = makeRegistry("Line1.Params", parent_.get());
    ASSERT_EQ(kest::kestCom::tryGet()->watch("kest.Com.PVName", KV::kServiceKind, &names_), 0);
    factory_ = new StdParameterFactory(names_);
    factoryRef_ = factory_;
    service_ = factory_->createService(*params_, block_, nullptr);
    ASSERT_NE(service_, nullptr);
    ASSERT_EQ(service_->registerPVName("Recipe.par", nullptr), 0);
    events_ = zrtest::findAs<kest::IEventService>("kest.Com.Event");
    ASSERT_TRUE(events_);
    events_->subscribe(&audit_);
    viewerRef_ = Tavik::Pointer<kest::IService>(viewer_);
    coreRegistry_->registerService(viewerRef_, nullptr);
    info_.out.setRecipeName("R1");
    info_.out.setCreatedDateTime(86400);
  }

  // The core goes first because it was given the registries and info_. The audit subscriber is a
  // plain member, so it is unsubscribed before the fixture dies, and counted references are
  // dropped before remove() is called on the raw pointers.
  void TearDown() override {
    dropCore();
    events_->unsubscribe(&audit_);
    events_.reset();
    coreRegistry_->unregisterService(viewerRef_);
    viewerRef_.reset();
    viewer_->remove();
    factoryRef_.reset();
    factory_->remove();
    std::system(("rm -rf " + dir_).c_str());
  }

  static Tavik::Pointer<kest::IRegistry> makeRegistry(const char* name, kest::IRegistry* under) {
    auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
    Tavik::Pointer<kest::IRegistry> r;
    factory->create(r, name, 1);
    // Without a parent the new registry is entered in the platform's main registry, which is
    // looked up under the registry kind; that kind is what the cast to IRegistry relies on.
    if (under == nullptr) {
      Tavik::Pointer<KV::IAbstractService> main;
      zrtest::com()->findService(main, "kest.Com.Main", KV::kRegistryKind);
      static_cast<kest::IRegistry*>(main.get())->registerService(r, nullptr);
    } else {
      under->registerService(r, nullptr);
    }
    return r;
  }

  // The core (CSV, or XML with xml_ set), made after the configuration (read at
  // registration).
  RecipeCore& core(const std::string& config = "", const char* device = "RCP") {
    // `config` and `device` take effect just when the core is made. Later calls return the
    // existing core and ignore both, so a test that wants other settings calls dropCore() first.
    if (!core_) {
      const std::string section = xml_ ? "[Line1.Recipe/kest.Recipe.Xml]\n" : "[Line1.Recipe/kest.Recipe.Csv]\n";
      EXPECT_EQ(zr_config_load_text((section + config).c_str()), 0);
      if (xml_) core_ = new DataModelRecipeCore(coreRegistry_.get(), parent_.get(), info_, device);
      else core_ = new CsvRecipeCore(coreRegistry_.get(), parent_.get(), info_, device);
      coreRef_ = Tavik::Pointer<kest::IService>(core_);
      EXPECT_EQ(coreRegistry_->registerService(coreRef_, nullptr), 0);
    }
    return *core_;
  }
  // A second CSV core of the same tree, in "Line1.Recipe2" (dropped at the end).
  CsvRecipeCore& secondCore(TestInfo& info) {
    // Call this once before the next dropCore(), which takes down the one core that second_ points
    // to. `info` must outlive that core.
    secondRegistry_ = makeRegistry("Line1.Recipe2", parent_.get());
    second_ = new CsvRecipeCore(secondRegistry_.get(), parent_.get(), info, "RCP");
    secondRef_ = Tavik::Pointer<kest::IService>(second_);
    secondRegistry_->registerService(secondRef_, nullptr);
    return *second_;
  }
  // May be called with no core present. For both cores the order is the same: unregister, drop the
  // counted reference, then remove(). Clearing core_ lets the next core() build a new one with new
  // settings.
  void dropCore() {
    if (second_) {
      secondRegistry_->unregisterService(secondRef_);
      secondRef_.reset();
      second_->remove();
      second_ = nullptr;
    }
    if (!core_) return;
    coreRegistry_->unregisterService(coreRef_);
    coreRef_.reset();
    core_->remove();
    core_ = nullptr;
  }

  // Cycles of the block with the background queue pumped in between, until `r` ends
  // (its status) or the cycles run out (0x7FFFFFFF).
  int32_t drive(Result& r, int cycles = 20, const char* fileName = "") {
    // Needs an existing core, as core_ is used directly. The result is looked at after the cycle
    // and before the pump, so work finished in the background is noticed one cycle later, when the
    // core has had the chance to take it over.
    for (int i = 0; i < cycles; ++i) {
      core_->cyclic(fileName);
      if (r.isFinished()) return r.status();
      zr_com_pump_all(20);
    }
    // A positive value, so it cannot be mistaken for 0 or for a warning or error status, which are
    // negative as int32_t.
    return 0x7FFFFFFF;
  }
  int32_t save(const char* name = "r1") {
    Result r;
    // A refused request returns its status at once, without a cycle. An accepted one holds the
    // address of the local Result, so it has to end inside drive().
    const kest::Status s = core().writeAsync(&r, name);
    if (s.failed()) return s;
    return drive(r);
  }
  int32_t load(const char* name = "r1", ReadScope::Enum scope = ReadScope::WholeRecipe) {
    Result r;
    const kest::Status s = core().readAsync(&r, name, scope);
    if (s.failed()) return s;
    return drive(r);
  }

  std::string host(const std::string& name) const {
    // Opened as binary so that line ends and encrypted bytes are compared exactly as stored.
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeHost(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  bool hostExists(const std::string& name) const { return host(name) != "<missing>"; }
  std::vector<std::string> alarms() const {
    std::vector<std::string> out;
    zr_alarm_call c;
    static const char* kNames[] = {"SaveFailed", "SaveFailedPartial", "LoadFailed", "LoadFailedPartial"};
    // Walks the recorded calls by index until none is left. Acknowledged or reset alarms are
    // passed over, and the test number < 4 keeps the index inside kNames.
    for (uint32_t i = 0; zr_alarm_basic_get(i, &c); ++i)
      if (c.kind == ZR_ALARM_SET && c.number < 4) out.push_back(kNames[c.number]);
    return out;
  }
  bool loggedStatus(uint32_t status) const {
    for (uint32_t s : loggedStatuses())
      if (s == status) return true;
    return false;
  }

  std::string dir_;
  RecipeT recipe_{};
  TestInfo info_;
  TestBlock block_;
  TestViewer* viewer_ = new TestViewer;
  Tavik::Pointer<kest::IService> viewerRef_;
  AuditLog audit_;
  Tavik::Pointer<kest::IEventService> events_;
  Tavik::Pointer<kest::IRegistry> parent_, coreRegistry_, params_;
  kest::WeakServiceRef<kest::IPVNameService> names_;
  StdParameterFactory* factory_ = nullptr;
  Tavik::Pointer<kest::IParameterFactory> factoryRef_;
  kest::IParameterService* service_ = nullptr;
  RecipeCore* core_ = nullptr;
  CsvRecipeCore* second_ = nullptr;
  Tavik::Pointer<kest::IRegistry> secondRegistry_;
  Tavik::Pointer<kest::IService> secondRef_;
  // Has to be set before the first core() call, which picks the class and the configuration
  // section by it.
  bool xml_ = false;
  Tavik::Pointer<kest::IService> coreRef_;
};

}  // namespace recipetest
