// A cycle of the rate-of-change monitor (the rate, its filter, the level evaluation)
// and its load.
#include "monitor/RateOfChangeMonitor.hpp"
#include <cmath>

namespace kest {
namespace KsAlarm {

void RateOfChangeMonitor::run() {
  if (!mayEvaluate_()) return;
  const double x = monitored_->getValueAs<double>();
  const uint32_t now = clock_.getActualTimeMs();
  if (!std::isfinite(x)) return;
  if (firstCycle_) {
    firstCycle_ = false;
    rateAvailable_ = false;
    lastTime_ = now;
    lastValue_ = x;
    return;
  }
  const double dt = static_cast<int32_t>(now - lastTime_) / 1000.0;
  if (!(dt > 0.0)) {
    lastValue_ = x;
    lastTime_ = now;
    if (rateAvailable_) LevelMonitor::run(filteredRate_);
    return;
  }
  const double r = (x - lastValue_) / dt;
  if (!std::isfinite(r)) return;
  if (!rateAvailable_) {
    filteredRate_ = r;
    rateAvailable_ = true;
  } else if (timeConstant_ > 0.0) {
    filteredRate_ += dt / (dt + timeConstant_) * (r - filteredRate_);
  } else {
    filteredRate_ = r;
  }
  lastValue_ = x;
  lastTime_ = now;
  LevelMonitor::run(filteredRate_);
}

Status RateOfChangeMonitor::loadFrom(MonitoringConfig& config) {
  const Status st = MonitorBase::loadBasicPropertiesFrom(config);
  if (st < 0) return st;
  if (config.hysteresis > 0.0) timeConstant_ = config.hysteresis;
  return loadLimitsFrom(config, 0.0);
}

}  // namespace KsAlarm
}  // namespace kest
