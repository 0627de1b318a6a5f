/* The simulated axes: which channels of which POWERLINK modules the simulation object
 * computes instead of a drive, the record SIM_NcCfg through which the NC manager meets
 * that object (its interface entries, node records, PLCopen areas, acyclic buffers and
 * interface memories in one block of system memory), and the connection of a simulated
 * interface's nodes before the object starts. A simulated node behaves like an HXR node
 * towards the NC objects: its acyclic channel goes through the shared buffers
 * (HXR_AcycWrite, HXR_AcycRead) and its channels' links (net/nc_hxr.h) name its record.
 *
 * A module keeps its simulation settings in NC_SIM_MOD (module record +8212,
 * nc_mod_areas.c). */
#ifndef NC_SIM_H
#define NC_SIM_H
#include "orv10/nc_list.h"
#include "config/nc_config_summary.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NC_ERR_SIM_CHANNEL_OFF  32494u
#define NC_ERR_SIM_AXES_DIFFER  32495u
#define NC_ERR_SIM_MISSING      32232u
#define NC_SIM_MODE_STANDARD    1u
#define NC_SIM_MODE_COMPLETE    2u
#define NC_SIM_IF_MEMORY        1488u
#define NC_SIM_BYTES_PER_IF     1520u  /* entry 32 + interface memory 1488 */
#define NC_SIM_BYTES_PER_CH     672u   /* node record 72 + PLCopen area 72 + acyclic buffers 528 */
#define NC_SIM_MODULE           "orv10sim"

typedef struct NC_SIM_CHANNEL {
  uint8_t named;       /* a deployment object names the channel */
  uint8_t simulated;
  uint8_t mode;        /* 1 STANDARD, 2 COMPLETE */
} NC_SIM_CHANNEL;

typedef struct NC_SIM_MOD {
  NC_SIM_CHANNEL ch[NC_AXIS_CHANNELS]; /* +0 */
  uint8_t simulated;                  /* +9 */
  uint8_t mode;                       /* +10 */
  uint8_t counted;                    /* +11 channels counted for the records */
} NC_SIM_MOD;
ORV10_SIZE(NC_SIM_MOD, 12);
#define NC_SIM_MOD_OFS 8212u  /* behind the drive network's fields (nc_mod_areas.c) */

static inline NC_SIM_MOD* nc_sim_mod(NC_MOD* mod) { return (NC_SIM_MOD*)(void*)((uint8_t*)mod + NC_SIM_MOD_OFS); }

/* Notes the simulation of a deployment's axis or virtual axis (start-up). */
void Init_SIM_NcObjDepl(MC_NC_LIST* list, NC_MOD* mod, NC_OBJ_ELE* ele, const NC_DEPL_REC* depl);
/* The object's own simulation mode (from its attribute) against its channel's: 0, or 1
 * when it names another one. */
unsigned Test_SIM_NcObj(NC_MOD* mod, NC_OBJ_ELE* ele, uint8_t* mode);
/* Completes the simulation of every simulated module and builds SIM_NcCfg: 0, or 10530
 * when its memory cannot be had (after "SM_malloc SIM_NcCfg memory"). Module errors
 * 32494 and 32495 block the modules concerned. */
unsigned Init_SIM_NcCfg(MC_NC_LIST* list);
/* Connects the simulated nodes of one interface entry before the simulation object
 * starts (coupling record of group 3, number `coupling_index`). */
void SIM_IF_Init(MC_NC_LIST* list, unsigned coupling_index, SIM_NcCfg* rec, HxrIfCfg* entry);
/* Step of the basis initialisation's first run for the simulated nodes: the record's
 * task-class data, each interface connected and the object started. 0, or 1 with the
 * error in the basis-initialisation record (32232 without "orv10sim", 32230). */
unsigned nc_sim_basis_setup(MC_NC_LIST* list);

#ifdef __cplusplus
}
#endif
#endif
