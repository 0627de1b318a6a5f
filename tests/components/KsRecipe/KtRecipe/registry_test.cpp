// The parameter registry over the platform's registries: a registering block's
// provider and service from the factory, variables registered by name and address,
// save announcements and confirmations, update requests, and the registered variable
// walked into a recipe and read back from one, on both kinds of controller.
#include "kest/platform/IRegistryFactory.hpp"
#include "kest/KsRecipe/ParameterRegistry.hpp"
#include "kest/KsRecipe/RecipeStatus.hpp"
#include "com_access.hpp"
#include "recipe_fixture.hpp"

namespace recipetest {
namespace {

// Mixes a float, an array, a text and an unsigned byte, so that one walk passes through a nested
// structure and several kinds of value. name has 11 bytes for STRING[10] and its closing zero.
struct Par {
  REAL speed;
  DINT pos[2];
  char name[11];
  USINT count;
};
struct RecipeT { Par par; };
struct OtherT { DINT x; };

// Stands for the registering block. It counts what it is told, and confirms decides whether
// notifySave accepts the save or declines it.
struct Block : kest::IParameterChangeListener {
  bool confirms = true;
  int updates = 0, saves = 0;
  void notifyUpdate() override { ++updates; }
  bool notifySave() override {
    ++saves;
    return confirms;
  }
};

// A recipe core as the provider sees it: it counts confirmations.
class CoreStub : public kest::ServiceBase<IRecipeCore> {
 public:
  CoreStub() : ServiceBase("kest.Recipe.Core") {}
  int confirmations = 0;
  std::string fileDevice() override { return ""; }
  std::string extension() override { return "csv"; }
  bool normalizeFileName(kest::Filesystem::Path&) override { return false; }
  IRecipeInfo* info() override { return nullptr; }
  kest::Status writeAsync(kest::IAsyncResult*, const char*) override { return 0; }
  kest::Status readAsync(kest::IAsyncResult*, const char*, ReadScope::Enum) override { return 0; }
  kest::Status previewAsync(kest::IAsyncResult*, const char*, HeaderInfo&) override { return 0; }
  kest::Status requestUpdate() override { return 0; }
  void confirmSave() override { ++confirmations; }
  void notifyStartLoad(llvm::StringRef, llvm::StringRef) override {}
  void notifyEndLoad(llvm::StringRef, llvm::StringRef) override {}
  void notifySave(llvm::StringRef, llvm::StringRef) override {}
  void notifyRename(llvm::StringRef, llvm::StringRef, llvm::StringRef) override {}
  void notifyDelete(llvm::StringRef, llvm::StringRef) override {}
};

// Keeps bare pointers to the parameters a query hands out; it owns none of them.
struct Collect : IParameterQuery {
  std::vector<IParameter*> all;
  void nextParameter(IParameter* p) override { all.push_back(p); }
};

// Builds the variables "Recipe" and "Other", a registry "Line1.Params" and the factory under test.
// The parameter chooses whether the platform offers extended element information, so the same
// expectations must hold for both ways of walking a variable.
class Registry : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    resetPlatform(GetParam());
    // Tests compare against these values to show what a load left alone, for example count 7 and
    // pos[1] -4.
    recipe_.par = Par{1.5f, {3, -4}, "ab", 7};
    zr_pv_type* par = zr_pv_struct("Par", sizeof(Par));
    ZR_PV_MEMBER(par, Par, speed, zr_pv_basic(ZR_IEC_REAL));
    ZR_PV_MEMBER(par, Par, pos, zr_pv_array(zr_pv_basic(ZR_IEC_DINT), 0, 1));
    ZR_PV_MEMBER(par, Par, name, zr_pv_string(10));
    ZR_PV_MEMBER(par, Par, count, zr_pv_basic(ZR_IEC_USINT));
    zr_pv_type* rec = zr_pv_struct("RecipeT", sizeof(RecipeT));
    ZR_PV_MEMBER(rec, RecipeT, par, par);
    ASSERT_EQ(zr_pv_declare("Recipe", &recipe_, rec), 0u);
    zr_pv_type* other = zr_pv_struct("OtherT", sizeof(OtherT));
    ZR_PV_MEMBER(other, OtherT, x, zr_pv_basic(ZR_IEC_DINT));
    ASSERT_EQ(zr_pv_declare("Other", &other_, other), 0u);
    registry_ = makeRegistry("Line1.Params");
    ASSERT_TRUE(registry_);
    // The factory works through this weak reference to the name service, so the service can
    // disappear while the factory exists; a later test withdraws it on purpose.
    ASSERT_EQ(kest::kestCom::tryGet()->watch("kest.Com.PVName", KV::kServiceKind, &names_), 0);
    factory_ = new StdParameterFactory(names_);
    factoryRef_ = factory_;
  }
  // The counted reference is dropped first and the factory is removed through the bare pointer
  // afterwards, which is why SetUp keeps both.
  void TearDown() override {
    factoryRef_.reset();
    factory_->remove();
  }

