// A cycle and the load of the deviation monitor.
#include "monitor/DeviationMonitor.hpp"

namespace kest {
namespace KsAlarm {

void DeviationMonitor::run() {
  // Without a setpoint, as before a successful load, the cycle does nothing.
  if (!setpoint_ || !mayEvaluate_()) return;
  const double value = monitored_->getValueAs<double>();
  const double setpoint = setpoint_->getValueAs<double>();
  // The sign is kept: value 47 with setpoint 50 gives -3, so low limits act below the setpoint.
  LevelMonitor::run(value - setpoint);
}

Status DeviationMonitor::loadFrom(MonitoringConfig& config) {
  const Status st = loadBasicPropertiesFrom(config);
  if (st < 0) return st;
  if (!config.setpointPv) return status_ = rejectMissingPv();
  // Ownership moves from the configuration to the monitor.
  setpoint_ = static_cast<std::unique_ptr<PvWrapper>&&>(config.setpointPv);
  return loadLimitsFrom(config, getHysteresis(config));
}

}  // namespace KsAlarm
}  // namespace kest
