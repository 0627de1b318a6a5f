// The base of every subscriber to session change events (the pending-alarm lists, the
// list screens, the history recorder): it subscribes at the event service and decides,
// per event, how much its owner may know of the session: nothing (0), see it (1), or see
// and acknowledge it (3). The decision rests on the registry the filter serves, the
// session's owner and raising registry, and, for a session whose owner has changed,
// on the alarm service of the filter's registry.
//
// A filter leaves the event service when it is destroyed while still subscribed, so
// delivery never reaches a freed subscriber. The template leaves in its own destructor,
// while the filter is still whole: a delivery that reaches it meanwhile from the event
// context still finds its executeEvent and its owner.
#pragma once
#include <cstdint>
#include "kest/Service.hpp"
#include "kest/alarm/VigilService.hpp"
#include "kest/platform/Event.hpp"
#include "kest/platform/IEventService.hpp"
#include "session/AlarmSession.hpp"
#include "session/SessionChangeEvent.hpp"

namespace kest {
namespace KsAlarm {

namespace SessionAccess {
constexpr uint32_t NONE = 0;
constexpr uint32_t SEE = 1;
constexpr uint32_t ACKNOWLEDGE = 3;
}  // namespace SessionAccess

// One change as a filter hands it on.
struct SessionChanged {
  Registry source;           // the registry that posted the event
  uint32_t time = 0;         // millisecond tick of the post
  Ref<AlarmSession> session;
  Ref<KeyValueContainer> values;
  uint32_t kind = 0;
  bool finished = false;
  uint32_t id = 0;           // the session's instance id
};

// True when the component is the ancestor or lies below it (following the registries'
// parents upward); false for no component.
bool isComponentInBranch(const Registry& component, const IRegistry* ancestor);

class ChangeFilterBase : public IEventSubscriber {
 public:
  ChangeFilterBase() = default;
  ~ChangeFilterBase() override;
  ChangeFilterBase(const ChangeFilterBase&) = delete;
  ChangeFilterBase& operator=(const ChangeFilterBase&) = delete;

  // Leaves the service it is subscribed at, if any, and subscribes at this one.
  void attachTo(IEventService& events);
  // Leaves the remembered service (which stays remembered).
  void detach();
  bool subscribed() const { return subscribed_; }
  IEventService* events() const { return events_; }

  uint32_t getAccess(const SessionChangeEvent& event) const;

  void setRegistry(const Registry& registry) { registry_ = registry; }
  const Registry& registry() const { return registry_; }
  void setBranch(bool branch) { branch_ = branch; }
  bool branch() const { return branch_; }
  // The alarm service asked about sessions whose owner has changed.
  WeakServiceRef<IVigilService>& alarmService() { return alarmService_; }

 private:
  WeakServiceRef<IVigilService> alarmService_;
  Registry registry_;
  IEventService* events_ = nullptr;
  bool branch_ = false;
  bool subscribed_ = false;
};

// The subscriber over an owner with onSessionChanged(const SessionChanged&, access):
// events of other types and sessions the filter may not see are passed over; every
// change of an event reaches the owner in order.
template <class Owner>
class ChangeFilter final : public ChangeFilterBase {
 public:
  explicit ChangeFilter(Owner& owner) : owner_(owner) {}
  ~ChangeFilter() override { detach(); }
  ChangeFilter(const ChangeFilter&) = delete;
  ChangeFilter& operator=(const ChangeFilter&) = delete;

  void executeEvent(Event& event) override {
    if (!event.isOfType(SessionChangeEvent::TYPE)) return;
    const SessionChangeEvent& e = static_cast<const SessionChangeEvent&>(event);
    AlarmSession* s = e.session();
    if (s == nullptr) return;
    const uint32_t access = getAccess(e);
    if (access == SessionAccess::NONE) return;
    for (uint32_t i = 0; i < e.changeCount(); ++i) {
      const SessionChangeEvent::ChangeData& c = e.change(i);
      SessionChanged change;
      change.source = e.registry;
      change.time = e.postTime;
      change.session = Ref<AlarmSession>(s);
      change.values = c.values;
      change.kind = c.kind;
      change.finished = c.finished;
      change.id = s->getId();
      owner_.onSessionChanged(change, access);
    }
  }

 private:
  Owner& owner_;
};

}  // namespace KsAlarm
}  // namespace kest
