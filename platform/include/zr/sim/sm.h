/* Counters of the motion family's system memory (zr/sm.h): blocks handed out and not
 * yet freed (SM_malloc and TMP_alloc alike), and the TMP_alloc calls since the last
 * reset with their blocks outstanding. */
#ifndef ZR_SIM_SM_H
#define ZR_SIM_SM_H
#include "zr/sm.h"
ZR_BEGIN_C
ZR_API UDINT zr_sm_outstanding(void);
ZR_API UDINT zr_sm_tmp_alloc_calls(void);
ZR_API UDINT zr_sm_tmp_outstanding(void);
ZR_END_C
#endif