  // Creates a registry through the platform's factory and registers it in "kest.Com.Main", so that
  // it becomes part of the registry tree.
  static Tavik::Pointer<kest::IRegistry> makeRegistry(const char* name) {
    auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
    Tavik::Pointer<kest::IRegistry> r;
    factory->create(r, name, 1);
    Tavik::Pointer<KV::IAbstractService> main;
    zrtest::com()->findService(main, "kest.Com.Main", KV::kRegistryKind);
    static_cast<kest::IRegistry*>(main.get())->registerService(r, nullptr);
    return r;
  }

  // Looks the provider up anew on each call. The local reference ends on return, so the caller
  // gets a bare pointer that holds no reference. If nothing is found the casts pass null through,
  // and tests use that to check that no provider is registered.
  StdParameterProviderService* provider() {
    Tavik::Pointer<KV::IAbstractService> p;
    registry_->find(p, "kest.Recipe.ParameterProvider", KV::kServiceKind);
    return static_cast<StdParameterProviderService*>(static_cast<IParameterProvider*>(p.get()));
  }

  // Writes one parameter and returns the recorded calls. The default context has an empty
  // category, which does not exclude parameters registered under one.
  std::vector<std::string> save(IParameter& p, StorageContext context = {"r.csv", "", true}) {
    RecordingWriter w;
    LoggingStatusListener listener("save");
    EXPECT_TRUE(p.write(context, listener, &w));
    return w.calls;
  }

  RecipeT recipe_{};
  OtherT other_{41};
  Block block_;
  Tavik::Pointer<kest::IRegistry> registry_;
  kest::WeakServiceRef<kest::IPVNameService> names_;
  StdParameterFactory* factory_ = nullptr;
  Tavik::Pointer<kest::IParameterFactory> factoryRef_;
};

// Registers a single member of "Recipe", saves it, then loads a file in which one value of five is
// acceptable.
TEST_P(Registry, ARegisteredVariableIsSavedAndOnlyItsOwnValuesAreLoaded) {
  kest::IParameterService* service = factory_->createService(*registry_, block_, nullptr);
  ASSERT_NE(service, nullptr);
  EXPECT_STREQ(service->getInstanceName(), "kest.Recipe.ParameterService");
  ASSERT_EQ(service->registerPVName("Recipe.par", nullptr), 0);
  Collect q;
  provider()->query(q);
  ASSERT_EQ(q.all.size(), 1u);
  IParameter& p = *q.all[0];

  EXPECT_EQ(save(p), V({"beginParameter(\"Recipe.par\", \"PvParameter\")", "beginStructure(\"Recipe.par\")",
                        "addNamedFloat(\"speed\", \"REAL\", 1.5)", "beginStructure(\"pos\")",
                        "addNamedInt32(\"[0]\", \"DINT\", 3)", "addNamedInt32(\"[1]\", \"DINT\", -4)", "endStructure",
                        "addNamedString(\"name\", \"STRING\", \"ab\")", "addNamedUInt32(\"count\", \"USINT\", 7)",
                        "endStructure", "endParameter"}));

  ListReader file;
  // Only the first value fits. 300 exceeds the USINT maximum of 255, "int" is no known type name
  // in that spelling, INT does not match the DINT element, and "Other.x" lies outside the
  // registered variable. The four refusals are logged in the order of the file.
  file.values = {FileValue::ofInt("Recipe.par.pos[0]", "DINT", 7), FileValue::ofUint("Recipe.par.count", "USINT", 300),
                 FileValue::ofInt("Recipe.par.speed", "int", 1), FileValue::ofInt("Recipe.par.pos[1]", "INT", 5),
                 FileValue::ofInt("Other.x", "DINT", 1)};
  StorageContext load("r.csv", "", false);
  LoggingStatusListener listener("load");
  zr_diag_clear();
  EXPECT_TRUE(p.read(load, listener, &file));
  EXPECT_EQ(file.traversedTypes, std::vector<std::string>({"PvParameter"}));
  EXPECT_EQ(recipe_.par.pos[0], 7);
  // Still the 7 from SetUp: the refused 300 was neither cut down to a byte nor limited to 255.
  EXPECT_EQ(recipe_.par.count, 7);
  EXPECT_EQ(recipe_.par.pos[1], -4);
  EXPECT_EQ(other_.x, 41);  // a file cannot reach a variable that was not registered
  const std::vector<Logged> events = logged();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].status, 0x809008A4u);
  EXPECT_EQ(events[0].texts.back(), "Recipe.par.count");
  EXPECT_EQ(events[1].status, 0x809008A2u);
  // An unknown type name is reported as the file spells it, followed by the variable's name.
  EXPECT_EQ(events[1].texts, std::vector<std::string>({"int", "Recipe.par.speed"}));
  EXPECT_EQ(events[2].status, 0x809008A3u);
  EXPECT_EQ(events[3].status, 0x809008A1u);
  EXPECT_EQ(events[3].texts.back(), "Other.x");
  EXPECT_TRUE(listener.itemName.empty());
}

