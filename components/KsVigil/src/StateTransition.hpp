// The alarm states before and after a recorded change, as the history screens and the
// web history show them: a change kind 2 to 6 gives its pair of KsVigilStateEnum
// values; any other kind leaves both states as they were.
#pragma once
#include <cstdint>
#include "KsVigil.h"

namespace ksvigil {

inline void assignStateTransition(KsVigilStateEnum& oldState, KsVigilStateEnum& newState, uint32_t kind) {
  switch (kind) {
    case 2: oldState = ksVIGIL_STATE_INACTIVE; newState = ksVIGIL_STATE_ACTIVE; break;
    case 3: oldState = ksVIGIL_STATE_ACTIVE; newState = ksVIGIL_STATE_INACTIVE; break;
    case 4: oldState = ksVIGIL_STATE_UNACKNOWLEDGED; newState = ksVIGIL_STATE_ACKNOWLEDGED; break;
    case 5: oldState = ksVIGIL_STATE_ACKNOWLEDGED; newState = ksVIGIL_STATE_UNACKNOWLEDGED; break;
    case 6: oldState = ksVIGIL_STATE_ACTIVE; newState = ksVIGIL_STATE_ACTIVE; break;
    default: break;
  }
}

}  // namespace ksvigil
