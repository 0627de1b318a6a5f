// The module store's calls for the platform's own services (internal view).
#pragma once
#include "zr/module.h"

namespace zr::mo {
// Gives the module `handle` another memory type: the same name, sections and bytes under
// a new handle, last in install order; the old handle is gone. All or nothing: refused
// with ZR_MO_ERR_NOTFOUND or, out of host memory, ZR_MO_ERR_NO_MEMORY, the store unchanged.
UINT move_to(UDINT handle, USINT mem_type, UDINT* new_handle);
}  // namespace zr::mo
