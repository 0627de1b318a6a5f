/* The synchronous I/O service of the network cycle: a task subscribes three callbacks
 * (start when a new input image is ready, ready asked whether its outputs are done,
 * output release when it may write them), an image consumer that its activation points
 * at the current cycle's input and output images, the data-type mutex around the
 * outputs, and the task classes' names, handles and priorities. Optional functions,
 * looked up by name in the symbol table ("_siosSubscribeNotification", ...). */
#ifndef ZR_SIOSNOTIFY_H
#define ZR_SIOSNOTIFY_H
#include "zr/types.h"
ZR_BEGIN_C

/* The images of the current network cycle, set by _imgConsumerAct. */
typedef struct ZR_IMG_CONSUMER {
  uint8_t* input;
  uint8_t* output;
} ZR_IMG_CONSUMER;

typedef void (*ZR_SIOS_START_FN)(void* arg);
typedef UDINT (*ZR_SIOS_READY_FN)(void* arg);   /* nonzero: the outputs are complete */
typedef UDINT (*ZR_SIOS_RELOUT_FN)(void* arg);  /* 1 when the release succeeded */

/* The network cycle's tick [us], 0 on failure. */
ZR_API UDINT _siosGetTickUsec(void);
ZR_API void _siosTakeDataTypeMutex(void);
ZR_API void _siosReleaseDataTypeMutex(void);
/* 1: the network cycle is watched. */
ZR_API UDINT _siosCheckCycleTimeOn(void);
/* The notification's handle (nonzero), 0 on failure; it runs once activated. */
ZR_API UDINT _siosSubscribeNotification(const char* consumer, UDINT kind, ZR_SIOS_START_FN start, void* start_arg,
                                        ZR_SIOS_READY_FN ready, void* ready_arg, ZR_SIOS_RELOUT_FN relout,
                                        void* relout_arg, UDINT mode);
/* 0 done, nonzero for an unknown handle or a failure. */
ZR_API UDINT _siosActivateNotification(UDINT handle);
ZR_API UDINT _siosUnsubscribeNotification(UDINT handle);
/* The consumer of this name (the same one on every call), NULL on failure. */
ZR_API ZR_IMG_CONSUMER* _imgConsumerAlloc(const char* name);
/* Points the consumer at the images of the running network cycle: 0, nonzero outside
 * a network cycle or on failure. */
ZR_API UDINT _imgConsumerAct(ZR_IMG_CONSUMER* consumer);
/* "Cyclic #<class>" into name (size bytes), NULL for a class out of 1..8. */
ZR_API char* _TcNo2Name(UDINT task_class, char* name, UDINT size);
/* The handle of a task class by its name, NULL when there is none. */
ZR_API void* _TcGetHandle(const char* name);
/* The priority of the task class's tasks (255 - class), 0 for no handle. */
ZR_API UDINT _TcInfoGetCyclicPriority(void* handle);

ZR_END_C
#endif
