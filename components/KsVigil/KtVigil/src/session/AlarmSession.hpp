// An alarm session: one occurrence of a configured alarm, from its raising until it
// has been reset and acknowledged and nobody refers to it any more. It carries the
// alarm's shared properties, a lock-free state word, its identity (process-wide id,
// alarm name), its place in a hierarchy of sessions (parent and children, built by
// the aggregating mapping actions), the registries that raised and own it, and the
// stack of change events into which its public operations collect their changes.
//
// Publishing: each public operation (activate, reset, acknowledge) takes one change
// event, appends every state change it makes (nested automatic acknowledgement and
// reset included), and posts it to the event service with the current owner as
// source; a reset of an inactive session posts an empty event. Sessions of a
// switched-off alarm, and all sessions while no event service is bound, publish
// nothing.
//
// Concurrency: the public operations of sessions are serialised by one recursive
// kernel critical section (of the shared data the session was made in), so two contexts never share a session's pending-event stack;
// operations nested in one operation of the same context pass. The child list, the
// parent, the context path, the owner and the latest attached values are read and
// written under the session lock, which is never held while another lock is taken or a
// counted object could be destroyed. The reference word counts references (low 32
// bits) and holds of undelivered change events (high 32 bits); the session is destroyed
// when the whole word reaches 0, by whichever of release and the event's finish gets
// there, and its place goes back to the pool. A session that becomes closed and
// unheld enters its id in the shared finish log, which the session tables read when
// they drop finished entries.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/Pointer.hpp"
#include "kest/alarm/AlarmSession.hpp"
#include "llvm/ADT/StringRef.h"
#include "session/AtomicSessionState.hpp"
#include "session/InlineText.hpp"
#include "session/KeyValueContainer.hpp"
#include "session/PropertySet.hpp"
#include "session/Ref.hpp"

namespace kest {
namespace KsAlarm {

class AlarmSession;
class SessionChangeEvent;

// Kinds of change a session produces.
namespace SessionChangedKind {
enum Enum : uint32_t {
  InactiveToActive = 2,
  ActiveToInactive = 3,
  UnacknowledgedToAcknowledged = 4,
  AcknowledgedToUnacknowledged = 5,
  Update = 6,
};
}  // namespace SessionChangedKind

// Told of every fresh activation (the alarm services map the session to its actions).
class IActivationHandler {
 public:
  virtual void sessionActivated(AlarmSession& session) = 0;

 protected:
  ~IActivationHandler() = default;
};

using Registry = Tavik::Pointer<IRegistry>;

class AlarmSession final : public IAlarmSession {
 public:
  static constexpr uint32_t NAME_INLINE = 32;

  // A new session with one reference for the caller, state 0; empty when the pool
  // cannot supply a place (or a long name finds no room).
  static Ref<AlarmSession> create(llvm::StringRef name, PropertySet& properties, IActivationHandler* handler,
                                  const Registry& contextRegistry);
  // The event service for all sessions (not counted: it outlives the library); null
  // unbinds it.
  static void setEvents(IEventService* events);
  static IEventService* events();

  // IAlarmSession
  bool activate() override { return activate(nullptr); }
  bool reset() override;
  bool acknowledge() override;
  uint32_t getId() const override { return id_; }
  uint32_t getState() const override { return state_.get(); }
  // The shared data the session was made in (Internal::SessionShared).
  const void* sharedData() const { return shared_; }
  void addRef() override;
  void release() override;
  void acquire() { addRef(); }

  // Sets the session with the caller's filled attached values (may be none).
  bool activate(KeyValueContainer* values);
  // Cuts the session out of its hierarchy and closes it, without a change event.
  void disable();
  // Sets the owner; a present owner replaced by a different present one marks
  // ownerChanged for good. An empty registry clears it.
  void changeOwner(const Registry& owner);
  // Child list of a parent (the mapping actions set the child's parent first).
  void addChild_(AlarmSession& child);
  void removeChild_(AlarmSession& child);
  void setParent(const Ref<AlarmSession>& parent);
  Ref<AlarmSession> parent() const;
  Ref<AlarmSession> firstChild() const;
  Ref<AlarmSession> nextSibling() const;

