// Access of a change filter to a session, and its subscription.
#include "session/ChangeFilter.hpp"

namespace kest {
namespace KsAlarm {

// Decides how much of a session a change filter may know and manages its place at the event
// service. The subscribed flag and the remembered service change together, so each subscription is
// left once, by detach, by a new attachTo or by the destructor. The access check climbs the
// parents of a session's owner through the branch test here, which counts a component as lying in
// its own branch.
bool isComponentInBranch(const Registry& component, const IRegistry* ancestor) {
  if (!component || ancestor == nullptr) return false;
  Registry r = component;
  while (r) {
    if (r.get() == ancestor) return true;
    Registry up;
    r->parent(up);
    r = static_cast<Registry&&>(up);
  }
  return false;
}

ChangeFilterBase::~ChangeFilterBase() {
  if (subscribed_ && events_ != nullptr) events_->unsubscribe(this);
}

void ChangeFilterBase::attachTo(IEventService& events) {
  if (subscribed_ && events_ != nullptr) events_->unsubscribe(this);
  subscribed_ = false;
  events_ = &events;
  subscribed_ = events.subscribe(this) >= 0;
}

void ChangeFilterBase::detach() {
  if (events_ != nullptr && subscribed_) events_->unsubscribe(this);
  subscribed_ = false;
}

uint32_t ChangeFilterBase::getAccess(const SessionChangeEvent& event) const {
  AlarmSession* s = event.session();
  if (s == nullptr || !registry_) return SessionAccess::NONE;
  const Registry owner = s->owner();
  if (owner.get() == registry_.get()) return SessionAccess::ACKNOWLEDGE;
  if (s->contextRegistry().get() == registry_.get()) return SessionAccess::SEE;
  if (branch_) {
    Registry parent;
    // The branch starts at the parent of the filter's registry, so sessions owned by its siblings
    // can be seen too. Without a parent nothing is granted, and the alarm service is not asked in
    // this mode.
    registry_->parent(parent);
    return parent && isComponentInBranch(owner, parent.get()) ? SessionAccess::SEE : SessionAccess::NONE;
  }
  if (s->ownerChanged()) {
    if (Tavik::Pointer<IVigilService> service = alarmService_.lock())
      return service->getAccess(s->getId(), event.registry.get(), false);
  }
  return SessionAccess::NONE;
}

}  // namespace KsAlarm
}  // namespace kest
