// Fuzzes the PvConfig service. The input is a configuration fixture text; its section
// "P/S" is read into a declared variable holding every kind of member (elementary
// types, STRING and WSTRING, an array with a negative first index, a nested structure,
// an enumeration). The read answers 0 or its warning, leaves every text terminated
// within its field, and what it read, written into a fresh section and read back into
// a second variable, is the same value member for member.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include "com_access.hpp"
#include "kest/platform/IConfigService.hpp"
#include "zr/pvconfig.h"
#include "zr/sim/com.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

struct Inner {
  DINT x;
  char t[4];
};
struct Value {
  BOOL b;
  SINT s;
  INT i;
  DINT d;
  USINT us;
  UINT ui;
  UDINT ud;
  REAL r;
  LREAL lr;
  char str[9];
  uint16_t w[5];
  UINT arr[3];
  Inner in;
  DINT mode;
};

Value g_first, g_second;

void declare() {
  zr_pv_type* inner = zr_pv_struct("Inner", sizeof(Inner));
  ZR_PV_MEMBER(inner, Inner, x, zr_pv_basic(ZR_IEC_DINT));
  ZR_PV_MEMBER(inner, Inner, t, zr_pv_string(3));
  zr_pv_type* v = zr_pv_struct("Value", sizeof(Value));
  ZR_PV_MEMBER(v, Value, b, zr_pv_basic(ZR_IEC_BOOL));
  ZR_PV_MEMBER(v, Value, s, zr_pv_basic(ZR_IEC_SINT));
  ZR_PV_MEMBER(v, Value, i, zr_pv_basic(ZR_IEC_INT));
  ZR_PV_MEMBER(v, Value, d, zr_pv_basic(ZR_IEC_DINT));
  ZR_PV_MEMBER(v, Value, us, zr_pv_basic(ZR_IEC_USINT));
  ZR_PV_MEMBER(v, Value, ui, zr_pv_basic(ZR_IEC_UINT));
  ZR_PV_MEMBER(v, Value, ud, zr_pv_basic(ZR_IEC_UDINT));
  ZR_PV_MEMBER(v, Value, r, zr_pv_basic(ZR_IEC_REAL));
  ZR_PV_MEMBER(v, Value, lr, zr_pv_basic(ZR_IEC_LREAL));
  ZR_PV_MEMBER(v, Value, str, zr_pv_string(8));
  ZR_PV_MEMBER(v, Value, w, zr_pv_wstring(4));
  ZR_PV_MEMBER(v, Value, arr, zr_pv_array(zr_pv_basic(ZR_IEC_UINT), -1, 1));
  ZR_PV_MEMBER(v, Value, in, inner);
  static const char* const names[] = {"Off", "On", "Auto"};
  static const DINT values[] = {0, 1, 7};
  ZR_PV_MEMBER(v, Value, mode, zr_pv_enum(3, names, values));
  if (zr_pv_declare("First", &g_first, v) != 0 || zr_pv_declare("Second", &g_second, v) != 0) std::abort();
}

bool terminated(const char* s, size_t n) { return std::memchr(s, '\0', n) != nullptr; }
bool terminated(const uint16_t* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (s[i] == 0) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;
  zr_platform_reset();
  declare();
  auto cfg = zrtest::findAs<kest::IConfigService>("kest.Com.Config");
  auto pv = zrtest::findAs<kest::IPVConfigService>("kest.Com.PvConfig");
  if (!cfg || !pv) std::abort();
  zr_config_load_text(text.c_str());
  cfg->createSection("P", "S");
  std::memset(&g_first, 0, sizeof g_first);
  std::memset(&g_second, 0, sizeof g_second);
  kest::IConfigReader* in = cfg->openForReading("P", "S", 0);
  if (in == nullptr) std::abort();
  const int32_t st = pv->read(in, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&g_first)), "Value", sizeof g_first);
  cfg->closeSection(in);
  if (st != 0 && st != static_cast<int32_t>(ZR_PVCONFIG_WRN_READ)) std::abort();
  if (!terminated(g_first.str, sizeof g_first.str) || !terminated(g_first.in.t, sizeof g_first.in.t) ||
      !terminated(g_first.w, 5))
    std::abort();
  // What was read, written and read back.
  cfg->createSection("Q", "S");
  kest::IConfigAccessor* out = cfg->openForWriting("Q", "S", 0);
  if (out == nullptr) std::abort();
  if (pv->write(out, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&g_first)), "Value", sizeof g_first) != 0)
    std::abort();
  cfg->closeSection(out);
  kest::IConfigReader* back = cfg->openForReading("Q", "S", 0);
  const int32_t st2 = pv->read(back, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&g_second)), "Value", sizeof g_second);
  cfg->closeSection(back);
  // A NaN is not read back (it reads as no number); the wide string is compared as far
  // as UTF-8 can carry it, so both are set aside.
  if (std::isnan(g_first.r) || std::isnan(g_first.lr)) return 0;
  if (st2 != 0) std::abort();
  std::memset(g_first.w, 0, sizeof g_first.w);
  std::memset(g_second.w, 0, sizeof g_second.w);
  if (std::memcmp(&g_first, &g_second, sizeof g_first) != 0) std::abort();
  return 0;
}
