// The address-to-name look-up over the table of named variables. The table answers
// it through zr_pv::find_by_address; a platform built without that entry has no
// named variables to report (every address is "not a process variable").
#include "pvname_lookup.h"
#include "../pv/pv_internal.h"
#include "zr/pvconfig.h"

namespace zr_pv {
bool find_by_address(uintptr_t address, std::string& name) __attribute__((weak));
}  // namespace zr_pv

namespace zr_pvname {

bool name_of(uintptr_t address, std::string& name) {
  if (address == 0 || zr_pv::find_by_address == nullptr) return false;
  return zr_pv::find_by_address(address, name);
}

}  // namespace zr_pvname

BOOL zr_pvname_lookup_available(void) { return zr_pv::find_by_address != nullptr ? TRUE : FALSE; }
