/* The tickets of an axis's movement: `ticketCounter` counts the commands handed over and
 * `activeTicket` names the owner's (with `activeFbId`). Tickets only ever advance: a block
 * that takes the axis at once (the stop, the power block switching off, homing) draws the
 * next ticket from the counter as every commanding block does, and giving the axis back
 * clears the FB ids but leaves both tickets where they are. So a ticket, once drawn, is
 * never current again until the 8-bit counter has gone round, after 256 tickets. So the
 * move engine, the stop and the homing block also draw a 32-bit command count
 * (`cmdCount`; the owner's is `activeCount`) and own the axis only while FB id, ticket
 * and count are all still theirs: a block that lost the axis cannot find its own old
 * ticket again and take itself for the owner, whatever came between, and however many
 * commands. Every block that draws a ticket draws it with the count (McDrawTicket), so
 * the two advance together; the move, jog, event and cyclic move engines, the stop,
 * homing, the gear, cam-coupling, cam automat, cross-cutter and torque blocks keep the
 * count beside their ticket (the dwell blocks, of a fixed instance size, do not). Pure
 * functions over the axis's record; callers hold its record lock. */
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
/* The next command count, drawn by a command that becomes the owner later (its
 * `activeCount` set with its `activeTicket`). */
uint32_t McDrawCount(MC_OBJ* o);
/* The next ticket of a command that becomes the owner later, drawn with its command
 * count (into *count, unless NULL); the ticket is returned. */
uint8_t McDrawTicket(MC_OBJ* o, uint32_t* count);
/* 1 when block `fb` with ticket `ticket` and command count `count` still owns the axis. */
int McOwns(const MC_OBJ* o, uint16_t fb, uint8_t ticket, uint32_t count);
/* 1 when the command of `ticket` and `count` is still the last one drawn. */
int McDrawnLast(const MC_OBJ* o, uint8_t ticket, uint32_t count);
/* McDrawnLast for the shared request steps (cyclic read, master transfer): a count of 0
 * names a block that keeps no count beside its ticket (the dwell blocks, whose instance
 * layout the application fixes), and the ticket alone is compared. */
int McDrawnLastOf(const MC_OBJ* o, uint8_t ticket, uint32_t count);

#ifdef __cplusplus
}
#endif
#endif
