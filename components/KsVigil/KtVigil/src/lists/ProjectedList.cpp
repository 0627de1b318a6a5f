// The pending alarm list of a core: its reaction to each kind of session change, its
// counting of unacknowledged alarms and the acknowledgement of all listed alarms.
#include "lists/ProjectedList.hpp"
#include "session/AtomicSessionState.hpp"

namespace kest {
namespace KsAlarm {
namespace {

// Applies a session change in steps that take the lock for themselves: the row is added or
// refreshed, dropped once its session is closed, the count adjusted, and the observer told last.
// Rows, keys and ranks grow and shrink together, so one place number holds in all three, and the
// hashed index turns a session id into that place. A removal leaves a dead key, and squeezing
// later moves the live places together. While all alarms are being acknowledged, removals are only
// marked and a second walk carries them out.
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
  // Stays UPDATED unless insert_ adds a new row or checkStateDisabled_ finds the session closed.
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
      // A row removed just above has already left the count and is no longer found here. If its
      // removal was put off, this step clears its counted mark, so the later removal does not
      // subtract it again.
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
      // The state check stands first because || would skip it, and with it the removal, whenever
      // the row was touched.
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
  if (indexed_) {
    int32_t found = -1;
    // Different ids may share a hash, so the search goes on until the key's own id matches.
    byId_.forEach(PositionIndex::hashOf(sessionId), [&](uint32_t at) {
      if (keys_[at].id != sessionId) return true;
      found = static_cast<int32_t>(at);
      return false;
    });
    return found;
  }
  // The index could not grow: the keys are searched until it can be rebuilt.
  const uint32_t n = static_cast<uint32_t>(keys_.size());
  // A hole keeps its old id, so the live test is what stops a removed row from being found.
  for (uint32_t i = 0; i < n; ++i)
    if (keys_[i].live && keys_[i].id == sessionId) return static_cast<int32_t>(i);
  return -1;
}

bool ProjectedList::index_(uint32_t place) {
  const uint32_t n = static_cast<uint32_t>(keys_.size());
  if (!byId_.reserve(n)) {
    indexed_ = false;
    byId_.clear();
    return false;
  }
  // The first successful reserve after a failure enters every live place, the new one included, so
  // that path returns without inserting it again.
  if (!indexed_) {
    for (uint32_t i = 0; i < n; ++i)
      if (keys_[i].live) byId_.insert(PositionIndex::hashOf(keys_[i].id), i);
    indexed_ = true;
    return true;
  }
  return byId_.insert(PositionIndex::hashOf(keys_[place].id), place);
}

void ProjectedList::insertNew_(const SessionChanged& change, uint32_t access) {
  rows_.push_back(ProjectionRenderState(change, access));
  Key c;
  c.id = change.id;
  c.counted = !isAcknowledged(*change.session);
  keys_.push_back(c);
  rank_.push();
  // The index reads the id from keys_, so the key has to be stored first.
  index_(static_cast<uint32_t>(keys_.size() - 1));
  if (c.counted) unacknowledged_.fetch_add(1, std::memory_order_acq_rel);
}

void ProjectedList::removeAt_(uint32_t place, bool maySqueeze) {
  Key& k = keys_[place];
  if (k.counted) unacknowledged_.fetch_sub(1, std::memory_order_acq_rel);
  if (indexed_) byId_.erase(PositionIndex::hashOf(k.id), place);
  k.counted = false;
  k.live = false;
  rank_.kill(place);
  // Counted even for the newest place, because the loop below takes one off for each place it
  // pops: with one hole just under the newest row, removing that row gives 2, then 0.
  ++holes_;
  // The row lets its session and values go now, not when the hole is squeezed out.
  rows_[place].session = Ref<AlarmSession>();
  rows_[place].values = Ref<KeyValueContainer>();
  rows_[place].message.clear();
  // Holes at the newest end go at once.
  while (!keys_.empty() && !keys_.back().live) {
    rows_.pop_back();
    keys_.pop_back();
    rank_.pop();
    --holes_;
  }
  // With 10 rows left the 64th hole starts a squeeze; with 100 rows left it takes 101 holes.
  if (maySqueeze && holes_ >= kMinHoles && holes_ > rank_.live()) squeeze_();
}

// Keeps the order of the rows: with places 0 and 2 live, place 2 moves to 1, its index entry
// follows, and two places remain.
void ProjectedList::squeeze_() {
  const uint32_t n = static_cast<uint32_t>(keys_.size());
  uint32_t to = 0;
  for (uint32_t from = 0; from < n; ++from) {
    if (!keys_[from].live) continue;
    if (to != from) {
      rows_[to] = std::move(rows_[from]);
      keys_[to] = keys_[from];
      if (indexed_) byId_.repoint(PositionIndex::hashOf(keys_[to].id), from, to);
    }
    ++to;
  }
  while (rows_.size() > to) rows_.pop_back();
  keys_.resize(to);
  rank_.reset(to);
  holes_ = 0;
}

// The access is left alone: a row keeps the one it was built with.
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
  // Returning false keeps the caller from notifying through this step; the second walk of
  // acknowledgeAll reports the removal.
  removalPending_ = true;
  return false;
}

void ProjectedList::remove_(const SessionChanged& change) {
  KV::Core::MutexLock g(lock_);
  for (int32_t at = find_(change.id); at >= 0; at = find_(change.id)) removeAt_(static_cast<uint32_t>(at));
}

void ProjectedList::updateUnacknowledgeCount_(const SessionChanged& change, bool acknowledged) {
  const bool nowAcknowledged = isAcknowledged(*change.session);
  // The session may have moved on since the change was made; the count follows its present state,
  // so a change that no longer agrees with it is passed over.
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
  // While this is set no place is removed or squeezed, so the index of the walk stays valid
  // although acknowledgements may change the list.
  acknowledgingAll_ = true;
  // Newest first; a row that an acknowledgement adds goes behind the walk.
  for (uint32_t i = static_cast<uint32_t>(rows_.size()); i-- > 0;) {
    // A hold of its own: the row's slot may change while the session acknowledges.
    const Ref<AlarmSession> session = rows_[i].session;
    if ((rows_[i].access & 2u) != 0 && session) session->acknowledge();
  }
  acknowledgingAll_ = false;
  if (!removalPending_) return;
  removalPending_ = false;
  for (uint32_t i = static_cast<uint32_t>(rows_.size()); i-- > 0;) {
    // With place 1 a hole and place 2 closed, removing 2 also pops 1, so the next index is already
    // past the end.
    if (i >= rows_.size() || !keys_[i].live) continue;  // dropped with the newest holes
    if (!rows_[i].session || !isFinished(*rows_[i].session)) continue;
    // Copied first, since removeAt_ empties the stored row and may pop it.
    const ProjectionRenderState row = rows_[i];
    // A squeeze here would move rows under the walk, so it is left until the loop has ended.
    removeAt_(i, false);
    if (observer_ != nullptr) observer_->notifyChange(row, row.sessionId, ListChange::REMOVED);
  }
  if (holes_ >= kMinHoles && holes_ > rank_.live()) squeeze_();
  // Moves once for the whole walk, however many rows it removed.
  updateCount_.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace KsAlarm
}  // namespace kest
