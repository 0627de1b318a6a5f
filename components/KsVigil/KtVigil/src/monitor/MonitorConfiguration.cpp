// Reading "Monitoring" groups: the variables' rules, the limit, settings and trigger
// visitors, and building the monitor of the group's kind.
#include "monitor/MonitorConfiguration.hpp"
#include "kest/EventArgs.hpp"
#include "kest/Log.hpp"
#include "monitor/DeviationMonitor.hpp"
#include "monitor/DiscreteMonitor.hpp"
#include "monitor/LevelMonitor.hpp"
#include "monitor/MonitorStatus.hpp"
#include "monitor/RateOfChangeMonitor.hpp"
#include "support/VigilStatus.hpp"

namespace kest {
namespace KsAlarm {

namespace {

// Collects the keys of a monitoring group through nested visitors and builds the matching monitor
// when the group ends. The outer visitor owns the configuration; the visitors for limits, settings
// and triggers write into it by reference and so must not outlive it. Keys may come in any order,
// since limits are loaded and monitors built only on leaving their group. A failed monitored or
// setpoint variable is remembered as a status that makes the build fail, while a failed inhibit
// variable is only logged.
constexpr const char* LOG_SOURCE = "KsVigil";

void logPv(Status status, llvm::StringRef name, const char* typeName = nullptr) {
  // The name is copied because a StringRef need not end in a null character; the copy lives until
  // the call is done.
  Internal::sendWith(Log::event(status, LOG_SOURCE), name.str().c_str(), typeName);
}

// A limit group: its four keys into the configuration, loaded into the target limit
// when the group is left; the nested limit's group inside it.
class MonitoringLimitVisitor final : public ExtendedConfigVisitorBase {
 public:
  MonitoringLimitVisitor(Limit& target, Limit* nested) : target_(target), nested_(nested) {}
  VisitorRef enterGroup(const char* name) override {
    const llvm::StringRef n(name);
    if (nested_ == nullptr || (n != "LowLowLimitEnable" && n != "HighHighLimitEnable")) return VisitorRef();
    // The nested visitor gets no further limit, which ends the nesting at one level. Which limit
    // it fills was already chosen by the enclosing low or high group, not by the name here.
    return VisitorRef(new MonitoringLimitVisitor(*nested_, nullptr));
  }
  bool property(IConfigProperty& p) override {
    const llvm::StringRef key = propertyKey(p);
    if (key == "LimitType") config_.type = p.getUint32(0);
    else if (key == "Limit") config_.value = p.getFloat64(0.0);
    else if (key == "LimitPV") config_.pvName = propertyText(p);
    else if (key == "LimitText") config_.text = propertyText(p);
    return true;
  }
  // Loading waits for the end of the group because type, value, variable name and text are needed
  // together. The result can be dropped here: the limit keeps its own status, and one bad limit
  // does not stop the others.
  bool leaveGroup() override {
    target_.loadFrom(config_);
    return true;
  }

 private:
  Limit::LimitConfig config_;
  Limit& target_;
  Limit* nested_;
};

// "Settings": the delay, and the hysteresis or the time constant by the kind.
class SettingsVisitor final : public ExtendedConfigVisitorBase {
 public:
  SettingsVisitor(MonitorKind kind, MonitoringConfig& config) : kind_(kind), config_(config) {}
  bool property(IConfigProperty& p) override {
    const llvm::StringRef key = propertyKey(p);
    if (key == "Delay") config_.delay = p.getFloat64(0.0);
    else if (!secondKey_().empty() && key == secondKey_()) config_.hysteresis = p.getFloat64(0.0);
    return true;
  }

 private:
  llvm::StringRef secondKey_() const {
    if (kind_ == MonitorKind::Discrete) return llvm::StringRef();
    return kind_ == MonitorKind::RateOfChange ? "TimeConstant" : "Hysteresis";
  }

  MonitorKind kind_;
  MonitoringConfig& config_;
};

// "TriggerValues": every value is one trigger text, whatever its key.
class TriggerValuesVisitor final : public ExtendedConfigVisitorBase {
 public:
  explicit TriggerValuesVisitor(MonitoringConfig& config) : config_(config) {}
  bool property(IConfigProperty& p) override {
    config_.triggers.push_back(propertyText(p));
    return true;
  }

