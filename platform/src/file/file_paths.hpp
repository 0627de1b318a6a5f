// Platform-internal: the file devices' confinement (file_library.cpp) for the platform's
// other file calls, the stream files of file_stream.cpp.
#pragma once
#include "zr/file.h"
#include <string>

namespace zr::file {
// The host path of a device-relative `name` on `device`: 0, or the FILE_ERR_* number
// of the file library (unknown device, a name that leaves the device's folder).
UINT host_path(const char* device, const char* name, std::string& out);
}  // namespace zr::file
