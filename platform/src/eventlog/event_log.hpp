// Platform-internal entry of records into a named logbook, for the platform's own services
// (the diagnostic service's "$kest"): the same as zr_eventlog_write_record, and the taking
// back of the newest entry when the service cannot complete what the entry belonged to.
#pragma once
#include "zr/sim/eventlog.h"

namespace zr::eventlog {
// The new record id; 0 when the host has no memory left for the entry (nothing entered).
UDINT enter(const char* logbook, const zr_eventlog_record& record);
// Removes the logbook's newest entry when it is record `recordId`.
void dropNewest(const char* logbook, UDINT recordId);
}  // namespace zr::eventlog