 private:
  MonitoringConfig& config_;
};

// The monitor is created on the heap before loading because its evaluators keep references to it,
// and its address stays the same when it is appended. If loading fails, the unique_ptr destroys it
// and nothing is appended; otherwise release() gives up ownership to the list.
template <class M>
Status buildInto(Monitoring& monitoring, MonitoringConfig& config) {
  std::unique_ptr<M> monitor(new M(monitoring.clock()));
  const Status st = monitor->loadFrom(config);
  if (st < 0) return st;
  monitoring.append(monitor.release());
  return 0;
}

}  // namespace

// The status is written only on failure, so the caller must start it at 0. Each refusal is logged
// here, with the type name added when the type is the reason.
std::unique_ptr<PvWrapper> loadMonitoredPv(llvm::StringRef name, Status& status) {
  if (name.empty()) {
    status = MonitorStatus::PV_NAME_EMPTY;
    logPv(status, name);
    return nullptr;
  }
  std::unique_ptr<PvWrapper> pv(new PvWrapper(name));
  if (!pv->valid()) {
    status = MonitorStatus::PV_NOT_FOUND;
    logPv(status, name);
    return nullptr;
  }
  if (!pv->isArithmeticType()) {
    status = MonitorStatus::PV_TYPE_INVALID;
    logPv(status, name, pv->getTypeAsString());
    return nullptr;
  }
  return pv;
}

// An unusable inhibit variable gives null without a status: the monitor is still built and then
// runs uninhibited. An empty name means no inhibition and is not logged.
std::unique_ptr<PvWrapper> loadInhibitPv(llvm::StringRef name) {
  if (name.empty()) return nullptr;
  std::unique_ptr<PvWrapper> pv(new PvWrapper(name));
  if (!pv->valid()) {
    logPv(MonitorStatus::PV_NOT_FOUND, name);
    return nullptr;
  }
  if (!pv->isIntegralType()) {
    logPv(MonitorStatus::PV_TYPE_INVALID, name, pv->getTypeAsString());
    return nullptr;
  }
  return pv;
}

MonitoringVisitor::MonitoringVisitor(MonitorKind kind, llvm::StringRef alarmName, Monitoring& monitoring)
    : kind_(kind), monitoring_(monitoring) {
  // Copied, as the StringRef does not own its characters and the name is needed until the group is
  // left.
  config_.alarmName = alarmName.str();
}

bool MonitoringVisitor::property(IConfigProperty& p) {
  const llvm::StringRef key = propertyKey(p);
  // A failure is never cleared: a later valid key replaces the PV, not the status.
  Status failed = 0;
  if (key == "MonitoredPV") {
    config_.monitoredPv = loadMonitoredPv(propertyText(p), failed);
  } else if (key == "SetpointPV" && kind_ == MonitorKind::Deviation) {
    // A setpoint is read for deviation monitors only; for other kinds the key is ignored, so a bad
    // name there cannot fail the monitor.
    config_.setpointPv = loadMonitoredPv(propertyText(p), failed);
  } else if (key == "InhibitPV") {
    config_.inhibitPv = loadInhibitPv(propertyText(p));
  } else if (key == "Exclusive") {
    config_.exclusive = p.getBool(false);
  }
  if (failed < 0) config_.status = failed;
  return true;
}

VisitorRef MonitoringVisitor::enterGroup(const char* name) {
  const llvm::StringRef n(name);
  std::unique_ptr<Limit>* limits = config_.limits;
  if (n == "LowLimitEnable")
    return VisitorRef(
        new MonitoringLimitVisitor(*limits[MonitoringConfig::LowSlot], limits[MonitoringConfig::LowLowSlot].get()));
  if (n == "HighLimitEnable")
    return VisitorRef(
        new MonitoringLimitVisitor(*limits[MonitoringConfig::HighSlot], limits[MonitoringConfig::HighHighSlot].get()));
  if (n == "Settings") return VisitorRef(new SettingsVisitor(kind_, config_));
  if (n == "TriggerValues" && kind_ == MonitorKind::Discrete) return VisitorRef(new TriggerValuesVisitor(config_));
  return VisitorRef();
}

// Builds the monitor now that all keys and subgroups are read. A failed build is logged and still
// returns true, so one refused monitor is not reported as a failure of the whole read.
bool MonitoringVisitor::leaveGroup() {
  Status st = 0;
  switch (kind_) {
    case MonitorKind::Level: st = buildInto<LevelMonitor>(monitoring_, config_); break;
    case MonitorKind::Deviation: st = buildInto<DeviationMonitor>(monitoring_, config_); break;
    case MonitorKind::RateOfChange: st = buildInto<RateOfChangeMonitor>(monitoring_, config_); break;
    case MonitorKind::Discrete: st = buildInto<DiscreteMonitor>(monitoring_, config_); break;
  }
  if (st < 0) Log::event(st, VigilStatus::NOT_OPEN_FOR_READING, LOG_SOURCE).send();
  return true;
}

VisitorRef Monitoring::monitorVisitor(llvm::StringRef type, llvm::StringRef alarmName) {
  // Left unset here, because every branch below either assigns it or returns. An unknown type
  // yields an empty visitor and no monitor.
  MonitorKind kind;
  if (type == "Level") kind = MonitorKind::Level;
  else if (type == "Deviation") kind = MonitorKind::Deviation;
  else if (type == "RateOfChange") kind = MonitorKind::RateOfChange;
  else if (type == "DiscreteValueMonitoring") kind = MonitorKind::Discrete;
  else return VisitorRef();
  return VisitorRef(new MonitoringVisitor(kind, alarmName, *this));
}

}  // namespace KsAlarm
}  // namespace kest
