// Platform-internal: the name of the declared process variable that starts at an
// address, shared by "kest.Com.PVName" and "kest.Com.PvConfig".
#pragma once
#include <cstdint>
#include <string>

namespace zr_pvname {
// True and the variable's name when a declared variable starts at `address`.
bool name_of(uintptr_t address, std::string& name);
}  // namespace zr_pvname
