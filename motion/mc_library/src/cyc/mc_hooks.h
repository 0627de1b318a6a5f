/* The two hooks that the binding enters into the NC manager's list: the cycle hook
 * (once per NC cycle, in the NC manager's cyclic task) and the cyclic-data hook (once per
 * cycle of a task class, with its key). Neither waits; the NC manager ignores their
 * results. */
#ifndef MC_HOOKS_H
#define MC_HOOKS_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void cyclicBeginFunction(void* mc_list);
void TcFunctCyclicPlkData(uint32_t task_class, void* mc_list);

#ifdef __cplusplus
}
#endif
#endif
