// The platform's basic alarm system: a factory that a controller may offer at the
// communication service, and the alarm service it makes for a component registry.
// Its alarms are addressed by number (the component's index of the alarm, counted
// from 0 in declaration order); a component prefers it to the alarm component.
//
// Slot orders: IAlarmFactory: the IService operations, then createAlarmService.
// IAlarmService: the IService operations, then setAlarm, setAlarmText, resetAlarm.
#pragma once
#include <cstdint>
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IService.hpp"

namespace kest {

class IAlarmService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x935AD1BAu};

  virtual int32_t setAlarm(uint32_t number) = 0;
  // The same with a text shown with the alarm (copied; null is no text).
  virtual int32_t setAlarmText(uint32_t number, const char* text) = 0;
  virtual int32_t resetAlarm(uint32_t number) = 0;
};

class IAlarmFactory : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xDBD6F84Bu};

  // The alarm service of `registry` for `alarmCount` alarms, numbered 0 to
  // alarmCount - 1; the factory keeps it (the caller gets no count), null when refused.
  virtual IAlarmService* createAlarmService(IRegistry* registry, uint32_t alarmCount) = 0;
};

}  // namespace kest
