// Named fault points (see zr/sim/fault.h). A small locked map; checked on slow paths only.
#include "zr/sim/fault.h"
#include <map>
#include <mutex>
#include <string>

namespace {
struct Point { int32_t armed = 0; uint32_t checks = 0; };
std::mutex& lock() { static std::mutex m; return m; }
std::map<std::string, Point, std::less<>>& points() {
  static std::map<std::string, Point, std::less<>> p; return p;
}
}  // namespace

extern "C" {
void zr_fault_arm(const char* point, int32_t count) {
  std::lock_guard<std::mutex> g(lock());
  points()[point].armed = count;
}
void zr_fault_clear(const char* point) {
  std::lock_guard<std::mutex> g(lock());
  points().erase(point);
}
void zr_fault_clear_all(void) {
  std::lock_guard<std::mutex> g(lock());
  points().clear();
}
BOOL zr_fault_hit(const char* point) {
  std::lock_guard<std::mutex> g(lock());
  auto& m = points();
  auto it = m.find(point);
  if (it == m.end()) { m[point].checks = 1; return FALSE; }
  ++it->second.checks;
  if (it->second.armed == 0) return FALSE;
  if (it->second.armed > 0) --it->second.armed;
  return TRUE;
}
uint32_t zr_fault_checks(const char* point) {
  std::lock_guard<std::mutex> g(lock());
  auto it = points().find(point);
  return it == points().end() ? 0 : it->second.checks;
}
}
