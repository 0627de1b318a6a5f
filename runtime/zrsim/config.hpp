// The runner's configuration file (TOML): which library modules and which application
// module to load, the file devices below the data directory, task-class cycle times,
// start values of process variables and the variables to report after the run.
//
//   cycles = 200                 # default cycle bound (cycles of the fastest task class)
//   time_ms = 5000               # default time bound (simulated milliseconds)
//   data = "zrsim-data"          # default data directory (relative: to the current one)
//   secret_file = "secret.bin"   # optional: the controller's device secret, exactly 32 bytes
//                                # (relative: to the current directory); without it the
//                                # platform keeps its fixed test value
//   report = ["demo_count"]      # variables printed after the run
//   [devices]                    # file device = folder below the data directory
//   USER = "USER"
//   [tasks]                      # task class (1..8) = cycle time in milliseconds, its
//   1 = 10                       # tolerance then equal to the cycle (0 for a class of a
//                                # device-controller interface of the NC configuration
//                                # among the data modules, nc_classes.hpp); or both given:
//   2 = { cycle_ms = 4, tolerance_us = 0 }
//   [[library]]                  # library modules, loaded in this order
//   name = "KsCom"
//   file = "components/KsCom/KsCom.so"   # relative: to the module directory
//   [application]
//   name = "demo"
//   file = "examples/demo/demo_app.so"
//   [variables]                  # start values (elementary variables and elements)
//   demo_limit = 50
//   configuration = ["users.cfg"] # configuration fixture files (the text form of the
//                                # configuration service), loaded before the libraries start
//                                # (relative: to this file's folder)
//   [[user]]                     # users seeded into the simulated user store
//   name = "op"                  # 1 to 128 bytes, once
//   password = "abc12"           # 1 to 128 bytes
//   roles = ["Operators"]        # optional: roles (created in the store) the user holds;
//                                # with users and no secret_file the device secret is kept
//                                # in the data directory ("device_secret.bin", made once
//                                # from the host's random source)
//   [[drive_network]]            # simulated POWERLINK interfaces with their drive nodes
//   name = "IF1"                 # interface name (1 to 31 characters)
//   bus = 1                      # 1..254
//   cycle_us = 400               # POWERLINK cycle, 1..1000000 us
//   nodes = [1, 2]               # 1..239 each, once
//   protocol_version = 2         # optional (default 2), 1..255
//   mux_prescale = 1             # optional (default 1), 1..255
//   [[simulated_drive]]          # a node's boot loader, operating system and drive library (drives.hpp)
//   interface = "IF1"
//   node = 1
//   data_modules = ["nc.desc"]   # module-builder description files (relative: to this
//                                # file's folder), installed before any library starts
//
// Every key is checked: an unknown key, a value of the wrong kind or out of range
// ("time_ms" at most kMaxTimeMs) or a missing application is an error that names the
// file, line and key.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zrsim {

// The largest time bound in milliseconds ("time_ms", --time) whose microseconds fit 64 bits.
constexpr uint64_t kMaxTimeMs = UINT64_MAX / 1000u;

struct ModuleSpec {
  std::string name;
  std::string file;
  // A library built for some targets only ("targets" in its table): skipped on the others.
  std::vector<std::string> targets;
};

using Value = std::variant<int64_t, double, bool, std::string>;

struct DriveNetworkSpec {
  std::string name;
  unsigned bus = 0;
  uint32_t cycle_us = 0;
  uint32_t protocol_version = 2;
  uint32_t mux_prescale = 1;
  std::vector<unsigned> nodes;
};

// A drive node of a network with its boot loader, operating system and the library that
// is its behaviour (drives.hpp).
struct SimDriveSpec {
  std::string interface;
  unsigned bus = 0;
  unsigned node = 0;
  uint32_t drive_id = 4;
  uint32_t os_version = 0x5092;
  uint32_t bsl_version = 0x5092;
  std::string drive;        // "orv10hxr": the loaded device-controller library is the drive
  uint32_t cycle_us = 0;    // its network's cycle
};

struct UserSpec {
  std::string name;
  std::string password;
  std::vector<std::string> roles;
};

struct Config {
  std::string source;  // file name, for messages
  std::optional<uint64_t> cycles;
  std::optional<uint64_t> time_ms;
  std::string data;
  std::string secret_file;
  std::vector<std::pair<std::string, std::string>> devices;
  std::vector<std::pair<unsigned, uint32_t>> tasks;  // class, cycle time in ms
  std::vector<std::pair<unsigned, uint32_t>> tolerances;  // class, tolerance in us (given ones)
  std::vector<ModuleSpec> libraries;
  ModuleSpec application;
  std::vector<std::pair<std::string, Value>> variables;
  std::vector<std::string> report;
  std::vector<DriveNetworkSpec> drive_networks;
  std::vector<SimDriveSpec> simulated_drives;
  std::vector<std::string> data_modules;
  std::vector<std::string> configuration;  // resolved against the file's folder
  std::vector<UserSpec> users;
};

// Parses `text` (named `source` in messages). On failure `error` tells why and where.
bool parseConfig(const std::string& text, const std::string& source, Config& out,
                 std::string& error);
bool loadConfig(const std::string& path, Config& out, std::string& error);

}  // namespace zrsim
