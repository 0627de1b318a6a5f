// The core's web view in process: the update count, the alarm list's records and state
// codes, the categories of the cores below the parent, acknowledging one alarm (only one
// the core's list may acknowledge) or all, and the methods registered at a web server.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "../session/vigil_fixture.hpp"
#include "com_access.hpp"
#include "kest/Service.hpp"
#include "lists/ProjectedList.hpp"
#include "service/ConfigurationMap.hpp"
#include "vigil_core_adapter.hpp"
#include "view/View.hpp"
#include "zr/sim/com.h"

namespace {

using kest::View::Value;
using kest::KsAlarm::CoreView;
using kest::KsAlarm::ProjectedList;

// Writes what a method answers as text: "[" "]" lists, "{" "}" records, "key=value"
// entries, "#n" values of the data set itself, "t:" texts, "@s.ns/f" times.
class Recorder final : public kest::View::IDataSet {
 public:
  void beginList() override { out.push_back("["); }
  void endList() override { out.push_back("]"); }
  void beginRecord() override { out.push_back("{"); }
  void endRecord() override { out.push_back("}"); }
  IDataSet& member(const char* key) override {
    key_ = key;
    return *this;
  }
  void setValue(const Value& v) override {
    std::string s = v.type == Value::TEXT ? std::string(v.text, v.length)
                                           : v.type == Value::SIGNED ? std::to_string(v.i) : std::to_string(v.u);
    put(s);
  }
  void setText(const char* t) override { put("t:" + std::string(t)); }
  void setText(const char* t, kest::ITextArgumentProvider&) override { put("t+:" + std::string(t)); }
  void setTime(uint32_t s, uint32_t ns, uint32_t f) override {
    put("@" + std::to_string(s) + "." + std::to_string(ns) + "/" + std::to_string(f));
  }
  // The entries of record `r` (0 the first) as "key=value".
  std::vector<std::string> record(size_t r) const {
    std::vector<std::string> keys;
    size_t seen = 0;
    bool inside = false;
    for (const std::string& e : out) {
      if (e == "{") inside = seen++ == r;
      else if (e == "}") inside = false;
      else if (inside) keys.push_back(e);
    }
    return keys;
  }
  std::string value(size_t r, const std::string& key) const {
    for (const std::string& e : record(r))
      if (e.compare(0, key.size() + 1, key + "=") == 0) return e.substr(key.size() + 1);
    return "?";
  }
  std::vector<std::string> out;

 private:
  void put(const std::string& s) {
    out.push_back(key_.empty() ? "#" + s : key_ + "=" + s);
    key_.clear();
  }
  std::string key_;
};

class Input final : public kest::View::IDataGet {
 public:
  void begin() override {}
  bool argument(const char* name, Value& out) override {
    for (auto& [n, v] : args)
      if (n == name) {
        out = v;
        return true;
      }
    return false;
  }
  std::vector<std::pair<std::string, Value>> args;
};

class Result final : public kest::View::IResult {
 public:
  void begin() override { ++begins; }
  void fail(int32_t s) override { status = s; }
  void end() override { ++ends; }
  int begins = 0, ends = 0;
  int32_t status = 0;
};

// A web server that records the methods registered for each registry.
class Server final : public kest::ServiceBase<kest::IViewService> {
 public:
  Server() : ServiceBase("kest.Server") {}
  int32_t addGetMethod(kest::IRegistry* r, const char* name, kest::View::IGetMethod*, uint32_t) override {
    methods.push_back(std::string(r->getInstanceName()) + ":get:" + name);
    return 0;
  }
  int32_t addSetMethod(kest::IRegistry* r, const char* name, kest::View::ISetMethod*) override {
    methods.push_back(std::string(r->getInstanceName()) + ":set:" + name);
    return 0;
  }
  int32_t removeMethods(kest::IRegistry* r) override {
    methods.push_back(std::string(r->getInstanceName()) + ":remove");
    return 0;
  }
  std::vector<std::string> methods;
};

constexpr int32_t kNotActive = static_cast<int32_t>(0xC092E004u);
constexpr int32_t kNotAllowed = static_cast<int32_t>(0xC092E006u);
constexpr int32_t kMissing = static_cast<int32_t>(0xC09003E9u);

class ViewTest : public vigiltest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    if (HasFatalFailure()) return;
    zr_com_set_deliver_at_post(TRUE);
    ASSERT_EQ(zr_config_load_text("[Line1/kest.Vigil.Core.Configuration]\n"
                                  "\\x5B0]/Name : STRING = Temp\n\\x5B0]/Severity : UDINT = 2\n"
                                  "\\x5B0]/Code : UDINT = 100\n\\x5B0]/Message : STRING = Hot\n"
                                  "[Line1/kest.Vigil.Core.Categories]\n"
                                  "\\x5B0]/Name : STRING = Process\n\\x5B0]/SourceProperty/Severity : STRING = 1..5\n"),
              0);
    plant = vigiltest::makeRegistry("Plant");
    line1 = vigiltest::makeRegistry("Line1", plant);
    ASSERT_EQ(core.onCreated(line1), 0);
    list.filter().setRegistry(line1);
    list.filter().alarmService().assign(&core.core());
    list.filter().attachTo(vigiltest::eventService());
    view.setAlarmHandlerService(&core.handlerService());
    view.setCoreAlarmService(&core.core());
  }
  void TearDown() override {
    list.filter().detach();
    view.setCoreAlarmService(nullptr);
    view.setAlarmHandlerService(nullptr);
    core.shutdown();
    SessionFixture::TearDown();
  }
  uint32_t raise(const char* name) {
    uint32_t id = 0;
    EXPECT_GE(core.core().createOrSetExisting(name, &id, nullptr), 0);
    return id;
  }
  Recorder get(kest::View::IGetMethod& m) {
    Recorder r;
    Input in;
    EXPECT_EQ(m.onRequest(in, r), 0);
    return r;
  }
  int32_t acknowledge(std::vector<std::pair<std::string, Value>> args) {
    Input in;
    in.args = std::move(args);
    Result r;
    EXPECT_EQ(view.acknowledge().onRequest(in, r), 0);
    EXPECT_EQ(r.begins, 1);
    EXPECT_EQ(r.ends, 1);
    return r.status;
  }

  vigiltest::Registry plant, line1;
  vigiltest::CoreAdapter core;
  ProjectedList list;
  CoreView view{list};
};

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
