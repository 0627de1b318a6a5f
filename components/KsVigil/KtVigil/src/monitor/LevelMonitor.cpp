// A cycle of the level monitor, its exclusive rule, and its load.
#include "monitor/LevelMonitor.hpp"
#include "kest/Log.hpp"
#include "monitor/MonitorStatus.hpp"

namespace kest {
namespace KsAlarm {

// Feeds one value per cycle to the limit evaluators, then lets the exclusive rule correct which
// alarms are held. The variable is read only if the monitor may evaluate; a derived value can
// enter through the overload taking a double. Each evaluator sets and resets its own alarm during
// its check, so the exclusive rule has to run after all the checks. Loading moves the limits out
// of the configuration, so one configuration can be loaded only once.
void LevelMonitor::run() {
  if (!mayEvaluate_()) return;
  run(monitored_->getValueAs<double>());
}

void LevelMonitor::run(double value) {
  // A check returns true for "above the limit", so the low sides are negated to mean violated. An
  // absent evaluator counts as not violated.
  const bool lowViolated = low_ && !low_->cyclicCheckLimits(value);
  const bool highViolated = high_ && high_->cyclicCheckLimits(value);
  const bool lowLowViolated = lowLow_ && !lowLow_->cyclicCheckLimits(value);
  const bool highHighViolated = highHigh_ && highHigh_->cyclicCheckLimits(value);
  if (!exclusive_) return;
  if (low_) excludeAlarms_(*low_, lowViolated, lowLowViolated, value, MonitoringKind::Low);
  if (high_) excludeAlarms_(*high_, highViolated, highHighViolated, value, MonitoringKind::High);
}

void LevelMonitor::excludeAlarms_(ILimitEvaluator& evaluator, bool violated, bool severe, double value,
                                  MonitoringKind::Enum kind) {
  // Only the session slot changes here; the evaluator keeps its violated side. That lets a
  // withdrawn alarm come back without serving the delay again, and makes the later return to
  // normal a harmless reset of an empty slot.
  if (!violated) return;
  const bool held = evaluator.isAlarmSessionActive();
  if (severe && held) {
    AlarmDeactivator deactivator;
    evaluator.executeAction(deactivator, value);
  } else if (!severe && !held) {
    AlarmActivator activator(*this, evaluator.getSnippet(), kind);
    evaluator.executeAction(activator, value);
  }
}

void LevelMonitor::deactivate() {
  for (ILimitEvaluator* e : {low_.get(), high_.get(), lowLow_.get(), highHigh_.get()})
    if (e != nullptr) e->deactivate();
}

Status LevelMonitor::loadBasicPropertiesFrom(MonitoringConfig& config) {
  const Status st = MonitorBase::loadBasicPropertiesFrom(config);
  exclusive_ = config.exclusive;
  return st;
}

Status LevelMonitor::loadFrom(MonitoringConfig& config) {
  const Status st = loadBasicPropertiesFrom(config);
  if (st < 0) return st;
  return loadLimitsFrom(config, getHysteresis(config));
}

double LevelMonitor::getHysteresis(const MonitoringConfig& config) {
  const double h = config.hysteresis;
  // NaN fails this comparison too and so takes the logging path.
  if (h >= 0.0) return h;
  Log::EventRef e = Log::event(MonitorStatus::HYSTERESIS_NEGATIVE, "KsVigil");
  if (e) {
    e->attach(h);
    e.send();
  }
  return 0.0;
}

Status LevelMonitor::loadLimitsFrom(MonitoringConfig& config, double hysteresis) {
  const LimitEvaluatorFactory factory(hysteresis, delayMilliseconds(config.delay), *this, clock_);
  std::unique_ptr<Limit>* limits = config.limits;
  // An outer limit is built only behind an existing inner one: without a low evaluator the low-low
  // limit is ignored.
  low_ = factory.create(LimitEvaluator::LowSide, static_cast<std::unique_ptr<Limit>&&>(limits[MonitoringConfig::LowSlot]));
  if (low_)
    lowLow_ = factory.create(LimitEvaluator::LowSide,
                             static_cast<std::unique_ptr<Limit>&&>(limits[MonitoringConfig::LowLowSlot]));
  high_ = factory.create(LimitEvaluator::HighSide,
                         static_cast<std::unique_ptr<Limit>&&>(limits[MonitoringConfig::HighSlot]));
  if (high_)
    highHigh_ = factory.create(LimitEvaluator::HighSide,
                               static_cast<std::unique_ptr<Limit>&&>(limits[MonitoringConfig::HighHighSlot]));
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
