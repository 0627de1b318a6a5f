// The address-to-name look-up over the table of named variables.
#include "pvname_lookup.h"
#include "../pv/pv_internal.h"

namespace zr_pvname {

bool name_of(uintptr_t address, std::string& name) {
  if (address == 0) return false;
  return zr_pv::find_by_address(address, name);
}

}  // namespace zr_pvname
