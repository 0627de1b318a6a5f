/* The cycle hook: once per NC cycle, in the NC manager's cyclic task, it brings every
 * axis through its initialisation sequence after start-up and after each network
 * re-initialisation of its drive and then keeps its PLCopen state, actual velocity,
 * modulo and endless positions up to date (pass 1), and configures each drive channel's
 * cyclic data with the drive, processing the cyclic data of channels that no task class
 * serves (pass 2, resuming where it stopped). Each state does at most one command or
 * one list hand-over per axis and cycle. The states' pure parts are functions here so
 * that they are tested alone. */
#ifndef MC_CYCLE_H
#define MC_CYCLE_H
#include "mc_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Pass 1 for one axis and pass 2 for one channel (1 when the hook ends its call there). */
void mc_cycle_axis(MC_OBJ* obj);
int mc_cycle_channel(MC_NODE* node, uint16_t channel);
/* A channel whose drive was initialised again: the receive channels of every other usable
 * channel whose master is this channel's real or virtual axis lose their state bytes
 * (active, reserved), so the next coupling configures master and slave again. */
void ClearMasterInInformation(MC_MOD* mm);
/* An override word (10000 = 1.0) as a factor. */
float mc_override_factor(uint16_t word);
/* The frame divider: NC module cycle against the serving task class's cycle, rounded up. */
uint8_t mc_frame_divider(uint32_t module_cycle_us, uint32_t class_cycle_us);

#ifdef __cplusplus
}
#endif
#endif
