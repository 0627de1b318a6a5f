/* The tickets of an axis's movement: `ticketCounter` counts the commands handed over and
 * `activeTicket` names the owner's (with `activeFbId`). Tickets only ever advance: a block
 * that takes the axis at once (the stop, the power block switching off, homing) draws the
 * next ticket from the counter as every commanding block does, and giving the axis back
 * clears the FB ids but leaves both tickets where they are. So a ticket, once drawn, is
 * never current again (until the 8-bit counter has gone round): a block that lost the
 * axis cannot find its own old ticket again and take itself for the owner, whatever came
 * between. Pure functions over the axis's record; callers hold its record lock. */
#ifndef MC_OWNER_H
#define MC_OWNER_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The axis taken at once by block `fb` (0: by no block, the owner dropped): the commanded
 * and active FB id become `fb`, a new ticket is drawn and becomes the active one; it is
 * returned. */
uint8_t McTakeAxis(MC_OBJ* o, uint16_t fb);

#ifdef __cplusplus
}
#endif
#endif
