/* The diagnostics pages of the NC manager: the diagnostics tool's entry queues a request
 * into "Orv10TqbFifo"; the task "Orv10TqbTask" carries it out and answers with XML text in
 * blocks of system memory that it allocates (the NC object list, axis information, error
 * lists, its own multi-axis trace, basic information, the network-trace save).
 *
 * Addresses that the tool hands in as text are never trusted: an exit function is taken
 * only when it is registered with the platform as a diagnostics exit function, and a data
 * range only when it lies in a data module's section or a block of system memory. */
#ifndef NC_DIAG_H
#define NC_DIAG_H
#include "orv10/nc_list.h"
#include "diag/nc_diag_rec.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Start-up: keeps the list for the pages, registers the built-in English texts, makes the
 * diagnostics trace object and notes a missing clock or date function. */
void TqbMotionInit(MC_NC_LIST* list);
/* The entry: 0 (queued with status 1, or answered with status -1), 10650, 10720, or the
 * FIFO's refusal (status 0). */
unsigned short tqb_motion_frame(uint32_t ident, uint32_t action, TQB_REQUEST* req);
unsigned TqbMotionIdleTaskInstall(void);
unsigned short TqbMotionAction_SendMsg(uint32_t ident, uint32_t action, TQB_REQUEST* req);
void TqbMotionIdleTask(void* list);
void TqbMotionAction_Execute(uint32_t ident, uint32_t action, TQB_REQUEST* req);
/* The pages' record (tests and the exit). */
TQB_NC_LIST* tqb_nc_list(void);

#ifdef __cplusplus
}
#endif
#endif
