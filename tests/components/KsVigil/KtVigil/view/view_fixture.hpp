// What the web view tests share: a data set that records what a method writes, an
// input of named arguments, an answer that records its status, a stand-in web server,
// and a core (the test core adapter) in "Line1" below "Plant" with its pending list
// attached to the event service and a view over it bound to the core's services.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "../session/vigil_fixture.hpp"
#include "com_access.hpp"
#include "kest/Service.hpp"
#include "lists/ProjectedList.hpp"
#include "vigil_core_adapter.hpp"
#include "view/View.hpp"
#include "zr/sim/com.h"

namespace vigilview {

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
  // The key is held until the next value arrives and labels only that one, so member("cod")
  // followed by setValue(100) is recorded as "cod=100". Returning the recorder itself lets the
  // caller chain the value.
  IDataSet& member(const char* key) override {
    key_ = key;
    return *this;
  }
  void setValue(const Value& v) override {
    // Text is copied by its stated length, so it needs no terminating zero. Every type other than
    // TEXT and SIGNED is read as unsigned.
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
      // Each "{" raises the count, whether or not it is the wanted one: for r = 1 the first
      // compares 0 and is skipped, the second compares 1 and is taken. Records are expected to be
      // flat, since an inner "{" would count as the next record.
      if (e == "{") inside = seen++ == r;
      else if (e == "}") inside = false;
      else if (inside) keys.push_back(e);
    }
    return keys;
  }
  // The "=" is part of the comparison, so "co" does not match "cod=100". A missing record or key
  // gives "?", which keeps it apart from an entry that is present but empty.
  std::string value(size_t r, const std::string& key) const {
    for (const std::string& e : record(r))
      if (e.compare(0, key.size() + 1, key + "=") == 0) return e.substr(key.size() + 1);
    return "?";
  }
  std::vector<std::string> out;

 private:
  void put(const std::string& s) {
    // A value without a key gets "#", as the update count does: "#0". Clearing the key afterwards
    // keeps it from labelling the next value too.
    out.push_back(key_.empty() ? "#" + s : key_ + "=" + s);
    key_.clear();
  }
  std::string key_;
};

class Input final : public kest::View::IDataGet {
 public:
  void begin() override {}
  bool argument(const char* name, Value& out) override {
    // The first entry of that name wins. Without a match `out` stays untouched and the answer is
    // false, which is how a test leaves an argument out.
    for (auto& [n, v] : args)
      if (n == name) {
        out = v;
        return true;
      }
    return false;
  }
  std::vector<std::pair<std::string, Value>> args;
};

// The status stays 0 unless the method calls fail(), and a later failure replaces an earlier one.
// The counters let a test check that the answer was opened and closed exactly once.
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
  // Removal goes into the same list as the registrations, so one comparison checks the order of
  // both.
  int32_t removeMethods(kest::IRegistry* r) override {
    methods.push_back(std::string(r->getInstanceName()) + ":remove");
    return 0;
  }
  std::vector<std::string> methods;
};

// The codes have their top bit set, so as int32_t they are negative and fail a ">= 0" check.
constexpr int32_t kNotActive = static_cast<int32_t>(0xC092E004u);
constexpr int32_t kNotAllowed = static_cast<int32_t>(0xC092E006u);
constexpr int32_t kMissing = static_cast<int32_t>(0xC09003E9u);

class ViewTest : public vigiltest::SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    if (HasFatalFailure()) return;
    // The tests read the list right after raise() without pumping, so events have to reach it
    // while they are posted.
    zr_com_set_deliver_at_post(TRUE);
    // "\x5B" stands for "[", which at the start of a line would look like a section header. Temp
    // has severity 2, inside the range 1..5, so it belongs to the category Process.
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
    // Attached last, so that the first event already finds the filter's registry and alarm service
    // set.
    list.filter().attachTo(vigiltest::eventService());
    view.setAlarmHandlerService(&core.handlerService());
    view.setCoreAlarmService(&core.core());
  }
  void TearDown() override {
    // The list stops listening and the view drops its service pointers before the core that owns
    // those services shuts down.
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
  // A refused acknowledgement still answers 0 from onRequest; the refusal shows only in the
  // returned status.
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
  // Declared after the list it is built on, so it is constructed later and destroyed earlier.
  CoreView view{list};
};

}  // namespace vigilview
