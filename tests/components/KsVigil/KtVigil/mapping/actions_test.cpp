// What the actions do with a session in a core below a parent core: the default
// action, remain before escalate, reactions here and escalated, replacing and
// aggregating alarms (here and in the parent), two escalations, disabled alarms and
// the context path of a remapped session.
#include "mapping_fixture.hpp"

namespace {

using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::Ref;

// Runs alarm sessions through mapping tables given as configuration text and checks the outcome:
// who owns a session, which reactions are set, what its parent session is and which cores mapped
// it. Most tests call build() and then raise(), which creates and activates a session; the checks
// follow with no event pumping, so they rely on the mapping having run by the time activate()
// returns. mapped() lists one "path|alarm" entry per mapping, with "-" for an empty path. The
// plant and line1 pointers refer to cores the base fixture holds and shuts down in reverse order
// of creation.
class MappingActions : public vigilmap::MappingFixture {
 protected:
  // Plant above Line1; Line1 maps by `mapping`, its alarms are `alarms`.
  void build(const std::string& mapping, const std::string& alarms = "") {
    // The parent comes first because core() builds the child's registry below the parent's. An
    // empty text loads no section, which leaves Plant with nothing but the default action.
    plant = &core("Plant", nullptr, "");
    line1 = &core("Line1", plant, mapping, alarms);
  }
  // Sessions in Line1's table with the alarm name.
  size_t sessionsOf(const char* alarm) {
    size_t n = 0;
    // The table is walked under its own lock, held until the function returns. Closed sessions may
    // still sit in the table, so they are left out of the count.
    KV::Core::MutexLock g((*line1)->core().sessions().lock());
    for (kest::KsAlarm::SessionEntry& e : (*line1)->core().sessions())
      if (e.name == alarm && !e.session->state().isClosed()) ++n;
    return n;
  }
  Core* plant = nullptr;
  Core* line1 = nullptr;
};

TEST_F(MappingActions, UnmappedAlarmsAreOwnedAndMappingsRunInOrder) {
  // Alpha matches both "A*" and "*", so Remain, Escalate and Reaction X run in that order, and its
  // severity 4 lies in 3..5, which adds Y. Beta matches only "*", and its severity 6 is outside
  // the range. The Default entry would escalate too, so Plant's empty list also shows that it did
  // not run for the handled Alpha.
  build("Mapping/[0]/Alarm : STRING = A*\nMapping/[0]/[0]/Type : STRING = Remain\n"
        "Mapping/[1]/Alarm : STRING = *\nMapping/[1]/[0]/Type : STRING = Escalate\n"
        "Mapping/[1]/[1]/Type : STRING = Reaction\nMapping/[1]/[1]/Name : STRING = X\n"
        "BySeverity/[0]/Severity : STRING = 3..5\nBySeverity/[0]/[0]/Type : STRING = Reaction\n"
        "BySeverity/[0]/[0]/Name : STRING = Y\n"
        "Default/[0]/Type : STRING = Escalate\n",
        "[0]/Name : STRING = Alpha\n[0]/Severity : UDINT = 4\n[1]/Name : STRING = Beta\n[1]/Severity : UDINT = 6\n");
  Ref<AlarmSession> alpha = raise(*line1, "Alpha");
  EXPECT_TRUE(alpha->isOwnedBy(line1->registry.get()));  // remain: the later escalate does nothing
  EXPECT_TRUE((*line1)->reactions().isReactionSet("X"));  // a later reaction still runs
  EXPECT_TRUE((*line1)->reactions().isReactionSet("Y"));  // and the severity mapping
  EXPECT_TRUE((*plant)->mapped().empty());
  Ref<AlarmSession> beta = raise(*line1, "Beta");  // "*" escalates it
  EXPECT_EQ((*plant)->mapped(), (std::vector<std::string>{"Line1|Beta"}));
  uint32_t active = 0, pending = 0;
  (*plant)->run(active, pending);
  EXPECT_EQ(pending, 1u);  // the parent's default action took it
  EXPECT_TRUE(beta->isOwnedBy(line1->registry.get()));  // and the later reaction's ownership step here
}

TEST_F(MappingActions, EscalatedReactionsSetTheParentsAndOwnNothing) {
  // EscalateReaction takes the reaction's name from the key Reaction, whereas the plain Reaction
  // action reads Name.
  build("Mapping/[0]/Alarm : STRING = A\nMapping/[0]/[0]/Type : STRING = EscalateReaction\n"
        "Mapping/[0]/[0]/Reaction : STRING = Stop\n");
  Ref<AlarmSession> a = raise(*line1, "A");
  EXPECT_TRUE((*plant)->reactions().isReactionSet("Stop"));
  EXPECT_FALSE((*line1)->reactions().isReactionSet("Stop"));
  // Having no owner also shows that the default action was skipped: escalating a reaction counts
  // as handling the alarm.
  EXPECT_FALSE(a->owner());
  EXPECT_TRUE((*plant)->mapped().empty());  // only the reaction went up

  Core& alone = core("Alone", nullptr,
                     "Mapping/[0]/Alarm : STRING = A\nMapping/[0]/[0]/Type : STRING = EscalateReaction\n"
                     "Mapping/[0]/[0]/Reaction : STRING = Stop\n");
  Ref<AlarmSession> b = raise(alone, "A");  // no parent: handled, and nothing else
  EXPECT_FALSE(b->owner());
  EXPECT_FALSE(alone->reactions().isReactionSet("Stop"));
  uint32_t active = 0, pending = 0;
  alone->run(active, pending);
  EXPECT_EQ(pending, 0u);
}

TEST_F(MappingActions, ReplaceReactivatesItsReplacingAlarmUnlessItHasMultipleInstances) {
  // Both cores live until TearDown, hence the two names. Each pass closes its sessions at the end.
  for (bool multiple : {false, true}) {
    SCOPED_TRACE(multiple);
    const std::string alarms = std::string("[0]/Name : STRING = B\n[0]/Behavior/MultipleInstances : BOOL = ") +
                               (multiple ? "TRUE" : "FALSE") + "\n";
    Core& c = core(multiple ? "Multi" : "Single", nullptr,
                   "Mapping/[0]/Alarm : STRING = A\nMapping/[0]/[0]/Type : STRING = Replace\n"
                   "Mapping/[0]/[0]/Name : STRING = B\n",
                   alarms);
    Ref<AlarmSession> a = raise(c, "A");
    Ref<AlarmSession> first = a->parent();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name(), "B");
    EXPECT_TRUE(first->isOwnedBy(c.registry.get()));  // no parent core: owned here
    EXPECT_TRUE(a->isOwnedBy(c.registry.get()));
    // The session is reset but not acknowledged, so it is not closed and the same object can be
    // activated again below, which maps it a second time.
    a->reset();
    EXPECT_FALSE(first->state().isActive());  // reset with its last child
    a->activate();
    Ref<AlarmSession> second = a->parent();
    ASSERT_TRUE(second);
    // With multiple false the two pointers must be equal, as B is reactivated; with multiple true
    // they must differ, as a fresh B is made.
    EXPECT_EQ(second.get() == first.get(), !multiple);
    EXPECT_TRUE(second->state().isActive());
    a->reset();
    a->acknowledge();
    first->acknowledge();
    second->acknowledge();
  }
}

