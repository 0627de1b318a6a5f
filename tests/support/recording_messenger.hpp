// A recording messaging service for tests: registered in a registry on demand (no
// messenger exists otherwise), it keeps each text it is asked to send with its
// reference word and flag, in order, answers the language the test sets, and refuses a
// send (status 0xC0901399, nothing kept) while the fault point "messenger.send" is armed.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include "kest/Service.hpp"
#include "kest/platform/IMessengerService.hpp"
#include "kest/platform/IRegistry.hpp"
#include "zr/sim/fault.h"

namespace zrtest {

class RecordingMessenger final : public kest::ServiceBase<kest::IMessengerService> {
 public:
  static constexpr int32_t REFUSED = static_cast<int32_t>(0xC0901399u);
  struct Sent {
    uint32_t reference;
    std::string text;
    uint32_t flag;
  };

  RecordingMessenger() : ServiceBase<kest::IMessengerService>("Test.Messenger") {}
  bool hasInterface(const KV::IfIdentifierType& id) const override {
    return id == kest::IMessengerService::id_ || id == kest::IService::id_;
  }

  int32_t send(uint32_t reference, const char* text, uint32_t flag) override {
    if (zr_fault_hit("messenger.send")) return REFUSED;
    std::lock_guard<std::mutex> g(lock_);
    sent_.push_back(Sent{reference, text != nullptr ? text : "", flag});
    return 0;
  }
  int32_t reservedSlot2() override { return 0; }
  int32_t reservedSlot3() override { return 0; }
  const char* language() override { return language_.c_str(); }

  void setLanguage(const char* language) { language_ = language; }
  std::vector<Sent> sent() {
    std::lock_guard<std::mutex> g(lock_);
    return sent_;
  }
  std::vector<std::string> texts() {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<std::string> out;
    for (const Sent& s : sent_) out.push_back(s.text);
    return out;
  }

  // A new messenger registered in the registry (which holds it); null when refused.
  static RecordingMessenger* registerIn(kest::IRegistry& registry) {
    auto* m = new RecordingMessenger();
    if (registry.registerService(Tavik::Pointer<kest::IService>(m), nullptr) < 0) {
      m->remove();
      return nullptr;
    }
    return m;
  }
  // Takes it out of its registry and frees it.
  static void unregisterFrom(kest::IRegistry& registry, RecordingMessenger* m) {
    if (m == nullptr) return;
    registry.unregisterService(Tavik::Pointer<kest::IService>(m));
    m->remove();
  }

 private:
  std::mutex lock_;
  std::string language_ = "en";
  std::vector<Sent> sent_;
};

}  // namespace zrtest
