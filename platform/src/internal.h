// Platform-internal hooks shared between the platform's own sources.
#pragma once
#include "zr/types.h"
#include "zr/sim/symbols.h"
#include "zr/sim/clock.h"
// Enters an optional platform function into the symbol table's default set.
void zr_sym_register_default(const char* name, void* address);
// The calendar second (DATE_AND_TIME) of a reading of the simulated clock: its epoch
// plus the whole seconds read.
DATE_AND_TIME zr_clock_calendar_seconds(uint64_t sim_us);
