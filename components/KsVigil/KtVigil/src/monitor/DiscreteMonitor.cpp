// The discrete monitor's cycle, its triggers' evaluators and its load.
#include "monitor/DiscreteMonitor.hpp"
#include "kest/EventArgs.hpp"
#include "kest/Log.hpp"
#include "monitor/MonitorStatus.hpp"

namespace kest {
namespace KsAlarm {

std::unique_ptr<IDiscreteEvaluator> DiscreteEvaluatorFactory::create(const char* text, IMonitoredAlarmOperator& op,
                                                                     int32_t delay) const {
  Trigger t;
  std::string shown;
  const Status st = parseTrigger(type_, text != nullptr ? text : "", t, shown);
  if (st < 0) {
    // The status also decides the log source: an invalid BOOL trigger is logged under a different
    // one from the other errors.
    const char* source = st == MonitorStatus::BOOL_TRIGGER_INVALID ? "KsVigilCore" : "KsVigil";
    Internal::sendWith(Log::event(st, source), shown.c_str(),
                       st == MonitorStatus::PV_TYPE_INVALID ? PvWrapper::iecTypeAsString(type_) : nullptr);
    return nullptr;
  }
  IDiscreteEvaluator* e;
  if (type_ == ZR_IEC_BOOL) {
    // A BOOL trigger is a single value, so the upper bound and the range flag are fixed to false.
    e = new DiscreteEvaluator<bool>(t.lower != 0, false, false, delay, clock_, op);
  } else if (type_ == ZR_IEC_SINT || type_ == ZR_IEC_INT || type_ == ZR_IEC_DINT) {
    // The casts restore the sign of the bounds: one held as 0xFFFFFFFB becomes -5. The last branch
    // passes them on uncast.
    e = new DiscreteEvaluator<long>(static_cast<int32_t>(t.lower), static_cast<int32_t>(t.upper), t.range, delay,
                                    clock_, op);
  } else {
    e = new DiscreteEvaluator<unsigned long>(t.lower, t.upper, t.range, delay, clock_, op);
  }
  return std::unique_ptr<IDiscreteEvaluator>(e);
}

void DiscreteMonitor::run() {
  if (!mayEvaluate_()) return;
  // Every trigger sees the variable in each evaluated cycle, so several can be active at once.
  for (const std::unique_ptr<IDiscreteEvaluator>& e : evaluators_) e->cyclic(*monitored_);
}

void DiscreteMonitor::deactivate() {
  for (const std::unique_ptr<IDiscreteEvaluator>& e : evaluators_) e->deactivate();
}

Status DiscreteMonitor::loadFrom(MonitoringConfig& config) {
  const Status st = loadBasicPropertiesFrom(config);
  if (st < 0) return st;
  const int32_t delay = delayMilliseconds(config.delay);
  // The variable is read only after the basic properties have loaded without error.
  const DiscreteEvaluatorFactory factory(monitored_->type(), clock_);
  // Tested before any trigger is parsed, so an unsuitable variable gives one status instead of a
  // log entry for each trigger.
  if (!monitored_->isIntegralType()) return status_ = MonitorStatus::PV_TYPE_INVALID;
  for (const std::string& text : config.triggers) {
    std::unique_ptr<IDiscreteEvaluator> e = factory.create(text.c_str(), *this, delay);
    // A trigger that cannot be parsed has already been logged by create and is skipped. The others
    // still work, and the load returns 0 even if none is left.
    if (e) evaluators_.push_back(static_cast<std::unique_ptr<IDiscreteEvaluator>&&>(e));
  }
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
