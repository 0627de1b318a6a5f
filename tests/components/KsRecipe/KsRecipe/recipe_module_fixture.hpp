// The fixture of the recipe library's tests: a fresh platform with the file device
// "USER" on a scratch folder, the process variables "main:speed" (REAL) and "main:temp"
// (DINT), the KsRecipe module loaded and booted through the platform's loader, its
// exported blocks, the registry "Line1" with its link, and block instances wired to
// their inputs. `cycle` calls every block made here once (the application's cyclic
// task) and then pumps the background; TearDown disables them all and lets them go.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "KsRecipe.h"
#include "com_access.hpp"
#include "kest/KsRecipe/RecipeInterfaces.hpp"
#include "diag_records.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "registry_link.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/file.h"
#include "zr/sim/loader.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace recipeblocks {

using zrtest::wordOf;

// A recipe-file block (KsRecipeCsv_typ or KsRecipeXml_typ) with the storage of its
// inputs given by address.
template <class T>
struct FileBlock {
  using Header = typename std::remove_pointer<decltype(T::Header)>::type;
  T fb{};
  char device[32] = "USER";
  char file[300] = "r1";
  char category[32] = "";
  Header header{};
  void (**entry)(T*) = nullptr;  // the fixture's entry, resolved at start

  FileBlock() = default;
  FileBlock(const FileBlock&) = delete;
  FileBlock& operator=(const FileBlock&) = delete;
  void wire(KsComIdentType* link) {
    fb.KsLink = link;
    fb.DeviceName = device;
    fb.FileName = file;
    fb.Category = category;
    fb.Header = &header;
  }
  void call() { (*entry)(&fb); }
  T* operator->() { return &fb; }
};

// A registration block (KsRecipeRegPar_typ or KsRecipeRegParSync_typ).
template <class T>
struct RegBlock {
  T fb{};
  char pv[64] = "";
  char category[32] = "";
  void (**entry)(T*) = nullptr;  // the fixture's entry, resolved at start

  RegBlock() = default;
  RegBlock(const RegBlock&) = delete;
  RegBlock& operator=(const RegBlock&) = delete;
  void wire(KsComIdentType* link, const char* name) {
    fb.KsLink = link;
    std::snprintf(pv, sizeof pv, "%s", name);
    fb.PVName = pv;
    fb.Category = category;
  }
  void call() { (*entry)(&fb); }
  T* operator->() { return &fb; }
};

using Csv = FileBlock<KsRecipeCsv_typ>;
using Xml = FileBlock<KsRecipeXml_typ>;
using RegPar = RegBlock<KsRecipeRegPar_typ>;
using RegParSync = RegBlock<KsRecipeRegParSync_typ>;

class RecipeModule : public ::testing::Test {
 protected:
  void SetUp() override {
    prepare();
    start();
  }

  // The platform, the device and the variables, without the library.
  void prepare() {
    zr_platform_reset();
    char templ[] = "/tmp/ksrecipe_test_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    ASSERT_EQ(zr_file_device_set("USER", dir_.c_str()), 0u);
    ASSERT_EQ(zr_pv_declare_basic("main:speed", &speed_, ZR_IEC_REAL), 0u);
    ASSERT_EQ(zr_pv_declare_basic("main:temp", &temp_, ZR_IEC_DINT), 0u);
  }

  // Loads and boots the library; the registry "Line1" and its link.
  void start() {
    ASSERT_EQ(zr_module_load(KSRECIPE_MODULE, "KsRecipe", &module_), ZR_LD_OK) << zr_loader_error();
    zr_loader_boot();
    ASSERT_TRUE(zr_module_initialised(module_));
    csvEntry_ = sym<decltype(csvEntry_)>("KsRecipeCsv");
    xmlEntry_ = sym<decltype(xmlEntry_)>("KsRecipeXml");
    regParEntry_ = sym<decltype(regParEntry_)>("KsRecipeRegPar");
    syncEntry_ = sym<decltype(syncEntry_)>("KsRecipeRegParSync");
    ASSERT_TRUE(csvEntry_ && xmlEntry_ && regParEntry_ && syncEntry_);
    line1_ = makeRegistry("Line1");
    ASSERT_NE(line1_, nullptr);
    link_ = zrtest::linkTo(line1_);
  }

  void TearDown() override {
    for (auto& off : disable_) off();
    for (int i = 0; i < 50 && !allIdle(); ++i) cycle();
    EXPECT_TRUE(allIdle()) << "every block returns to idle";
    calls_.clear();
    zr_platform_reset();
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }

