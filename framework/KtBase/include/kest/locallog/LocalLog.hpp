// The local log: a library's diagnostic log events written straight into one of the
// controller's event logbooks instead of the diagnostic service. Install it with
// kest::Log::redirect before the library's first log call; from then on every
// kest::Log call of the library creates its events here and writes them here.
//
// Events are pooled (one library-wide queue, created on first use, destroyed by the
// module's exit list) and written at most once: the record number that the logbook
// returns marks them, and a child event carries its parent's record number as origin.
// A logbook name that does not resolve sends the entries to the system logbook
// "$zrlogsys" (the name is tried again on the next write).
#pragma once
#include <cstdint>
#include "kest/platform/IDiagnosticService.hpp"
#include "kest/platform/IRegistry.hpp"
#include "kest/platform/Pointer.hpp"

namespace kest {

class LocalLog {
 public:
  // `logbookName` is kept as a pointer (it must outlive the log); `count` events are
  // made ready (one less into the pool, whose own head event makes up the count).
  LocalLog(const char* logbookName, unsigned long count);
  // Deletes every event that the pool gives out (the one it always keeps stays).
  ~LocalLog();
  LocalLog(const LocalLog&) = delete;
  LocalLog& operator=(const LocalLog&) = delete;

  // An event for the status on behalf of the registry (its instance name) or the
  // source name (at most 34 characters kept); one count.
  Tavik::Pointer<IDiagnosticService::LogEvent> create(long status, Tavik::Pointer<IRegistry> registry,
                                                      const char* source);
  // An event standing for an entry already in the logbook (a parent; never written).
  Tavik::Pointer<IDiagnosticService::LogEvent> createReference(unsigned long recordId);
  // Writes the event unless it has been written already.
  void send(Tavik::Pointer<IDiagnosticService::LogEvent> event);

  const char* logbookName() const { return name_; }

 private:
  const char* name_;
  uint32_t handle_ = 0;
};

}  // namespace kest
