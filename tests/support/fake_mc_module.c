/* A stand-in of the motion library for the NC manager's tests, loaded as the module
 * "orv10_mc": in the first loader phase that finds the NC list through the allocation
 * call (module 0x8000, type and index 0xFFFF) it enters its cycle hook and argument at NC
 * list +20/+24 and its cyclic-data hook and argument at +28/+32; its exit clears the four
 * words. The argument is the library's own list. The cycle hook counts its calls and
 * those that did not see the list's in-hook byte (+4912) set or got another argument;
 * the cyclic-data hook counts its calls per task class. */
#include "orv10/nc_list.h"
#include "zr/loader.h"
#include "zr/nc.h"

__attribute__((visibility("default"))) uint32_t fake_mc_cycles;
__attribute__((visibility("default"))) uint32_t fake_mc_outside_hook;
__attribute__((visibility("default"))) uint32_t fake_mc_cycdata[9];

static MC_NC_LIST* nc;
static uint32_t own_list[4];

static void cyclicBeginFunction(void* arg) {
  ++fake_mc_cycles;
  if (!nc || nc->hook_running != 1 || arg != own_list) ++fake_mc_outside_hook;
}

static void TcFunctCyclicPlkData(uint32_t task_class, void* arg) {
  if (task_class < 9 && arg == own_list) ++fake_mc_cycdata[task_class];
}

static long fake_init(long phase) {
  (void)phase;
  if (nc) return 0;
  UDINT adr = 0;
  if (ncalloc(0x8000, 0xFFFF, 0xFFFF, 0xFFFF, &adr) != 0 || !adr) return 0;
  nc = (MC_NC_LIST*)(uintptr_t)adr;
  nc->cycle_hook_arg = own_list;
  nc->cyc_data_hook = (void*)&TcFunctCyclicPlkData;
  nc->cyc_data_hook_arg = own_list;
  nc->cycle_hook = (void*)&cyclicBeginFunction;
  return 0;
}

static long fake_exit(long phase) {
  (void)phase;
  if (nc) {
    nc->cycle_hook = NULL;
    nc->cycle_hook_arg = NULL;
    nc->cyc_data_hook = NULL;
    nc->cyc_data_hook_arg = NULL;
  }
  nc = NULL;
  return 0;
}

ZR_MODULE_DEFINE("orv10_mc", 0, fake_init, fake_exit, 1, 0);