// A plain test rather than a parameterized one, since owns compares texts and needs no declared
// variable.
TEST(RegisteredName, FileNamesAreTakenOnlyForTheRegisteredVariableAndItsParts) {
  const PvNamedParameter p(" Recipe.par\t", "");
  struct Case { const char* name; bool taken; };
  // The registered name must be followed by nothing, a dot or a bracket, which is why
  // "Recipe.parX" fails although it starts with the same letters. Blanks are trimmed from the
  // registered name but not from the file's, so " Recipe.par" is refused.
  const Case cases[] = {{"Recipe.par", true},   {"Recipe.par.speed", true}, {"Recipe.par[0]", true},
                        {"Recipe.parX", false}, {"Recipe", false},          {"Other.x", false},
                        {"", false},            {nullptr, false},           {" Recipe.par", false}};
  for (const Case& c : cases) EXPECT_EQ(p.owns(c.name), c.taken) << (c.name ? c.name : "(null)");
  // A name of blanks trims to nothing and must not match an empty file name, which a bare
  // comparison would accept.
  EXPECT_FALSE(PvNamedParameter("  ", "").owns(""));
}

// Covers names and addresses that lead to no variable, then two that do, and last the category
// given at registration.
TEST_P(Registry, RegistrationsRefuseWhatTheyCannotName) {
  kest::IParameterService* service = factory_->createService(*registry_, block_, "A");
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(static_cast<uint32_t>(service->registerPVName(nullptr, nullptr)), 0xC09003EDu);
  EXPECT_EQ(static_cast<uint32_t>(service->registerPVName("Recipe.nope", nullptr)), 0xC092800Eu);
  EXPECT_EQ(static_cast<uint32_t>(service->registerPVAddress(0, nullptr)), 0xC09003EDu);
  // The address of an element inside a variable cannot be turned into a name, whereas the start of
  // other_ below resolves to "Other".
  EXPECT_EQ(static_cast<uint32_t>(service->registerPVAddress(addr(&recipe_.par.pos[1]), nullptr)), 0xC0902774u);
  // A refused registration leaves no parameter behind.
  EXPECT_EQ(provider()->parameterCount(), 0u);
  // The category "B" given here takes the place of the service's own "A"; the context for "A"
  // further down relies on that.
  ASSERT_EQ(service->registerPVName(" \tRecipe.par \r\n", "B"), 0);
  ASSERT_EQ(service->registerPVAddress(addr(&other_), nullptr), 0);
  ASSERT_EQ(provider()->parameterCount(), 2u);
  IParameter& blanks = *provider()->parameter(0);
  // name() returns the text exactly as registered, while the recipe receives the trimmed form.
  EXPECT_STREQ(blanks.name(), " \tRecipe.par \r\n");
  EXPECT_EQ(save(blanks).front(), "beginParameter(\"Recipe.par\", \"PvParameter\")");
  EXPECT_STREQ(provider()->parameter(1)->name(), "Other");

  // A parameter of another category takes no part and touches nothing.
  RecordingWriter w;
  LoggingStatusListener listener("save");
  StorageContext otherCategory("r.csv", "A", true);
  EXPECT_FALSE(blanks.write(otherCategory, listener, &w));
  EXPECT_TRUE(w.calls.empty());
  ListReader file;
  file.values = {FileValue::ofInt("Recipe.par.pos[0]", "DINT", 9)};
  // The category is checked before the reader is asked, so no traversal starts and pos[0] keeps
  // its 3 instead of taking the 9.
  EXPECT_FALSE(blanks.read(otherCategory, listener, &file));
  EXPECT_TRUE(file.traversedTypes.empty());
  EXPECT_EQ(recipe_.par.pos[0], 3);
}

