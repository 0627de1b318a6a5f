// The steps a core's mapping runs for an activated alarm session: keep it (own it),
// set a reaction here or in the parent core, send its message, escalate it to the
// parent core, replace it by another alarm or collect it under one (here or in the
// parent core). One mapping run shares one set of tags between all its actions.
//
// Actions keep their argument texts as their own copies, are built by the action
// factory from an action group's keys (Type, Name, Reaction) and live in the mapping's
// tables, which are never changed once published, so an action runs without a lock.
// A session's aggregating session is read and written only through the session's
// locked accessors.
#pragma once
#include <string>
#include "llvm/ADT/StringRef.h"
#include "service/HandlerService.hpp"
#include "session/AlarmSession.hpp"

namespace kest {
namespace KsAlarm {

class ConfigGroup;

struct ActionTags {
  bool handled = false;      // some action took care of the alarm: no default actions
  bool settled = false;      // its fate is decided: later remain/escalate/replace/aggregate do nothing
  bool noOwnership = false;  // this core must not take ownership of the session
};

class Action {
 public:
  virtual ~Action() {}
  virtual void execute(IActionContext& context, AlarmSession& session, ActionTags& tags) = 0;
};

// Owns the session unless the run forbids it, and marks the alarm handled.
class DefaultAction final : public Action {
 public:
  void execute(IActionContext& context, AlarmSession& session, ActionTags& tags) override;
};

class RemainAction final : public Action {
 public:
  void execute(IActionContext& context, AlarmSession& session, ActionTags& tags) override;
};

class LocalReaction final : public Action {
 public:
  explicit LocalReaction(llvm::StringRef reaction) : reaction_(reaction.str()) {}
  void execute(IActionContext& context, AlarmSession& session, ActionTags& tags) override;
  llvm::StringRef reaction() const { return reaction_; }

 private:
  std::string reaction_;
};

class SendMessage final : public Action {
 public:
  void execute(IActionContext& context, AlarmSession& session, ActionTags& tags) override;
};

class Escalate final : public Action {
 public:
  void execute(IActionContext& context, AlarmSession& session, ActionTags& tags) override;
};

// Sets the reaction in the parent core ("EscalateReaction").
class DelayedReaction final : public Action {
 public:
  explicit DelayedReaction(llvm::StringRef reaction) : reaction_(reaction.str()) {}
  void execute(IActionContext& context, AlarmSession& session, ActionTags& tags) override;
  llvm::StringRef reaction() const { return reaction_; }

 private:
  std::string reaction_;
};

// What a delayed reaction runs in the parent core: only the reaction, with the
// delayed reaction's text borrowed for one call.
class EscalatedReaction final : public Action {
 public:
  explicit EscalatedReaction(llvm::StringRef reaction) : reaction_(reaction) {}
  void execute(IActionContext& context, AlarmSession& session, ActionTags& tags) override;

 private:
  llvm::StringRef reaction_;
};

class Replace final : public Action {
 public:
  explicit Replace(llvm::StringRef alarm) : alarm_(alarm.str()) {}
  void execute(IActionContext& context, AlarmSession& session, ActionTags& tags) override;
  llvm::StringRef alarm() const { return alarm_; }

 private:
  std::string alarm_;
};

class Aggregate final : public Action {
 public:
  explicit Aggregate(llvm::StringRef alarm) : alarm_(alarm.str()) {}
  void execute(IActionContext& context, AlarmSession& session, ActionTags& tags) override;
  llvm::StringRef alarm() const { return alarm_; }

 private:
  std::string alarm_;
};

// Collects the session under an aggregating alarm of this core and hands the core's
// ownership from the session to the aggregating session.
class AggregateLocal final : public Action {
 public:
  explicit AggregateLocal(llvm::StringRef alarm) : alarm_(alarm.str()) {}
  void execute(IActionContext& context, AlarmSession& session, ActionTags& tags) override;
  llvm::StringRef alarm() const { return alarm_; }

 private:
  std::string alarm_;
};

class IActionFactory {
 public:
  virtual ~IActionFactory() {}
  virtual DefaultAction* createDefaultAction() = 0;
  // A new action from the group's keys, or null.
  virtual Action* createAction(ConfigGroup& group) = 0;
};

// The action of the keys of one action group: "Reaction" needs a Name, "EscalateReaction"
// a Reaction, "Replace", "Aggregate" and "AggregateLocal" a Name; "Escalate",
// "SendMessage" and "Remain" need nothing. Any other Type (also "None" and the empty
// one) or a missing key gives null. Words are compared exactly.
Action* createActionFromKeys(llvm::StringRef type, llvm::StringRef name, llvm::StringRef reaction);

class ActionFactory final : public IActionFactory {
 public:
  DefaultAction* createDefaultAction() override { return new DefaultAction(); }
  Action* createAction(ConfigGroup& group) override;
};

}  // namespace KsAlarm
}  // namespace kest
