// Checking a limit with hysteresis and delay, and building the evaluators of a limit.
#include "monitor/LimitEvaluator.hpp"
#include "monitor/MonitorStatus.hpp"

namespace kest {
namespace KsAlarm {

// Tracks on which side of a limit the value lies and runs an action when it crosses over. The
// state is true above the limit, so a low-side evaluator starts true and a high-side one false,
// each on its normal side. Only the crossing that sets the alarm gets the delay. The activator
// borrows the text of the limit, which therefore has to be initialised first and live as long.
LimitEvaluator::LimitEvaluator(std::unique_ptr<Limit> limit, IClockProvider& clock, Side side, double hysteresis,
                               int32_t delay, IMonitoredAlarmOperator& op)
    : limit_(static_cast<std::unique_ptr<Limit>&&>(limit)),
      clock_(clock),
      state_(side == LowSide),
      hysteresis_(hysteresis > 0.0 ? hysteresis : 0.0),
      riseDelay_(side == HighSide ? delay : 0),
      fallDelay_(side == LowSide ? delay : 0),
      activator_(op, limit_->text().c_str(), limit_->kind()),
      riseAction_(side == HighSide ? static_cast<IAlarmAction&>(activator_) : deactivator_),
      fallAction_(side == LowSide ? static_cast<IAlarmAction&>(activator_) : deactivator_) {}

// The value must stay beyond the threshold without a break, as one check inside it restarts the
// delay. The unsigned difference survives a clock wrap: from 4294967290 to 10 it gives 16 ms. A
// delay of 0 acts in the same check.
void LimitEvaluator::cross_(bool beyond, int32_t delay, IAlarmAction& action, double value, double limit) {
  if (!beyond) {
    timing_ = false;
    return;
  }
  const uint32_t now = clock_.getActualTimeMs();
  if (!timing_) {
    timerStart_ = now;
    timing_ = true;
  }
  if (static_cast<int32_t>(now - timerStart_) < delay) return;
  // An alarm that could not be set leaves the side and the served delay as they are.
  if (!action.action(session_, value, limit)) return;
  timing_ = false;
  state_ = !state_;
}

bool LimitEvaluator::cyclicCheckLimits(double value) {
  // With limit 100 and hysteresis 2, the state rises above 102 and falls below 98; exactly 102 or
  // 98 changes nothing.
  const double limit = limit_->current();
  if (!state_) cross_(value > limit + hysteresis_, riseDelay_, riseAction_, value, limit);
  else cross_(value < limit - hysteresis_, fallDelay_, fallAction_, value, limit);
  return state_;
}

void LimitEvaluator::deactivate() {
  timing_ = false;
  if (!session_) return;
  session_->reset();
  session_.reset();
  // A held session implies the alarm side, so flipping leads back to the normal side.
  state_ = !state_;
}

bool LimitErrorEvaluator::isUserConfigError(Status status) {
  return status == MonitorStatus::LIMIT_PV_NAME_EMPTY || status == MonitorStatus::LIMIT_PV_NOT_FOUND ||
         status == MonitorStatus::PV_TYPE_INVALID;
}

std::unique_ptr<ILimitEvaluator> LimitEvaluatorFactory::create(LimitEvaluator::Side side,
                                                               std::unique_ptr<Limit> limit) const {
  if (!limit) return nullptr;
  // Asked before the type, since a failed binding also leaves the type None and would otherwise
  // yield no evaluator.
  if (LimitErrorEvaluator::isUserConfigError(limit->status()))
    return std::unique_ptr<ILimitEvaluator>(new LimitErrorEvaluator(limit->text(), side == LimitEvaluator::LowSide));
  if (limit->type() == Limit::None) return nullptr;
  return std::unique_ptr<ILimitEvaluator>(
      new LimitEvaluator(static_cast<std::unique_ptr<Limit>&&>(limit), clock_, side, hysteresis_, delay_, operator_));
}

}  // namespace KsAlarm
}  // namespace kest
