// A list screen's own pending list: the first fill from a core's list and the changes
// that follow it, the change count per kind of change, the re-rendering job in the
// screen's language and when it is posted, and the screen task's reading: the page
// copy, the picks for acknowledging, and nothing at all while the lock is held.
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "../session/vigil_fixture.hpp"
#include "lists/DisplaySettings.hpp"
#include "lists/ListHandlerService.hpp"
#include "lists/ProjectedList.hpp"
#include "lists/ProjectedUIList.hpp"
#include "session/KeyValueContainer.hpp"
#include "zr/sim/eventlog.h"

namespace {

using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::ProjectedList;
using kest::KsAlarm::ProjectedUIList;
using kest::KsAlarm::ProjectionRenderState;
using kest::KsAlarm::Ref;
using kest::KsAlarm::SessionChanged;
using Result = kest::KsAlarm::Internal::AsyncResultImpl;
namespace Kind = kest::KsAlarm::SessionChangedKind;

// Holds two lists over the same sessions: the core's list, attached to the event service from the
// start, and the screen's list, which gets rows only through fill(), feed() or, after
// attachList(), from events.
class UIList : public vigiltest::SessionFixture {
 protected:
  void SetUp() override {
    vigiltest::SessionFixture::SetUp();
    // Changes are delivered inside the operation that causes them, so a test can check the lists
    // right after activate() without pumping events.
    zr_com_set_deliver_at_post(TRUE);
    zr_text_set("ns", "hot", "en", "Hot");
    zr_text_set("ns", "hot", "de", "Heiss");
    line1 = vigiltest::makeRegistry("Line1");
    core.filter().setRegistry(line1);
    core.filter().attachTo(vigiltest::eventService());
    props = vigiltest::properties(kest::KsAlarm::Acknowledge::REQUIRED);
    props->message = "{$ns/hot}";
  }
  // Both lists are detached before the sessions are released and the base fixture is torn down, so
  // neither is still subscribed by then. The screen's list is detached here even in tests that
  // never attached it.
  void TearDown() override {
    list.filter().detach();
    core.filter().detach();
    sessions.clear();
    vigiltest::SessionFixture::TearDown();
  }
  void attachList() {
    list.filter().setRegistry(line1);
    list.filter().attachTo(vigiltest::eventService());
  }
  // With owned false the session's owner is not changed to line1, and picking its row for
  // acknowledgement is refused. The reference returned stays valid because sessions holds the
  // session until TearDown.
  AlarmSession& make(const char* name, bool owned = true) {
    Ref<AlarmSession> s = AlarmSession::create(name, *props, nullptr, line1);
    EXPECT_TRUE(s);
    if (owned) s->changeOwner(line1);
    sessions.push_back(s);
    return *s;
  }
  // Hands the change straight to the screen's list, past the event service. The session's own
  // state is not touched, so a test can combine any kind of change with any state.
  void feed(AlarmSession& s, uint32_t kind, Ref<kest::KsAlarm::KeyValueContainer> values = {}) {
    SessionChanged c;
    c.source = line1;
    c.session = Ref<AlarmSession>(&s);
    c.values = values;
    c.kind = kind;
    c.id = s.getId();
    list.onSessionChanged(c, kest::KsAlarm::SessionAccess::ACKNOWLEDGE);
  }
  // Fills the screen's list from the core's as the screen does, through the handler.
  void fill() {
    // A local handler is enough here: it is not registered, and the screen's list is itself the
    // visitor that takes the rows.
    kest::KsAlarm::StdListHandlerService handler("kest.Vigil.ListHandler", core);
    handler.iterate(list);
  }
  std::vector<uint32_t> ids() const {
    std::vector<uint32_t> out;
    for (const ProjectionRenderState& r : list.rows()) out.push_back(r.sessionId);
    return out;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const ProjectionRenderState& r : list.rows())
      out.push_back(r.rendered ? std::string(r.message.data()) : std::string("-"));
    return out;
  }
  // Counts every attempt before it is made, so a post that is refused counts too.
  kest::Status post(kest::IFunction* job, kest::IAsyncResult* result) {
    ++posts;
    return zrtest::com()->post(job, result, 0, 0);
  }
  // A false result has two causes, told apart by posts: unchanged when the list did not ask for a
  // post, one higher when the post was refused.
  bool refresh() {
    return list.refreshPresentation([this](kest::IFunction* j, kest::IAsyncResult* r) { return post(j, r); });
  }

