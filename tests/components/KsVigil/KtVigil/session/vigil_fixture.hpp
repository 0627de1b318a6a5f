// What the session tests share: a booted platform with the sessions bound to its event
// service, a subscriber that records every change event as it is delivered, property
// sets built in one line, and registries made through the platform's factory.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "com_access.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "session/AlarmSession.hpp"
#include "session/PropertySet.hpp"
#include "session/Ref.hpp"
#include "session/SessionChangeEvent.hpp"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"
#include "zr/sim/reset.h"

namespace vigiltest {

using kest::KsAlarm::AlarmSession;
using kest::KsAlarm::PropertySet;
using kest::KsAlarm::Ref;
using kest::KsAlarm::SessionChangeEvent;
using Registry = Tavik::Pointer<kest::IRegistry>;

// One change as "kind" or "kind f" (finished), for comparing whole lists.
inline std::string changeText(uint32_t kind, bool finished) {
  return std::to_string(kind) + (finished ? "f" : "");
}

struct DeliveredEvent {
  uint32_t sessionId = 0;
  uint32_t stateAtDelivery = 0;
  uint32_t postTime = 0;
  kest::IRegistry* source = nullptr;
  std::vector<std::string> changes;
  std::vector<Ref<kest::KsAlarm::KeyValueContainer>> values;  // held, as subscribers may
};

// Records every alarm change event delivered to it.
class Recorder final : public kest::IEventSubscriber {
 public:
  void executeEvent(kest::Event& e) override {
    if (!e.isOfType(SessionChangeEvent::TYPE)) {
      ++others;
      return;
    }
    auto& ev = static_cast<SessionChangeEvent&>(e);
    DeliveredEvent d;
    d.sessionId = ev.session()->getId();
    d.stateAtDelivery = ev.session()->getState();
    d.postTime = ev.postTime;
    d.source = ev.registry.get();
    for (uint32_t i = 0; i < ev.changeCount(); ++i) {
      d.changes.push_back(changeText(ev.change(i).kind, ev.change(i).finished));
      d.values.push_back(ev.change(i).values);
    }
    events.push_back(d);
  }
  std::vector<DeliveredEvent> events;
  uint32_t others = 0;
};

inline kest::IEventService& eventService() {
  static kest::IEventService* s = zrtest::findAs<kest::IEventService>("kest.Com.Event").get();
  return *s;
}

// A property set with one reference held by the returned Ref.
inline Ref<PropertySet> properties(uint32_t acknowledge, uint32_t behaviorOn = 0) {
  Ref<PropertySet> p(new PropertySet());
  p->acknowledge = acknowledge;
  p->behavior |= behaviorOn;
  return p;
}

// A component registry registered below `parent` (the default root when empty).
inline Registry makeRegistry(const char* name, Registry parent = Registry()) {
  auto factory = zrtest::findAs<kest::IRegistryFactory>("kest.Com.Factory");
  Registry r;
  factory->create(r, name, 1);
  if (!parent) {
    Tavik::Pointer<KV::IAbstractService> root;
    zrtest::com()->findService(root, "kest.Com.Default", 0x300002u);
    parent = Registry(static_cast<kest::IRegistry*>(root.get()));
  }
  EXPECT_GE(parent->registerService(Tavik::Pointer<kest::IService>(r.get()), nullptr), 0);
  return r;
}

class SessionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    zr_platform_reset();
    AlarmSession::setEvents(&eventService());
    ASSERT_EQ(eventService().subscribe(&recorder), 0);
  }
  void TearDown() override {
    zr_com_set_threaded(FALSE);
    zr_com_pump_all(100);
    eventService().unsubscribe(&recorder);
    AlarmSession::setEvents(nullptr);
  }
  // Creates a session owned by nobody.
  Ref<AlarmSession> session(PropertySet& p, const char* name = "Overheat") {
    return AlarmSession::create(name, p, nullptr, Registry());
  }
  // The changes of every event delivered by one pump, each event as one list.
  std::vector<std::vector<std::string>> pumped() {
    recorder.events.clear();
    zr_com_pump_events();
    std::vector<std::vector<std::string>> out;
    for (auto& e : recorder.events) out.push_back(e.changes);
    return out;
  }
  Recorder recorder;
};

using Changes = std::vector<std::vector<std::string>>;

}  // namespace vigiltest
