// The communication service's dump: a readable XML document "ComDump" of the registry
// tree (both root registries with their services and child registries, as each one's
// dumpInfo writes it) saved to a file on a file device through the XML service. Runs
// in the background context, where the dump request's job (com_service.cpp) calls it.
#pragma once
#include <cstdint>

namespace zr::com {

// 0, or a negative status: the XML service's (file errors 0xC0000000 | the file
// library's number), 0xC0007534 without an XML service; fault point "com.dumpWrite"
// answers 0xC0007532 before writing.
int32_t writeComDump(const char* file, const char* device);

}  // namespace zr::com
