// One status word behind the status-receiver interface: the policy status and the
// component status of a component, and the block status of a configuration block.
#pragma once
#include <atomic>
#include <cstdint>
#include "kest/platform/IFunction.hpp"

namespace kest {
namespace Internal {

class StatusContainer final : public IStatusReceiver {
 public:
  void setStatus(int32_t status) override { status_.store(static_cast<int32_t>(status), std::memory_order_relaxed); }
  void clearStatus() override { status_.store(0, std::memory_order_relaxed); }
  ~StatusContainer() override = default;
  int32_t status() const { return status_.load(std::memory_order_relaxed); }

 private:
  // Written by the background context when an activation ends with a warning, read
  // by the block afterwards: atomic so that the threaded mode stays well defined.
  std::atomic<int32_t> status_{0};
};

}  // namespace Internal
}  // namespace kest
