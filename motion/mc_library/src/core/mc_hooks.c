/* The hooks (mc_hooks.h). The axis initialisation and the cyclic data that they run come
 * with the cycle hook's and the cyclic data's own sources; until then they return at
 * once. */
#include "mc_hooks.h"

void cyclicBeginFunction(void* mc_list) { (void)mc_list; }

void TcFunctCyclicPlkData(uint32_t task_class, void* mc_list) {
  (void)task_class;
  (void)mc_list;
}
