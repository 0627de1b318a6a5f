/* The slots of the later parts' steps and transports (see nc_steps.h); empty here. */
#include "cmd/nc_steps.h"

NC_STEP_ENTRIES nc_step_entries;
