// The local alarm service's operations, its binding of a core, the reading of the
// declared alarms, and the two factories.
#include "service/LocalAlarmService.hpp"
#include "kest/platform/IConfigService.hpp"
#include "service/CoreAlarmService.hpp"
#include "support/ServiceLookup.hpp"
#include "support/VigilStatus.hpp"

namespace kest {
namespace KsAlarm {

namespace {
bool emptyName(const char* name) { return name == nullptr || *name == '\0'; }
}  // namespace

// Takes the core service's instance name, so a component finds its alarm service under the same
// name as a core's. There are no snippets here, hence the null for the configuration map.
LocalAlarmService::LocalAlarmService()
    : ServiceBase<IVigilService>(CoreAlarmService::INSTANCE_NAME), tracker_(sessions_, this, true), configurationMap_(nullptr) {}

LocalAlarmService::~LocalAlarmService() = default;

// An undeclared name is an error here, whereas the core raises unconfigured alarms and only logs
// them. Callers must test the status before they use `properties`.
Status LocalAlarmService::declared_(const char* name, Ref<PropertySet>& properties) const {
  bool found = false;
  properties = configurationMap_.find(name, &found);
  return found ? Status(0) : Status(VigilStatus::NOT_DECLARED);
}

int32_t LocalAlarmService::createOrSetExisting(const char* name, uint32_t* id, IAlarmSession** session) {
  if (emptyName(name) || id == nullptr) return Code::NULL_ARGUMENT;
  Ref<PropertySet> properties;
  Status st = declared_(name, properties);
  if (st < 0) return st;
  Ref<AlarmSession> s;
  bool created = false;
  // The id passed in selects the session to reuse; below it is overwritten with the id of the
  // session found or created.
  st = tracker_.setExisitingOrCreateNew(*id, name, *properties, &s, created);
  if (st < 0) return st;
  // Only a new session is activated, so repeated calls with the same id do not raise the alarm
  // again. Local alarms carry no attached values from here, hence the null.
  if (created) s->activate(nullptr);
  *id = s->getId();
  handOut(s, session);
  return 0;
}

int32_t LocalAlarmService::createAndSetNew(const char* name, IAlarmSession** session) {
  if (emptyName(name)) return Code::NULL_ARGUMENT;
  Ref<PropertySet> properties;
  Status st = declared_(name, properties);
  if (st < 0) return st;
  Ref<AlarmSession> s;
  st = tracker_.createNew(name, *properties, &s);
  if (st < 0) return st;
  // Activated once the tracker has entered it and before it is handed out, so the caller receives
  // a session already raised.
  s->activate(nullptr);
  handOut(s, session);
  return 0;
}

int32_t LocalAlarmService::create(const char* name, IAlarmBuilder** builder, IAlarmSession** session) {
  if (emptyName(name) || builder == nullptr) return Code::NULL_ARGUMENT;
  Ref<PropertySet> properties;
  Status st = declared_(name, properties);
  if (st < 0) return st;
  Ref<AlarmSession> s;
  bool created = false;
  // Searches by name and not by id, so a second call for the same alarm can get the existing
  // session back.
  st = tracker_.setExisitingOrCreateNewByName_(name, *properties, &s, created);
  if (st < 0) return st;
  *builder = nullptr;
  // A builder is given only for a new session, which is left for the caller to activate. For an
  // existing one the builder output stays null while the call still returns 0, so callers must
  // check it.
  if (created) {
    KeyValueContainer* values = new KeyValueContainerBuffer(s.get());
    // No Ref holds the container here; this reference goes to the caller along with the pointer.
    values->addRef();
    *builder = values;
  }
  handOut(s, session);
  return 0;
}

// The mode is ignored: only sessions raised here are searched, and a dotted name is compared whole
// instead of being split into context and alarm.
int32_t LocalAlarmService::findSessionByName(const char* name, IAlarmSession** session, uint32_t) {
  if (name == nullptr || session == nullptr) return Code::NULL_ARGUMENT;
  Ref<AlarmSession> found;
  {
    KV::Core::MutexLock g(sessions_.lock());
    const IsSessionWithName byName{name};
    SessionEntry* e = sessions_.findFirstNamed(
        name, [&byName](const SessionEntry& at) { return (at.flags & SessionFlags::RAISED) != 0 && byName(at); });
    // Copying the Ref under the lock keeps the session alive if its entry is removed before it is
    // handed out.
    if (e != sessions_.end()) found = e->session;
  }
  if (!found) return VigilStatus::SESSION_NOT_FOUND;
  handOut(found, session);
  return 0;
}

int32_t LocalAlarmService::findSessionById(uint32_t id, IAlarmSession** session, uint32_t) {
  if (session == nullptr) return Code::NULL_ARGUMENT;
  Ref<AlarmSession> found;
  {
    KV::Core::MutexLock g(sessions_.lock());
    SessionEntry* e = sessions_.findById(id);
    // An entry without RAISED is treated like a missing one, as in the search by name.
    if (e != sessions_.end() && (e->flags & SessionFlags::RAISED) != 0) found = e->session;
  }
  if (!found) return VigilStatus::SESSION_NOT_FOUND;
  handOut(found, session);
  return 0;
}

// Registry and branch play no part. A session not raised here gives 0; one raised here gives 3
// while no core handler is bound and 1 once there is one.
uint32_t LocalAlarmService::getAccess(uint32_t id, IRegistry*, bool) {
  bool raised = false;
  {
    KV::Core::MutexLock g(sessions_.lock());
    SessionEntry* e = sessions_.findById(id);
    raised = e != sessions_.end() && (e->flags & SessionFlags::RAISED) != 0;
  }
  if (!raised) return 0;
  return handler_.empty() ? 3u : 1u;
}

void LocalAlarmService::sessionActivated(AlarmSession& session) {
  // The locked pointer keeps the handler alive during the mapping call.
  Tavik::Pointer<IAlarmHandlerService> h = handler_.lock();
  if (h) {
    // The component's instance name is the context, so the core can tell which component the
    // session comes from.
    h->mapSession(componentRegistry_ != nullptr ? componentRegistry_->getInstanceName() : nullptr, session);
    return;
  }
  // With no core to map the session, the component's own registry becomes its owner.
  session.changeOwner(Registry(componentRegistry_));
}

// Counts the steps up from the component's registry: 0 for that registry itself, 1 for its parent,
// and -1 when the given one is not on the way to the root.
int32_t LocalAlarmService::distance_(const Tavik::Pointer<IRegistry>& registry) const {
  int32_t steps = 0;
  Tavik::Pointer<IRegistry> at(componentRegistry_);
  while (at) {
    if (at == registry) return steps;
    Tavik::Pointer<IRegistry> up;
    at->parent(up);
    at = up;
    ++steps;
  }
  return -1;
}

void LocalAlarmService::onService(KV::IAbstractService* service) {
  if (service == nullptr || !kest::Internal::offers<IAlarmHandlerService>(*service)) return;
  auto* offered = static_cast<IAlarmHandlerService*>(service);
  Tavik::Pointer<IAlarmHandlerService> bound = handler_.lock();
  if (bound.get() != offered) {
    // The registry reports its own services first and then its ancestors', nearest
    // first; a handler further up than the bound one does not replace it.
    const int32_t offeredDistance = distance_(offered->parent());
    const int32_t boundDistance = bound ? distance_(bound->parent()) : -1;
    // The nearer handler wins. With the bound one 2 steps away, an offer at 1 replaces it, while
    // one at 2, at 3 or off the path (-1) does not. With nothing bound, or the bound one off the
    // path, the offer is taken whatever its distance.
    if (!bound || boundDistance < 0 || (offeredDistance >= 0 && offeredDistance < boundDistance)) {
      handler_.assign(service);
    }
  }
  // Locked afresh because the binding may just have changed; the link must go to the handler now
  // in use.
  Tavik::Pointer<IAlarmHandlerService> now = handler_.lock();
  if (now) configurationMap_.setCategoryMappingLink(&now->getCategoryMapping());
  // Read again after the category link is set, so the declared alarms are loaded with the bound
  // core's categories in place.
  if (componentRegistry_ != nullptr) readComponentAlarmConfig_();
}

void LocalAlarmService::onRegistration(const Tavik::Pointer<IRegistry>& registry) {
  if (!registry) return;
  // Set before the listener is added, since onService measures distances from this registry and
  // reads the configuration only when it is set.
  componentRegistry_ = registry.get();
  tracker_.setRegistry(registry);
  registry->addListener(this);
  // Read here as well, so that a component without any core above it still has its declared
  // alarms.
  readComponentAlarmConfig_();
  ServiceBase<IVigilService>::onRegistration(registry);
}

void LocalAlarmService::onUnregistration(const Tavik::Pointer<IRegistry>& registry) {
  if (componentRegistry_ != nullptr) componentRegistry_->removeListener(this);
  ServiceBase<IVigilService>::onUnregistration(registry);
}

void LocalAlarmService::readComponentAlarmConfig_() {
  if (componentRegistry_ == nullptr) return;
  Tavik::Pointer<IConfigService> config = lookupService<IConfigService>("kest.Com.Config");
  // Without a configuration service or an "Alarms" section the declarations stay as they were; if
  // none were loaded before, the raising calls answer NOT_DECLARED.
  if (!config) return;
  IConfigReader* reader = config->openForReading(componentRegistry_->getInstanceName(), "Alarms", 0);
  if (reader == nullptr) return;
  if (reader->enterGroup("kest.Vigil.Core.Configuration") == 0) configurationMap_.loadFrom(*reader, nullptr);
  reader->leaveGroup();
  // An opened section has to be given back; the returns above all come before one is open.
  config->closeSection(reader);
}

IVigilService* StdVigilFactory::createAlarmService(IRegistry* registry) {
  if (registry == nullptr) return nullptr;
  auto* service = new LocalAlarmService();
  // A service that could not be registered is removed again and null returned, so the caller does
  // not get one that no registry knows.
  if (registry->registerService(Tavik::Pointer<IService>(service), this) < 0) {
    service->remove();
    return nullptr;
  }
  return service;
}

StdSessionFactory::StdSessionFactory(IEventService* events) : ServiceBase<ISessionFactory>("kest.Vigil.SessionFactory") {
  // The event service is set on the AlarmSession class and not on this factory, so it applies
  // beyond the sessions made here. A null leaves the present setting alone.
  if (events != nullptr) AlarmSession::setEvents(events);
}

// The session is only created: it enters no table and is not activated, both of which are left to
// the caller.
Ref<AlarmSession> StdSessionFactory::createSession(const char* name, PropertySet* properties,
                                                   IActivationHandler* handler, const Registry& registry) {
  if (name == nullptr || properties == nullptr) return Ref<AlarmSession>();
  return AlarmSession::create(name, *properties, handler, registry);
}

}  // namespace KsAlarm
}  // namespace kest
