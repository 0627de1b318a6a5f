// The entry filter's check of one log event and the search filter's filling of the
// screen's rows (see LogFilters.hpp).
#include "LogFilters.hpp"
#include <cstring>
#include "kest/Status.hpp"
#include "kest/TextCopy.hpp"

namespace kest {

LogEventFilter::LogEventFilter(const Tavik::Pointer<IRegistry>& registry, llvm::StringRef text, bool branch)
    : branch_(branch) {
  if (registry) registry_.assign(registry.get());
  // A constructor can't return the parse result, so it is kept; criteria before a fault stay in
  // effect.
  parseStatus_ = ParseFilter::parse(elements_, text);
}

void CallbackScan::onService(KV::IAbstractService* service) {
  // After a hit, the remaining services of the walk are passed over without a comparison.
  if (found_ || service == nullptr || name_ == nullptr) return;
  const char* n = service->getInstanceName();
  if (n != nullptr && std::strcmp(n, name_) == 0) found_ = true;
}

// Registries are compared by instance name, not by address. Without branch_ only the same name is
// in scope; with it, the walk from the filter's registry looks for the event registry's name.
bool LogEventFilter::inScope_(IRegistry& filterRegistry, IRegistry& eventRegistry) {
  const char* mine = filterRegistry.getInstanceName();
  const char* theirs = eventRegistry.getInstanceName();
  if (mine != nullptr && theirs != nullptr && std::strcmp(mine, theirs) == 0) return true;
  if (!branch_) return false;
  CallbackScan scan(theirs);
  filterRegistry.walk(IRegistry::id_, &scan, 1);
  return scan.found();
}

bool LogEventFilter::checkEvent(Event& event) {
  // The cast relies on EventLogger::executeEvent having checked the event type first.
  const int32_t status = static_cast<IDiagnosticService::LogEvent&>(event).eventId();
  const Tavik::Pointer<IRegistry> eventRegistry = event.registry;
  // An event without a registry skips the scope and component tests and is judged by its status
  // alone.
  if (eventRegistry) {
    Tavik::Pointer<IRegistry> mine = registry_.lock();
    // If the lock yields no registry, scope doesn't restrict the event.
    if (mine && !inScope_(*mine, *eventRegistry)) return false;
    if (!elements_.component.matches(eventRegistry->getInstanceName())) return false;
  }
  return elements_.matchStatus(status);
}

void LogEntryVisitor::parseSearchFilter(const std::string& text, IAsyncResult& done) {
  done.started();
  const int32_t status = ParseFilter::parse(elements_, text);
  if (status != 0) done.failed(status);
  else done.completed();
}

void LogEntryVisitor::startRefresh() {
  rows_ = 0;
  const FilterElements& e = elements_;
  // One bit per severity that passes: "Severity=WARNING,Severity=ERROR" gives bits 2 and 3, so 12,
  // and no severity criterion gives 15.
  severities_ = 0;
  for (uint32_t s = 0; s < 4; ++s)
    if (e.severity.empty() || e.severity.matchesWord(s, severityWord(static_cast<int32_t>(s << 30))))
      severities_ = static_cast<uint8_t>(severities_ | (1u << s));
  // True while no number, status or facility criterion is set, when the severity bits alone settle
  // what matchStatus would answer.
  severityOnly_ = !e.errorNumber.range() && e.errorNumber.values().empty() && !e.statusId.range() &&
                  e.statusId.values().empty() && e.facility.empty();
}

void LogEntryVisitor::fillRow_(int32_t status, const char* origin, const char* message, uint32_t epoch,
                               int32_t microseconds) {
  // The index isn't checked here, so the caller must stop once the list has no free row.
  const int r = rows_;
  copyStringRef(list_->Message[r], message != nullptr ? llvm::StringRef(message) : llvm::StringRef());
  copyStringRef(list_->Component[r], origin != nullptr ? llvm::StringRef(origin) : llvm::StringRef());
  // 0xC09005E0 splits into error number 1504 (0x05E0), facility 144 (0x090) and severity 3.
  // matchStatus takes the same low 16 bits, so the number shown is the one ErrorNumber filters on.
  const uint32_t word = static_cast<uint32_t>(status);
  list_->StatusID[r] = status;
  list_->ErrorNumber[r] = static_cast<UINT>(word & 0xFFFFu);
  list_->Facility[r] = static_cast<KsComFacilitiesEnum>((word >> 16) & 0x0FFFu);
  list_->Severity[r] = static_cast<KsComSeveritiesEnum>(word >> 30);
  list_->Time[r].DateTime = epoch;
  list_->Time[r].Microseconds = static_cast<UDINT>(microseconds);
  ++rows_;
}

}  // namespace kest
