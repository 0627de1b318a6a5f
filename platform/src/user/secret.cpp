// The device secret behind zr/secret.h: the fixed test value after every boot, or what
// a test or the runner set with zr_secret_set.
#include "zr/secret.h"
#include "zr/sim/secret.h"
#include "zr/sim/reset.h"
#include <cstring>
#include <mutex>

namespace {
std::mutex g_lock;
USINT g_secret[ZR_SECRET_SIZE];

void setTestValue() {
  for (unsigned i = 0; i < ZR_SECRET_SIZE; ++i) g_secret[i] = static_cast<USINT>(i);
}
void boot() {
  std::lock_guard<std::mutex> g(g_lock);
  setTestValue();
}
struct Registration {
  Registration() {
    setTestValue();
    zr_platform_on_reset(&boot, 10);
  }
} g_registration;
}  // namespace

extern "C" {
DINT zrSecretRead(USINT* destination) {
  if (destination == nullptr) return -1;
  std::lock_guard<std::mutex> g(g_lock);
  std::memcpy(destination, g_secret, ZR_SECRET_SIZE);
  return 0;
}
void zr_secret_set(const USINT* secret) {
  std::lock_guard<std::mutex> g(g_lock);
  if (secret == nullptr) setTestValue();
  else std::memcpy(g_secret, secret, ZR_SECRET_SIZE);
}
}
