// The level monitor: up to four limits around the monitored value (low and high, with a
// low-low and a high-high limit behind them), each watched by its own evaluator, which
// sets the monitor's alarm tagged with the limit's kind. With the exclusive rule on, a
// low (high) alarm is withdrawn while the low-low (high-high) limit is violated and
// raised again as a new session once only the low (high) limit remains violated.
// The deviation and rate-of-change monitors are level monitors over a derived value.
#pragma once
#include <cstdint>
#include <memory>
#include "monitor/LimitEvaluator.hpp"
#include "monitor/MonitorBase.hpp"
#include "monitor/MonitoringConfig.hpp"

namespace kest {
namespace KsAlarm {

class LevelMonitor : public MonitorBase {
 public:
  explicit LevelMonitor(IClockProvider& clock) : clock_(clock) {}

  void run() override;
  // The level evaluation of one value.
  void run(double value);
  void deactivate() override;

  Status loadFrom(MonitoringConfig& config);
  // The basic properties and the exclusive flag.
  Status loadBasicPropertiesFrom(MonitoringConfig& config);
  // The evaluators of the configuration's limits (taken over), with the configured delay.
  Status loadLimitsFrom(MonitoringConfig& config, double hysteresis);
  // The configured hysteresis; a negative or NaN one is logged and gives 0.
  static double getHysteresis(const MonitoringConfig& config);

  ILimitEvaluator* low() const { return low_.get(); }
  ILimitEvaluator* high() const { return high_.get(); }
  ILimitEvaluator* lowLow() const { return lowLow_.get(); }
  ILimitEvaluator* highHigh() const { return highHigh_.get(); }
  bool exclusive() const { return exclusive_; }

 protected:
  IClockProvider& clock_;

 private:
  void excludeAlarms_(ILimitEvaluator& evaluator, bool violated, bool severe, double value, MonitoringKind::Enum kind);

  std::unique_ptr<ILimitEvaluator> low_;
  std::unique_ptr<ILimitEvaluator> high_;
  std::unique_ptr<ILimitEvaluator> lowLow_;
  std::unique_ptr<ILimitEvaluator> highHigh_;
  bool exclusive_ = true;
};

}  // namespace KsAlarm
}  // namespace kest
