// "kest.Com.Event": subscribers, synchronous delivery (send) and the queue of posted
// events for the event context, pumped explicitly or run by a host thread in threaded
// mode. Every event is stamped (clock_ms, source registry), delivered to each
// subscriber, then finished and disposed once.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include "com/com_internal.hpp"
#include "com/platform_service.hpp"
#include "com/queue_runner.hpp"
#include "grow.hpp"
#include "guard.hpp"
#include "kest/platform/IEventService.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/fault.h"

namespace zr::com {

namespace {

class EventService final : public PlatformService<kest::IEventService2, kest::IEventService> {
 public:
  EventService() : PlatformService("kest.Com.Event") {}

  int32_t subscribe(kest::IEventSubscriber* subscriber) override {
    if (subscriber == nullptr) return ZR_COM_ERR_NULL;
    if (zr_fault_hit("event.subscribe")) return ZR_COM_ERR_REFUSED;
    std::lock_guard<std::mutex> g(subsLock_);
    return zr::guarded(ZR_COM_ERR_REFUSED, [&] {
      if (std::find(subs_.begin(), subs_.end(), subscriber) == subs_.end()) subs_.push_back(subscriber);
      return 0;
    });
  }
  // After it returns no delivery reaches the subscriber: a delivery to it running in
  // another context is waited for; one running in this context (the subscriber leaving
  // from its own executeEvent) is not.
  int32_t unsubscribe(kest::IEventSubscriber* subscriber) override {
    if (subscriber == nullptr) return ZR_COM_ERR_NULL;
    std::unique_lock<std::mutex> g(subsLock_);
    auto it = std::find(subs_.begin(), subs_.end(), subscriber);
    if (it == subs_.end()) return ZR_COM_ERR_NOT_FOUND;
    subs_.erase(it);
    const auto me = std::this_thread::get_id();
    delivered_.wait(g, [&] {
      for (auto& d : inDelivery_)
        if (d.first == subscriber && d.second != me) return false;
      return true;
    });
    return 0;
  }
  int32_t send(kest::Event* event, const Tavik::Pointer<kest::IRegistry>& source) override {
    if (event == nullptr) return ZR_COM_ERR_NULL;
    if (zr_fault_hit("event.send")) return ZR_COM_ERR_REFUSED;
    return zr::guarded(ZR_COM_ERR_REFUSED, [&] {
      stamp(event, source);
      deliver(event);
      return 0;
    });
  }
  int32_t post(kest::Event* event, const Tavik::Pointer<kest::IRegistry>& source) override {
    if (event == nullptr) return ZR_COM_ERR_NULL;
    if (zr_fault_hit("event.post")) return ZR_COM_ERR_REFUSED;
    return zr::guarded(ZR_COM_ERR_REFUSED, [&] {
      stamp(event, source);
      if (deliverAtPost_.load(std::memory_order_acquire)) {
        deliver(event);
        return 0;
      }
      queue_.push(event);
      return 0;
    });
  }

  uint32_t pass() { return queue_.pass(); }
  uint32_t pending() { return queue_.pending(); }
  void drop() { queue_.drop(); }
  void resetState() {
    deliverAtPost_.store(false, std::memory_order_release);
    std::lock_guard<std::mutex> g(subsLock_);
    subs_.clear();
  }
  void setDeliverAtPost(bool on) { deliverAtPost_.store(on, std::memory_order_release); }
  bool deliversAtPost() const { return deliverAtPost_.load(std::memory_order_acquire); }

  void start() { queue_.start(); }
  void stop() { queue_.stop(); }
  bool threaded() { return queue_.threaded(); }
  bool waitIdle(uint32_t ms) { return queue_.waitIdle(ms); }

 private:
  static void stamp(kest::Event* e, const Tavik::Pointer<kest::IRegistry>& source) {
    e->postTime = clock_ms();
    e->registry = source;
  }
  // Deliveries run one at a time (a subscriber is never entered by two contexts at
  // once); the subscriber list is only locked around each call, never during it.
  // Everything a delivery allocates is taken before the first subscriber is called, so
  // memory running out refuses the event whole, never half delivered.
  void deliver(kest::Event* e) {
    {
      std::lock_guard<std::recursive_mutex> one(deliver_);
      std::vector<kest::IEventSubscriber*> subs;
      {
        std::lock_guard<std::mutex> g(subsLock_);
        subs = subs_;
        zr::reserve_one_more(inDelivery_);  // this level's one entry
      }
      for (auto* s : subs) {
        {
          std::lock_guard<std::mutex> g(subsLock_);
          if (std::find(subs_.begin(), subs_.end(), s) == subs_.end()) continue;
          inDelivery_.emplace_back(s, std::this_thread::get_id());
        }
        s->executeEvent(*e);
        std::lock_guard<std::mutex> g(subsLock_);
        inDelivery_.pop_back();
        delivered_.notify_all();
      }
    }
    e->finish();
    e->dispose();
  }

  std::atomic<bool> deliverAtPost_{false};
  std::recursive_mutex deliver_;
  std::mutex subsLock_;
  std::condition_variable delivered_;
  std::vector<kest::IEventSubscriber*> subs_;
  std::vector<std::pair<kest::IEventSubscriber*, std::thread::id>> inDelivery_;
  // What a posted event does in a pass: delivered, then finished and disposed; one that
  // is dropped is only finished and disposed.
  struct Delivery {
    static constexpr bool kRepeats = false;
    EventService* service;
    RunOutcome run(kest::Event*& e) {
      service->deliver(e);
      return RunOutcome::Done;
    }
    void drop(kest::Event*& e) {
      e->finish();
      e->dispose();
    }
  };
  QueueRunner<kest::Event*, Delivery> queue_{Delivery{this}};
};

EventService& events() { static EventService* s = new EventService; return *s; }
void resetEvents() { events().resetState(); }
const bool g_published = publish(&events(), resetEvents, 30);

}  // namespace

kest::IEventService& eventService() { return events(); }
void eventsStart() { events().start(); }
void eventsStop() { events().stop(); }
void eventsDrop() { events().drop(); }
uint32_t eventsPass() { return events().pass(); }
uint32_t eventsPending() { return events().pending(); }
bool eventsThreaded() { return events().threaded(); }
bool eventsWaitIdle(uint32_t ms) { return events().waitIdle(ms); }

}  // namespace zr::com

void zr_com_set_deliver_at_post(BOOL on) { zr::com::events().setDeliverAtPost(on != FALSE); }
BOOL zr_com_delivers_at_post(void) { return zr::com::events().deliversAtPost() ? TRUE : FALSE; }