  template <class F>
  F sym(const char* name) {
    return reinterpret_cast<F>(zr_module_symbol(module_, name));
  }

  // Blocks called by `cycle`, in the order made; owned by the fixture.
  template <class B, class Fn>
  B& track(std::unique_ptr<B> b, Fn entry) {
    B& ref = *b;
    ref.entry = entry;
    calls_.push_back([&ref] { ref.call(); });
    disable_.push_back([&ref] { ref->Enable = 0; });
    idle_.push_back([&ref] { return ref->Internal[0] == 0 && ref->Internal[1] == 0; });
    owned_.push_back(std::shared_ptr<void>(b.release(), [](void* p) { delete static_cast<B*>(p); }));
    return ref;
  }
  Csv& csv(KsComIdentType* link = nullptr) {
    Csv& b = track(std::make_unique<Csv>(), &csvEntry_);
    b.wire(link != nullptr ? link : &link_);
    return b;
  }
  Xml& xml(KsComIdentType* link = nullptr) {
    Xml& b = track(std::make_unique<Xml>(), &xmlEntry_);
    b.wire(link != nullptr ? link : &link_);
    return b;
  }
  RegPar& regPar(const char* pv, KsComIdentType* link = nullptr) {
    RegPar& b = track(std::make_unique<RegPar>(), &regParEntry_);
    b.wire(link != nullptr ? link : &link_, pv);
    return b;
  }
  RegParSync& sync(const char* pv, KsComIdentType* link = nullptr) {
    RegParSync& b = track(std::make_unique<RegParSync>(), &syncEntry_);
    b.wire(link != nullptr ? link : &link_, pv);
    return b;
  }

  // One cycle of the application's task, then the background.
  void cycle(int n = 1) {
    for (int i = 0; i < n; ++i) {
      for (auto& c : calls_) c();
      zr_com_pump_all(20);
    }
  }
  bool allIdle() const {
    for (auto& i : idle_)
      if (!i()) return false;
    return true;
  }

  kest::IRegistryFactory* factory() {
    Tavik::Pointer<KV::IAbstractService> f;
    zrtest::com()->findService(f, "kest.Com.Factory", KV::kServiceKind);
    return f && f->hasInterface(kest::IRegistryFactory::id_) ? static_cast<kest::IRegistryFactory*>(f.get())
                                                             : nullptr;
  }
  // A new registry in the main registry; uncounted (the tree keeps it).
  kest::IRegistry* makeRegistry(const char* name) {
    Tavik::Pointer<kest::IRegistry> r;
    factory()->create(r, name, 1);
    if (!r) return nullptr;
    Tavik::Pointer<KV::IAbstractService> main;
    zrtest::com()->findService(main, "kest.Com.Main", KV::kRegistryKind);
    EXPECT_EQ(static_cast<kest::IRegistry*>(main.get())->registerService(Tavik::Pointer<kest::IService>(r.get()),
                                                                          nullptr),
              0);
    return r.get();
  }
  // A registry's child of that name, or null.
  static kest::IRegistry* child(kest::IRegistry* parent, const char* name) {
    Tavik::Pointer<kest::IRegistry> c;
    parent->child(c, name);
    return c.get();
  }

  // The recipe core of the block on "Line1", or null.
  kest::KsRecipe::IRecipeCore* core() {
    Tavik::Pointer<KV::IAbstractService> found;
    line1_->find(found, "kest.Recipe.Core", KV::kServiceKind);
    if (!found || !found->hasInterface(kest::KsRecipe::IRecipeCore::id_)) return nullptr;
    return static_cast<kest::KsRecipe::IRecipeCore*>(found.get());
  }

  std::string readFile(const char* file) const {
    std::ifstream in(dir_ + "/" + file);
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeFile(const char* file, const std::string& text) const { std::ofstream(dir_ + "/" + file) << text; }

  zr_module* module_ = nullptr;
  std::string dir_;
  float speed_ = 12.5f;
  int32_t temp_ = 80;
  kest::IRegistry* line1_ = nullptr;
  KsComIdentType link_{};
  void (*csvEntry_)(KsRecipeCsv_typ*) = nullptr;
  void (*xmlEntry_)(KsRecipeXml_typ*) = nullptr;
  void (*regParEntry_)(KsRecipeRegPar_typ*) = nullptr;
  void (*syncEntry_)(KsRecipeRegParSync_typ*) = nullptr;

 private:
  std::vector<std::function<void()>> calls_, disable_;
  std::vector<std::function<bool()>> idle_;
  std::vector<std::shared_ptr<void>> owned_;
};

}  // namespace recipeblocks
