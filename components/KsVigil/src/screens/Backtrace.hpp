// The backtrace of an alarm on the alarm-list screen: up to five event-logbook records
// that led to the alarm, its own record first, each next one the origin of the one
// before. The alarm's record is the log event linked to its attached values (in "$kest")
// or the record that its attached values "_RecordID" and "_LogbookName" name.
//
// The cyclic task only finds that start and creates a job; the job reads the records and
// their English descriptions in the communication service's background context and
// writes them, element by element, into the Backtrace given at the start. It is posted
// as the screen component's own job, so the screen is not recycled while it is queued or
// running. A record that cannot be read ends the chain with the log event 0x80901343
// (the read's status as its origin); the screen's status is never touched.
#pragma once
#include "KsVigil.h"
#include "kest/Status.hpp"
#include "kest/platform/IFunction.hpp"
#include "llvm/ADT/STLFunctionalExtras.h"

namespace kest {
namespace KsAlarm {

class KeyValueContainer;

// Starts the reading for an alarm with these attached values (may be null) into
// `backtrace`, which the caller has set to zero. Nothing is started without a record to
// start from; otherwise the job is handed to `post`, which posts it as an owned job of
// the screen's component and answers the post's status (a refused job is deleted here).
void startBacktrace(const KeyValueContainer* values, KsVigilListUIBacktraceType& backtrace,
                    llvm::function_ref<Status(IFunction*)> post);

// The status of the log event that a record which cannot be read gives.
constexpr int32_t BACKTRACE_READ_FAILED = statusWord(0x80901343u);

}  // namespace KsAlarm
}  // namespace kest
