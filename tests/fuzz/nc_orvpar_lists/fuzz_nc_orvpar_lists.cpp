// Fuzzes the drive-parameter section of the configuration module (its data section 1):
// the input's first two bytes are the drive's NCSYS version, the rest the section. The
// section is installed in "orv10cfg" and checked as the start-up does, on a small NC list
// with the module of node 3 on interface 0; then every channel's list is walked as the
// network initialisation takes its parameters, once through the section the start-up
// kept and once through the raw section as it stands. Every parameter must lie inside the
// section and carry at most 8 bytes; every walk must end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "boot/nc_boot.h"
#include "boot/nc_orvparinit.h"
#include "modbuild/modbuild.hpp"
#include "nc_config.h"
#include "nc_initpar.h"
#include "nc_mini_list.hpp"
#include "zr/sim/reset.h"
#include "zr/sm.h"

namespace mb = zr::modbuild;

namespace {

// Takes every parameter of channel k's list from a section of `len` bytes.
void walk(NC_MOD* mod, unsigned k, uint32_t len) {
  NC_ORVPAR_MOD* pm = nc_orvpar_mod(mod);
  if (!pm) return;
  std::memset(pm, 0, sizeof *pm);
  NC_ORVPAR_CHANNEL& s = pm->channel[k];
  for (uint32_t n = 0; n <= len; ++n) {
    ErrorRecord err{};
    if (!OrvParInit_get_next_cfg_par(mod, &err, k)) return;
    if (err.Number) {
      if (err.Number != 32249 && err.Number != 32250) __builtin_trap();
      continue;
    }
    const uint32_t bytes = s.long_left ? s.long_left : s.length;
    if (bytes > 8 || s.cfg_pos > len) __builtin_trap();
    if (s.long_left) std::memset(s.long_data, 0, sizeof s.long_data);
    s.long_left = 0;
  }
  __builtin_trap();  // more parameters than the section has bytes: the walk does not end
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  if (n < 2) return 0;
  zr_platform_reset();
  const std::vector<uint8_t> section(in + 2, in + n);
  mb::CfgModule c;
  c.plk.push_back({"IF1", {3}});
  c.section1.b = section;
  mb::config_module(c, 0x50, 0x92).install();

  zrtest::NcMiniList nl;
  nl.mod.list = &nl.list;
  nc_boot(&nl.mod)->os.version = static_cast<uint16_t>(in[0] | in[1] << 8);
  NC_ZR_FUNCT& f = nl.list.zr_funct;
  nc_zr_funct_find_module_functions(&f);
  const uint8_t* sec = nullptr;
  uint32_t len = 0;
  if (read_p_cfg_orv_par(&nl.list, &f, nullptr, nullptr, &sec, &len) == 0 && sec)
    for (unsigned k = 0; k < NC_AXIS_CHANNELS; ++k) walk(&nl.mod, k, len);

  // the raw section, as a walk over a section that no start-up checked would take it
  NC_ORVPAR_LIST* kept = nc_orvpar_list(&nl.list);
  kept->sec = section.empty() ? nullptr : section.data();
  kept->sec_len = static_cast<uint32_t>(section.size());
  for (unsigned k = 0; k < NC_AXIS_CHANNELS; ++k) walk(&nl.mod, k, kept->sec_len);
  SM_free(nc_orvpar_mod(&nl.mod));
  return 0;
}
