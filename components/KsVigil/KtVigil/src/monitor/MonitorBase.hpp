// What every monitor kind shares: the operator through which its evaluators set and
// reset the monitor's alarm (sessions of the core alarm service with the monitored
// values attached), the inhibitor that silences the monitor while its inhibit variable
// is TRUE, and the load step common to all kinds. The kinds (level, deviation, rate of
// change, discrete) implement run and deactivate.
#pragma once
#include <cstdint>
#include <memory>
#include "kest/Status.hpp"
#include "kest/alarm/AlarmSession.hpp"
#include "monitor/Monitoring.hpp"
#include "monitor/PvWrapper.hpp"
#include "session/AlarmSession.hpp"
#include "session/InlineText.hpp"
#include "session/Ref.hpp"

namespace kest {
namespace KsAlarm {

struct MonitoringConfig;

// The kind of limit whose evaluator raised a session; the mapping matches it.
namespace MonitoringKind {
enum Enum : int32_t { Low = 1, High = 2, LowLow = 4, HighHigh = 8 };
}  // namespace MonitoringKind

class IMonitoredAlarmOperator {
 public:
  virtual ~IMonitoredAlarmOperator() = default;
  // A new session in the slot with "LimitText" (when given), "Limit" and "MonitoredValue".
  virtual Status setAlarm(IAlarmSession** session, const char* limitText, double value, double limit) = 0;
  // A new session in the slot with the value attached as "MonitoredValue".
  virtual Status setAlarm(IAlarmSession** session, unsigned long value) = 0;
  virtual Status setAlarm(IAlarmSession** session, long value) = 0;
  virtual Status setAlarm(IAlarmSession** session, bool value) = 0;
  // A new session of a limit, tagged with its kind; empty when none could be had.
  virtual Ref<AlarmSession> setAlarm(const char* limitText, double value, double limit,
                                     MonitoringKind::Enum kind) = 0;
  // Resets and releases the session in the slot and empties it.
  virtual void resetAlarm(IAlarmSession** session) = 0;
};

class Inhibitor {
 public:
  explicit Inhibitor(IMonitor& monitor) : monitor_(monitor) {}
  // True while the monitor is inhibited; a rising edge deactivates the monitor.
  bool cyclicCheckInhibit() {
    if (!pv_) return inhibited_ = false;
    const bool now = pv_->getValueAs<bool>();
    if (now && !inhibited_) monitor_.deactivate();
    inhibited_ = now;
    return now;
  }
  void setPv(std::unique_ptr<PvWrapper> pv) { pv_ = static_cast<std::unique_ptr<PvWrapper>&&>(pv); }
  bool hasPv() const { return static_cast<bool>(pv_); }

 private:
  std::unique_ptr<PvWrapper> pv_;
  bool inhibited_ = false;
  IMonitor& monitor_;
};

// A monitor without its monitored (or setpoint) variable is refused as one whose
// variable was named empty: the warning logged with the empty name, its status returned.
Status rejectMissingPv();

class MonitorBase : public IMonitor, public IMonitoredAlarmOperator {
 public:
  MonitorBase() : inhibitor_(*this) {}
  ~MonitorBase() override = default;
  MonitorBase(const MonitorBase&) = delete;
  MonitorBase& operator=(const MonitorBase&) = delete;

  void assignAlarmService(IExtendedVigilService* service) override { service_ = service; }

  Status setAlarm(IAlarmSession** session, const char* limitText, double value, double limit) override;
  Status setAlarm(IAlarmSession** session, unsigned long value) override;
  Status setAlarm(IAlarmSession** session, long value) override;
  Status setAlarm(IAlarmSession** session, bool value) override;
  Ref<AlarmSession> setAlarm(const char* limitText, double value, double limit, MonitoringKind::Enum kind) override;
  void resetAlarm(IAlarmSession** session) override;

  // The configuration's status (negative: a PV failed), a monitored PV at all (a group
  // without "MonitoredPV" is refused as an empty one), the alarm name (ALARM_NAME_EMPTY
  // without one), then the monitored and inhibit PVs taken over.
  Status loadBasicPropertiesFrom(MonitoringConfig& config);

  Status status() const { return status_; }
  llvm::StringRef alarmName() const { return alarmName_.ref(); }
  const PvWrapper* monitoredPv() const { return monitored_.get(); }
  bool hasInhibit() const { return inhibitor_.hasPv(); }

 protected:
  // Whether this cycle evaluates: loaded, with its variable, and not inhibited.
  bool mayEvaluate_() { return status_ >= 0 && monitored_ && !inhibitor_.cyclicCheckInhibit(); }
  const char* unit_() const { return monitored_ ? monitored_->name() : ""; }

  IExtendedVigilService* service_ = nullptr;
  InlineText<64> alarmName_;
  std::unique_ptr<PvWrapper> monitored_;
  Status status_ = 0;
  Inhibitor inhibitor_;
};

}  // namespace KsAlarm
}  // namespace kest
