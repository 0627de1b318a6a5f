// Running a core's mapping tables for one session, and publishing newly loaded tables.
#include "mapping/Mapping.hpp"

namespace kest {
namespace KsAlarm {

// Runs a session through the published tables and swaps in new ones after a load. A run copies the
// counted tables pointer under the lock and then works without it, so actions can map further
// sessions while a load publishes. The default action is made once by the factory and deleted with
// the mapping.
Mapping::Mapping(IActionContext& context, IActionFactory& factory)
    : context_(context), factory_(factory), defaultAction_(factory.createDefaultAction()) {}

Mapping::~Mapping() { delete defaultAction_; }

Ref<Mapping::Tables> Mapping::tables() const {
  KV::Core::MutexLock g(lock_);
  return tables_;
}

Status Mapping::loadMapping(IConfigReader& reader, IMappingFactory& factory) {
  const Status st = factory.load(reader);
  // Publishes what the factory holds even when the load failed; the status only informs the
  // caller.
  assignMapping_(factory);
  return st;
}

void Mapping::assignMapping_(IMappingFactory& factory) {
  Ref<Tables> fresh(new Tables());
  fresh->byName = factory.getMatches();
  fresh->bySeverity = factory.getSeverityMatches();
  if (ActionVector* defaults = factory.getDefaultActions()) {
    fresh->defaults = static_cast<ActionVector&&>(*defaults);
    delete defaults;
  }
  // Declared outside the locked block so that, when no run holds the old tables, their actions are
  // deleted after the lock is released.
  Ref<Tables> old;
  {
    KV::Core::MutexLock g(lock_);
    old = static_cast<Ref<Tables>&&>(tables_);
    tables_ = fresh;
  }
  // The old tables go with the last run that still holds them.
}

void Mapping::invokeMappings(AlarmSession& session, llvm::StringRef name, unsigned long severity) {
  ActionTags tags;
  const Ref<Tables> t = tables();
  const uint32_t kind = static_cast<uint32_t>(session.monitoringKind());
  if (t) {
    for (const MatchByName& m : t->byName) {
      if (m.kindFilter != MonitoringKind::ANY && m.kindFilter != kind) continue;
      if (m.matches(name)) m.actions.invokeAll(context_, session, tags);
    }
    for (const MatchBySeverity& m : t->bySeverity) {
      if (m.kindFilter != MonitoringKind::ANY && m.kindFilter != kind) continue;
      if (m.lowest <= severity && severity <= m.highest) m.actions.invokeAll(context_, session, tags);
    }
  }
  if (tags.handled) return;
  if (!t || t->defaults.empty()) {
    if (defaultAction_ != nullptr) defaultAction_->execute(context_, session, tags);
    return;
  }
  t->defaults.invokeAll(context_, session, tags);
  // The default list can leave the alarm unhandled, for example when its only action is an
  // Aggregate whose alarm could not be made.
  if (!tags.handled && defaultAction_ != nullptr) defaultAction_->execute(context_, session, tags);
}

void Mapping::invokeAction(AlarmSession& session, Action& action) {
  ActionTags tags;
  action.execute(context_, session, tags);
}

}  // namespace KsAlarm
}  // namespace kest
