/* The slot tables of nc_steps.h. They start empty; the start-up fills them with this
 * library's parts before anything runs (startup/nc_startup.h), tests with their own. */
#include "nc_steps.h"

NC_STEP_ENTRIES nc_step_entries;
NC_CYC_ENTRIES nc_cyc_entries;
