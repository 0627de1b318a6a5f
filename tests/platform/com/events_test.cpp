// "kest.Com.Event" and "kest.Com.Diag": queued and synchronous delivery (and delivery
// at post, a simulation control) with finish/dispose once each, stamping, refusals, dropping at reset; diagnostic events
// recorded with their arguments and forwarded as events of type 0x4090F001.
#include <cstring>
#include "kest/platform/IDiagnosticService.hpp"
#include "kest/platform/IEventService.hpp"
#include "kest/platform/IRegistryFactory.hpp"
#include "support.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/eventlog.h"

using namespace comtest;

namespace {

class CountedEvent : public kest::Event {
 public:
  explicit CountedEvent(std::vector<std::string>* log = nullptr) : log_(log) {}
  void dispose() override { ++disposed; note("dispose"); }
  bool isOfType(unsigned long t) override { return t == 0x4090F0AAu; }
  bool finish() override { ++finished; note("finish"); return true; }
  int finished = 0, disposed = 0;

 private:
  void note(const char* s) { if (log_) log_->push_back(s); }
  std::vector<std::string>* log_;
};

class Subscriber : public kest::IEventSubscriber {
 public:
  explicit Subscriber(std::vector<std::string>* log = nullptr, const char* name = "sub") : log_(log), name_(name) {}
  void executeEvent(kest::Event& e) override {
    seen.push_back(&e);
    times.push_back(e.postTime);
    registries.push_back(e.registry.get());
    if (log_) log_->push_back(name_);
    if (leaveOnEvent && events) events->unsubscribe(this);
  }
  std::vector<kest::Event*> seen;
  std::vector<uint32_t> times;
  std::vector<kest::IRegistry*> registries;
  bool leaveOnEvent = false;
  kest::IEventService* events = nullptr;

 private:
  std::vector<std::string>* log_;
  const char* name_;
};

class ComEvents : public ComFixture {
 protected:
  void SetUp() override {
    ComFixture::SetUp();
    events = findAs<kest::IEventService>("kest.Com.Event");
    diag = findAs<kest::IDiagnosticService>("kest.Com.Diag");
    ASSERT_TRUE(events);
    ASSERT_TRUE(diag);
  }
  void TearDown() override {
    events.reset();
    diag.reset();
    ComFixture::TearDown();
  }
  Tavik::Pointer<kest::IEventService> events;
  Tavik::Pointer<kest::IDiagnosticService> diag;
};

}  // namespace

TEST_F(ComEvents, PostedEventWaitsForThePumpIsStampedDeliveredThenFinishedAndDisposedOnce) {
  std::vector<std::string> log;
  Subscriber a(&log, "a"), b(&log, "b");
  ASSERT_EQ(events->subscribe(&a), 0);
  ASSERT_EQ(events->subscribe(&b), 0);
  ASSERT_EQ(events->subscribe(&a), 0) << "subscribing twice delivers once";
  CountedEvent e(&log);
  Tavik::Pointer<kest::IRegistry> src(GetServiceRegistry());
  zr_clock_set_us(1'234'000);
  ASSERT_EQ(events->post(&e, src), 0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(zr_com_pending_events(), 1u);
  zr_clock_advance_us(5'000);
  EXPECT_EQ(zr_com_pump_events(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "finish", "dispose"}));
  EXPECT_EQ(a.times[0], 1234u) << "stamped when posted";
  EXPECT_EQ(a.registries[0], GetServiceRegistry());
  EXPECT_EQ(zr_com_pump_events(), 0u);
  EXPECT_EQ(e.finished, 1);
  EXPECT_EQ(e.disposed, 1);
  e.registry.reset();
  events->unsubscribe(&a);
  events->unsubscribe(&b);
}

TEST_F(ComEvents, SendDeliversAtOnceAndSubscriberMayLeaveDuringDelivery) {
  Subscriber leaver, stayer;
  leaver.leaveOnEvent = true;
  leaver.events = events.get();
  events->subscribe(&leaver);
  events->subscribe(&stayer);
  CountedEvent e1, e2;
  ASSERT_EQ(events->send(&e1, nullptr), 0);
  EXPECT_EQ(e1.disposed, 1);
  ASSERT_EQ(events->send(&e2, nullptr), 0);
  EXPECT_EQ(leaver.seen.size(), 1u);
  EXPECT_EQ(stayer.seen.size(), 2u);
  EXPECT_EQ(events->unsubscribe(&leaver), ZR_COM_ERR_NOT_FOUND);
  events->unsubscribe(&stayer);
}

TEST_F(ComEvents, DeliveryAtPostRunsSubscribersInsideThePostUntilReset) {
  std::vector<std::string> log;
  Subscriber a(&log, "a");
  ASSERT_EQ(events->subscribe(&a), 0);
  EXPECT_FALSE(zr_com_delivers_at_post());
  zr_com_set_deliver_at_post(TRUE);
  CountedEvent e(&log);
  zr_clock_set_us(7'000);
  ASSERT_EQ(events->post(&e, nullptr), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "finish", "dispose"}));
  EXPECT_EQ(a.times[0], 7u);
  EXPECT_EQ(zr_com_pending_events(), 0u);
  zr_fault_arm("event.post", 1);
  CountedEvent refused;
  EXPECT_EQ(events->post(&refused, nullptr), ZR_COM_ERR_REFUSED);
  EXPECT_EQ(refused.finished + refused.disposed, 0);
  events->unsubscribe(&a);
  zr_platform_reset();
  EXPECT_FALSE(zr_com_delivers_at_post());
  CountedEvent queued;
  ASSERT_EQ(events->post(&queued, nullptr), 0);
  EXPECT_EQ(zr_com_pending_events(), 1u);
  EXPECT_EQ(zr_com_pump_events(), 1u);
}

