/* The idle task's side of the high-priority FIFO: the jobs that module objects queued
 * (a setup save, an XML table's download or upload, a data-block download) carried out
 * one after the other, each ended with the module object's high-priority end marker 2
 * and its outcome in the object's job error record. */
#ifndef NC_HPRIO_H
#define NC_HPRIO_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_IDLE_CODE_HPRIO_FIFO 6u  /* as the module object's hand-over posts it */

/* One queued job {6, module, module object, its data}. */
void nc_hprio_job(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* mo, uint8_t* data);
/* Empties the FIFO. With a module (a blocking service about to use its channel) each
 * entry waits first while parallel CAM transfers run: of the module for a node of an
 * HXR interface, else of the list's POWERLINK modules. */
void rzt_hprio_command_execute(MC_NC_LIST* list, NC_MOD* mod);
/* Idle message 6: the request's mark cleared, then the FIFO emptied. */
void nc_idle_hprio(MC_NC_LIST* list);

#ifdef __cplusplus
}
#endif
#endif
