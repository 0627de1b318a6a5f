/* The communication service of the platform: its statuses, its contexts and its fault
 * points. The controls with which tests and the runner drive it (pumps, threaded mode,
 * recorded calls, configuration fixtures) are in zr/sim/com.h.
 *
 * Contexts: by default nothing runs by itself. The background context (posted and
 * enqueued jobs) runs when zr_com_pump_background() is called, event delivery (posted
 * events) when zr_com_pump_events() is called, both on the caller's thread. Threaded
 * mode (zr_com_set_threaded) runs both on host threads of their own instead, for race
 * tests; the pump calls then do nothing and return 0. zr_platform_reset() leaves
 * threaded mode, drops every queued job (its result told aborted(), owned jobs
 * destroyed) and event (finished and disposed), and boots a fresh communication
 * service: the root registries "kest.Com.Main" and "kest.Com.Default", and in the
 * main registry "kest.Com" and the platform services ("kest.Com.Factory",
 * "kest.Com.Diag", "kest.Com.Event", "kest.Com.Config", "kest.Kitfold",
 * "kest.Faceplate"). The service objects themselves live as long as the process, so
 * uncounted pointers that libraries cache stay valid across resets. Watches and
 * tracked weak references also stay (a library keeps its weak references for its whole
 * life): they are told that the platform services went and are assigned them again.
 * Everything else (registries, services of components, listeners, event subscribers,
 * configurations, records) is forgotten without being called.
 *
 * Fault points (zr/sim/fault.h), checked before the operation acts:
 *   com.enqueue, com.post, com.dump   job or dump refused (negative status)
 *   com.dumpWrite                     the queued dump fails before writing (reported failed)
 *   com.abort                         the job that a pump pass takes next is dropped unfinished
 *                                     instead of run (its result told aborted(), owned destroyed)
 *   com.register, com.unregister      registration at the communication service refused
 *   com.watch                         watch fails
 *   registry.register, registry.unregister   refused at any registry
 *   registry.remove                   remove answers busy (non-zero); arm with N for N times
 *   factory.create                    create gives an empty registry
 *   diag.createEvent                  no event created
 *   event.subscribe, event.post, event.send   refused
 *   config.<operation>                each IConfigService operation refused (open: null)
 *   config.setProperty                a section accessor's property write refused
 *   kitfold.registerLibrary           registration refused
 *   builder.build                     build request refused
 *   faceplate.initLibrary, faceplate.connect, faceplate.disconnect   refused
 * A platform service can be made absent (not registered) with zr_com_withdraw. */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/com.h. */
#ifndef ZR_COM_H
#define ZR_COM_H
#include "zr/types.h"
ZR_BEGIN_C

/* Statuses of the platform's communication service (facility 0, error severity). */
#define ZR_COM_ERR_NULL      ((int32_t)0xC0007531) /* null argument */
#define ZR_COM_ERR_REFUSED   ((int32_t)0xC0007532) /* refused (fault point armed, service stopping, out of memory) */
#define ZR_COM_ERR_NAME      ((int32_t)0xC0007533) /* empty name or name taken */
#define ZR_COM_ERR_NOT_FOUND ((int32_t)0xC0007534) /* nothing of that name / not registered here */
#define ZR_COM_ERR_STATE     ((int32_t)0xC0007535) /* wrong state (removed registry, parent already set, cycle) */

ZR_END_C
#endif
