// zrsim: runs an application with its library modules on the simulated controller.
//
//   zrsim [options] CONFIG.toml
//     -c, --cycles N     stop after N cycles of the fastest task class (0: no bound)
//     -t, --time MS      stop after MS milliseconds of simulated time (0: no bound)
//     -r, --realtime     pace the cycles to the host's clock
//     -d, --data DIR     data directory; file devices map to folders below it
//                        (default: the configuration's "data", else ./zrsim-data)
//     -m, --modules DIR  folder of the module files that the configuration names
//                        (default: the build tree this zrsim belongs to)
//     -v, --verbose      more output (twice: every cycle); -q, --quiet: errors only
// Without a bound on the command line the configuration's; without any, 100 cycles (real
// time: until Ctrl-C). A bound of 0 means none (then the run ends with Ctrl-C).
#include <getopt.h>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include "config.hpp"
#include "runner.hpp"

namespace {

void usage(std::ostream& o) {
  o << "usage: zrsim [-c cycles] [-t ms] [-r] [-d data-dir] [-m module-dir] [-v|-q] config.toml\n";
}

bool number(const char* text, uint64_t& out) {
  if (text == nullptr || *text == '\0' || *text == '-') return false;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (*end != '\0') return false;
  out = v;
  return true;
}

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
  static const option longs[] = {{"cycles", required_argument, nullptr, 'c'},
                                 {"time", required_argument, nullptr, 't'},
                                 {"realtime", no_argument, nullptr, 'r'},
                                 {"data", required_argument, nullptr, 'd'},
                                 {"modules", required_argument, nullptr, 'm'},
                                 {"verbose", no_argument, nullptr, 'v'},
                                 {"quiet", no_argument, nullptr, 'q'},
                                 {"help", no_argument, nullptr, 'h'},
                                 {nullptr, 0, nullptr, 0}};
  int c;
  uint64_t v;
  while ((c = getopt_long(argc, argv, "c:t:rd:m:vqh", longs, nullptr)) != -1) {
    switch (c) {
      case 'c':
        if (!number(optarg, v)) { std::cerr << "zrsim: --cycles needs a whole number\n"; return zrsim::kExitConfig; }
        o.cycles = v;
        break;
      case 't':
        if (!number(optarg, v)) { std::cerr << "zrsim: --time needs a whole number of ms\n"; return zrsim::kExitConfig; }
        o.time_ms = v;
        break;
      case 'r': o.realtime = true; break;
      case 'd': o.data = optarg; break;
      case 'm': o.modules = optarg; break;
      case 'v': ++o.verbosity; break;
      case 'q': o.verbosity = 0; break;
      case 'h': usage(std::cout); return 0;
      default: usage(std::cerr); return zrsim::kExitConfig;
    }
  }
  if (optind + 1 != argc) {
    usage(std::cerr);
    return zrsim::kExitConfig;
  }
  if (o.modules.empty()) o.modules = defaultModuleDir();
  zrsim::Config config;
  std::string error;
  if (!zrsim::loadConfig(argv[optind], config, error)) {
    std::cerr << "zrsim: " << error << "\n";
    return zrsim::kExitConfig;
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  return zrsim::run(config, o, std::cout, std::cerr);
}