  // Context path (registry path under which the session was mapped).
  bool setContextPath(llvm::StringRef path);
  bool contextPathEquals(llvm::StringRef path) const;
  // Copies the context path into buf (cut to size, terminated); its full length.
  uint32_t copyContextPath(char* buf, uint32_t size) const;

  // Latest attached values: the history's change record reads the slot and, for a
  // change that carries values, replaces it.
  Ref<KeyValueContainer> latestValues() const;
  void replaceLatestValues(const Ref<KeyValueContainer>& values);

  llvm::StringRef name() const { return name_.ref(); }
  const char* nameText() const { return name_.c_str(); }
  PropertySet& properties() const { return *properties_; }
  const AtomicSessionState& state() const { return state_; }
  Registry owner() const;
  const Registry& contextRegistry() const { return contextRegistry_; }
  bool ownerChanged() const { return ownerChanged_.load(std::memory_order_acquire); }
  bool isOwnedBy(const IRegistry* registry) const;
  int32_t monitoringKind() const { return monitoringKind_.load(std::memory_order_relaxed); }
  void setMonitoringKind(int32_t kind) { monitoringKind_.store(kind, std::memory_order_relaxed); }

  // Counted references and event holds (the two halves of the reference word).
  uint32_t referenceCount() const { return static_cast<uint32_t>(references_.load(std::memory_order_acquire)); }
  uint32_t holdCount() const { return static_cast<uint32_t>(references_.load(std::memory_order_acquire) >> 32); }

  // Used by the change events.
  void hold_();
  void unhold_();
  SessionChangeEvent* pendingEvent_() const { return pendingEvent_ptr_; }

  // Places of the session pool in use (for leak checks).
  static uint32_t sessionsInUse();

  // The internal steps of the operations.
  bool reset_();
  bool acknowledge_(bool propagate);
  void tryReset_(const AlarmSession* except);
  bool allChildrenAreReset_(const AlarmSession* except) const;
  bool tryResetAcknowledge_(KeyValueContainer* values);
  Ref<KeyValueContainer> getAttachedValues_(KeyValueContainer* values);
  void notifyChange_(uint32_t kind, KeyValueContainer* values, bool finished);
  // Logs the session as finished when it is closed and no change event holds it.
  void logIfFinished_();
  // Counts a change of the state word in the shared data (after the change).
  void noteStateChange_();
  void dispose_();

 private:
  class Publication;
  friend class Publication;

  AlarmSession(void* shared, uint32_t id, PropertySet& properties, IActivationHandler* handler,
               const Registry& contextRegistry);
  ~AlarmSession() override;
  void leaveParent_();

  static constexpr uint64_t HOLD = 1ull << 32;

  // The shared data it was made in (Internal::SessionShared, not named here so that
  // this header opens no namespace Internal beside kest::Internal): its locks, its pool
  // place and finish log are that data's, whichever copy of this code runs the call (a
  // test process may hold the library twice, in a loaded module and in the test beside it).
  void* shared_;
  uint32_t id_;
  Ref<PropertySet> properties_;
  IActivationHandler* activationHandler_;
  std::atomic<uint64_t> references_{0};
  AtomicSessionState state_;
  SessionChangeEvent* pendingEvent_ptr_ = nullptr;
  Ref<AlarmSession> firstChild_;
  Ref<AlarmSession> parent_;
  Ref<AlarmSession> nextSibling_;
  InlineText<NAME_INLINE> name_;
  InlineText<NAME_INLINE> contextPath_;
  Registry contextRegistry_;
  Registry owner_;
  std::atomic<bool> ownerChanged_{false};
  std::atomic<int32_t> monitoringKind_{0};
  Ref<KeyValueContainer> latestValues_;
};

}  // namespace KsAlarm
}  // namespace kest
