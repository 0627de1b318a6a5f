// The logging status listener: keeps the outcome and logs each status with its origin.
#include "kest/KsRecipe/StatusListener.hpp"

namespace kest {
namespace KsRecipe {

Log::EventRef LoggingStatusListener::handleStatus(Status origin, Status status) {
  if (!keptStatus.isError()) keptStatus = status;
  if (registry) return Log::event(origin, status, registry);
  return Log::event(origin, status, source ? source : "");
}

}  // namespace KsRecipe
}  // namespace kest
