// The alarm service of another component (user management, recipes) that raises its
// own declared alarms without an alarm core of its own, and the library's two
// factories: "kest.Vigil.Factory" makes a local service for a component's registry and
// registers it there as "kest.Vigil.Service"; "kest.Vigil.SessionFactory" makes bare
// sessions for other components.
//
// The local service reads the component's declared alarms from the group
// "kest.Vigil.Core.Configuration" of the section "Alarms" of the configuration named
// after the component's registry, at registration and again whenever a core's handler
// service becomes visible from that registry. Until a handler is bound its sessions are
// owned by the component's registry and nobody maps them; afterwards the nearest core
// maps each fresh activation under the component registry's name. The declared alarms
// are published as counted tables (see ConfigurationMap), so a reload in the background
// never frees what a component's task is looking up.
#pragma once
#include <cstdint>
#include "kest/Service.hpp"
#include "kest/alarm/VigilService.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IServiceCallback.hpp"
#include "service/AlarmServices.hpp"
#include "service/ConfigurationMap.hpp"
#include "service/HandlerService.hpp"
#include "session/LocalSessionTracker.hpp"
#include "session/SessionContainer.hpp"

namespace kest {
namespace KsAlarm {

class LocalAlarmService final : public ServiceBase<IVigilService>, public IActivationHandler, public IServiceCallback {
 public:
  LocalAlarmService();
  ~LocalAlarmService() override;

  bool hasInterface(const KV::IfIdentifierType& id) const override {
    return id == IVigilService::id_ || id == IService::id_;
  }

  uint32_t getAccess(uint32_t id, IRegistry* registry, bool branch) override;
  int32_t createAndSetNew(const char* name, IAlarmSession** session) override;
  int32_t createOrSetExisting(const char* name, uint32_t* id, IAlarmSession** session) override;
  int32_t create(const char* name, IAlarmBuilder** builder, IAlarmSession** session) override;
  int32_t findSessionByName(const char* name, IAlarmSession** session, uint32_t mode) override;
  int32_t findSessionById(uint32_t id, IAlarmSession** session, uint32_t mode) override;
  void sessionActivated(AlarmSession& session) override;
  // Binds the nearest core's handler service visible from the component's registry.
  void onService(KV::IAbstractService* service) override;
  void onRegistration(const Tavik::Pointer<IRegistry>& registry) override;
  void onUnregistration(const Tavik::Pointer<IRegistry>& registry) override;

  Tavik::Pointer<IAlarmHandlerService> handler() const { return handler_.lock(); }
  ConfigurationMap& configurationMap() { return configurationMap_; }
  SessionContainer& sessions() { return sessions_; }

 private:
  void readComponentAlarmConfig_();
  // Steps from the component's registry up to `registry` (-1 when it is no ancestor).
  int32_t distance_(const Tavik::Pointer<IRegistry>& registry) const;
  // The declared alarm's properties (counted), or NOT_DECLARED.
  Status declared_(const char* name, Ref<PropertySet>& properties) const;

  SessionContainer sessions_;
  LocalSessionTracker tracker_;
  WeakServiceRef<IAlarmHandlerService> handler_;
  ConfigurationMap configurationMap_;
  IRegistry* componentRegistry_ = nullptr;
};

class StdVigilFactory final : public ServiceBase<IVigilFactory> {
 public:
  StdVigilFactory() : ServiceBase<IVigilFactory>("kest.Vigil.Factory") {}
  IVigilService* createAlarmService(IRegistry* registry) override;
};

class StdSessionFactory final : public ServiceBase<ISessionFactory> {
 public:
  // Hands the event service (may be none) to all sessions.
  explicit StdSessionFactory(IEventService* events);
  Ref<AlarmSession> createSession(const char* name, PropertySet* properties, IActivationHandler* handler,
                                  const Registry& registry) override;
};

}  // namespace KsAlarm
}  // namespace kest
