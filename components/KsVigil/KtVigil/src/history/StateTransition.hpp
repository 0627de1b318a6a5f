// The alarm states before and after a recorded change, as the history screens and the
// web history show them: a change kind 2 to 6 gives its pair of states; any other kind
// leaves both as they were. The values are those of the library's IEC enumeration of
// alarm states (the library pins them against its public header).
#pragma once
#include <cstdint>

namespace kest {
namespace KsAlarm {

namespace AlarmState {
enum Enum : int32_t { NONE = 0, ACTIVE = 1, INACTIVE = 2, ACKNOWLEDGED = 3, UNACKNOWLEDGED = 4 };
}

inline void assignStateTransition(AlarmState::Enum& oldState, AlarmState::Enum& newState, uint32_t kind) {
  using namespace AlarmState;
  switch (kind) {
    case 2: oldState = INACTIVE; newState = ACTIVE; break;
    case 3: oldState = ACTIVE; newState = INACTIVE; break;
    case 4: oldState = UNACKNOWLEDGED; newState = ACKNOWLEDGED; break;
    case 5: oldState = ACKNOWLEDGED; newState = UNACKNOWLEDGED; break;
    case 6: oldState = ACTIVE; newState = ACTIVE; break;
    default: break;
  }
}

}  // namespace KsAlarm
}  // namespace kest