// Follows one save wait through its states: not started for a foreign category, pending,
// confirmed, ended by the core's departure, and declined by the block.
TEST_P(Registry, SavesAreAnnouncedByCategoryAndConfirmedOnce) {
  kest::IParameterService* service = factory_->createService(*registry_, block_, "A");
  ASSERT_NE(service, nullptr);
  StdParameterProviderService& p = *provider();
  // The bare pointer gives access to the counter, while coreRef keeps the stub alive after it is
  // unregistered.
  CoreStub* core = new CoreStub;
  Tavik::Pointer<IRecipeCore> coreRef(core);
  ASSERT_EQ(registry_->registerService(coreRef, nullptr), 0);

  // No parameter block belongs to "B", so the status says so and the block is not called. An empty
  // category, as in the update below, reaches the block of category "A".
  EXPECT_EQ(static_cast<uint32_t>(p.notifySave(core, StorageContext("", "B", true))), 0x809008BCu);
  EXPECT_EQ(block_.saves, 0);
  p.notifyUpdate(StorageContext("", "B", false));
  EXPECT_EQ(block_.updates, 0);
  p.notifyUpdate(StorageContext("", "", false));
  EXPECT_EQ(block_.updates, 1);

  EXPECT_EQ(p.notifySave(core, StorageContext("", "A", true)), 0);
  // The save accepted just before is still unconfirmed, and a second one is refused until that
  // wait ends.
  EXPECT_EQ(static_cast<uint32_t>(p.notifySave(core, StorageContext("", "", true))), 0xC0928013u);
  // The first call ends the wait and reaches the core; the second finds nothing pending, so the
  // count stays at 1.
  service->confirmSave();
  service->confirmSave();
  EXPECT_EQ(core->confirmations, 1);
  // Once confirmed, the provider accepts a new save. This one is left pending on purpose for the
  // step that follows.
  EXPECT_EQ(p.notifySave(core, StorageContext("", "", true)), 0);
  // The core going away ends the wait.
  ASSERT_EQ(registry_->unregisterService(coreRef), 0);
  EXPECT_FALSE(p.pending());
  // A late confirmation must not reach a core that has left the registry.
  service->confirmSave();
  EXPECT_EQ(core->confirmations, 1);

  block_.confirms = false;
  // When the block declines, the caller learns it from the status at once and no wait is left
  // open.
  EXPECT_EQ(static_cast<uint32_t>(p.notifySave(core, StorageContext("", "", true))), 0x80900898u);
  EXPECT_FALSE(p.pending());
}

// Makes creation fail at three successive points: no name service, a registry that refuses the
// first registration, and one that refuses the second.
TEST_P(Registry, ServicesComeOnlyWithTheNameServiceAndARegistryThatTakesThem) {
  ASSERT_TRUE(zr_com_withdraw("kest.Com.PVName"));
  EXPECT_EQ(factory_->createService(*registry_, block_, nullptr), nullptr);
  ASSERT_TRUE(zr_com_republish("kest.Com.PVName"));
  // Arms one failure of the next registration, so nothing is registered and provider() finds
  // nothing.
  zr_fault_arm("registry.register", 1);
  EXPECT_EQ(factory_->createService(*registry_, block_, nullptr), nullptr);
  EXPECT_EQ(provider(), nullptr);
  // The provider registered, the service refused: the provider is taken out again.
  Tavik::Pointer<kest::IRegistry> second = makeRegistry("Line2.Params");
  // Occupies the parameter service's name in the second registry. The provider can then still
  // register, but the service after it collides.
  struct Blocker : kest::ServiceBase<kest::IService> {
    Blocker() : ServiceBase("kest.Recipe.ParameterService") {}
  };
  Tavik::Pointer<kest::IService> blocker(new Blocker);
  ASSERT_EQ(second->registerService(blocker, nullptr), 0);
  EXPECT_EQ(factory_->createService(*second, block_, nullptr), nullptr);
  Tavik::Pointer<KV::IAbstractService> left;
  second->find(left, "kest.Recipe.ParameterProvider", KV::kServiceKind);
  EXPECT_FALSE(left);
  // Cleanup keeps an order: out of the registry, then the local reference dropped, then remove()
  // through the bare pointer saved before the reset.
  EXPECT_EQ(second->unregisterService(blocker), 0);
  kest::IService* b = blocker.get();
  blocker.reset();
  b->remove();
}

// Runs every TEST_P above twice, with the suffix ElementWalk for true and TreeWalk for false.
INSTANTIATE_TEST_SUITE_P(Controllers, Registry, ::testing::Values(true, false), controllerName);

}  // namespace
}  // namespace recipetest
