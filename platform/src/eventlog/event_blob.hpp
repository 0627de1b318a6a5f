// Internal view of the event blob (format 2, layout in zr/eventlog.h): reading its
// elements back as text for event descriptions.
#pragma once
#include <string>
#include <vector>
#include "zr/types.h"

namespace zr::evblob {
// The blob's arguments as display texts, in order; false for a malformed blob.
bool argumentTexts(const void* blob, UDINT size, std::vector<std::string>& out);
}  // namespace zr::evblob
