// How a component other than the alarm component raises its own named alarms: the
// component declares Alarm objects on an AlarmSystemAdapter and attaches the adapter
// to its registry. The adapter listens there; when the registry reports an alarm
// factory (the platform's basic factory, IAlarmFactory, which takes precedence, or the
// alarm component's IVigilFactory while nothing is bound), it has the factory make an
// alarm service for the registry and keeps that service weakly. While none is bound,
// every alarm operation does nothing; nothing is replayed when one binds later.
//
// The basic service addresses alarms by their index (declaration order from 0) and
// takes at most one text; the alarm component's service addresses them by name and
// takes attached values through its builder.
#pragma once
#include <cstdint>
#include <string>
#include "kest/Log.hpp"
#include "kest/Service.hpp"
#include "kest/Status.hpp"
#include "kest/alarm/AlarmSession.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IServiceCallback.hpp"

namespace kest {

class AlarmSystemAdapter;

template <class T>
struct AlarmInfo {
  const char* name;
  T value;
};

class Alarm;

class AlarmBuilder {
 public:
  AlarmBuilder(AlarmSystemAdapter& adapter, const Alarm& alarm, IAlarmBuilder* builder);
  AlarmBuilder(const AlarmBuilder& other);
  AlarmBuilder& operator=(const AlarmBuilder&) = delete;
  ~AlarmBuilder();

  AlarmBuilder attach_(const AlarmInfo<const char*>& info);
  AlarmBuilder attach_(const AlarmInfo<int32_t>& info);
  AlarmBuilder attach_(const AlarmInfo<uint32_t>& info);
  AlarmBuilder attach_(const AlarmInfo<double>& info);
  AlarmBuilder linkLogEvent_(const Log::EventRef& event);
  // Raises the alarm with what was attached.
  void set();

  IAlarmBuilder* serviceBuilder() const { return builder_; }
  const char* text() const { return text_; }

 private:
  AlarmSystemAdapter& adapter_;
  const Alarm& alarm_;
  IAlarmBuilder* builder_;
  const char* text_ = nullptr;
};

class Alarm {
 public:
  Alarm(AlarmSystemAdapter& adapter, uint32_t index, const char* name);
  void set();
  void reset();
  // Raises and at once resets the alarm.
  void setDiscrete();
  AlarmBuilder create();

  uint32_t index() const { return index_; }
  const char* name() const { return name_.c_str(); }

 private:
  friend class AlarmBuilder;
  AlarmSystemAdapter& adapter_;
  uint32_t index_;
  std::string name_;
};

class AlarmSystemAdapter : public IServiceCallback {
 public:
  AlarmSystemAdapter() = default;
  ~AlarmSystemAdapter() override;
  AlarmSystemAdapter(const AlarmSystemAdapter&) = delete;
  AlarmSystemAdapter& operator=(const AlarmSystemAdapter&) = delete;

  // 0xC09003EF for null, -1 when attached already (the first registry stays), else
  // listens at the registry and answers 0.
  Status attachTo(IRegistry* registry);
  void onService(KV::IAbstractService* service) override;

  uint32_t alarmCount() const { return count_; }
  IRegistry* registry() const { return registry_; }
  bool basic() const { return basic_; }
  bool bound() const { return !service_.empty(); }

 private:
  friend class Alarm;
  friend class AlarmBuilder;
  void assign_(IService* service);

  WeakServiceRef<IService> service_;
  uint32_t count_ = 0;
  IRegistry* registry_ = nullptr;
  bool basic_ = false;
};

}  // namespace kest
