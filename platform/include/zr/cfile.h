/* The C library's stream files of the controller, on the file devices of the file
 * library (zr/file.h): entries of the symbol table under their names ("_fopen",
 * "_fclose") that a library looks up.
 *
 * A name is "<device>:<name>", the device one declared with zr_file_device_set or
 * linked with DevLink, the name relative to the device's folder (a leading '\' or '/'
 * after the colon names the device's folder itself, so "C:\tree.txt" is the file
 * "tree.txt" of device "C"). The name is confined as the file library confines it: a
 * name that would leave the device's folder, or meets a symbolic link, is refused.
 * Modes: "r", "w" or "a", each optionally followed by "b" and "+" (in either order).
 * Reset (zr_platform_reset) closes every stream still open. */
/* Its simulation controls (tests, benchmarks, the runner): zr/sim/file.h. */
#ifndef ZR_CFILE_H
#define ZR_CFILE_H
#include "zr/types.h"
ZR_BEGIN_C

/* Opens the file: its handle, or 0 when the name, the mode or the device is refused or
 * the host cannot open it. */
ZR_API void* _fopen(const char* name, const char* mode);
/* Closes a handle of _fopen: 0, or -1 for a handle that is not open (or when the
 * host's close reported an error; the handle is released all the same). */
ZR_API int _fclose(void* file);

ZR_END_C
#endif
