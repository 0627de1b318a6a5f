// Session operations: the state changes of activate, reset and acknowledge with their
// automatic follow-ups, aggregation into parents, and the session's lifetime.
#include "session/AlarmSession.hpp"
#include <cstddef>
#include <cstring>
#include <new>
#include "llvm/ADT/SmallVector.h"
#include "session/SessionChangeEvent.hpp"
#include "session/SessionShared.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace KsAlarm {

using Internal::SessionLock;
using Internal::SessionShared;

namespace {
// Release on the store and acquire on the loads let a context that sees the pointer also see the
// service's set-up. Both opening and posting an event read it, so unbinding between the two is
// possible and post() checks for null again.
std::atomic<IEventService*> g_events{nullptr};

SessionShared& sharedOf(void* shared) { return *static_cast<SessionShared*>(shared); }

// Serialises the public operations of all sessions; re-entered by nested operations
// of the same context.
class OperationLock {
 public:
  explicit OperationLock(SessionShared& shared) : m_(&shared.operationLock) { m_->lock(); }
  ~OperationLock() { m_->unlock(); }
  OperationLock(const OperationLock&) = delete;
  OperationLock& operator=(const OperationLock&) = delete;

 private:
  KV::Core::Mutex* m_;
};

// References taken out under the session lock; they go when it has been left.
using Dropped = llvm::SmallVector<Ref<AlarmSession>, 8>;
}  // namespace

// One change event on top of the session's pending stack for the scope of a public
// operation; post() hands it to the event service and pops it.
class AlarmSession::Publication {
 public:
  explicit Publication(AlarmSession& s) : s_(s) {
    // Without an event of its own, this scope leaves the pending stack untouched. Changes made in
    // it then go to an enclosing operation's event on the same session, if there is one, and
    // otherwise nowhere.
    if (s.properties_->disabled || g_events.load(std::memory_order_acquire) == nullptr) return;
    event_ = SessionChangeEvent::create(s);
    if (event_ == nullptr) return;
    event_->next = s.pendingEvent_ptr_;
    s.pendingEvent_ptr_ = event_;
  }
  ~Publication() { post(); }
  Publication(const Publication&) = delete;
  Publication& operator=(const Publication&) = delete;

  // May run twice: operations post explicitly and the destructor posts again, so event_ is cleared
  // first and the second call does nothing. The pop assumes this event is on top, which holds
  // because scopes on one session nest.
  void post() {
    if (event_ == nullptr) return;
    SessionChangeEvent* e = event_;
    event_ = nullptr;
    s_.pendingEvent_ptr_ = e->next;
    e->next = nullptr;
    IEventService* events = g_events.load(std::memory_order_acquire);
    // The owner is read at posting time, not when the event was opened, so an owner set during the
    // operation, for instance by the activation handler, is the source.
    const Registry source = s_.owner();
    // A refused post leaves the event with us: finished and back to the pool.
    if (events == nullptr || events->post(e, source) < 0) {
      e->finish();
      e->dispose();
    }
  }

 private:
  AlarmSession& s_;
  SessionChangeEvent* event_ = nullptr;
};

void AlarmSession::setEvents(IEventService* events) { g_events.store(events, std::memory_order_release); }
IEventService* AlarmSession::events() { return g_events.load(std::memory_order_acquire); }

Ref<AlarmSession> AlarmSession::create(llvm::StringRef name, PropertySet& properties, IActivationHandler* handler,
                                       const Registry& contextRegistry) {
  SessionShared* shared = Internal::sessionShared();
  if (shared == nullptr) return Ref<AlarmSession>();
  Internal::PlaceHolder* place = shared->sessionStorage.get();
  if (place == nullptr) return Ref<AlarmSession>();
  const uint32_t id = shared->idGenerator.fetch_add(1, std::memory_order_relaxed) + 1;
  AlarmSession* s = new (place->raw) AlarmSession(shared, id, properties, handler, contextRegistry);
  // On failure the session is destroyed by hand and its place pushed back, because no reference
  // has been taken yet and release() would never bring the word to 0. The id stays used up.
  if (!s->name_.assign(name)) {
    s->~AlarmSession();
    shared->sessionStorage.push(place);
    return Ref<AlarmSession>();
  }
  return Ref<AlarmSession>(s);
}

