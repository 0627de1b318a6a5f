// Fuzzes the user database import: the first input byte chooses the user and role
// modes (0 to 5 each) and whether check values are verified, the rest is the document
// text, written to a file, loaded by the check pass and handed to the import, which
// writes into the simulated store and configuration and reloads the user manager. No
// input may crash, hang or leak.
//
// The platform, the user manager and its factory live from one input to the next (see
// fuzz_fixture.hpp). After each input the store and the configuration are put back as
// booted (every user and role deleted and the boot ones seeded again, the configuration
// loaded anew) and the manager reloads them with its account file started anew, so the
// next input meets the state of a fresh boot. When the state after that differs from
// the booted one, the next input boots the platform again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "com_access.hpp"
#include "fuzz_fixture.hpp"
#include "kest/platform/IConfigService.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/user/Manager.hpp"
#include "kest/user/RemData.hpp"
#include "kest/user/URS/UrsImport.hpp"
#include "kest/user/UrsStore.hpp"
#include "kest/user/UserConfig.hpp"
#include "kest/ComLookup.hpp"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/user.h"

namespace {

using kest::User::UrsIterator;
using kest::User::UrsUserFactory;

constexpr const char* kConfig =
    "[WardenMgmt/Mgr]\n[WardenMgmt/Users]\nUser#1/id : STRING = op\nUser#1/name : STRING = Op\n"
    "[WardenMgmt/Groups]\nGroup#1/id : STRING = Operators\nGroup#1/level : DINT = 10\n";

std::string g_dir;
uint32_t g_saves = 0;  // the configuration's saves before the input

// What every input shares: made after each boot, ended before the next.
struct Shared {
  UrsUserFactory factory;
  kest::User::Manager* manager = nullptr;
  Tavik::Pointer<kest::IDataService> xml;
};
Shared* g_shared = nullptr;

// The store as booted: its own listener, the operator and the operators' role.
void seedStore() {
  zr_user_seed_role("Operators");
  zr_user_seed_user("op", "abc12");
  zr_user_seed_assign("op", "Operators");
}

void boot() {
  if (g_dir.empty()) g_dir = zrfuzz::scratchFolder("fuzz_warden_import");
  zr_file_device_set("HD", g_dir.c_str());
  zr_file_device_set("KsUserRemData", g_dir.c_str());
  std::remove((g_dir + "/UsrMgmt.bin").c_str());
  zr_config_load_text(kConfig);
  seedStore();
  g_saves = zr_config_save_count("WardenMgmt");
  g_shared = new Shared;
  g_shared->manager = new kest::User::Manager(g_shared->factory, "WardenMgmt", "UsrMgmt.bin");
  g_shared->manager->acquire();
  g_shared->xml =
      kest::Internal::findComService<kest::IDataService>(kest::kestCom::tryGetSafe(), "kest.Com.XML");
}

void shutdown() {
  g_shared->xml.reset();
  zr_com_pump_all(50);
  g_shared->manager->release();
  delete g_shared->manager;  // its users hold counts of it, as in the library's exit
  delete g_shared;
  g_shared = nullptr;
  kest::User::UserConfigBase::shutdown();
  zr_com_pump_all(50);
}

zrfuzz::Fixture g_fixture(boot, shutdown);

std::vector<std::string> names(UrsIterator::Type type) {
  std::vector<std::string> out;
  for (UrsIterator it(type, nullptr); it.valid; it.next_()) out.push_back(it.name.str().str());
  return out;
}

// Puts the store and the configuration back as booted and reloads the manager from
// them; false when the state is not the booted one after that.
bool restore() {
  for (const std::string& user : names(UrsIterator::USERS)) UrsUserFactory::deleteUrsUser(user);
  for (const std::string& role : names(UrsIterator::ROLES)) UrsUserFactory::deleteUrsRole(role);
  zr_user_seed_user("__AUDITLISTENER__", nullptr);
  seedStore();
  Tavik::Pointer<kest::IConfigService> config = zrtest::findAs<kest::IConfigService>("kest.Com.Config");
  if (!config || config->deleteConfiguration("WardenMgmt") < 0 || zr_config_load_text(kConfig) != 0) return false;
  g_shared->manager->initUserRoles(true);
  zr_com_pump_all(50);
  return zr_user_count() == 2 && zr_user_role_count() == 1 && zr_user_exists("__AUDITLISTENER__") &&
         zr_user_has_role("op", "Operators") && zr_user_password_is("op", "abc12") &&
         g_shared->manager->getUser("op") && g_shared->manager->getRole("Operators");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  g_fixture.begin();
  zrfuzz::writeFile(g_dir + "/in.usr", data + 1, size - 1);
  kest::User::Manager& manager = *g_shared->manager;
  {
    llvm::SmallVector<llvm::StringRef, 10> users, roles;
    kest::User::CheckImport check(manager, g_shared->xml);
    check.setFile("HD", "in.usr");
    check.init(&users, &roles, (data[0] & 0x40) != 0);
    check.execute();
    kest::User::UrsImport import(manager, g_shared->xml);
    import.setFile("HD", "in.usr");
    import.setModes(data[0] % 6, (data[0] / 6) % 6);
    import.setUnchecked((data[0] & 0x80) != 0);
    llvm::StringRef skip[] = {"op"};
    if (data[0] & 0x20) import.setSkipLists(skip, skip);
    import.setDocument(check.takeDocument());
    import.execute();
  }
  zr_com_pump_all(50);
  // An import that got past the header saves the configuration (and may have changed
  // the store and the accounts before); one that did not has changed nothing.
  if (zr_config_save_count("WardenMgmt") != g_saves && !restore()) g_fixture.rebootNext();
  g_saves = zr_config_save_count("WardenMgmt");
  g_fixture.end(nullptr);
  return 0;
}
