// Setting and resetting a monitor's alarm through the core alarm service, and the load
// step that every monitor kind shares.
#include "monitor/MonitorBase.hpp"
#include "kest/EventArgs.hpp"
#include "kest/Log.hpp"
#include "monitor/MonitorStatus.hpp"
#include "monitor/MonitoringConfig.hpp"

namespace kest {
namespace KsAlarm {

namespace {

// Raises and resets alarms as sessions of the alarm service and takes over the settings common to
// all monitors. Discrete values go through a builder obtained with a raw session slot, while limit
// alarms use a local session tagged with its kind. In both ways the values are attached first and
// the builder is set last. Without a service nothing is raised, and callers recognise that by the
// empty session.
constexpr const char* MONITORED_VALUE = "MonitoredValue";

// create of the service with a builder; the builder (counted) or null.
template <class Attach>
Status setWithBuilder(IExtendedVigilService* service, const char* name, IAlarmSession** session, Attach attach) {
  // A missing service is no error: the slot stays as it was, and the caller judges success by the
  // session, not by this status.
  if (service == nullptr) return 0;
  IAlarmBuilder* builder = nullptr;
  const Status st = service->create(name, &builder, session);
  if (st < 0) return st;
  if (builder == nullptr) return Code::NULL_POINTER;
  attach(*builder);
  builder->set();
  builder->release();
  return 0;
}

}  // namespace

Status rejectMissingPv() {
  Internal::sendWith(Log::event(MonitorStatus::PV_NAME_EMPTY, "KsVigil"), "");
  return MonitorStatus::PV_NAME_EMPTY;
}

Status MonitorBase::setAlarm(IAlarmSession** session, const char* limitText, double value, double limit) {
  // The unit argument carries the name of the monitored variable, or an empty text without one.
  const char* unit = unit_();
  return setWithBuilder(service_, alarmName_.c_str(), session, [&](IAlarmBuilder& b) {
    if (limitText != nullptr) b.attachString("LimitText", limitText);
    b.attachUnitValue("Limit", limit, unit);
    b.attachUnitValue(MONITORED_VALUE, value, unit);
  });
}

Status MonitorBase::setAlarm(IAlarmSession** session, unsigned long value) {
  return setWithBuilder(service_, alarmName_.c_str(), session,
                        [&](IAlarmBuilder& b) { b.attachUInt32(MONITORED_VALUE, static_cast<uint32_t>(value)); });
}

Status MonitorBase::setAlarm(IAlarmSession** session, long value) {
  return setWithBuilder(service_, alarmName_.c_str(), session,
                        [&](IAlarmBuilder& b) { b.attachInt32(MONITORED_VALUE, static_cast<int32_t>(value)); });
}

Status MonitorBase::setAlarm(IAlarmSession** session, bool value) {
  return setWithBuilder(service_, alarmName_.c_str(), session,
                        [&](IAlarmBuilder& b) { b.attachBoolean(MONITORED_VALUE, value); });
}

Ref<AlarmSession> MonitorBase::setAlarm(const char* limitText, double value, double limit,
                                        MonitoringKind::Enum kind) {
  if (service_ == nullptr) return Ref<AlarmSession>();
  Ref<KeyValueContainer> builder;
  Ref<AlarmSession> session = service_->createLocalSession(alarmName_.c_str(), &builder);
  if (!session) return session;
  if (!builder) {
    session->disable();  // never activated: closed so that the core's table lets it go
    return Ref<AlarmSession>();
  }
  // The kind is tagged before set(), so the session already carries it when the alarm is raised.
  session->setMonitoringKind(kind);
  const char* unit = unit_();
  builder->attachString("LimitText", limitText != nullptr ? limitText : "");
  builder->attachUnitValue("Limit", limit, unit);
  builder->attachUnitValue(MONITORED_VALUE, value, unit);
  builder->set();
  return session;
}

void MonitorBase::resetAlarm(IAlarmSession** session) {
  // A null or empty slot is accepted, so resetting twice does nothing the second time.
  if (session == nullptr || *session == nullptr) return;
  IAlarmSession* s = *session;
  *session = nullptr;
  // Reset comes before release, because the session may not be used once this reference is given
  // up.
  s->reset();
  s->release();
}

// The checks come before anything is moved, so a refused configuration keeps its variables. With
// an empty alarm name the status member stays unchanged, but the monitor still cannot evaluate, as
// it has no monitored variable yet.
Status MonitorBase::loadBasicPropertiesFrom(MonitoringConfig& config) {
  status_ = config.status;
  if (status_ < 0) return status_;
  if (!config.monitoredPv) return status_ = rejectMissingPv();
  if (config.alarmName.empty()) return MonitorStatus::ALARM_NAME_EMPTY;
  alarmName_.assign(config.alarmName);
  monitored_ = static_cast<std::unique_ptr<PvWrapper>&&>(config.monitoredPv);
  inhibitor_.setPv(static_cast<std::unique_ptr<PvWrapper>&&>(config.inhibitPv));
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
