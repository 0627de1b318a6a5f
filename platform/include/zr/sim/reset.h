/* Booting the simulated controller: puts every platform service back into its boot
 * state (clock at 0 and its boot epoch, empty logs, no armed faults, default symbol table, fresh anchor,
 * fresh communication service, ...). Test fixtures call it in SetUp; the runner once. */
#ifndef ZR_SIM_RESET_H
#define ZR_SIM_RESET_H
#include "zr/types.h"
ZR_BEGIN_C
ZR_API void zr_platform_reset(void);
/* Platform services register their own reset at static initialisation (internal use),
 * run in ascending order: a negative order ends what still runs (modules, tasks) before
 * the core state (faults, clock, logger, symbols, anchor) is booted, the rest after it. */
typedef void (*zr_reset_fn)(void);
ZR_API void zr_platform_on_reset(zr_reset_fn fn, int order);
ZR_END_C
#endif
