// Parsing and checking of the runner's configuration file (see config.hpp), with toml++.
#include "config.hpp"
#include "drives.hpp"
#include <limits>
#include "toml.hpp"
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace zrsim {

namespace {

std::string where(const std::string& source, const toml::source_region& r) {
  std::ostringstream s;
  s << source << ":" << r.begin.line << ":" << r.begin.column;
  return s.str();
}

bool isModuleName(const std::string& s) {
  if (s.empty() || s[0] == '.' || s.size() > 31) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == '_' || c == '-' || c == '.'))
      return false;
  return true;
}

class Parser {
 public:
  Parser(const std::string& source, std::string& error) : source_(source), error_(error) {}

  bool fail(const toml::node& n, const std::string& what) { return fail(n.source(), what); }
  bool fail(const toml::source_region& r, const std::string& what) {
    error_ = where(source_, r) + ": " + what;
    return false;
  }

  bool checkKeys(const toml::table& t, const std::set<std::string>& allowed,
                 const std::string& table) {
    for (auto&& [key, value] : t)
      if (allowed.count(std::string(key.str())) == 0)
        return fail(key.source(), "unknown key \"" + std::string(key.str()) + "\"" +
                               (table.empty() ? "" : " in " + table));
    return true;
  }

  bool count(const toml::node& n, const char* key, uint64_t max, std::optional<uint64_t>& out) {
    auto v = n.value<int64_t>();
    if (!n.is_integer() || !v || *v < 0 || static_cast<uint64_t>(*v) > max)
      return fail(n, std::string("\"") + key + "\" must be a whole number of 0 to " + std::to_string(max));
    out = static_cast<uint64_t>(*v);
    return true;
  }

  bool text(const toml::node& n, const std::string& key, std::string& out) {
    if (!n.is_string()) return fail(n, "\"" + key + "\" must be a text");
    out = *n.value<std::string>();
    return true;
  }

  bool whole(const toml::node& n, const std::string& key, int64_t lo, int64_t hi, uint32_t& out) {
    auto v = n.value<int64_t>();
    if (!n.is_integer() || !v || *v < lo || *v > hi)
      return fail(n, "\"" + key + "\" must be a whole number of " + std::to_string(lo) + " to " + std::to_string(hi));
    out = static_cast<uint32_t>(*v);
    return true;
  }

  bool network(const toml::node& n, DriveNetworkSpec& out, const std::vector<DriveNetworkSpec>& before) {
    const std::string what = "[[drive_network]]";
    const toml::table* t = n.as_table();
    if (t == nullptr) return fail(n, what + " must be a table");
    if (!checkKeys(*t, {"name", "bus", "cycle_us", "nodes", "protocol_version", "mux_prescale"}, what)) return false;
    const toml::node* name = t->get("name");
    const toml::node* bus = t->get("bus");
    const toml::node* cycle = t->get("cycle_us");
    if (name == nullptr || bus == nullptr || cycle == nullptr) return fail(n, what + " needs name, bus and cycle_us");
    if (!text(*name, "name", out.name)) return false;
    if (out.name.empty() || out.name.size() > 31) return fail(*name, "interface name must be 1 to 31 characters");
    uint32_t b = 0;
    if (!whole(*bus, "bus", 1, 254, b) || !whole(*cycle, "cycle_us", 1, 1000000, out.cycle_us)) return false;
    out.bus = b;
    for (const DriveNetworkSpec& o : before)
      if (o.bus == out.bus || o.name == out.name) return fail(n, what + " \"" + out.name + "\": bus or name used twice");
    if (auto* p = t->get("protocol_version"); p && !whole(*p, "protocol_version", 1, 255, out.protocol_version))
      return false;
    if (auto* p = t->get("mux_prescale"); p && !whole(*p, "mux_prescale", 1, 255, out.mux_prescale)) return false;
    if (auto* p = t->get("nodes")) {
      const toml::array* a = p->as_array();
      if (a == nullptr) return fail(*p, "\"nodes\" must be a list of node numbers");
      for (const toml::node& e : *a) {
        uint32_t k = 0;
        if (!whole(e, "nodes", 1, 239, k)) return false;
        for (unsigned o : out.nodes)
          if (o == k) return fail(e, "node " + std::to_string(k) + " is given twice");
        out.nodes.push_back(k);
      }
    }
    return true;
  }

  // A name or password of the user store: 1 to 128 bytes.
  bool storeText(const toml::node& n, const std::string& key, std::string& out) {
    if (!text(n, key, out)) return false;
    if (out.empty() || out.size() > 128) return fail(n, "\"" + key + "\" must be 1 to 128 bytes");
    return true;
  }

