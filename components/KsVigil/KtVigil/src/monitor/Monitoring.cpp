// The monitors' container: the clock, handing over the alarm service, and deleting the
// monitors with the container.
#include "monitor/Monitoring.hpp"
#include "zr/clock.h"

namespace kest {
namespace KsAlarm {

uint32_t PlcClockProvider::getActualTimeMs() const { return clock_ms(); }

Monitoring::~Monitoring() {
  for (IMonitor* m : monitors_) delete m;
}

void Monitoring::assignAlarmService(IExtendedVigilService* service) {
  for (IMonitor* m : monitors_) m->assignAlarmService(service);
}

}  // namespace KsAlarm
}  // namespace kest
