// The fixture of the communication base library's tests: a fresh platform with the
// file device "USER" on a scratch folder, the KsCom module loaded and booted through
// the platform's loader, its exported entries, and helpers that build registries,
// pump the background and read the diagnostic record.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "diag_records.hpp"
#include "KsCom.h"
#include "kest/platform/ComEntry.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "registry_link.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/file.h"
#include "zr/sim/loader.h"
#include "zr/sim/reset.h"

namespace kscomtest {

// Each test gets a newly reset platform, a scratch folder behind the file device and its own load
// of the module, whose exported functions are reached through the typed pointers held here. They
// are null until SetUp has resolved them by name after the boot. Tests then build a registry tree,
// call the entries directly and check the result through the tree, the files or the configuration
// text. The registry helpers return raw pointers that own nothing, so they are valid just as long
// as the platform keeps the object.
struct Entries {
  void (*getLink)(KsComGetLink_typ*) = nullptr;
  DINT (*link)(KsComIdentType*, KsComIdentType*) = nullptr;
  void (*linkToParent)(KsComLinkToParent_typ*) = nullptr;
  void (*dump)(KsComDump_typ*) = nullptr;
  void (*configManager)(KsComConfigManager_typ*) = nullptr;
};

using zrtest::linkTo;
using zrtest::wordOf;

using zrtest::diagRecords;

class KsComModule : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    // mkdtemp writes the unique suffix over the X characters, so the template must be a writable
    // array and not a literal.
    char templ[] = "/tmp/kscom_test_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    ASSERT_EQ(zr_file_device_set("USER", dir_.c_str()), 0u);
    ASSERT_EQ(zr_module_load(KSCOM_MODULE, "KsCom", &module_), ZR_LD_OK) << zr_loader_error();
    zr_loader_boot();
    ASSERT_TRUE(zr_module_initialised(module_));
    e_.getLink = sym<decltype(e_.getLink)>("KsComGetLink");
    e_.link = sym<decltype(e_.link)>("KsComLink");
    e_.linkToParent = sym<decltype(e_.linkToParent)>("KsComLinkToParent");
    e_.dump = sym<decltype(e_.dump)>("KsComDump");
    e_.configManager = sym<decltype(e_.configManager)>("KsComConfigManager");
    ASSERT_TRUE(e_.getLink && e_.link && e_.linkToParent && e_.dump && e_.configManager);
  }
  // The platform is reset before its device folder is deleted.
  void TearDown() override {
    zr_platform_reset();
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }

  template <class F>
  F sym(const char* name) {
    // The signature comes from the caller's decltype and nothing checks it against the export, so
    // Entries must match the library's declarations.
    return reinterpret_cast<F>(zr_module_symbol(module_, name));
  }

  kest::IRegistryFactory* factory() {
    Tavik::Pointer<KV::IAbstractService> f;
    GetServiceRegistry()->find(f, "kest.Com.Factory", KV::kServiceKind);
    // The interface is asked for before the downcast; a missing service or one of another kind
    // gives null.
    return f && f->hasInterface(kest::IRegistryFactory::id_) ? static_cast<kest::IRegistryFactory*>(f.get())
                                                             : nullptr;
  }
  // A new registry below `parent` (null: the main registry); uncounted (the tree keeps it).
  kest::IRegistry* makeRegistry(const char* name, kest::IRegistry* parent = nullptr) {
    Tavik::Pointer<kest::IRegistry> r;
    factory()->create(r, name, 1);
    // EXPECT is used because the ASSERT macros cannot return from a function with a result.
    EXPECT_TRUE(r) << name;
    if (!r) return nullptr;
    kest::IRegistry* at = parent != nullptr ? parent : GetServiceRegistry();
    EXPECT_EQ(at->registerService(Tavik::Pointer<kest::IService>(r.get()), nullptr), 0);
    return r.get();
  }
  static kest::IRegistry* parentOf(kest::IRegistry* r) {
    Tavik::Pointer<kest::IRegistry> p;
    r->parent(p);
    return p.get();
  }

  std::string path(const char* file) const { return dir_ + "/" + file; }
  // A missing file reads as an empty string, just like an empty one.
  std::string readFile(const char* file) const {
    std::ifstream in(path(file));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeFile(const char* file, const std::string& text) const {
    std::ofstream out(path(file));
    out << text;
  }
  // The first call asks for the length without the NUL. The second passes n + 1, so for n = 5 the
  // terminator lands on s[5], the string's own.
  static std::string config() {
    uint32_t n = zr_config_dump_text(nullptr, 0);
    std::string s(n, '\0');
    zr_config_dump_text(&s[0], n + 1);
    return s;
  }

  Entries e_;
  zr_module* module_ = nullptr;
  std::string dir_;
};

}  // namespace kscomtest
