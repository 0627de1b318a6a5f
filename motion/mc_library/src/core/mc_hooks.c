/* The hooks (mc_hooks.h), entered into the NC list by the binding and removed at exit.
 *
 * Both are still empty entries: they return at once and change nothing, so that the NC
 * manager may call them from the first cycle on. What fills them comes with their own
 * sources:
 *   cyclicBeginFunction   the per-axis initialisation sequence (initState, initDoneFlag,
 *                         plcState upkeep), the drive channels' cyclic-data configuration
 *                         (cycCfgState) and the CAN interfaces' descriptor requests;
 *   TcFunctCyclicPlkData  the cyclic-data slots and the monitor data of the channels of
 *                         the calling task class.
 * Until then no axis finishes its initialisation (initDoneFlag stays 0), so a block's
 * initialisation check reports "still running" and never a state it did not reach. */
#include "mc_hooks.h"

void cyclicBeginFunction(void* mc_list) { (void)mc_list; }

void TcFunctCyclicPlkData(uint32_t task_class, void* mc_list) {
  (void)task_class;
  (void)mc_list;
}
