// What the monitor tests share: an alarm core in the registry "Line1" built by the test
// core adapter, whose first load of the alarm definitions builds the monitors and which
// hands them the core alarm service (or, to show a monitor before that, takes it back
// again), and a subscriber that
// writes every set and reset of an alarm as one line: "+High 102.5 #1" (set, the
// session's monitoring kind, its "MonitoredValue", the session's number in order of
// appearance) and "-High #1" (reset). Cycles advance the simulated clock.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "../service/service_fixture.hpp"
#include "../session/vigil_fixture.hpp"
#include "monitor/Monitoring.hpp"
#include "session/SessionChangeEvent.hpp"
#include "vigil_core_adapter.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/pv.h"

namespace monitortest {

using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::KeyValueContainer;
using kest::KsAlarm::Monitoring;
using kest::KsAlarm::SessionChangeEvent;
using kest::KsAlarm::Variant;
using Lines = std::vector<std::string>;

inline std::string kindName(int32_t kind) {
  switch (kind) {
    case 1: return "Low";
    case 2: return "High";
    case 4: return "LowLow";
    case 8: return "HighHigh";
    default: return "";
  }
}

inline std::string valueText(const Variant& v) {
  std::ostringstream out;
  out.precision(12);
  switch (v.getType()) {
    case Variant::Int32: out << v.getInt32(); break;
    case Variant::UInt32: out << v.getUInt32(); break;
    case Variant::Float64: out << v.getFloat64(); break;
    case Variant::Boolean: out << (v.getBoolean() ? "TRUE" : "FALSE"); break;
    case Variant::String: out << v.getString().str(); break;
    default: out << "?"; break;
  }
  return out.str();
}

// "key=value[unit]" of every attached value, in order.
inline std::string attached(const KeyValueContainer& values) {
  std::string out;
  for (const KeyValueContainer::Entry* e = values.first(); e != nullptr; e = e->next) {
    if (!out.empty()) out += " ";
    out += e->keyText().str() + "=" + valueText(e->value);
    if (!e->unitText().empty()) out += "[" + e->unitText().str() + "]";
  }
  return out;
}

// Sets and resets as lines, and the attached values of the last set.
class ChangeLog final : public kest::IEventSubscriber {
 public:
  void executeEvent(kest::Event& e) override {
    if (!e.isOfType(SessionChangeEvent::TYPE)) return;
    auto& ev = static_cast<SessionChangeEvent&>(e);
    AlarmSession& s = *ev.session();
    if (numbers_.find(s.getId()) == numbers_.end()) numbers_[s.getId()] = static_cast<uint32_t>(numbers_.size() + 1);
    const std::string tag = " #" + std::to_string(numbers_[s.getId()]);
    for (uint32_t i = 0; i < ev.changeCount(); ++i) {
      const SessionChangeEvent::ChangeData& c = ev.change(i);
      if (c.kind == kest::KsAlarm::SessionChangedKind::InactiveToActive) {
        std::string value;
        Variant v;
        llvm::StringRef unit;
        if (c.values && c.values->tryGet("MonitoredValue", v, unit)) value = " " + valueText(v);
        lines.push_back("+" + kindName(s.monitoringKind()) + value + tag);
        if (c.values) lastValues = attached(*c.values);
      } else if (c.kind == kest::KsAlarm::SessionChangedKind::ActiveToInactive) {
        lines.push_back("-" + kindName(s.monitoringKind()) + tag);
      }
    }
  }
  void clear() {
    lines.clear();
    lastValues.clear();
    numbers_.clear();
  }
  Lines take() {
    Lines out;
    out.swap(lines);
    return out;
  }
  Lines lines;
  std::string lastValues;

 private:
  std::map<uint32_t, uint32_t> numbers_;
};

class MonitorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    log.clear();
    AlarmSession::setEvents(&vigiltest::eventService());
    ASSERT_EQ(vigiltest::eventService().subscribe(&log), 0);
  }
  void TearDown() override {
    core.reset();
    monitoring = nullptr;
    if (line1) {
      EXPECT_EQ(line1->remove(), 0);
    }
    line1.reset();
    zr_com_set_threaded(FALSE);
    zr_com_pump_all(100);
    vigiltest::eventService().unsubscribe(&log);
    AlarmSession::setEvents(nullptr);
  }

  // The core over these alarm definitions, with its monitors built; `assign` hands
  // them the core alarm service.
  void build(const std::string& alarms, bool assign = true) {
    ASSERT_EQ(vigilsvc::loadSection("Line1", "kest.Vigil.Core.Configuration", alarms), 0);
    line1 = vigiltest::makeRegistry("Line1");
    core.reset(new vigiltest::CoreAdapter());
    ASSERT_EQ(core->onCreated(line1), 0);
    monitoring = &core->monitoring();
    if (!assign) monitoring->assignAlarmService(nullptr);
    zr_com_pump_events();
    log.take();
  }

  // One core cycle after `ms` milliseconds: the monitors run, the changes are delivered.
  Lines cycle(uint32_t ms = 10) {
    zr_clock_advance_us(uint64_t{ms} * 1000u);
    monitoring->run();
    zr_com_pump_events();
    return log.take();
  }

  // Each value written to the variable, one cycle each; every cycle's lines in order.
  template <class T, class V>
  std::vector<Lines> run(T& variable, std::initializer_list<V> values, uint32_t ms = 10) {
    std::vector<Lines> out;
    for (V v : values) {
      variable = static_cast<T>(v);
      out.push_back(cycle(ms));
    }
    return out;
  }

  ChangeLog log;
  vigiltest::Registry line1;
  std::unique_ptr<vigiltest::CoreAdapter> core;
  Monitoring* monitoring = nullptr;
};

// The definition lines of one alarm `[i]` with a name, a type and the monitoring keys
// given as "Key : TYPE = value" (each prefixed with the monitoring group's path).
inline std::string alarm(int i, const std::string& name, const std::string& type, const std::vector<std::string>& keys) {
  const std::string at = "[" + std::to_string(i) + "]/";
  std::string out = at + "Name : STRING = " + name + "\n" + at + "Behavior/Type : STRING = " + type + "\n";
  for (const std::string& k : keys) out += at + "Behavior/Monitoring/" + k + "\n";
  return out;
}

using C = std::vector<Lines>;  // the lines of each cycle

}  // namespace monitortest
