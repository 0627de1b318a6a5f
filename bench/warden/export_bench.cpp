// Export and import of the user database: 1,000, 3,000 and 10,000 users and 50 roles,
// each user with a role and a configuration entry, each role with its entry. ExportDatabase: the export
// job (store walk, configuration entries, check values, save); ImportDatabase: the
// import job of that file (load, check values, store and configuration writes, the
// manager's reload). Each reports "us_per_user" and, as "x_floor", its time against the
// same job written plainly, measured in the same run. The export's floor (plainExport)
// reads the two configuration sections once into hash maps, walks the store's roles and
// users with the platform's list calls, writes each group through the XML service's
// writer while feeding its check value with the same hash, and saves; before measuring,
// its file must equal the export's byte for byte. The import's floor (plainImport)
// loads the document through the XML service, computes every check value in one walk
// of it, compares them, writes the store (made when missing, properties through the raw
// setter, role assignments as the document names them) and each configuration entry
// through one accessor per section, and saves the configuration; closing the users'
// section makes the manager reload the users and roles through its configuration
// callback, which is the import's reload. The time per user stays flat across the
// three sizes when both jobs grow linearly with the users.
#include <benchmark/benchmark.h>
#include <algorithm>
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
#include "zr/symbols.h"
#include "zr/user.h"
#include "zr/xml.h"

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

// The check values of a loaded document, from one walk of it: the group "Format" and
// every child of "Roles" and of "Users", each over its properties and nested groups.
class DocumentChecks final : public kest::IDataVisitor {
 public:
  bool enterNode(const char* name) override {
    path_.push_back(name);
    if (path_.size() == 1) {
      top_ = path_[0];
      if (top_ == "Format") current_ = wardenbench::Check{};
    } else if (path_.size() == 2 && (top_ == "Roles" || top_ == "Users")) {
      current_ = wardenbench::Check{};
    } else if (inside()) {
      current_.feed(name);
    }
    return true;
  }
  bool leaveNode() override {
    if (path_.size() == 1 && top_ == "Format") format = current_.hash.result();
    if (path_.size() == 2 && top_ == "Roles") roles.push_back(current_.hash.result());
    if (path_.size() == 2 && top_ == "Users") users.push_back(current_.hash.result());
    path_.pop_back();
    return true;
  }
  bool value(const char* name, const kest::IDataValue& v) override {
    if (inside() && std::strcmp(name, "Check") != 0) current_.feed(name, v.asText(""));
    return true;
  }
  uint32_t format = 0;
  std::vector<uint32_t> roles, users;

 private:
  bool inside() const { return top_ == "Format" || ((top_ == "Roles" || top_ == "Users") && path_.size() >= 2); }
  std::vector<std::string> path_;
  std::string top_;
  wardenbench::Check current_;
};

// One section of the configuration open for writing, its entries' groups by their id.
class WritableSection final : public kest::IConfigVisitor {
 public:
  WritableSection(kest::IConfigService& config, const char* section, const char* prefix)
      : config_(config), prefix_(prefix) {
    a = config.openForWriting("WardenMgmt", section, 0);
    if (a != nullptr) a->visit(*this);
  }
  ~WritableSection() {
    if (a != nullptr) config_.closeSection(a);
  }
  // Enters the entry of `id`, made when there is none.
  int32_t enter(const char* id) {
    auto it = groups_.find(id);
    if (it != groups_.end()) return a->enterGroup(it->second.c_str());
    const std::string name = prefix_ + std::to_string(++highest_);
    groups_[id] = name;
    return a->createGroup(name.c_str());
  }
  bool enterGroup(const char* name) override {
    if (depth_++ == 0) {
      current_ = name;
      const char* hash = std::strchr(name, '#');
      if (hash != nullptr) highest_ = std::max<uint32_t>(highest_, static_cast<uint32_t>(std::atoi(hash + 1)));
    }
    return depth_ == 1;
  }
  bool leaveGroup() override {
    --depth_;
    return true;
  }
  bool property(kest::IConfigProperty& p) override {
    if (depth_ == 1 && std::strcmp(p.name(), "id") == 0) groups_[p.getText("")] = current_;
    return true;
  }
  kest::IConfigAccessor* a = nullptr;

