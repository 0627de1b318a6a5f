// The monitor configuration: the visitors that read an alarm's "Monitoring" group for a
// level, deviation, rate-of-change or discrete monitor, judge its variables as they are
// read, and build, load and append the monitor when the group is left. A monitor whose
// load fails is logged (0xC090133A with the load's status as origin) and not built; the
// alarm definition is stored in any case.
//
// Keys and groups below "Monitoring" (names compared exactly, others ignored):
// "MonitoredPV", "InhibitPV", "Exclusive", "SetpointPV" (deviation); the groups
// "LowLimitEnable" and "HighLimitEnable" with "LimitType", "Limit", "LimitPV",
// "LimitText" and one nested "LowLowLimitEnable" or "HighHighLimitEnable" group of the
// same keys; "Settings" with "Delay" and "Hysteresis" (level, deviation) or
// "TimeConstant" (rate of change); "TriggerValues" (discrete), one text per key.
#pragma once
#include <memory>
#include <string>
#include "kest/Status.hpp"
#include "llvm/ADT/StringRef.h"
#include "monitor/Monitoring.hpp"
#include "monitor/MonitoringConfig.hpp"
#include "monitor/PvWrapper.hpp"
#include "service/ConfigVisitor.hpp"

namespace kest {
namespace KsAlarm {

enum class MonitorKind { Level, Deviation, RateOfChange, Discrete };

// The monitored and setpoint variables' rules: a variable of an arithmetic type, or
// none with the failure logged and stored in `status`.
std::unique_ptr<PvWrapper> loadMonitoredPv(llvm::StringRef name, Status& status);
// The inhibit variable's rules: a variable of an integral type, or none (a missing or
// unusable one logged); the status is not touched.
std::unique_ptr<PvWrapper> loadInhibitPv(llvm::StringRef name);

class MonitoringVisitor final : public ExtendedConfigVisitorBase {
 public:
  MonitoringVisitor(MonitorKind kind, llvm::StringRef alarmName, Monitoring& monitoring);

  VisitorRef enterGroup(const char* name) override;
  bool leaveGroup() override;
  bool property(IConfigProperty& property) override;

  MonitoringConfig& config() { return config_; }

 private:
  MonitorKind kind_;
  Monitoring& monitoring_;
  MonitoringConfig config_;
};

}  // namespace KsAlarm
}  // namespace kest