AlarmSession::AlarmSession(void* shared, uint32_t id, PropertySet& properties, IActivationHandler* handler,
                           const Registry& contextRegistry)
    : shared_(shared),
      id_(id), properties_(&properties), activationHandler_(handler), contextRegistry_(contextRegistry) {}

AlarmSession::~AlarmSession() = default;

// Counts the places neither queued nor set aside as the constant one: 64 elements with 60 queued
// give 3. It asks only for shared data that already exists, so a check does not create it.
uint32_t AlarmSession::sessionsInUse() {
  SessionShared* s = Internal::sessionSharedIfMade();
  if (s == nullptr) return 0;
  return s->sessionStorage.elementCount() - static_cast<uint32_t>(s->sessionStorage.queuedCount()) - 1u;
}

void AlarmSession::addRef() { references_.fetch_add(1, std::memory_order_relaxed); }

void AlarmSession::release() {
  zr_race_before(&references_);  // the holders' last accesses, before the last one disposes
  // Compares the whole 64-bit word, not only the reference half. With one reference and one hold
  // the old value is 0x100000001, so the session stays and the last unhold_() disposes of it.
  if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    zr_race_after(&references_);
    dispose_();
  }
}

void AlarmSession::hold_() { references_.fetch_add(HOLD, std::memory_order_relaxed); }

// Traced for a last hold without references: the word 0x100000000 becomes 0x100000001 with the
// extra reference. The subtraction returns that value, whose high half is 1, so the check runs,
// and release() then sees 1 and disposes.
void AlarmSession::unhold_() {
  // A reference of its own for the check: another context may release the last one
  // as soon as the hold has gone.
  addRef();
  zr_race_before(&references_);  // the holder's last accesses, before another context sees the hold gone
  const uint64_t before = references_.fetch_sub(HOLD, std::memory_order_acq_rel);
  if ((before >> 32) == 1) logIfFinished_();
  release();
}

