// Creation, set-again and collection of a tracker's sessions. Sessions found under the
// table's lock are counted there and activated after it is left; references dropped
// by a collection are released after the lock too.
#include "session/LocalSessionTracker.hpp"
#include "llvm/ADT/SmallVector.h"

namespace kest {
namespace KsAlarm {

LocalSessionTracker::LocalSessionTracker(SessionContainer& container, IActivationHandler* handler,
                                         bool collectGarbage)
    : container_(container), activationHandler_(handler), collectGarbage_(collectGarbage) {}

LocalSessionTracker::~LocalSessionTracker() { collect_(true); }

Status LocalSessionTracker::createNew(llvm::StringRef name, PropertySet& properties, Ref<AlarmSession>* output) {
  if (properties.disabled) return SessionStatus::ALARM_DISABLED;
  Ref<AlarmSession> s = AlarmSession::create(name, properties, activationHandler_, registry_);
  if (!s) return SessionStatus::NO_SESSION;
  bool entered = true;
  {
    KV::Core::MutexLock g(container_.lock());
    SessionEntry* e = container_.findById(s->getId());
    if (e != container_.end()) e->flags |= SessionFlags::RAISED;
    else entered = container_.append(*s, SessionFlags::RAISED);
  }
  if (!entered) {
    // The table could not grow: the session is given up before anyone saw it.
    s->disable();
    return SessionStatus::NO_SESSION;
  }
  if (output != nullptr) *output = static_cast<Ref<AlarmSession>&&>(s);
  if (collectGarbage_) performGC_();
  return 0;
}

Status LocalSessionTracker::setFound_(Ref<AlarmSession>& found, Ref<AlarmSession>* output, bool& created) {
  found->activate(nullptr);
  if (output != nullptr) *output = static_cast<Ref<AlarmSession>&&>(found);
  created = false;
  return 0;
}

Status LocalSessionTracker::setExisitingOrCreateNew(uint32_t id, llvm::StringRef name, PropertySet& properties,
                                                    Ref<AlarmSession>* output, bool& created) {
  if (id != 0) {
    Ref<AlarmSession> found;
    {
      KV::Core::MutexLock g(container_.lock());
      SessionEntry* e = container_.findById(id);
      if (e != container_.end() && (e->flags & SessionFlags::RAISED) != 0) found = e->session;
    }
    if (found) return setFound_(found, output, created);
  }
  return setExisitingOrCreateNewByName_(name, properties, output, created);
}

Status LocalSessionTracker::setExisitingOrCreateNewByName_(llvm::StringRef name, PropertySet& properties,
                                                           Ref<AlarmSession>* output, bool& created) {
  if (properties.multipleInstances()) {
    created = true;
    return createNew(name, properties, output);
  }
  // The open session raised here: an entry of the same name that the table only holds
  // for the core (flag 2) is passed over, not taken for a missing session.
  const IsSessionWithName byName{name};
  auto raisedByName = [&byName](const SessionEntry& e) { return (e.flags & SessionFlags::RAISED) != 0 && byName(e); };
  Ref<AlarmSession> found;
  {
    KV::Core::MutexLock g(container_.lock());
    SessionEntry* e = container_.findFirstNamed(name, raisedByName);
    if (e != container_.end()) found = e->session;
  }
  if (found) return setFound_(found, output, created);
  created = false;
  const Status st = createNew(name, properties, output);
  if (st == 0) created = true;
  return st;
}

void LocalSessionTracker::performGC_() { collect_(false); }

void LocalSessionTracker::collect_(bool disableRaised) {
  SessionContainer::Dropped dropped;  // released after the lock
  llvm::SmallVector<Ref<AlarmSession>, 8> toDisable;
  {
    KV::Core::MutexLock g(container_.lock());
    container_.collectFinished(dropped);
    if (disableRaised) {
      for (SessionEntry& e : container_)
        if ((e.flags & SessionFlags::RAISED) != 0) toDisable.push_back(e.session);
    }
  }
  for (auto& s : toDisable) s->disable();
}

}  // namespace KsAlarm
}  // namespace kest
