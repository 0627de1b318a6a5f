// Fuzzes the system-module images of the drive download: the input's first byte picks
// the kind (bit 0: operating system) and the reader (bit 1: from the module's address,
// else attached and read with _moReadS); the rest is the image, installed as section 0
// of "orv10bsl" or "orv10sys". init_ncsysmod reads it (wrapper, container, sub-modules,
// 512 bytes at a time) on a small NC list; every descriptor must start inside the image
// with its headers, every global error must be one of the data module's, and each
// descriptor's data is then read in segments as the data phase does, never past the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "boot/nc_boot.h"
#include "boot/nc_sysmod.h"
#include "nc_config.h"
#include "nc_mini_list.hpp"
#include "nc_sysmod_image.hpp"
#include "zr/sim/reset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  if (n < 1) return 0;
  zr_platform_reset();
  const unsigned kind = (in[0] & 1u) ? 2u : 1u;
  const bool by_address = (in[0] & 2u) != 0;
  const char* name = kind == 2 ? "orv10sys" : "orv10bsl";
  const std::vector<uint8_t> image(in + 1, in + n);
  if (zrtest::install_sysmod(name, image) != 0) return 0;

  zrtest::NcMiniList nl;
  nl.mod.list = &nl.list;
  NC_ZR_FUNCT& f = nl.list.zr_funct;
  nc_zr_funct_find_module_functions(&f);
  NC_MOD_PROPS p{};
  get_ncmod_properties_by_name(&f, name, &p);
  NC_SYSMOD_LIST* x = nc_sysmod_list(&nl.list);
  const uint32_t size = static_cast<uint32_t>(image.size());
  if (by_address) {
    const uint8_t* data = nullptr;
    uint32_t len = 0;
    if (nc_mod_section(&f, &p, 0, &data, &len) != 0) return 0;
    x->reader = NC_SYSMOD_READER{nullptr, 0, data, len};
  } else {
    if (f.pMoAttach(p.handle) != 0) return 0;
    x->reader = NC_SYSMOD_READER{f.pMoReadS, p.handle, nullptr, size};
  }

  init_ncsysmod(&nl.list, name, kind);
  const uint16_t e = x->err.Number;
  if (e && e != NC_ERR_DL_NCBSL_TYPE && e != NC_ERR_DL_NCSYS_TYPE && e != NC_ERR_DL_NCSYS_VERSION) __builtin_trap();
  if (e && x->count) __builtin_trap();
  if (x->count > 254 || (x->count && !x->desc)) __builtin_trap();
  std::vector<uint8_t> seg(NC_SYSMOD_SEGMENT);
  for (unsigned i = 0; i < x->count; ++i) {
    const NC_SYSMOD_DESC& d = x->desc[i];
    if (d.reader != &x->reader || d.offset >= size || size - d.offset < 40) __builtin_trap();
    if (d.id_hi > 15 && d.ids_raw != 255) __builtin_trap();
    // the data phase: segments of 252 bytes until the length or a short read
    for (uint32_t done = 0; done < d.length && done <= size;) {
      const uint32_t left = d.length - done;
      const uint32_t want = left < NC_SYSMOD_SEGMENT ? left : NC_SYSMOD_SEGMENT;
      const int32_t got = ncMoRead(d.reader, seg.data(), d.offset + done, want);
      if (got < 0 || static_cast<uint32_t>(got) > want) __builtin_trap();
      if (static_cast<uint32_t>(got) < want) break;
      done += want;
    }
  }
  clear_ncsysmod_struct(&nl.list);
  if (x->desc || x->count) __builtin_trap();
  if (!by_address) f.pMoDetach(p.handle);
  return 0;
}
