/* Controls of the user log (zr/sios.h): the events recorded since the last reset, in
 * order (the last 256 kept). The clock functions follow zr/sim/clock.h.
 * Controls of the network cycle's service (zr/siosnotify.h): a function leaves the
 * symbol table with zr_sym_remove, a single call fails with zr_fault_arm (points
 * "sios.*" of zr/sim/fault_points.h), and zr_sios_network_cycle runs one network cycle
 * of an interface. Everything is back to its start at every reset. */
#ifndef ZR_SIM_SIOS_H
#define ZR_SIM_SIOS_H
#include "zr/sios.h"
#include "zr/siosnotify.h"
ZR_BEGIN_C

typedef struct ZR_USERLOG_EVENT {
  UDINT kind, event, a, b;
  uint64_t time_us;
} ZR_USERLOG_EVENT;

ZR_API UDINT zr_userlog_count(void);
ZR_API BOOL zr_userlog_get(UDINT index, ZR_USERLOG_EVENT* entry);

/* Bytes of each image of an interface: 256 per node number (plGetNodeInfo's places). */
#define ZR_SIOS_IMAGE_BYTES 65536u
/* Flags of zr_sios_network_cycle. */
#define ZR_SIOS_CYCLE_EARLY    0x1u  /* a notification's outputs were ready before their release */
#define ZR_SIOS_CYCLE_LATE     0x2u  /* ... or not ready after it */
#define ZR_SIOS_CYCLE_RELEASE  0x4u  /* an output release did not answer 1 */
#define ZR_SIOS_CYCLE_IDLE     0x8u  /* no notification is active */

/* One network cycle of interface `bus`: the nodes' input frames go into the input image
 * at their places and their output frames into the output image (so what the cyclic
 * entries of the task classes wrote into a frame goes out beside what a consumer
 * writes), every active notification gets its start, the tasks run, its ready
 * is asked, its output release, the tasks run, its ready again; then, under the
 * data-type mutex, the output image goes into the nodes' output frames and each node
 * of the interface sends its frame. Answers the flags above (0: all in order). From
 * its first network cycle on, a node sends its frames there only, no longer at the end
 * of the task classes that carry its cyclic entries (those still copy their data). */
ZR_API UDINT zr_sios_network_cycle(USINT bus);
/* The interface's images (ZR_SIOS_IMAGE_BYTES each), for a test that plays the nodes. */
ZR_API uint8_t* zr_sios_image(USINT bus, BOOL output);
/* _siosGetTickUsec's answer (400 after a reset). */
ZR_API void zr_sios_set_tick_usec(UDINT tick_us);
/* The kind a notification was subscribed with, 0 for no such notification. */
ZR_API UDINT zr_sios_notification_kind(UDINT handle);
ZR_API UDINT zr_sios_notification_count(void);
/* Takes of the data-type mutex, the takes not yet released, and consumer activations. */
ZR_API UDINT zr_sios_mutex_takes(void);
ZR_API DINT zr_sios_mutex_depth(void);
ZR_API UDINT zr_sios_activations(void);

ZR_END_C
#endif
