// Names that a look-up of a loaded module by name did not find (zr/sim/loader.h): the
// loader's and the module store's look-ups note them here.
#pragma once

namespace zr::ld {
// Keeps `name` (once; at most kMissedNames names until the platform's reset).
void note_missed(const char* name);
}  // namespace zr::ld
