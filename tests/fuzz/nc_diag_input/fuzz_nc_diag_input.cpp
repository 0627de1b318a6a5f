// Fuzzes the input XML of the diagnostics pages' actions 1, 6 and 7 (the first byte picks
// the action) over a small NC list with its axes named X1 .. X3. The text lies in a block
// of system memory, so that a trace configuration may name a range of it; nothing may be
// read outside the input and the ranges the platform vouches for, and no address from the
// text may be stored as an exit function. Action 7 finds the trace configuration module
// "cfg" (a .mtc text over the axes) made once at the start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "diag/nc_diag.h"
#include "modbuild/modbuild.hpp"
#include "nc_mini_list.hpp"
#include "startup/nc_startup.h"
#include "zr/sim/reset.h"
#include "zr/sm.h"

namespace {
const char kMtc[] =
    "<Trace><Configuration Type=\"PARID\" Active=\"true\"><Sampling SamplingTime=\"0.001\" TracingTime=\"1\">"
    "<Trigger Condition=\"ncIN_WINDOW\" NcObject=\"X1\" ID=\"111\" /></Sampling><Channels>"
    "<Channel Traced=\"True\" NcObject=\"X2\" ID=\"112\" /></Channels></Configuration></Trace>";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zr_platform_reset();
  if (zr::modbuild::xml_module("cfg", 32, 0x80, kMtc).install() != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  if (n == 0) return 0;
  zrtest::NcMiniList nl;
  nl.mod.list = &nl.list;
  nl.name_axes();
  InitZrFunct(&nl.list.zr_funct);
  TqbMotionInit(&nl.list);
  static const uint32_t kActions[3] = {1u, 6u, 7u};
  const uint32_t action = kActions[in[0] % 3u];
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
