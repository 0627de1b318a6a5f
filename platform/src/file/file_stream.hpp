// Platform-internal: the host stream behind an open stream file of zr/cfile.h, for the
// platform's writers of text files (the hardware tree, plk_hwtree.cpp).
#pragma once
#include <cstdio>

namespace zr::file {
// The host stream of a handle that _fopen gave and no _fclose took back, else null.
std::FILE* host_stream(void* handle);
}  // namespace zr::file
