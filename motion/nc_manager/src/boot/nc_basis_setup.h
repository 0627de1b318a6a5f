/* What the first basis initialisation (kind 10) does besides booting the drives: the
 * information entries that open the global network trace, the decision whether the
 * outputs of task class 1 are synchronous to the I/O cycle, the start of the
 * device-controller library's two HXR_NcCfg records (the second in a task class of its
 * own, served by the extra HXR task) and of the simulation object, and the system-module
 * data of the nodes those programs compute. Runs in the idle task, once per start-up.
 *
 * Errors of these steps go into the NC list's basis-initialisation error record (NC_NET_LIST
 * bi_err) and from there into the modules they concern; the run goes on. */
#ifndef NC_BASIS_SETUP_H
#define NC_BASIS_SETUP_H
#include "orv10/nc_list.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_HXR_MISSING     32229u  /* "orv10hxr" is not loaded */
#define NC_EV_OWN_MODULE       65477u
#define NC_EV_TICK_USEC        65482u
#define NC_EV_TC1_DISPLACEMENT 65445u
#define NC_EV_TC1_OUT_SYNC     65446u
#define NC_HXR_MODULE          "orv10hxr"
#define NC_HXR2_MODULE         "orv10hxr2"
#define NC_TC1_DISPLACEMENT_KEY "CYCLICSYSTEM/TASKCLASSES/TC#1/OutputDisplacement"

/* The operating system's task-class information and registry calls (looked up by name). */
typedef uint32_t (*NC_TC_OUT_DISPLACEMENT_FN)(void* task_class_handle);     /* [us] */
typedef uint32_t (*NC_REG_GET_LONG_FN)(const char* key, int32_t* value);    /* 0 read */

/* Step 1: the information entries (65477, 1010, 1011, 65486, 65485, 65484, 65481, 65482)
 * into the global trace, then the output synchronism when the cycle's time stamp comes
 * from the operating system and the manager runs in task class 1. */
void nc_basis_information_entries(MC_NC_LIST* list);
/* The outputs of task class 1 are synchronous when the I/O tick is at least the class's
 * cycle time less its output displacement: the NC list's byte then becomes 1. Traces the
 * displacement (65445) and the byte (65446); does nothing without the tick, the cycle
 * time or a source of the displacement. */
void nwc_init_tc1_output_synchron(MC_NC_LIST* list);

/* Sections 1 and 2 of the device-controller library and of its copy. */
typedef struct NC_HXR_SECTIONS {
  uint8_t exists[2];      /* "orv10hxr", "orv10hxr2" loaded */
  uint32_t sec1[2], sec2[2];
} NC_HXR_SECTIONS;
void nc_hxr_sections(MC_NC_LIST* list, NC_HXR_SECTIONS* s);
/* A start function that the copy entered into the first record (its address strictly
 * between the copy's sections 1 and 2) moves into the original by the difference of their
 * sections 1; the second record, when in use, gets the corresponding address in the copy.
 * Nothing moves while only one of the two modules' section 1 addresses is known. */
void nc_hxr_move_start_functions(MC_NC_LIST* list, const NC_HXR_SECTIONS* s);
/* Steps 3.5 to 3.7: both HXR records' task-class data, interfaces and start, and their
 * nodes' system-module data (drive ID 128). */
void nc_basis_setup_hxr(MC_NC_LIST* list);
/* Step 3.8: the simulation object's start and its nodes' system-module data (drive ID 129). */
void nc_basis_setup_sim(MC_NC_LIST* list);

/* The system-module data of a node that a program on the controller computes: its drive
 * ID, the boot loader's and operating system's records (the library's version, the drive
 * ID at +12, valid), traces 65475, 1010 and, when the library's section 0 can be read,
 * 1011 with its six bytes at offset 7; then the module's channels. Always 0. */
unsigned HXR_Node_InitNcSysModDat(NC_MOD* mod, ErrorRecord* err, uint16_t version, uint8_t drive_id,
                                  const char* library);

/* The extra HXR task: the cyclic-data task of the second record's task class calls
 * extra_HXR_task_TK_begin_funct with the NC list's extra task record. Installing it: 0,
 * or 1 with the error in the extra task's error record (NC list +5168). */
unsigned extra_HXR_task_install(MC_NC_LIST* list);
/* flags 1: the extra task's time stamp; flags 2: the second record's cyclic function. */
void extra_HXR_task_TK_begin_funct(void* task_record, uint32_t flags);

#ifdef __cplusplus
}
#endif
#endif
