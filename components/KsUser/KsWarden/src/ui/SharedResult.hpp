// The receiver of one asynchronous operation that a screen command hands to a service.
// It is counted: the command holds one reference and every hand-over one more, which
// the service's end report (failed, completed or aborted) gives back. So a command
// deleted while the service is still at work leaves the receiver alive until the
// service has answered, and the late answer writes into nothing freed. What the service
// fills besides the status (a listing's entries, names it reads while it works) lives
// in the receiver's payload for the same reason.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/platform/IFunction.hpp"

namespace kest {
namespace User {
namespace UserIf {

struct NoPayload {};

template <class Payload>
class SharedResultOf final : public IAsyncResult {
 public:
  // A receiver with one reference, the caller's.
  static SharedResultOf* create() { return new SharedResultOf(); }

  // Touched by the caller only while nothing is outstanding, and by the service only
  // until its end report.
  Payload& payload() { return payload_; }

  // The reference of the service it is handed to; given back by the end report.
  IAsyncResult* handOut() {
    count_.fetch_add(1, std::memory_order_relaxed);
    outstanding_.store(true, std::memory_order_release);
    return this;
  }
  void release() {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }

  bool started() override {
    started_.store(true, std::memory_order_release);
    return true;
  }
  bool failed(int32_t status) override {
    status_.store(status, std::memory_order_relaxed);
    return end();
  }
  bool completed() override { return end(); }
  bool aborted() override { return end(); }

  // Started and not yet ended.
  bool running() const {
    return outstanding_.load(std::memory_order_acquire) && !done_.load(std::memory_order_acquire);
  }
  bool done() const { return done_.load(std::memory_order_acquire); }
  int32_t status() const { return status_.load(std::memory_order_relaxed); }
  // How a command polls the receiver: `busy` while the operation runs, then its status
  // once, with the receiver back to idle.
  int32_t collect(int32_t busy) {
    if (running()) return busy;
    const int32_t s = status();
    reset();
    return s;
  }
  // Back to idle; only while nothing is outstanding.
  void reset() {
    status_.store(0, std::memory_order_relaxed);
    done_.store(false, std::memory_order_relaxed);
    started_.store(false, std::memory_order_relaxed);
  }

 private:
  SharedResultOf() = default;
  ~SharedResultOf() override = default;

  // The first end report of a hand-over gives its reference back; a repeated one is
  // ignored.
  bool end() {
    done_.store(true, std::memory_order_release);
    if (outstanding_.exchange(false, std::memory_order_acq_rel)) release();
    return true;
  }

  std::atomic<int32_t> count_{1};
  std::atomic<int32_t> status_{0};
  std::atomic<bool> done_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> outstanding_{false};
  Payload payload_;
};

using SharedResult = SharedResultOf<NoPayload>;

}  // namespace UserIf
}  // namespace User
}  // namespace kest
