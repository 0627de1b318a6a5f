// The runner's user-management pieces (see users.hpp).
#include "users.hpp"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <fcntl.h>
#include <unistd.h>
#include "zr/secret.h"
#include "zr/sim/com.h"
#include "zr/sim/secret.h"
#include "zr/sim/user.h"

namespace zrsim {

namespace {

// Writes through a volatile pointer because plain stores to a buffer that is about to go out of
// scope may be optimised away, which would leave the secret on the stack.
void wipe(USINT* bytes, size_t n) {
  volatile USINT* p = bytes;
  for (size_t i = 0; i < n; ++i) p[i] = 0;
}

// Exactly `n` bytes of the host's random source.
bool randomBytes(USINT* out, size_t n) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  while (got < n) {
    // A read may deliver fewer bytes than asked, so the loop goes on from `got`. An interrupted
    // call is repeated; end of file or another error ends the loop, and the count then fails the
    // final comparison.
    const ssize_t r = read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  close(fd);
  return got == n;
}

}  // namespace

std::string loadConfigurations(const Config& c) {
  for (const std::string& file : c.configuration) {
    const int32_t st = zr_config_load_file(file.c_str());
    if (st != 0) return "configuration file " + file + ": cannot be loaded (status " + std::to_string(st) + ")";
  }
  return "";
}

// Creates the roles before the users so that each assignment finds both sides. The set lets a role
// named by several users be created once; the first failure returns at once and undoes nothing.
std::string seedUsers(const Config& c) {
  std::set<std::string> roles;
  for (const UserSpec& u : c.users)
    for (const std::string& r : u.roles)
      if (roles.insert(r).second && zr_user_seed_role(r.c_str()) != 0)
        return "role " + r + " of user " + u.name + ": cannot be created in the user store";
  for (const UserSpec& u : c.users) {
    if (zr_user_seed_user(u.name.c_str(), u.password.c_str()) != 0)
      return "user " + u.name + ": cannot be created in the user store";
    for (const std::string& r : u.roles)
      if (zr_user_seed_assign(u.name.c_str(), r.c_str()) != 0)
        return "user " + u.name + ": role " + r + " cannot be assigned";
  }
  return "";
}

std::string dataSecret(const std::string& data) {
  const std::string path = data + "/" + kDataSecretFile;
  // One byte larger than the secret, so that a file that is too long reads as ZR_SECRET_SIZE + 1
  // bytes and is refused instead of being cut to size.
  USINT bytes[ZR_SECRET_SIZE + 1];
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // Any failure to open comes here, not just a missing file; O_EXCL below then refuses to replace
  // a file that exists.
  if (f == nullptr) {
    if (!randomBytes(bytes, ZR_SECRET_SIZE)) return "device secret " + path + ": no random bytes from the host";
    // Made once, readable by its owner only.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && write(fd, bytes, ZR_SECRET_SIZE) == static_cast<ssize_t>(ZR_SECRET_SIZE);
    if (fd >= 0) close(fd);
    if (!written) {
      wipe(bytes, sizeof bytes);
      return "device secret " + path + ": cannot be written";
    }
    zr_secret_set(bytes);
    wipe(bytes, sizeof bytes);
    return "";
  }
  const size_t n = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  if (n == ZR_SECRET_SIZE) zr_secret_set(bytes);
  wipe(bytes, sizeof bytes);
  if (n != ZR_SECRET_SIZE)
    return "device secret " + path + ": must hold exactly " + std::to_string(ZR_SECRET_SIZE) + " bytes";
  return "";
}

}  // namespace zrsim
