// Export and import of the user database: 1,000, 3,000 and 10,000 users and 50 roles,
// each user with a role and a configuration entry, each role with its entry. ExportDatabase: the export
// job (store walk, configuration entries, check values, save); ImportDatabase: the
// import job of that file (load, check values, store and configuration writes, the
// manager's reload). Each reports "us_per_user" and, as "x_floor", its time against the
// XML service's save (export) or load (import) of the same document alone, measured in
// the same run. The time per user stays flat across the three sizes when both jobs grow
// linearly with the users.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include "floor_ratio.hpp"
#include "plain_database.hpp"
#include "kest/ComLookup.hpp"
#include "kest/user/Manager.hpp"
#include "kest/user/RemData.hpp"
#include "kest/user/URS/UrsExport.hpp"
#include "kest/user/URS/UrsImport.hpp"
#include "kest/user/UrsStore.hpp"
#include "kest/user/UserConfig.hpp"
#include "zr/sim/com.h"
#include "zr/sim/file.h"
#include "zr/sim/reset.h"
#include "zr/sim/user.h"

namespace {

constexpr int kRoles = 50;

// The store and configuration of the benchmark, the manager over them and the data
// service; the export file "users.usr" on the device "HD".
class Database {
 public:
  explicit Database(int users) : users_(users) {
    zr_platform_reset();
    char templ[] = "/tmp/bench_export_XXXXXX";
    if (mkdtemp(templ) == nullptr) return;
    dir_ = templ;
    zr_file_device_set("HD", templ);
    zr_file_device_set("KsUserRemData", templ);
    std::string config = "[WardenMgmt/Mgr]\n[WardenMgmt/Groups]\n";
    char line[256];
    for (int r = 0; r < kRoles; ++r) {
      std::snprintf(line, sizeof line, "R%02d", r);
      zr_user_seed_role(line);
      std::snprintf(line, sizeof line,
                    "Group#%d/id : STRING = R%02d\nGroup#%d/level : DINT = %d\nGroup#%d/rights/[0] : STRING = ViewOnly\n",
                    r + 1, r, r + 1, 10 + r, r + 1);
      config += line;
    }
    config += "[WardenMgmt/Users]\n";
    for (int u = 0; u < users_; ++u) {
      char name[16], role[8];
      std::snprintf(name, sizeof name, "u%04d", u);
      std::snprintf(role, sizeof role, "R%02d", u % kRoles);
      zr_user_seed_user(name, "pw123");
      zr_user_seed_assign(name, role);
      std::snprintf(line, sizeof line,
                    "User#%d/id : STRING = %s\nUser#%d/name : STRING = User %d\n"
                    "User#%d/addData/[1]/key : STRING = Badge\nUser#%d/addData/[1]/value : STRING = %d\n",
                    u + 1, name, u + 1, u, u + 1, u + 1, u);
      config += line;
    }
    zr_config_load_text(config.c_str());
    kest::User::UserConfigBase::initialize("WardenMgmt");
    factory_ = new kest::User::UrsUserFactory();
    manager_ = new kest::User::Manager(*factory_, "WardenMgmt", "UsrMgmt.bin");
    manager_->acquire();
    xml_ = kest::Internal::findComService<kest::IDataService>(kest::kestCom::tryGetSafe(), "kest.Com.XML");
  }
  ~Database() {
    xml_.reset();
    zr_com_pump_all(50);
    manager_->release();
    delete manager_;
    delete factory_;
    kest::User::UserConfigBase::shutdown();
    zr_platform_reset();
    if (!dir_.empty()) {
      std::string cmd = "rm -rf '" + dir_ + "'";
      if (std::system(cmd.c_str()) != 0) std::fputs("temporary folder not removed\n", stderr);
    }
  }
  bool ok() const { return !dir_.empty() && xml_; }