  vigiltest::Registry line1;
  Ref<kest::KsAlarm::PropertySet> props;
  ProjectedList core;
  kest::TextSystem texts;
  // The list is built from texts, so texts must stay declared before it.
  ProjectedUIList list{texts};
  std::vector<Ref<AlarmSession>> sessions;
  int posts = 0;
};

TEST_F(UIList, FirstFillReversesTheCoreListAndRendersOnlyWhenRefreshed) {
  AlarmSession& c = make("C");
  AlarmSession& b = make("B");
  AlarmSession& a = make("A");
  for (AlarmSession* s : {&c, &b, &a}) s->activate();  // the core's list: A, B, C
  fill();
  // The core is walked newest first, and each row visited goes to the top of the screen's list, so
  // A, B, C arrives as C, B, A.
  EXPECT_EQ(ids(), (std::vector<uint32_t>{c.getId(), b.getId(), a.getId()}));
  EXPECT_EQ(messages(), (std::vector<std::string>{"-", "-", "-"})) << "the core's rows hold no message";
  fill();  // rows already present are not copied again
  EXPECT_EQ(list.rows().size(), 3u);
  attachList();
  AlarmSession& d = make("D");
  d.activate();
  EXPECT_EQ(ids(), (std::vector<uint32_t>{d.getId(), c.getId(), b.getId(), a.getId()}));
  EXPECT_EQ(messages(), (std::vector<std::string>{"Hot", "-", "-", "-"})) << "an inserted row is rendered";

  const uint32_t count = list.changeCount();
  // This only queues the job; the rows are rendered when the background work is pumped. The whole
  // job adds one to the change count, not one for each row.
  ASSERT_TRUE(refresh());
  zr_com_pump_background();
  EXPECT_EQ(list.refreshResult().state(), Result::COMPLETED);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Hot", "Hot", "Hot", "Hot"}));
  EXPECT_EQ(list.changeCount(), count + 1);
  // In another language.
  kest::KsAlarm::DisplaySettings display(texts);
  ASSERT_TRUE(display.update("de"));
  ASSERT_TRUE(refresh());
  zr_com_pump_background();
  EXPECT_EQ(messages(), (std::vector<std::string>{"Heiss", "Heiss", "Heiss", "Heiss"}));
}

TEST_F(UIList, ChangeCountFollowsTheKindsOfChange) {
  AlarmSession& held = make("Held");
  AlarmSession& other = make("Other");
  // Gives held a row without activating its session, so the session does not count as finished
  // when kind 3 arrives below.
  feed(held, Kind::InactiveToActive);
  struct Case {
    const char* what;
    AlarmSession* s;
    uint32_t kind;
    bool values;
    uint32_t added;
    size_t rows;
  } cases[] = {
      {"kind 2 again, held row", &held, Kind::InactiveToActive, false, 1, 1},
      {"kind 3, not finished: the row stays", &held, Kind::ActiveToInactive, false, 1, 1},
      {"kind 5 of a session without row adds none", &other, Kind::AcknowledgedToUnacknowledged, false, 1, 1},
      {"kind 6 without values", &held, Kind::Update, false, 0, 1},
      {"kind 6 with values", &held, Kind::Update, true, 1, 1},
      {"kind 6 of a session without row", &other, Kind::Update, true, 0, 1},
      {"another kind", &held, 9, true, 0, 1},
  };
  // The cases share one list and run in order, so the count is compared as a difference. The one
  // row present throughout is held's.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t before = list.changeCount();
    Ref<kest::KsAlarm::KeyValueContainer> values;
    if (c.values) values = Ref<kest::KsAlarm::KeyValueContainer>(new kest::KsAlarm::KeyValueContainerBuffer());
    feed(*c.s, c.kind, values);
    EXPECT_EQ(list.changeCount() - before, c.added);
    EXPECT_EQ(list.rows().size(), c.rows);
  }
  // Finished (acknowledged and inactive): kind 4 removes the row.
  held.activate();
  // The screen's list is not attached, so these operations change the session but not its row. The
  // row goes only when the fed kind 4 finds the session finished.
  held.acknowledge();
  held.reset();
  const uint32_t before = list.changeCount();
  feed(held, Kind::UnacknowledgedToAcknowledged);
  EXPECT_TRUE(list.rows().empty());
  EXPECT_EQ(list.changeCount(), before + 1);
}

