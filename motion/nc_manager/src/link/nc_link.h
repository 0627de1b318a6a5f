/* The command link NcLink: the controller's test and commissioning tool commands NC
 * objects through it. The tool finds the link record (NC list +3592) through the
 * allocation service, reads its table (one 24-byte entry per NC object) and writes its
 * requests into the objects' own records: an axis's link command (exclusive mode on and
 * off) and action request in its axis structure, a module object's or trace object's
 * action request in its data record. The link task (task class 3) looks for one request
 * per cycle and hands it to the idle task as message 2; during the basis initialisation
 * it serves axis switches itself. An axis in exclusive mode runs on one of ten copies of
 * its axis structure while the application's own commands are held off (the element's
 * busy bit 0, which the motion library's actions answer with 1); the cyclic task
 * exchanges the element's data reference (NcLink_switch) and the off command copies the
 * status back into the application's structure.
 *
 * Only the record, table and axis-structure words below are fixed for the tool. */
#ifndef NC_LINK_H
#define NC_LINK_H
#include "orv10/nc_list.h"
#include "link/nc_link_rec.h"
#include "link/nc_link_axis.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The table, or NULL while the link has none. */
NC_LINK_TABLE_HDR* nclink_table(const MC_NC_LIST* list);
NC_LINK_WORK* nclink_work(const MC_NC_LIST* list);

/* Start-up phase 2: builds the table once (10652 without objects, 10901 with the memory
 * request's status), writing the two markers last. */
void nclink_init(MC_NC_LIST* list);
/* The link task's cycle: finds the next object with a request and hands it on. */
void nclink_cmd_tst(MC_NC_LIST* list);
/* Idle message 2: the served element's request. */
void nclink_cmd_exe(MC_NC_LIST* list);
/* The same in the link task during the basis initialisation: axis switches only. */
void nclink_cmd_exe_during_BasisInit(MC_NC_LIST* list);
void exec_mod_cmd(NC_LINK_WORK* work);
void exec_mutrc_cmd(NC_LINK_WORK* work);
/* The cyclic task's switch of the elements' data references (pending switches). */
void NcLink_switch(MC_NC_LIST* list, NC_MOD* mod);

#ifdef __cplusplus
}
#endif
#endif