  int users_;
  std::string dir_;
  kest::User::UrsUserFactory* factory_ = nullptr;
  kest::User::Manager* manager_ = nullptr;
  Tavik::Pointer<kest::IDataService> xml_;
};

// Runs `job` in the benchmark's loop, reports its time per user ("us_per_user") and its
// ratio to `floor` ("x_floor").
template <class Floor>
void measure(benchmark::State& state, int users, kest::IFunction& job, Floor floor) {
  bool failed = false;
  auto run = [&] { failed = failed || job.execute() != 0; };
  double seconds = 0;
  for (auto _ : state) seconds += zrbench::timeCalls(run, 1);
  state.counters["us_per_user"] =
      benchmark::Counter(seconds * 1e6 / (static_cast<double>(state.iterations()) * users));
  if (failed) {
    state.SkipWithError("the job failed");
    return;
  }
  zrbench::reportFloor(state, run, floor, 0.2, 5);
}

// The export written plainly: the two configuration sections read once into maps, the
// store's roles and users walked with their properties (and a user's roles), each group
// written through the XML service's writer with its check value fed alongside, the
// document saved to `file`.
int32_t plainExport(kest::IDataService& xml, const char* file) {
  using wardenbench::Check;
  Tavik::Pointer<kest::IData> doc;
  if (xml.create(doc, nullptr) < 0 || !doc || doc->init() < 0) return -1;
  wardenbench::Section roles, users;
  roles.read("WardenMgmt", "Groups");
  users.read("WardenMgmt", "Users");
  kest::IDataNodeWriter& w = doc->writer();
  auto attr = [&](Check& c, const char* name, const char* value) {
    w.addAttribute(name, value);
    c.feed(name, value);
  };
  auto open = [&](Check& c, const char* name) {
    w.beginElement(name);
    c.feed(name);
  };
  auto close = [&](Check& c) {
    w.addAttributeUint("Check", c.hash.result());
    w.endElement();
  };
  char value[ZR_USER_PROPERTY_MAX];
  auto storeProperties = [&](Check& c, USINT list, USINT kind, const char* name) {
    open(c, "URS");
    wardenbench::forEachInStore(list, name, [&](const char* property) {
      if (!rbacGetProperty(kind, name, property, value, sizeof value)) value[0] = '\0';
      open(c, "Property");
      attr(c, "ID", property);
      attr(c, "Value", value);
      w.endElement();
    });
    w.endElement();
  };
  {
    Check c;
    w.beginElement("Format");
    attr(c, "Type", "KsWarden");
    attr(c, "Version", "1.00");
    close(c);
  }
  w.beginElement("Roles");
  wardenbench::forEachInStore(ZR_USER_LIST_ROLES, nullptr, [&](const char* role) {
    Check c;
    w.beginElement("Role");
    attr(c, "ID", role);
    storeProperties(c, ZR_USER_LIST_ROLE_PROPERTIES, ZR_USER_PROPERTY_ROLE, role);
    auto e = roles.entries.find(role);
    if (e != roles.entries.end()) {
      open(c, "kest");
      const std::string* level = e->second.find("level");
      const std::string* admin = e->second.find("admin");
      char text[16];
      std::snprintf(text, sizeof text, "%d", level != nullptr ? std::atoi(level->c_str()) : -1);
      w.addAttributeInt("Level", level != nullptr ? std::atoi(level->c_str()) : -1);
      c.feed("Level", text);
      const bool isAdmin = admin != nullptr && (*admin == "1" || *admin == "true" || *admin == "TRUE");
      w.addAttributeBool("Admin", isAdmin);
      c.feed("Admin", isAdmin ? "true" : "false");
      for (const auto& p : e->second.properties) {
        if (p.first.compare(0, 7, "rights/") != 0 || p.first.find('/', 7) != std::string::npos) continue;
        open(c, "Right");
        attr(c, "ID", p.first.c_str() + 7);
        attr(c, "Value", p.second.c_str());
        w.endElement();
      }
      w.endElement();
    }
    close(c);
  });
  w.endElement();
  w.beginElement("Users");
  wardenbench::forEachInStore(ZR_USER_LIST_USERS, nullptr, [&](const char* user) {
    Check c;
    w.beginElement("User");
    attr(c, "ID", user);
    storeProperties(c, ZR_USER_LIST_USER_PROPERTIES, ZR_USER_PROPERTY_USER, user);
    open(c, "Roles");
    wardenbench::forEachInStore(ZR_USER_LIST_USER_ROLES, user, [&](const char* role) {
      open(c, "Role");
      attr(c, "ID", role);
      w.endElement();
    });
    w.endElement();
    auto e = users.entries.find(user);
    if (e != users.entries.end()) {
      auto text = [&](const char* path) {
        const std::string* v = e->second.find(path);
        return v != nullptr ? v->c_str() : "";
      };
      open(c, "kest");
      attr(c, "Name", text("name"));
      attr(c, "Unit", text("unit"));
      attr(c, "Language", text("lang"));
      for (int i = 1; i <= 10; ++i) {
        char key[32], val[32];
        std::snprintf(key, sizeof key, "addData/[%d]/key", i);
        std::snprintf(val, sizeof val, "addData/[%d]/value", i);
        if (*text(key) == '\0') break;
        open(c, "AdditionalData");
        attr(c, "Key", text(key));
        attr(c, "Value", text(val));
        w.endElement();
      }
      w.endElement();
    }
    close(c);
  });
  w.endElement();
  return doc->save(file, "HD");
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ExportDatabase(benchmark::State& state) {
  Database db(static_cast<int>(state.range(0)));
  if (!db.ok()) {
    state.SkipWithError("no database");
    return;
  }
  kest::User::UrsExport job(db.xml_);
  job.setFile("HD", "users.usr");
  if (job.execute() != 0) {
    state.SkipWithError("export failed");
    return;
  }
  if (plainExport(*db.xml_, "floor.usr") < 0 || fileText(db.dir_ + "/floor.usr") != fileText(db.dir_ + "/users.usr")) {
    state.SkipWithError("the floor writes another document");
    return;
  }
  measure(state, db.users_, job, [&] { benchmark::DoNotOptimize(plainExport(*db.xml_, "floor.usr")); });
}
BENCHMARK(ExportDatabase)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

void ImportDatabase(benchmark::State& state) {
  Database db(static_cast<int>(state.range(0)));
  if (!db.ok()) {
    state.SkipWithError("no database");
    return;
  }
  kest::User::UrsExport exporter(db.xml_);
  exporter.setFile("HD", "users.usr");
  Tavik::Pointer<kest::IData> doc;  // the same document, loaded alone
  db.xml_->create(doc, nullptr);
  if (exporter.execute() != 0 || !doc) {
    state.SkipWithError("export failed");
    return;
  }
  kest::User::UrsImport job(*db.manager_, db.xml_);
  job.setFile("HD", "users.usr");
  measure(state, db.users_, job, [&] { benchmark::DoNotOptimize(doc->load("users.usr", "HD")); });
}
BENCHMARK(ImportDatabase)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
