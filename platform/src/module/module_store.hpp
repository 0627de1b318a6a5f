// The module store's calls for the platform's own services (internal view).
#pragma once
#include "zr/module.h"
#include <cstdint>

namespace zr::mo {
// Gives the module `handle` another memory type: the same name, sections and bytes under
// a new handle, last in install order; the old handle is gone. All or nothing: refused
// with ZR_MO_ERR_NOTFOUND or, out of host memory, ZR_MO_ERR_NO_MEMORY, the store unchanged.
UINT move_to(UDINT handle, USINT mem_type, UDINT* new_handle);
}  // namespace zr::mo

// The installation of a data module built in module memory (module_memory.cpp), which
// stays where it was built.
extern "C" {
// Enters a module whose image lies at `image` (owned by the caller, kept in place) with
// its sections at the given offsets, in place of an installed module of the same name
// (whose image stays valid until the reset). *handle gets the handle, *table_index its
// place in the older set's table.
UINT zr_mo_install_placed(const char* name, USINT type, USINT mem_type, USINT version, USINT revision,
                          uint8_t* image, UDINT image_len, const UDINT* sec_ofs, const UDINT* sec_len,
                          UDINT count, UDINT* handle, UDINT* table_index);
// TRUE when an installed module lies at that image.
BOOL zr_mo_image_installed(const uint8_t* image);
// Data section (section 2) of the module with that data-object ident.
UINT zr_mo_data_of_id(UDINT id, uint8_t** data, UDINT* length);
// Data-object ident of the NC data module of that name whose type record (byte 28 of
// section 0) holds nc_type.
UINT zr_mo_nc_data_ident(USINT nc_type, const char* name, UDINT* id);
}
