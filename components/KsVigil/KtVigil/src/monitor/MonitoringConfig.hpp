// What one "Monitoring" group of an alarm delivered, as its visitor collected it: the
// judged variables (owned here until the monitor takes them over), the four limits,
// the exclusive rule, the settings and the trigger texts, and the first failure. The
// monitor kinds load themselves from it.
#pragma once
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "kest/Status.hpp"
#include "monitor/Limit.hpp"
#include "monitor/PvWrapper.hpp"

namespace kest {
namespace KsAlarm {

struct MonitoringConfig {
  enum LimitSlot : uint32_t { LowSlot = 0, HighSlot = 1, LowLowSlot = 2, HighHighSlot = 3 };

  MonitoringConfig()
      : limits{std::unique_ptr<Limit>(new Limit(MonitoringKind::Low)),
               std::unique_ptr<Limit>(new Limit(MonitoringKind::High)),
               std::unique_ptr<Limit>(new Limit(MonitoringKind::LowLow)),
               std::unique_ptr<Limit>(new Limit(MonitoringKind::HighHigh))} {}

  std::string alarmName;
  std::unique_ptr<PvWrapper> monitoredPv;
  std::unique_ptr<PvWrapper> inhibitPv;
  std::unique_ptr<PvWrapper> setpointPv;
  std::unique_ptr<Limit> limits[4];
  bool exclusive = true;
  double delay = 0.0;       // seconds
  double hysteresis = 0.0;  // or, for the rate of change, the time constant in seconds
  Status status = 0;        // the first failure of a monitored or setpoint variable
  std::vector<std::string> triggers;
};

// A delay in seconds as whole milliseconds, the nearest one (halves upward): a negative
// or NaN delay gives 0, one beyond the 32-bit range the longest delay there is.
inline int32_t delayMilliseconds(double seconds) {
  if (!(seconds > 0.0)) return 0;
  const double ms = seconds * 1000.0 + 0.5;
  if (ms >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(ms);
}

}  // namespace KsAlarm
}  // namespace kest