TEST_F(MappingActions, ReplacingAndAggregatingAlarmsAreHandedToTheParent) {
  build("Mapping/[0]/Alarm : STRING = A\nMapping/[0]/[0]/Type : STRING = Replace\n"
        "Mapping/[0]/[0]/Name : STRING = B\n"
        "Mapping/[1]/Alarm : STRING = C*\nMapping/[1]/[0]/Type : STRING = Aggregate\n"
        "Mapping/[1]/[0]/Name : STRING = G\n");
  Ref<AlarmSession> a = raise(*line1, "A");
  Ref<AlarmSession> c1 = raise(*line1, "C1");
  Ref<AlarmSession> c2 = raise(*line1, "C2");
  // Neither A, C1 nor C2 appears here: what goes up is the replacing or aggregating session, while
  // the original ones stay owned by Line1.
  EXPECT_EQ((*plant)->mapped(), (std::vector<std::string>{"Line1|B", "Line1|G"}));  // G made once
  EXPECT_EQ(c1->parent().get(), c2->parent().get());
  EXPECT_TRUE(c1->parent()->isOwnedBy(plant->registry.get()));
  EXPECT_TRUE(c1->isOwnedBy(line1->registry.get()));
  EXPECT_EQ(sessionsOf("G"), 1u);
  c1->reset();
  EXPECT_TRUE(c2->parent()->state().isActive());  // active while a child is
  c2->reset();
  EXPECT_FALSE(c1->parent()->state().isActive());
}

TEST_F(MappingActions, AggregatingIntoItselfDoesNothing) {
  // The target name is the alarm's own. Were it carried out, the session would become its own
  // parent or a second A would appear, which the checks on parent() and sessionsOf() rule out.
  build("Mapping/[0]/Alarm : STRING = A\nMapping/[0]/[0]/Type : STRING = Aggregate\n"
        "Mapping/[0]/[0]/Name : STRING = A\n");
  Ref<AlarmSession> a = raise(*line1, "A");
  EXPECT_FALSE(a->parent());
  EXPECT_TRUE(a->isOwnedBy(line1->registry.get()));  // unhandled: the default action
  EXPECT_EQ(sessionsOf("A"), 1u);
}

