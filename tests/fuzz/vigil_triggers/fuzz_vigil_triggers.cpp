// Fuzzes the monitors' configuration. The first byte chooses what the rest is:
// - even: a trigger text, read for the type chosen by the second byte (BOOL, SINT, INT,
//   DINT, USINT, UINT, UDINT, or REAL, which takes none); it must be accepted exactly
//   when an independent reader of the grammar accepts it, with the same value or range
//   and the same shown text, and refused with the warning of its type otherwise;
// - odd: the lines of one alarm's "Monitoring" group (each "Key : TYPE = value", the
//   group's path put in front), for the monitor kind chosen by the second byte, over
//   declared variables of several types ("gReal", "gLreal", "gBool", "gSint", "gInt",
//   "gDint", "gUsint", "gUint", "gUdint", "gText"). The monitor is built or refused
//   with one of the statuses a monitor may fail with, and runs a few cycles without a
//   crash or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include "com_access.hpp"
#include "fuzz_fixture.hpp"
#include "kest/platform/IConfigService.hpp"
#include "monitor/MonitorStatus.hpp"
#include "monitor/Monitoring.hpp"
#include "monitor/TriggerText.hpp"
#include "service/AttachedValuesTracker.hpp"
#include "service/ConfigurationMap.hpp"
#include "support/VigilStatus.hpp"
#include "zr/sim/clock.h"
#include "zr/sim/com.h"
#include "zr/sim/pv.h"
#include "zr/sim/reset.h"