 private:
  kest::IConfigService& config_;
  std::string prefix_;
  std::unordered_map<std::string, std::string> groups_;
  std::string current_;
  uint32_t highest_ = 0;
  uint32_t depth_ = 0;
};

// The import written plainly: the document loaded by the XML service, its check values
// from one walk, then per role and per user the check value compared, the store written
// (made when missing, properties, a user's role assignments as the document names
// them) and the configuration entry written, both sections open once; the
// configuration saved. Closing the written section of the users tells the manager
// (its configuration callback), which reloads the users and roles from the store and
// the configuration, as the import's own reload does.
int32_t plainImport(kest::IDataService& xml, rbacSetPropertyRaw_fn raw) {
  using kest::IConfigReader;
  Tavik::Pointer<kest::IData> doc;
  if (xml.create(doc, nullptr) < 0 || !doc || doc->load("users.usr", "HD") < 0) return -1;
  DocumentChecks checks;
  doc->visit(checks);
  kest::IDataNodeReader& r = doc->cursor(nullptr);
  if (!r.toChild("Format") || std::strcmp(r.attribute("Type", ""), "KsWarden") != 0 ||
      std::strncmp(r.attribute("Version", ""), "1.", 2) != 0 || r.attributeUint32("Check", 0) != checks.format)
    return -1;
  kest::IConfigService* config =
      kest::Internal::findComService<kest::IConfigService>(kest::kestCom::tryGetSafe(), "kest.Com.Config").get();
  if (config == nullptr) return -1;
  bool ok = true;
  auto store = [&](auto fn, auto& block) {
    block.enable = TRUE;
    fn(&block);
    if (block.status != 0 && block.status != ZR_USER_ERR_EXISTS) ok = false;
  };
  auto fill = [](ZrUserText& field, const char* text) {
    const size_t n = std::strlen(text);
    if (n < sizeof field) std::memcpy(field, text, n + 1);
    return n < sizeof field;
  };
  auto properties = [&](auto set) {
    if (!r.toChild("URS")) return;
    if (r.toFirstChild()) {
      do
        if (std::strcmp(r.nodeName(), "Property") == 0) ok = set(r.attribute("ID", ""), r.attribute("Value", "")) && ok;
      while (r.toNextSibling());
      r.toParent();
    }
    r.toParent();
  };
  kest::User::UrsUserFactory::externalCallbackLock.fetch_add(1);
  {
    WritableSection groups(*config, "Groups", "Group#");
    WritableSection entries(*config, "Users", "User#");
    if (groups.a == nullptr || entries.a == nullptr) ok = false;
    r.toRoot();
    if (ok && r.toChild("Roles") && r.toFirstChild()) {
      size_t index = 0;
      do {
        const size_t i = index++;
        if (std::strcmp(r.nodeName(), "Role") != 0) continue;
        std::string role = r.attribute("ID", "");
        if (i >= checks.roles.size() || checks.roles[i] != r.attributeUint32("Check", 0)) {
          ok = false;
          continue;
        }
        ZrUserCreateRole_typ create{};
        if (fill(create.roleName, role.c_str())) store(&ZrUserCreateRole, create);
        properties([&](const char* id, const char* value) {
          return rbacSetProperty(ZR_USER_PROPERTY_ROLE, role.c_str(), id, value) != FALSE;
        });
        kest::IConfigAccessor& a = *groups.a;
        ok = groups.enter(role.c_str()) >= 0 && ok;
        a.setProperty("id", role.c_str(), IConfigReader::STRING);
        if (r.toChild("kest")) {
          a.setProperty("level", std::to_string(r.attributeInt32("Level", 0)).c_str(), IConfigReader::DINT);
          a.setProperty("admin", r.attributeBool("Admin", false) ? "TRUE" : "FALSE", IConfigReader::BOOL);
          a.createGroup("rights");
          if (r.toFirstChild()) {
            do
              if (std::strcmp(r.nodeName(), "Right") == 0)
                a.setProperty(r.attribute("ID", ""), r.attribute("Value", ""), IConfigReader::STRING);
            while (r.toNextSibling());
            r.toParent();
          }
          a.leaveGroup();
          r.toParent();
        }
        a.leaveGroup();
      } while (r.toNextSibling());
    }
    r.toRoot();
    if (ok && r.toChild("Users") && r.toFirstChild()) {
      size_t index = 0;
      do {
        const size_t i = index++;
        if (std::strcmp(r.nodeName(), "User") != 0) continue;
        std::string user = r.attribute("ID", "");
        if (user.empty() || i >= checks.users.size() || checks.users[i] != r.attributeUint32("Check", 0)) {
          ok = false;
          continue;
        }
        ZrUserCreate_typ create{};
        if (fill(create.userName, user.c_str())) store(&ZrUserCreate, create);
        properties([&](const char* id, const char* value) {
          return raw(ZR_USER_PROPERTY_USER, user.c_str(), id, value) != FALSE;
        });
        std::vector<std::string> held, wanted;
        wardenbench::forEachInStore(ZR_USER_LIST_USER_ROLES, user.c_str(), [&](const char* n) { held.push_back(n); });
        if (r.toChild("Roles")) {
          if (r.toFirstChild()) {
            do
              if (std::strcmp(r.nodeName(), "Role") == 0) wanted.push_back(r.attribute("ID", ""));
            while (r.toNextSibling());
            r.toParent();
          }
          r.toParent();
        }
        for (const std::string& w : wanted) {
          if (std::find(held.begin(), held.end(), w) != held.end()) continue;
          ZrUserAssignRole_typ b{};
          if (fill(b.userName, user.c_str()) && fill(b.roleName, w.c_str())) store(&ZrUserAssignRole, b);
        }
        for (const std::string& h : held) {
          if (std::find(wanted.begin(), wanted.end(), h) != wanted.end()) continue;
          ZrUserReleaseRole_typ b{};
          if (fill(b.userName, user.c_str()) && fill(b.roleName, h.c_str())) store(&ZrUserReleaseRole, b);
        }
        if (r.toChild("kest")) {
          kest::IConfigAccessor& a = *entries.a;
          ok = entries.enter(user.c_str()) >= 0 && ok;
          a.setProperty("id", user.c_str(), IConfigReader::STRING);
          a.setProperty("lang", r.attribute("Language", ""), IConfigReader::STRING);
          a.setProperty("name", r.attribute("Name", ""), IConfigReader::STRING);
          a.setProperty("unit", r.attribute("Unit", ""), IConfigReader::STRING);
          std::string keys[10], values[10];
          size_t pairs = 0;
          if (r.toFirstChild()) {
            do
              if (std::strcmp(r.nodeName(), "AdditionalData") == 0 && pairs < 10) {
                keys[pairs] = r.attribute("Key", "");
                values[pairs++] = r.attribute("Value", "");
              }
            while (r.toNextSibling());
            r.toParent();
          }
          a.createGroup("addData");
          for (size_t k = 0; k < 10; ++k) {
            a.createGroup(("[" + std::to_string(k + 1) + "]").c_str());
            a.setProperty("key", keys[k].c_str(), IConfigReader::STRING);
            a.setProperty("value", values[k].c_str(), IConfigReader::STRING);
            a.leaveGroup();
          }
          a.leaveGroup();
          a.leaveGroup();
          r.toParent();
        }
      } while (r.toNextSibling());
    }
  }
  kest::User::UrsUserFactory::externalCallbackLock.fetch_sub(1);
  if (config->saveConfiguration("WardenMgmt") < 0) ok = false;
  return ok ? 0 : -1;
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
  if (exporter.execute() != 0) {
    state.SkipWithError("export failed");
    return;
  }
  UDINT address = 0, info = 0;
  if (SystemGotSearch("rbacSetPropertyRaw", &address, &info, 0) != 0 || address == 0) {
    state.SkipWithError("no raw property setter");
    return;
  }
  const auto raw = reinterpret_cast<rbacSetPropertyRaw_fn>(static_cast<uintptr_t>(address));
  if (plainImport(*db.xml_, raw) < 0) {
    state.SkipWithError("the floor's import failed");
    return;
  }
  kest::User::UrsImport job(*db.manager_, db.xml_);
  job.setFile("HD", "users.usr");
  measure(state, db.users_, job, [&] { benchmark::DoNotOptimize(plainImport(*db.xml_, raw)); });
}
BENCHMARK(ImportDatabase)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
