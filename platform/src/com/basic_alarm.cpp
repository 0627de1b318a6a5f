// The recording basic alarm factory of zr/sim/alarm.h: absent until a test registers
// it; the alarm services it makes live until the next reset and record every call.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include "com/model.hpp"
#include "com/platform_service.hpp"
#include "grow.hpp"
#include "guard.hpp"
#include "zr/com.h"
#include "kest/platform/IAlarmService.hpp"
#include "zr/sim/alarm.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace zr::com {
namespace {

std::mutex g_lock;
std::vector<zr_alarm_call>& calls() {
  static auto* v = new std::vector<zr_alarm_call>;
  return *v;
}

// Answers 0, or ZR_COM_ERR_REFUSED when the host has no memory left to keep the record.
int32_t record(uint32_t kind, uint32_t number, const std::string& registry, const char* text) {
  zr_alarm_call c{};
  c.kind = kind;
  c.number = number;
  std::strncpy(c.registry, registry.c_str(), ZR_ALARM_TEXT - 1);
  if (text != nullptr) std::strncpy(c.text, text, ZR_ALARM_TEXT - 1);
  std::lock_guard<std::mutex> g(g_lock);
  return zr::guarded(ZR_COM_ERR_REFUSED, [&] {
    calls().push_back(c);
    return 0;
  });
}

class BasicAlarmService final : public PlatformService<kest::IAlarmService> {
 public:
  explicit BasicAlarmService(std::string registry) : PlatformService("kest.Alarm.Service"), registry_(registry) {}
  int32_t setAlarm(uint32_t number) override {
    return record(ZR_ALARM_SET, number, registry_, nullptr);
  }
  int32_t setAlarmText(uint32_t number, const char* text) override {
    return record(ZR_ALARM_SET_TEXT, number, registry_, text != nullptr ? text : "");
  }
  int32_t resetAlarm(uint32_t number) override {
    return record(ZR_ALARM_RESET, number, registry_, nullptr);
  }

 private:
  std::string registry_;
};

class BasicAlarmFactory final : public PlatformService<kest::IAlarmFactory> {
 public:
  BasicAlarmFactory() : PlatformService("kest.Alarm.Basic") {}
  kest::IAlarmService* createAlarmService(kest::IRegistry* registry, uint32_t alarmCount) override {
    if (registry == nullptr || zr_fault_hit("alarm.create")) return nullptr;
    // Out of host memory no service is made (null, as for a refusal) and nothing recorded.
    return zr::guarded(static_cast<kest::IAlarmService*>(nullptr), [&]() -> kest::IAlarmService* {
      std::string name = registry->getInstanceName() ? registry->getInstanceName() : "";
      auto made = std::make_unique<BasicAlarmService>(name);
      {
        std::lock_guard<std::mutex> g(g_lock);
        zr::reserve_one_more(services_);
      }
      if (record(ZR_ALARM_CREATE, alarmCount, name, nullptr) != 0) return nullptr;
      std::lock_guard<std::mutex> g(g_lock);
      services_.push_back(std::move(made));
      return services_.back().get();
    });
  }
  void reset() {
    std::lock_guard<std::mutex> g(g_lock);
    retired_.insert(retired_.end(), std::make_move_iterator(services_.begin()),
                    std::make_move_iterator(services_.end()));
    services_.clear();
  }
  bool registered = false;

 private:
  std::vector<std::unique_ptr<BasicAlarmService>> services_;
  // Services of earlier runs stay allocated: a library may still hold one uncounted.
  std::vector<std::unique_ptr<BasicAlarmService>> retired_;
};

BasicAlarmFactory& factory() {
  static auto* f = new BasicAlarmFactory;
  return *f;
}

void boot() {
  factory().registered = false;  // the main registry forgot it at the reset
  factory().reset();
  std::lock_guard<std::mutex> g(g_lock);
  calls().clear();
}

struct Registration {
  Registration() { zr_platform_on_reset(&boot, 60); }
} g_registration;

}  // namespace
}  // namespace zr::com

extern "C" {
BOOL zr_alarm_basic_register(BOOL on) {
  auto& f = zr::com::factory();
  bool want = on != FALSE;
  if (f.registered == want) return FALSE;
  if (want ? zr::com::mainRegistry().attach(&f) < 0 : zr::com::mainRegistry().detach(&f) < 0) return FALSE;
  f.registered = want;
  return TRUE;
}
uint32_t zr_alarm_basic_count(void) {
  std::lock_guard<std::mutex> g(zr::com::g_lock);
  return static_cast<uint32_t>(zr::com::calls().size());
}
BOOL zr_alarm_basic_get(uint32_t i, zr_alarm_call* out) {
  std::lock_guard<std::mutex> g(zr::com::g_lock);
  if (out == nullptr || i >= zr::com::calls().size()) return FALSE;
  *out = zr::com::calls()[i];
  return TRUE;
}
}
