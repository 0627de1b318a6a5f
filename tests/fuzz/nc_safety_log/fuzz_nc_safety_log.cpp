// Fuzzes one 1,024-byte entry of the safety logbook (text offset and length, event,
// data, text) transferred into a small NC list with the interface IF1 and the module of
// node 3, with the input's tail as the data module's sorted table of safety errors when
// the first byte asks for it. Nothing may be read or written outside the entry, the
// table or the list.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "config/nc_config_summary.h"
#include "nc_util.h"
#include "nc_mini_list.hpp"
#include "startup/nc_startup.h"
#include "zr/sim/reset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  static bool booted = false;
  if (!booted) {
    zr_platform_reset();
    booted = true;
  }
  zrtest::NcMiniList nl;
  NC_CFG_PLK_IF plk{};
  std::memcpy(plk.name, "IF1", 4);
  nl.list.plk_count = 1;
  nl.list.plk_if_records = &plk;
  nl.mod.list = &nl.list;
  for (auto& e : nl.ele) {
    e.module = &nl.mod;
    e.self = &e;
    nc_fifo_init(&e.err_fifo.hdr, NC_ERR_FIFO_ENTRY_SIZE, NC_ERR_FIFO_ENTRIES);
    e.err_display = &static_cast<ORV10AXIS_typ*>(e.data)->err;
  }
  uint8_t entry[1024] = {};
  if (n == 0) return 0;
  const bool table = in[0] & 1u;
  ++in;
  --n;
  std::memcpy(entry, in, n < sizeof entry ? n : sizeof entry);
  std::vector<uint8_t> tab;
  if (table && n > sizeof entry) {
    tab.assign(in + sizeof entry, in + n);
    nl.list.tables[2] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tab.data()));
    nl.list.tables[3] = static_cast<uint32_t>(tab.size());
  }
  transfer_aegis_mc_logger_error_to_axis(&nl.list, entry);
  return 0;
}
