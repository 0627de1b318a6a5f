// The simulation runner: boots the platform, loads the library modules and the
// application module of a configuration, declares the application's process variables,
// runs its cyclic programs per task class on the simulated clock with the background and
// event contexts pumped between cycles, and unloads everything again.
#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include "config.hpp"

namespace zrsim {

struct Options {
  std::optional<uint64_t> cycles;   // bound in cycles of the fastest task class (0: none)
  std::optional<uint64_t> time_ms;  // bound in simulated milliseconds (0: none)
  bool realtime = false;            // pace the cycles to the host's clock
  std::string data;                 // data directory; empty: the configuration's, else "zrsim-data"
  std::string modules;              // folder of relative module files; empty: current folder
  int verbosity = 1;                // 0 errors only, 1 progress, 2 + diagnostic log, 3 + cycles
  std::optional<uint64_t> web_port; // the web listener's port (0: a free one); none: off
};

// Exit codes: 0 done, 1 the application's init failed, 2 configuration, module or
// variable error (then nothing was started and nothing written).
constexpr int kExitOk = 0;
constexpr int kExitInit = 1;
constexpr int kExitConfig = 2;

int run(const Config& config, const Options& options, std::ostream& out, std::ostream& err);

// Asks a running run() to stop after the current cycle (signal handlers may call it).
void requestStop();

}  // namespace zrsim
