// The logging status listener: keeps the outcome and logs each status with its origin.
#include "kest/KsRecipe/StatusListener.hpp"
#include <cstdio>
#include "kest/KsRecipe/RecipeStatus.hpp"

namespace kest {
namespace KsRecipe {

Log::EventRef LoggingStatusListener::handleStatus(Status origin, Status status) {
  if (!keptStatus.isError()) keptStatus = status;
  if (bounded_) {
    if (reported_ >= reportLimit_) {
      ++withheld_;
      return Log::EventRef();
    }
    ++reported_;
  }
  if (registry) return Log::event(origin, status, registry);
  return Log::event(origin, status, source ? source : "");
}

}  // namespace KsRecipe
}  // namespace kest

namespace kest {
namespace KsRecipe {

ReportBound::ReportBound(LoggingStatusListener& listener, const char* fileName, uint32_t limit)
    : listener_(listener), fileName_(fileName) {
  listener_.bounded_ = true;
  listener_.reportLimit_ = limit;
  listener_.reported_ = 0;
  listener_.withheld_ = 0;
}

ReportBound::~ReportBound() {
  listener_.bounded_ = false;
  const uint32_t withheld = listener_.withheld_;
  listener_.withheld_ = 0;
  if (withheld == 0) return;
  const Status kept = listener_.keptStatus;
  Log::EventRef e = listener_.event(RecipeCode::WRN_LOAD_WITH_WARN);
  listener_.keptStatus = kept;  // the summary is no fault of its own
  if (e) {
    char text[64];
    std::snprintf(text, sizeof text, "%lu further faults not logged", static_cast<unsigned long>(withheld));
    e->attach(text);
    e->attach(fileName_ ? fileName_ : "");
    e.send();
  }
}

}  // namespace KsRecipe
}  // namespace kest
