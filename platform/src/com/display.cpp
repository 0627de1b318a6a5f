// "kest.Com.Display": the measurement-system number of a unit-setting text, answered
// from a table that tests and the runner fill (zr/sim/display.h); a text not in the
// table gives 0.
#include <map>
#include <mutex>
#include <string>
#include "com/platform_service.hpp"
#include "kest/platform/IDisplayService.hpp"
#include "zr/sim/display.h"

namespace zr::com {
namespace {

std::mutex& displayLock() { static auto* m = new std::mutex; return *m; }
// Looked up by the caller's text itself, so that the service's one call allocates nothing.
std::map<std::string, uint32_t, std::less<>>& systems() {
  static auto* m = new std::map<std::string, uint32_t, std::less<>>;
  return *m;
}
uint32_t g_queries = 0;

class Display final : public PlatformService<kest::IDisplayService> {
 public:
  Display() : PlatformService("kest.Com.Display") {}
  uint32_t measurementSystem(const char* unitSetting) override {
    std::lock_guard<std::mutex> g(displayLock());
    ++g_queries;
    if (unitSetting == nullptr) return 0;
    auto it = systems().find(unitSetting);
    return it != systems().end() ? it->second : 0;
  }
};

Display& display() { static Display* d = new Display; return *d; }
void resetDisplay() {
  std::lock_guard<std::mutex> g(displayLock());
  systems().clear();
  g_queries = 0;
}
const bool g_published = publish(&display(), resetDisplay, 75);

}  // namespace
}  // namespace zr::com

using namespace zr::com;

extern "C" {
void zr_display_set_system(const char* unit_setting, uint32_t system) {
  if (unit_setting == nullptr) return;
  std::lock_guard<std::mutex> g(displayLock());
  systems()[unit_setting] = system;
}
uint32_t zr_display_query_count(void) {
  std::lock_guard<std::mutex> g(displayLock());
  return g_queries;
}
}
