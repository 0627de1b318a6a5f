/* The network ParID transfer blocks (orv10/mc/mc_net.h: FB ids 13, 111, 112, 113, 83,
 * 121) over the master-send engine (mc_master_send.h), and the pure conversion of a
 * value that a drive sends on a send channel into a position in user units, which keeps
 * the reading block's own period base. */
#ifndef MC_NET_TRANSFER_H
#define MC_NET_TRANSFER_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MC_FB_INIT_MASTER_TRANSFER 13u
#define MC_FB_INIT_SEND_PARID      111u
#define MC_FB_INIT_RECEIVE_PARID   112u
#define MC_FB_RECEIVE_PARID_ON_PLC 113u
#define MC_FB_READ_CYCLIC_POSITION 83u
#define MC_FB_PARID_TRANSFER_INFO  121u

/* A sent value {raw drive units, fraction} as a position: on a period the block's base
 * *base moves by at most one period per call so that the position lies in [0, period);
 * *whole the user units truncated towards zero, *frac the rest. 1 converted; 0 when the
 * frame's value is not finite or does not fit 32 bits: *base, *whole and *frac keep the
 * last good position. */
int McNetPosition(int32_t raw, float fraction, int32_t period, double inv_factor, int32_t* base, int32_t* whole,
                   float* frac);

#ifdef __cplusplus
}
#endif
#endif
