// A reload during a mapping run: the run finishes the tables it started with, which go
// only after it, and the next run takes the new ones; without a load the tables are
// empty and the default action owns the alarm.
#include <functional>
#include "counting_action_context.hpp"
#include "empty_config_reader.hpp"
#include "mapping/Mapping.hpp"
#include "mapping_fixture.hpp"

namespace {

using kest::KsAlarm::Action;
using kest::KsAlarm::ActionFactory;
using kest::KsAlarm::ActionTags;
using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::IActionContext;
using kest::KsAlarm::IAlarmHandlerService;
using kest::KsAlarm::Mapping;
using kest::KsAlarm::Ref;

using Log = std::vector<std::string>;

// Writes its name when it runs and when it is deleted; the first one can run a hook.
class LoggingAction final : public Action {
 public:
  LoggingAction(Log& log, std::string name, std::function<void()> hook = {})
      : log_(log), name_(std::move(name)), hook_(std::move(hook)) {}
  ~LoggingAction() override { log_.push_back("~" + name_); }
  void execute(IActionContext&, AlarmSession&, ActionTags& tags) override {
    log_.push_back(name_);
    tags.handled = true;
    if (hook_) hook_();
  }

 private:
  Log& log_;
  std::string name_;
  std::function<void()> hook_;
};

// Hands over one name mapping "*" with the given actions.
class OneMappingFactory final : public kest::KsAlarm::IMappingFactory {
 public:
  explicit OneMappingFactory(std::vector<Action*> actions) : actions_(std::move(actions)) {}
  kest::Status load(kest::IConfigReader&) override { return 0; }
  Mapping::NameMatches getMatches() override {
    Mapping::NameMatches out(1);
    out[0].name = kest::KsAlarm::classifySnippetPattern("*", true);
    for (Action* a : actions_) out[0].actions.pushAction(a);
    actions_.clear();
    return out;
  }
  Mapping::SeverityMatches getSeverityMatches() override { return {}; }
  Mapping::ActionVector* getDefaultActions() override { return new Mapping::ActionVector(); }

 private:
  std::vector<Action*> actions_;
};

class MappingReload : public vigiltest::SessionFixture {};

TEST_F(MappingReload, ARunFinishesTheTablesItStartedWith) {
  Log log;  // outlives the mapping, whose last actions write into it when they go
  zrtest::CountingActionContext context;
  ActionFactory actions;
  Mapping mapping(context, actions);
  Ref<kest::KsAlarm::PropertySet> p = vigiltest::properties(1);
  Ref<AlarmSession> s = session(*p, "A");
  mapping.invokeMappings(*s, "A", 0);
  EXPECT_EQ(context.owned, 1u);  // nothing loaded: the default action

  zrtest::EmptyConfigReader reader;
  OneMappingFactory next({new LoggingAction(log, "new")});
  OneMappingFactory first({new LoggingAction(log, "first", [&] { mapping.loadMapping(reader, next); }),
                           new LoggingAction(log, "second")});
  mapping.loadMapping(reader, first);
  mapping.invokeMappings(*s, "A", 0);
  EXPECT_EQ(log, (Log{"first", "second", "~first", "~second"}));
  log.clear();
  mapping.invokeMappings(*s, "A", 0);
  EXPECT_EQ(log, (Log{"new"}));
  EXPECT_EQ(context.owned, 1u);
}

}  // namespace
