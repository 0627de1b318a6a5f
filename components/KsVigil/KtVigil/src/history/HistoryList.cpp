// The history list: entries, projections, the history's observer side and the change
// listeners.
#include "history/HistoryList.hpp"
#include <algorithm>

namespace kest {
namespace KsAlarm {

// Keeps the recorded alarm changes in memory, newest first, and for each projection one formatted
// message per entry, so that an index means the same entry in entries_ and in the messages.
// listenTo subscribes to a history, whose replay and later changes arrive through
// onNewTransaction; screens read them back by handle and index. lock_ is a semaphore with a single
// permit, shared with stored_ together with the entries, and change listeners are told only after
// it is released.
HistoryList::HistoryList()
    : ServiceBase<IAlarmHistoryListService>(NAME), lock_(1, "HistoryList"), stored_(entries_, lock_) {}

HistoryList::~HistoryList() {
  for (Projection* p : projections_) delete p;
}

// The handle is the projection's address as a number; it is only compared with the addresses in
// the list and never dereferenced, so an unknown number gives null.
HistoryList::Projection* HistoryList::find_(unsigned long handle) const {
  for (Projection* p : projections_)
    if (reinterpret_cast<unsigned long>(p) == handle) return p;
  return nullptr;
}

void HistoryList::visit_(const Projection* p, unsigned long index, IProjectionVisitor& visitor) const {
  if (p != nullptr && index < entries_.size() && index < p->messages.size())
    visitor.onEntry(&entries_[index].change, p->messages[index].c_str());
  else
    visitor.onEntry(nullptr, "");
}

void HistoryList::emptyProjections_() {
  for (Projection* p : projections_) {
    p->messages.clear();
    p->changed = true;
  }
  changed_();
}

unsigned long HistoryList::addProjection(TextSystem& texts) {
  Projection* p = new Projection(texts);
  // Formatting and joining projections_ happen under one hold of the lock; a change taken in
  // between would be missing from this projection and shift its messages against the entries.
  lock_.acquire();
  for (const HistoricEvent& e : entries_) {
    p->messages.emplace_back();
    e.updateMessage(texts, p->messages.back());
  }
  projections_.push_back(p);
  changed_();
  lock_.release();
  return reinterpret_cast<unsigned long>(p);
}

bool HistoryList::removeProjection(unsigned long handle) {
  lock_.acquire();
  Projection* p = find_(handle);
  if (p != nullptr) {
    projections_.erase(std::find(projections_.begin(), projections_.end(), p));
    delete p;
    changed_();
  }
  lock_.release();
  return p != nullptr;
}

void HistoryList::reformat_(Projection& p) {
  p.messages.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) entries_[i].updateMessage(p.texts, p.messages[i]);
  p.changed = true;
  changed_();
}

void HistoryList::refreshProjection(unsigned long handle) {
  lock_.acquire();
  if (Projection* p = find_(handle)) reformat_(*p);
  lock_.release();
}

bool HistoryList::refreshProjection(unsigned long handle, const TextOptions& options) {
  lock_.acquire();
  Projection* p = find_(handle);
  if (p != nullptr) {
    p->texts.setOptions(options);
    reformat_(*p);
  }
  lock_.release();
  return p != nullptr;
}

std::optional<ProjectionSummary> HistoryList::getProjectionRenderState(unsigned long handle) {
  if (!lock_.tryAcquire(0)) return std::nullopt;
  std::optional<ProjectionSummary> summary;
  if (const Projection* p = find_(handle))
    summary = ProjectionSummary{static_cast<uint32_t>(entries_.size()), p->changed, changeCount()};
  lock_.release();
  return summary;
}

bool HistoryList::iterateProjection(unsigned long handle, unsigned long first, unsigned long count,
                                    IProjectionVisitor& visitor) {
  if (!lock_.tryAcquire(0)) return false;
  Projection* p = find_(handle);
  // The range is counted in 32 bits, and a sum that wraps visits nothing: first 4294967295 with
  // count 2 gives end 1, which is below begin.
  const uint32_t begin = static_cast<uint32_t>(first);
  const uint32_t end = begin + static_cast<uint32_t>(count);
  if (end > begin)
    for (uint32_t i = begin; i != end; ++i) visit_(p, i, visitor);
  // Only this walk resets the flag; getProjection leaves it as it is.
  if (p != nullptr) p->changed = false;
  lock_.release();
  return true;
}

bool HistoryList::getProjection(unsigned long handle, unsigned long index, IProjectionVisitor& visitor) {
  if (!lock_.tryAcquire(0)) return false;
  visit_(find_(handle), index, visitor);
  lock_.release();
  return true;
}

void HistoryList::onNewTransaction(uint32_t transactionId, const SerializedChange& change, uint32_t oldestId) {
  HistoricEvent entry(transactionId, change);
  lock_.acquire();
  entries_.push_front(std::move(entry));
  const HistoricEvent& added = entries_.front();
  for (Projection* p : projections_) {
    p->messages.emplace_front();
    added.updateMessage(p->texts, p->messages.front());
    p->changed = true;
  }
  // Zero, as a replay passes it, drops nothing. With ids 9, 8, 7, 6 and oldestId 8 the loop
  // removes 6 and 7, and the resize cuts the same two messages from the back of each projection.
  if (oldestId != 0) {
    // The run of entries at the back whose ids are below the oldest stored one.
    while (!entries_.empty() && entries_.back().transactionId < oldestId) entries_.pop_back();
    for (Projection* p : projections_) p->messages.resize(entries_.size());
  }
  stored_.notifyChange(added.change, added.change.instanceId, IQueryNotification::CHANGE_ADDED);
  changed_();
  // Read under the lock but told after its release: a listener that calls renderSync would
  // otherwise wait for a permit its own caller holds.
  const uint32_t newest = newestId_();
  lock_.release();
  notify_(newest);
}

void HistoryList::onClearHistory() {
  lock_.acquire();
  entries_.clear();
  emptyProjections_();
  lock_.release();
  notify_(0);
}

Status HistoryList::listenTo(IAlarmHistoryService& history) {
  // The old source is left before the list lock is taken: the history calls in with
  // its own lock held, so the list never waits for it while holding its own.
  stopListening();
  lock_.acquire();
  entries_.clear();
  emptyProjections_();
  source_.assign(&history);
  lock_.release();
  // The replay runs inside this call and enters onNewTransaction, which takes the list lock, so
  // the lock must be free here.
  history.subscribe(*this, HistorySubscriptionKind::REPLAY_AND_LIVE);
  lock_.acquire();
  const uint32_t newest = newestId_();
  lock_.release();
  // An empty history replays nothing, so without this call the listeners would not learn that the
  // list is now empty.
  notify_(newest);
  return 0;
}

Status HistoryList::stopListening() {
  if (Tavik::Pointer<IAlarmHistoryService> old = source_.lock()) {
    old->unsubscribe(*this);
    source_.assign(nullptr);
  }
  return 0;
}

void HistoryList::addChangeListener(IChangeListener& listener) {
  KV::Core::MutexLock guard(listenerLock_);
  listeners_.push_back(&listener);
}

void HistoryList::removeChangeListener(IChangeListener& listener) {
  KV::Core::MutexLock guard(listenerLock_);
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void HistoryList::notify_(uint32_t newest) {
  // Held during the calls, so a listener is not called any more once removeChangeListener has
  // returned.
  KV::Core::MutexLock guard(listenerLock_);
  for (IChangeListener* l : listeners_) l->onChanged(newest);
}

}  // namespace KsAlarm
}  // namespace kest
