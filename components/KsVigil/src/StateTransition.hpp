// The alarm states before and after a recorded change in the library's IEC enumeration:
// the core's transition table over KsVigilStateEnum, whose values it shares.
#pragma once
#include <cstdint>
#include "KsVigil.h"
#include "history/StateTransition.hpp"

namespace ksvigil {

namespace State = kest::KsAlarm::AlarmState;
constexpr bool sameState(State::Enum core, KsVigilStateEnum iec) { return int32_t{core} == int32_t{iec}; }
static_assert(sameState(State::NONE, ksVIGIL_STATE_NONE) && sameState(State::ACTIVE, ksVIGIL_STATE_ACTIVE) &&
                  sameState(State::INACTIVE, ksVIGIL_STATE_INACTIVE) &&
                  sameState(State::ACKNOWLEDGED, ksVIGIL_STATE_ACKNOWLEDGED) &&
                  sameState(State::UNACKNOWLEDGED, ksVIGIL_STATE_UNACKNOWLEDGED),
              "the core's alarm states are the IEC enumeration's");

inline void assignStateTransition(KsVigilStateEnum& oldState, KsVigilStateEnum& newState, uint32_t kind) {
  auto before = static_cast<State::Enum>(oldState);
  auto after = static_cast<State::Enum>(newState);
  kest::KsAlarm::assignStateTransition(before, after, kind);
  oldState = static_cast<KsVigilStateEnum>(before);
  newState = static_cast<KsVigilStateEnum>(after);
}

}  // namespace ksvigil
