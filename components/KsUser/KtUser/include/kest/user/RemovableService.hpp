// The base of a user-library service that its holders may keep counted from one cycle
// to the next (the operator screens keep the login service so). The framework's base
// never destroys a service that is still counted when its registry removes it; this one
// is destroyed then by the holder that gives the last count back. Each departure, an
// unregistration or the removal, advances the departure count, which a holder reads
// once per cycle (one load): while it is unchanged the service is still registered
// where the holder found it; once it changed the holder lets the service go.
//
// The removal marks the count with a large negative bias instead of destroying at once:
// the count then reaches exactly the bias when the last holder releases, and that
// release destroys. An acquire after the removal answers a count of 0 or below, so a
// weak reference never binds a removed service.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/Service.hpp"
#include "zr/race_marks.h"

namespace kest {
namespace User {

template <class I>
class RemovableService : public ServiceBase<I> {
 public:
  explicit RemovableService(const char* instanceName) : ServiceBase<I>(instanceName) {}

  int32_t release() override {
    zr_race_before(&this->count_);  // what this holder did comes before the destruction
    const int32_t n = this->count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (n == kRemoved) {
      zr_race_after(&this->count_);
      delete this;
    }
    return n;
  }
  // Destroys at once when nothing counts the service, else when its last holder
  // releases it; a second removal changes nothing. The count at the removal.
  int32_t remove() override {
    departed_();
    zr_race_before(&this->count_);
    int32_t c = this->count_.load(std::memory_order_acquire);
    do {
      if (c < kRemoved / 2) return c - kRemoved;  // removed before
    } while (!this->count_.compare_exchange_weak(c, c + kRemoved, std::memory_order_acq_rel));
    if (c <= 0) {
      zr_race_after(&this->count_);
      delete this;
    }
    return c;
  }
  void onUnregistration(const Tavik::Pointer<IRegistry>& registry) override {
    departed_();
    ServiceBase<I>::onUnregistration(registry);
  }

  // Advanced by every unregistration and by the removal. A holder's count keeps the
  // service, so the load orders nothing (the release that lets it go does).
  uint32_t departures() const { return departures_.load(std::memory_order_relaxed); }
  bool removed() const { return this->count_.load(std::memory_order_acquire) < kRemoved / 2; }

 private:
  static constexpr int32_t kRemoved = -(int32_t{1} << 30);
  void departed_() { departures_.fetch_add(1, std::memory_order_acq_rel); }

  std::atomic<uint32_t> departures_{0};
};

}  // namespace User
}  // namespace kest
