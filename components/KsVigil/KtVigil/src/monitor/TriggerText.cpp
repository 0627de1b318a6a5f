// Trigger texts: the BOOL words, the split at "..", and the numbers through the LLVM
// ADT's integer reading with automatic radix, kept to the prefixes named above.
#include "monitor/TriggerText.hpp"
#include "monitor/MonitorStatus.hpp"

namespace kest {
namespace KsAlarm {

namespace {

bool isSignedType(IEC_TYPE t) { return t == ZR_IEC_SINT || t == ZR_IEC_INT || t == ZR_IEC_DINT; }
bool isUnsignedType(IEC_TYPE t) { return t == ZR_IEC_USINT || t == ZR_IEC_UINT || t == ZR_IEC_UDINT; }

}  // namespace

bool parseTriggerNumber(llvm::StringRef text, bool isSigned, uint32_t& value) {
  llvm::StringRef digits = text;
  if (isSigned && digits.startswith("-")) digits = digits.drop_front();
  // The ADT also takes "0X" and "0B"; here the upper-case letters are digits of a
  // leading-zero octal number, which they can never be.
  if (digits.startswith("0X") || digits.startswith("0B")) return false;
  if (isSigned) {
    long long v = 0;
    if (llvm::getAsSignedInteger(text, 0, v) || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<uint32_t>(static_cast<int32_t>(v));
    return true;
  }
  unsigned long long v = 0;
  if (llvm::getAsUnsignedInteger(text, 0, v) || v > UINT32_MAX) return false;
  value = static_cast<uint32_t>(v);
  return true;
}

Status parseTrigger(IEC_TYPE type, llvm::StringRef text, Trigger& trigger, std::string& shown) {
  trigger = Trigger();
  if (type == ZR_IEC_BOOL) {
    shown = text.str();
    if (text == "1" || text.equals_insensitive("true")) trigger.lower = 1;
    else if (text == "0" || text.equals_insensitive("false")) trigger.lower = 0;
    else return MonitorStatus::BOOL_TRIGGER_INVALID;
    return 0;
  }
  if (!isSignedType(type) && !isUnsignedType(type)) {
    shown = "monitored PV";
    return MonitorStatus::PV_TYPE_INVALID;
  }
  const bool isSigned = isSignedType(type);
  const std::pair<llvm::StringRef, llvm::StringRef> parts = text.split("..");
  const bool range = !parts.second.empty();
  shown = range ? parts.first.str() + ".." + parts.second.str() : parts.first.str();
  uint32_t lower = 0, upper = 0;
  if (!parseTriggerNumber(parts.first, isSigned, lower)) return MonitorStatus::TRIGGER_INVALID;
  if (range && !parseTriggerNumber(parts.second, isSigned, upper)) return MonitorStatus::TRIGGER_INVALID;
  trigger.lower = lower;
  trigger.upper = upper;
  trigger.range = range;
  return 0;
}

}  // namespace KsAlarm
}  // namespace kest