  bool user(const toml::node& n, UserSpec& out, const std::vector<UserSpec>& before) {
    const std::string what = "[[user]]";
    const toml::table* t = n.as_table();
    if (t == nullptr) return fail(n, what + " must be a table");
    if (!checkKeys(*t, {"name", "password", "roles"}, what)) return false;
    const toml::node* name = t->get("name");
    const toml::node* password = t->get("password");
    if (name == nullptr || password == nullptr) return fail(n, what + " needs name and password");
    if (!storeText(*name, "name", out.name) || !storeText(*password, "password", out.password)) return false;
    for (const UserSpec& o : before)
      if (o.name == out.name) return fail(*name, "user \"" + out.name + "\" is given twice");
    if (auto* r = t->get("roles")) {
      const toml::array* a = r->as_array();
      if (a == nullptr) return fail(*r, "\"roles\" must be a list of role names");
      for (const toml::node& e : *a) {
        std::string role;
        if (!storeText(e, "roles", role)) return false;
        out.roles.push_back(role);
      }
    }
    return true;
  }

  bool module(const toml::node& n, const std::string& what, ModuleSpec& out) {
    const toml::table* t = n.as_table();
    if (t == nullptr) return fail(n, what + " must be a table with name and file");
    if (!checkKeys(*t, {"name", "file", "targets"}, what)) return false;
    if (auto* targets = t->get("targets")) {
      const toml::array* a = targets->as_array();
      if (a == nullptr) return fail(*targets, "\"targets\" must be a list of target names");
      for (const toml::node& e : *a) {
        std::string target;
        if (!text(e, "targets", target)) return false;
        if (target != "i386" && target != "arm") return fail(e, "target \"" + target + "\" must be i386 or arm");
        out.targets.push_back(target);
      }
    }
    const toml::node* name = t->get("name");
    const toml::node* file = t->get("file");
    if (name == nullptr || file == nullptr) return fail(n, what + " needs both name and file");
    if (!text(*name, "name", out.name) || !text(*file, "file", out.file)) return false;
    if (!isModuleName(out.name))
      return fail(*name, "module name \"" + out.name +
                             "\" must be 1 to 31 letters, digits, '_', '-' or '.'");
    if (out.file.empty()) return fail(*file, "\"file\" must not be empty");
    return true;
  }

