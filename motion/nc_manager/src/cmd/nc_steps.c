/* The slots of the later parts' steps and transports (see nc_steps.h); the parameter
 * information answer is the parameter service's. */
#include "cmd/nc_steps.h"
#include "cmd/nc_par_data.h"

NC_STEP_ENTRIES nc_step_entries = {.info_par_dat = nc_info_par_answer};
