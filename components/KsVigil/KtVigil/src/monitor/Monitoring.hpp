// The monitors of one alarm core: the container that the core block's adapter owns,
// fills while the core's first configuration load reads the alarm definitions (as the
// definitions' monitor configuration: each "Monitoring" group of an alarm whose type
// names a monitor becomes one monitor), hands the core alarm service once the load
// succeeded, and runs once in every cycle of the core block, in the application task.
// The clock that every monitor reads is the container's; the two interfaces a monitor
// has are IMonitor (towards the container) and the operator of monitor/MonitorBase.hpp.
#pragma once
#include <cstdint>
#include "llvm/ADT/SmallVector.h"
#include "service/AlarmServices.hpp"
#include "service/ConfigurationMap.hpp"

namespace kest {
namespace KsAlarm {

class IClockProvider {
 public:
  virtual ~IClockProvider() = default;
  // Milliseconds of a 32-bit counter that wraps around.
  virtual uint32_t getActualTimeMs() const = 0;
};

// The controller's millisecond tick (clock_ms).
class PlcClockProvider final : public IClockProvider {
 public:
  uint32_t getActualTimeMs() const override;
};

class IMonitor {
 public:
  virtual ~IMonitor() = default;
  // One evaluation; a monitor that cannot evaluate does nothing.
  virtual void run() = 0;
  virtual void assignAlarmService(IExtendedVigilService* service) = 0;
  // Resets every alarm the monitor holds (a rising edge of its inhibit variable).
  virtual void deactivate() = 0;
};

class Monitoring final : public IMonitorConfiguration {
 public:
  Monitoring() = default;
  ~Monitoring();
  Monitoring(const Monitoring&) = delete;
  Monitoring& operator=(const Monitoring&) = delete;

  // Every monitor once, in the order they were added.
  void run() {
    for (IMonitor* m : monitors_) m->run();
  }
  void assignAlarmService(IExtendedVigilService* service);
  // Takes ownership of a loaded monitor.
  void append(IMonitor* monitor) { monitors_.push_back(monitor); }

  IClockProvider& clock() { return clock_; }
  uint32_t size() const { return static_cast<uint32_t>(monitors_.size()); }
  IMonitor* at(uint32_t i) const { return monitors_[i]; }

  // IMonitorConfiguration: the visitor of the monitor kind's "Monitoring" group, which
  // builds, loads and appends the monitor when the group is left (monitor/MonitorConfiguration.cpp).
  VisitorRef monitorVisitor(llvm::StringRef type, llvm::StringRef alarmName) override;

 private:
  PlcClockProvider clock_;
  llvm::SmallVector<IMonitor*, 32> monitors_;
};

}  // namespace KsAlarm
}  // namespace kest
