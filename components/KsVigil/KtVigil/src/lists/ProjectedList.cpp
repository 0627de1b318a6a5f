// The pending alarm list of a core: its reaction to each kind of session change, its
// counting of unacknowledged alarms and the acknowledgement of all listed alarms.
#include "lists/ProjectedList.hpp"
#include "session/AtomicSessionState.hpp"

namespace kest {
namespace KsAlarm {
namespace {

bool isFinished(const AlarmSession& session) { return (session.getState() & AtomicSessionState::CLOSED) != 0; }
bool isAcknowledged(const AlarmSession& session) {
  return (session.getState() & AtomicSessionState::ACKNOWLEDGED) != 0;
}
// The alarm moves its row's time to a later change's time.
bool movesTime(const SessionChanged& change) { return change.session && change.session->properties().timeStamp(); }

}  // namespace

ProjectedList::ProjectedList() : filter_(*this) {}

ProjectedList::~ProjectedList() = default;

void ProjectedList::onSessionChanged(const SessionChanged& change, uint32_t access) {
  if (!change.session) return;
  uint32_t type = ListChange::UPDATED;
  bool notify = false;
  switch (change.kind) {
    case SessionChangedKind::InactiveToActive:
      insert_(change, access, type);
      notify = true;
      break;
    case SessionChangedKind::ActiveToInactive:
      notify = checkStateDisabled_(change, type);
      break;
    case SessionChangedKind::UnacknowledgedToAcknowledged:
      notify = checkStateDisabled_(change, type);
      updateUnacknowledgeCount_(change, true);
      break;
    case SessionChangedKind::AcknowledgedToUnacknowledged: {
      const bool touched = updateList_(change, access);
      const bool removed = checkStateDisabled_(change, type);
      updateUnacknowledgeCount_(change, false);
      notify = touched || removed;
      break;
    }
    case SessionChangedKind::Update: {
      const bool touched = updateList_(change, access);
      notify = checkStateDisabled_(change, type) || touched;
      break;
    }
    default:
      return;
  }
  if (notify) notify_(change, access, type);
}

void ProjectedList::notify_(const SessionChanged& change, uint32_t access, uint32_t type) {
  updateCount_.fetch_add(1, std::memory_order_acq_rel);
  if (observer_ == nullptr) return;
  const ProjectionRenderState row(change, access);
  observer_->notifyChange(row, change.id, type);
}

int32_t ProjectedList::find_(uint32_t sessionId) const {
  const uint32_t n = static_cast<uint32_t>(keys_.size());
  for (uint32_t i = 0; i < n; ++i)
    if (keys_[i].id == sessionId) return static_cast<int32_t>(i);
  return -1;
}

void ProjectedList::insertNew_(const SessionChanged& change, uint32_t access) {
  rows_.insert(rows_.begin(), ProjectionRenderState(change, access));
  Key c;
  c.id = change.id;
  c.counted = !isAcknowledged(*change.session);
  keys_.insert(keys_.begin(), c);
  if (c.counted) unacknowledged_.fetch_add(1, std::memory_order_acq_rel);
}

void ProjectedList::removeAt_(uint32_t index) {
  if (keys_[index].counted) unacknowledged_.fetch_sub(1, std::memory_order_acq_rel);
  rows_.erase(rows_.begin() + index);
  keys_.erase(keys_.begin() + index);
}

void ProjectedList::refresh_(ProjectionRenderState& row, const SessionChanged& change) {
  if (change.values) row.replaceValues(change.values);
  if (movesTime(change)) row.updateTime(change.time);
}

void ProjectedList::insert_(const SessionChanged& change, uint32_t access, uint32_t& type) {
  KV::Core::MutexLock g(lock_);
  const int32_t at = find_(change.id);
  if (at >= 0) {
    refresh_(rows_[static_cast<uint32_t>(at)], change);
    return;
  }
  insertNew_(change, access);
  type = ListChange::INSERTED;
}

bool ProjectedList::updateList_(const SessionChanged& change, uint32_t access) {
  if (!change.values && !movesTime(change)) return false;
  KV::Core::MutexLock g(lock_);
  const int32_t at = find_(change.id);
  if (at >= 0) {
    refresh_(rows_[static_cast<uint32_t>(at)], change);
    return true;
  }
  insertNew_(change, access);
  return false;
}

bool ProjectedList::checkStateDisabled_(const SessionChanged& change, uint32_t& type) {
  if (!isFinished(*change.session)) return true;
  // Under the lock: a walk of acknowledgeAll in another context has ended by then, and
  // one in this context (the change came back from its acknowledgement) is seen.
  KV::Core::MutexLock g(lock_);
  if (!acknowledgingAll_) {
    remove_(change);
    type = ListChange::REMOVED;
    return true;
  }
  removalPending_ = true;
  return false;
}

void ProjectedList::remove_(const SessionChanged& change) {
  KV::Core::MutexLock g(lock_);
  for (uint32_t i = 0; i < keys_.size();) {
    if (keys_[i].id == change.id) removeAt_(i);
    else ++i;
  }
}

void ProjectedList::updateUnacknowledgeCount_(const SessionChanged& change, bool acknowledged) {
  const bool nowAcknowledged = isAcknowledged(*change.session);
  if (nowAcknowledged != acknowledged) return;
  KV::Core::MutexLock g(lock_);
  const int32_t at = find_(change.id);
  if (at < 0) return;
  Key& c = keys_[static_cast<uint32_t>(at)];
  if (acknowledged && c.counted) {
    c.counted = false;
    unacknowledged_.fetch_sub(1, std::memory_order_acq_rel);
  } else if (!acknowledged && !c.counted) {
    c.counted = true;
    unacknowledged_.fetch_add(1, std::memory_order_acq_rel);
  }
}

void ProjectedList::acknowledgeAll() {
  KV::Core::MutexLock g(lock_);
  acknowledgingAll_ = true;
  for (uint32_t i = 0; i < rows_.size(); ++i) {
    // A hold of its own: the row's slot may change while the session acknowledges.
    const Ref<AlarmSession> session = rows_[i].session;
    if ((rows_[i].access & 2u) != 0 && session) session->acknowledge();
  }
  acknowledgingAll_ = false;
  if (!removalPending_) return;
  removalPending_ = false;
  for (uint32_t i = 0; i < rows_.size();) {
    if (!rows_[i].session || !isFinished(*rows_[i].session)) {
      ++i;
      continue;
    }
    const ProjectionRenderState row = rows_[i];
    removeAt_(i);
    if (observer_ != nullptr) observer_->notifyChange(row, row.sessionId, ListChange::REMOVED);
  }
  updateCount_.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace KsAlarm
}  // namespace kest
