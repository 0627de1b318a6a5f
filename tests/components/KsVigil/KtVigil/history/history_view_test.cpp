// The history's web view in process: the update count the list tells it, the records
// of a range of transaction ids (the name split at its last "."), the states of each
// change kind, no arguments, and leaving the list's listeners.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "history/HistoryView.hpp"
#include "history_fixture.hpp"
#include "session/KeyValueContainer.hpp"
#include "zr/sim/reset.h"

namespace {

using namespace historytest;
using kest::View::Value;

// "key=value" entries, "{" "}" records, "#value" for the data set itself.
class Recorder final : public kest::View::IDataSet {
 public:
  // List brackets leave no trace, so an empty list gives an empty vector, which the last checks
  // rely on.
  void beginList() override {}
  void endList() override {}
  void beginRecord() override { out.push_back("{"); }
  void endRecord() override { out.push_back("}"); }
  // The key is only remembered here; the next set call writes it out together with the value.
  IDataSet& member(const char* key) override {
    key_ = key;
    return *this;
  }
  // Text is taken by its length and needs no terminator. Any type other than TEXT and SIGNED is
  // printed as unsigned.
  void setValue(const Value& v) override {
    put(v.type == Value::TEXT ? std::string(v.text, v.length)
                              : v.type == Value::SIGNED ? std::to_string(v.i) : std::to_string(v.u));
  }
  void setText(const char* t) override { put("t:" + std::string(t)); }
  // "t+:" marks a text that came with an argument provider. The provider is not asked, so
  // placeholders stay as written.
  void setText(const char* t, kest::ITextArgumentProvider&) override { put("t+:" + std::string(t)); }
  // The parts are not padded: 12 s and 345000000 ns give "12.345000000/0", but 5 ns would give
  // "12.5/0".
  void setTime(uint32_t s, uint32_t ns, uint32_t f) override {
    put(std::to_string(s) + "." + std::to_string(ns) + "/" + std::to_string(f));
  }
  std::vector<std::string> out;

 private:
  void put(const std::string& s) {
    out.push_back(key_.empty() ? "#" + s : key_ + "=" + s);
    // The key is used up here, so a value set without a new member() shows as "#value".
    key_.clear();
  }
  std::string key_;
};

class Input final : public kest::View::IDataGet {
 public:
  void begin() override {}
  // The first entry with the name wins; for an absent name, out stays untouched.
  bool argument(const char* name, Value& out) override {
    for (auto& a : args)
      if (a.first == name) {
        out = a.second;
        return true;
      }
    return false;
  }
  std::vector<std::pair<std::string, Value>> args;
};

// Without a second argument the request carries no arguments. EXPECT is used because ASSERT cannot
// stand in a function that returns a value.
std::vector<std::string> ask(kest::View::IGetMethod& m, Input in = Input()) {
  Recorder r;
  EXPECT_EQ(m.onRequest(in, r), 0);
  return r.out;
}

TEST(HistoryView, UpdateCountAndTheRecordsOfARange) {
  zr_platform_reset();
  HistoryList list;
  HistoryView view;
  view.setList(&list);
  EXPECT_EQ(ask(view.updateCount()), std::vector<std::string>{"#0"});

  SerializedChange c = change("Line1.Conveyor.MotorHot", 2, 12345);
  c.instanceId = 4;
  c.severity = 2;
  c.code = 9;
  c.message = "hot {&T}";
  c.values = Ref<KeyValueContainer>(new KeyValueContainerBuffer());
  c.values->attachInt32("T", 80);
  c.additionalInformation1 = "a";
  c.category = "Cat";
  list.onNewTransaction(5, c, 0);
  // Ids 6 to 10 get these kinds in turn, so id 6 has kind 3 and id 10 has kind 1.
  const uint32_t kinds[] = {3, 4, 5, 6, 1};
  for (uint32_t i = 0; i < 5; ++i) list.onNewTransaction(6 + i, change("Plain", kinds[i]), 0);
  // The count follows the newest id: six entries are in the list, but the answer is 10.
  EXPECT_EQ(ask(view.updateCount()), std::vector<std::string>{"#10"});

  Input range;
  // One bound is unsigned and the other signed, as a request may bring either type.
  range.args = {{"FromRecordIndex", Value::fromUnsigned(5)}, {"ToRecordIndex", Value::fromSigned(5)}};
  // Both bounds are inclusive, so 5 to 5 gives one record. Its time of 12345 ms becomes 12 s and
  // 345000000 ns.
  EXPECT_EQ(ask(view.alarmHistory(), range),
            (std::vector<std::string>{"{", "RecordIndex=5", "ins=4", "nam=MotorHot", "sco=Line1.Conveyor", "sev=2",
                                      "cod=9", "mes=t+:hot {&T}", "ad1=a", "ad2=", "sto=2", "stn=1",
                                      "tim=12.345000000/0", "cat=Cat", "}"}));

  // The states of each kind, newest first; a kind without a transition gives 0 and 0.
  range.args = {{"FromRecordIndex", Value::fromUnsigned(10)}, {"ToRecordIndex", Value::fromUnsigned(6)}};
  std::vector<std::string> states;
  // Keeps the index, the two states and an empty message; rfind at position 0 tests for a prefix.
  for (const std::string& e : ask(view.alarmHistory(), range))
    if (e.rfind("st", 0) == 0 || e.rfind("RecordIndex", 0) == 0 || e == "mes=t:") states.push_back(e);
  // Read by kind: 1 gives 0/0, 6 gives 1/1, 5 gives 3/4, 4 gives 4/3 and 3 gives 1/2 for sto/stn.
  EXPECT_EQ(states, (std::vector<std::string>{"RecordIndex=10", "mes=t:", "sto=0", "stn=0",
                                              "RecordIndex=9", "mes=t:", "sto=1", "stn=1",
                                              "RecordIndex=8", "mes=t:", "sto=3", "stn=4",
                                              "RecordIndex=7", "mes=t:", "sto=4", "stn=3",
                                              "RecordIndex=6", "mes=t:", "sto=1", "stn=2"}));
  // Without arguments: only an id 0, which no entry has.
  EXPECT_TRUE(ask(view.alarmHistory()).empty());

  list.onClearHistory();
  EXPECT_EQ(ask(view.updateCount()), std::vector<std::string>{"#0"});
  // The view leaves the list here, so id 11 below no longer moves its count.
  view.setList(nullptr);
  list.onNewTransaction(11, c, 0);
  EXPECT_EQ(ask(view.updateCount()), std::vector<std::string>{"#0"});
  // Without a list the request still succeeds and simply yields no records.
  EXPECT_TRUE(ask(view.alarmHistory(), range).empty());
}

}  // namespace
