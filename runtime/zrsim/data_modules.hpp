// The runner's data modules: description files of the module builder (runtime/modbuild),
// named in the configuration's "data_modules" list, built and entered into the module
// store before any library starts, so that the NC manager's start-up reads them.
#pragma once
#include <string>
#include <vector>

namespace zrsim {
// Builds and installs the modules of every file (relative names: to `base_dir`). On
// failure `error` names the file and, for a faulty description, its line.
bool installDataModules(const std::vector<std::string>& files, const std::string& base_dir, std::string& error);
}  // namespace zrsim
