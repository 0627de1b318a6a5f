// Fuzzes the .mtc reader with arbitrary text over a small NC list whose axes are named
// X1 .. X3 and V1 .. V3: nothing may be read outside the text or written outside the
// configuration, every object it takes must be one of the list's axes, and a text that
// the writer makes of what was read must read back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "nc_mini_list.hpp"
#include "trace/nc_mtc.h"
#include "trace/nc_mutrc.h"
#include "zr/sim/reset.h"

namespace {

std::string written(MC_NC_LIST* l, const MUTRC_CONFIG& c) {
  ErrorRecord err{};
  const uint32_t n = write_mutrc_cfg_to_mtc(l, &c, nullptr, 0, &err);
  if (!n) return std::string();
  std::string s(n, '\0');
  if (write_mutrc_cfg_to_mtc(l, &c, s.data(), n, &err) != n) std::abort();
  return s;
}

bool an_axis(const zrtest::NcMiniList& nl, const void* obj) {
  for (int i = 0; i < 6; ++i)
    if (nl.ele[i].data == obj) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t n) {
  static bool booted = false;
  if (!booted) {
    zr_platform_reset();
    booted = true;
  }
  zrtest::NcMiniList nl;
  nl.name_axes();
  // The text alone in a block of its own size.
  std::vector<char> text(in, in + n);
  MUTRC_CONFIG cfg;
  std::memset(&cfg, 0, sizeof cfg);
  ErrorRecord err{};
  if (read_xml_mtc_mutrc(&nl.list, text.data(), static_cast<uint32_t>(text.size()), &cfg, &err) != 0) {
    if (!err.Number) std::abort();  // a refusal says why
    return 0;
  }
  if (cfg.TriggerNcObject && !an_axis(nl, cfg.TriggerNcObject)) std::abort();
  for (const MUTRC_CHANNEL& ch : cfg.channel)
    if (ch.NcObject && !an_axis(nl, ch.NcObject)) std::abort();
  cfg.kind = static_cast<uint16_t>(n & 1u);
  const std::string once = written(&nl.list, cfg);
  if (once.empty()) return 0;
  MUTRC_CONFIG back;
  std::memset(&back, 0, sizeof back);
  if (read_xml_mtc_mutrc(&nl.list, once.data(), static_cast<uint32_t>(once.size()), &back, &err) != 0) std::abort();
  back.kind = cfg.kind;
  if (written(&nl.list, back) != once) std::abort();
  return 0;
}
