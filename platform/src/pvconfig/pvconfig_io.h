// Platform-internal: a declared variable's value member by member into or out of an
// open configuration section (see zr/pvconfig.h for the mapping and the statuses).
#pragma once
#include <cstdint>
#include "kest/platform/IConfig.hpp"

namespace zr::pvconfig {
int32_t write(kest::IConfigAccessor* accessor, uint32_t address);
int32_t read(kest::IConfigReader* reader, uint32_t address);
}  // namespace zr::pvconfig
