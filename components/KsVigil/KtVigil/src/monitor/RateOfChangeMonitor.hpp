// The rate-of-change monitor: in every cycle the change of the monitored variable per
// second since the previous cycle, smoothed by a first-order filter of the configured
// time constant (none at 0), evaluated by the level limits without hysteresis. The
// exclusive rule is always on. A cycle whose value or raw rate is not a finite number
// evaluates nothing and leaves the rate as it was.
#pragma once
#include <cstdint>
#include "monitor/LevelMonitor.hpp"

namespace kest {
namespace KsAlarm {

class RateOfChangeMonitor final : public LevelMonitor {
 public:
  explicit RateOfChangeMonitor(IClockProvider& clock) : LevelMonitor(clock) {}

  void run() override;
  // The basic properties (not the exclusive flag), the time constant when it is
  // positive, and the limits with a hysteresis of 0.
  Status loadFrom(MonitoringConfig& config);

  double timeConstant() const { return timeConstant_; }
  bool rateAvailable() const { return rateAvailable_; }
  double filteredRate() const { return filteredRate_; }

 private:
  bool firstCycle_ = true;
  bool rateAvailable_ = false;
  double timeConstant_ = 0.0;
  double lastValue_ = 0.0;
  double filteredRate_ = 0.0;
  uint32_t lastTime_ = 0;
};

}  // namespace KsAlarm
}  // namespace kest
