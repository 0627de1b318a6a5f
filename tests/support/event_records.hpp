// A recording subscriber of the event service "kest.Com.Event" for tests: every event
// of the types asked for is kept as its record, key by key in the order the event wrote
// them (texts as they stand, numbers in decimal). Subscribes at construction and
// unsubscribes at destruction; records are guarded, so the event context may deliver
// while the test reads.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include "com_access.hpp"
#include "kest/platform/Event.hpp"
#include "kest/platform/IEventService.hpp"

namespace zrtest {

struct EventRecord {
  uint32_t type = 0;
  std::vector<std::pair<std::string, std::string>> values;

  // The value of `key` ("" when missing).
  std::string operator[](const std::string& key) const {
    for (auto& v : values)
      if (v.first == key) return v.second;
    return "";
  }
  std::vector<std::string> keys() const {
    std::vector<std::string> k;
    for (auto& v : values) k.push_back(v.first);
    return k;
  }
};

class EventRecorder : public kest::IEventSubscriber {
 public:
  explicit EventRecorder(std::vector<uint32_t> types) : types_(std::move(types)) {
    service_ = findAs<kest::IEventService>("kest.Com.Event");
    if (service_) service_->subscribe(this);
  }
  ~EventRecorder() override {
    if (service_) service_->unsubscribe(this);
  }
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  void executeEvent(kest::Event& event) override {
    for (uint32_t t : types_) {
      if (!event.isOfType(t)) continue;
      Writer w;
      w.record.type = t;
      event.getEventData(w);
      std::lock_guard<std::mutex> g(m_);
      records_.push_back(std::move(w.record));
      return;
    }
  }

  std::vector<EventRecord> records() const {
    std::lock_guard<std::mutex> g(m_);
    return records_;
  }
  // The records whose `key` reads `value`.
  std::vector<EventRecord> where(const std::string& key, const std::string& value) const {
    std::vector<EventRecord> out;
    for (auto& r : records())
      if (r[key] == value) out.push_back(r);
    return out;
  }
  size_t size() const {
    std::lock_guard<std::mutex> g(m_);
    return records_.size();
  }
  void clear() {
    std::lock_guard<std::mutex> g(m_);
    records_.clear();
  }

 private:
  struct Writer : kest::ISerializer {
    void writeString(const char* key, const char* text, uint32_t length) override { add(key, std::string(text, length)); }
    void writeText(const char* key, const char* text, uint32_t length, char) override {
      add(key, std::string(text, length));
    }
    void writeInt(const char* key, int32_t value) override { add(key, std::to_string(value)); }
    void writeUint(const char* key, uint32_t value) override { add(key, std::to_string(value)); }
    void writeDouble(const char* key, double value) override { add(key, std::to_string(value)); }
    void writeBool(const char* key, bool value) override { add(key, value ? "1" : "0"); }
    void writeQuantity(const char* key, double value, const char*, uint32_t) override {
      add(key, std::to_string(value));
    }
    void writeTime(const char* key, uint32_t seconds, uint32_t, uint32_t, uint32_t) override {
      add(key, std::to_string(seconds));
    }
    void add(const char* key, std::string v) { record.values.emplace_back(key, std::move(v)); }
    EventRecord record;
  };

  std::vector<uint32_t> types_;
  Tavik::Pointer<kest::IEventService> service_;
  mutable std::mutex m_;
  std::vector<EventRecord> records_;
};

}  // namespace zrtest
