// The discrete monitor: a variable of an integral type (BOOL to UDINT) raises the
// monitor's alarm while it holds one of the configured trigger values or ranges. Each
// trigger is an evaluator with its own session: after the delay with the value matching
// it sets the alarm with the value attached; it resets the alarm as soon as the value no
// longer matches, and resets and raises it again when the value changes inside a
// matching range, so the alarm always carries the value that raised it. A set that
// yields no session (no alarm service yet, or a look-up the service refused) is tried
// again in the next cycle.
#pragma once
#include <cstdint>
#include <memory>
#include "llvm/ADT/SmallVector.h"
#include "monitor/MonitorBase.hpp"
#include "monitor/MonitoringConfig.hpp"
#include "monitor/TriggerText.hpp"

namespace kest {
namespace KsAlarm {

class IDiscreteEvaluator {
 public:
  virtual void cyclic(const PvWrapper& pv) = 0;
  // Resets a held alarm; false when none was held.
  virtual bool deactivate() = 0;
  virtual ~IDiscreteEvaluator() = default;
};

// T: bool, long (SINT, INT, DINT) or unsigned long (USINT, UINT, UDINT).
template <class T>
class DiscreteEvaluator final : public IDiscreteEvaluator {
 public:
  DiscreteEvaluator(T lower, T upper, bool range, int32_t delay, IClockProvider& clock, IMonitoredAlarmOperator& op)
      : lower_(lower), upper_(upper), range_(range), delay_(delay), clock_(clock), operator_(op) {}
  ~DiscreteEvaluator() override {
    if (session_ != nullptr) session_->release();
  }
  DiscreteEvaluator(const DiscreteEvaluator&) = delete;
  DiscreteEvaluator& operator=(const DiscreteEvaluator&) = delete;

  void cyclic(const PvWrapper& pv) override {
    const T value = pv.getValueAs<T>();
    if (matches_(previous_) && value != previous_) {
      if (output_) {
        resetAlarm_();
        output_ = false;
      }
      running_ = false;
    }
    if (matches_(value)) {
      const uint32_t now = clock_.getActualTimeMs();
      if (!running_) {
        start_ = now;
        running_ = true;
      }
      if (static_cast<int32_t>(now - start_) >= delay_ && !output_) {
        setAlarm_(value);
        // Set only when a session came back; else the next cycle tries again.
        output_ = session_ != nullptr;
      }
    } else {
      if (output_) {
        resetAlarm_();
        output_ = false;
      }
      running_ = false;
    }
    alarmSet_ = output_;
    previous_ = value;
  }

  bool deactivate() override {
    if (session_ == nullptr) return false;
    output_ = false;
    running_ = false;
    resetAlarm_();
    return true;
  }

  bool alarmSet() const { return alarmSet_; }
  bool holdsSession() const { return session_ != nullptr; }

 private:
  bool matches_(T v) const { return range_ ? lower_ <= v && v <= upper_ : v == lower_; }
  void setAlarm_(T value) {
    operator_.setAlarm(&session_, value);
    alarmSet_ = true;
  }
  void resetAlarm_() {
    operator_.resetAlarm(&session_);
    alarmSet_ = false;
  }

  T lower_;
  T upper_;
  T previous_ = 0;
  bool range_;
  bool alarmSet_ = false;
  bool output_ = false;
  bool running_ = false;
  uint32_t start_ = 0;
  int32_t delay_;
  IClockProvider& clock_;
  IAlarmSession* session_ = nullptr;
  IMonitoredAlarmOperator& operator_;
};

class DiscreteEvaluatorFactory {
 public:
  DiscreteEvaluatorFactory(IEC_TYPE type, IClockProvider& clock) : type_(type), clock_(clock) {}
  // The evaluator of the trigger text, or none (the refusal logged).
  std::unique_ptr<IDiscreteEvaluator> create(const char* text, IMonitoredAlarmOperator& op, int32_t delay) const;

 private:
  IEC_TYPE type_;
  IClockProvider& clock_;
};

class DiscreteMonitor final : public MonitorBase {
 public:
  explicit DiscreteMonitor(IClockProvider& clock) : clock_(clock) {}

  void run() override;
  void deactivate() override;
  // The basic properties, the delay, and an evaluator per valid trigger text; a
  // monitored variable of another than an integral type gives PV_TYPE_INVALID.
  Status loadFrom(MonitoringConfig& config);

  uint32_t evaluatorCount() const { return static_cast<uint32_t>(evaluators_.size()); }

 private:
  IClockProvider& clock_;
  llvm::SmallVector<std::unique_ptr<IDiscreteEvaluator>, 5> evaluators_;
};

}  // namespace KsAlarm
}  // namespace kest
