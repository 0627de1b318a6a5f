// What each mapping action does with a session, and the factory that builds actions
// from an action group's keys.
#include "mapping/Action.hpp"
#include <algorithm>
#include <string>
#include "llvm/ADT/SmallString.h"
#include "support/ConfigStorage.hpp"

namespace kest {
namespace KsAlarm {

namespace {

// Mapping actions work on one session through a core's context and pass word to the rest of the
// run in the shared tags. Setting a reaction or sending a message combines with other actions,
// while those that decide where the session goes return at once when settled is already set.
// Escalating, replacing and aggregating can start a further mapping, in the parent core or, for
// the local form, in this one. When an alarm cannot be found or made, the tags stay as they were,
// so later actions or the defaults still get their turn.
void ownershipStep(IActionContext& context, AlarmSession& session, const ActionTags& tags) {
  if (!tags.noOwnership) context.addOwnership(session);
}

// This core's name, or this core's name, ".", and the path the session came up by.
void contextName(IActionContext& context, AlarmSession& session, llvm::SmallVectorImpl<char>& out) {
  out.clear();
  const char* own = context.name();
  out.append(own, own + std::char_traits<char>::length(own));
  char path[AlarmSession::NAME_INLINE + 1];
  uint32_t length = session.copyContextPath(path, sizeof path);
  if (length == 0) return;
  out.push_back('.');
  // The returned length is taken as that of the whole path, so a value that reaches the buffer
  // size means the text was cut.
  if (length < sizeof path) {
    out.append(path, path + length);
    return;
  }
  // A long path: read it again into room of its size (it may have changed meanwhile).
  const size_t at = out.size();
  // With the name "Pump" and a path of 300 that does not fit the buffer, at is 5 and out grows to
  // 306, one place being for the terminating zero.
  out.resize(at + length + 1);
  length = session.copyContextPath(out.data() + at, length + 1);
  // Drops the zero and clamps to the room there was: if the path has grown to 310 meanwhile, 300
  // of it stay and out ends at 305.
  out.resize(at + std::min<size_t>(length, out.size() - at - 1));
}

// The alarm found by name, or a new kept one; `created` tells which. Empty when the
// session itself is found or nothing could be made.
Ref<AlarmSession> findOrCreate(IActionContext& context, AlarmSession& session, llvm::StringRef alarm,
                               bool& created) {
  created = false;
  Ref<AlarmSession> aggregating = context.findSession(alarm);
  // Keeps a session from becoming its own parent, which could happen when an aggregating session
  // is itself mapped by an action that names its alarm.
  if (aggregating.get() == &session) return Ref<AlarmSession>();
  if (aggregating) {
    aggregating->activate();
    return aggregating;
  }
  aggregating = context.createSession(alarm, true);
  created = static_cast<bool>(aggregating);
  return aggregating;
}

// Links both ways, parent and child; the reference must not be empty, which the callers check
// first.
void aggregateInto(AlarmSession& session, const Ref<AlarmSession>& aggregating) {
  session.setParent(aggregating);
  aggregating->addChild_(session);
}

}  // namespace

void DefaultAction::execute(IActionContext& context, AlarmSession& session, ActionTags& tags) {
  ownershipStep(context, session, tags);
  tags.handled = true;
}

void RemainAction::execute(IActionContext& context, AlarmSession& session, ActionTags& tags) {
  if (tags.settled) return;
  ownershipStep(context, session, tags);
  // The order in the list decides: Remain before Escalate keeps the session here, while after
  // Escalate it does nothing.
  tags.settled = true;
  tags.handled = true;
}

void LocalReaction::execute(IActionContext& context, AlarmSession& session, ActionTags& tags) {
  context.setReaction(reaction_, session);
  ownershipStep(context, session, tags);
  // Leaves settled alone, so an Escalate later in the list still runs.
  tags.handled = true;
}

void SendMessage::execute(IActionContext& context, AlarmSession& session, ActionTags& tags) {
  context.sendMessage(session);
  ownershipStep(context, session, tags);
  tags.handled = true;
}

void DelayedReaction::execute(IActionContext& context, AlarmSession& session, ActionTags& tags) {
  if (Tavik::Pointer<IAlarmHandlerService> parent = context.parent()) {
    // Borrows reaction_ and lives on the stack, so the parent has to be done with it when the call
    // returns.
    EscalatedReaction escalated(reaction_);
    parent->executeActionInContext(session, escalated);
  }
  tags.handled = true;
}

void EscalatedReaction::execute(IActionContext& context, AlarmSession& session, ActionTags&) {
  context.setReaction(reaction_, session);
}

void Escalate::execute(IActionContext& context, AlarmSession& session, ActionTags& tags) {
  if (tags.settled) return;
  Tavik::Pointer<IAlarmHandlerService> parent = context.parent();
  if (parent) {
    llvm::SmallString<64> name;
    contextName(context, session, name);
    // The parent matches its name patterns against the extended name, for example "Pump.Valve" for
    // core "Pump" and path "Valve".
    parent->mapSession(name.c_str(), session);
  } else {
    ownershipStep(context, session, tags);
  }
  tags.handled = true;
  tags.settled = true;
}

void Replace::execute(IActionContext& context, AlarmSession& session, ActionTags& tags) {
  if (tags.settled) return;
  Ref<AlarmSession> earlier = session.parent();
  // The session may still have a parent from before; activating it again avoids a second replacing
  // session. The activation stands last because it must happen only when that parent may be
  // reused.
  if (earlier && !earlier->properties().multipleInstances() && earlier->activate()) {
    tags.handled = true;
    tags.settled = true;
    return;
  }
  Ref<AlarmSession> replacing = context.createSession(alarm_, false);
  if (!replacing) return;
  aggregateInto(session, replacing);
  ownershipStep(context, session, tags);
  // The replacing session goes up under this core's name alone, without the path; a core with no
  // parent owns it itself.
  if (Tavik::Pointer<IAlarmHandlerService> parent = context.parent()) parent->mapSession(context.name(), *replacing);
  else context.addOwnership(*replacing);
  tags.handled = true;
  tags.settled = true;
}

void Aggregate::execute(IActionContext& context, AlarmSession& session, ActionTags& tags) {
  if (tags.settled) return;
  Ref<AlarmSession> earlier = session.parent();
  if (earlier && earlier->activate()) {
    tags.handled = true;
    tags.settled = true;
    return;
  }
  bool created = false;
  Ref<AlarmSession> aggregating = findOrCreate(context, session, alarm_, created);
  if (!aggregating) return;
  aggregateInto(session, aggregating);
  if (!session.owner()) ownershipStep(context, session, tags);
  // Only a new aggregating session is mapped. One that was found has just been activated, so a
  // second session under the same alarm merely adds a child.
  if (created) {
    if (Tavik::Pointer<IAlarmHandlerService> parent = context.parent()) parent->mapSession(context.name(), *aggregating);
    else context.addOwnership(*aggregating);
  }
  tags.handled = true;
  tags.settled = true;
}

void AggregateLocal::execute(IActionContext& context, AlarmSession& session, ActionTags& tags) {
  if (tags.settled) return;
  Ref<AlarmSession> earlier = session.parent();
  if (earlier && earlier->activate()) {
    if (session.owner()) context.removeOwnership(session);
    tags.handled = true;
    tags.settled = true;
    // Without this, a Reaction or SendMessage later in the same run would take the session into
    // ownership again.
    tags.noOwnership = true;
    return;
  }
  bool created = false;
  Ref<AlarmSession> aggregating = findOrCreate(context, session, alarm_, created);
  if (!aggregating) return;
  aggregateInto(session, aggregating);
  if (session.owner()) context.removeOwnership(session);
  tags.noOwnership = true;
  if (created) {
    // The new aggregating session is mapped by this same core instead of the parent, so this
    // core's tables decide what becomes of it.
    if (Tavik::Pointer<IAlarmHandlerService> own = context.handler()) own->mapSession(nullptr, *aggregating);
    else context.addOwnership(*aggregating);
  }
  tags.handled = true;
  tags.settled = true;
}

Action* createActionFromKeys(llvm::StringRef type, llvm::StringRef name, llvm::StringRef reaction) {
  if (type == "Reaction") return name.empty() ? nullptr : new LocalReaction(name);
  if (type == "Escalate") return new Escalate();
  if (type == "EscalateReaction") return reaction.empty() ? nullptr : new DelayedReaction(reaction);
  if (type == "Replace") return name.empty() ? nullptr : new Replace(name);
  if (type == "Aggregate") return name.empty() ? nullptr : new Aggregate(name);
  if (type == "AggregateLocal") return name.empty() ? nullptr : new AggregateLocal(name);
  if (type == "SendMessage") return new SendMessage();
  if (type == "Remain") return new RemainAction();
  return nullptr;
}

Action* ActionFactory::createAction(ConfigGroup& group) {
  if (!group.valid()) return nullptr;
  // A missing key reads as empty text, so the factory treats both alike: "Replace" without a Name
  // gives null, which pushAction then drops.
  const std::string type = group.read("Type", "");
  const std::string name = group.read("Name", "");
  const std::string reaction = group.read("Reaction", "");
  return createActionFromKeys(type, name, reaction);
}

}  // namespace KsAlarm
}  // namespace kest
