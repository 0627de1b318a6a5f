// Reactions: names (such as a machine stop) that mapping actions attach to alarm
// sessions, and the question whether any alarm holds one now. The reaction monitor
// records which sessions set which reaction; a session keeps its reaction while it is
// active and, when its alarm keeps reactions until acknowledged, after it went inactive
// until it is acknowledged. The core's registry offers the question as the service
// "kest.Vigil.Reaction".
//
// Both recording and asking prune the sessions of the reaction concerned, so the
// monitor holds no reference to a session that has let its reaction go, whether the
// reaction is ever asked for or not. Reaction states themselves stay while the monitor
// lives. One kernel critical section guards the monitor; references it drops are
// released after it is left.
#pragma once
#include <cstdint>
#include "kest/Service.hpp"
#include "kv/Mutex.hpp"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"
#include "session/AlarmSession.hpp"
#include "session/Ref.hpp"

namespace kest {
namespace KsAlarm {

class ReactionMonitor {
 public:
  using Dropped = llvm::SmallVector<Ref<AlarmSession>, 8>;

  class ReactionState {
   public:
    explicit ReactionState(llvm::StringRef name) : name_(name) {}
    bool hasName(llvm::StringRef name) const { return name_.str() == name; }
    // Lists the session once (by instance id); false when it was listed already.
    bool add(AlarmSession* session);
    // Moves the sessions that no longer hold the reaction into `dropped`.
    void prune(Dropped& dropped);
    bool isActive() const { return !sessions_.empty(); }
    llvm::StringRef name() const { return name_.str(); }
    size_t sessionCount() const { return sessions_.size(); }

   private:
    llvm::SmallString<32> name_;
    llvm::SmallVector<Ref<AlarmSession>, 8> sessions_;
  };

  void setReaction(llvm::StringRef reaction, AlarmSession& session);
  bool isReactionSet(llvm::StringRef reaction);

  // For tests: reaction names recorded, and sessions listed under one (0 when unknown).
  size_t reactionCount();
  size_t sessionCount(llvm::StringRef reaction);

 private:
  ReactionState* find_(llvm::StringRef reaction);

  KV::Core::Mutex lock_;
  llvm::SmallVector<ReactionState, 32> states_;
};

class IReactionService : public IService {
 public:
  static constexpr KV::IfIdentifierType id_{KV::kServiceKind, 0x7A754A11u};
  virtual bool isReactionSet(llvm::StringRef reaction) = 0;
};

class StdReactionService final : public ServiceBase<IReactionService> {
 public:
  static constexpr const char* INSTANCE_NAME = "kest.Vigil.Reaction";
  StdReactionService() : ServiceBase<IReactionService>(INSTANCE_NAME) {}
  bool hasInterface(const KV::IfIdentifierType& id) const override {
    return id == IReactionService::id_ || id == IService::id_;
  }
  bool isReactionSet(llvm::StringRef reaction) override { return monitor_.isReactionSet(reaction); }
  ReactionMonitor& monitor() { return monitor_; }

 private:
  ReactionMonitor monitor_;
};

}  // namespace KsAlarm
}  // namespace kest
