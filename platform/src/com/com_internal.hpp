// Links between the sources of the communication service: the event context's
// controls (event.cpp) used by the boot and the pumps (com_service.cpp).
#pragma once
#include <cstdint>
#include "kest/platform/IComService.hpp"
#include "kest/platform/IEventService.hpp"

namespace zr::com {

kest::IComService& com();
kest::IEventService& eventService();

void eventsStart();
void eventsStop();
void eventsDrop();          // finishes and disposes every queued event
uint32_t eventsPass();      // delivers the events queued when it began
uint32_t eventsPending();
bool eventsThreaded();
bool eventsWaitIdle(uint32_t ms);

}  // namespace zr::com
