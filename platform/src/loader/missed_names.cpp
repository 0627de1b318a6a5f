// The names that look-ups of loaded modules by name did not find, each once in the
// order first missed, kept until the platform's reset (zr/sim/loader.h), so that the
// runner can tell a module that looks for a name no loaded module has.
#include "zr/sim/loader.h"
#include "zr/sim/reset.h"
#include "loader/missed_names.hpp"
#include <deque>
#include <mutex>
#include <string>

namespace {
constexpr size_t kMissedNames = 256;  // a module that probes many names fills no memory

struct Missed {
  std::mutex lock;
  std::deque<std::string> names;  // a deque: a name's text stays where it is
};
Missed& missed() {
  static Missed m;
  return m;
}

void reset_missed() {
  Missed& m = missed();
  std::lock_guard<std::mutex> g(m.lock);
  m.names.clear();
}

struct Init {
  Init() { zr_platform_on_reset(&reset_missed, 0); }
} g_init;
}  // namespace

namespace zr::ld {
void note_missed(const char* name) {
  if (name == nullptr || name[0] == '\0') return;
  Missed& m = missed();
  std::lock_guard<std::mutex> g(m.lock);
  if (m.names.size() >= kMissedNames) return;
  for (const std::string& n : m.names)
    if (n == name) return;
  m.names.emplace_back(name);
}
}  // namespace zr::ld

extern "C" {
UDINT zr_module_missed_count(void) {
  Missed& m = missed();
  std::lock_guard<std::mutex> g(m.lock);
  return static_cast<UDINT>(m.names.size());
}

const char* zr_module_missed(UDINT i) {
  Missed& m = missed();
  std::lock_guard<std::mutex> g(m.lock);
  return i < m.names.size() ? m.names[i].c_str() : nullptr;
}
}