  bool parse(const toml::table& root, Config& c) {
    if (!checkKeys(root, {"cycles", "time_ms", "data", "secret_file", "report", "devices", "tasks",
                          "library", "application", "variables", "drive_network", "data_modules", "configuration",
                          "user", "simulated_drive"},
                   ""))
      return false;
    if (auto* n = root.get("cycles"); n && !count(*n, "cycles", std::numeric_limits<int64_t>::max(), c.cycles))
      return false;
    if (auto* n = root.get("time_ms"); n && !count(*n, "time_ms", kMaxTimeMs, c.time_ms)) return false;
    if (auto* n = root.get("data"); n && !text(*n, "data", c.data)) return false;
    if (auto* n = root.get("secret_file")) {
      if (!text(*n, "secret_file", c.secret_file)) return false;
      if (c.secret_file.empty()) return fail(*n, "\"secret_file\" must not be empty");
    }
    if (auto* n = root.get("data_modules")) {
      const toml::array* a = n->as_array();
      if (a == nullptr) return fail(*n, "\"data_modules\" must be a list of description files");
      for (const toml::node& e : *a) {
        std::string f;
        if (!text(e, "data_modules", f)) return false;
        if (f.empty()) return fail(e, "a description file name must not be empty");
        c.data_modules.push_back(f);
      }
    }
    if (auto* n = root.get("report")) {
      const toml::array* a = n->as_array();
      if (a == nullptr) return fail(*n, "\"report\" must be a list of variable names");
      for (const toml::node& e : *a) {
        std::string name;
        if (!text(e, "report", name)) return false;
        c.report.push_back(name);
      }
    }
    if (auto* n = root.get("devices")) {
      const toml::table* t = n->as_table();
      if (t == nullptr) return fail(*n, "[devices] must be a table");
      for (auto&& [key, value] : *t) {
        std::string folder;
        if (!text(value, std::string(key.str()), folder)) return false;
        if (folder.empty() || folder[0] == '/' || folder.find("..") != std::string::npos)
          return fail(value, "device folder \"" + folder +
                                 "\" must be a relative folder inside the data directory");
        c.devices.emplace_back(std::string(key.str()), folder);
      }
    }
    if (auto* n = root.get("tasks")) {
      const toml::table* t = n->as_table();
      if (t == nullptr) return fail(*n, "[tasks] must be a table");
      for (auto&& [key, value] : *t) {
        std::string k(key.str());
        if (k.size() != 1 || k[0] < '1' || k[0] > '8')
          return fail(value, "task class \"" + k + "\" must be 1 to 8");
        const unsigned cls = static_cast<unsigned>(k[0] - '0');
        const toml::node* cycle = &value;
        if (const toml::table* ct = value.as_table()) {  // {cycle_ms = 10, tolerance_us = 0}
          for (auto&& [ck, cv] : *ct)
            if (ck.str() != "cycle_ms" && ck.str() != "tolerance_us")
              return fail(cv, "unknown key \"" + std::string(ck.str()) + "\" of task class " + k);
          cycle = ct->get("cycle_ms");
          if (cycle == nullptr) return fail(value, "task class " + k + " needs cycle_ms");
          if (const toml::node* tol = ct->get("tolerance_us")) {
            auto us = tol->value<int64_t>();
            if (!tol->is_integer() || !us || *us < 0 || *us > 60000000)
              return fail(*tol, "tolerance of task class " + k + " must be 0 to 60000000 us");
            c.tolerances.emplace_back(cls, static_cast<uint32_t>(*us));
          }
        }
        auto ms = cycle->value<int64_t>();
        if (!cycle->is_integer() || !ms || *ms < 1 || *ms > 60000)
          return fail(*cycle, "cycle time of task class " + k + " must be 1 to 60000 ms");
        c.tasks.emplace_back(cls, static_cast<uint32_t>(*ms));
      }
    }
    if (auto* n = root.get("library")) {
      const toml::array* a = n->as_array();
      if (a == nullptr) return fail(*n, "libraries are given as [[library]] tables");
      for (const toml::node& e : *a) {
        ModuleSpec m;
        if (!module(e, "[[library]]", m)) return false;
        c.libraries.push_back(m);
      }
    }
    if (auto* n = root.get("drive_network")) {
      const toml::array* a = n->as_array();
      if (a == nullptr) return fail(*n, "drive networks are given as [[drive_network]] tables");
      for (const toml::node& e : *a) {
        DriveNetworkSpec d;
        if (!network(e, d, c.drive_networks)) return false;
        c.drive_networks.push_back(d);
      }
    }
    if (auto* n = root.get("simulated_drive"); n && !parseSimulatedDrives(*n, source_, c.drive_networks,
                                                                         c.simulated_drives, error_))
      return false;
    if (auto* n = root.get("configuration")) {
      const toml::array* a = n->as_array();
      if (a == nullptr) return fail(*n, "\"configuration\" must be a list of file names");
      for (const toml::node& e : *a) {
        std::string file;
        if (!text(e, "configuration", file)) return false;
        if (file.empty()) return fail(e, "a configuration file name must not be empty");
        if (file[0] != '/') {
          const size_t slash = source_.rfind('/');
          if (slash != std::string::npos) file = source_.substr(0, slash + 1) + file;
        }
        c.configuration.push_back(file);
      }
    }
    if (auto* n = root.get("user")) {
      const toml::array* a = n->as_array();
      if (a == nullptr) return fail(*n, "users are given as [[user]] tables");
      for (const toml::node& e : *a) {
        UserSpec u;
        if (!user(e, u, c.users)) return false;
        c.users.push_back(u);
      }
    }
    if (auto* n = root.get("variables")) {
      const toml::table* t = n->as_table();
      if (t == nullptr) return fail(*n, "[variables] must be a table");
      for (auto&& [key, value] : *t) {
        Value v;
        if (auto i = value.as_integer()) v = i->get();
        else if (auto d = value.as_floating_point()) v = d->get();
        else if (auto b = value.as_boolean()) v = b->get();
        else if (auto s = value.as_string()) v = s->get();
        else
          return fail(value, "start value of \"" + std::string(key.str()) +
                                 "\" must be a number, true/false or a text");
        c.variables.emplace_back(std::string(key.str()), v);
      }
    }
    const toml::node* app = root.get("application");
    if (app == nullptr) {
      error_ = source_ + ": no [application] (name and file of the application module)";
      return false;
    }
    if (!module(*app, "[application]", c.application)) return false;
    std::set<std::string> names;
    std::vector<const ModuleSpec*> modules;
    for (const ModuleSpec& m : c.libraries) modules.push_back(&m);
    modules.push_back(&c.application);
    for (const ModuleSpec* m : modules)
      if (!names.insert(m->name).second) {
        error_ = source_ + ": module name \"" + m->name + "\" is used twice";
        return false;
      }
    return true;
  }

 private:
  const std::string& source_;
  std::string& error_;
};

}  // namespace

bool parseConfig(const std::string& text, const std::string& source, Config& out,
                 std::string& error) {
  out = Config{};
  out.source = source;
  toml::parse_result r = toml::parse(text, source);
  if (!r) {
    error = where(source, r.error().source()) + ": " + std::string(r.error().description());
    return false;
  }
  Parser p(source, error);
  return p.parse(r.table(), out);
}

bool loadConfig(const std::string& path, Config& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the configuration file";
    return false;
  }
  std::stringstream s;
  s << in.rdbuf();
  return parseConfig(s.str(), path, out, error);
}

}  // namespace zrsim
