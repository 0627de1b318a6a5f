// The core's web view in process: the update count, the alarm list's records and state
// codes, the categories of the cores below the parent, acknowledging one alarm (only one
// the core's list may acknowledge) or all, and the methods registered at a web server.
#include "view_fixture.hpp"

namespace vigilview {
namespace {

TEST_F(ViewTest, TheAlarmListShowsEachPendingAlarmAsARecord) {
  EXPECT_EQ(get(view.updateCount()).out, std::vector<std::string>{"#0"});
  EXPECT_EQ(get(view.alarmList()).out, (std::vector<std::string>{"[", "]"}));
  const uint32_t id = raise("Temp");
  EXPECT_EQ(get(view.updateCount()).out, std::vector<std::string>{"#1"});
  Recorder r = get(view.alarmList());
  std::vector<std::string> keys;
  for (const std::string& e : r.record(0)) keys.push_back(e.substr(0, e.find('=')));
  EXPECT_EQ(keys, (std::vector<std::string>{"ins", "nam", "sco", "mes", "cod", "sev", "ad1", "ad2", "sta", "tim", "cat"}));
  EXPECT_EQ(r.value(0, "ins"), std::to_string(id));
  EXPECT_EQ(r.value(0, "nam"), "Temp");
  EXPECT_EQ(r.value(0, "mes"), "t:Hot");
  EXPECT_EQ(r.value(0, "cod"), "100");
  EXPECT_EQ(r.value(0, "sev"), "2");
  EXPECT_EQ(r.value(0, "sta"), "1");
  EXPECT_EQ(r.value(0, "tim").back(), '1');  // the pending list's time flag
  EXPECT_EQ(r.value(0, "cat"), "Process");
  raise("Unconfigured");  // no definition: no category map
  EXPECT_EQ(get(view.alarmList()).value(0, "cat"), "");
}

TEST_F(ViewTest, StateCodesFollowTheActiveAndAcknowledgedBits) {
  struct Case {
    uint32_t state;
    int32_t code;
  } cases[] = {{2, 1}, {6, 2}, {0, 3}, {4, 0}, {3, 1}, {7, 2}};
  for (const Case& c : cases) EXPECT_EQ(kest::KsAlarm::viewStateCode(c.state), c.code) << c.state;
}

TEST_F(ViewTest, AcknowledgingOneAlarmNeedsItsIdAndTheListsRight) {
  const uint32_t id = raise("Temp");
  EXPECT_EQ(acknowledge({}), kNotActive);  // no "ins": id 0
  EXPECT_EQ(acknowledge({{"ins", Value::fromText("7", 1)}}), kNotActive);  // a text counts as 0
  EXPECT_EQ(acknowledge({{"ins", Value::fromUnsigned(id + 1000)}}), kNotActive);
  // A session of the core that the list holds only for seeing is not acknowledged.
  list.filter().detach();
  ProjectedList seeing;
  kest::KsAlarm::SessionChanged c;
  c.source = line1;
  c.session = list.rows()[0].session;
  c.id = id;
  c.kind = kest::KsAlarm::SessionChangedKind::InactiveToActive;
  seeing.onSessionChanged(c, kest::KsAlarm::SessionAccess::SEE);
  CoreView seeingView(seeing);
  seeingView.setCoreAlarmService(&core.core());
  Input in;
  in.args = {{"ins", Value::fromUnsigned(id)}};
  Result r;
  seeingView.acknowledge().onRequest(in, r);
  EXPECT_EQ(r.status, kNotAllowed);
  EXPECT_EQ(c.session->getState() & 4u, 0u);
  seeingView.setCoreAlarmService(nullptr);
  list.filter().attachTo(vigiltest::eventService());
  // The core's own list has the right.
  EXPECT_EQ(acknowledge({{"ins", Value::fromSigned(static_cast<int32_t>(id))}}), 0);
  EXPECT_EQ(get(view.alarmList()).value(0, "sta"), "2");
  // Without a core alarm service the answer fails instead of reporting success.
  view.setCoreAlarmService(nullptr);
  EXPECT_EQ(acknowledge({{"ins", Value::fromUnsigned(id)}}), kMissing);
}

TEST_F(ViewTest, AcknowledgeAllEmptiesTheListOfInactiveAlarms) {
  raise("Temp");
  raise("Other");
  for (auto* name : {"Temp", "Other"}) {
    kest::IAlarmSession* s = nullptr;
    ASSERT_GE(core.core().findSessionByName(name, &s, 1), 0);
    s->reset();
    s->release();
  }
  ASSERT_EQ(list.rows().size(), 2u);
  Input in;
  Result r;
  EXPECT_EQ(view.acknowledgeAll().onRequest(in, r), 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(list.rows().empty());
}

TEST_F(ViewTest, CategoriesComeFromTheCoresBelowTheParent) {
  EXPECT_EQ(get(view.categoryList()).out, (std::vector<std::string>{"[", "#Process", "]"}));
  CoreView unbound(list);
  EXPECT_TRUE(get(unbound.categoryList()).out.empty());  // no handler service
}

TEST_F(ViewTest, TheMethodsAreRegisteredAtAWebServerInOrder) {
  ASSERT_TRUE(zr_com_withdraw("kest.Server"));  // the platform's own server steps aside
  view.registerView(line1);  // no server: nothing happens
  auto* server = new Server();
  ASSERT_GE(zrtest::com()->registerService(Tavik::Pointer<kest::IService>(server), nullptr), 0);
  view.registerView(line1);
  view.unregister(line1);
  EXPECT_EQ(server->methods,
            (std::vector<std::string>{"Line1:get:GetUpdateCount", "Line1:get:GetAlarmList", "Line1:get:GetCategoryList",
                                      "Line1:set:SetAcknowledge", "Line1:set:SetAcknowledgeAll", "Line1:remove"}));
  zrtest::com()->unregisterService(Tavik::Pointer<kest::IService>(server));
  server->remove();
}

}  // namespace
}  // namespace vigilview
