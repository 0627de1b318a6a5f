// Fuzzes the user database import: the first input byte chooses the user and role
// modes (0 to 5 each) and whether check values are verified, the rest is the document
// text, written to a file, loaded by the check pass and handed to the import, which
// writes into the simulated store and configuration and reloads the user manager. No
// input may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "kest/platform/Pointer.hpp"
#include "kest/user/Manager.hpp"
#include "kest/user/RemData.hpp"
#include "kest/user/URS/UrsImport.hpp"
#include "kest/user/UrsStore.hpp"
#include "kest/user/UserConfig.hpp"
#include "kest/ComLookup.hpp"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/sim/user.h"

namespace {
std::string g_dir;

void boot() {
  zr_platform_reset();
  if (g_dir.empty()) {
    char templ[] = "/tmp/fuzz_warden_import_XXXXXX";
    if (mkdtemp(templ) == nullptr) std::abort();
    g_dir = templ;
  }
  zr_file_device_set("HD", g_dir.c_str());
  zr_file_device_set("KsUserRemData", g_dir.c_str());
  zr_config_load_text(
      "[WardenMgmt/Mgr]\n[WardenMgmt/Users]\nUser#1/id : STRING = op\nUser#1/name : STRING = Op\n"
      "[WardenMgmt/Groups]\nGroup#1/id : STRING = Operators\nGroup#1/level : DINT = 10\n");
  zr_user_seed_role("Operators");
  zr_user_seed_user("op", "abc12");
  zr_user_seed_assign("op", "Operators");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  boot();
  std::string path = g_dir + "/in.usr";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  {
    kest::User::UrsUserFactory factory;
    auto* manager = new kest::User::Manager(factory, "WardenMgmt", "UsrMgmt.bin");
    manager->acquire();
    auto xml = kest::Internal::findComService<kest::IDataService>(kest::kestCom::tryGetSafe(), "kest.Com.XML");
    {
      llvm::SmallVector<llvm::StringRef, 10> users, roles;
      kest::User::CheckImport check(*manager, xml);
      check.setFile("HD", "in.usr");
      check.init(&users, &roles, (data[0] & 0x40) != 0);
      check.execute();
      kest::User::UrsImport import(*manager, xml);
      import.setFile("HD", "in.usr");
      import.setModes(data[0] % 6, (data[0] / 6) % 6);
      import.setUnchecked((data[0] & 0x80) != 0);
      llvm::StringRef skip[] = {"op"};
      if (data[0] & 0x20) import.setSkipLists(skip, skip);
      import.setDocument(check.takeDocument());
      import.execute();
    }
    xml.reset();
    zr_com_pump_all(50);
    manager->release();
    delete manager;  // its users hold counts of it, as in the library's exit
  }
  kest::User::UserConfigBase::shutdown();
  zr_com_pump_all(50);
  return 0;
}
