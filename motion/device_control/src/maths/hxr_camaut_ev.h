/* The cam automat's events, pure over a state's event slots and the event status bits:
 * the bit of each event type written by ParID 513, the masks of a state, the AND event,
 * the choice of the firing slot, the bits kept across a change, and the master-position
 * records of the start interval and the relative start positions. The automat's cycle
 * stands above it. */
#ifndef HXR_CAMAUT_EV_H
#define HXR_CAMAUT_EV_H
#include "hxr_camaut_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The internal bit number of a ParID 513 value (0 gives 31, none); 0xFF when the value
 * names no event. */
uint8_t camaut_ev_bit(uint16_t type);
/* Recomputes used, evaluated and the AND mask from the slots. */
void init_events_of_st(CamAutStEv* st);
/* Sets `set` in the bits, and the AND bit when every bit of the AND mask is set. */
uint32_t camaut_ev_set(uint32_t bits, uint32_t set, uint32_t and_mask);
/* Clears the signals in `sig` (bits 0 to 3); the AND bit only when no bit of the mask
 * remains. */
uint32_t camaut_ev_reset_signals(uint32_t bits, uint32_t sig, uint32_t and_mask);
/* The slot that fires (0 to 4), or -1: only when bits meet the evaluated events and the
 * automat was not started in this cycle; the first set slot whose attribute is 0 or whose
 * cam has ended. */
int camaut_ev_fire(const CamAutStEv* st, uint32_t bits, int started);
/* The bits after a change fired by bit number `type`: the signals only, without the one
 * that fired, without the old AND mask's when the AND event fired. */
uint32_t camaut_ev_after_change(uint32_t bits, uint8_t type, uint32_t old_and_mask);
/* Default records: 0 the interval (position = increment = interval), 1 to 4 the relative
 * start positions at 0 with increment 0; every next is record 0. */
void camaut_mpos_init(MasterPosEvent r[CAMAUT_MPOS_RECS], int32_t interval);
/* Writes relative start position i (1 to 4): from record i-1's position (0 for i = 1) to
 * the interval, else 1 and nothing changes; record i takes it and record i-1's next
 * becomes record i. */
int camaut_mpos_write(MasterPosEvent r[CAMAUT_MPOS_RECS], int32_t interval, uint32_t i, int32_t pos);
/* One step with state 0's master m relative to the interval base: when m - base reaches
 * the current record's position, the base grows by its increment, its bit is returned and
 * the current record becomes its next (one record per cycle); else 0. */
uint32_t camaut_mpos_step(const MasterPosEvent r[CAMAUT_MPOS_RECS], uint8_t* cur, double m_minus_base, int32_t* base);

#ifdef __cplusplus
}
#endif
#endif
