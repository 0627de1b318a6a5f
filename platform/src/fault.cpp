// Named fault points (see zr/sim/fault.h): the declared points of zr/sim/fault_points.h,
// each with its armed count and its checks, and the sweep's n-th check. A small locked
// table; checked on slow paths only.
#include "zr/sim/fault.h"
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Point {
  int32_t armed = 0;
  uint32_t checks = 0;
};

std::mutex& lock() {
  static std::mutex m;
  return m;
}

// Every declared point, created once; clearing resets the entries, never the set.
std::map<std::string, Point, std::less<>>& points() {
  static std::map<std::string, Point, std::less<>> p = [] {
    std::map<std::string, Point, std::less<>> m;
#define ZR_FAULT_DECLARE(name) m.emplace(name, Point{});
    ZR_FAULT_POINTS(ZR_FAULT_DECLARE)
#undef ZR_FAULT_DECLARE
    return m;
  }();
  return p;
}

uint32_t g_checks = 0;  // of every point
uint32_t g_failAt = 0;  // the value of g_checks whose check fails; 0: none
std::string g_fired;

Point& declared(const char* point, const char* call) {
  auto& m = points();
  auto it = point != nullptr ? m.find(point) : m.end();
  if (it == m.end()) {
    std::fprintf(stderr, "%s: \"%s\" is no fault point (declare it in zr/sim/fault_points.h)\n", call,
                 point != nullptr ? point : "(null)");
    std::fflush(stderr);
    std::abort();
  }
  return it->second;
}

}  // namespace

extern "C" {

void zr_fault_arm(const char* point, int32_t count) {
  std::lock_guard<std::mutex> g(lock());
  declared(point, "zr_fault_arm").armed = count;
}

void zr_fault_clear(const char* point) {
  std::lock_guard<std::mutex> g(lock());
  declared(point, "zr_fault_clear") = Point{};
}

void zr_fault_clear_all(void) {
  std::lock_guard<std::mutex> g(lock());
  for (auto& p : points()) p.second = Point{};
  g_checks = 0;
  g_failAt = 0;
  g_fired.clear();
}

BOOL zr_fault_hit(const char* point) {
  std::lock_guard<std::mutex> g(lock());
  Point& p = declared(point, "zr_fault_hit");
  ++p.checks;
  ++g_checks;
  bool fail = false;
  if (g_failAt != 0 && g_checks == g_failAt) {
    g_failAt = 0;
    fail = true;
  } else if (p.armed != 0) {
    if (p.armed > 0) --p.armed;
    fail = true;
  }
  if (fail) g_fired = point;
  return fail ? TRUE : FALSE;
}

uint32_t zr_fault_checks(const char* point) {
  std::lock_guard<std::mutex> g(lock());
  return declared(point, "zr_fault_checks").checks;
}

BOOL zr_fault_known(const char* point) {
  std::lock_guard<std::mutex> g(lock());
  return point != nullptr && points().count(point) != 0 ? TRUE : FALSE;
}

uint32_t zr_fault_checks_all(void) {
  std::lock_guard<std::mutex> g(lock());
  return g_checks;
}

void zr_fault_arm_nth(uint32_t n) {
  std::lock_guard<std::mutex> g(lock());
  g_failAt = n == 0 ? 0 : g_checks + n;
}

const char* zr_fault_fired(void) {
  std::lock_guard<std::mutex> g(lock());
  return g_fired.c_str();
}

}  // extern "C"
