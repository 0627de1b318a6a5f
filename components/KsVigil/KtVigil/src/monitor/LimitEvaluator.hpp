// The evaluator of one limit of a level-type monitor: which side of the limit the value
// is on, with a hysteresis band around the limit and a delay before the alarm is set,
// and the session it raised. A high-side limit sets its alarm on the way up and resets
// it on the way down, a low-side limit the other way round; the delay applies only to
// setting. A limit whose variable could not be bound is stood in for by an error
// evaluator that never counts as violated.
//
// Setting an alarm that yields no session (no alarm service yet, or a look-up the
// service refused) leaves the evaluator on the normal side with its delay served, so
// the next check tries again.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "monitor/Limit.hpp"
#include "monitor/MonitorBase.hpp"
#include "monitor/Monitoring.hpp"
#include "session/AlarmSession.hpp"
#include "session/Ref.hpp"

namespace kest {
namespace KsAlarm {

class IAlarmAction {
 public:
  virtual ~IAlarmAction() = default;
  // Acts on the session slot; false when an alarm was to be set and none came back.
  virtual bool action(Ref<AlarmSession>& session, double value, double limit) = 0;
};

// Sets the alarm of a limit: a new session in the slot.
class AlarmActivator final : public IAlarmAction {
 public:
  // The text is not copied: it belongs to the evaluator's limit.
  AlarmActivator(IMonitoredAlarmOperator& op, const char* text, MonitoringKind::Enum kind)
      : operator_(op), text_(text), kind_(kind) {}
  bool action(Ref<AlarmSession>& session, double value, double limit) override {
    session = operator_.setAlarm(text_, value, limit, kind_);
    return static_cast<bool>(session);
  }

 private:
  IMonitoredAlarmOperator& operator_;
  const char* text_;
  MonitoringKind::Enum kind_;
};

// Resets the alarm held in the slot.
class AlarmDeactivator final : public IAlarmAction {
 public:
  bool action(Ref<AlarmSession>& session, double, double) override {
    if (session) {
      session->reset();
      session.reset();
    }
    return true;
  }
};

class ILimitEvaluator {
 public:
  virtual ~ILimitEvaluator() = default;
  // One check with the value; the side found (true: above the limit).
  virtual bool cyclicCheckLimits(double value) = 0;
  // Runs the action on the held session with the value and the current limit.
  virtual void executeAction(IAlarmAction& action, double value) = 0;
  virtual const char* getSnippet() const = 0;
  virtual bool isAlarmSessionActive() const = 0;
  // Drops a held alarm (reset) and returns to the normal side.
  virtual void deactivate() = 0;
};

class LimitEvaluator final : public ILimitEvaluator {
 public:
  enum Side : uint32_t { LowSide, HighSide };

  LimitEvaluator(std::unique_ptr<Limit> limit, IClockProvider& clock, Side side, double hysteresis, int32_t delay,
                 IMonitoredAlarmOperator& op);

  bool cyclicCheckLimits(double value) override;
  void executeAction(IAlarmAction& action, double value) override { action.action(session_, value, limit_->current()); }
  const char* getSnippet() const override { return limit_->text().c_str(); }
  bool isAlarmSessionActive() const override { return static_cast<bool>(session_); }
  void deactivate() override;

  const Limit& limit() const { return *limit_; }
  bool state() const { return state_; }

 private:
  // One side of a check: the value beyond the threshold for the whole delay runs the
  // action; the side changes when the action did its work.
  void cross_(bool beyond, int32_t delay, IAlarmAction& action, double value, double limit);

  std::unique_ptr<Limit> limit_;
  IClockProvider& clock_;
  bool state_;
  bool timing_ = false;
  double hysteresis_;
  int32_t riseDelay_;
  int32_t fallDelay_;
  uint32_t timerStart_ = 0;
  Ref<AlarmSession> session_;
  AlarmActivator activator_;
  AlarmDeactivator deactivator_;
  IAlarmAction& riseAction_;
  IAlarmAction& fallAction_;
};

class LimitErrorEvaluator final : public ILimitEvaluator {
 public:
  LimitErrorEvaluator(const std::string& limitText, bool lowSide)
      : text_(limitText + "-CONFIG ERROR (see Logger)"), fixedState_(lowSide) {}

  bool cyclicCheckLimits(double) override { return fixedState_; }
  void executeAction(IAlarmAction& action, double value) override { action.action(session_, value, 0.0); }
  const char* getSnippet() const override { return text_.c_str(); }
  bool isAlarmSessionActive() const override { return static_cast<bool>(session_); }
  void deactivate() override {}

  // The statuses of a limit variable that could not be bound.
  static bool isUserConfigError(Status status);

 private:
  std::string text_;
  Ref<AlarmSession> session_;
  bool fixedState_;
};

class LimitEvaluatorFactory {
 public:
  LimitEvaluatorFactory(double hysteresis, int32_t delay, IMonitoredAlarmOperator& op, IClockProvider& clock)
      : hysteresis_(hysteresis), delay_(delay), operator_(op), clock_(clock) {}

  // The evaluator of the limit on that side (taking the limit), or none for a limit
  // without type.
  std::unique_ptr<ILimitEvaluator> create(LimitEvaluator::Side side, std::unique_ptr<Limit> limit) const;

 private:
  double hysteresis_;
  int32_t delay_;
  IMonitoredAlarmOperator& operator_;
  IClockProvider& clock_;
};

}  // namespace KsAlarm
}  // namespace kest