// Call it after the state change or the dropped hold, never before, or the fence pairing is lost.
// Both sides may find the session closed and unheld, so an id can be logged more than once.
void AlarmSession::logIfFinished_() {
  // Paired with the same fence on the other side (closing or unholding): of a close
  // and a last unhold that race, at least one sees the other.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (state_.isClosed() && holdCount() == 0) Internal::logFinished(sharedOf(shared_), id_);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t kPlaceOffset = offsetof(Internal::PlaceHolder, raw);
#pragma GCC diagnostic pop

void AlarmSession::dispose_() {
  // Copied out first, because shared_ is a member and is gone once the destructor has run, while
  // the pool is still needed for the push.
  SessionShared* shared = &sharedOf(shared_);
  void* place = reinterpret_cast<unsigned char*>(this) - kPlaceOffset;
  this->~AlarmSession();
  shared->sessionStorage.push(static_cast<Internal::PlaceHolder*>(place));
}

// ---- owner, context, latest values ----

Registry AlarmSession::owner() const {
  SessionLock lock(sharedOf(shared_));
  return owner_;
}

// A null registry gives false even for a session without an owner, so this cannot be used to ask
// whether the owner is missing.
bool AlarmSession::isOwnedBy(const IRegistry* registry) const {
  SessionLock lock(sharedOf(shared_));
  return registry != nullptr && owner_.get() == registry;
}

void AlarmSession::changeOwner(const Registry& owner) {
  // Declared outside the locked block so that the former owner's reference goes after the lock has
  // been left. The other setters here keep the same order.
  Registry old;
  {
    SessionLock lock(sharedOf(shared_));
    // Only a direct change between two present owners marks the session: A to B does, while empty
    // to A, A to A, or A to empty and then to B does not.
    if (owner_ && owner && owner_.get() != owner.get()) ownerChanged_.store(true, std::memory_order_release);
    old = static_cast<Registry&&>(owner_);
    owner_ = owner;
  }
}

bool AlarmSession::setContextPath(llvm::StringRef path) {
  SessionLock lock(sharedOf(shared_));
  return contextPath_.assign(path);
}

bool AlarmSession::contextPathEquals(llvm::StringRef path) const {
  SessionLock lock(sharedOf(shared_));
  return contextPath_.ref() == path;
}

// Returns the full length even when the copy is cut, so a caller can detect truncation: a
// 12-character path with size 8 copies 7 characters plus the terminator and returns 12. A null
// buffer or size 0 only measures.
uint32_t AlarmSession::copyContextPath(char* buf, uint32_t size) const {
  SessionLock lock(sharedOf(shared_));
  const uint32_t n = contextPath_.size();
  if (buf != nullptr && size > 0) {
    const uint32_t k = n < size - 1 ? n : size - 1;
    std::memcpy(buf, contextPath_.c_str(), k);
    buf[k] = '\0';
  }
  return n;
}

Ref<KeyValueContainer> AlarmSession::latestValues() const {
  SessionLock lock(sharedOf(shared_));
  return latestValues_;
}

void AlarmSession::replaceLatestValues(const Ref<KeyValueContainer>& values) {
  Ref<KeyValueContainer> old;
  {
    SessionLock lock(sharedOf(shared_));
    old = static_cast<Ref<KeyValueContainer>&&>(latestValues_);
    latestValues_ = values;
  }
}

// ---- hierarchy ----

void AlarmSession::setParent(const Ref<AlarmSession>& parent) {
  // Sets only the child's side of the relation; the parent's list is changed by addChild_ and
  // removeChild_. The replaced reference may be the old parent's last, so it must go outside the
  // lock.
  Ref<AlarmSession> old;
  {
    SessionLock lock(sharedOf(shared_));
    old = static_cast<Ref<AlarmSession>&&>(parent_);
    parent_ = parent;
  }
}

Ref<AlarmSession> AlarmSession::parent() const {
  SessionLock lock(sharedOf(shared_));
  return parent_;
}

Ref<AlarmSession> AlarmSession::firstChild() const {
  SessionLock lock(sharedOf(shared_));
  return firstChild_;
}

Ref<AlarmSession> AlarmSession::nextSibling() const {
  SessionLock lock(sharedOf(shared_));
  return nextSibling_;
}

// Appends at the end, and adding a child twice changes nothing. The child's own sibling link is
// not reset, so it must have left any former list first, or the sessions behind it there would
// come along.
void AlarmSession::addChild_(AlarmSession& child) {
  SessionLock lock(sharedOf(shared_));
  Ref<AlarmSession>* link = &firstChild_;
  while (*link) {
    if (link->get() == &child) return;
    link = &(*link)->nextSibling_;
  }
  *link = Ref<AlarmSession>(&child);
}

void AlarmSession::removeChild_(AlarmSession& child) {
  Dropped dropped;
  {
    SessionLock lock(sharedOf(shared_));
    Ref<AlarmSession>* link = &firstChild_;
    while (*link && link->get() != &child) link = &(*link)->nextSibling_;
    if (*link) {
      // The link takes the child's sibling; the reference to the child goes.
      Ref<AlarmSession> c = static_cast<Ref<AlarmSession>&&>(*link);
      *link = static_cast<Ref<AlarmSession>&&>(c->nextSibling_);
      dropped.push_back(static_cast<Ref<AlarmSession>&&>(c));
    }
  }
}

// The parent is taken out under the lock, but the lock is left before removeChild_ takes it again.
// The list's reference to this session goes here, so the caller must keep the session alive by
// another one.
void AlarmSession::leaveParent_() {
  Ref<AlarmSession> p;
  {
    SessionLock lock(sharedOf(shared_));
    p = static_cast<Ref<AlarmSession>&&>(parent_);
  }
  if (p) p->removeChild_(*this);
}

// A childless session counts as having all children reset. The exception is the child whose reset
// prompted the question.
bool AlarmSession::allChildrenAreReset_(const AlarmSession* except) const {
  SessionLock lock(sharedOf(shared_));
  for (const AlarmSession* c = firstChild_.get(); c != nullptr; c = c->nextSibling_.get()) {
    if (c != except && c->state_.isActive()) return false;
  }
  return true;
}

// Uses the public reset(), so the parent posts its own event and then asks its own parent in turn.
// The climb stops at the first level where another child is still active.
void AlarmSession::tryReset_(const AlarmSession* except) {
  if (allChildrenAreReset_(except)) reset();
}

void AlarmSession::disable() {
  leaveParent_();
  // Lives until the function returns, so references to this session given up by its children go
  // only after the state change and the finish check below have used it.
  Dropped dropped;
  {
    SessionLock lock(sharedOf(shared_));
    Ref<AlarmSession> c = static_cast<Ref<AlarmSession>&&>(firstChild_);
    // Each child loses its sibling link, its parent reference and its place in the list, so
    // children become separate sessions whose own state is left as it was.
    while (c) {
      Ref<AlarmSession> next = static_cast<Ref<AlarmSession>&&>(c->nextSibling_);
      dropped.push_back(static_cast<Ref<AlarmSession>&&>(c->parent_));
      dropped.push_back(static_cast<Ref<AlarmSession>&&>(c));
      c = static_cast<Ref<AlarmSession>&&>(next);
    }
  }
  state_.setDisable();
  noteStateChange_();
  logIfFinished_();
}

void AlarmSession::noteStateChange_() { Internal::logChanged(sharedOf(shared_), id_); }

// ---- publishing ----

void AlarmSession::notifyChange_(uint32_t kind, KeyValueContainer* values, bool finished) {
  // Adds to the top event of this session's stack, so it has an effect only inside a Publication
  // scope.
  if (properties_->disabled || pendingEvent_ptr_ == nullptr) return;
  pendingEvent_ptr_->addChange(kind, finished, values);
}

// Values from the caller win. Otherwise a container is filled only when the properties ask for
// snippets and have attached values; an empty result means the change is reported without values.
Ref<KeyValueContainer> AlarmSession::getAttachedValues_(KeyValueContainer* values) {
  if (values != nullptr) return Ref<KeyValueContainer>(values);
  if (!properties_->snippets() || !properties_->attachedValues) return Ref<KeyValueContainer>();
  KeyValueContainerBuffer* made = new KeyValueContainerBuffer(this);
  if (made == nullptr) return Ref<KeyValueContainer>();
  // The container is counted before attach() sees it, so a reference taken and dropped there
  // cannot destroy it.
  Ref<KeyValueContainer> ref(made);
  properties_->attachedValues->attach(*made);
  return ref;
}

// ---- operations ----

bool AlarmSession::activate(KeyValueContainer* values) {
  OperationLock op(sharedOf(shared_));
  // As used in this file, the state calls return 1 for no change, 2 for a change that closed the
  // session, and another value for a plain change. Only 0 counts as a fresh activation here.
  if (state_.trySetActive(true) == 0) {
    noteStateChange_();
    Publication pub(*this);
    // Runs before the change is recorded and before any automatic reset, so a parent or owner set
    // by the handler already applies to both.
    if (activationHandler_ != nullptr) activationHandler_->sessionActivated(*this);
    Ref<KeyValueContainer> v = getAttachedValues_(values);
    notifyChange_(SessionChangedKind::InactiveToActive, v.get(), false);
    // The inner steps are called, not the public operations, so everything lands in one event.
    // With automatic reset and acknowledgement NONE it can carry the kinds 2, 3 and 4; without
    // automatic reset, 2 and 4.
    bool result;
    if (properties_->autoReset()) result = reset_();
    else if (properties_->acknowledge == Acknowledge::NONE) result = acknowledge_(false);
    else result = true;
    pub.post();
    return result;
  }
  // Reached when the activation was not fresh. A withdrawn acknowledgement counts as a success and
  // is published by the call itself; otherwise a session that is not closed at most reports an
  // Update, and the result is false.
  if (tryResetAcknowledge_(nullptr)) return true;
  if (state_.isClosed()) return false;
  if (!properties_->snippets() && !properties_->timeStamp()) return false;
  Publication pub(*this);
  Ref<KeyValueContainer> v = getAttachedValues_(values);
  notifyChange_(SessionChangedKind::Update, v.get(), false);
  pub.post();
  return false;
}

bool AlarmSession::reset() {
  // Declared before the lock and the publication, so it is destroyed after them; both the
  // publication's destructor and leaving the parent's list rely on the session still existing.
  Ref<AlarmSession> self(this);  // a parent reset by its last child lives through it
  OperationLock op(sharedOf(shared_));
  Publication pub(*this);
  const bool result = reset_();
  pub.post();
  return result;
}

bool AlarmSession::reset_() {
  const int r = state_.trySetActive(false);
  if (r == 1) return false;
  noteStateChange_();
  notifyChange_(SessionChangedKind::ActiveToInactive, nullptr, r == 2);
  if (r == 2) logIfFinished_();
  Ref<AlarmSession> p = parent();
  // The parent is asked before the child leaves it. A child that is reset but not yet closed stays
  // in the list, so that acknowledging the parent still reaches it.
  if (p) {
    p->tryReset_(this);
    if (r == 2) leaveParent_();
  }
  if (properties_->acknowledge != Acknowledge::NONE) return true;
  return acknowledge_(false);
}

bool AlarmSession::acknowledge() {
  Ref<AlarmSession> self(this);
  OperationLock op(sharedOf(shared_));
  Publication pub(*this);
  const bool result = acknowledge_(true);
  pub.post();
  return result;
}

// Children are reached only if this session's own acknowledgement changed something, and only
// through the public call; each child then posts its own event and passes it on. Automatic
// acknowledgements pass false and leave the children alone.
bool AlarmSession::acknowledge_(bool propagate) {
  const int r = state_.trySetAcknowledged(true, properties_->acknowledge != Acknowledge::AFTER_INACTIVE);
  if (r == 1) return false;
  noteStateChange_();
  notifyChange_(SessionChangedKind::UnacknowledgedToAcknowledged, nullptr, r == 2);
  if (r == 2) logIfFinished_();
  if (propagate) {
    // The next child is taken before this one is acknowledged: a child that closes
    // leaves the list, and its own sibling link with it.
    Ref<AlarmSession> c = firstChild();
    while (c) {
      Ref<AlarmSession> next = c->nextSibling();
      c->acknowledge();
      c = static_cast<Ref<AlarmSession>&&>(next);
    }
  }
  if (r == 2 && parent()) leaveParent_();
  return true;
}

bool AlarmSession::tryResetAcknowledge_(KeyValueContainer* values) {
  if (properties_->acknowledge != Acknowledge::REQUIRED_RETRACT) return false;
  bool withdrawn = false;
  if (state_.trySetAcknowledged(false, true) != 1) {
    noteStateChange_();
    withdrawn = true;
    Publication pub(*this);
    Ref<KeyValueContainer> v = getAttachedValues_(values);
    notifyChange_(SessionChangedKind::AcknowledgedToUnacknowledged, v.get(), false);
    pub.post();
  }
  // The parent is asked even when nothing was withdrawn here, and the climb ends at the first
  // ancestor without REQUIRED_RETRACT. The result speaks for this session alone: an
  // acknowledgement withdrawn only from the parent still returns false.
  if (Ref<AlarmSession> p = parent()) p->tryResetAcknowledge_(nullptr);
  return withdrawn;
}

}  // namespace KsAlarm
}  // namespace kest
