/* The cycle states of the NC list (MC_NC_LIST.cycle_state): the basis initialisation
 * sets them, the cyclic task runs by them and the command link waits for normal
 * operation; the trace event of a drive's status word, which the boot and the cyclic
 * task both enter; and the cyclic task's copy of its channels' record addresses in the
 * module record, which whoever moves an element's records marks stale. */
#ifndef NC_CYCLE_STATE_H
#define NC_CYCLE_STATE_H
#include "orv10/nc_list.h"

#define NC_CYC_STATE_BASIS_8      8u
#define NC_CYC_STATE_BASIS_10     10u
#define NC_CYC_STATE_POSTED       11u
#define NC_CYC_STATE_BASIS_RUN    12u
#define NC_CYC_STATE_BASIS_DONE   60u
#define NC_CYC_STATE_CHECKS       98u
#define NC_CYC_STATE_PROLOGUE     99u
#define NC_CYC_STATE_RUN          100u

#define NC_EV_STATUS_WORD         179u

/* The records of one channel that the cyclic task works on in every cycle: the real and
 * the virtual axis's structures and state records, their error display records and the
 * module object's data, as the channel's elements name them (+0, +36, +40). The cycle
 * keeps a copy of them for its three channels in the module record's free area at +872
 * (startup/nc_mod_areas.c), one small record instead of the three elements' lines per
 * channel; it fills the copy from the elements when it is not valid (a cleared module
 * record is not). Only the cyclic task reads it; a part that changes an element's data,
 * state record or error display reference marks it stale with nc_cyc_axes_stale. */
typedef struct NC_CYC_AXES {
  uint8_t* ax;
  uint8_t* vx;
  uint8_t* mo;
  uint8_t* as;
  uint8_t* vs;
  const NC_ERR_DISPLAY* ad;
  const NC_ERR_DISPLAY* vd;
} NC_CYC_AXES;
typedef struct NC_CYC_MOD {
  NC_CYC_AXES channel[NC_AXIS_CHANNELS];
  uint8_t valid;
  uint8_t res85[3];
} NC_CYC_MOD;
#define NC_CYC_MOD_OFS 872u
static inline NC_CYC_MOD* nc_cyc_mod(NC_MOD* m) { return (NC_CYC_MOD*)(void*)((uint8_t*)m + NC_CYC_MOD_OFS); }
static inline void nc_cyc_axes_stale(NC_MOD* m) { nc_cyc_mod(m)->valid = 0; }

#endif
