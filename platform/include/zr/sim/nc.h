/* The NC access's simulation view (zr/nc.h): what the runner reads to tell an application
 * that waits for its axes while no NC manager is there. */
#ifndef ZR_SIM_NC_H
#define ZR_SIM_NC_H
#include "zr/nc.h"
ZR_BEGIN_C
/* The name of the first ncaccess since the platform's reset that found no NC manager
 * (answered NC_ERR_NO_MANAGER), or null when none did. */
ZR_API const char* zr_nc_unanswered(void);
ZR_END_C
#endif
