// Recording and asking reactions, with the pruning of sessions that let them go.
#include "mapping/ReactionService.hpp"

namespace kest {
namespace KsAlarm {

namespace {
// A session holds its reaction while active and, with reactions kept until
// acknowledged, while unacknowledged.
bool holdsReaction(const AlarmSession& session) {
  const uint32_t state = session.getState();
  // Bit 2 is active and bit 4 acknowledged. State 6 holds the reaction, being still active; state
  // 0 holds it only if reactions are kept until acknowledged; state 4 never does.
  if ((state & 2u) != 0) return true;
  return session.properties().reactionUntilAcknowledged() && (state & 4u) == 0;
}
}  // namespace

bool ReactionMonitor::ReactionState::add(AlarmSession* session) {
  if (session == nullptr) return false;
  for (const Ref<AlarmSession>& s : sessions_)
    if (s->getId() == session->getId()) return false;
  // The list takes its own counted reference, which keeps the session until prune moves it out.
  sessions_.push_back(Ref<AlarmSession>(session));
  return true;
}

void ReactionMonitor::ReactionState::prune(Dropped& dropped) {
  size_t kept = 0;
  for (size_t i = 0; i < sessions_.size(); ++i) {
    if (holdsReaction(*sessions_[i])) {
      if (kept != i) sessions_[kept] = static_cast<Ref<AlarmSession>&&>(sessions_[i]);
      ++kept;
    } else {
      // Moved out, not released here, because the callers run this under the monitor's lock.
      dropped.push_back(static_cast<Ref<AlarmSession>&&>(sessions_[i]));
    }
  }
  sessions_.resize(kept);
}

ReactionMonitor::ReactionState* ReactionMonitor::find_(llvm::StringRef reaction) {
  // The returned pointer leads into states_, so it is valid only under the lock and until the
  // vector grows.
  for (ReactionState& s : states_)
    if (s.hasName(reaction)) return &s;
  return nullptr;
}

void ReactionMonitor::setReaction(llvm::StringRef reaction, AlarmSession& session) {
  Dropped dropped;  // released after the lock
  KV::Core::MutexLock g(lock_);
  ReactionState* state = find_(reaction);
  if (state == nullptr) {
    states_.emplace_back(reaction);
    // Taken after the insertion, which may have moved all states to new storage.
    state = &states_.back();
  }
  // Pruning comes first, so the session being recorded is not dropped again by the same call.
  state->prune(dropped);
  state->add(&session);
}

bool ReactionMonitor::isReactionSet(llvm::StringRef reaction) {
  if (reaction.empty()) return false;
  Dropped dropped;  // released after the lock
  KV::Core::MutexLock g(lock_);
  ReactionState* state = find_(reaction);
  if (state == nullptr) return false;
  // No method here is called when a session changes state, so the listed sessions must be tested
  // before the answer is given.
  state->prune(dropped);
  return state->isActive();
}

size_t ReactionMonitor::reactionCount() {
  KV::Core::MutexLock g(lock_);
  return states_.size();
}

size_t ReactionMonitor::sessionCount(llvm::StringRef reaction) {
  // Counts without pruning, so sessions that have let go since the last prune are included.
  KV::Core::MutexLock g(lock_);
  ReactionState* state = find_(reaction);
  return state != nullptr ? state->sessionCount() : 0;
}

}  // namespace KsAlarm
}  // namespace kest
