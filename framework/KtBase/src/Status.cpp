// Facility and severity names of the status word.
#include "kest/Status.hpp"

namespace kest {

// Turns the facility and severity of a status word into fixed text that callers must not free;
// unlisted facilities give "UNKNOWN".
const char* Status::facilityByName() const {
  switch (facility()) {
    case 0: return "ZRCORE";
    case 1: return "SAFETY1";
    case 2: return "SAFETY2";
    case 96: return "YDN1";
    case 97: return "YDN2";
    case 144: return "KEST_INTERNAL";
    case 145: return "KEST_CORE";
    case 146: return "KEST_INFRASTRUCTURE";
    case 147: return "KEST_MECHATRONIC";
    case 148: return "KEST_INDUSTRY";
    default: return "UNKNOWN";
  }
}

const char* Status::severityByName() const {
  static const char* const names[4] = {"Success", "Information", "Warning", "Error"};
  // Indexed without a check, so severity() has to stay within 0 to 3.
  return names[severity()];
}

}  // namespace kest