namespace {

using namespace kest::KsAlarm;

// One number of the grammar: for signed types an optional "-"; "0x", "0b", "0o" or a
// leading "0" (itself a digit) choose the radix; at least one digit below it; 32 bits.
bool referenceNumber(const std::string& t, bool isSigned, uint32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (isSigned && i < t.size() && t[i] == '-') {
    negative = true;
    ++i;
  }
  unsigned radix = 10;
  if (t.compare(i, 2, "0x") == 0) radix = 16, i += 2;
  else if (t.compare(i, 2, "0b") == 0) radix = 2, i += 2;
  else if (t.compare(i, 2, "0o") == 0) radix = 8, i += 2;
  else if (i < t.size() && t[i] == '0') radix = 8;
  if (i >= t.size()) return false;
  uint64_t magnitude = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'z') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'Z') d = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    if (d >= radix) return false;
    if (magnitude <= (uint64_t{1} << 40)) magnitude = magnitude * radix + d;
  }
  if (!isSigned) {
    if (magnitude > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(magnitude);
    return true;
  }
  if (negative ? magnitude > 2147483648ull : magnitude > 2147483647ull) return false;
  value = static_cast<uint32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
  return true;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

void checkTrigger(IEC_TYPE type, const std::string& text) {
  Trigger got;
  std::string shown;
  const int32_t st = parseTrigger(type, text, got, shown);
  if (type == ZR_IEC_BOOL) {
    const bool isTrue = text == "1" || lower(text) == "true";
    const bool isFalse = text == "0" || lower(text) == "false";
    if (shown != text) std::abort();
    if (!isTrue && !isFalse) {
      if (st != MonitorStatus::BOOL_TRIGGER_INVALID) std::abort();
      return;
    }
    if (st != 0 || got.lower != (isTrue ? 1u : 0u) || got.range) std::abort();
    return;
  }
  if (type == ZR_IEC_REAL) {
    if (st != MonitorStatus::PV_TYPE_INVALID || shown != "monitored PV") std::abort();
    return;
  }
  const bool isSigned = type == ZR_IEC_SINT || type == ZR_IEC_INT || type == ZR_IEC_DINT;
  const size_t dots = text.find("..");
  const std::string first = text.substr(0, dots);
  const std::string second = dots == std::string::npos ? std::string() : text.substr(dots + 2);
  const bool range = !second.empty();
  if (shown != (range ? first + ".." + second : first)) std::abort();
  uint32_t a = 0, b = 0;
  const bool ok = referenceNumber(first, isSigned, a) && (!range || referenceNumber(second, isSigned, b));
  if (!ok) {
    if (st != MonitorStatus::TRIGGER_INVALID) std::abort();
    return;
  }
  if (st != 0 || got.lower != a || got.range != range || (range && got.upper != b) || (!range && got.upper != 0))
    std::abort();
}

float gReal = 1.5f;
double gLreal = -2.0;
uint8_t gBool = 1;
int8_t gSint = -3;
int16_t gInt = 4;
int32_t gDint = 5;
uint8_t gUsint = 6;
uint16_t gUint = 7;
uint32_t gUdint = 8;
char gText[21] = "text";

void declareVariables() {
  zr_pv_declare_basic("gReal", &gReal, ZR_IEC_REAL);
  zr_pv_declare_basic("gLreal", &gLreal, ZR_IEC_LREAL);
  zr_pv_declare_basic("gBool", &gBool, ZR_IEC_BOOL);
  zr_pv_declare_basic("gSint", &gSint, ZR_IEC_SINT);
  zr_pv_declare_basic("gInt", &gInt, ZR_IEC_INT);
  zr_pv_declare_basic("gDint", &gDint, ZR_IEC_DINT);
  zr_pv_declare_basic("gUsint", &gUsint, ZR_IEC_USINT);
  zr_pv_declare_basic("gUint", &gUint, ZR_IEC_UINT);
  zr_pv_declare_basic("gUdint", &gUdint, ZR_IEC_UDINT);
  zr_pv_declare("gText", gText, zr_pv_string(20));
}

zrfuzz::Fixture g_fixture(declareVariables);

bool mayFailWith(uint32_t origin) {
  return origin == static_cast<uint32_t>(MonitorStatus::PV_NAME_EMPTY) ||
         origin == static_cast<uint32_t>(MonitorStatus::PV_NOT_FOUND) ||
         origin == static_cast<uint32_t>(MonitorStatus::PV_TYPE_INVALID) ||
         origin == static_cast<uint32_t>(MonitorStatus::ALARM_NAME_EMPTY);
}

void checkGroup(uint8_t kind, const std::string& lines) {
  static const char* const KINDS[] = {"Level", "Deviation", "RateOfChange", "DiscreteValueMonitoring"};
  std::string text = "[Fz/kest.Vigil.Core.Configuration]\n\\x5B0]/Name : STRING = A\n\\x5B0]/Behavior/Type : STRING = ";
  text += KINDS[kind % 4];
  // A key no monitor reads, so that the group exists whatever the lines hold.
  text += "\n\\x5B0]/Behavior/Monitoring/Unread : BOOL = TRUE\n";
  size_t at = 0;
  while (at < lines.size()) {
    size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    text += "\\x5B0]/Behavior/Monitoring/" + lines.substr(at, end - at) + "\n";
    at = end + 1;
  }
  zr_config_load_text(text.c_str());
  Tavik::Pointer<kest::IConfigService> config = zrtest::findAs<kest::IConfigService>("kest.Com.Config");
  kest::IConfigReader* r = config->openForReading("Fz", "kest.Vigil.Core.Configuration", 0);
  if (r == nullptr) return;
  zr_diag_clear();
  Monitoring monitoring;
  AttachedValuesTracker snippets;
  ConfigurationMap map(&snippets);
  map.loadFrom(*r, &monitoring);
  config->closeSection(r);
  uint32_t refused = 0;
  for (uint32_t i = 0; i < zr_diag_count(); ++i) {
    zr_diag_record d{};
    zr_diag_get(i, &d);
    if (d.status != VigilStatus::NOT_OPEN_FOR_READING || std::string(d.source) != "KsVigil") continue;
    ++refused;
    bool known = false;
    for (uint32_t a = 0; a < d.arg_count && a < ZR_DIAG_MAX_ARGS; ++a)
      if ((d.args[a].kind == ZR_DIAG_ARG_UINT && mayFailWith(d.args[a].u)) ||
          (d.args[a].kind == ZR_DIAG_ARG_INT && mayFailWith(static_cast<uint32_t>(d.args[a].i))))
        known = true;
    if (!known) std::abort();
  }
  if (monitoring.size() + refused != 1) std::abort();
  for (int i = 0; i < 3; ++i) {
    zr_clock_advance_us(10000);
    monitoring.run();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  if ((data[0] & 1) == 0) {
    static const IEC_TYPE TYPES[] = {ZR_IEC_BOOL,  ZR_IEC_SINT, ZR_IEC_INT,   ZR_IEC_DINT,
                                     ZR_IEC_USINT, ZR_IEC_UINT, ZR_IEC_UDINT, ZR_IEC_REAL};
    checkTrigger(TYPES[data[1] % 8], rest);
    return 0;
  }
  if (rest.find('\0') != std::string::npos) return 0;  // fixture texts are C strings
  g_fixture.begin();
  checkGroup(data[1], rest);
  g_fixture.end("Fz");
  return 0;
}
