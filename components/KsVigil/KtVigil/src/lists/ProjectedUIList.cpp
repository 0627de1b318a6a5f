// A list screen's pending list: its reaction to each kind of session change, the first
// fill from the core's list, the re-rendering job and the picks of the screen's task.
#include "lists/ProjectedUIList.hpp"
#include "kest/Library.hpp"
#include "session/AtomicSessionState.hpp"

namespace kest {
namespace KsAlarm {
namespace {

bool isFinished(const AlarmSession& session) { return (session.getState() & AtomicSessionState::CLOSED) != 0; }
bool movesTime(const SessionChanged& change) { return change.session && change.session->properties().timeStamp(); }

// Sets the modifying flag for the span of a change of the row vector and moves the
// rows' version at its end (still under the lock).
class Modifying {
 public:
  Modifying(std::atomic<bool>& flag, std::atomic<uint32_t>& version) : flag_(flag), version_(version) {
    flag_.store(true, std::memory_order_release);
  }
  ~Modifying() {
    version_.fetch_add(1, std::memory_order_acq_rel);
    flag_.store(false, std::memory_order_release);
  }
  Modifying(const Modifying&) = delete;
  Modifying& operator=(const Modifying&) = delete;

 private:
  std::atomic<bool>& flag_;
  std::atomic<uint32_t>& version_;
};

}  // namespace

ProjectedUIList::ProjectedUIList(TextSystem& texts) : filter_(*this), texts_(texts) {}

ProjectedUIList::~ProjectedUIList() = default;

int32_t ProjectedUIList::find_(uint32_t sessionId) const {
  const uint32_t n = static_cast<uint32_t>(rows_.size());
  for (uint32_t i = 0; i < n; ++i)
    if (rows_[i].sessionId == sessionId) return static_cast<int32_t>(i);
  return -1;
}

void ProjectedUIList::onSessionChanged(const SessionChanged& change, uint32_t access) {
  if (!change.session) return;
  switch (change.kind) {
    case SessionChangedKind::InactiveToActive:
      insert_(change, access);
      break;
    case SessionChangedKind::ActiveToInactive:
    case SessionChangedKind::UnacknowledgedToAcknowledged:
      if (isFinished(*change.session)) remove_(change);
      break;
    case SessionChangedKind::AcknowledgedToUnacknowledged:
      updateList_(change);
      break;
    case SessionChangedKind::Update:
      if (!updateList_(change)) return;
      break;
    default:
      return;
  }
  changeCount_.fetch_add(1, std::memory_order_acq_rel);
}

void ProjectedUIList::insert_(const SessionChanged& change, uint32_t access) {
  KV::Core::MutexLock g(lock_);
  Modifying m(modifying_, rowsVersion_);
  const int32_t at = find_(change.id);
  if (at >= 0) {
    ProjectionRenderState& row = rows_[static_cast<uint32_t>(at)];
    if (change.values) {
      row.replaceValues(change.values);
      row.renderMessage(texts_);
    }
    if (movesTime(change)) row.updateTime(change.time);
    return;
  }
  rows_.insert(rows_.begin(), ProjectionRenderState(change, access));
  rows_.front().renderMessage(texts_);
}

// The row's message and time change in place, under the lock as well: the screen's task
// reads them only when it holds the lock.
bool ProjectedUIList::updateList_(const SessionChanged& change) {
  if (!change.values && !movesTime(change)) return false;
  KV::Core::MutexLock g(lock_);
  const int32_t at = find_(change.id);
  if (at < 0) return false;
  ProjectionRenderState& row = rows_[static_cast<uint32_t>(at)];
  if (change.values) {
    row.replaceValues(change.values);
    row.renderMessage(texts_);
  }
  if (movesTime(change)) row.updateTime(change.time);
  return true;
}

void ProjectedUIList::remove_(const SessionChanged& change) {
  KV::Core::MutexLock g(lock_);
  Modifying m(modifying_, rowsVersion_);
  for (uint32_t i = 0; i < rows_.size();) {
    if (rows_[i].sessionId == change.id) rows_.erase(rows_.begin() + i);
    else ++i;
  }
}

void ProjectedUIList::onEntry(const ProjectionRenderState& row) {
  KV::Core::MutexLock g(lock_);
  Modifying m(modifying_, rowsVersion_);
  if (find_(row.sessionId) >= 0) return;
  rows_.insert(rows_.begin(), row);
}

void ProjectedUIList::clear() {
  Rows gone;
  {
    KV::Core::MutexLock g(lock_);
    Modifying m(modifying_, rowsVersion_);
    std::swap(gone, rows_);
    changeCount_.fetch_add(1, std::memory_order_acq_rel);
  }
  // The rows' sessions are let go after the lock.
}

bool ProjectedUIList::refreshBusy() const {
  const Internal::AsyncResultImpl::State s = refresh_.state();
  return refreshPosted_ && (s == Internal::AsyncResultImpl::IDLE || s == Internal::AsyncResultImpl::RUNNING);
}

bool ProjectedUIList::refreshPresentation(JobPoster post) {
  using Result = Internal::AsyncResultImpl;
  const Result::State s = refresh_.state();
  if (s == Result::RUNNING || s == Result::ABORTED) return false;
  if (s == Result::IDLE && refreshPosted_) return false;  // queued, not started yet
  if (s == Result::COMPLETED || s == Result::FAILED) refresh_.setIdle();
  // The result gives the hold back when the job reports its end.
  KsLibrary::incrementReferenceCount();
  const Status posted = post(this, &refresh_);
  if (posted.failed()) {
    refresh_.failed(posted);  // gives the hold back
    refreshPosted_ = false;
    return false;
  }
  refreshPosted_ = true;
  return true;
}

int32_t ProjectedUIList::execute() {
  KV::Core::MutexLock g(lock_);
  for (ProjectionRenderState& row : rows_) row.renderMessage(texts_);
  changeCount_.fetch_add(1, std::memory_order_acq_rel);
  return 0;
}

Status ProjectedUIList::CyclicAccess::pick(uint32_t index, Ref<AlarmSession>& session) const {
  if (index >= size()) return INDEX_OUT_OF_RANGE;
  const ProjectionRenderState& row = list_.rows_[index];
  if ((row.access & 2u) == 0) return ACK_NOT_ALLOWED;
  session = row.session;
  return Code::OK;
}

Status ProjectedUIList::CyclicAccess::pickById(uint32_t sessionId, Ref<AlarmSession>& session) const {
  const int32_t at = list_.find_(sessionId);
  if (at < 0) return INDEX_OUT_OF_RANGE;
  return pick(static_cast<uint32_t>(at), session);
}

}  // namespace KsAlarm
}  // namespace kest
