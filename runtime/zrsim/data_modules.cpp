// Building and installing the data modules named in the runner's configuration (see
// data_modules.hpp).
#include "data_modules.hpp"
#include <fstream>
#include <sstream>
#include "modbuild/modbuild.hpp"

namespace zrsim {
// Reads each description file whole, parses it into modules and installs these in list order,
// stopping at the first failure. Modules installed before that point are not taken out again, so a
// false result can leave some of them in place.
bool installDataModules(const std::vector<std::string>& files, const std::string& base_dir, std::string& error) {
  for (const std::string& f : files) {
    // With base_dir "/etc/zr", "nc.desc" is read from "/etc/zr/nc.desc", while "/opt/nc.desc"
    // stays as given.
    const std::string path = !f.empty() && f[0] == '/' ? f : base_dir + "/" + f;
    std::ifstream in(path);
    if (!in) {
      error = path + ": cannot be read";
      return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<zr::modbuild::Module> modules;
    std::string why;
    if (!zr::modbuild::parse_description(text.str(), modules, why)) {
      error = path + ": " + why;
      return false;
    }
    for (const auto& m : modules)
      if (const unsigned s = m.install(); s != 0) {
        error = path + ": module " + m.name + " cannot be installed (status " + std::to_string(s) + ")";
        return false;
      }
  }
  return true;
}
}  // namespace zrsim
