// zrsim: runs an application with its library modules on the simulated controller.
// `zrsim --help` lists the options with their meaning and default (options.cpp).
#include <climits>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include "config.hpp"
#include "options.hpp"
#include "runner.hpp"

namespace {

// <build>/runtime/zrsim/zrsim -> <build>
std::string defaultModuleDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  for (int i = 0; i < 3; ++i) {
    size_t s = p.rfind('/');
    if (s == std::string::npos || s == 0) return ".";
    p.resize(s);
  }
  return p;
}

extern "C" void onSignal(int) { zrsim::requestStop(); }

}  // namespace

int main(int argc, char** argv) {
  zrsim::Options o;
  std::string file;
  if (int exit = zrsim::parseCommandLine(argc, argv, o, file, std::cout, std::cerr); exit >= 0) return exit;
  if (o.modules.empty()) o.modules = defaultModuleDir();
  zrsim::Config config;
  std::string error;
  if (!zrsim::loadConfig(file, config, error)) {
    std::cerr << "zrsim: " << error << "\n";
    return zrsim::kExitConfig;
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  return zrsim::run(config, o, std::cout, std::cerr);
}
