/* The diagnostics pages' one state record (see nc_diag_int.h), which the entry, the task
 * and every page share. */
#include "diag/nc_diag_int.h"

static TQB_STATE g_tqb;

TQB_STATE* tqb_state(void) { return &g_tqb; }
