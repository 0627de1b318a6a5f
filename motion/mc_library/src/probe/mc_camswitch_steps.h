/* The steps that the two cam switches (MC_DigitalCamSwitch, MC_KV_DigitalCamSwitch) share
 * on their output drive: entries of a parameter list sent as they are, one step of the
 * master position's transfer to the output drive (MasterSendInit) and one step of the
 * cyclic read of the drive's words (CyclicReadInit). The blocks keep the engines' words in
 * their instances under the same names but laid out apart, so each hands them over with
 * MC_CAMSWITCH_LINK_OF; a step fills the engine's request from them, runs the engine once
 * and writes the words back. The block maps the outcome onto its own states. Both are
 * Enable-type blocks: the engines see Enable as Execute with the latch set. */
#ifndef MC_CAMSWITCH_STEPS_H
#define MC_CAMSWITCH_STEPS_H
#include <stdint.h>
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An entry sent in every case (the list index `i` advanced). */
void McCamSwitchPut(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, const void* v, uint8_t len);
void McCamSwitchPut8(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, uint8_t v);
void McCamSwitchPut16(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, uint16_t v);
void McCamSwitchPut32(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, uint32_t v);
void McCamSwitchPutF(const ORV10AXIS_typ* ax, uint16_t* i, uint16_t par, float v);

typedef struct McCamSwitchLink {
  ORV10AXIS_typ* master;  /* the accepted master and output axis */
  ORV10AXIS_typ* output;
  uint8_t enable, busy;   /* the block's Enable and its busy latch */
  uint8_t* state;         /* the block's words the engines change */
  uint8_t* masterChannel;
  uint8_t* recvChannel;
  uint8_t* masterListTicket;
  uint8_t* listTicket;
  uint8_t* sendTicket;
  uint8_t* recvTicket;
  uint8_t* cycTicket;
} McCamSwitchLink;

/* The link of a cam switch instance `b`. */
#define MC_CAMSWITCH_LINK_OF(b)                                                                            \
  {(b)->lastMaster,       (b)->lastOutputAxis, (b)->Enable,       (b)->busyLatch, &(b)->state,            \
   &(b)->masterChannel,   &(b)->recvChannel,   &(b)->masterListTicket, &(b)->listTicket, &(b)->sendTicket, \
   &(b)->recvTicket,      &(b)->cycTicket}

/* One step of the master position's transfer: MasterSendInit's result; its error number
 * in *errorId, the engine's state in *engineState (the block's state is left alone). */
uint16_t McCamSwitchMasterStep(const McCamSwitchLink* l, uint16_t fb, uint16_t* errorId, uint8_t* engineState);
/* One step of the cyclic read of the `n` one-byte words `par_ids` (at most
 * MC_CYC_ENTRIES), their image places in `img_pos`, the output axis checked against
 * `axis_input`: CyclicReadInit's result, the error number and engine state as above. */
uint16_t McCamSwitchCycRead(const McCamSwitchLink* l, ORV10AXIS_typ* axis_input, const uint16_t* par_ids,
                            int16_t* const* img_pos, unsigned n, uint16_t fb, uint16_t* errorId,
                            uint8_t* engineState);
/* The locks that the two steps hold between calls while the block stands in state `s`
 * (the engines' own states), given back by the block's tickets: the master transfer's
 * (3: the master's list and send locks; 4: both sides'; 5: the output's list and receive
 * locks) and the cyclic read's (7: the output's list and cyclic-data locks; 8: the
 * cyclic-data lock alone); none in 2 and 6, nor in any other state. For a block whose
 * call leaves such a state on an error or a lost network: an engine that itself ends in
 * error has given back what it held, and a ticket in any other state is not the
 * block's (given back, or never taken), so it is never released by it. */
void McCamSwitchReleaseIn(const McCamSwitchLink* l, uint8_t s);

#ifdef __cplusplus
}
#endif
#endif
