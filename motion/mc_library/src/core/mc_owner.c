/* The tickets of an axis's movement (mc_owner.h). */
#include "mc_owner.h"
#include "mc_locks.h"

/* Gives a movement to one block and lets that block later prove it still owns it. The 8-bit ticket
   wraps from 255 to 0, so the 32-bit count drawn with it tells old owners from new. */
uint8_t McTakeAxis(MC_OBJ* o, uint16_t fb) {
  const uint8_t t = (uint8_t)(o->ticketCounter + 1u);
  o->ticketCounter = t;
  o->activeTicket = t;
  o->activeCount = McDrawCount(o);
  o->activeFbId = fb;
  mc_set_cmd_fb(o, fb);
  return t;
}

uint32_t McDrawCount(MC_OBJ* o) { return ++o->cmdCount; }

uint8_t McDrawTicket(MC_OBJ* o, uint32_t* count) {
  const uint8_t t = (uint8_t)(o->ticketCounter + 1u);
  o->ticketCounter = t;
  const uint32_t n = McDrawCount(o);
  if (count) *count = n;
  return t;
}

int McDrawnLast(const MC_OBJ* o, uint8_t ticket, uint32_t count) {
  return o->ticketCounter == ticket && o->cmdCount == count;
}

/* A count of 0 means none was kept, so the ticket alone decides. */
int McDrawnLastOf(const MC_OBJ* o, uint8_t ticket, uint32_t count) {
  return count ? McDrawnLast(o, ticket, count) : o->ticketCounter == ticket;
}

int McOwns(const MC_OBJ* o, uint16_t fb, uint8_t ticket, uint32_t count) {
  return o->activeFbId == fb && o->activeTicket == ticket && o->activeCount == count;
}
