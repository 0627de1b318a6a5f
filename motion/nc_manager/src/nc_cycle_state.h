/* The cycle states of the NC list (MC_NC_LIST.cycle_state): the basis initialisation
 * sets them, the cyclic task runs by them and the command link waits for normal
 * operation; and the trace event of a drive's status word, which the boot and the
 * cyclic task both enter. */
#ifndef NC_CYCLE_STATE_H
#define NC_CYCLE_STATE_H

#define NC_CYC_STATE_BASIS_8      8u
#define NC_CYC_STATE_BASIS_10     10u
#define NC_CYC_STATE_POSTED       11u
#define NC_CYC_STATE_BASIS_RUN    12u
#define NC_CYC_STATE_BASIS_DONE   60u
#define NC_CYC_STATE_CHECKS       98u
#define NC_CYC_STATE_PROLOGUE     99u
#define NC_CYC_STATE_RUN          100u

#define NC_EV_STATUS_WORD         179u

#endif
