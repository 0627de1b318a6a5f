// Fuzzes the input XML of the diagnostics pages' actions 1 and 6 (the first byte picks
// the action) over a small NC list. The text lies in a block of system memory, so that a
// trace configuration may name a range of it; nothing may be read outside the input and
// the ranges the platform vouches for, and no address from the text may be stored as an
// exit function.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "diag/nc_diag.h"
#include "nc_mini_list.hpp"
#include "zr/sim/reset.h"
#include "zr/sm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  static bool booted = false;
  if (!booted) {
    zr_platform_reset();
    booted = true;
  }
  if (n == 0) return 0;
  zrtest::NcMiniList nl;
  nl.mod.list = &nl.list;
  TqbMotionInit(&nl.list);
  const uint32_t action = (in[0] & 1u) ? 6u : 1u;
  ++in;
  --n;
  char* text = static_cast<char*>(SM_malloc(1, static_cast<UDINT>(n ? n : 1)));
  if (!text) return 0;
  if (n) std::memcpy(text, in, n);
  TQB_REQUEST req{};
  req.input = text;
  req.input_len = static_cast<uint32_t>(n);
  TqbMotionAction_Execute(0, action, &req);
  if (nl.list.diag_close_fn) std::abort();  // nothing is registered as an exit function
  SM_free(text);
  return 0;
}