TEST_F(UIList, RefreshIsPostedOnlyWhenNoneIsUnderWay) {
  EXPECT_FALSE(list.refreshBusy());
  ASSERT_TRUE(refresh());
  EXPECT_TRUE(list.refreshBusy()) << "queued";
  // Turned down by the list itself, so posts stays at 1.
  EXPECT_FALSE(refresh()) << "still queued";
  zr_com_pump_background();
  EXPECT_FALSE(list.refreshBusy());
  EXPECT_TRUE(refresh()) << "after a completed one";
  zr_com_pump_background();
  // A refused post: the result failed, the next request posts.
  zr_fault_arm("com.post", 1);
  EXPECT_FALSE(refresh());
  EXPECT_EQ(list.refreshResult().state(), Result::FAILED);
  EXPECT_TRUE(refresh());
  zr_com_pump_background();
  // The four are the first request, the one after completion, the refused one and the one after
  // the failure.
  EXPECT_EQ(posts, 4);
  // A job dropped unfinished: nothing is posted after it.
  zr_fault_arm("com.abort", 1);
  EXPECT_TRUE(refresh());
  zr_com_pump_background();
  EXPECT_EQ(list.refreshResult().state(), Result::ABORTED);
  EXPECT_FALSE(list.refreshBusy());
  // An aborted result blocks further requests, unlike a failed one, although refreshBusy() is
  // false in both cases. Not being busy therefore does not mean that a refresh will be posted.
  EXPECT_FALSE(refresh());
  EXPECT_EQ(posts, 5);
}

TEST_F(UIList, TheScreensReadingCopiesPicksAndSkipsWhileTheLockIsHeld) {
  std::vector<AlarmSession*> made;
  attachList();
  for (int i = 0; i < 10; ++i) {
    AlarmSession& s = make(("A" + std::to_string(i)).c_str(), i != 0);  // the oldest (row 9) not ours
    s.activate();
    // Inserting at the front keeps made in the list's order, so made[i] is the session of row i:
    // A9 at 0, A0 at 9.
    made.insert(made.begin(), &s);
  }
  std::vector<uint32_t> seen;
  auto renderer = [&seen](const ProjectionRenderState* row) { seen.push_back(row ? row->sessionId : 0u); };
  {
    // The access lives in its own block, so it is gone before the lock is taken by hand further
    // down.
    ProjectedUIList::CyclicAccess access(list);
    ASSERT_TRUE(access.ok());
    access.copy(renderer, 8, 5);
    // Five places from index 8 cover rows 8 and 9; the renderer is still called for 10 to 12, with
    // a null row that is recorded as 0.
    EXPECT_EQ(seen, (std::vector<uint32_t>{made[8]->getId(), made[9]->getId(), 0, 0, 0}));
    seen.clear();
    access.copyAtIndex(renderer, 10);
    EXPECT_EQ(seen, (std::vector<uint32_t>{0}));
    Ref<AlarmSession> picked;
    EXPECT_EQ(access.pick(10, picked), ProjectedUIList::INDEX_OUT_OF_RANGE);
    EXPECT_EQ(access.pick(9, picked), ProjectedUIList::ACK_NOT_ALLOWED);
    EXPECT_EQ(access.pickById(made[9]->getId(), picked), ProjectedUIList::ACK_NOT_ALLOWED);
    EXPECT_EQ(access.pickById(0xFFFFu, picked), ProjectedUIList::INDEX_OUT_OF_RANGE);
    // None of the four refused picks has put a session into the output reference.
    EXPECT_FALSE(picked);
    EXPECT_EQ(access.pickById(made[3]->getId(), picked), 0);
    EXPECT_EQ(picked.get(), made[3]);
    std::vector<Ref<AlarmSession>> all;
    access.pickAll(all);
    // Ten rows less A0, which may not be acknowledged; pickAll leaves it out without failing.
    EXPECT_EQ(all.size(), 9u);
  }
  // Another context holds the lock: the screen's task gets nothing and does not wait.
  bool ok = true;
  list.lock().lock();
  // The attempt needs a thread of its own because this one holds the lock. ok starts as true, so
  // false shows that the thread really was turned away, and join() ends it before ok is read.
  std::thread([&] {
    ProjectedUIList::CyclicAccess access(list);
    ok = access.ok();
  }).join();
  list.lock().unlock();
  EXPECT_FALSE(ok);
  ProjectedUIList::CyclicAccess again(list);
  EXPECT_TRUE(again.ok());
}

}  // namespace
