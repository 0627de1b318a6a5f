// The alarm component's factory and the local alarm service it makes for another
// component's registry, as the components that raise their own alarms see them (the
// component alarm adapter of the framework). The alarm library implements both.
//
// Slot orders are part of the contract with separately built libraries:
// - IVigilFactory: the IService operations, then createAlarmService.
// - IVigilService: the IService operations, then getAccess, createAndSetNew,
//   createOrSetExisting, create, findSessionByName, findSessionById.
// Statuses: 0xC09003EF a null or empty argument, 0xC0901342 an alarm name the
// component's alarm configuration does not define, 0xC0901324 no such session.
#pragma once
#include <cstdint>
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/IService.hpp"
#include "kest/alarm/AlarmSession.hpp"

namespace kest {

class IVigilService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x14500637u};

  // Search modes of the session look-ups.
  enum SearchMode : uint32_t { RAISED_HERE = 0, OWNED_BY_CORE = 1 };

  // What a registry may do with the session of `id`: 0 none, 1 see, 3 see and
  // acknowledge; `branch` extends the question to the registry's siblings.
  virtual uint32_t getAccess(uint32_t id, IRegistry* registry, bool branch) = 0;
  // Always a new instance, set at once; `session` (optional) receives it with one
  // count for the caller.
  virtual int32_t createAndSetNew(const char* name, IAlarmSession** session) = 0;
  // Raises the alarm: the tracked instance of `*id` (or, as the alarm is configured,
  // of the name) again, else a new one; `*id` receives the instance id.
  virtual int32_t createOrSetExisting(const char* name, uint32_t* id, IAlarmSession** session) = 0;
  // A new instance that only the builder's set raises, with a counted builder in
  // `*builder`; null in `*builder` when an active instance of the name was set again
  // instead.
  virtual int32_t create(const char* name, IAlarmBuilder** builder, IAlarmSession** session) = 0;
  // The first active instance of the name, counted for the caller.
  virtual int32_t findSessionByName(const char* name, IAlarmSession** session, uint32_t mode) = 0;
  virtual int32_t findSessionById(uint32_t id, IAlarmSession** session, uint32_t mode) = 0;
};

class IVigilFactory : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0xD30AEB1Du};

  // Makes the local alarm service of a component registry and registers it there;
  // the registry holds it, the caller gets no count. Null for a null registry or a
  // refused registration.
  virtual IVigilService* createAlarmService(IRegistry* registry) = 0;
};

}  // namespace kest
