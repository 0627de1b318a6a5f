// A core's mapping: which actions run for a session that becomes active in the core.
// Three tables: mappings by alarm name pattern, mappings by severity range (each
// optionally only for sessions raised by one kind of limit), and the default list for
// alarms that no mapping handled, with the default action (own the alarm) behind it.
//
// Every matching name mapping runs, then every matching severity mapping, with one set
// of tags; unless an action handled the alarm, the default list runs, and the default
// action when the list is empty or still left it unhandled.
//
// The tables are one immutable object published through a counted pointer: a load
// builds new tables and swaps them in, and a mapping run holds the tables it started
// with until it ends, so a reload never frees what a run in another context uses, and
// each run sees one whole table set, old or new.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>
#include "kest/Status.hpp"
#include "kest/platform/IConfig.hpp"
#include "kv/Mutex.hpp"
#include "llvm/ADT/SmallVector.h"
#include "llvm/ADT/StringRef.h"
#include "mapping/Action.hpp"
#include "service/AttachedValuesTracker.hpp"
#include "session/Ref.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace KsAlarm {

class IMappingFactory;

// Monitoring kinds of the limit that raised a session (0: raised otherwise).
namespace MonitoringKind {
constexpr uint32_t ANY = 0;
constexpr uint32_t LOW = 1;
constexpr uint32_t HIGH = 2;
constexpr uint32_t LOW_LOW = 4;
constexpr uint32_t HIGH_HIGH = 8;
}  // namespace MonitoringKind

class IAlarmMapping {
 public:
  virtual ~IAlarmMapping() {}
  // Maps the session by `name` (the alarm name, or a core path, ".", and the alarm
  // name) and its severity.
  virtual void invokeMappings(AlarmSession& session, llvm::StringRef name, unsigned long severity) = 0;
  // Runs one action with fresh tags in this mapping's context.
  virtual void invokeAction(AlarmSession& session, Action& action) = 0;
};

class Mapping final : public IAlarmMapping {
 public:
  // An ordered list of actions it owns.
  class ActionVector {
   public:
    ActionVector() = default;
    ~ActionVector() { clearAndDelete(); }
    ActionVector(ActionVector&& other) noexcept : actions_(static_cast<llvm::SmallVector<Action*, 2>&&>(other.actions_)) {
      other.actions_.clear();
    }
    ActionVector& operator=(ActionVector&& other) noexcept {
      if (this != &other) {
        clearAndDelete();
        actions_ = static_cast<llvm::SmallVector<Action*, 2>&&>(other.actions_);
        other.actions_.clear();
      }
      return *this;
    }
    ActionVector(const ActionVector&) = delete;
    ActionVector& operator=(const ActionVector&) = delete;

    void pushAction(Action* action) {
      if (action != nullptr) actions_.push_back(action);
    }
    void invokeAll(IActionContext& context, AlarmSession& session, ActionTags& tags) const {
      for (Action* a : actions_) a->execute(context, session, tags);
    }
    // Forgets the actions without deleting them (their ownership moved elsewhere).
    void clear() { actions_.clear(); }
    void clearAndDelete() {
      for (Action* a : actions_) delete a;
      actions_.clear();
    }
    bool empty() const { return actions_.empty(); }
    size_t size() const { return actions_.size(); }
    Action* operator[](size_t i) const { return actions_[i]; }

   private:
    llvm::SmallVector<Action*, 2> actions_;
  };

  struct MatchByName {
    uint32_t kindFilter = MonitoringKind::ANY;
    ActionVector actions;
    // The match kind (MatchKind: 0 never, 1 always, 2 equal, 3 prefix, 4 suffix,
    // 5 contains, 6 wildcard) and the text as cut for it; shared with the snippets.
    SnippetPattern name;
    bool matches(llvm::StringRef alarm) const { return matchesSnippetPattern(name, alarm); }
  };

  struct MatchBySeverity {
    uint32_t kindFilter = MonitoringKind::ANY;
    ActionVector actions;
    uint32_t lowest = 0;
    uint32_t highest = 0;  // both inclusive
  };

  using NameMatches = std::vector<MatchByName>;
  using SeverityMatches = std::vector<MatchBySeverity>;

  // The three tables, immutable once published; counted.
  class Tables {
   public:
    NameMatches byName;
    SeverityMatches bySeverity;
    ActionVector defaults;

    void addRef() { references_.fetch_add(1, std::memory_order_relaxed); }
    void acquire() { addRef(); }
    void release() {
      zr_race_before(&references_);  // the holders' last accesses, before the last one disposes
      if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        zr_race_after(&references_);
        delete this;
      }
    }

   private:
    std::atomic<int32_t> references_{0};
  };

  Mapping(IActionContext& context, IActionFactory& factory);
  ~Mapping() override;
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  // Has the factory read the section, then publishes the factory's tables in place of
  // the present ones; the factory's status.
  Status loadMapping(IConfigReader& reader, IMappingFactory& factory);

  void invokeMappings(AlarmSession& session, llvm::StringRef name, unsigned long severity) override;
  void invokeAction(AlarmSession& session, Action& action) override;

  // The tables published now (counted; empty before the first load).
  Ref<Tables> tables() const;
  IActionFactory& actionFactory() const { return factory_; }

 private:
  // Takes the three tables from the factory and publishes them.
  void assignMapping_(IMappingFactory& factory);

  IActionContext& context_;
  [[maybe_unused]] IActionFactory& factory_;
  DefaultAction* defaultAction_;
  mutable KV::Core::Mutex lock_;  // held only to take or swap the tables pointer
  Ref<Tables> tables_;
};

class IMappingFactory {
 public:
  virtual ~IMappingFactory() {}
  virtual Status load(IConfigReader& reader) = 0;
  // Each hands its table over once; a second call gives an empty one.
  virtual Mapping::NameMatches getMatches() = 0;
  virtual Mapping::SeverityMatches getSeverityMatches() = 0;
  virtual Mapping::ActionVector* getDefaultActions() = 0;
};

}  // namespace KsAlarm
}  // namespace kest
