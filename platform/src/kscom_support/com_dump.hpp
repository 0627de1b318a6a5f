// The communication service's dump: a readable XML document of the registry tree
// (both root registries with their services and child registries, as each one's
// dumpInfo writes it) saved to a file on a file device. Runs in the background context,
// where the dump request's job calls it.
#pragma once
#include <cstdint>

namespace zr::kscom {

// 0, or the XML service's negative status (file errors 0xC0000000 | the file
// library's number); fault point "com.dumpWrite" answers 0xC0007532 before writing.
int32_t writeComDump(const char* file, const char* device);

}  // namespace zr::kscom