TEST_F(ComEvents, RefusedPostDisposesNothingAndResetDropsQueuedEventsOnce) {
  CountedEvent refused, queued;
  zr_fault_arm("event.post", 1);
  EXPECT_EQ(events->post(&refused, nullptr), ZR_COM_ERR_REFUSED);
  EXPECT_EQ(events->post(nullptr, nullptr), ZR_COM_ERR_NULL);
  zr_fault_arm("event.subscribe", 1);
  Subscriber s;
  EXPECT_EQ(events->subscribe(&s), ZR_COM_ERR_REFUSED);
  ASSERT_EQ(events->post(&queued, nullptr), 0);
  zr_platform_reset();
  EXPECT_EQ(refused.finished + refused.disposed, 0);
  EXPECT_EQ(queued.finished, 1);
  EXPECT_EQ(queued.disposed, 1);
  EXPECT_EQ(zr_com_pump_events(), 0u);
}

TEST_F(ComEvents, DiagnosticEventCarriesItsArgumentsIntoTheRecord) {
  Tavik::Pointer<kest::IRegistryFactory> factory = findAs<kest::IRegistryFactory>("kest.Com.Factory");
  Tavik::Pointer<kest::IRegistry> reg;
  factory->create(reg, "Press", 1);
  Tavik::Pointer<kest::IDiagnosticService::LogEvent> e;
  ASSERT_EQ(diag->createEvent(e, static_cast<int32_t>(0xC0910001u), reg, "ignored"), 0);
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->enteredBy(), "Press") << "a registry names the source";
  e->attach(5ul);
  e->attach(-3l);
  e->attach(2.5);
  e->attach("-");
  e->attachQuantity(1.5, 4, "mm");
  EXPECT_EQ(e->recordId(), 0u);
  ASSERT_EQ(diag->sendEvent(e), 0);
  EXPECT_EQ(e->recordId(), 1u);
  char text[64];
  EXPECT_EQ(e->getText(text, sizeof text, "en"), std::strlen("5 -3 2.5 - 1.5 mm"));
  EXPECT_STREQ(text, "5 -3 2.5 - 1.5 mm");
  e->getText(text, 4, "en");
  EXPECT_STREQ(text, "5 -");

  ASSERT_EQ(zr_diag_count(), 1u);
  zr_diag_record r;
  ASSERT_TRUE(zr_diag_get(0, &r));
  EXPECT_EQ(r.status, static_cast<int32_t>(0xC0910001u));
  EXPECT_STREQ(r.source, "Press");
  EXPECT_STREQ(r.registry, "Press");
  EXPECT_EQ(r.arg_count, 5u);
  EXPECT_EQ(r.args[0].kind, ZR_DIAG_ARG_UINT);
  EXPECT_EQ(r.args[0].u, 5u);
  EXPECT_EQ(r.args[1].i, -3);
  EXPECT_EQ(r.args[2].d, 2.5);
  EXPECT_STREQ(r.args[3].text, "-");
  EXPECT_EQ(r.args[4].kind, ZR_DIAG_ARG_QUANTITY);
  EXPECT_EQ(r.args[4].i, 4);
  EXPECT_STREQ(r.args[4].text, "mm");

  Tavik::Pointer<kest::IDiagnosticService::LogEvent> child;
  diag->createEvent(child, 0x409003E7, nullptr, "kest.Library");
  child->linkParent(e);
  diag->sendEvent(child);
  ASSERT_TRUE(zr_diag_get(1, &r));
  EXPECT_STREQ(r.source, "kest.Library");
  EXPECT_STREQ(r.registry, "");
  EXPECT_EQ(r.parent_record_id, 1u);
  EXPECT_EQ(r.parent_status, static_cast<int32_t>(0xC0910001u));
  EXPECT_EQ(child->parent().get(), e.get());

  // Both are in "$kest" under their record ids, the child with its parent's as origin and
  // the arguments as the record's binary data; a second send enters nothing again.
  ASSERT_EQ(diag->sendEvent(e), 0);
  EXPECT_EQ(e->recordId(), 1u);
  const UDINT kest = eventLogHandleGet("$kest");
  ASSERT_NE(kest, 0u);
  EXPECT_EQ(zr_eventlog_count("$kest"), 2u);
  DINT eventId = 0;
  UDINT origin = 99, size = 0, flags = 0;
  USINT format = 0;
  ASSERT_EQ(eventLogRead(kest, child->recordId(), &eventId, &origin, nullptr, nullptr, &size, nullptr, nullptr,
                         nullptr, &flags), 0);
  EXPECT_EQ(eventId, 0x409003E7);
  EXPECT_EQ(origin, 1u);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(flags, EVLOG_FLAG_EVENT_ID);
  ASSERT_EQ(eventLogRead(kest, 1, &eventId, &origin, nullptr, &format, &size, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(eventId, static_cast<DINT>(0xC0910001u));
  EXPECT_EQ(origin, 0u);
  EXPECT_EQ(format, EVBLOB_FORMAT);
  unsigned char data[256];
  UDINT copied = 0;
  ASSERT_EQ(eventLogBinaryDataRead(kest, 1, sizeof data, data, &copied), 0);
  EXPECT_EQ(copied, size);
  zr_text_set("$event", "0xC0910001", "en", "{1}/{2}/{3}/{4}/{5}");
  const UDINT provider = evdescInitializeProvider(&textSysFetchText);
  EXPECT_EQ(evdescGetFromEventId(provider, text, sizeof text, eventId, "en", data, copied, format), 17);
  EXPECT_STREQ(text, "5/-3/2.5/-/1.5 mm");
  evdescDeInitializeProvider(provider);

  e.reset();
  child.reset();
  zr_com_pump_events();
  EXPECT_EQ(zr_diag_live_events(), 0u) << "released and forwarded events return to the pool";
  factory->takeBack(reg);
  reg->remove();
}

TEST_F(ComEvents, SentDiagnosticEventIsForwardedAsLogEventType) {
  Subscriber sub;
  events->subscribe(&sub);
  Tavik::Pointer<kest::IDiagnosticService::LogEvent> e;
  diag->createEvent(e, 0x409003E7, nullptr, nullptr);
  EXPECT_STREQ(e->enteredBy(), "");
  diag->sendEvent(e);
  e.reset();
  EXPECT_EQ(zr_diag_live_events(), 1u) << "the event service holds the forwarded event";
  ASSERT_EQ(zr_com_pump_events(), 1u);
  ASSERT_EQ(sub.seen.size(), 1u);
  EXPECT_TRUE(sub.seen[0]->isOfType(0x4090F001u));
  EXPECT_FALSE(sub.seen[0]->isOfType(0x4090F004u));
  EXPECT_EQ(static_cast<kest::IDiagnosticService::LogEvent*>(sub.seen[0])->eventId(), 0x409003E7);
  EXPECT_EQ(zr_diag_live_events(), 0u);
  events->unsubscribe(&sub);
}

TEST_F(ComEvents, DiagnosticServiceRefusalsAndAbsentEventService) {
  Tavik::Pointer<kest::IDiagnosticService::LogEvent> e;
  zr_fault_arm("diag.createEvent", 1);
  EXPECT_LT(diag->createEvent(e, 1, nullptr, "x"), 0);
  EXPECT_FALSE(e);
  EXPECT_EQ(diag->sendEvent(e), ZR_COM_ERR_NULL);
  ASSERT_TRUE(zr_com_withdraw("kest.Com.Event"));
  diag->createEvent(e, 1, nullptr, "x");
  for (int i = 0; i < ZR_DIAG_MAX_ARGS + 2; ++i) e->attach(static_cast<long>(i));
  diag->sendEvent(e);
  EXPECT_EQ(zr_com_pending_events(), 0u) << "nothing forwarded while the event service is absent";
  zr_diag_record r;
  ASSERT_TRUE(zr_diag_get(0, &r));
  EXPECT_EQ(r.arg_count, static_cast<uint32_t>(ZR_DIAG_MAX_ARGS + 2));
  EXPECT_EQ(r.args[ZR_DIAG_MAX_ARGS - 1].i, ZR_DIAG_MAX_ARGS - 1);
  e.reset();
  EXPECT_EQ(zr_diag_live_events(), 0u);
  zr_platform_reset();
  EXPECT_EQ(zr_diag_count(), 0u);
}

TEST_F(ComEvents, RecordKeepsTheNewestEventsOfALongRun) {
  ASSERT_TRUE(zr_com_withdraw("kest.Com.Event"));
  for (uint32_t i = 0; i < ZR_DIAG_KEEP + 10; ++i) {
    Tavik::Pointer<kest::IDiagnosticService::LogEvent> e;
    diag->createEvent(e, static_cast<int32_t>(i), nullptr, "x");
    diag->sendEvent(e);
  }
  EXPECT_EQ(zr_diag_count(), ZR_DIAG_KEEP);
  zr_diag_record r;
  ASSERT_TRUE(zr_diag_get(0, &r));
  EXPECT_EQ(r.status, 10);
  EXPECT_EQ(r.record_id, 11u);
  EXPECT_EQ(zr_diag_live_events(), 0u);
}
