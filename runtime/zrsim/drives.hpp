// The runner's simulated drives: [[simulated_drive]] tables give a node of a
// [[drive_network]] a boot loader and an operating system (its drive ID and the two
// modules' versions) in front of the loaded device-controller library as the drive's
// behaviour, so that the NC manager boots it, identifies it and runs its axis commands
// as on a real drive.
//
//   [[simulated_drive]]
//   interface = "IF1"        # the name of a [[drive_network]]
//   node = 1                 # one of its nodes, once
//   drive_id = 4             # optional (default 4), 0..255
//   os_version = 0x5092      # optional (default 0x5092), 0..65535
//   bsl_version = 0x5092     # optional (default 0x5092), 0..65535
//   drive = "orv10hxr"       # optional (the default and only value): the loaded
//                            # device-controller library is the drive behind the boot
//                            # loader; without that library loaded the run does not start
#pragma once
#include <string>
#include <vector>
#include "config.hpp"
#include "toml.hpp"

namespace zrsim {

// Reads the "simulated_drive" array (its tables after the networks are read). On
// failure `error` names the file, line and key.
bool parseSimulatedDrives(const toml::node& n, const std::string& source, const std::vector<DriveNetworkSpec>& networks,
                          std::vector<SimDriveSpec>& out, std::string& error);
// Puts each drive's behaviours in front of its node (the networks are set up already);
// drives run by a library are left for installLibraryDrives.
bool installSimulatedDrives(const std::vector<SimDriveSpec>& drives, std::string& error);
// The drives run by a library, once the libraries are loaded: the library's behaviour,
// then the boot loader in front of it.
bool installLibraryDrives(const std::vector<SimDriveSpec>& drives, std::string& error);

}  // namespace zrsim
