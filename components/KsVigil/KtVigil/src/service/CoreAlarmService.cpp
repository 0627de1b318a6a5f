// Raising, finding, counting and access of the core's alarm sessions, the definition
// look-up under the reload guard, and the core's registration.
#include "service/CoreAlarmService.hpp"
#include "session/SessionShared.hpp"
#include "kest/Log.hpp"
#include "llvm/ADT/SmallVector.h"
#include "service/CategoryMap.hpp"
#include "service/QuerySource.hpp"
#include "support/VigilStatus.hpp"

namespace kest {
namespace KsAlarm {

namespace {

// Null is tested before the first character is read, so entry points can pass their raw argument
// straight in.
bool emptyName(const char* name) { return name == nullptr || *name == '\0'; }

// A dotted name as context path (before its last ".") and alarm name (after it).
bool splitContext(llvm::StringRef full, llvm::StringRef& context, llvm::StringRef& name) {
  // The last dot decides: "Plant.Line1.Overheat" gives the context "Plant.Line1" and the name
  // "Overheat".
  const size_t dot = full.rfind('.');
  // Without a dot the context is left as the caller passed it, and false tells the caller to
  // compare the name alone.
  if (dot == llvm::StringRef::npos) {
    name = full;
    return false;
  }
  context = full.substr(0, dot);
  name = full.substr(dot + 1);
  return true;
}

}  // namespace

// The reference added here belongs to whoever receives the raw pointer, so the session outlives
// the caller's local Ref. With no output nothing is added, so a caller that does not want the
// session has nothing to release.
void handOut(const Ref<AlarmSession>& session, IAlarmSession** output) {
  if (output == nullptr) return;
  if (session) session->addRef();
  *output = session.get();
}

// Members are constructed in the order the header declares them: sessions_ before tracker_, and
// attachedValuesTracker_ before configurationMap_. Keep that order, as the earlier one of each
// pair is handed to the later one here.
CoreAlarmService::CoreAlarmService(IAlarmHandlerService& handler)
    : ServiceBase<IExtendedVigilService>(INSTANCE_NAME),
      handler_(handler),
      tracker_(sessions_, this, false),
      handlerNotification_(*this),
      configurationMap_(&attachedValuesTracker_) {}

CoreAlarmService::~CoreAlarmService() = default;

void CoreAlarmService::logWithName_(int32_t status, llvm::StringRef name) const {
  Log::EventRef e = Log::event(status, registry_);
  if (e) {
    // A StringRef need not end in a zero byte, so a terminated copy is made for the event.
    e->attach(name.str().c_str());
    e.send();
  }
}

Status CoreAlarmService::lookup_(llvm::StringRef name, Ref<PropertySet>& properties, bool& configured) {
  // A refused entry returns before the outputs are touched and without leaveLookup, which belongs
  // only to an entry that succeeded.
  if (!reloadGuard_.enterLookup()) {
    logWithName_(VigilStatus::RELOAD_BUSY, name);
    return VigilStatus::RELOAD_BUSY;
  }
  // An unconfigured name is no error: the status is still 0, and callers tell the case by this
  // flag alone.
  configured = false;
  properties = configurationMap_.find(name, &configured);
  reloadGuard_.leaveLookup();
  return 0;
}

// A configured alarm takes the values of its own definition, an unconfigured one those the
// snippets inject for its name. With `forced` a container comes back even when there is nothing to
// attach, because create and createLocalSession hand it out as the builder; otherwise an empty Ref
// saves the allocation.
Ref<KeyValueContainer> CoreAlarmService::attachments_(AlarmSession& session, bool configured, bool forced) const {
  if (configured) {
    const PropertySet& p = session.properties();
    if (!forced && !p.attachedValues) return Ref<KeyValueContainer>();
    Ref<KeyValueContainer> values(new KeyValueContainerBuffer(&session));
    // Tested again because a forced call gets here without attached values and then returns an
    // empty container.
    if (p.attachedValues) p.attachedValues->attach(*values);
    return values;
  }
  if (!forced && attachedValuesTracker_.empty()) return Ref<KeyValueContainer>();
  Ref<KeyValueContainer> values(new KeyValueContainerBuffer(&session));
  attachedValuesTracker_.injectValues(session.name(), *values);
  return values;
}

int32_t CoreAlarmService::createOrSetExisting(const char* name, uint32_t* id, IAlarmSession** session) {
  // The id is needed as input and output: the tracker looks for the session under it, and the id
  // of the session actually used is written back at the end.
  if (emptyName(name) || id == nullptr) return Code::NULL_ARGUMENT;
  Ref<PropertySet> properties;
  bool configured = false;
  Status st = lookup_(name, properties, configured);
  if (st < 0) return st;
  Ref<AlarmSession> s;
  bool created = false;
  st = tracker_.setExisitingOrCreateNew(*id, name, *properties, &s, created);
  if (st < 0) return st;
  // Only a new session is logged, given values and activated; one that was already there is just
  // handed out again. An unconfigured alarm is still raised, and the log entry is its only trace.
  if (created) {
    if (!configured) logWithName_(VigilStatus::NOT_CONFIGURED, name);
    Ref<KeyValueContainer> values = attachments_(*s, configured, false);
    s->activate(values.get());
  }
  *id = s->getId();
  handOut(s, session);
  return 0;
}

// The look-up comes first, so a running load leaves no session behind. The session returned is in
// the table but not yet active; the caller collects its attachments and activates it.
Status CoreAlarmService::newSession_(const char* name, Ref<AlarmSession>& session, bool& configured) {
  Ref<PropertySet> properties;
  const Status st = lookup_(name, properties, configured);
  if (st < 0) return st;
  if (!configured) logWithName_(VigilStatus::NOT_CONFIGURED, name);
  return tracker_.createNew(name, *properties, &session);
}

// The session output is optional: the alarm is raised either way, as handOut ignores a null
// output.
int32_t CoreAlarmService::createAndSetNew(const char* name, IAlarmSession** session) {
  if (emptyName(name)) return Code::NULL_ARGUMENT;
  Ref<AlarmSession> s;
  bool configured = false;
  const Status st = newSession_(name, s, configured);
  if (st < 0) return st;
  Ref<KeyValueContainer> values = attachments_(*s, configured, false);
  s->activate(values.get());
  handOut(s, session);
  return 0;
}

// Unlike createAndSetNew this does not activate the session. The caller gets the builder, to which
// values can be added first.
int32_t CoreAlarmService::create(const char* name, IAlarmBuilder** builder, IAlarmSession** session) {
  if (emptyName(name) || builder == nullptr) return Code::NULL_ARGUMENT;
  Ref<AlarmSession> s;
  bool configured = false;
  const Status st = newSession_(name, s, configured);
  if (st < 0) return st;
  Ref<KeyValueContainer> values = attachments_(*s, configured, true);
  // The local Ref gives up its reference on return, so the caller needs one of its own for the raw
  // pointer.
  if (values) values->addRef();
  *builder = values.get();
  handOut(s, session);
  return 0;
}

// Each failure becomes an empty Ref, and the builder is then left untouched. The session is not
// activated here, and an unconfigured name is not logged.
Ref<AlarmSession> CoreAlarmService::createLocalSession(const char* name, Ref<KeyValueContainer>* builder) {
  if (name == nullptr) return Ref<AlarmSession>();
  Ref<PropertySet> properties;
  bool configured = false;
  if (lookup_(name, properties, configured) < 0 || !properties) return Ref<AlarmSession>();
  Ref<AlarmSession> s;
  if (tracker_.createNew(name, *properties, &s) < 0) return Ref<AlarmSession>();
  if (builder != nullptr) *builder = attachments_(*s, configured, true);
  return s;
}

Ref<AlarmSession> CoreAlarmService::createSession(llvm::StringRef name, bool track) {
  if (name.empty()) return Ref<AlarmSession>();
  Ref<PropertySet> properties;
  bool configured = false;
  if (lookup_(name, properties, configured) < 0) return Ref<AlarmSession>();
  // Made without tracker_, with neither an activation handler nor an owner registry, so
  // sessionActivated is not reached and a mapping action cannot set off another mapping through
  // it. The table entry therefore has to be made below.
  Ref<AlarmSession> s = AlarmSession::create(name, *properties, nullptr, Registry());
  if (!s) return s;
  if (track) {
    bool entered = true;
    {
      KV::Core::MutexLock g(sessions_.lock());
      // An entry already there gains RAISED and keeps its other flags, such as OWNED; a second
      // entry for the same id would be counted twice.
      SessionEntry* e = sessions_.findById(s->getId());
      if (e != sessions_.end()) e->flags |= SessionFlags::RAISED;
      else entered = sessions_.append(*s, SessionFlags::RAISED);
    }
    // A session the table did not take is disabled and not returned, so with `track` the caller
    // only gets sessions that can be found again.
    if (!entered) {
      s->disable();
      return Ref<AlarmSession>();
    }
  }
  Ref<KeyValueContainer> values = attachments_(*s, configured, false);
  s->activate(values.get());
  return s;
}

int32_t CoreAlarmService::findSessionByName(const char* name, IAlarmSession** session, uint32_t mode) {
  if (emptyName(name) || session == nullptr) return Code::NULL_ARGUMENT;
  Ref<AlarmSession> found;
  {
    KV::Core::MutexLock g(sessions_.lock());
    llvm::StringRef context;
    llvm::StringRef alarm;
    // Only the search among owned sessions splits the name. "A.B.Hot" is then looked up as alarm
    // "Hot" with context "A.B", while among raised sessions the whole text "A.B.Hot" must match.
    const bool dotted = mode == IVigilService::OWNED_BY_CORE && splitContext(name, context, alarm);
    const uint32_t flag = mode == IVigilService::OWNED_BY_CORE ? SessionFlags::OWNED : SessionFlags::RAISED;
    const llvm::StringRef wanted = dotted ? alarm : llvm::StringRef(name);
    SessionEntry* e = sessions_.findFirstNamed(wanted, [&](const SessionEntry& at) {
      if ((at.flags & flag) == 0) return false;
      return dotted ? IsSessionWithNameAndContext{alarm, context}(at) : IsSessionWithName{wanted}(at);
    });
    // The Ref is copied under the lock: the entry may be removed as soon as the lock is left, but
    // the session then stays alive.
    if (e != sessions_.end()) found = e->session;
  }
  if (!found) return Code::NULL_ARGUMENT;
  handOut(found, session);
  return 0;
}

int32_t CoreAlarmService::findSessionById(uint32_t id, IAlarmSession** session, uint32_t mode) {
  if (session == nullptr) return Code::NULL_ARGUMENT;
  const uint32_t flag = mode == IVigilService::OWNED_BY_CORE ? SessionFlags::OWNED : SessionFlags::RAISED;
  Ref<AlarmSession> found;
  {
    KV::Core::MutexLock g(sessions_.lock());
    SessionEntry* e = sessions_.findById(id);
    // An id that is in the table without the wanted flag counts as not found, for example a
    // session raised here but not owned when the mode is OWNED_BY_CORE.
    if (e != sessions_.end() && (e->flags & flag) != 0) found = e->session;
  }
  if (!found) return VigilStatus::SESSION_NOT_FOUND;
  handOut(found, session);
  return 0;
}

// Ownership in the table settles the answer before the registry is looked at, so an owned session
// gives 3 even with a null registry.
uint32_t CoreAlarmService::getAccess(uint32_t id, IRegistry* registry, bool branch) {
  {
    KV::Core::MutexLock g(sessions_.lock());
    SessionEntry* e = sessions_.findById(id);
    if (e != sessions_.end() && (e->flags & SessionFlags::OWNED) != 0) return 3;
  }
  if (registry == nullptr) return 0;
  // Without `branch` only this core's own registry is accepted, none below or above it.
  if (!branch) return registry == registry_.get() ? 3u : 0u;
  if (!parentRegistry_) return 0;
  // Climbs from the given registry towards the root and answers 1 on meeting this core's parent
  // registry. The start is compared too, so the parent registry itself also gives 1.
  Tavik::Pointer<IRegistry> at(registry);
  while (at) {
    if (at == parentRegistry_) return 1;
    // A fresh pointer for each step, so that a registry without a parent leaves it empty and ends
    // the loop.
    Tavik::Pointer<IRegistry> up;
    at->parent(up);
    at = up;
  }
  return 0;
}

bool CoreAlarmService::countEntry_(SessionEntry& e, bool& keepable, const void* shared) {
  const AlarmSession& s = *e.session;
  // Once one session with other shared data is met this stays false for the rest of the count, as
  // that session's changes would not show in the logs read here.
  keepable = keepable && s.sharedData() == shared;
  uint8_t bits = 0;
  if (s.state().isClosed()) {
    // A closed session stays in the table while something still holds it, with no bits set and so
    // in neither count.
    if (s.holdCount() == 0) return false;
  } else if ((e.flags & SessionFlags::OWNED) != 0) {
    // An active session is pending as well: three open owned sessions, one of them active, give
    // pending 3 and active 1. Sessions raised here but not owned keep 0 bits.
    bits = Counted::PENDING;
    if (s.state().isActive()) bits |= Counted::ACTIVE;
  }
  sessions_.setCounted(e, bits);
  return true;
}

void CoreAlarmService::countSessions_(uint32_t& active, uint32_t& pending) {
  // Read before the count: a change after this read is seen at the next call.
  KsAlarm::Internal::SessionShared* shared = KsAlarm::Internal::sessionSharedIfMade();
  const uint32_t changes = shared != nullptr ? shared->stateChanges.load(std::memory_order_acquire) : 0;
  // Declared before the guard `g`, so it is destroyed after the guard has unlocked; moving it
  // below would release sessions under the table's lock.
  llvm::SmallVector<Ref<AlarmSession>, 8> dropped;  // released after the lock
  llvm::SmallVector<uint32_t, 32> ids;              // the entries to count again
  KV::Core::MutexLock g(sessions_.lock());
  bool keepable = shared != nullptr;  // every session's changes are logged in `shared`
  // The whole table is walked when the last result could not be kept or belongs to other shared
  // data, since the log positions then mean nothing.
  bool whole = !keepable || !kept_.valid || kept_.shared != shared;
  uint32_t serial = 0;
  uint64_t changedSeen = 0, finishedSeen = 0;
  if (shared != nullptr) {
    // The logs' lengths now (and, unless the whole table is walked anyway, the ids since
    // the last count); a log that moved on by more than it keeps means a whole walk.
    auto read = [&](KsAlarm::Internal::FinishLog& log, uint64_t from, uint64_t& seen) {
      KV::Core::MutexLock l(log.lock);
      // Noted even for a whole walk, as the next call starts reading from here.
      seen = log.count;
      serial = log.serial;
      if (whole) return;
      if (log.serial != kept_.serial || log.count - from > KsAlarm::Internal::FinishLog::SIZE) {
        whole = true;
        return;
      }
      // The log is a ring: with 10 entries seen and a count of 13, the entries 10, 11 and 12 are
      // read, each at its number modulo SIZE.
      for (uint64_t n = from; n < log.count; ++n) ids.push_back(log.ids[n % KsAlarm::Internal::FinishLog::SIZE]);
    };
    read(shared->changed, kept_.changedSeen, changedSeen);
    read(shared->finished, kept_.finishedSeen, finishedSeen);
  }
  if (whole) {
    uint32_t i = 0;
    // The index stands still after a removal, because another entry then has that place and must
    // be counted too.
    while (i < sessions_.size()) {
      if (!countEntry_(sessions_[i], keepable, shared)) {
        dropped.push_back(sessions_.removeAt(i));
        continue;
      }
      ++i;
    }
  } else {
    for (uint32_t id : ids) {
      SessionEntry* e = sessions_.findById(id);
      // An id may be named more than once or belong to a session not in this table. A repeat is
      // counted again with the same result, or is no longer found once its entry was dropped.
      if (e == sessions_.end()) continue;
      if (!countEntry_(*e, keepable, shared))
        dropped.push_back(sessions_.removeAt(static_cast<uint32_t>(e - sessions_.begin())));
    }
  }
  active = sessions_.countedActive();
  pending = sessions_.countedPending();
  // The table's change number is taken after the removals above, so they do not cause a recount at
  // the next call. `keepable` becomes `valid`: when false, the next call walks the whole table.
  // The values follow the field order of KeptCounts.
  kept_ = KeptCounts{keepable, shared,  changes,    sessions_.changes(), active,
                     pending,  serial,  changedSeen, finishedSeen};
}

// The null context says that the session comes from this core itself and not from a registry below
// it.
void CoreAlarmService::sessionActivated(AlarmSession& session) { handler_.mapSession(nullptr, session); }

void CoreAlarmService::onService(KV::IAbstractService* service) {
  if (service == nullptr || !kest::Internal::offers<IQueryService>(*service) || !registry_) return;
  // Only a query service of the core's own registry, not one an ancestor holds.
  Tavik::Pointer<KV::IAbstractService> own;
  registry_->find(own, service->getInstanceName(), KV::kServiceKind);
  if (own.get() != service) return;
  static_cast<IQueryService*>(service)->addQuerySource("ConfiguredAlarms", &configurationMap_.querySource());
}

void CoreAlarmService::HandlerNotification::onService(KV::IAbstractService* service) {
  if (service == nullptr || !kest::Internal::offers<IAlarmHandlerService>(*service)) return;
  auto* handler = static_cast<IAlarmHandlerService*>(service);
  // The parent registry's listener hears of its ancestors' services as well: only the
  // handler registered in the parent registry itself is the parent core's.
  if (!owner_.parentRegistry_ || handler->parent() != owner_.parentRegistry_) return;
  // Kept weakly, so parentHandler() has to lock it for each use and may come back empty.
  owner_.parentHandler_.assign(service);
}

void CoreAlarmService::onRegistration(const Tavik::Pointer<IRegistry>& registry) {
  ServiceBase<IExtendedVigilService>::onRegistration(registry);
  if (!registry) return;
  // Fetched before the listeners are added, because HandlerNotification::onService ignores every
  // handler while parentRegistry_ is empty.
  registry->parent(parentRegistry_);
  registry->addListener(this);
  if (parentRegistry_) parentRegistry_->addListener(&handlerNotification_);
}

void CoreAlarmService::onUnregistration(const Tavik::Pointer<IRegistry>& registry) {
  if (registry_) registry_->removeListener(this);
  // parentRegistry_ is still needed to take the listener off, so it is reset only afterwards.
  if (parentRegistry_) parentRegistry_->removeListener(&handlerNotification_);
  parentRegistry_.reset();
  ServiceBase<IExtendedVigilService>::onUnregistration(registry);
}

void CoreAlarmService::loadPropertyConfiguration(IConfigReader& reader, IMonitorConfiguration* monitoring) {
  // Look-ups are refused until endLoad, so the two calls must stay paired: an early return between
  // them would leave the raising calls answering RELOAD_BUSY.
  reloadGuard_.beginLoad();
  configurationMap_.loadFrom(reader, monitoring);
  reloadGuard_.endLoad();
}

void CoreAlarmService::loadDefaultPropertyConfiguration() {
  reloadGuard_.beginLoad();
  configurationMap_.loadDefaultFrom();
  reloadGuard_.endLoad();
}

void CoreAlarmService::loadCategoryConfiguration(IConfigReader& reader, CategoryMap& categories) {
  // Filled before it is linked, so the configuration map is not pointed at categories still being
  // read.
  categories.loadFrom(reader);
  configurationMap_.setCategoryMappingLink(&categories);
}

// attachments_ injects these snippets into sessions of unconfigured alarms; configurationMap_ was
// given the same tracker at construction.
void CoreAlarmService::loadSnippetConfiguration(IConfigReader& reader) { attachedValuesTracker_.loadFrom(reader); }

}  // namespace KsAlarm
}  // namespace kest
