// The deviation monitor: a level monitor over the monitored variable minus its setpoint
// variable, so that its limits are limits of the deviation; the alarms carry the
// deviation and the deviation limit, in the monitored variable's unit.
#pragma once
#include <memory>
#include "monitor/LevelMonitor.hpp"

namespace kest {
namespace KsAlarm {

class DeviationMonitor final : public LevelMonitor {
 public:
  explicit DeviationMonitor(IClockProvider& clock) : LevelMonitor(clock) {}

  void run() override;
  // The level monitor's basic properties, the setpoint variable, the hysteresis and
  // the limits.
  Status loadFrom(MonitoringConfig& config);

  const PvWrapper* setpointPv() const { return setpoint_.get(); }

 private:
  std::unique_ptr<PvWrapper> setpoint_;
};

}  // namespace KsAlarm
}  // namespace kest