TEST_F(MappingActions, LocalAggregationHandsOwnershipToTheAggregatingAlarm) {
  // G has no mapping of its own, so Line1's default action takes it. A counts as handled by the
  // aggregation and therefore gets no owner.
  build("Mapping/[0]/Alarm : STRING = A\nMapping/[0]/[0]/Type : STRING = AggregateLocal\n"
        "Mapping/[0]/[0]/Name : STRING = G\nMapping/[0]/[1]/Type : STRING = SendMessage\n");
  Ref<AlarmSession> a = raise(*line1, "A");
  Ref<AlarmSession> g = a->parent();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->name(), "G");
  EXPECT_FALSE(a->owner());  // the message is sent, but takes no ownership
  EXPECT_TRUE(g->isOwnedBy(line1->registry.get()));
  EXPECT_EQ((*line1)->mapped(), (std::vector<std::string>{"-|A", "-|G"}));  // G mapped here, not above
  EXPECT_TRUE((*plant)->mapped().empty());
  // The message waits for the activation's change event, and no events are pumped in this test, so
  // it is still queued.
  EXPECT_EQ((*line1)->messages().queued(), 1u);
  uint32_t active = 0, pending = 0;
  (*line1)->run(active, pending);
  // Two sessions are active but only G has an owner, so one is pending.
  EXPECT_EQ(pending, 1u);
}

TEST_F(MappingActions, TwoEscalationsGiveTheTopTheWholePath) {
  // The pattern is compared with the context path and the alarm name joined by a dot. Each
  // escalation puts the name of the core it leaves in front: "Low" on arrival in Mid, "Mid.Low" on
  // arrival in Top, which gives "Mid.Low.Alarm".
  Core& top = core("Top", nullptr,
                   "Mapping/[0]/Alarm : STRING = Mid.Low.Alarm\nMapping/[0]/[0]/Type : STRING = Reaction\n"
                   "Mapping/[0]/[0]/Name : STRING = R\n");
  Core& mid = core("Mid", &top, "Default/[0]/Type : STRING = Escalate\n");
  Core& low = core("Low", &mid, "Default/[0]/Type : STRING = Escalate\n");
  Ref<AlarmSession> s = raise(low, "Alarm");
  EXPECT_EQ(mid->mapped(), (std::vector<std::string>{"Low|Alarm"}));
  EXPECT_EQ(top->mapped(), (std::vector<std::string>{"Mid.Low|Alarm"}));
  EXPECT_TRUE(top->reactions().isReactionSet("R"));
  EXPECT_TRUE(s->isOwnedBy(top.registry.get()));
  EXPECT_TRUE(s->contextPathEquals("Mid.Low"));
}

TEST_F(MappingActions, DisabledAlarmsRunNothingAndRemappingClearsThePath) {
  // The "*" mapping would set R and queue a message for any enabled alarm, so their absence below
  // comes from the disabled flag alone.
  Core& c = core("Line1", nullptr,
                 "Mapping/[0]/Alarm : STRING = *\nMapping/[0]/[0]/Type : STRING = Reaction\n"
                 "Mapping/[0]/[0]/Name : STRING = R\nMapping/[0]/[1]/Type : STRING = SendMessage\n");
  Ref<kest::KsAlarm::PropertySet> off = vigiltest::properties(1);
  off->disabled = true;
  Ref<AlarmSession> s = session(*off, "Off");
  c->handlerService().mapSession("Cell", *s);
  EXPECT_TRUE(c->mapped().empty());
  EXPECT_FALSE(s->owner());
  EXPECT_FALSE(c->reactions().isReactionSet("R"));
  EXPECT_EQ(c->messages().queued(), 0u);
  // Not even the path "Cell" passed to mapSession() is stored.
  EXPECT_TRUE(s->contextPathEquals(""));

  Ref<kest::KsAlarm::PropertySet> on = vigiltest::properties(1);
  Ref<AlarmSession> t = session(*on, "On");
  t->activate();
  c->handlerService().mapSession("Cell", *t);
  EXPECT_TRUE(t->contextPathEquals("Cell"));
  // A null context replaces the earlier path rather than keeping it, and the session is mapped
  // again, which is why the list has two entries.
  c->handlerService().mapSession(nullptr, *t);
  EXPECT_TRUE(t->contextPathEquals(""));
  EXPECT_EQ(c->mapped(), (std::vector<std::string>{"Cell|On", "-|On"}));
  t->reset();
  t->acknowledge();
}

}  // namespace
