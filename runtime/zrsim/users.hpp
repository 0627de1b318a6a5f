// The runner's user-management pieces, for applications that use the user-management
// library: the configuration fixture files loaded into the configuration service (the
// "WardenMgmt" object with its roles among them), the users of the [[user]] tables
// seeded into the simulated user store with their passwords and roles, and a device
// secret kept in the data directory, made once from the host's random source, so that
// the account file written in one run matches in the next.
#pragma once
#include <string>
#include "config.hpp"

namespace zrsim {

// The name of the secret's file in the data directory.
constexpr const char* kDataSecretFile = "device_secret.bin";

// Each file of "configuration" into the configuration service; "" or why not.
std::string loadConfigurations(const Config& c);
// Every role named by a user, then the users with their roles; "" or why not.
std::string seedUsers(const Config& c);
// The secret of `data`/device_secret.bin given to the platform, the file made first
// when there is none; "" or why not. The bytes are never printed.
std::string dataSecret(const std::string& data);

}  // namespace zrsim
