/* Simulation controls of the file library (zr/file.h) and the stream files
 * (zr/cfile.h): devices over host folders, busy answers on demand, open handles. */
#ifndef ZR_SIM_FILE_H
#define ZR_SIM_FILE_H
#include "zr/cfile.h"
#include "zr/file.h"
ZR_BEGIN_C
/* Reset (zr_platform_reset) closes every handle, forgets every
 * device and link and sets the busy count to 0; host files stay. */
/* Declares (or re-points) a configured device; the host directory must exist. 0 or a
 * FILE_ERR_* number. */
ZR_API UINT zr_file_device_set(const char* device, const char* host_dir);
ZR_API void zr_file_device_remove(const char* device);
/* Every operation started from now on answers FILE_BUSY for `calls` calls first. */
ZR_API void zr_file_set_busy_calls(UDINT calls);
/* Busy answers given since the last reset. */
ZR_API UDINT zr_file_busy_answers(void);
/* Files and folders currently open. */
ZR_API UDINT zr_file_open_handles(void);
/* Stream files of zr/cfile.h currently open. */
ZR_API UDINT zr_file_open_streams(void);
ZR_END_C
#endif
