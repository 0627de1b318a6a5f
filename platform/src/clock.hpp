// Platform-internal part of the clock (clock.cpp): the calendar second of a reading.
#pragma once
#include <cstdint>
#include "zr/types.h"
// The calendar second (DATE_AND_TIME) of a reading of the simulated clock: its epoch
// plus the whole seconds read.
DATE_AND_TIME zr_clock_calendar_seconds(uint64_t sim_us);
